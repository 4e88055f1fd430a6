// Door, object, animation and queue-control action commands: the caller
// opens, closes, locks, unlocks, uses and bashes doors and placeables, plays
// animations, barks, and starts, pauses and resumes conversations; what can
// be done to a door or placeable is tested; the caller's queue is waited on,
// cleared and read; an object's orders are switched off and on; and mouse
// clicks are held off for a while.
#include <cstdint>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObject.h"
#include "CPathfindInformation.h"
#include "CQVRules.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDialogServices.h"
#include "CQVSDoor.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"

namespace {

using commandpush::PushInteger;

const uint32_t kObjectActionsInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const uint16_t kObjectActionsNewGroup = objactions::kNewGroup;
const uint16_t kObjectActionsCurrentGroup = objactions::kCurrentGroup;
const int kCommandPlayAnimationAtFront = 300;
const int kCommandLockObject = 484;
const int kCommandDoPlaceableAction = 547;
const int kCommandPlaceableActionPossible = 546;
const uint8_t kSkillSecurity = 6;
const uint32_t kPowerUnlock = 93;
const uint32_t kActionResumeDialog = 32;
const uint32_t kActionBarkString = 62;
// Plays two parts: it is the answer when a script number has no animation, and it is the border
// above which a creature's script value is read as an offset.
const int32_t kObjectActionsAnimationNone = 10000;
const int32_t kAnimationModelTypeBF = 10070;
// Script numbers from 0 to 46 count as the low block that a looping animation may use.
const int32_t kScriptAnimationsBelow = 47;
const int32_t kOverlayScriptAnimation = 123;
const uint16_t kOverlayAnimation = 10509;
const int kActionValueEmptyQueue = 65534;
const int kActionValueNone = 65535;
const uint32_t kObjectActionsActivityConversation = 4;
const uint8_t kConversationAILevel = 3;
const uint16_t kEffectResurrection = 4;
const uint16_t kEffectSubTypeResurrection = 8;
const int kStartConversationTags = 6;

// These codes arrive from scripts as plain integers. The test in DoorActionPossible and the deed
// in ExecuteCommandDoDoorAction read the same set, so a new code has to be handled in both.
enum DoorActionCode { DOOR_OPEN = 0, DOOR_UNLOCK = 1, DOOR_BASH = 2, DOOR_IGNORE = 3, DOOR_UNLOCK_POWER = 4 };

// Script animation numbers of creatures and the animation ids they play.
struct AnimationRow {
    int32_t script;
    int32_t id;
};
// Searched by script number from the top, so the order of rows carries no meaning as long as no
// number appears twice. Numbers without a row, such as 111 and 116, fall back to 10000, and 112 is
// dealt with before the search.
const AnimationRow kCreatureAnimations[] = {
    {0, 10000},   {1, 10052},   {2, 10030},   {3, 10032},   {4, 10033},   {5, 10038},   {6, 10039},
    {7, 10040},   {8, 10041},   {9, 10042},   {10, 10059},  {11, 10060},  {12, 10057},  {13, 10058},
    {14, 10120},  {15, 10121},  {16, 10122},  {17, 10123},  {18, 10124},  {19, 10001},  {20, 10118},
    {21, 10023},  {22, 10137},  {23, 10139},  {24, 10151},  {25, 10152},  {26, 10006},  {27, 10154},
    {28, 10155},  {29, 10160},  {30, 10156},  {31, 10163},  {32, 10164},  {33, 10165},  {34, 10128},
    {35, 10418},  {36, 10424},  {37, 10425},  {38, 10426},  {39, 10427},  {40, 10428},  {41, 10414},
    {42, 42},     {43, 10022},  {44, 10133},  {45, 10150},  {46, 10419},  {100, 10053}, {101, 10054},
    {102, 10055}, {103, 10056}, {104, 10034}, {105, 10035}, {106, 10029}, {107, 10028}, {108, 10044},
    {109, 10044}, {110, 10044}, {113, 10125}, {114, 10126}, {115, 10127}, {117, 10129}, {118, 10130},
    {119, 10142}, {120, 10159}, {121, 10017}, {122, 10021}, {124, 10414},
};
const int32_t kModelTypeScriptAnimation = 112;

// Script value 112: the biped and the flying model types have an animation
// of their own.
int32_t ModelTypeAnimation(CQVSCreature* creature) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    CQelString modelType;
    // A missing table, missing stats or an unreadable row all end in the same fallback as a model
    // type without its own animation.
    if (table == nullptr || creature->m_pStats == nullptr ||
        !table->GetCQelStringEntry(creature->m_pStats->m_nAppearanceType, CQelString("MODELTYPE"), &modelType)) {
        return kObjectActionsAnimationNone;
    }
    return modelType.CompareNoCase("B") || modelType.CompareNoCase("F") ? kAnimationModelTypeBF
                                                                        : kObjectActionsAnimationNone;
}

