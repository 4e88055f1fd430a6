/*
 * Gives simulated objects their common core: registration by id, placement, hit points, hostility
 * memory, portrait and the frame for saved state. Areas and hostile actors are held as ids and
 * resolved through the object table at each use, so an id that no longer resolves yields null. The
 * server, players, client and creatures are reached through two shared sets of function pointers.
 * These should be installed before objects are built; otherwise an object starts unlisted, with
 * creation time zero, and needs ListIn later. Changes to animation, position and orientation raise
 * dirty bits for the client twin.
 */
#include "CQVSObject.h"

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CLoopingVisualEffect.h"
#include "CQVRules.h"
#include "CQVSDialog.h"
#include "CQVSExpression.h"
#include "CQelTimers.h"
#include "CResGFF.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"

// Both sets start with null pointers before dynamic initialisation runs, so each use below tests
// its pointer first.
CQVSObject::ServerCalls CQVSObject::s_cServerCalls = {};
CQVSObject::CreatureCalls CQVSObject::s_cCreatureCalls = {};

namespace {
const uint16_t kObjectPortraitNone = 0xFFFF;
// Ids from this value up name no portrait row: SetPortraitId blanks the portrait for them. The
// initial id 0xFFFF falls in that range too.
const uint16_t kPortraitCleared = 0xFFFE;
}  // namespace

// The count is the highest index set plus one, not the number of calls, so a skipped slot is
// counted with its default value. Setting index 2 alone gives a count of 3. The index is not
// checked; callers must stay within the array. The object and string setters work the same way.
void CQVSObject::Feedback::SetInt(int i, int32_t v) {
    m_nInts[i] = v;
    m_nNumInts = i + 1 > m_nNumInts ? i + 1 : m_nNumInts;
}

void CQVSObject::Feedback::SetObject(int i, uint64_t id) {
    m_oidObjects[i] = id;
    m_nNumObjects = i + 1 > m_nNumObjects ? i + 1 : m_nNumObjects;
}

void CQVSObject::Feedback::SetString(int i, const CQelString& s) {
    m_sStrings[i] = s;
    m_nNumStrings = i + 1 > m_nNumStrings ? i + 1 : m_nNumStrings;
}

