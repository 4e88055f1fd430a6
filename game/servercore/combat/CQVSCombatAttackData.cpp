/*
 * Holds the working data of one attack and turns it into timed sub-attacks. Damage is gathered per
 * type in the attack itself, then a Resolve call copies it into a sub-attack at the end of the
 * queue and empties the damage slots for the next one. Later the front sub-attack is tested
 * against the animation time, copied back into the attack and removed by a separate call. The
 * object owns its on-hit effects, script events and feedback, and can write its main fields to a
 * GFF structure and read them back.
 */
#include "CQVSCombatAttackData.h"

#include <algorithm>
#include <cmath>

#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CResGFF.h"
#include "CScriptEvent.h"

namespace {

const uint64_t kCombatAttackDataNoObject = 0x7F000000;

// The order in which GetDamage tests the damage bits.
const uint16_t kDamageTestOrder[14] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x8, 0x200,
                                       0x400, 0x800, 0x1000, 0x1, 0x2, 0x4, 0x2000};

// Keeps the low 32 bits, because object ids are saved as DWORD fields.
uint32_t Id32(uint64_t id) {
    return static_cast<uint32_t>(id);
}

}  // namespace

void CQVSCombatBreakdown::Clear() {
    *this = CQVSCombatBreakdown();
    // These two entries differ from the defaults, so they must be set after the whole record is
    // reset.
    m_nDamage[kDamageMarkerIndex] = kDamageMarker;
    m_nEffect[kEffectResultIndex] = 255;
}

CQVSCombatAttackData::CQVSCombatAttackData() {
    ClearAttackData();
}

CQVSCombatAttackData::~CQVSCombatAttackData() {
    DeleteOwned();
}

// Deletes what the three pointer lists hold and then empties them, so it may run again, as it does
// when the destructor follows ClearAttackData.
void CQVSCombatAttackData::DeleteOwned() {
    for (CGameEffect* effect : m_lstOnHitEffects) {
        delete effect;
    }
    for (CScriptEvent* event : m_lstOnHitScriptEvents) {
        delete event;
    }
    for (CQVCCMessageData* data : m_lstFeedback) {
        delete data;
    }
    m_lstOnHitEffects.clear();
    m_lstOnHitScriptEvents.clear();
    m_lstFeedback.clear();
}

void CQVSCombatAttackData::ClearAttackData() {
    m_nAttackGroup = 255;
    m_bIsAttackShot = 0;
    m_nAnimationLength = 0;
    m_oidReactObject = kCombatAttackDataNoObject;
    m_nReaxnDelay = 0;
    m_nReaxnAnimation = 10001;
    m_nReaxnAnimLength = 0;
    m_nMissedBy = 0;
    // A value of -1 marks a slot with no damage set, as opposed to a real 0.
    std::fill(std::begin(m_nDamage), std::end(m_nDamage), static_cast<int16_t>(-1));
    m_nWeaponAttackType = 0;
    m_nAttackMode = 0;
    m_nConcealment = 0;
    m_bRangedAttack = 0;
    m_bSneakAttack = 0;
    m_bKillingBlow = 0;
    m_bCoupDeGrace = 0;
    m_bCriticalThreat = 0;
    m_bAttackDeflected = 0;
    m_nAttackResult = 0;
    m_nAttackType = 0;
    m_fRangedTarget[0] = m_fRangedTarget[1] = m_fRangedTarget[2] = 0.0f;
    m_oidAmmoItem = kCombatAttackDataNoObject;
    m_sAttackDebugText = CQelString();
    m_sDamageDebugText = CQelString();
    // Frees the owned objects before the record is used for another attack. Sub-attacks are held
    // by value, so clearing their list is enough.
    DeleteOwned();
    m_lstSubAttacks.clear();
    m_bForcedAnimation = 0;
    m_nForcedAnimation = 0;
    m_cBreakdown.Clear();
}

// Turns a single bit into its position by a rounded base 2 logarithm: 0x1 gives 0 and 0x10 gives
// 4. Pass one bit only, since 0x3 rounds to 2, the slot of 0x4. No bit gives -1, and high results
// are capped at the base damage slot.
int CQVSCombatAttackData::DamageIndex(uint16_t flag) {
    if (flag == 0) {
        return -1;
    }
    const float index = std::log10(static_cast<float>(flag)) * 3.321928f + 0.5f;
    return std::min(static_cast<int>(index), static_cast<int>(kBaseDamageIndex));
}