int32_t CreatureAnimation(CQVSCreature* creature, int32_t value) {
    // Values above 10000 carry an animation number directly: 10500 plays 500. Exactly 10000 does
    // not pass this test, finds no row below and comes back as 10000.
    if (value > kObjectActionsAnimationNone) {
        return value - kObjectActionsAnimationNone;
    }
    if (value == kModelTypeScriptAnimation) {
        return ModelTypeAnimation(creature);
    }
    for (const AnimationRow& row : kCreatureAnimations) {
        if (row.script == value) {
            return row.id;
        }
    }
    return kObjectActionsAnimationNone;
}

// Three runs of script numbers map onto three runs of ids by their offset: 202 gives 10075, 205
// gives 10107 and 213 gives 10116. Anything outside 200 to 213 gives 10000, and large values are
// not treated as offsets as they are for creatures.
int32_t PlaceableAnimation(int32_t value) {
    if (value >= 200 && value <= 203) {
        return 10073 + (value - 200);
    }
    if (value >= 204 && value <= 206) {
        return 10106 + (value - 204);
    }
    if (value >= 207 && value <= 213) {
        return 10110 + (value - 207);
    }
    return kObjectActionsAnimationNone;
}

// The animation id an object plays for a script animation number.
int32_t ObjectAnimation(CQVSObject* object, int32_t value) {
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        return CreatureAnimation(creature, value);
    }
    if (object->AsQVSPlaceable() != nullptr) {
        return PlaceableAnimation(value);
    }
    // Objects that are neither creature nor placeable, doors among them, play the script's number
    // untranslated.
    return value;
}

int DialogActive() {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    // Without the hook no conversation is taken to be running.
    return calls.GetGlobalDialogState != nullptr && calls.GetGlobalDialogState() != 0;
}

