// Mines: setting a mine from a mine item, flagging, examining, disarming and
// recovering mines with the demolitions skill, and the periodic detection
// pass with the awareness skill. A mine is a trap trigger, or the trap of a
// door or a placeable.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "C2DA.h"
#include "CItemRepository.h"
#include "CQVCCMessageData.h"
#include "CQVItemProperty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSLockTrapRules.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CResRef.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "QelNames.h"

namespace {

using objactions::Params;

// Marks an absent object: no target in a skill payload, no object 0 in a signalled event, or a
// mine laid on open ground instead of on a door or placeable.
constexpr uint64_t kCreatureMinesNone = CGameObject::INVALID_OBJECT_ID;

constexpr uint32_t kCreatureMinesActionPlayAnimation = 6;
constexpr uint32_t kCreatureMinesActionFaceObject = 19;
// The five mine actions must stay one unbroken run, 25 to 29, because AddMineActions accepts a
// type by testing it against the first and the last of them.
constexpr uint32_t kCreatureMinesActionDisarmMine = 25;
constexpr uint32_t kActionRecoverMine = 26;
constexpr uint32_t kActionFlagMine = 27;
constexpr uint32_t kCreatureMinesActionExamineMine = 28;
constexpr uint32_t kCreatureMinesActionSetMine = 29;
constexpr uint32_t kCreatureMinesActionFacePoint = 49;

constexpr uint8_t kSkillDemolitions = 1;
constexpr uint8_t kSkillAwareness = 3;

// Action codes of the skill payload.
constexpr int32_t kCodeFlag = 0;
constexpr int32_t kCodeDisarm = 1529;
constexpr int32_t kCodeSet = 1530;
constexpr int32_t kCodeRecover = 1531;
constexpr int32_t kCodeExamine = 1532;
constexpr int32_t kPayloadTail = 324;

// Outcomes of the skill payload.
constexpr int32_t kOutcomeFailed = 0;
constexpr int32_t kOutcomeSuccess = 1;
constexpr int32_t kOutcomeFailedBadly = 2;
constexpr int32_t kOutcomeFailedTaking20 = 3;
// Reported when OwnMine skips the check. The roll and rank are still sent, but with a DC of 0.
constexpr int32_t kOutcomeOwnMine = 4;

// Script event types.
constexpr uint16_t kScriptEventEntered = 12;
constexpr uint16_t kScriptEventLoseItem = 20;
constexpr uint16_t kScriptEventDisarmed = 24;
constexpr uint16_t kScriptEventMineTriggered = 26;

// A creature in this animation counts as alert in UpdateMineCheck, just as one in detect mode 1 or
// 2 does.
constexpr int32_t kAnimationIdle = 10000;
constexpr int32_t kAnimationSetMine = 10140;
// The stage code divides by 1000.0f to give the animation its length in seconds, 4.5 here, and
// passes the same value in milliseconds to the timing bar, so the two end together.
constexpr uint32_t kMineActionMs = 4500;
constexpr uint32_t kSetMineMs = 2000;
constexpr uint8_t kTimingBarSet = 5;
constexpr float kCreatureMinesMineHalfSize = 2.0f;
constexpr int kHighestBeatableDisarmDC = 65;
constexpr int kSoundSetDisarmFailed = 24;
constexpr int kVoiceMineSet = 19;
constexpr int kVoiceMineFailed = 24;
constexpr uint32_t kDoorMineDelayMs = 3000;
constexpr int kStageSlot = 5;  // the mine slot of the action progress values

// Detection intervals and squared ranges: searching, and normal.
constexpr uint32_t kSearchIntervalMs = 100;
constexpr uint32_t kNormalIntervalMs = 3000;
// Ranges are kept squared so that the pass can compare them with CreatureMinesDistanceSquared
// without a square root: 400 is 20 metres while searching, 9 is 3 metres otherwise.
constexpr float kSearchRange2 = 400.0f;
constexpr float kNormalRange2 = 9.0f;
// The detection pass skips a mine whose reputation towards the searcher is above this value, so 89
// is still checked and 90 is not.
constexpr int kReputationFriendly = 89;
constexpr int kMineCheckDiagnosticFlag = 2;

CQVSCreature* CreatureMinesAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

bool CreatureMinesFallen(CQVSCreature* c) {
    return c->GetDead() || c->IsDyingPartyMember();
}

float CreatureMinesDistanceSquared(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The trap a mine action or the detection pass works on: a trigger, a door
// or a placeable; every pointer null for any other object.
struct MineTarget {
    CQVSTrigger* trigger = nullptr;
    CQVSDoor* door = nullptr;
    CQVSPlaceable* placeable = nullptr;

    explicit MineTarget(CQVSObject* object) {
        if (object != nullptr) {
            trigger = object->AsQVSTrigger();
            door = object->AsQVSDoor();
            placeable = object->AsQVSPlaceable();
        }
    }
    bool Valid() const { return trigger != nullptr || door != nullptr || placeable != nullptr; }
    // What the mine actions work on: a door, a placeable or a trap trigger
    // (never an area transition or a script trigger).
    bool Workable() const {
        return door != nullptr || placeable != nullptr || (trigger != nullptr && trigger->m_bTrap);
    }
    // Returns null for an invalid target, unlike the field accessors. Callers use it for what the
    // three kinds share as objects: id, area and position.
    CQVSObject* Object() const {
        return trigger != nullptr ? static_cast<CQVSObject*>(trigger)
               : door != nullptr  ? static_cast<CQVSObject*>(door)
                                  : static_cast<CQVSObject*>(placeable);
    }
    int TrapFlag() const {
        return trigger != nullptr ? trigger->m_bTrap
               : door != nullptr  ? door->m_bTrapFlag
                                  : placeable->m_bTrapFlag;
    }
    int Disarmable() const {
        return trigger != nullptr ? trigger->m_bTrapDisarmable
               : door != nullptr  ? door->m_bTrapDisarmable
                                  : placeable->m_bTrapDisarmable;
    }
    int Detectable() const {
        return trigger != nullptr ? trigger->m_bTrapDetectable
               : door != nullptr  ? door->m_bTrapDetectable
                                  : placeable->m_bTrapDetectable;
    }
    int DisarmDC() const {
        return trigger != nullptr ? trigger->GetDisarmDC()
               : door != nullptr  ? door->GetDisarmDC()
                                  : placeable->GetDisarmDC();
    }
    // The disarm DC of a trigger; the stored byte of a door or placeable.
    int DisarmDCByte() const {
        return trigger != nullptr ? trigger->GetDisarmDC()
               : door != nullptr  ? door->m_nDisarmDC
                                  : placeable->m_nDisarmDC;
    }
    // Follows the same split as DisarmDCByte: a trigger works its value out through a getter,
    // while a door or placeable gives the byte that ArmHolder may have stored.
    int DetectDCByte() const {
        return trigger != nullptr ? trigger->GetDetectDC()
               : door != nullptr  ? door->m_nTrapDetectDC
                                  : placeable->m_nTrapDetectDC;
    }
    // Triggers keep this state in m_bTrapFlagged, doors and placeables in m_bTrapRevealed.
    // SetFlagged writes the same fields, so the two must be changed together.
    int Flagged() const {
        return trigger != nullptr ? trigger->m_bTrapFlagged
               : door != nullptr  ? door->m_bTrapRevealed
                                  : placeable->m_bTrapRevealed;
    }
    void SetFlagged() const {
        if (trigger != nullptr) {
            trigger->m_bTrapFlagged = 1;
        } else if (door != nullptr) {
            door->m_bTrapRevealed = 1;
        } else {
            placeable->m_bTrapRevealed = 1;
        }
    }
    int Faction() const {
        return trigger != nullptr ? trigger->m_nFactionId
               : door != nullptr  ? door->m_nFactionId
                                  : placeable->m_nFactionId;
    }
    uint8_t TrapType() const {
        return trigger != nullptr ? trigger->m_nTrapType
               : door != nullptr  ? door->m_nTrapType
                                  : placeable->m_nTrapType;
    }
    // The reference leads to the live list of the object, so RecordDetection can add to it through
    // a const MineTarget: the const covers the three pointers, not what they point to.
    CQelArrayList<uint64_t>& DetectedBy() const {
        return trigger != nullptr ? trigger->m_lTrapDetectedBy
               : door != nullptr  ? door->m_lTrapDetectedBy
                                  : placeable->m_lTrapDetectedBy;
    }
};

int PlayerSide(CQVSCreature* c) {
    return c->m_bPartyMember || (c->m_pStats != nullptr && c->m_pStats->m_bIsPC);
}

// A trigger set by the actor; for disarming and recovering also one set by
// the party or the player's side when the actor stands on that side too.
bool OwnMine(CQVSCreature* actor, const MineTarget& mine, bool partyCounts) {
    // A mine on a door or placeable is never counted as own here, even for the creature that set
    // it, because the creator is looked up on triggers only.
    if (mine.trigger == nullptr) {
        return false;
    }
    if (mine.trigger->m_oidCreator == actor->m_idSelf) {
        return true;
    }
    if (!partyCounts) {
        return false;
    }
    // The creator may no longer exist. The lookup then gives null and the mine is treated as a
    // stranger's, so the skill check applies.
    CQVSCreature* creator = CreatureMinesAsCreature(objactions::FindServerObject(mine.trigger->m_oidCreator));
    return creator != nullptr && PlayerSide(creator) && PlayerSide(actor);
}

int Rank(CQVSCreature* c, uint8_t skill) {
    return c->m_pStats != nullptr ? c->m_pStats->GetSkillRank(skill, nullptr, 0) : 0;
}

// The skill roll: a fixed 20 out of combat (taking 20), else 1d20.
struct SkillRoll {
    int took20;
    int roll;
    int rank;
    int Total() const { return roll + rank; }
};

// The caller decides whether to take 20; most handlers do so whenever the creature is out of
// combat. Otherwise the roll is 1 to 20. The rank is read here once, so the total, the payload and
// the stored owner skill agree.
SkillRoll RollFor(CQVSCreature* c, bool take20) {
    SkillRoll r;
    r.took20 = take20 ? 1 : 0;
    r.roll = take20 ? 20 : std::rand() % 20 + 1;
    r.rank = Rank(c, kSkillDemolitions);
    return r;
}

// The failure outcome of a total against a DC.
int32_t FailureOutcome(const SkillRoll& r, int dc) {
    if (r.took20) {
        return kOutcomeFailedTaking20;
    }
    return r.Total() < dc - 10 ? kOutcomeFailedBadly : kOutcomeFailed;
}

// The slot numbers form the layout of the payload: actor and target as objects, then code, roll,
// rank, DC, taking 20 and outcome as integers. A reader finds the values by position, so the order
// must not change. Flagging and examining pass no target.
void SendSkillPayload(CQVSCreature* actor, uint64_t target, int32_t code, const SkillRoll& r, int dc,
                      int32_t outcome) {
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, actor->m_idSelf);
    data->SetObjectID(1, target);
    data->SetInteger(0, code);
    data->SetInteger(1, r.roll);
    data->SetInteger(2, r.rank);
    data->SetInteger(3, dc);
    data->SetInteger(4, r.took20);
    data->SetInteger(5, outcome);
    data->SetInteger(6, kPayloadTail);
    actor->BroadcastSkillData(data);
}

// A script event signalled through the AI master at once; object 0 only
// when given.
void Signal(uint64_t caller, uint64_t target, uint16_t type, uint64_t object0,
            std::initializer_list<int32_t> ints, uint32_t delayMs = 0) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    if (object0 != kCreatureMinesNone) {
        event->SetObjectID(0, object0);
    }
    int i = 0;
    for (int32_t value : ints) {
        event->SetInteger(i++, value);
    }
    objactions::Post(delayMs, caller, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// Takes the id out of its area's trap list when it is there exactly once.
void LeaveTrapList(CQVSObject* object) {
    CQVSArea* area = object->GetArea();
    if (area == nullptr) {
        return;
    }
    int count = 0;
    int at = -1;
    for (int i = 0; i < area->m_aTrapObjects.m_nCount; ++i) {
        if (area->m_aTrapObjects[i] == object->m_idSelf) {
            ++count;
            at = i;
        }
    }
    if (count == 1) {
        area->m_aTrapObjects.DelIndex(at);
    }
}

// A failure by too much sets the mine off on the actor: a trap trigger
// is entered, a mine on a door or placeable fires its own event.
void SetOffMine(CQVSCreature* actor, const MineTarget& mine) {
    if (mine.trigger != nullptr) {
        Signal(actor->m_idSelf, mine.Object()->m_idSelf, kScriptEventEntered, actor->m_idSelf, {});
    } else {
        Signal(actor->m_idSelf, mine.Object()->m_idSelf, kScriptEventMineTriggered, kCreatureMinesNone, {});
    }
}

// The party's reward for a mine taken out by a party member.
void AwardMineExperience(CQVSCreature* actor, int dc) {
    if (!actor->m_bPartyMember) {
        return;
    }
    CServerQelAppInternal* server = CQVSCreature::Server();
    CQVSObject* player =
        server != nullptr ? objactions::FindServerObject(server->GetPlayerCreatureId()) : nullptr;
    CQVSCreature* pc = CreatureMinesAsCreature(player);
    const int level = pc != nullptr && pc->m_pStats != nullptr ? pc->m_pStats->GetLevel(0) : 1;
    if (CQVPartyTable* party = CQVSCreature::PartyTable()) {
        party->DistributeExperience(dc < level + 20 ? level * 10 : level * 15, 1);
    }
}

// The difficulty the rules use: the client options' level, else the server
// information's.
int DifficultyLevel() {
    if (g_cServerQelAppServices.GetDifficultyLevel != nullptr) {
        return g_cServerQelAppServices.GetDifficultyLevel();
    }
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr && server->m_pServerInfo != nullptr ? server->m_pServerInfo->m_nDifficultyLevel
                                                                 : 1;
}

// Gives the fallback when the table is missing or the cell can't be read. It returns the fallback
// itself in that case, so the result does not depend on what a failed lookup left in value.
int TrapsInt(int row, const char* column, int fallback) {
    int value = fallback;
    C2DA* traps = TrapsTable();
    if (traps == nullptr || !traps->GetINTEntry(row, CQelString(column), &value)) {
        return fallback;
    }
    return value;
}

// The door-breaching charge a mine set on a door or placeable carries.
int32_t MineKindCode(int row) {
    switch (row) {
        case 4:
        case 7:
        case 15:
            return 3;
        case 5:
        case 8:
        case 16:
        case 19:
        case 21:
        case 25:
            return 9;
        case 20:
        case 22:
        case 26:
            return 12;
        default:
            return 0;
    }
}

// The three stages every mine action but setting shares. Returns 0 when the
// action is to be resolved now; else the result with the queue changed.
struct StageSpec {
    float tolerance;
    int32_t animations[3];  // trigger, door, placeable
    uint8_t timingBarKind;
};

// Each stage puts the action itself back at the front of the queue and then puts its steps before
// it, so the handler runs again once those steps are done. The first entry walks up if needed, the
// next plays the animation, and the one after that sets resolve. Steps are pushed in reverse,
// since the last one pushed runs first.
int RunStages(CQVSCreature* c, CQVSObjectActionNode* node, const MineTarget& mine, const StageSpec& spec,
              int* resolve) {
    *resolve = 0;
    int32_t& stage = c->m_nActionProgress[kStageSlot];
    const uint64_t targetId = mine.Object()->m_idSelf;
    const uint16_t group = node->m_nGroupActionId;
    Params face;
    face.Object(targetId);
    // Range is tested before the stage, on every entry. If the mine gets out of reach after the
    // animation, the creature walks up again, but the stage is still 1, so the action then
    // resolves without playing the animation a second time.
    if (!c->GetIsInUseRange(targetId, spec.tolerance, 0, 0)) {
        Vector point;
        float range = 0.0f;
        c->GetUseRange(targetId, &point, &range, 0, 0);
        // Pushed in the order action, face, move, which makes the creature move, then face the
        // mine, then run this handler again. All of them take the group id of the node.
        objactions::FrontAgain(c, node, group);
        objactions::Front(c, kCreatureMinesActionFaceObject, group, face);
        CQVSArea* area = mine.Object()->GetArea();
        c->AddMoveToPointActionToFront(group, point, area != nullptr ? area->m_idSelf : kCreatureMinesNone,
                                       targetId, 1, range + spec.tolerance, 0.0f);
        return CQVSObject::ACTION_COMPLETE;
    }
    if (stage == 0) {
        // Must be set before the action is queued again. Otherwise the next entry would start the
        // animation once more and never reach the resolving step.
        stage = 1;
        objactions::FrontAgain(c, node, group);
        Params play;
        play.Int(spec.animations[mine.trigger != nullptr ? 0 : mine.door != nullptr ? 1 : 2]);
        play.Float(1.0f);
        play.Float(kMineActionMs / 1000.0f);
        play.Int(1);
        objactions::Front(c, kCreatureMinesActionPlayAnimation, group, play);
        objactions::Front(c, kCreatureMinesActionFaceObject, group, face);
        c->StartGuiTimingBar(kMineActionMs, spec.timingBarKind);
        return CQVSObject::ACTION_COMPLETE;
    }
    *resolve = 1;
    return CQVSObject::ACTION_COMPLETE;
}

// The creature and mine of a handler; null creature when it fails at once.
CQVSCreature* Begin(CQVSObject* object, CQVSObjectActionNode* node, MineTarget* mine, int* result) {
    CQVSCreature* c = CreatureMinesAsCreature(object);
    *result = CQVSObject::ACTION_FAILED;
    if (c == nullptr || CreatureMinesFallen(c)) {
        return nullptr;
    }
    c->ActivityManager(2);
    *mine = MineTarget(objactions::FindServerObject(static_cast<uint32_t>(node->GetInteger(0))));
    // The mine may have been destroyed while the action was waiting or being played. The bar and
    // the stage are cleared here, because a stage left at 1 would let the next mine action skip
    // its animation.
    if (!mine->Workable()) {
        c->StopGuiTimingBar();
        c->m_nActionProgress[kStageSlot] = 0;
        return nullptr;
    }
    return c;
}

// Every handler that uses RunStages must call this after resolving, so that the next mine action
// starts again from stage 0.
void EndStage(CQVSCreature* c) {
    c->StopGuiTimingBar();
    c->m_nActionProgress[kStageSlot] = 0;
}

// Every player creature of the client party by its server twin.
template <typename Visit>
void ForEachClientPartyMember(Visit visit) {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    if (services.GetPartySlotCount == nullptr || services.GetPartySlot == nullptr) {
        return;
    }
    const int count = services.GetPartySlotCount();
    for (int slot = 0; slot < count; ++slot) {
        CServerPartySlot entry;
        if (services.GetPartySlot(slot, &entry) && entry.m_bHasClientCreature &&
            entry.m_pServerCreature != nullptr) {
            visit(entry.m_pServerCreature);
        }
    }
}

// AddUnique keeps an id from being listed twice. When a party member finds a mine, the whole
// client party learns of it, so its other members are not rolled for that mine later.
void RecordDetection(CQVSCreature* searcher, const MineTarget& mine) {
    CQelArrayList<uint64_t>& list = mine.DetectedBy();
    list.AddUnique(searcher->m_idSelf);
    if (searcher->m_bPartyMember) {
        ForEachClientPartyMember([&](CQVSCreature* member) { list.AddUnique(member->m_idSelf); });
    }
}

// For the player's character the client is asked first, but only when its movement mode is 1 and
// the needed hooks are present. In all other cases the server's own running flag decides.
int SearcherRunning(CQVSCreature* c) {
    if (c->m_pStats != nullptr && c->m_pStats->m_bIsPC) {
        const CQVSClientTwinServices& client = g_cQVSClientTwinServices;
        CQVCCreature* twin = c->GetClientCreature();
        if (twin != nullptr && client.GetMovementMode != nullptr && client.GetDriveRunning != nullptr &&
            client.GetMovementMode(twin) == 1) {
            return client.GetDriveRunning(twin);
        }
    }
    return c->m_bRunning;
}

}  // namespace

// ---- Queueing ----

int CQVSCreature::AddMineActions(uint64_t object, uint32_t actionType, uint64_t target,
                                 const Vector& location) {
    if (!m_bCommandable || actionType < kCreatureMinesActionDisarmMine ||
        actionType > kCreatureMinesActionSetMine) {
        return 0;
    }
    CQVSArea* area = GetArea();
    // The ban on setting mines is tested here and again in AIActionSetMine, because the creature
    // may have changed area before the action runs.
    if (actionType == kCreatureMinesActionSetMine && area != nullptr && !area->GetPlayerCanSetMines()) {
        return 0;
    }
    ActionManager(2);
    CQVSObject* thing = LookUpServerObject(object);
    if (thing == nullptr) {
        return 0;
    }
    if (actionType == kCreatureMinesActionSetMine) {
        // A mine goes on a door, a placeable or the ground.
        CQVSObject* on = target != kCreatureMinesNone ? LookUpServerObject(target) : nullptr;
        if (thing->AsQVSItem() == nullptr ||
            (on != nullptr && on->AsQVSDoor() == nullptr && on->AsQVSPlaceable() == nullptr)) {
            return 0;
        }
    } else {
        const MineTarget mine(thing);
        if (!mine.Workable()) {
            return 0;
        }
        // Only an armed trap marked as not disarmable is refused, and only for disarming and
        // recovering; flagging and examining it stay possible. A mine that ArmHolder put on a door
        // or placeable falls under this.
        if ((actionType == kCreatureMinesActionDisarmMine || actionType == kActionRecoverMine) &&
            mine.TrapFlag() == 1 && mine.Disarmable() == 0) {
            return 0;
        }
    }
    if (m_pStats == nullptr || !m_pStats->GetCanUseSkill(kSkillDemolitions)) {
        return 0;
    }
    Params p;
    // The thing acted on comes first for every action: the mine item when setting, the mine itself
    // otherwise. Begin reads it from slot 0.
    p.Object(object);
    if (actionType == kCreatureMinesActionSetMine) {
        p.Object(target);
        p.Float(location.x);
        p.Float(location.y);
        p.Float(location.z);
    }
    objactions::Back(this, actionType, objactions::kNewGroup, p);
    return 1;
}

// ---- Flag, disarm, recover, examine ----

int CQVSCreature::AIActionFlagMine(CQVSObject* object, CQVSObjectActionNode* node) {
    MineTarget mine(nullptr);
    int result = ACTION_FAILED;
    CQVSCreature* c = Begin(object, node, &mine, &result);
    if (c == nullptr) {
        return result;
    }
    int resolve = 0;
    result = RunStages(c, node, mine, {0.0f, {10059, 10060, 10060}, 1}, &resolve);
    if (!resolve) {
        return result;
    }
    // Rolled even when the mine turns out to be the actor's own, because the payload reports roll
    // and rank in every case.
    const SkillRoll r = RollFor(c, !c->m_bCombatState);
    int dc = 0;
    int32_t outcome = kOutcomeOwnMine;
    if (OwnMine(c, mine, false)) {
        mine.SetFlagged();
    } else {
        const int disarmDC = mine.DisarmDC();
        // Flagging is 5 easier than disarming and the DC never drops below 1: a disarm DC of 25
        // gives 20, while one of 5 gives 1 instead of 0.
        dc = disarmDC < 6 ? 1 : disarmDC - 5;
        if (r.Total() >= dc) {
            mine.SetFlagged();
            outcome = kOutcomeSuccess;
        } else {
            outcome = FailureOutcome(r, dc);
        }
    }
    SendSkillPayload(c, kCreatureMinesNone, kCodeFlag, r, dc, outcome);
    EndStage(c);
    return ACTION_COMPLETE;
}

// Own mines, here including those of the party, need no check. Otherwise, with a disarm DC of 25
// and a rank of 8, taking 20 gives 28 and succeeds. In combat a roll of 17 is needed, and a roll
// of 6 or less stays below 15 and sets the mine off.
int CQVSCreature::AIActionDisarmMine(CQVSObject* object, CQVSObjectActionNode* node) {
    MineTarget mine(nullptr);
    int result = ACTION_FAILED;
    CQVSCreature* c = Begin(object, node, &mine, &result);
    if (c == nullptr) {
        return result;
    }
    int resolve = 0;
    result = RunStages(c, node, mine, {0.25f, {10132, 10134, 10135}, 3}, &resolve);
    if (!resolve) {
        return result;
    }
    CQVSObject* trap = mine.Object();
    const SkillRoll r = RollFor(c, !c->m_bCombatState);
    const bool own = OwnMine(c, mine, true);
    const int dc = own ? 0 : std::max(mine.DisarmDC(), 1);
    // A DC above 65 cannot be beaten, whatever the total.
    const bool success = own || (dc <= kHighestBeatableDisarmDC && r.Total() >= dc);
    int32_t outcome = own ? kOutcomeOwnMine : kOutcomeSuccess;
    if (success) {
        Signal(c->m_idSelf, trap->m_idSelf, kScriptEventDisarmed, kCreatureMinesNone, {});
        // Only a ground mine is removed from the world. A door or placeable stays and just gets
        // the disarmed event.
        if (mine.trigger != nullptr) {
            // Destruction has to remain a posted event and not a direct delete, because trap is
            // still used below for the fade, the trap list and the payload.
            objactions::Post(0, c->m_idSelf, trap->m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
            trap->SetFadeOutTime(2);
        }
        LeaveTrapList(trap);
        // No experience for own mines, so setting a mine and taking it up again earns nothing.
        if (!own) {
            AwardMineExperience(c, dc);
        }
    } else {
        CQVCCreature* twin = c->GetClientCreature();
        if (twin != nullptr && g_cQVSClientTwinServices.PlaySoundSetSound != nullptr) {
            g_cQVSClientTwinServices.PlaySoundSetSound(twin, kSoundSetDisarmFailed, 1);
        }
        if (r.Total() < dc - 10) {
            SetOffMine(c, mine);
        }
        outcome = FailureOutcome(r, dc);
    }
    SendSkillPayload(c, trap->m_idSelf, kCodeDisarm, r, dc, outcome);
    EndStage(c);
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionRecoverMine(CQVSObject* object, CQVSObjectActionNode* node) {
    MineTarget mine(nullptr);
    int result = ACTION_FAILED;
    CQVSCreature* c = Begin(object, node, &mine, &result);
    if (c == nullptr) {
        return result;
    }
    int resolve = 0;
    result = RunStages(c, node, mine, {0.25f, {10141, 10060, 10060}, 2}, &resolve);
    if (!resolve) {
        return result;
    }
    CQVSObject* trap = mine.Object();
    const SkillRoll r = RollFor(c, !c->m_bCombatState);
    const bool own = OwnMine(c, mine, true);
    // Recovering is 10 harder than the disarm DC: a mine with DC 20 needs a total of 30, so a
    // creature taking 20 needs rank 10. Own mines are recovered without a check.
    const int dc = own ? 0 : mine.DisarmDCByte() + 10;
    const bool success = own || r.Total() >= dc;
    int32_t outcome = own ? kOutcomeOwnMine : kOutcomeSuccess;
    if (success) {
        // A ground mine is destroyed without a disarmed event; a door or placeable is told that it
        // was disarmed instead.
        if (mine.trigger != nullptr) {
            objactions::Post(0, c->m_idSelf, trap->m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
            trap->SetFadeOutTime(2);
        } else {
            Signal(c->m_idSelf, trap->m_idSelf, kScriptEventDisarmed, kCreatureMinesNone, {});
        }
        CQelString resref;
        C2DA* traps = TrapsTable();
        // The item template is named by the ResRef column in the row of this trap type. Without a
        // usable name no item is made, but the mine is still taken out and the experience still
        // awarded.
        if (traps != nullptr && traps->GetCQelStringEntry(mine.TrapType(), CQelString("ResRef"), &resref) &&
            QelIsResourceName(resref.CStr())) {
            CQVSItem* item = new CQVSItem();
            // AcquireItem is tried only when the template has loaded. On success the pointer is
            // cleared, because the creature now has the item; in every other case the delete below
            // frees it. Deleting null does nothing.
            if (item->LoadFromTemplate(CResRef(resref.CStr())) &&
                c->AcquireItem(&item, kCreatureMinesNone, kCreatureMinesNone, 1)) {
                item = nullptr;
            }
            delete item;
        }
        LeaveTrapList(trap);
        if (!own) {
            AwardMineExperience(c, dc);
        }
    } else {
        // The margin is smaller than for disarming: the mine goes off at more than 5 below the DC.
        // With DC 30, a total of 25 is harmless and 24 sets it off.
        if (r.Total() < dc - 5) {
            SetOffMine(c, mine);
        }
        outcome = FailureOutcome(r, dc);
    }
    SendSkillPayload(c, trap->m_idSelf, kCodeRecover, r, dc, outcome);
    EndStage(c);
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionExamineMine(CQVSObject* object, CQVSObjectActionNode* node) {
    MineTarget mine(nullptr);
    int result = ACTION_FAILED;
    CQVSCreature* c = Begin(object, node, &mine, &result);
    if (c == nullptr) {
        return result;
    }
    int resolve = 0;
    result = RunStages(c, node, mine, {0.0f, {10059, 10060, 10060}, 4}, &resolve);
    if (!resolve) {
        return result;
    }
    const SkillRoll r = RollFor(c, !c->m_bCombatState);
    int dc = 0;
    // Tells the examine window whether to show the actor as knowing the mine. It starts at 1 for
    // an own mine and otherwise follows the check.
    int knowledge = 1;
    int32_t outcome = kOutcomeOwnMine;
    if (!OwnMine(c, mine, false)) {
        const int disarmDC = mine.DisarmDC();
        // Examining is 7 easier than disarming, with 1 as the least: a disarm DC of 25 gives 18,
        // and one of 7 or less gives 1.
        dc = disarmDC < 8 ? 1 : disarmDC - 7;
        knowledge = r.Total() >= dc ? 1 : 0;
        outcome = knowledge ? kOutcomeSuccess : FailureOutcome(r, dc);
    }
    SendSkillPayload(c, kCreatureMinesNone, kCodeExamine, r, dc, outcome);
    CServerQelAppInternal* server = Server();
    CQVSPlayer* player = c->GetControllingPlayer();
    // The window goes only to a creature with a controlling player. It is sent after a failed
    // check as well, with knowledge at 0.
    if (player != nullptr && server != nullptr && server->m_pQVSMessage != nullptr) {
        server->m_pQVSMessage->SendServerToPlayerExamineGui_MineData(player, mine.Object()->m_idSelf, c,
                                                                     knowledge);
    }
    EndStage(c);
    return ACTION_COMPLETE;
}

// ---- Set ----

namespace {

// Slots of the queued parameters, in the order AddMineActions adds them. Objects and floats share
// one numbering, so x is in slot 2 and not in slot 0 of the floats.
enum SetParam { kSetItem, kSetTarget, kSetX, kSetY, kSetZ };

// Does what EndStage does and also clears the approach mark, which only setting uses. Left at 1,
// it would make the next setting skip its turn towards the target.
void EndSet(CQVSCreature* c) {
    c->StopGuiTimingBar();
    c->m_nActionProgress[kStageSlot] = 0;
    c->m_nMineProgress = 0;
}

// The mine takes the faction of its setter, which makes UpdateMineCheck pass over it for creatures
// of that faction. The caller still has to set scripts and DCs and to place it.
CQVSTrigger* NewMineTrigger(CQVSCreature* actor, uint8_t row, const Vector& at) {
    CQVSTrigger* mine = new CQVSTrigger();
    mine->SetCreator(actor->m_idSelf);
    mine->m_nTrapType = row;
    mine->m_bTrap = 1;
    mine->m_vPosition = at;
    mine->m_nFactionId = actor->m_pStats != nullptr ? actor->m_pStats->m_nFactionId : 0;
    mine->m_sLocalizedName.m_dwStrRef = static_cast<uint32_t>(TrapsInt(row, "TrapName", 0));
    return mine;
}

// The square is built around point, while the object itself stands at at. For a ground mine these
// differ: the area covers the chosen spot and the object has the setter's position.
void PlaceMineTrigger(CQVSTrigger* mine, CQVSArea* area, const Vector& point, const Vector& at) {
    mine->CreateNewGeometry(kCreatureMinesMineHalfSize, point, area);
    mine->AddToArea(area, at.x, at.y, at.z, 1);
    area->m_aTrapObjects.AddUnique(mine->m_idSelf);
}

// The DC fields of doors and placeables are bytes. Clamping stops a sum from wrapping around: 260
// becomes 255 and not 4, and -3 becomes 0.
uint8_t DCByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Arms a door or placeable that holds no trap yet; its marker trigger goes
// to the area. 1 when armed.
template <typename Holder>
int ArmHolder(CQVSCreature* actor, Holder* holder, uint8_t row, int total, int rank, const CQelString& script,
              int slot) {
    // A holder that already has a trap keeps it unchanged. The caller gets 0 and sends no mine
    // event.
    if (holder->m_bTrapFlag) {
        return 0;
    }
    holder->m_bTrapFlag = 1;
    holder->m_nTrapType = row;
    holder->m_sScripts[slot] = script;
    // The setter's total becomes the base of both DCs, so a better roll makes a mine that is
    // harder to find and to take out. A total of 28 with a table modifier of 5 gives 33.
    holder->m_nTrapDetectDC = DCByte(total + TrapsInt(row, "DetectDCMod", 0));
    holder->m_nDisarmDC = DCByte(total + TrapsInt(row, "DisarmDCMod", 0));
    holder->m_bTrapDisarmable = 0;
    holder->m_bTrapDetectable = 1;
    holder->m_bTrapOneShot = 1;
    holder->m_nOwnerDemolitionsSkill = rank;
    CQVSArea* area = holder->GetArea();
    // Without an area there is nowhere to put the marker, but the holder itself is fully armed by
    // now, hence 1.
    if (area == nullptr) {
        return 1;
    }
    area->m_aTrapObjects.AddUnique(holder->m_idSelf);
    CQVSTrigger* mine = NewMineTrigger(actor, row, holder->m_vPosition);
    mine->m_bTrapDisarmable = 0;
    // The marker also enters the trap list of the area, and this flag makes the detection pass
    // skip it. Creatures detect the door or placeable itself, which is listed under its own id.
    mine->m_bTrapDetectable = 0;
    PlaceMineTrigger(mine, area, holder->m_vPosition, holder->m_vPosition);
    // The holder has one marker at a time. An earlier one is taken out of the area before it is
    // deleted, and only then is the new one stored.
    if (holder->m_pTrapTrigger != nullptr) {
        holder->m_pTrapTrigger->RemoveFromArea();
        delete holder->m_pTrapTrigger;
    }
    holder->m_pTrapTrigger = mine;
    mine->m_oidTrapHolder = holder->m_idSelf;
    return 1;
}

// The mine item is used up when the actor carries it; the module hears
// that it was lost.
void UseUpMineItem(CQVSCreature* actor, CQVSItem* item) {
    // The id is saved first, because the item may no longer exist once it has been used up, and
    // the event still has to name it.
    const uint64_t itemId = item->m_idSelf;
    if (!actor->UseUpCarriedItem(item)) {
        return;
    }
    CServerQelAppInternal* server = CQVSCreature::Server();
    if (CQVSModule* module = server != nullptr ? server->GetModule() : nullptr) {
        Signal(actor->m_idSelf, module->m_idSelf, kScriptEventLoseItem, itemId, {});
    }
}

}  // namespace

// Runs through the same queue-again stages as RunStages, with an extra turn towards the target for
// a setter who is already in range. The last entry rolls, lays the mine, uses up the item and
// reports the outcome.
int CQVSCreature::AIActionSetMine(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = CreatureMinesAsCreature(object);
    if (c == nullptr || CreatureMinesFallen(c)) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    CQVSObject* itemObject = c->LookUpServerObject(static_cast<uint32_t>(node->GetInteger(kSetItem)));
    CQVSItem* item = itemObject != nullptr ? itemObject->AsQVSItem() : nullptr;
    const uint64_t targetId = static_cast<uint32_t>(node->GetInteger(kSetTarget));
    CQVSObject* target = targetId != kCreatureMinesNone ? c->LookUpServerObject(targetId) : nullptr;
    MineTarget holder(target);
    Vector point(node->GetFloat(kSetX), node->GetFloat(kSetY), node->GetFloat(kSetZ));
    if (target != nullptr) {
        // A target's current position replaces the queued location, so a placeable or door that
        // was moved in the meantime is still handled where it stands.
        point = target->m_vPosition;
    }
    CQVSArea* area = c->GetArea();
    // Without a target, a location of exactly 0, 0, 0 counts as not given and the action fails.
    const bool noPoint = target == nullptr && point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
    if (item == nullptr || noPoint ||
        (targetId != kCreatureMinesNone && (holder.door == nullptr && holder.placeable == nullptr)) ||
        (area != nullptr && !area->GetPlayerCanSetMines())) {
        EndSet(c);
        return ACTION_FAILED;
    }
    const uint16_t group = node->m_nGroupActionId;
    int32_t& stage = c->m_nActionProgress[kStageSlot];
    int32_t& approached = c->m_nMineProgress;

    // Approach: within the use range of an object, or near the point one
    // metre beyond the target point from where the setter stands.
    bool inRange = false;
    Vector usePoint = point;
    float useRange = 1.0f;
    if (target != nullptr) {
        c->GetUseRange(targetId, &usePoint, &useRange, 0, 0);
        inRange = c->GetIsInUseRange(targetId, 0.5f, 0, 0) != 0;
    } else {
        const Vector away = c->m_vPosition - point;
        const float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        // Skips the division when the setter stands on the point already. Otherwise, for a setter
        // at x 0 and a point at x 5, away is -5, the length is 5, and the use point comes out at x
        // 6.
        usePoint = length > 0.0001f ? point - away * (1.0f / length) : point;
        // The limit is 1.5 metres squared. As the use point lies one metre behind the target
        // point, the setter's distance to it is length plus 1, so in effect the setter must be
        // less than half a metre from the target point.
        inRange = CreatureMinesDistanceSquared(c->m_vPosition, usePoint) < 2.25f;
    }
    if (!inRange) {
        objactions::FrontAgain(c, node, group);
        Params face;
        if (target != nullptr) {
            face.Object(targetId);
        } else {
            face.Float(point.x);
            face.Float(point.y);
            face.Float(point.z);
        }
        objactions::Front(c,
                          target != nullptr ? kCreatureMinesActionFaceObject : kCreatureMinesActionFacePoint,
                          group, face);
        c->AddMoveToPointActionToFront(group, usePoint, area != nullptr ? area->m_idSelf : kCreatureMinesNone,
                                       targetId, 1, useRange, 0.0f);
        // The queued approach ends with a turn, so the separate turn below is not needed on the
        // next entry.
        approached = 1;
        return ACTION_COMPLETE;
    }
    if (!approached) {
        objactions::FrontAgain(c, node, group);
        Params face;
        face.Object(targetId);
        objactions::Front(c, kCreatureMinesActionFaceObject, group, face);
        approached = 1;
        return ACTION_COMPLETE;
    }
    if (stage == 0) {
        stage = 1;
        objactions::FrontAgain(c, node, group);
        Params play;
        play.Int(kAnimationSetMine);
        play.Float(1.0f);
        play.Float(kSetMineMs / 1000.0f);
        play.Int(1);
        objactions::Front(c, kCreatureMinesActionPlayAnimation, group, play);
        c->StartGuiTimingBar(kSetMineMs, kTimingBarSet);
        return ACTION_COMPLETE;
    }

    const CQVItemProperty* property = item->GetActiveProperty(0);
    // The subtype of the item's first active property is the row in the traps table. An item
    // without one uses row 0.
    const uint8_t row = property != nullptr ? static_cast<uint8_t>(property->m_nSubType) : 0;
    // The difficulty level shifts the table's DC up or down, and the result is kept at 1 or more.
    const int setDC = std::max(TrapsInt(row, "SetDC", 0) + LockTrapDifficultyShift(DifficultyLevel()), 1);
    // Taking 20 is ruled out only for a ground mine set in combat; on a door or placeable it
    // applies even while fighting.
    const SkillRoll r = RollFor(c, !(c->m_bCombatState && target == nullptr));
    const bool success = r.Total() >= setDC;
    // Needs a real roll. With a set DC of 25 and a rank of 5, a roll of 9 gives 14 and is
    // critical, while 10 gives 15 and is a plain failure.
    const bool critical = !success && !r.took20 && r.Total() < setDC - 10;
    CQVSTrigger* ground = nullptr;
    // A critical failure also lays the mine, since the mine has to exist before it can be set off
    // on the setter. A plain failure lays nothing.
    if (success || critical) {
        CQelString script;
        if (C2DA* traps = TrapsTable()) {
            traps->GetCQelStringEntry(row, CQelString("TrapScript"), &script);
        }
        int armed = 0;
        if (holder.door != nullptr) {
            armed =
                ArmHolder(c, holder.door, row, r.Total(), r.rank, script, CQVSDoor::SCRIPT_ON_TRAP_TRIGGERED);
        } else if (holder.placeable != nullptr) {
            armed = ArmHolder(c, holder.placeable, row, r.Total(), r.rank, script,
                              CQVSPlaceable::SCRIPT_ON_TRAP_TRIGGERED);
        } else if (area != nullptr) {
            ground = NewMineTrigger(c, row, c->m_vPosition);
            ground->m_sScripts[CQVSTrigger::SCRIPT_TRAP_TRIGGERED] = script;
            // A ground mine stores the sums as they are, without DCByte, and the trigger's own
            // getters are what the other actions read.
            ground->m_nDetectDCMod = r.Total() + TrapsInt(row, "DetectDCMod", 0);
            ground->m_nDisarmDCMod = r.Total() + TrapsInt(row, "DisarmDCMod", 0);
            ground->m_bTrapDetectable = 1;
            ground->m_bTrapDisarmable = 1;
            ground->m_nOwnerDemolitionsSkill = r.rank;
            PlaceMineTrigger(ground, area, point, c->m_vPosition);
        }
        if (armed && !critical) {
            // A mine on a door or placeable goes off by itself three seconds after it was armed,
            // without waiting for anyone to touch it.
            Signal(c->m_idSelf, targetId, kScriptEventMineTriggered, kCreatureMinesNone,
                   {1, 0, 1, MineKindCode(row)}, kDoorMineDelayMs);
        }
    }
    // Reached on every outcome, so a plain failure costs the item too.
    UseUpMineItem(c, item);
    if (critical) {
        if (target != nullptr) {
            Signal(c->m_idSelf, targetId, kScriptEventMineTriggered, kCreatureMinesNone, {1});
        } else if (ground != nullptr) {
            // The fresh mine is told that its setter has entered it, which sets it off on the
            // spot.
            Signal(c->m_idSelf, ground->m_idSelf, kScriptEventEntered, c->m_idSelf, {1, 1, 1});
        }
    }
    const int32_t outcome = success    ? kOutcomeSuccess
                            : r.took20 ? kOutcomeFailedTaking20
                            : critical ? kOutcomeFailedBadly
                                       : kOutcomeFailed;
    SendSkillPayload(c, target != nullptr ? targetId : kCreatureMinesNone, kCodeSet, r, setDC, outcome);
    c->BroadcastVoiceChat(success ? kVoiceMineSet : kVoiceMineFailed);
    c->ClearActivities(14);
    c->RemoveCombatInvisibilityEffects();
    EndSet(c);
    return ACTION_COMPLETE;
}

// ---- Detection ----

void CQVSCreature::BroadcastMineDetectionData(CQVCCMessageData* data) {
    CServerQelAppInternal* server = Server();
    CQVSMessage* message = server != nullptr ? server->m_pQVSMessage : nullptr;
    const int faction = m_pStats != nullptr ? m_pStats->m_nFactionId : -1;
    if (message == nullptr || data == nullptr || faction == -1 || m_oidArea == INVALID_OBJECT_ID) {
        return;
    }
    constexpr uint8_t kMinorMineDetection = 19;
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSCreature* member = CreatureMinesAsCreature(player->GetGameObject());
        if (member != nullptr && member->m_pStats != nullptr && member->m_pStats->m_nFactionId == faction &&
            member->GetAreaId() == m_oidArea) {
            message->SendServerToPlayerCCMessage(player->m_nPlayerID, kMinorMineDetection, data, nullptr);
        }
    }
}

// Rolls once for each listed mine in the area per pass. A mine that was missed stays unrecorded
// and is rolled for again in the next pass, so searching, with its 100 ms interval, gives far more
// tries than the normal 3000 ms.
void CQVSCreature::UpdateMineCheck() {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    const int searching = GetDetectMode() != 0;
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_idSelf, &day, &time);
    // An early return leaves the stored time alone. It is written only after a full pass, so the
    // interval counts from the last pass that really ran.
    if (ElapsedMs(day, time, m_nLastMineCheckDay, m_nLastMineCheckTime) <
        (searching ? kSearchIntervalMs : kNormalIntervalMs)) {
        return;
    }
    if (CServerAIMaster* master = AIMaster()) {
        master->m_anUpdateDiagnosticFlags[kMineCheckDiagnosticFlag] = 1;
    }
    const float range2 = searching ? kSearchRange2 : kNormalRange2;
    const int alert = m_nDetectMode == 1 || m_nDetectMode == 2 || m_nAnimation == kAnimationIdle;
    const int running = SearcherRunning(this);
    const int faction = m_pStats != nullptr ? m_pStats->m_nFactionId : -1;
    const int awareness = Rank(this, kSkillAwareness);
    for (int i = 0; i < area->m_aTrapObjects.m_nCount; ++i) {
        // The list holds ids, and one of them may no longer lead to a trap; such an entry is
        // skipped, not removed.
        const MineTarget mine(LookUpServerObject(area->m_aTrapObjects[i]));
        if (!mine.Valid()) {
            continue;
        }
        int roll = g_pRules != nullptr ? g_pRules->RollDice(1, 10) : 1;
        // Alert creatures roll 11 to 20, others 1 to 10, and running takes off 5. With awareness 8
        // against DC 25, an alert walker needs a 7 on the die, while an alert runner reaches 23 at
        // best and can't find the mine.
        roll += alert ? 10 : 0;
        roll -= running ? 5 : 0;
        if (mine.DetectedBy().Contains(m_idSelf) || mine.Detectable() != 1) {
            continue;
        }
        Vector nearest = mine.Object()->m_vPosition;
        if (mine.trigger != nullptr) {
            // A trigger covers an area, so the distance is taken to its nearest point, not to its
            // position. For doors and placeables the position is used.
            mine.trigger->CalculateNearestPoint(m_vPosition, nearest);
        }
        if (CreatureMinesDistanceSquared(m_vPosition, nearest) > range2 || mine.Faction() == faction ||
            CQVSObjectActionHandlers::GetReputation(mine.Object(), m_idSelf, 0) > kReputationFriendly) {
            continue;
        }
        const int dc = mine.DetectDCByte();
        if (roll + awareness >= dc) {
            // The message is sent for a newly found ground mine only. A flagged one is already
            // known, and mines on doors and placeables are recorded without a message.
            if (mine.trigger != nullptr && !mine.Flagged()) {
                CQVCCMessageData data;
                data.SetObjectID(0, m_idSelf);
                data.SetObjectID(1, mine.trigger->m_idSelf);
                data.SetInteger(0, roll);
                data.SetInteger(1, awareness);
                data.SetInteger(2, dc);
                BroadcastMineDetectionData(&data);
            }
            RecordDetection(this, mine);
        } else if (mine.Flagged()) {
            RecordDetection(this, mine);
        }
    }
    m_nLastMineCheckDay = day;
    m_nLastMineCheckTime = time;
}

// Ties each action type that AddMineActions can queue to its handler. A new mine action needs an
// entry here, a place in the accepted range and a matching parameter order.
void CQVSCreature::InstallMines() {
    SetActionHandler(kCreatureMinesActionDisarmMine, AIActionDisarmMine);
    SetActionHandler(kActionRecoverMine, AIActionRecoverMine);
    SetActionHandler(kActionFlagMine, AIActionFlagMine);
    SetActionHandler(kCreatureMinesActionExamineMine, AIActionExamineMine);
    SetActionHandler(kCreatureMinesActionSetMine, AIActionSetMine);
}