// Returns one slot, not a sum: the first bit of kDamageTestOrder found in the flags wins, so 0x11
// reads the slot of 0x10. A slot not yet set returns -1; flags with no listed bit return 0.
int16_t CQVSCombatAttackData::GetDamage(uint16_t flags) const {
    for (uint16_t bit : kDamageTestOrder) {
        if (flags & bit) {
            return m_nDamage[DamageIndex(bit)];
        }
    }
    return 0;
}

void CQVSCombatAttackData::SetDamage(uint16_t flag, int32_t value) {
    const int index = DamageIndex(flag);
    if (index >= 0) {
        // Negative values become 0, so this cannot mark a slot as unset again.
        m_nDamage[index] = static_cast<int16_t>(std::clamp<int32_t>(value, 0, INT16_MAX));
    }
}

void CQVSCombatAttackData::AddDamage(uint16_t flag, int32_t value, int alsoBase) {
    const int index = DamageIndex(flag);
    if (index >= 0) {
        const int32_t current = m_nDamage[index];
        // An empty slot starts from the value, at least 0, and a filled one never drops below 1.
        // So -1 plus 5 gives 5, 5 minus 10 gives 1, and 0 minus 3 stays 0.
        const int32_t next = current < 1 ? std::max(value, 0) : std::max(current + value, 1);
        m_nDamage[index] = static_cast<int16_t>(std::min<int32_t>(next, INT16_MAX));
    }
    // Happens even when the flag was 0 and no typed slot changed.
    if (alsoBase) {
        SetBaseDamage(value);
    }
}

// Adds up rather than replaces once the base is 1 or more: 4 followed by 3 gives 7. A base below 1
// is replaced by the value, which may be negative.
void CQVSCombatAttackData::SetBaseDamage(int32_t value) {
    const int32_t base = m_nDamage[kBaseDamageIndex];
    const int32_t next = base < 1 ? value : base + value;
    m_nDamage[kBaseDamageIndex] = static_cast<int16_t>(std::clamp<int32_t>(next, INT16_MIN, INT16_MAX));
}

int32_t CQVSCombatAttackData::GetTotalDamage(uint16_t) const {
    int32_t total = 0;
    for (int i = 0; i < kNumDamageTypes; ++i) {
        // Skips unset slots, whose -1 would otherwise lower the total.
        if (m_nDamage[i] >= 0) {
            total += m_nDamage[i];
        }
    }
    return total;
}

// Copies what melee and ranged sub-attacks share. It must run before the damage slots are reset.
void CQVSCombatAttackData::FillSubAttack(CQVSCombatSubAttack& sub) const {
    sub.m_nAttackResult = m_nAttackResult;
    sub.m_nAttackType = m_nAttackType;
    sub.m_nWeaponAttackType = m_nWeaponAttackType;
    std::copy(std::begin(m_nDamage), std::end(m_nDamage), std::begin(sub.m_nDamage));
    sub.m_cBreakdown = m_cBreakdown;
}

// Queues a snapshot of the present attack. Only the damage is reset afterwards; the result, the
// types and the breakdown stay in the attack.
void CQVSCombatAttackData::ResolveAttackToMeleeSubAttack(int32_t index, uint32_t time) {
    CQVSCombatSubAttack sub;
    FillSubAttack(sub);
    sub.m_nIndex = index;
    sub.m_nTime = time;
    std::fill(std::begin(m_nDamage), std::end(m_nDamage), static_cast<int16_t>(-1));
    m_lstSubAttacks.push_back(sub);
}

// Works like the melee form, but also stores the target point, reaction delay, hit flag and hand,
// so later changes to the attack do not alter a queued shot.
void CQVSCombatAttackData::ResolveAttackToRangedSubAttack(int32_t index, uint32_t time, int isAttack, int hit,
                                                          int hand) {
    CQVSCombatSubAttack sub;
    FillSubAttack(sub);
    sub.m_nIndex = index;
    sub.m_nTime = time;
    sub.m_bRanged = 1;
    sub.m_bAttackShot = isAttack;
    sub.m_bHit = hit;
    sub.m_nReaxnDelay = m_nReaxnDelay;
    std::copy(std::begin(m_fRangedTarget), std::end(m_fRangedTarget), std::begin(sub.m_fRangedTarget));
    sub.m_nHand = hand;
    std::fill(std::begin(m_nDamage), std::end(m_nDamage), static_cast<int16_t>(-1));
    m_lstSubAttacks.push_back(sub);
}

// Returns a copy of the oldest entry and leaves it queued. An empty queue gives a blank record
// with a cleared breakdown, so callers cannot tell the two apart from the result alone.
CQVSCombatSubAttack CQVSCombatAttackData::GetTopSubAttack() const {
    if (!m_lstSubAttacks.empty()) {
        return m_lstSubAttacks.front();
    }
    CQVSCombatSubAttack empty;
    empty.m_cBreakdown.Clear();
    return empty;
}