CQVSObject::CQVSObject(uint8_t objectType, uint64_t id, int useSecondRange)
    : CGameObject(objectType, id),
      m_nNextGroupActionId(0),
      m_nCurrentGroupActionId(0),
      m_nPortraitId(kObjectPortraitNone),
      m_pDialog(nullptr),
      m_oidDialogPartner(INVALID_OBJECT_ID),
      m_bDialogPaused(0),
      m_nDialogCounter(0),
      m_nDialogAnimationCounter(0),
      m_nCameraTimeStamp(0),
      m_nAILevel(-1),
      m_nSavedAILevel(255),
      m_nCurrentAction(0xFFFF),
      m_oidAttackTarget(INVALID_OBJECT_ID),
      m_oidArea(INVALID_OBJECT_ID),
      m_vPosition(0.0f, 0.0f, 0.0f),
      m_vOrientation(1.0f, 0.0f, 0.0f),
      m_nLastActionDay(0),
      m_nLastActionTime(0),
      m_nActionStartDay(0),
      m_nActionStartTime(0),
      m_nCreationDay(0),
      m_nCreationTime(0),
      m_nAnimation(10000),
      m_fAnimationSpeed(1.0f),
      m_fWalkSpeedFactor(1.0f),
      m_nCurrentHitPoints(1),
      m_nBaseHitPoints(1),
      m_nTemporaryHitPoints(0),
      m_bCommandable(1),
      m_bDestroyable(1),
      m_bRaiseable(1),
      m_bDeadSelectable(0),
      m_bPlotObject(0),
      m_bLinkMarker(0),
      m_nEffectCursor(0),
      m_oidLastKiller(INVALID_OBJECT_ID),
      m_oidLastHostileActor(INVALID_OBJECT_ID),
      m_oidLastAttacker(INVALID_OBJECT_ID),
      m_oidLastDamager(INVALID_OBJECT_ID),
      m_oidLastDisturber(INVALID_OBJECT_ID),
      m_nLastAttackType(0),
      m_nLastAttackMode(0),
      m_oidLastWeaponUsed(INVALID_OBJECT_ID),
      m_oidLastDisturbedItem(INVALID_OBJECT_ID),
      m_nLastDisturbType(0),
      m_oidLastSpeaker(INVALID_OBJECT_ID),
      m_bListening(0),
      m_vLastSpellTarget(0.0f, 0.0f, 0.0f),
      m_oidLastSpellTarget(INVALID_OBJECT_ID),
      m_nLastSpellId(-1),
      m_nLastSpellProjectileTime(0),
      m_bSpellImpactDone(0),
      m_nLastSpellClass(255),
      m_nMetaMagicType(255),
      m_pCurrentActionNode(nullptr),
      m_bSkipOnLoadMarker(0),
      m_nDirtyFlags(0),
      m_bNotBlastable(0),
      m_bMin1HP(0),
      m_bDeleteNoFade(0),
      m_bKeepCorpse(0),
      m_nFadeOutTime(0),
      m_bPartyInteract(0),
      m_bReorienting(1),
      m_bHologram(0),
      m_nMultiplierSet(3),
      m_nPCLevelAtSpawn(0),
      m_bWillNotRender(0),
      m_bConfused(0),
      m_bForceAlwaysUpdate(0),
      m_bVisibleToPlayer(0),
      m_pClientObject(nullptr) {
    for (int i = 0; i < NUM_DAMAGE_TYPES; ++i) {
        m_nDamageImmunity[i] = 0;
        // Zero would be a valid damage amount, so -1 marks a type with no damage recorded yet.
        m_nLastDamageAmountByType[i] = -1;
    }
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 1, 0, 0);
    // The object becomes reachable by id here, while the constructors of derived classes have not
    // yet run; a lookup at this point must not rely on their fields.
    if (CGameObjectArray* table = s_cServerCalls.GetObjectArray ? s_cServerCalls.GetObjectArray() : nullptr) {
        if (id == INVALID_OBJECT_ID) {
            uint64_t fresh = INVALID_OBJECT_ID;
            table->AddInternalObject(fresh, this, useSecondRange);
        } else {
            table->AddObjectAtPos(id, this);
        }
    }
    // The invalid id selects the world timer rather than the timer this object runs on, so
    // creation stamps of different objects share one clock.
    WorldTime(INVALID_OBJECT_ID, &m_nCreationDay, &m_nCreationTime);
}

int CQVSObject::ListIn(CGameObjectArray* table) {
    CGameObject* listed = nullptr;
    // Finding some object under the id is not enough, since the id may belong to another one; the
    // entry must point back at this object. Otherwise a fresh id is requested.
    if (m_idSelf != INVALID_OBJECT_ID && table->GetGameObject(m_idSelf, listed) == CGameObjectArray::SUCCESS &&
        listed == this) {
        return 1;
    }
    uint64_t id = INVALID_OBJECT_ID;
    return table->AddInternalObject(id, this, 0) == CGameObjectArray::SUCCESS;
}

CQVSObject::~CQVSObject() {
    // The conversation goes first, because its cleanup may look this object up and needs its table
    // entry, effects and actions still in place.
    DeleteDialog();
    ClearMatchedExpressionStrings();
    for (int i = 0; i < m_lstListenExpressions.m_nCount; ++i) {
        delete m_lstListenExpressions[i];
    }
    if (CGameObjectArray* table = s_cServerCalls.GetObjectArray ? s_cServerCalls.GetObjectArray() : nullptr) {
        // Only this object's own entry goes; a clashing id given to another
        // object stays with that object.
        table->DeleteObject(m_idSelf, this);
    }
    for (int i = m_appliedEffects.m_nCount - 1; i >= 0; --i) {
        delete m_appliedEffects[i];
    }
    m_appliedEffects.SetSize(0);
    for (int i = 0; i < m_lstLoopingVisualEffects.m_nCount; ++i) {
        delete m_lstLoopingVisualEffects[i];
    }
    m_lstLoopingVisualEffects.SetSize(0);
    // Each node is taken off the list before it is freed, so the list never holds a deleted node.
    while (m_lQueuedActions.Count() > 0) {
        delete m_lQueuedActions.RemoveHead();
    }
    // The twin is not owned, so it is told to let go of this object instead of being deleted.
    if (m_pClientObject != nullptr && s_cServerCalls.DetachClientObject) {
        s_cServerCalls.DetachClientObject(m_pClientObject, this);
    }
    m_pClientObject = nullptr;
}

