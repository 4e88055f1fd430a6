/*
 * Builds and tears down a client creature, answers small questions about it, forwards its orders
 * to the server and runs its frame. AIUpdate is the centre: it measures m_nFrameTime from the
 * stored m_nUpdateTimes, feeds it to the timers, picks one of three animation routes, then handles
 * tilt, sounds, appearance requests and the end of a fade. The setters mostly store state that a
 * later frame reads, such as the movement mode, the area id and the creature type. AIUpdate can
 * delete the creature, so a caller must not use the pointer after it without checking that the
 * object still exists.
 */
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"

#include <cmath>

#include "C2DA.h"
#include "CClientAIList.h"
#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCSpellCastVisual.h"
#include "CQVRules.h"
#include "CQelSoundSource.h"
#include "CSoundSet.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

// The hooks into the rest of the client and the server. An entry may be empty: the code here tests
// each one before the call and falls back to doing nothing or to a neutral value, and a new entry
// needs the same test.
CQVCCreatureServices g_cQVCCreatureServices;

// While this is 0, AIUpdate leaves m_nAppearanceUpdateCountdown frozen and does not call
// ReAttachCamera either.
int enablemodelrequest = 1;
float creaturewindintensity = 2.5f;

namespace {

// Degrees in one radian (180 / pi), for the atan2 result in UpdateGroundTilt.
const float kDegrees = 57.29578f;

// The record every fidget lends to the queue: all zero, never freed.
CQVCCombatAttackData& FidgetRecord() {
    // One record serves all creatures, so it must be queued with ownsData 0; an owning entry would
    // end in a delete of static memory.
    static CQVCCombatAttackData record;
    return record;
}

// Null as long as the rules or their tables are not loaded; callers have to test the result.
C2DA* AppearanceTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                     : nullptr;
}

CGuiInGame* InGameGui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

}  // namespace

// The first fidget comes late: a random remainder of 0 to 3 gives a threshold of 60, 90, 120 or
// 150 seconds. The three helper pointers start as null and are filled in the body, because the
// helpers receive this creature while it is still being built.
CQVCCreature::CQVCCreature(uint64_t id)
    : CQVCObject(kObjectType, id),
      m_pAppearance(nullptr),
      m_pCurrentAttackData(new CQVCCombatAttackData()),
      m_pCastAttackData(new CQVCCombatAttackData()),
      m_pCastVisual(nullptr),
      m_pStats(nullptr),
      m_nIdleThreshold(60000 + static_cast<uint32_t>(rand_wincompatible() % 4) * 30000),
      m_nAppearanceType(0),
      m_oidBodyBag(INVALID_OBJECT_ID) {
    // The two slot arrays have no initialiser in the class, so without this loop empty slots would
    // hold garbage ids.
    for (int i = 0; i < kSlotCount; ++i) {
        m_oidEquippedItems[i] = INVALID_OBJECT_ID;
        m_bLastInstant[i] = 0;
    }
    m_pStats = new CQVCLevelUpStats(this, CQVCLevelUpStats::PlainDefaults{});
    m_pAppearance = new CQVCCreatureAppearance(this);
    m_pCastVisual = new CQVCSpellCastVisual(this);
    // Starts the frame clock at the moment of creation; otherwise the first AIUpdate would not
    // measure its frame from here.
    if (CWorldTimer* timer = ActiveTimer()) {
        unsigned day = 0;
        unsigned time = 0;
        timer->GetWorldTime(&day, &time);
        m_nUpdateTimes[0] = day;
        m_nUpdateTimes[1] = time;
    }
}

