/*
 * Builds and tears down a server creature, moves it between areas, tracks the objects it perceives
 * and chooses its animation. The creature owns its stats, inventory, item repository, combat round
 * and visible-list nodes. AddToArea leaves the old area through RemoveFromArea, which empties the
 * visible list and tells creatures there that they no longer perceive this one. Lookups in that
 * list lean on a side index recognised by the list's count and data pointer, so code that removes
 * nodes must also call DropVisibleIndex.
 */
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"

#include "C2DA.h"
#include "CEffectIconObject.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CPathfindInformation.h"
#include "CQVInventory.h"
#include "CFactionManager.h"
#include "CQVRules.h"
#include "CQVSFaction.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSJournal.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVVisibilityNode.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

using namespace CreatureConstants;

namespace {

// The flags a creature's entry for itself gets in its own visible list.
const uint8_t kSeenAndHeard = CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard;

// Ambient animations of ambient states 2 to 17.
const int32_t kAmbientAnimations[16] = {10058, 10008, 10006, 10150, 10117, 10124, 10118, 10400,
                                        10401, 10137, 10138, 10402, 10156, 10139, 10416, 10418};

}  // namespace

// The pointers start null and the owned parts are allocated in the body, after every member has a
// value. The parts receive this creature or its id, so m_idSelf must already be set by the base
// class.
CQVSCreature::CQVSCreature(uint64_t id, int useSecondRange)
    : CQVSObject(kObjectType, id, useSecondRange),
      m_pStats(nullptr),
      m_pcPathfindInformation(nullptr),
      m_pcCombatRound(nullptr),
      m_pInventory(nullptr),
      m_pcItemRepository(nullptr),
      m_pPartyFollowInfo(nullptr),
      m_pJournal(nullptr),
      m_pAttackerList(nullptr),
      m_bPartyMember(0),
      m_bPlayerControlled(0),
      m_bPlayerCreated(0),
      m_nAssignedPup(-1),
      m_bIsPuppet(0),
      m_nJoiningXP(0),
      m_bInvitedToParty(0),
      m_nInvitedDay(0),
      m_nInvitedTime(0),
      m_oidInvitingObject(INVALID_OBJECT_ID),
      m_bCombatState(0),
      m_nCombatTimer(0),
      m_bCombatTimerHold(0),
      m_nCombatKind(0),
      m_bInitiative(1),
      m_nEndRoundTimer(kEndRoundInterval),
      m_oidAttemptedMoveTarget(INVALID_OBJECT_ID),
      m_oidAttemptedAttackTarget(INVALID_OBJECT_ID),
      m_oidAttemptedSpellTarget(INVALID_OBJECT_ID),
      m_oidSpellTarget(INVALID_OBJECT_ID),
      m_oidLastHostileTarget(INVALID_OBJECT_ID),
      m_oidCounterSpellTarget(INVALID_OBJECT_ID),
      m_nCurrentAttackAction(-1),
      m_nLastAttackAction(-1),
      m_nCurrentPowerId(-1),
      m_nLastPowerId(-1),
      m_nCurrentCombatFeat(0),
      m_nLastCombatFeat(0),
      m_nCurrentForm(0),
      m_nStance(255),
      m_nPsiPowerSuccessful(-1),
      m_oidHealTarget(INVALID_OBJECT_ID),
      m_nLastUpdateDay(0),
      m_nLastUpdateTime(0),
      m_nFrameDelta(0),
      m_nHeartbeatDay(0),
      m_nHeartbeatTime(0),
      m_nPerceptionHeartbeatDay(0),
      m_nPerceptionHeartbeatTime(0),
      m_nHeartbeatSpread(0),
      m_nPerceptionSpread(0),
      m_nPerceptionRolls{0, 0},
      m_nExcitedStateTimer(0),
      m_nInstantUseTimer(0),
      m_nStealthXPCountdown(0),
      m_nLastSummaryDay(0),
      m_nLastSummaryTime(0),
      m_nPerceptionDice{0, 0, 0, 0},
      m_nDetectMode(0),
      m_nStealthMode(0),
      m_nCombatMode(0),
      m_nVisionFlags(0),
      m_nAmbientAnimState(0),
      m_nAIActionState(0),
      m_oidAIActionTarget(INVALID_OBJECT_ID),
      m_nAIStateMask(0xFFFF),
      m_nActivityFlags(0),
      m_nLockedActivityFlags(0),
      m_nAppearance(0),
      m_bIsDisguised(0),
      m_nDisguiseAppearance(0),
      m_oidAppearanceItems{INVALID_OBJECT_ID, INVALID_OBJECT_ID, INVALID_OBJECT_ID, INVALID_OBJECT_ID},
      m_bHasArms(1),
      m_bHasLegs(1),
      m_nCreatureSize(0),
      m_fWeaponScale(0.0f),
      m_fPreferredAttackDistance(0.0f),
      m_bDisableInjuredAnim(0),
      m_nSoundSetFile(0xFFFF),
      m_nBodyBag(0),
      m_fMovementRateFactor(1.0f),
      m_nMovementState(-1),
      m_nRoomIndex(-1),
      m_oidPendingClientArea(INVALID_OBJECT_ID),
      m_vPendingClientPosition(0.0f, 0.0f, 0.0f),
      m_bAreaLoaded(1),
      m_fHeightOffset(0.0f),
      m_nDriveValue(1),
      m_nComponents(0),
      m_nChemicals(0),
      m_nLastInstantEquipSlot(0),
      m_oidLastInstantEquipItem(0),
      m_fGlowBladeThrowRate(37.0f),
      m_nActionProgress{},
      m_oidEncounter(INVALID_OBJECT_ID),
      m_bRemovedFromEncounter(0),
      m_nEffectSpellId(0xFFFFFFFF),
      m_bSpawnScriptFired(0),
      m_nUserDefinedEventNumber(-1),
      m_bUpdateCombatInformation(0),
      m_nBonusPsiPoints(0),
      m_oidLockOrientationToObject(INVALID_OBJECT_ID),
      m_bDisarmable(1),
      m_bDialogReturn(0),
      m_vDialogReturnPosition(0.0f, 0.0f, 0.0f),
      m_vDialogReturnOrientation(0.0f, 0.0f, 0.0f) {
    m_pStats = new CQVSCreatureStats(this);
    m_pcPathfindInformation = new CPathfindInformation();
    m_pcPathfindInformation->m_oidOwner = m_idSelf;
    m_pcCombatRound = new CQVSCombatRound(this);
    m_ScriptVars.m_pOwnerCreature = this;
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
    // With the ambient state and the combat state both 0, SetAnimation turns the combat-ready
    // request below into plain kAnimationReady.
    m_nAmbientAnimState = 0;
    m_bCombatState = 0;
    SetAnimation(kAnimationCombatReady);
    for (CQelString& script : m_sScripts) {
        script = kDefaultScript;
    }
    m_nHeartbeatDay = 0;
    m_nHeartbeatTime = 0;
    // Each creature draws its own spreads: 3000 to 4199 for the heartbeat and 300 to 699 for
    // perception.
    m_nHeartbeatSpread = 3000 + rand_wincompatible() % 1200;
    m_nPerceptionSpread = 300 + rand_wincompatible() % 400;
    m_pInventory = new CQVInventory();
    m_pcItemRepository = new CItemRepository(m_idSelf);
    // Stamps the last update with the current world time; otherwise it would stay at day 0, time
    // 0.
    WorldTime(m_idSelf, &m_nLastUpdateDay, &m_nLastUpdateTime);
    AddToVisibleList(m_idSelf, kSeenAndHeard);
    // The perception dice are d10 results from 1 to 10; the rolls after them run from 0 to 99.
    for (uint8_t& die : m_nPerceptionDice) {
        die = static_cast<uint8_t>(1 + rand_wincompatible() % 10);
    }
    for (uint32_t& roll : m_nPerceptionRolls) {
        roll = static_cast<uint32_t>(rand_wincompatible() % 100);
    }
    SetFadeOutTime(8000);
    SetActivity(kActivityDetect, 1, 0);
}