// The first nonzero level sticks: later changes of the global do not alter it. While the level is
// still 0, each call tries again, so this can be called repeatedly until the global is set. Only
// the low byte is kept.
void CQVSObject::ReadPCLevelAtSpawn(int (*getGlobalNumber)(const char* name, int32_t* out)) {
    int32_t level = 0;
    if (m_nPCLevelAtSpawn == 0 && getGlobalNumber && getGlobalNumber("G_PC_LEVEL", &level)) {
        m_nPCLevelAtSpawn = static_cast<uint8_t>(level);
    }
}

CServerAIMaster* CQVSObject::AIMaster() {
    return s_cServerCalls.GetServerAIMaster ? s_cServerCalls.GetServerAIMaster() : nullptr;
}

// Ownership of data passes to this call on both paths, so the caller must not use or free it
// afterwards.
void CQVSObject::PostAIEvent(uint32_t delayMs, uint64_t callerId, uint64_t targetId, uint32_t kind,
                             void* data) {
    if (CServerAIMaster* master = AIMaster()) {
        master->AddEventDeltaTime(0, delayMs, callerId, targetId, kind, data);
    } else {
        // The kind goes along because a void pointer does not say what type has to be freed.
        CServerAIMaster::DeleteEventData(kind, data);
    }
}

void CQVSObject::WorldTime(uint64_t id, uint32_t* day, uint32_t* time) {
    *day = 0;
    *time = 0;
    if (CWorldTimer* timer = s_cServerCalls.GetActiveTimer ? s_cServerCalls.GetActiveTimer(id) : nullptr) {
        unsigned d = 0;
        unsigned t = 0;
        timer->GetWorldTime(&d, &t);
        *day = d;
        *time = t;
    }
}

// Whole days are computed but dropped: a gap of one day and 500 ms returns 500. Use it just for
// spans known to be shorter than a day.
uint32_t CQVSObject::MsSince(uint64_t id, uint32_t day, uint32_t time, uint32_t sinceDay,
                             uint32_t sinceTime) {
    unsigned diffDay = 0;
    unsigned diffMs = 0;
    if (CWorldTimer* timer = s_cServerCalls.GetActiveTimer ? s_cServerCalls.GetActiveTimer(id) : nullptr) {
        timer->SubtractWorldTimes(day, time, sinceDay, sinceTime, &diffDay, &diffMs);
    }
    return diffMs;
}