void CQVSCombatAttackData::RemoveTopSubAttack() {
    if (!m_lstSubAttacks.empty()) {
        m_lstSubAttacks.erase(m_lstSubAttacks.begin());
    }
}

// Overwrites the attack's own values, including any damage gathered since. The index, time, hit
// flag and hand of the sub-attack are not carried back.
void CQVSCombatAttackData::ResolveSubAttackToAttack(const CQVSCombatSubAttack& sub) {
    m_nAttackResult = sub.m_nAttackResult;
    m_nAttackType = sub.m_nAttackType;
    m_nWeaponAttackType = sub.m_nWeaponAttackType;
    std::copy(std::begin(sub.m_fRangedTarget), std::end(sub.m_fRangedTarget), std::begin(m_fRangedTarget));
    m_nReaxnDelay = static_cast<uint16_t>(sub.m_nReaxnDelay);
    m_bIsAttackShot = sub.m_bAttackShot;
    std::copy(std::begin(sub.m_nDamage), std::end(sub.m_nDamage), std::begin(m_nDamage));
    m_cBreakdown = sub.m_cBreakdown;
}

// Does not remove the entry, so call RemoveTopSubAttack afterwards to move on. On an empty queue
// the attack is overwritten with blank values.
void CQVSCombatAttackData::ResolveTopSubAttackToAttack() {
    ResolveSubAttackToAttack(GetTopSubAttack());
}

bool CQVSCombatAttackData::IsSubAttackReady(int32_t remaining) const {
    if (m_lstSubAttacks.empty()) {
        return false;
    }
    // The clamp keeps the time played between 0 and the full length. With a length of 1500 and
    // 1000 remaining, 500 has passed: a sub-attack at 400 is ready, one at exactly 500 is not yet.
    const int64_t left = std::clamp<int64_t>(remaining, 0, m_nAnimationLength);
    return static_cast<int64_t>(m_lstSubAttacks.front().m_nTime) < m_nAnimationLength - left;
}

// Takes ownership; DeleteOwned deletes the data later. Null is ignored.
void CQVSCombatAttackData::AddFeedback(CQVCCMessageData* data) {
    if (data != nullptr) {
        m_lstFeedback.push_back(data);
    }
}

// Writes every field even after one fails, and returns 1 only if all succeeded. Queued
// sub-attacks, the breakdown and the owned lists are not saved.
int CQVSCombatAttackData::SaveData(CResGFF* gff, CResStruct* s) {
    int ok = gff->WriteFieldBYTE(s, m_nAttackGroup, "AttackGroup");
    ok &= gff->WriteFieldWORD(s, m_nAnimationLength, "AnimationLength");
    ok &= gff->WriteFieldDWORD(s, m_nMissedBy, "MissedBy");
    ok &= gff->WriteFieldBYTE(s, m_nAttackResult, "AttackResult");
    ok &= gff->WriteFieldDWORD(s, Id32(m_oidReactObject), "ReactObject");
    ok &= gff->WriteFieldWORD(s, m_nReaxnDelay, "ReaxnDelay");
    ok &= gff->WriteFieldWORD(s, m_nReaxnAnimation, "ReaxnAnimation");
    ok &= gff->WriteFieldWORD(s, m_nReaxnAnimLength, "ReaxnAnimLength");
    ok &= gff->WriteFieldBYTE(s, m_nConcealment, "Concealment");
    ok &= gff->WriteFieldWORD(s, m_nAttackType, "AttackType");
    ok &= gff->WriteFieldBYTE(s, m_nAttackMode, "AttackMode");
    ok &= gff->WriteFieldINT(s, m_bRangedAttack, "RangedAttack");
    ok &= gff->WriteFieldINT(s, m_bSneakAttack, "SneakAttack");
    ok &= gff->WriteFieldBYTE(s, m_nWeaponAttackType, "WeaponAttackType");
    ok &= gff->WriteFieldFLOAT(s, m_fRangedTarget[0], "RangedTargetX");
    ok &= gff->WriteFieldFLOAT(s, m_fRangedTarget[1], "RangedTargetY");
    ok &= gff->WriteFieldFLOAT(s, m_fRangedTarget[2], "RangedTargetZ");
    CResList list;
    ok &= gff->AddList(&list, s, "DamageList");
    // Elements carry no type of their own. Their order is the slot number, and LoadData depends on
    // it.
    for (int16_t value : m_nDamage) {
        CResStruct element;
        ok &= gff->AddListElement(&element, &list, kDamageStructId);
        ok &= gff->WriteFieldSHORT(&element, value, "DamageValue");
    }
    // Reduced to 0 or 1 first, as these flags are stored in a single byte.
    ok &= gff->WriteFieldBYTE(s, m_bKillingBlow ? 1 : 0, "KillingBlow");
    ok &= gff->WriteFieldBYTE(s, m_bCoupDeGrace ? 1 : 0, "CoupDeGrace");
    ok &= gff->WriteFieldBYTE(s, m_bCriticalThreat ? 1 : 0, "CriticalThreat");
    ok &= gff->WriteFieldBYTE(s, m_bAttackDeflected ? 1 : 0, "AttackDeflected");
    ok &= gff->WriteFieldDWORD(s, Id32(m_oidAmmoItem), "AmmoItem");
    ok &= gff->WriteFieldCQelString(s, m_sAttackDebugText, "AttackDebugText");
    ok &= gff->WriteFieldCQelString(s, m_sDamageDebugText, "DamageDebugText");
    return ok ? 1 : 0;
}