// The order matters: leaving the area and the faction needs the stats, lists and id intact, so
// both come before the deletes. The item objects also go before the repository and inventory that
// hold their ids.
CQVSCreature::~CQVSCreature() {
    // A time stop held by this creature ends with it.
    CQVSEffectListHandler::EndTimeStopOfDestroyed(this);
    if (m_oidArea != INVALID_OBJECT_ID) {
        RemoveFromArea(0);
    }
    // Counting down keeps the remaining indices valid even if an item's deletion shortens the
    // list.
    for (int i = m_pcItemRepository->GetItemCount() - 1; i >= 0; --i) {
        DeleteObject(m_pcItemRepository->ItemListGetItemObjectID(i));
    }
    // The loop runs over slot bits, not indices. Bits 11 to 13 name no slot and yield kNoObject;
    // bits 14 to 19 reach indices 11 to 16.
    for (int i = 0; i < CQVInventory::kNumSlots; ++i) {
        DeleteObject(m_pInventory->GetItemInSlot(1u << i));
    }
    // A player-controlled creature skips this block and so is not taken out of its faction here.
    if (m_pStats->m_nFactionId != -1 && !m_bPlayerControlled) {
        // The faction's list drops the id even when the lookup no longer
        // finds this creature; an emptied own faction goes afterwards.
        if (CQVSFaction* faction = GetFaction()) {
            const int emptied = faction->RemoveMember(m_idSelf);
            faction->m_lstMembers.Remove(m_idSelf);
            if (emptied) {
                CFactionManager::Current()->DeleteFaction(faction->m_nFactionId);
            }
        }
        m_pStats->m_nFactionId = -1;
    }
    delete m_pStats;
    // Cleared at once because the getters test m_pStats for null and the steps below still call
    // out with this creature.
    m_pStats = nullptr;
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
    CServerQelAppInternal* server = Server();
    if (CQVSModule* module = server != nullptr ? server->GetModule() : nullptr) {
        // The lookup table is keyed by tag and id, so both must still be the values the creature
        // is known by.
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    delete m_pcPathfindInformation;
    delete m_pcCombatRound;
    delete m_pcItemRepository;
    delete m_pInventory;
    // The list holds bare pointers, so each node is deleted before the list is emptied.
    for (int i = m_lstVisibleList.m_nCount - 1; i >= 0; --i) {
        delete m_lstVisibleList[i];
    }
    m_lstVisibleList.SetSize(0);
    DropVisibleIndex();
    delete m_pJournal;
    delete m_pPartyFollowInfo;
    delete m_pAttackerList;
    delete m_pInvitationsOffered;
    delete m_pInvitationsIgnored;
    for (int i = 0; i < m_lstEffectIcons.m_nCount; ++i) {
        delete m_lstEffectIcons[i];
    }
    m_lstEffectIcons.SetSize(0);
}

// Ids can outlive their objects, so the id is looked up first and one that finds nothing is passed
// over.
void CQVSCreature::DeleteObject(uint64_t id) {
    if (id == INVALID_OBJECT_ID) {
        return;
    }
    if (CGameObject* object = LookUp(id)) {
        delete object;
    }
}

CServerQelAppInternal* CQVSCreature::Server() {
    return CServerQelAppInternal::s_pInternal;
}

// The stored number is one byte read as signed, so 0xFF comes back as -1 on every platform,
// whatever the sign of plain char. Without a server the result is 0.
int CQVSCreature::GetGlobalNumber(const char* name) {
    CServerQelAppInternal* server = Server();
    char value = 0;
    if (server != nullptr) {
        server->m_cGlobalVariableTable.GetValueNumber(CQelString(name), value);
    }
    return static_cast<signed char>(value);
}

CQVPartyTable* CQVSCreature::PartyTable() {
    CServerQelAppInternal* server = Server();
    return server != nullptr ? &server->m_cPartyTable : nullptr;
}

// This is the journal shared through the party table, not the creature's own m_pJournal; null
// without a server.
CQVSJournal* CQVSCreature::GetJournal() {
    CQVPartyTable* party = PartyTable();
    return party != nullptr ? party->GetPartyJournal() : nullptr;
}

CQVSPlayer* CQVSCreature::GetControllingPlayer() {
    CServerQelAppInternal* server = Server();
    return server != nullptr ? server->GetClientObjectByObjectId(m_idSelf) : nullptr;
}

// Milliseconds from the earlier stamp to the later one, by the world timer that applies to this
// creature. The 64-bit difference is capped at UINT32_MAX rather than wrapped, so a very long gap
// never looks short. Without a timer no time has passed.
uint32_t CQVSCreature::ElapsedMs(uint32_t day, uint32_t time, uint32_t sinceDay, uint32_t sinceTime) {
    CWorldTimer* timer = GetServerCalls().GetActiveTimer ? GetServerCalls().GetActiveTimer(m_idSelf) : nullptr;
    if (timer == nullptr) {
        return 0;
    }
    const uint64_t ms = timer->GetTotalMsDifference(day, time, sinceDay, sinceTime);
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

// Moves the creature's entry for itself to the new id along with the id. The old entry goes only
// when the ids differ; with an unchanged id the removal would delete the entry just refreshed. The
// pathfinding data keeps its own copy of the owner's id and must follow.
void CQVSCreature::SetId(uint64_t id) {
    const uint64_t old = m_idSelf;
    AddToVisibleList(id, kSeenAndHeard);
    m_idSelf = id;
    if (old != id) {
        RemoveFromVisibleList(old);
    }
    if (m_pcPathfindInformation != nullptr) {
        m_pcPathfindInformation->m_oidOwner = id;
    }
}

// Keeps one node per id: a known id has its flags replaced, not merged with the old ones.
void CQVSCreature::AddToVisibleList(uint64_t id, uint8_t flags) {
    if (CQVVisibilityNode* node = GetVisibleListElement(id)) {
        node->m_nFlags = flags;
        return;
    }
    AppendVisibleNode(new CQVVisibilityNode(id, flags));
}

// Takes over a node whose id must not be in the list yet, and extends the index instead of
// rebuilding it. Whether the index was current has to be judged before Add, which changes the
// count and may move the data. If it was not, or if the list just outgrew the inline ids, the
// index is dropped and a later lookup rebuilds what it needs.
void CQVSCreature::AppendVisibleNode(CQVVisibilityNode* node) {
    const int before = m_lstVisibleList.m_nCount;
    const int indexed = m_nVisibleIndexCount == before && m_pVisibleIndexData == m_lstVisibleList.m_pData;
    m_lstVisibleList.Add(node);
    // A list that held its ids inline has no index to add to.
    if (!indexed || (before <= kInlineVisibleIds && before + 1 > kInlineVisibleIds)) {
        DropVisibleIndex();
        return;
    }
    if (before < kInlineVisibleIds) {
        m_aVisibleIds[before] = node->m_nObjectId;
    } else {
        m_mVisibleIndex.Insert(node->m_nObjectId, before);
    }
    // Add may have reallocated the array, so the pointer is taken again; with the old one the
    // index would count as stale.
    m_pVisibleIndexData = m_lstVisibleList.m_pData;
    m_nVisibleIndexCount = m_lstVisibleList.m_nCount;
}

void CQVSCreature::RemoveFromVisibleList(uint64_t id) {
    for (int i = 0; i < m_lstVisibleList.m_nCount; ++i) {
        if (m_lstVisibleList[i]->m_nObjectId == id) {
            delete m_lstVisibleList[i];
            m_lstVisibleList.DelIndex(i);
            // Count and pointer alone would not reveal this change: removing one of 20 nodes and
            // adding another gives 20 nodes again, possibly at the same address, while the indexed
            // positions are wrong.
            DropVisibleIndex();
            return;
        }
    }
}

// Chooses by length: up to kInlineVisibleIds the ids are compared in an inline copy, up to 16 the
// nodes themselves are walked, and beyond that the hash index answers. The returned node belongs
// to the list and is gone after RemoveFromVisibleList or RemoveFromArea(0). Null means the id is
// not perceived.
CQVVisibilityNode* CQVSCreature::GetVisibleListElement(uint64_t id) {
    // A short list is walked; a long one is looked up in its index.
    constexpr int kWalkedLength = 16;
    const int count = m_lstVisibleList.m_nCount;
    if (count <= kInlineVisibleIds) {
        CQVVisibilityNode** nodes = m_lstVisibleList.m_pData;
        // The inline copy is refilled when count or data pointer differ from those it was made
        // for. Entry i mirrors node i, so a match gives the node's position without touching the
        // other nodes.
        if (m_nVisibleIndexCount != count || m_pVisibleIndexData != nodes) {
            for (int i = 0; i < count; ++i) {
                m_aVisibleIds[i] = nodes[i]->m_nObjectId;
            }
            m_pVisibleIndexData = nodes;
            m_nVisibleIndexCount = count;
        }
        for (int i = 0; i < count; ++i) {
            if (m_aVisibleIds[i] == id) {
                return nodes[i];
            }
        }
        return nullptr;
    }
    if (count <= kWalkedLength) {
        for (int i = 0; i < count; ++i) {
            if (m_lstVisibleList[i]->m_nObjectId == id) {
                return m_lstVisibleList[i];
            }
        }
        return nullptr;
    }
    const int indexed = m_nVisibleIndexCount == count && m_pVisibleIndexData == m_lstVisibleList.m_pData;
    // The probe is only a hint: it must lie within the list and the node there must carry the
    // wanted id, otherwise the index decides.
    const int probe = m_nVisibleProbe;
    if (indexed && probe >= 0 && probe < count && m_lstVisibleList[probe]->m_nObjectId == id &&
        m_mVisibleIndex.Count() == count) {
        return m_lstVisibleList[probe];
    }
    if (!indexed) {
        // A full rebuild costs one pass over the list; it is then reused until the count or the
        // data pointer changes or the index is dropped.
        m_mVisibleIndex.Reset(count);
        for (int i = 0; i < count; ++i) {
            m_mVisibleIndex.Insert(m_lstVisibleList[i]->m_nObjectId, i);
        }
        m_pVisibleIndexData = m_lstVisibleList.m_pData;
        m_nVisibleIndexCount = count;
    }
    const int found = m_mVisibleIndex.Find(id);
    return found >= 0 ? m_lstVisibleList[found] : nullptr;
}

// Purely a speed hint before GetVisibleListElement. It never rebuilds anything, so a short list or
// a stale index simply means no prefetch, and the result of the later lookup is the same either
// way.
void CQVSCreature::PrefetchVisibleListElement(uint64_t id) const {
    const int count = m_lstVisibleList.m_nCount;
    if (count <= kInlineVisibleIds || m_nVisibleIndexCount != count ||
        m_pVisibleIndexData != m_lstVisibleList.m_pData) {
        return;
    }
    const int found = m_mVisibleIndex.Find(id);
    if (found >= 0 && found < count) {
        __builtin_prefetch(m_lstVisibleList.m_pData[found]);
    }
}

// Places the creature, or starts a player's transfer. For a player entering a new area the first
// call only records the pending area, notifies the client and returns with no area set. A later
// call for that same area finds its id pending and goes on to the real placement. With a null area
// the creature merely leaves its old one, if any.
void CQVSCreature::AddToArea(CQVSArea* area, float x, float y, float z, int readd, int updateSubAreas) {
    CQVSPlayer* player = GetControllingPlayer();
    CQVSArea* previous = GetArea();
    // The former area is remembered in previous because RemoveFromArea clears it; the comparisons
    // further down still need it. Moving within the same area without readd skips the removal.
    if (previous != nullptr && (area != previous || readd == 1)) {
        RemoveFromArea(0);
    }
    // Attached areas of effect follow their creature, even when the area is null or the player's
    // own placement is still waiting.
    for (int i = 0; i < m_lstAttachedAreaOfEffects.m_nCount; ++i) {
        CGameObject* object = LookUp(m_lstAttachedAreaOfEffects[i]);
        if (CQVSAreaOfEffectObject* aoe = object != nullptr ? object->AsQVSAreaOfEffectObject() : nullptr) {
            aoe->AddToArea(area, x, y, z, 1);
        }
    }
    if (area == nullptr) {
        return;
    }
    ApplyShipHoldVisual(area);
    CServerQelAppInternal* server = Server();
    if (area != previous && area->m_idSelf != m_oidPendingClientArea && player != nullptr && server != nullptr &&
        server->m_pQVSMessage != nullptr) {
        // Recording the id before sending is what lets the next call for this area get past this
        // branch.
        m_oidPendingClientArea = area->m_idSelf;
        m_vPendingClientPosition = Vector(x, y, z);
        m_bAreaLoaded = 0;
        server->m_pQVSMessage->SendServerToPlayerArea_ClientArea(player, area, x, y, z, m_vOrientation, 0);
        SetArea(nullptr);
        SetPosition(Vector(x, y, z), 1, 1, 1);
        return;
    }
    SetPosition(Vector(x, y, z), 1, 1, 0);
    // A plain move within the same area must not register the creature there a second time.
    if (area != previous || readd == 1) {
        area->AddObjectToArea(m_idSelf, !readd);
    }
    SetArea(area);
    AdjustAILevelForArea(area);
    if (updateSubAreas) {
        UpdateSubareasOnJumpPosition(Vector(x, y, z), area->m_idSelf, 1);
    }
}

// Switches between AI levels 0 and 1 only, by whether players are in the area; creatures at other
// levels are left alone. A level 1 creature in an area with 0 players drops to 0, and a level 0
// creature rises to 1 once there is a player.
void CQVSCreature::AdjustAILevelForArea(CQVSArea* area) {
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    if (m_nAILevel == 1 && area->m_nPlayersInArea <= 0) {
        master->SetAILevel(this, 0);
    }
    if (m_nAILevel == 0 && area->m_nPlayersInArea > 0) {
        master->SetAILevel(this, 1);
    }
}

// Brings the permanent visual in line with the module's name; the area plays no part. An existing
// effect is searched for first, so repeated area changes do not stack copies. Automechs are passed
// over entirely.
void CQVSCreature::ApplyShipHoldVisual(CQVSArea* area) {
    (void)area;
    if (m_pStats == nullptr || m_pStats->m_nRace == kRaceAutomech) {
        return;
    }
    CServerQelAppInternal* server = Server();
    const bool shipHold = server != nullptr && server->GetModuleName().CompareNoCase(kModuleShipHold);
    CGameEffect* existing = nullptr;
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        CGameEffect* effect = m_appliedEffects[i];
        if (effect->m_nType == kEffectVisualEffect && effect->GetInteger(0) == kVisualShipHold) {
            existing = effect;
            // Leaving the loop here means RemoveEffect below runs only after the walk over
            // m_appliedEffects has ended.
            break;
        }
    }
    if (shipHold && existing == nullptr) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = kEffectVisualEffect;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        effect->SetInteger(0, kVisualShipHold);
        effect->SetCreator(m_idSelf);
        ApplyEffect(effect, 0, 0);
    } else if (!shipHold && existing != nullptr) {
        RemoveEffect(existing);
    }
}