// Takes a wide id because the dialog services return 64 bits, while script ids have 32. A missing
// server, the invalid id, an unknown id and an object of another kind all give null, so callers
// test once.
CQVSObject* ServerObject(CServerQelAppInternal* server, uint64_t id) {
    CGameObject* object =
        server != nullptr && id != kObjectActionsInvalid ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// 1 when one of the creature's classes has a use left of the power; the
// first such class written.
int ClassWithUsesLeft(CQVSCreature* creature, uint32_t power, uint8_t* classIndex) {
    CQVSCreatureStats* stats = creature->m_pStats;
    // Stops at the smaller of the class count and the array limit, and does nothing without stats.
    // On a result of 0 the index is left unwritten, so callers must test the result before using
    // it.
    for (uint8_t i = 0; stats != nullptr && i < stats->m_nNumMultiClasses && i < CQVSCreatureStats::kMaxClasses; ++i) {
        if (stats->GetSpellUsesLeft(power, i, 0, 0)) {
            *classIndex = i;
            return 1;
        }
    }
    return 0;
}

// The lock of a door or placeable as the door-action tests read it.
struct LockView {
    int32_t animation;
    int32_t closed;
    int32_t locked;
    int32_t keyRequired;
    int32_t plot;
    int32_t isStatic;
    uint8_t openLockDC;
};

// False means the object is not of the kind asked for, and the output is then left unset.
bool ReadLock(CQVSObject* object, bool placeable, LockView* out) {
    if (placeable) {
        CQVSPlaceable* p = object->AsQVSPlaceable();
        if (p == nullptr) {
            return false;
        }
        *out = {p->m_nAnimation, CQVSPlaceable::ANIMATION_CLOSED, p->m_bLocked, p->m_bKeyRequired, p->m_bPlotObject,
                p->m_bStatic, p->GetOpenLockDC()};
        return true;
    }
    CQVSDoor* d = object->AsQVSDoor();
    if (d == nullptr) {
        return false;
    }
    *out = {d->m_nAnimation, CQVSDoor::ANIMATION_CLOSED, d->m_bLocked, d->m_bKeyRequired, d->m_bPlotObject,
            d->m_bStatic, d->GetOpenLockDC()};
    return true;
}

int DoorActionPossible(CQVSCreature* creature, const LockView& lock, int32_t code) {
    switch (code) {
        case DOOR_OPEN:
            return lock.animation == lock.closed && !lock.locked;
        case DOOR_UNLOCK: {
            // The rank is read as a signed byte, so a stored 255 counts as -1 and fails the test
            // for a positive rank. A creature without stats has rank 0 and fails as well.
            const int rank = creature->m_pStats != nullptr
                                 ? static_cast<int8_t>(creature->m_pStats->GetSkillRank(kSkillSecurity, nullptr, 0))
                                 : 0;
            // The skill must reach the difficulty with 20 added: rank 5 manages 25 but not 26.
            // Rank 0 fails even against a low difficulty, and a lock that needs its key cannot be
            // picked at all.
            return lock.locked && !lock.keyRequired && rank > 0 && rank + 20 >= lock.openLockDC;
        }
        case DOOR_BASH:
            return !lock.plot;
        case DOOR_IGNORE:
            return 1;
        case DOOR_UNLOCK_POWER: {
            // Only whether some class can cast matters here, so the index is dropped;
            // ExecuteCommandDoDoorAction looks it up again when it casts.
            uint8_t classIndex = 0;
            return !lock.plot && !lock.keyRequired && ClassWithUsesLeft(creature, kPowerUnlock, &classIndex);
        }
        default:
            return 0;
    }
}

// Each of the client party's first three members, by server object (null
// where the slot holds none).
void PartyMembers(CServerQelAppInternal* server, CQVSObject* members[3]) {
    for (int i = 0; i < 3; ++i) {
        // A missing service gives the invalid id, which ServerObject turns into null, so all three
        // entries are written whatever happens.
        const uint64_t id = g_cQVSDialogServices.GetPartyCharacter != nullptr
                                ? g_cQVSDialogServices.GetPartyCharacter(i)
                                : uint64_t(kObjectActionsInvalid);
        members[i] = ServerObject(server, id);
    }
}

void Resurrect(CQVSObject* member, CQVSObject* caller) {
    // The effect is handed over to ApplyEffect at the end and is not freed here. Its fields have
    // to be filled in before that call, because it takes effect instantly.
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = kEffectResurrection;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    effect->SetSubType(kEffectSubTypeResurrection);
    effect->SetInteger(0, 2);
    if (caller != nullptr) {
        effect->SetCreator(caller->m_idSelf);
    }
    member->ApplyEffect(effect, 0, 1);
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandClearAllActions(int, int) {
    if (CQVSObject* caller = CallerObject()) {
        caller->ClearAllActions(1);
    }
    return 0;
}

// 40 queues the animation after the caller's actions; 300 clears the queue
// and plays it first. A negative duration sets a looping animation at once.
int CQVVirtualMachineCommands::ExecuteCommandPlayAnimation(int command, int) {
    int32_t value = 0;
    float speed = 1.0f;
    float duration = 0.0f;
    if (!g_pVirtualMachine->StackPopInteger(&value) || !g_pVirtualMachine->StackPopFloat(&speed) ||
        !g_pVirtualMachine->StackPopFloat(&duration)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller == nullptr) {
        return 0;
    }
    // A conversation participant on screen drops the pose the conversation gave it.
    CQVCObject* twin = caller->GetClientObject();
    // This happens before the tests on duration and on the commandable flag, so the pose is
    // dropped even if no new animation follows.
    const auto setAnimation = g_cQVSClientTwinServices.SetAnimation;
    if (twin != nullptr && DialogActive() && g_cQVSDialogServices.IsDialogParticipantShown != nullptr &&
        g_cQVSDialogServices.IsDialogParticipantShown(caller->m_idSelf) && setAnimation != nullptr) {
        setAnimation(twin, static_cast<uint16_t>(kObjectActionsAnimationNone));
    }
    const int32_t animation = ObjectAnimation(caller, value);
    // The looping case bypasses the queue and does not ask whether the caller is commandable.
    if (duration < 0.0f) {
        // Seen as unsigned, a negative number becomes huge, so one comparison covers 0 to 46: -1
        // turns into 4294967295 and fails. Values from 47 to 10000 change nothing.
        if (static_cast<uint32_t>(value) < static_cast<uint32_t>(kScriptAnimationsBelow) ||
            value > kObjectActionsAnimationNone) {
            caller->SetAnimation(animation);
        }
        return 0;
    }
    if (!caller->m_bCommandable) {
        return 0;
    }
    // The translated animation id is stored, not the script's number, so the action needs no
    // second lookup when it runs.
    objactions::Params p;
    p.Int(animation);
    p.Float(speed);
    p.Float(duration);
    p.Int(1);
    if (command == kCommandPlayAnimationAtFront) {
        // Clearing has to come first, or it would throw away the animation just queued.
        caller->ClearAllActions(1);
        objactions::Front(caller, objactions::ACTION_PLAY_ANIMATION, kObjectActionsNewGroup, p);
    } else {
        objactions::Back(caller, objactions::ACTION_PLAY_ANIMATION, kObjectActionsNewGroup, p);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandOpenDoor(int, int) {
    uint32_t door = kObjectActionsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&door)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    // The door's id goes to the builder as the script gave it. The commandable test is made here,
    // whereas the closing command leaves it to its builder.
    if (caller != nullptr && caller->GetArea() != nullptr && caller->m_bCommandable) {
        CQVSObjectActionHandlers::AddOpenDoorAction(caller, door, 0);
    }
    return 0;
}

// The builder queues the close only for a commandable caller.
int CQVVirtualMachineCommands::ExecuteCommandCloseDoor(int, int) {
    uint32_t door = kObjectActionsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&door)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller != nullptr && caller->GetArea() != nullptr) {
        CQVSObjectActionHandlers::AddCloseDoorAction(caller, door, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetCommandable(int, int argumentCount) {
    int32_t commandable = 0;
    // With one argument the command acts on the caller; the pop below replaces this id when a
    // second is passed.
    uint32_t id = GetCurrentCaller();
    if (!g_pVirtualMachine->StackPopInteger(&commandable) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopObject(&id))) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, id);
    // Object types up to and including the area type keep their flag.
    if (object != nullptr && object->m_nObjectType > CGameObject::OBJECT_TYPE_AREA) {
        // Stored as exactly 0 or 1, so a script value of 5 becomes 1. Some commands, such as the
        // follow commands, compare the flag with 1 and depend on this.
        object->m_bCommandable = commandable != 0 ? 1 : 0;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetCommandable(int, int argumentCount) {
    uint32_t id = GetCurrentCaller();
    if (argumentCount >= 1 && !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, id);
    // A script waiting for a result must find one on the stack, so a missing object pushes 0
    // instead of returning early.
    return PushInteger(object != nullptr ? object->m_bCommandable : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandWait(int, int) {
    float seconds = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&seconds)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller != nullptr && caller->m_bCommandable) {
        // The script itself does not stop here: the wait is one more queued action, and it holds
        // back what is queued behind it.
        objactions::Params p;
        p.Float(seconds);
        objactions::Back(caller, objactions::ACTION_WAIT, kObjectActionsNewGroup, p);
    }
    return 0;
}

// Arguments past the partner are read only when the call passes them; the
// leader's queues are cleared whether or not the conversation starts.
int CQVVirtualMachineCommands::ExecuteCommandActionStartConversation(int, int argumentCount) {
    uint32_t partner = kObjectActionsInvalid;
    CQelString resource("");
    int32_t handed = 0;
    int32_t unused = 1;
    int32_t replaced = 0;
    if (!g_pVirtualMachine->StackPopObject(&partner) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopString(&resource)) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopInteger(&handed)) ||
        (argumentCount >= 4 && !g_pVirtualMachine->StackPopInteger(&unused)) ||
        (argumentCount >= 5 && !g_pVirtualMachine->StackPopInteger(&replaced))) {
        return kPushFailed;
    }
    CQelString tags[kStartConversationTags];
    // The six tags are arguments 6 to 11 and are popped as a block once the count reaches 6; a
    // shorter call leaves them empty, and empty tags are skipped below.
    for (int i = 0; argumentCount >= 6 && i < kStartConversationTags; ++i) {
        if (!g_pVirtualMachine->StackPopString(&tags[i])) {
            return kPushFailed;
        }
    }
    int32_t replySpeaker = 0;
    int32_t x = -1;
    int32_t y = -1;
    int32_t keepQueue = 0;
    // The two bubble coordinates are read as a pair and stay -1 when not passed. The last flag
    // lets the caller keep its queued actions.
    if ((argumentCount >= 12 && !g_pVirtualMachine->StackPopInteger(&replySpeaker)) ||
        (argumentCount >= 14 && (!g_pVirtualMachine->StackPopInteger(&x) || !g_pVirtualMachine->StackPopInteger(&y))) ||
        (argumentCount >= 15 && !g_pVirtualMachine->StackPopInteger(&keepQueue))) {
        return kPopFailed;
    }
    const CQVSDialogServices& gui = g_cQVSDialogServices;
    for (const CQelString& tag : tags) {
        if (gui.AddToDialogNonDependantList != nullptr && tag.CStr()[0] != '\0') {
            gui.AddToDialogNonDependantList(tag);
        }
    }
    // The tags, the bubble position and the reply speaker are handed over before the tests that
    // may refuse the conversation, so they are set even when it does not start.
    if (gui.SetBarkBubblePosition != nullptr) {
        gui.SetBarkBubblePosition(x, y);
    }
    if (gui.SetReplySpeaker != nullptr) {
        gui.SetReplySpeaker(replySpeaker != 0 ? 1 : 0);
    }
    // The first party member counts as the leader. Its client queue is cleared here by id, and its
    // server queue a few lines below through the object.
    const uint64_t leaderId =
        gui.GetPartyCharacter != nullptr ? gui.GetPartyCharacter(0) : uint64_t(kObjectActionsInvalid);
    if (leaderId != kObjectActionsInvalid && gui.ClearClientActions != nullptr) {
        gui.ClearClientActions(leaderId);
    }
    CQVSObject* members[3];
    PartyMembers(m_pServerApp, members);
    if (members[0] != nullptr) {
        members[0]->ClearAllActions(1);
    }
    // Becomes 1 as soon as one of the three members has hit points above 0.
    int anyoneStanding = 0;
    for (CQVSObject* member : members) {
        anyoneStanding |= member != nullptr && member->GetCurrentHitPoints(0) > 0;
    }
    // A party with a leader but nobody standing cannot talk. Without a leader the test on hit
    // points is passed over, and a conversation already running refuses in either case.
    if ((leaderId != kObjectActionsInvalid && !anyoneStanding) || DialogActive()) {
        return 0;
    }
    CQVSObject* caller = CallerObject();
    if (caller == nullptr || !caller->m_bCommandable) {
        return 0;
    }
    // Reached only once the conversation is certain to be queued, so a refused start revives
    // nobody. Members at 0 hit points or below are raised with the caller as creator of the
    // effect.
    for (CQVSObject* member : members) {
        if (member != nullptr && member->GetCurrentHitPoints(0) <= 0) {
            Resurrect(member, caller);
        }
    }
    // The old level has to be saved before it is raised to 3, or the saved value would be the new
    // one. A caller already at 3 or above is left alone and nothing is saved.
    if (caller->m_nAILevel <= 2 && m_pServerApp != nullptr && m_pServerApp->m_pServerAIMaster != nullptr) {
        caller->m_nSavedAILevel = static_cast<uint8_t>(caller->m_nAILevel);
        m_pServerApp->m_pServerAIMaster->SetAILevel(caller, kConversationAILevel);
    }
    // The state is set as soon as the action is queued, not when it runs, so that another start in
    // between is refused by DialogActive above.
    if (CQVSObject::GetServerCalls().SetGlobalDialogState != nullptr) {
        CQVSObject::GetServerCalls().SetGlobalDialogState(1);
    }
    // Must precede AddAction, which would otherwise lose the conversation it has just queued.
    if (keepQueue == 0) {
        caller->ClearAllActions(1);
    }
    int32_t walk = 1;
    int32_t noWalk = 1;
    uint32_t partnerId = partner;
    uint32_t handedFrom = kObjectActionsInvalid;
    // Types and values run in parallel and must match entry by entry, with the count of 6 covering
    // both. One of them is a string, and the values are addresses of locals that stop being valid
    // when this function returns.
    const uint32_t types[6] = {CQVSObjectActionNode::PARAMETER_OBJECT,  CQVSObjectActionNode::PARAMETER_STRING,
                               CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_INTEGER,
                               CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_OBJECT};
    void* const values[6] = {&partnerId, &resource, &handed, &walk, &noWalk, &handedFrom};
    caller->AddAction(objactions::ACTION_DIALOG_OBJECT, kObjectActionsNewGroup, types, values, 6);
    return 0;
}

// At once: the caller's conversation waits, and a creature keeps its
// conversation activity until it resumes.
int CQVVirtualMachineCommands::ExecuteCommandActionPauseConversation(int, int) {
    CQVSObject* caller = CallerObject();
    if (caller == nullptr || !caller->m_bCommandable) {
        return 0;
    }
    // A caller that cannot act gets its facing lock released, and the conversation is not marked
    // as paused.
    if (!CQVSObjectActionHandlers::LivingActor(caller)) {
        caller->SetLockOrientationToObject(kObjectActionsInvalid);
        return 0;
    }
    caller->m_bDialogPaused = 1;
    if (CQVSCreature* creature = caller->AsQVSCreature()) {
        // Only the conversation bit is added; other locked activities keep theirs.
        creature->m_nLockedActivityFlags |= kObjectActionsActivityConversation;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionResumeConversation(int, int) {
    CQVSObject* caller = CallerObject();
    if (caller != nullptr && caller->m_bCommandable) {
        objactions::Params none;
        // Pausing works at once, but resuming waits its turn, so actions queued during the pause
        // are finished first.
        objactions::Back(caller, kActionResumeDialog, kObjectActionsNewGroup, none);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionInteractObject(int, int) {
    uint32_t id = kObjectActionsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSObject* target = ServerObject(m_pServerApp, id);
    // The target must exist and be a placeable before the use action is built; for doors the
    // command does nothing.
    if (caller != nullptr && caller->AsQVSCreature() != nullptr && target != nullptr &&
        target->AsQVSPlaceable() != nullptr) {
        CQVSObjectActionHandlers::AddUseObjectAction(caller, id);
    }
    return 0;
}

// 337 asks about a door, 546 about a placeable; a static one allows nothing.
int CQVVirtualMachineCommands::ExecuteCommandGetIsDoorActionPossible(int command, int) {
    uint32_t id = kObjectActionsInvalid;
    int32_t code = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&code)) {
        return kPopFailed;
    }
    CQVSObject* target = ServerObject(m_pServerApp, id);
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    LockView lock;
    // The order matters: the lock view has no values until ReadLock succeeds, so its static flag
    // may be read only after that. A door asked about with the placeable command fails in ReadLock
    // and answers 0.
    if (target == nullptr || creature == nullptr ||
        !ReadLock(target, command == kCommandPlaceableActionPossible, &lock) || lock.isStatic) {
        return PushInteger(0);
    }
    return PushInteger(DoorActionPossible(creature, lock, code) ? 1 : 0);
}

// 338 acts on a door (opening it), 547 on a placeable (using it); both go
// first in the caller's queue.
int CQVVirtualMachineCommands::ExecuteCommandDoDoorAction(int command, int) {
    uint32_t id = kObjectActionsInvalid;
    int32_t code = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&code)) {
        return kPopFailed;
    }
    CQVSObject* callerObject = ServerObject(m_pServerApp, m_oidObjectRunScript);
    CQVSCreature* creature = callerObject != nullptr ? callerObject->AsQVSCreature() : nullptr;
    CQVSObject* target = ServerObject(m_pServerApp, id);
    if (creature == nullptr || target == nullptr) {
        return 0;
    }
    const bool placeable = command == kCommandDoPlaceableAction;
    // The same unlock sequence then serves both kinds, ending in opening a door or using a
    // placeable.
    const uint32_t action = placeable ? objactions::ACTION_USE_OBJECT : objactions::ACTION_OPEN_DOOR;
    objactions::Params p;
    p.Object(id);
    switch (code) {
        case DOOR_OPEN:
            objactions::Front(creature, action, kObjectActionsNewGroup, p);
            break;
        case DOOR_UNLOCK:
            // Front insertion reverses the order: the open or use action goes in first, then the
            // unlock is put ahead of it, so the queue runs unlock and then open. The unlock joins
            // the current group, which keeps the two together as one unit.
            objactions::Front(creature, action, kObjectActionsNewGroup, p);
            objactions::Front(creature, objactions::ACTION_UNLOCK_OBJECT, kObjectActionsCurrentGroup, p);
            break;
        case DOOR_BASH:
            creature->AddAttackActions(id, 0, 0, 0, 0, 1, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
            break;
        case DOOR_IGNORE:
            // Nothing is queued in this case: the door's id is noted in the creature's pathfinding
            // data. A placeable is left as it is.
            if (!placeable && creature->m_pcPathfindInformation != nullptr) {
                creature->m_pcPathfindInformation->m_oidIgnoreStatic = id;
            }
            break;
        case DOOR_UNLOCK_POWER: {
            uint8_t classIndex = 0;
            // Supplies the class the power is cast from, the first with a use left. With none
            // left, or with a plot object, no spell is queued and the command still returns 0.
            if (!target->m_bPlotObject && ClassWithUsesLeft(creature, kPowerUnlock, &classIndex)) {
                creature->AddCastSpellActions(kPowerUnlock, classIndex, 0, 0, 0, target->m_vPosition, id, 0, 0, 1, 0,
                                              0, 0, -1, 255, 0);
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

// 483 unlocks, 484 locks, with the lock skill.
int CQVVirtualMachineCommands::ExecuteCommandActionLockActions(int command, int) {
    uint32_t id = kObjectActionsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller == nullptr) {
        return 0;
    }
    // Any command number other than 484 is handled as unlocking.
    if (command == kCommandLockObject) {
        CQVSObjectActionHandlers::AddLockObjectAction(caller, id);
    } else {
        CQVSObjectActionHandlers::AddUnlockObjectAction(caller, id, kObjectActionsInvalid, 0);
    }
    return 0;
}

// The value of the last reported action of the head group; scripts see
// 65534 for an empty queue and 65535 for nothing to report or no object.
int CQVVirtualMachineCommands::ExecuteCommandGetCurrentAction(int, int) {
    uint32_t id = kObjectActionsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, id);
    if (object == nullptr) {
        return PushInteger(kActionValueNone);
    }
    CQelLinkedListNode* pos = object->m_lQueuedActions.GetHeadPos();
    if (pos == nullptr) {
        return PushInteger(kActionValueEmptyQueue);
    }
    // The head's group number marks the limit of the search: actions of later groups are not
    // looked at, even if nothing in the head group can be reported.
    const uint16_t group = object->m_lQueuedActions.GetAtPos(pos)->m_nGroupActionId;
    uint16_t value = kActionValueNone;
    for (; pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = object->m_lQueuedActions.GetAtPos(pos);
        if (node->m_nGroupActionId != group) {
            break;
        }
        // Each reportable action overwrites the one before, so the last in the group wins. For a
        // reportable action followed by one that is not, the first one's value stands; with none
        // at all, 65535 is pushed.
        if (CQVSObject::GetAcceptableAction(node->m_nActionId)) {
            value = CQVSObject::GetAQActionIDByID(node->m_nActionId, 0);
        }
    }
    return PushInteger(value);
}

int CQVVirtualMachineCommands::ExecuteCommandActionBarkString(int, int) {
    int32_t stringRef = 0;
    if (!g_pVirtualMachine->StackPopInteger(&stringRef)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    // Barks are not queued while a conversation is running. The state is read when the command
    // runs, not when the bark is reached in the queue.
    if (!DialogActive() && caller != nullptr && caller->AsQVSCreature() != nullptr) {
        objactions::Params p;
        p.Int(stringRef);
        objactions::Back(caller, kActionBarkString, kObjectActionsNewGroup, p);
    }
    return 0;
}

// Spans beyond the range of a millisecond count are held at its largest.
int CQVVirtualMachineCommands::ExecuteCommandNoClicksFor(int, int) {
    float seconds = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&seconds)) {
        return kPushFailed;
    }
    // Zero, negative and invalid spans set nothing, so a script cannot end a running hold by
    // passing 0.
    if (seconds > 0.0f && g_cQVSDialogServices.MarkNoClickEvent != nullptr) {
        const float ms = seconds * 1000.0f;
        const float largest = 2147483520.0f;  // the largest float below 2^31
        // The comparison comes before the conversion because turning a float into an integer that
        // cannot hold it is undefined. 2.5 seconds gives 2500, while 3000000 seconds would give
        // 3000000000 and is held at 2147483520.
        g_cQVSDialogServices.MarkNoClickEvent(ms < largest ? static_cast<uint32_t>(ms)
                                                           : static_cast<uint32_t>(largest));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPlayOverlayAnimation(int, int) {
    uint32_t id = kObjectActionsInvalid;
    int32_t animation = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&animation)) {
        return kPopFailed;
    }
    // Only script number 123 leads to an overlay; for any other number the creature is not even
    // looked up.
    CQVSCreature* creature =
        animation == kOverlayScriptAnimation && m_pServerApp != nullptr && id != kObjectActionsInvalid
            ? m_pServerApp->GetCreatureByGameObjectID(id)
            : nullptr;
    CQVCCreature* twin = creature != nullptr ? creature->GetClientCreature() : nullptr;
    // The overlay is set on the client twin alone, and neither the queue nor the server creature's
    // animation is touched. A creature without a twin is passed over.
    if (twin != nullptr && g_cQVSClientTwinServices.SetOverlayAnimation != nullptr) {
        g_cQVSClientTwinServices.SetOverlayAnimation(twin, kOverlayAnimation);
    }
    return 0;
}