// Reads the fields that SaveData writes. A missing number becomes 0 and is not reported: the
// result is 1 whenever both pointers are given. Members that are not saved keep their present
// values.
int CQVSCombatAttackData::LoadData(CResGFF* gff, CResStruct* s) {
    if (gff == nullptr || s == nullptr) {
        return 0;
    }
    int found = 0;
    m_nAttackGroup = gff->ReadFieldBYTE(s, "AttackGroup", found, 0);
    m_nAnimationLength = gff->ReadFieldWORD(s, "AnimationLength", found, 0);
    m_nMissedBy = gff->ReadFieldDWORD(s, "MissedBy", found, 0);
    m_nAttackResult = gff->ReadFieldBYTE(s, "AttackResult", found, 0);
    m_oidReactObject = gff->ReadFieldDWORD(s, "ReactObject", found, 0);
    m_nReaxnDelay = gff->ReadFieldWORD(s, "ReaxnDelay", found, 0);
    m_nReaxnAnimation = gff->ReadFieldWORD(s, "ReaxnAnimation", found, 0);
    m_nReaxnAnimLength = gff->ReadFieldWORD(s, "ReaxnAnimLength", found, 0);
    m_nConcealment = gff->ReadFieldBYTE(s, "Concealment", found, 0);
    m_nAttackType = gff->ReadFieldWORD(s, "AttackType", found, 0);
    m_nAttackMode = gff->ReadFieldBYTE(s, "AttackMode", found, 0);
    m_bRangedAttack = gff->ReadFieldINT(s, "RangedAttack", found, 0);
    m_bSneakAttack = gff->ReadFieldINT(s, "SneakAttack", found, 0);
    m_nWeaponAttackType = gff->ReadFieldBYTE(s, "WeaponAttackType", found, 0);
    m_fRangedTarget[0] = gff->ReadFieldFLOAT(s, "RangedTargetX", found, 0.0f);
    m_fRangedTarget[1] = gff->ReadFieldFLOAT(s, "RangedTargetY", found, 0.0f);
    m_fRangedTarget[2] = gff->ReadFieldFLOAT(s, "RangedTargetZ", found, 0.0f);
    CResList list;
    if (gff->GetList(&list, s, "DamageList")) {
        // Capped so that a longer list cannot write past the slots. A shorter or missing list
        // leaves the remaining slots as they were.
        const uint32_t count = std::min<uint32_t>(gff->GetListCount(&list), CQVSCombatSubAttack::kNumDamageValues);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (gff->GetListElement(&element, &list, i)) {
                m_nDamage[i] = gff->ReadFieldSHORT(&element, "DamageValue", found, 0);
            }
        }
    }
    m_bKillingBlow = gff->ReadFieldBYTE(s, "KillingBlow", found, 0);
    m_bCoupDeGrace = gff->ReadFieldBYTE(s, "CoupDeGrace", found, 0);
    m_bCriticalThreat = gff->ReadFieldBYTE(s, "CriticalThreat", found, 0);
    m_bAttackDeflected = gff->ReadFieldBYTE(s, "AttackDeflected", found, 0);
    m_oidAmmoItem = gff->ReadFieldDWORD(s, "AmmoItem", found, 0);
    m_sAttackDebugText = gff->ReadFieldCQelString(s, "AttackDebugText", found);
    m_sDamageDebugText = gff->ReadFieldCQelString(s, "DamageDebugText", found);
    return 1;
}