// With quiet set, the visible lists on both sides stay as they are and no perception events are
// posted. The area pointer is fetched up front because it is still needed after the creature has
// been taken out, to walk the objects that remain.
void CQVSCreature::RemoveFromArea(int quiet) {
    CQVSArea* area = GetArea();
    if (area != nullptr) {
        area->RemoveObjectFromArea(m_idSelf);
    }
    if (!quiet) {
        for (int i = m_lstVisibleList.m_nCount - 1; i >= 0; --i) {
            delete m_lstVisibleList[i];
        }
        m_lstVisibleList.SetSize(0);
        DropVisibleIndex();
        for (int i = 0; area != nullptr && i < area->m_aGameObjects.m_nCount; ++i) {
            CGameObject* object = LookUp(area->m_aGameObjects[i]);
            CQVSCreature* other = object != nullptr ? object->AsQVSCreature() : nullptr;
            CQVVisibilityNode* node = other != nullptr && other != this ? other->GetVisibleListElement(m_idSelf)
                                                                        : nullptr;
            if (node != nullptr) {
                // The event kinds are read from the node, so posting must precede the removal that
                // deletes it.
                PostPerceptionLoss(other, node);
                other->RemoveFromVisibleList(m_idSelf);
            }
        }
    }
    for (int i = 0; i < m_lstAttachedAreaOfEffects.m_nCount; ++i) {
        CGameObject* object = LookUp(m_lstAttachedAreaOfEffects[i]);
        if (CQVSAreaOfEffectObject* aoe = object != nullptr ? object->AsQVSAreaOfEffectObject() : nullptr) {
            aoe->RemoveFromArea();
        }
    }
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 1, 1, 0);
}