// Frees what the creature owns and nulls each pointer, because UnloadModel and the other helpers
// called on the way still look at members. m_pCurrentWayPoint is only cleared, never deleted.
CQVCCreature::~CQVCCreature() {
    delete m_pCheatEffect;
    m_pCheatEffect = nullptr;
    DeleteSpellLikeAbilityList();
    delete m_pSoundSet;
    m_pSoundSet = nullptr;
    delete m_pStats;
    m_pStats = nullptr;
    delete m_pLoopingSound;
    m_pLoopingSound = nullptr;
    delete m_pRollingSound;
    m_pRollingSound = nullptr;
    delete m_pCastVisual;
    m_pCastVisual = nullptr;
    delete m_pAppearance;
    m_pAppearance = nullptr;
    delete[] m_pWayPoints;
    m_pWayPoints = nullptr;
    m_pCurrentWayPoint = nullptr;
    // The class is named because virtual dispatch in a destructor stops at this class anyway. It
    // still does its work when the model was unloaded earlier, since a null wrapper is skipped.
    CQVCCreature::UnloadModel();
    delete m_pPendingAnimBase;
    m_pPendingAnimBase = nullptr;
    delete m_pCurrentAttackData;
    m_pCurrentAttackData = nullptr;
    delete m_pCastAttackData;
    m_pCastAttackData = nullptr;
    UnloadMonkVisuals();
    delete m_pPartyStatus;
    m_pPartyStatus = nullptr;
    m_oidThrownGlowblade = INVALID_OBJECT_ID;
    ClearVisibilityList();
    // The hook gets the pointer after the owned parts are gone, so it cannot count on reading
    // them.
    if (g_cQVCCreatureServices.ClearCachedCreatures != nullptr) {
        g_cQVCCreatureServices.ClearCachedCreatures(this);
    }
}

// ---- Lifecycle and models ----------------------------------------------------