// A missing table and an unknown id both come back as null, so callers need a single test.
CGameObject* CQVSObject::LookUp(uint64_t id) {
    CGameObjectArray* table = s_cServerCalls.GetObjectArray ? s_cServerCalls.GetObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

CQVSObject* CQVSObject::LookUpServerObject(uint64_t id) {
    CGameObject* object = LookUp(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

void CQVSObject::ReportOverflow(int code, int count, int limit, int) {
    // Outside debug mode, or with no way to deliver the message, nothing is built.
    if (!s_cServerCalls.GetDebugMode || !s_cServerCalls.GetDebugMode() ||
        !s_cServerCalls.GetPlayerCreatures || !s_cCreatureCalls.SendFeedbackMessage) {
        return;
    }
    Feedback data;
    data.SetInt(0, count);
    data.SetInt(1, limit);
    data.SetObject(0, INVALID_OBJECT_ID);
    data.SetObject(1, m_idSelf);
    // String 0 is left at its default but still counts, because SetString raises the count to 2;
    // the receiver finds the tag at index 1.
    data.SetString(1, m_sTag);
    if (code == 163) {
        if (CServerAIMaster* master = AIMaster()) {
            const int32_t* flags = master->m_anUpdateDiagnosticFlags;
            data.SetString(2, master->m_sUpdateDiagnosticText);
            data.SetInt(2, master->m_nUpdateDiagnosticActionType);
            // Packs five flags into one integer, one bit each, provided each is 0 or 1: flags 1,
            // 0, 1, 0, 0 give 1 + 4 = 5.
            data.SetInt(3, flags[0] + 2 * flags[1] + 4 * flags[2] + 8 * flags[3] + 16 * flags[4]);
        }
    }
    CQVSObject* creatures[64];
    // The array length is passed as the limit, so at most 64 player creatures are told.
    int n = s_cServerCalls.GetPlayerCreatures(creatures, 64);
    for (int i = 0; i < n; ++i) {
        s_cCreatureCalls.SendFeedbackMessage(creatures[i], code, data);
    }
}

void CQVSObject::SetAnimation(int32_t animation) {
    m_nAnimation = animation;
    SetDirtyFlag(0);
}

// An unchanged position returns at once, with no dirty bit and no reordering in the area. A
// nonzero noDirtyBit moves the object without marking the change for the client.
void CQVSObject::SetPosition(const Vector& position, int updateAreaOrder, int, int noDirtyBit) {
    if (equal(position, m_vPosition)) {
        return;
    }
    if (noDirtyBit == 0) {
        SetDirtyFlag(1);
    }
    CQVSArea* area = GetArea();
    // The position must be stored before the area is called, since the area sorts its list by the
    // object's x coordinate and would otherwise place it by the old one.
    m_vPosition = position;
    if (updateAreaOrder != 0 && area != nullptr && s_cServerCalls.AreaUpdatePosition) {
        s_cServerCalls.AreaUpdatePosition(area, this);
    }
}

// Unlike SetPosition, this marks the object dirty even when the direction is the same.
void CQVSObject::SetOrientation(const Vector& direction) {
    m_vOrientation = direction;
    SetDirtyFlag(2);
}

CScriptLocation CQVSObject::GetScriptLocation() const {
    CScriptLocation location;
    location.m_vPosition = m_vPosition;
    location.m_vOrientation = m_vOrientation;
    return location;
}

void CQVSObject::SetDirtyFlag(int bit) {
    // One 32-bit word holds bits 0 to 31; later words are not kept.
    if (bit >= 0 && bit < 32) {
        m_nDirtyFlags |= 1u << bit;
    }
}

void CQVSObject::ClearDirtyFlag(int bit) {
    if (bit >= 0 && bit < 32) {
        m_nDirtyFlags &= ~(1u << bit);
    }
}

int CQVSObject::IsDirtyFlagSet(int bit) const {
    return bit >= 0 && bit < 32 && ((m_nDirtyFlags >> bit) & 1u) != 0;
}

// Flag 1 leaves temporary hit points out; other values add them. With 20 current and 5 temporary,
// flag 1 gives 20 and flag 0 gives 25. The result is cut to 16 bits.
int16_t CQVSObject::GetCurrentHitPoints(int flag) {
    int32_t sum = flag == 1 ? m_nCurrentHitPoints : m_nCurrentHitPoints + m_nTemporaryHitPoints;
    return static_cast<int16_t>(sum);
}

int16_t CQVSObject::GetMaxHitPoints(int) {
    return static_cast<int16_t>(m_nBaseHitPoints);
}

void CQVSObject::SetCurrentHitPoints(int32_t value) {
    m_nCurrentHitPoints = value <= 0 && m_bMin1HP ? 1 : value;
}

// Damage comes off the current hit points alone; temporary ones are not used up. From 10, damage
// of 15 leaves -5, or 1 when m_bMin1HP is set. Since GetDead counts temporary points, -5 with 8
// temporary is 3 and not dead.
void CQVSObject::DoDamage(int32_t amount) {
    int32_t left = GetCurrentHitPoints(1) - amount;
    m_nCurrentHitPoints = left <= 0 && m_bMin1HP ? 1 : left;
}

int CQVSObject::GetDead() {
    return GetCurrentHitPoints(0) <= 0;
}

int CQVSObject::GetDamageLevel() {
    float maximum = GetMaxHitPoints(1);
    // Also keeps the division below from running with a zero maximum.
    if (maximum <= 0.0f) {
        return 5;
    }
    float ratio = GetCurrentHitPoints(0) / maximum;
    if (ratio <= 0.0f) {
        return 5;
    }
    // Temporary hit points can push the ratio above 1, which still counts as unhurt. Of a maximum
    // of 40, a total of 30 gives 0.75 and level 1, while 9 gives 0.225 and level 4.
    if (ratio >= 0.95f) {
        return 0;
    }
    if (ratio >= 0.75f) {
        return 1;
    }
    if (ratio >= 0.5f) {
        return 2;
    }
    return ratio >= 0.25f ? 3 : 4;
}

// Looked up on each call instead of caching a pointer, so callers must handle null when the id is
// invalid or names something other than an area.
CQVSArea* CQVSObject::GetArea() {
    CGameObject* object = LookUp(m_oidArea);
    return object != nullptr ? object->AsQVSArea() : nullptr;
}

void CQVSObject::SetArea(CGameObject* area) {
    m_oidArea = area != nullptr ? area->m_idSelf : INVALID_OBJECT_ID;
}

// The twin is attached on first request and then remembered. A failed attempt leaves null, so the
// next call tries again.
CQVCObject* CQVSObject::GetClientObject() {
    if (m_pClientObject == nullptr && s_cServerCalls.AttachClientObject) {
        m_pClientObject = s_cServerCalls.AttachClientObject(this);
    }
    return m_pClientObject;
}

void CQVSObject::SetFadeOutTime(int32_t ms) {
    // The player's record takes the value for the next delete record; the
    // object keeps it too, or the next comparison would copy the old one back.
    if (s_cServerCalls.SetPlayerUpdateRecordField) {
        s_cServerCalls.SetPlayerUpdateRecordField(m_idSelf, 0, ms);
    }
    m_nFadeOutTime = ms;
}

void CQVSObject::SetDeleteNoFade(int32_t flag) {
    // The player's record takes the value for the next delete record; the
    // object keeps it too, or the next comparison would copy the old one back.
    if (s_cServerCalls.SetPlayerUpdateRecordField) {
        s_cServerCalls.SetPlayerUpdateRecordField(m_idSelf, 1, flag);
    }
    m_bDeleteNoFade = flag;
}

void CQVSObject::SetKeepCorpse(int32_t flag) {
    // The player's record takes the value for the next delete record; the
    // object keeps it too, or the next comparison would copy the old one back.
    if (s_cServerCalls.SetPlayerUpdateRecordField) {
        s_cServerCalls.SetPlayerUpdateRecordField(m_idSelf, 2, flag);
    }
    m_bKeepCorpse = flag;
}

void CQVSObject::AnswerSpellCastAt(uint64_t casterId, int harmful, void (*onHostileCast)(CQVSObject* creature)) {
    if (!harmful) {
        return;
    }
    // Forced, so the caster is recorded even for a plot object, a caster of the same faction or an
    // id that cannot be resolved.
    SetLastHostileActor(casterId, 1);
    CQVSObject* caster = LookUpServerObject(casterId);
    if (caster != nullptr && caster->AsQVSCreature() != nullptr && onHostileCast != nullptr) {
        onHostileCast(caster);
    }
}

// Unforced calls have three outcomes: the actor is recorded, the memory is cleared, or the old
// value stays. It stays when the id is unknown or the actor shares this creature's faction; it is
// cleared for plot objects and for actors that are this object, not creatures, or dead.
void CQVSObject::SetLastHostileActor(uint64_t id, int force) {
    if (force == 1) {
        m_oidLastHostileActor = id;
        return;
    }
    if (m_bPlotObject) {
        m_oidLastHostileActor = INVALID_OBJECT_ID;
        return;
    }
    CQVSObject* actor = LookUpServerObject(id);
    if (actor == nullptr) {
        return;
    }
    // An area of effect stands for whoever created it, so the creator is judged in its place. If
    // the creator cannot be found, the null actor falls into the clearing branch below.
    if (actor->m_nObjectType == OBJECT_TYPE_AREA_OF_EFFECT) {
        uint64_t creator = s_cCreatureCalls.GetAreaOfEffectCreator
                               ? s_cCreatureCalls.GetAreaOfEffectCreator(actor)
                               : INVALID_OBJECT_ID;
        actor = LookUpServerObject(creator);
    }
    if (actor == nullptr || actor == this || actor->m_nObjectType != OBJECT_TYPE_CREATURE) {
        m_oidLastHostileActor = INVALID_OBJECT_ID;
        return;
    }
    // GetDead is virtual and may apply other rules for creatures, so a party member is also tested
    // by its hit points directly.
    int partyMember = s_cCreatureCalls.IsPartyMember && s_cCreatureCalls.IsPartyMember(actor);
    if (actor->GetDead() || (partyMember && actor->GetCurrentHitPoints(0) <= 0)) {
        m_oidLastHostileActor = INVALID_OBJECT_ID;
        return;
    }
    // The faction test applies to creatures that are in an area; doors, placeables and the like
    // record an attacker of any faction.
    if (m_nObjectType == OBJECT_TYPE_CREATURE && m_oidArea != INVALID_OBJECT_ID &&
        s_cCreatureCalls.GetFactionId &&
        s_cCreatureCalls.GetFactionId(this) == s_cCreatureCalls.GetFactionId(actor)) {
        return;
    }
    m_oidLastHostileActor = actor->m_idSelf;
}

void CQVSObject::SetPortraitId(uint16_t id) {
    if (id < kPortraitCleared) {
        CQelString name;
        C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                          ? g_pRules->m_p2DArrays->m_pPortraitTable
                          : nullptr;
        if (table != nullptr) {
            table->GetCQelStringEntry(id, CQelString("BaseResRef"), &name);
        }
        // The table holds the name without its prefix, so a row naming "abc" yields the resource
        // "po_abc".
        SetPortrait(CResRef(CQelString("po_") + name));
    } else {
        SetPortrait(CResRef());
    }
    // Written after the virtual SetPortrait, so whatever an override does to the id, the requested
    // one stands.
    m_nPortraitId = id;
}

int CQVSObject::AnimationWalking(int32_t animation) {
    return animation == 10002 || animation == 10093 || animation == 10133;
}

int CQVSObject::AnimationStationary(int32_t animation) {
    if (animation == 10002 || animation == 10003 || animation == 10004) {
        return 1;
    }
    // Offsets from 10078, so 15 means 10093 and 55 means 10133. Together with 10002 above, this
    // covers each animation AnimationWalking accepts: the two tests overlap and must not be
    // treated as opposites.
    static const int kOffsets[] = {0, 1, 6, 7, 8, 9, 15, 16, 55};
    for (int offset : kOffsets) {
        if (animation == 10078 + offset) {
            return 1;
        }
    }
    return 0;
}

void CQVSObject::TimeStampCameraAnimation() {
    CQelTimers timers;
    // The timer counts microseconds; dividing by 1000 gives milliseconds. In 32 bits the stamp
    // wraps after about 49.7 days.
    m_nCameraTimeStamp = static_cast<uint32_t>(timers.GetHighResolutionTimer() / 1000);
    m_nDialogAnimationCounter = 0;
}

void CQVSObject::DeleteDialog() {
    // Taken off first: the conversation's cleanup calls back into objects.
    CQVSDialog* dialog = m_pDialog;
    m_pDialog = nullptr;
    m_bDialogDeletePending = 0;
    delete dialog;
    // Reset after the delete, so a change made by callbacks during the cleanup does not survive.
    m_nDialogCounter = 0;
}

void CQVSObject::ClearMatchedExpressionStrings() {
    for (int i = 0; i < m_lstMatchedStrings.m_nCount; ++i) {
        delete m_lstMatchedStrings[i];
    }
    // The list holds bare pointers, so it is emptied after the strings are freed; the destructor
    // and later calls then cannot free them twice.
    m_lstMatchedStrings.SetSize(0);
}

// The field names and parts written here must match what LoadObjectState reads; a change to one
// needs the same change in the other.
int CQVSObject::SaveObjectState(CResGFF* gff, CResStruct* s) {
    SaveEffectList(gff, s);
    m_ScriptVars.SaveVarTable(gff, s);
    m_LocalVars.SaveVarTable(gff, s);
    SaveActionQueue(gff, s);
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bCommandable), "Commandable");
    return 1;
}

int CQVSObject::LoadObjectState(CResGFF* gff, CResStruct* s) {
    LoadEffectList(gff, s);
    m_ScriptVars.LoadVarTable(gff, s);
    m_LocalVars.LoadVarTable(gff, s);
    LoadActionQueue(gff, s);
    int found = 0;
    // A save without the field makes the object commandable, the same default the constructor
    // sets; found is not consulted.
    m_bCommandable = gff->ReadFieldBYTE(s, "Commandable", found, 1);
    return 1;
}