// Posts one event per sense the other creature had: kind 1 if it heard this one, kind 3 if it saw
// it. A node with both flags yields two events, hearing first; one with neither yields none.
void CQVSCreature::PostPerceptionLoss(CQVSCreature* other, CQVVisibilityNode* node) {
    const int kinds[2] = {node->GetHeard() ? 1 : -1, node->GetSeen() ? 3 : -1};
    for (int kind : kinds) {
        if (kind < 0) {
            continue;
        }
        CScriptEvent* event = new CScriptEvent();
        event->m_nType = 1;
        event->SetInteger(0, kind);
        event->SetObjectID(0, m_idSelf);
        PostAIEvent(0, m_idSelf, other->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    }
}

CResRef CQVSCreature::GetDialogResref() {
    return m_pStats != nullptr ? m_pStats->m_cConversation : CResRef();
}

int CQVSCreature::GetDialogInterruptable() {
    return m_pStats != nullptr ? m_pStats->m_bInterruptable : 0;
}

int CQVSCreature::GetGender() {
    return m_pStats != nullptr ? m_pStats->m_nGender : CQVSObject::GetGender();
}

// Without stats both name getters fall back to the object's general name.
CQelLocString CQVSCreature::GetFirstName() {
    return m_pStats != nullptr ? m_pStats->m_lsFirstName : m_sName;
}

CQelLocString CQVSCreature::GetLastName() {
    return m_pStats != nullptr ? m_pStats->m_lsLastName : m_sName;
}

// A party member never counts as dead, whatever its hit points; IsDyingPartyMember covers that
// state, and callers that must catch both have to ask both.
int CQVSCreature::GetDead() {
    return m_bPartyMember ? 0 : CQVSObject::GetDead();
}

int CQVSCreature::IsDyingPartyMember() {
    return m_bPartyMember && GetCurrentHitPoints(0) <= 0;
}

// Injured means strictly below a fifth of the maximum: 19 of 100 hit points qualifies, 21 does
// not. Appearances that disable the injured animations never qualify.
int CQVSCreature::IsInjured() {
    const float kInjuredLevel = 0.2f;
    if (m_bDisableInjuredAnim) {
        return 0;
    }
    const float maximum = GetMaxHitPoints(1);
    // Without a maximum there is no fraction to be below.
    if (maximum <= 0.0f) {
        return 0;
    }
    return static_cast<float>(GetCurrentHitPoints(0)) / maximum < kInjuredLevel ? 1 : 0;
}

CResRef CQVSCreature::GetPortrait() {
    return m_pStats != nullptr ? m_pStats->m_cPortrait : CResRef();
}

void CQVSCreature::SetPortrait(const CResRef& portrait) {
    if (m_pStats != nullptr) {
        m_pStats->m_cPortrait = portrait;
    }
}

// Turns the requested animation into the one that fits the creature's state, then stores and
// announces it. Ready requests give way to the ambient animation: state 2 takes the first table
// entry, 10058, and state 17 the last, 10418. Outside that range the combat state alone picks
// ready or the id after it, whichever of the two was asked for.
void CQVSCreature::SetAnimation(int32_t animation) {
    if (animation == kAnimationReady || animation == kAnimationCombatReady) {
        animation = m_nAmbientAnimState >= 2 && m_nAmbientAnimState <= 17
                        ? kAmbientAnimations[m_nAmbientAnimState - 2]
                        : kAnimationReady + (m_bCombatState ? 1 : 0);
    } else if (animation == -1) {
        animation = kAnimationReady;
    }
    if (animation == kAnimationWalk || animation == kAnimationRun) {
        // Injury is tested before stealth, so an injured sneaking creature limps. The stealth walk
        // replaces running too, unless the creature has the sneak walk feat.
        if (IsInjured() && !IsSteeredLeaderInCameraMode5()) {
            animation = animation == kAnimationWalk ? kAnimationInjuredWalk : kAnimationInjuredRun;
        } else if (GetActivity(kActivityStealth) && (m_pStats == nullptr || !m_pStats->HasFeat(kFeatSneakWalk))) {
            animation = kAnimationStealthWalk;
        }
    }
    // The dead and dying accept only these three animations; anything else is dropped and
    // m_nAnimation stays unchanged.
    if ((GetDead() || IsDyingPartyMember()) && animation != 10006 && animation != 10008 && animation != 10156) {
        return;
    }
    CQVCCreature* twin = GetClientCreature();
    // The dirty flag is spared only when the client twin took the animation and it equals the
    // current one. A changed animation is still offered to the twin first and then flagged, which
    // is why m_nAnimation is updated last.
    if (twin == nullptr || g_cQVSClientTwinServices.AnimationFireAndForget == nullptr ||
        !g_cQVSClientTwinServices.AnimationFireAndForget(twin, static_cast<uint16_t>(animation)) ||
        animation != m_nAnimation) {
        SetDirtyFlag(0);
    }
    m_nAnimation = animation;
}

// Lets SetAnimation keep the normal walk and run for the party's first member while the camera is
// in mode 5, even when it is injured.
int CQVSCreature::IsSteeredLeaderInCameraMode5() {
    if (g_cCreatureClientCalls.GetCameraMode == nullptr || g_cCreatureClientCalls.GetCameraMode() != 5) {
        return 0;
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerPartySlot first;
    if (services.GetPartySlotCount == nullptr || services.GetPartySlotCount() < 1 ||
        services.GetPartySlot == nullptr || !services.GetPartySlot(0, &first) || !first.m_bHasClientCreature) {
        // Without a first member the camera rule holds for every creature.
        return 1;
    }
    return first.m_pServerCreature == this;
}

CQVCCreature* CQVSCreature::GetClientCreature() {
    CGameObject* twin = ClientTwinObject(GetClientObject());
    return twin != nullptr ? twin->AsQVCCreature() : nullptr;
}

// In the ready animation the answer is always 1 or 2, so a stored 0 reads as 2; in other
// animations the stored mode is returned as it is.
int CQVSCreature::GetDetectMode() {
    if (m_nAnimation != kAnimationReady) {
        return m_nDetectMode;
    }
    return m_nDetectMode == 1 ? 1 : 2;
}

// Rereads what depends on the appearance row, so it has to run after m_nAppearance changes. A cell
// that cannot be read leaves the previous value in place, which is why each member is assigned
// only on success.
void CQVSCreature::UpdateAppearanceDependantInfo(int resetMovementRate) {
    C2DA* table = g_pRules != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable : nullptr;
    if (table != nullptr) {
        const int row = m_nAppearance;
        int value = 0;
        if (table->GetINTEntry(row, CQelString("haslegs"), &value)) {
            m_bHasLegs = value;
        }
        if (table->GetINTEntry(row, CQelString("hasarms"), &value)) {
            m_bHasArms = value;
        }
        if (table->GetINTEntry(row, CQelString("DisableInjuredAnim"), &value)) {
            m_bDisableInjuredAnim = value;
        }
        if (table->GetINTEntry(row, CQelString("SIZECATEGORY"), &value)) {
            m_nCreatureSize = value;
        }
        CQelString modelType;
        if (table->GetCQelStringEntry(row, CQelString("MODELTYPE"), &modelType)) {
            m_sModelType = modelType;
        }
        float scale = 1.0f;
        // Unlike the other columns, a missing weapon scale resets to 1.0 instead of keeping the
        // former appearance's scale.
        if (!table->GetFLOATEntry(row, CQelString("weaponscale"), &scale)) {
            scale = 1.0f;
        }
        m_fWeaponScale = scale;
        float distance = m_fPreferredAttackDistance;
        if (table->GetFLOATEntry(row, CQelString("PREFATCKDIST"), &distance)) {
            m_fPreferredAttackDistance = distance;
        }
    }
    if (resetMovementRate && m_pStats != nullptr) {
        m_pStats->m_nMovementRate = 7;
    }
    // Set even when there is no table or nothing changed.
    m_bUpdateCombatInformation = 1;
}