void CQVCCreature::ResetUpdateTimes(uint32_t day, uint32_t time) {
    // The next AIUpdate measures its frame from this moment, so time that passed before it is not
    // played back as one long frame.
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

// The callbacks come off first, while the wrapper and its model still exist; after the delete
// there would be nothing left to unregister them from. A second call only hides the bubble.
void CQVCCreature::UnloadModel() {
    HidePopUpBubble();
    if (m_pAnimBase != nullptr) {
        UnRegisterCallbacks();
        ClearQuededAnimationCallback();
        m_pAnimBase->UnloadModel();
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
}

// Only forwards to the wrapper. The wrapper, the registered callbacks and the bubble stay, so this
// does not replace the version without arguments.
void CQVCCreature::UnloadModel(uint8_t part) {
    if (m_pAnimBase == nullptr) {
        return;
    }
    if (part == 255) {
        m_pAnimBase->UnloadModel(part);
        return;
    }
    m_pAnimBase->UnloadModel(part);
}

// The model leaves its scene before it is deleted, so the scene is not left holding a dead
// pointer. The data word is cleared even when there was no visual.
void CQVCCreature::UnloadMonkVisuals() {
    if (m_pMonkVisual != nullptr) {
        m_pMonkVisual->AttachToScene(nullptr);
        delete m_pMonkVisual;
        m_pMonkVisual = nullptr;
    }
    m_nMonkVisualData = 0;
}

// Keeps m_oidArea in step with the area pointer; UpdatePopUpBubble compares the id, not the
// pointer.
void CQVCCreature::SetArea(CQVCArea* area) {
    CQVCObject::SetArea(area);
    m_oidArea = area != nullptr ? area->m_idSelf : INVALID_OBJECT_ID;
}

// Reads the id again from the area already set, without running the base class's SetArea a second
// time.
void CQVCCreature::UpdateAreaId() {
    m_oidArea = m_pArea != nullptr ? m_pArea->m_idSelf : INVALID_OBJECT_ID;
}

void CQVCCreature::SetCreatureType(uint8_t type) {
    m_nCreatureType = type;
    // Replayed data may set the type before any model exists.
    if (m_pAnimBase != nullptr) {
        // AIUpdate picks fidgets by the wrapper's copy of the type, not by m_nCreatureType, so the
        // two have to agree.
        m_pAnimBase->m_nCreatureType = type;
    }
}

// Judges by the first letter of the cell, in either case. A missing table, a missing row or an
// empty cell counts as 0.
int CQVCCreature::IsCreature() {
    C2DA* table = AppearanceTable();
    CQelString cell;
    if (table == nullptr || !table->GetCQelStringEntry(GetAppearanceType(), CQelString("MODELTYPE"), &cell) ||
        cell.CStr()[0] == 0) {
        return 0;
    }
    const char first = cell.CStr()[0];
    return first == 'L' || first == 'S' || first == 'l' || first == 's' ? 1 : 0;
}

CQVSCreature* CQVCCreature::GetServerCreature() {
    CQVSObject* server = GetServerObject();
    return server != nullptr && g_cQVCCreatureServices.AsServerCreature != nullptr
               ? g_cQVCCreatureServices.AsServerCreature(server)
               : nullptr;
}

// ---- Slots -------------------------------------------------------------------

int CQVCCreature::SlotIndex(uint32_t slotBit) {
    // Clearing the lowest set bit leaves 0 only for a single bit, so 0 and combinations such as
    // 0x3 are turned away. The loop below relies on this: with exactly one bit set it must reach 1
    // and stop.
    if (slotBit == 0 || (slotBit & (slotBit - 1)) != 0) {
        return -1;
    }
    int bit = 0;
    while ((slotBit >> bit) != 1) {
        ++bit;
    }
    if (bit <= 10) {
        return bit;
    }
    // Bits 11 to 13 have no index, so the upper group closes the gap: 0x4000 is bit 14 and becomes
    // 11, 0x80000 is bit 19 and becomes 16, while 0x800 gives -1. The highest result stays below
    // kSlotCount.
    if (bit >= 14 && bit <= 19) {
        return bit - 3;
    }
    return -1;
}

// A bad slot value gives the same answer as an empty slot, so the caller cannot tell them apart.
uint64_t CQVCCreature::GetEquippedItemID(uint32_t slotBit) const {
    const int index = SlotIndex(slotBit);
    return index >= 0 ? m_oidEquippedItems[index] : INVALID_OBJECT_ID;
}

// A value that is not exactly one known slot bit is dropped without notice.
void CQVCCreature::SetEquippedItemID(uint32_t slotBit, uint64_t id) {
    const int index = SlotIndex(slotBit);
    if (index >= 0) {
        m_oidEquippedItems[index] = id;
    }
}

void CQVCCreature::SetLastInstant(uint32_t slotBit, int32_t value) {
    const int index = SlotIndex(slotBit);
    if (index >= 0) {
        m_bLastInstant[index] = value;
    }
}

int32_t CQVCCreature::GetLastInstant(uint32_t slotBit) const {
    const int index = SlotIndex(slotBit);
    return index >= 0 ? m_bLastInstant[index] : 0;
}

// ---- Small queries -----------------------------------------------------------

int CQVCCreature::GetPsiShield() {
    CQVSObject* server = GetServerObject();
    if (server == nullptr || g_cQVCCreatureServices.GetEffect == nullptr) {
        return 0;
    }
    int type = 0;
    int value = 0;
    // The scan ends when the hook returns 0 and counts on effects being sorted by type. With types
    // 30, 107, 110 it returns the value at index 1; with 30, 110 it stops at 110 and returns 0. In
    // an unsorted list a shield behind a higher type would be missed.
    for (int i = 0; g_cQVCCreatureServices.GetEffect(server, i, &type, &value); ++i) {
        if (type == 107) {
            return value;
        }
        if (type > 107) {
            break;
        }
    }
    return 0;
}

int CQVCCreature::IsInjured() {
    // Replayed data can name a creature the server does not hold.
    CQVSObject* server = GetServerObject();
    return server != nullptr && g_cQVCCreatureServices.IsInjured != nullptr ? g_cQVCCreatureServices.IsInjured(server)
                                                                           : 0;
}

// The appearance builder is null early in construction and again late in destruction, so this and
// the next three queries fall back to null or zero.
COzmObject* CQVCCreature::GetCameraFollowPart() {
    return m_pAppearance != nullptr ? m_pAppearance->GetCameraFollowPart() : nullptr;
}

int CQVCCreature::GetFollowingBody() {
    return m_pAppearance != nullptr ? m_pAppearance->GetFollowingBody() : 0;
}

float CQVCCreature::GetHeadHeightOffset() {
    return m_pAppearance != nullptr ? m_pAppearance->GetHeadHeightOffset() : 0.0f;
}

float CQVCCreature::GetCameraOffset() {
    return m_pAppearance != nullptr ? m_pAppearance->GetCameraOffset() : 0.0f;
}

// The index is stored before the name is looked up. When the lookup yields no valid name, another
// call with the same index returns at once; setting 0xFFFF in between forces a new lookup.
void CQVCCreature::SetSoundSet(uint16_t index) {
    if (index == m_nSoundSetIndex) {
        return;
    }
    m_nSoundSetIndex = index;
    delete m_pSoundSet;
    m_pSoundSet = nullptr;
    if (index == 0xFFFF || g_cQVCCreatureServices.GetSoundSetResRef == nullptr) {
        return;
    }
    CResRef name = g_cQVCCreatureServices.GetSoundSetResRef(index);
    if (name.IsValid()) {
        m_pSoundSet = new CSoundSet(name);
    }
}

// The resource is held only for the lookup. Once Demand has succeeded, Release must be reached on
// every path, which is why the result is kept in a local first.
int CQVCCreature::GetSoundSetStrres(int entry, STR_RES& result) {
    if (m_nSoundSetIndex == 0xFFFF || m_pSoundSet == nullptr || !m_pSoundSet->Demand()) {
        return 0;
    }
    const int found = m_pSoundSet->GetStrres(entry, result);
    m_pSoundSet->Release();
    return found;
}

// Always leaves an empty list, so pointers into the former one become invalid.
void CQVCCreature::CreateNewSpellLikeAbilityList() {
    DeleteSpellLikeAbilityList();
    m_pSpellLikeAbilities = new std::vector<SpellLikeAbility>();
}

void CQVCCreature::DeleteSpellLikeAbilityList() {
    delete m_pSpellLikeAbilities;
    m_pSpellLikeAbilities = nullptr;
}

// The flag is reduced to 0 or 1 and stored before the party hooks run, so a nested call with the
// same flag returns early instead of joining or leaving twice.
int CQVCCreature::SetInParty(int flag) {
    const int value = flag != 0 ? 1 : 0;
    if (value == m_bInParty) {
        return 1;
    }
    m_bInParty = value;
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    if (value) {
        if (s.PartyAddCharacter != nullptr) {
            s.PartyAddCharacter(m_idSelf);
        }
        return 1;
    }
    // The leader is changed before the removal, while the player's character is still a party
    // member.
    if (IsPlayer() && s.PartySetLeader != nullptr) {
        s.PartySetLeader(-3);
    }
    if (s.PartyRemoveCharacter != nullptr) {
        s.PartyRemoveCharacter(m_idSelf);
    }
    return 1;
}

// "Ann" and "Lee" become "Ann Lee"; an empty last name adds no trailing blank. The bubble shows
// the first name alone, as "[Ann]", and is set even without statistics.
void CQVCCreature::SetName(const CQelString& first, const CQelString& last) {
    if (m_pStats != nullptr) {
        // One text, split again at its first blank.
        m_pStats->m_sFullName = last.CStr()[0] != '\0' ? first + " " + last : first;
    }
    SetPopUpBubbleDefaultText(CQelString("[") + first + CQelString("]"));
    SetPopUpBubbleDefaultCreatureID(m_idSelf);
}

// Shows the bubble only in the module's current area. Without a module or an area the bubble is
// left as it is.
void CQVCCreature::UpdatePopUpBubble() {
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    if (module == nullptr || module->m_pArea == nullptr) {
        return;
    }
    if (m_oidArea == module->m_pArea->m_idSelf) {
        CQVCObject::UpdatePopUpBubble();
    } else {
        HidePopUpBubble();
    }
}

// Values outside 0 to 2 leave the current mode in place. Of the three, only mode 1 can lead
// AIUpdate to the drive animations.
void CQVCCreature::SwitchMode(int mode) {
    if (mode >= 0 && mode <= 2) {
        m_nMovementMode = mode;
    }
}

// ---- Orders to the server ------------------------------------------------------

void CQVCCreature::PerformSkill(uint8_t skill, uint8_t subSkill, uint64_t target) {
    // The order is aimed at an object, so it is dropped without a target and the position goes out
    // as zero.
    if (target != INVALID_OBJECT_ID && g_cQVCCreatureServices.SendUseSkill != nullptr) {
        g_cQVCCreatureServices.SendUseSkill(skill, subSkill, target, Vector(0.0f, 0.0f, 0.0f));
    }
}

// Only two bytes of the packed value are sent, bits 0 to 7 and bits 16 to 23: 0x00020005 goes out
// as 5 and 2.
void CQVCCreature::PerformUseItem(uint64_t item, uint32_t packed, uint64_t target, const Vector& position) {
    if (g_cQVCCreatureServices.SendUseItem != nullptr) {
        g_cQVCCreatureServices.SendUseItem(item, static_cast<uint8_t>(packed & 0xFF),
                                           static_cast<uint8_t>((packed >> 16) & 0xFF), target, position);
    }
}

// Of the orders here only this one names the creature itself, as the giver.
void CQVCCreature::PerformGiveItem(uint64_t item, uint64_t receiver, int32_t count) {
    if (g_cQVCCreatureServices.SendGiveItem != nullptr) {
        g_cQVCCreatureServices.SendGiveItem(m_idSelf, item, receiver, count);
    }
}

void CQVCCreature::PerformAttack(uint64_t target) {
    if (g_cQVCCreatureServices.SendAttack != nullptr) {
        g_cQVCCreatureServices.SendAttack(target, 0);
    }
}

void CQVCCreature::PerformCastSpell(uint32_t power, uint64_t target, const Vector& position, uint8_t classIndex,
                                    uint8_t metaMagic, uint8_t third, int flag) {
    // The hook takes its arguments in another order than this method, with the target last. The
    // three byte values share a type, so the compiler would not notice a swap.
    if (g_cQVCCreatureServices.SendCastSpell != nullptr) {
        g_cQVCCreatureServices.SendCastSpell(power, classIndex, metaMagic, third, flag, position, target);
    }
}

// ---- Per-frame update ----------------------------------------------------------

CWorldTimer* CQVCCreature::ActiveTimer() {
    // A timer chosen for this creature's id wins over the world timer. Both can be missing, and
    // AIUpdate then works with a frame time of 0.
    if (g_cQVCCreatureServices.GetActiveTimer != nullptr) {
        if (CWorldTimer* timer = g_cQVCCreatureServices.GetActiveTimer(m_idSelf)) {
            return timer;
        }
    }
    return g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
}

// Compares pointers at the moment of the call, so the answer moves when another creature becomes
// the player's.
int CQVCCreature::IsPlayer() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetPlayerCreature != nullptr && s.GetPlayerCreature() == this ? 1 : 0;
}

int CQVCCreature::IsDown() {
    // The area's corpse slots (GetIsObjectCorpse), read here: the area's
    // code lives with the client above this library.
    if (m_pArea != nullptr) {
        for (uint64_t corpse : m_pArea->m_oidCorpses) {
            if (corpse == m_idSelf) {
                return 1;
            }
        }
    }
    // The corpse list can answer without a server object; only when it does not name the creature
    // does the server decide.
    CQVSObject* server = GetServerObject();
    return server != nullptr && g_cQVCObjectServices.IsCreatureDown != nullptr &&
                   g_cQVCObjectServices.IsCreatureDown(server)
               ? 1
               : 0;
}

void CQVCCreature::UpdateGroundTilt() {
    if (m_pAnimBase == nullptr || m_bOutOfPlaceActive) {
        return;
    }
    const Vector up(0.0f, 0.0f, 1.0f);
    const int down = IsDown();
    const int groundTilt = m_pAppearance != nullptr ? m_pAppearance->m_cAppearance.m_nGroundTilt : 0;
    Vector normal = up;
    if (down || groundTilt != 0) {
        // Without the hook the ground counts as flat, which ends in an upright normal in both
        // branches below.
        Vector ground = g_cQVCCreatureServices.GetNormalOfPoint != nullptr
                            ? g_cQVCCreatureServices.GetNormalOfPoint(m_vPosition)
                            : up;
        // The angle of the normal above the horizon: 90 on flat ground, 60 on a 30-degree slope.
        const float pitch =
            std::atan2(ground.z, std::sqrt(ground.x * ground.x + ground.y * ground.y)) * kDegrees;
        if (down) {
            // A body lying down follows slopes of 10 to 25 degrees and otherwise stays upright. A
            // normal of (0.34, 0, 0.94) has a pitch of about 70 and is followed.
            normal = pitch >= 65.0f && pitch <= 80.0f ? ground : up;
        } else {
            // A creature whose appearance asks for tilt follows the ground up to slopes just under
            // 50 degrees.
            normal = pitch > 40.0f ? ground : up;
        }
    }
    // Also sent when the normal is straight up, so a creature that leaves a slope or gets up is
    // set upright again.
    m_pAnimBase->SetGroundTilt(normal, m_vOrientation);
}

// Mode 2 sways all creatures, mode 1 only the player's, other values none; a missing hook counts
// as mode 1. Sway also needs fade state 1, and when a condition fails it is switched off
// explicitly.
void CQVCCreature::UpdateWind() {
    const int mode =
        g_cQVCCreatureServices.GetCreatureWindMode != nullptr ? g_cQVCCreatureServices.GetCreatureWindMode() : 1;
    if (m_nFadeState == 1 && (mode == 2 || (mode == 1 && IsPlayer()))) {
        SetWind(1, creaturewindintensity);
    } else {
        SetWind(0, 0.0f);
    }
}

void CQVCCreature::AIUpdate() {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    // 1. The switch-weapons guard runs on the low-resolution clock.
    const uint32_t clock = s.GetLowResolutionTimer != nullptr ? s.GetLowResolutionTimer() : 0;
    // -1 means no guard. A running guard falls to 0 and stays there: 500 with 16 elapsed becomes
    // 484. The unsigned subtraction stays right when the clock wraps around.
    if (m_nSwitchWeaponsGuard != -1) {
        const int32_t elapsed = static_cast<int32_t>(clock - m_nGuardClock);
        m_nSwitchWeaponsGuard = elapsed >= m_nSwitchWeaponsGuard ? 0 : m_nSwitchWeaponsGuard - elapsed;
    }
    // Stored even without a guard, so a new guard counts from the last frame and not from some old
    // reading.
    m_nGuardClock = clock;

    // 2. Frame time on the timer that runs for this creature.
    CWorldTimer* timer = ActiveTimer();
    unsigned nowDay = m_nUpdateTimes[0];
    unsigned nowTime = m_nUpdateTimes[1];
    if (timer != nullptr) {
        timer->GetWorldTime(&nowDay, &nowTime);
        m_nFrameTime = static_cast<uint32_t>(
            timer->GetTotalMsDifference(nowDay, nowTime, m_nUpdateTimes[0], m_nUpdateTimes[1]));
    } else {
        m_nFrameTime = 0;
    }
    // The field is unsigned, so it is compared first; a plain subtraction could wrap to a huge
    // value.
    m_nFeedbackTime = m_nFeedbackTime > m_nFrameTime ? m_nFeedbackTime - m_nFrameTime : 0;

    // 3. A draw animation waits for the combat pause to end.
    const int pausedByCombat = s.GetPausedByCombat != nullptr ? s.GetPausedByCombat() : 0;
    // 0xFFFF means nothing is pending. The value is not reset here, so as long as
    // PlayDrawAnimation leaves it set, the call is repeated next frame.
    if (m_nPendingDrawAnimation != 0xFFFF && !pausedByCombat) {
        PlayDrawAnimation(m_nPendingDrawAnimation);
    }

    // 4. Idle fidgets.
    if (m_pAnimBase != nullptr) {
        // Idle time grows only while animation 10000 plays; another animation starts the wait
        // over.
        if (m_nCurrentAnimation == 10000) {
            m_nIdleTime += m_nFrameTime;
            CGuiInGame* gui = InGameGui();
            const int dialog = gui != nullptr ? gui->m_nGlobalDialogState : 0;
            // During a dialog the idle time keeps growing and only the fidget is held back, so it
            // may follow right after the dialog ends.
            if (m_nIdleTime >= m_nIdleThreshold && dialog == 0) {
                const int r = rand_wincompatible();
                uint16_t fidget = 10147;
                if (m_pAnimBase->m_nCreatureType == 1) {
                    // Repeated entries act as weights: 10147 takes 3 of 7 chances here and 3 of 5
                    // in the other table. A random value of 12 leaves remainder 5 and picks 10147.
                    static const uint16_t kTypeOne[7] = {10053, 10054, 10055, 10056, 10147, 10147, 10147};
                    fidget = kTypeOne[r % 7];
                } else {
                    static const uint16_t kOthers[5] = {10053, 10054, 10147, 10147, 10147};
                    fidget = kOthers[r % 5];
                }
                AddFireForgetAnimation(fidget, &FidgetRecord(), 0);
                m_nIdleTime = 0;
                // Later fidgets come sooner than the first: after 15, 20, 25 or 30 seconds.
                m_nIdleThreshold = 15000 + static_cast<uint32_t>(rand_wincompatible() % 4) * 5000;
            }
        } else {
            m_nIdleTime = 0;
        }
    }

    // 5. and 6. The bubble, then the animation of the way the creature moves.
    UpdatePopUpBubble();
    const int shotCamera = s.IsShotCameraActive != nullptr ? s.IsShotCameraActive() : 0;
    // The player's direct control applies only without a shot camera and while nothing blocks it;
    // in a dialog even a driven creature uses the plain update. The drive and follow routes call
    // AnimateFireAndForget themselves first.
    if (!shotCamera && m_nMovementMode == 1 && !IsDriveAnimationBlocked()) {
        if (s.IsInDialogWith != nullptr && s.IsInDialogWith(this)) {
            AnimationUpdate();
        } else {
            AnimateFireAndForget();
            DriveAnimationUpdate();
        }
    } else {
        // Creatures outside the party skip the server lookup and go to the plain update.
        CQVSObject* server = m_bInParty ? GetServerObject() : nullptr;
        if (server != nullptr && s.IsFollowingLeader != nullptr && s.IsFollowingLeader(server)) {
            AnimateFireAndForget();
            FollowAnimationUpdate();
            MoveCreatureToPosition(m_vDesiredPosition);
        } else {
            AnimationUpdate();
        }
    }

    // 7. and 8. Lean and ground tilt.
    if (m_pAnimBase != nullptr && IsPlayer()) {
        m_pAnimBase->Lean();
    }
    UpdateGroundTilt();

    // 9. and 10.
    HandleConjuringCreature();
    UpdateVisualEffectsList();
    // Repeated each frame of combat, not only when the combat state changes.
    if (m_bCombatState == 1 && s.PowerWieldedItems != nullptr) {
        if (CQVSObject* server = GetServerObject()) {
            s.PowerWieldedItems(server);
        }
    }

    // 11. The update time moves on.
    if (timer != nullptr) {
        // The clock is read again, so the next frame counts from this point and not from the start
        // of this update. Without a timer the old times stay.
        timer->GetWorldTime(&nowDay, &nowTime);
        m_nUpdateTimes[0] = nowDay;
        m_nUpdateTimes[1] = nowTime;
    }

    // 12. A new looping creature sound starts.
    if (m_pLoopingSound != nullptr && !m_bLoopingSoundStarted) {
        m_pLoopingSound->SetPosition(m_vPosition, 1.5f);
        m_pLoopingSound->Set3D(1);
        m_pLoopingSound->Play();
        m_bLoopingSoundStarted = 1;
    }

    // 13. The cycle and weapon-overlay timers.
    const int32_t frame = static_cast<int32_t>(m_nFrameTime);
    m_nCycleTimer -= frame;
    // Restarts at the full period and drops the overshoot: 10 left and a 16 ms frame gives -6,
    // then 6000. The overlay timer does the same with 2000.
    if (m_nCycleTimer <= 0) {
        m_nCycleTimer = 6000;
    }
    m_nWeaponOverlayTimer -= frame;
    if (m_nWeaponOverlayTimer <= 0) {
        m_nWeaponOverlayTimer = 2000;
    }
    // Unlike the two timers above, this one stops at 0 and waits for a new flourish.
    if (m_nFlourishTimer > 0) {
        m_nFlourishTimer = m_nFlourishTimer > frame ? m_nFlourishTimer - frame : 0;
    }

    // 14. A requested appearance is built when its countdown runs out.
    if (enablemodelrequest) {
        // 0 means no request and 1 means build now. With 16 ms frames a countdown of 17 drops to 1
        // and is built in the next frame, while 16 or less above 1 is built at once.
        if (m_nAppearanceUpdateCountdown == 1) {
            m_nAppearanceUpdateCountdown = 0;
            ForceAppearanceUpdate();
        } else if (m_nAppearanceUpdateCountdown > m_nFrameTime) {
            m_nAppearanceUpdateCountdown -= m_nFrameTime;
        } else if (m_nAppearanceUpdateCountdown != 0) {
            ForceAppearanceUpdate();
        }
        ReAttachCamera();
    }

    // 15. A finished fade-out removes the creature; nothing may touch it
    // afterwards.
    if (FadeObject()) {
        CClientAIMaster* master = g_cQVCObjectServices.GetClientAIMaster != nullptr
                                      ? g_cQVCObjectServices.GetClientAIMaster()
                                      : nullptr;
        // Leaves the update list before the delete, so the master does not call AIUpdate on freed
        // memory.
        if (master != nullptr) {
            master->RemoveObject(this);
        }
        CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                      ? g_cQVCObjectServices.GetGameObjectArray()
                                      : nullptr;
        CGameObject* removed = nullptr;
        // The creature frees itself only when the table gave up this very object; if the id
        // belongs to another object by now, neither is deleted here.
        if (table != nullptr && table->Delete(m_idSelf, removed) == CGameObjectArray::SUCCESS &&
            removed == this) {
            delete this;
        }
        // The members may be gone at this point, so the remaining steps must be skipped.
        return;
    }

    // 16. to 19.
    UpdateFloatyText();
    UpdateWind();
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UpdateSound(IsPlayer());
    }
    UpdateRollingFootstepSound();
}
