// The object base's own action handlers: animations, waiting, conversation
// pauses, items and script commands.
#include "CQVSObjectActionHandlers.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "CGameObjectArray.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CWorldTimer.h"

// Implements the action handlers an object runs from its queue, with the helpers that look objects
// up, measure world time and build queued nodes. Install enters the handlers by action type; each
// then takes the object and its node and answers in progress, complete or failed. State that must
// survive between runs sits in the node's parameters, in the object's time fields or in a flag map
// keyed by object id. Other subsystems are reached through this table of function pointers, which
// starts all null, so each pointer is tested before it is called.
CQVSObjectActionHandlers::Calls CQVSObjectActionHandlers::s_cCalls = {};

namespace objactions {

// Gives null alike when the lookup call is not installed, when there is no object table and when
// the id is not in it, so callers need a single test.
CGameObject* Find(uint64_t id) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    CGameObjectArray* table = calls.GetObjectArray ? calls.GetObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

// Also null for an object that exists but is not a server object.
CQVSObject* FindServerObject(uint64_t id) {
    CGameObject* object = Find(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

CWorldTimer* Timer(CQVSObject* object) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    return calls.GetActiveTimer ? calls.GetActiveTimer(object->m_idSelf) : nullptr;
}

// Without a timer both outputs are written as 0 rather than left unset.
void Now(CQVSObject* object, uint32_t* day, uint32_t* time) {
    unsigned d = 0;
    unsigned t = 0;
    if (CWorldTimer* timer = Timer(object)) {
        timer->GetWorldTime(&d, &t);
    }
    *day = d;
    *time = t;
}

// Milliseconds of the object's own world time since the given moment. A missing timer or a failed
// subtraction counts as no time passed, so a handler waiting on it stays in progress.
uint64_t ElapsedMs(CQVSObject* object, uint32_t sinceDay, uint32_t sinceTime) {
    CWorldTimer* timer = Timer(object);
    if (timer == nullptr) {
        return 0;
    }
    uint32_t day = 0;
    uint32_t time = 0;
    Now(object, &day, &time);
    unsigned days = 0;
    unsigned ms = 0;
    if (timer->SubtractWorldTimes(day, time, sinceDay, sinceTime, &days, &ms) != 0) {
        return 0;
    }
    // Widened before multiplying so that many days cannot overflow 32 bits. With a day length of
    // 2,000,000 ms, 1 day and 500 ms give 2,000,500.
    return static_cast<uint64_t>(days) * timer->m_nDayLengthMs + ms;
}

void Params::Int(int32_t v) {
    Add(CQVSObjectActionNode::PARAMETER_INTEGER, &v);
}

void Params::Float(float v) {
    Add(CQVSObjectActionNode::PARAMETER_FLOAT, &v);
}

void Params::Object(uint64_t id) {
    int32_t v = static_cast<int32_t>(id);
    Add(CQVSObjectActionNode::PARAMETER_OBJECT, &v);
}

// Stores the four raw bytes, so a float keeps its bit pattern: 1.0f is held as 0x3F800000. The
// value pointers lead into this object's own storage, so it must outlive the call that queues it.
// Parameters beyond MAX_PARAMETERS are silently dropped.
void Params::Add(uint32_t type, const void* value) {
    if (count < CQVSObjectActionNode::MAX_PARAMETERS) {
        types[count] = type;
        std::memcpy(&storage[count], value, sizeof(int32_t));
        values[count] = &storage[count];
        ++count;
    }
}

void Front(CQVSObject* object, uint32_t type, uint16_t group, const Params& p) {
    object->AddActionToFront(type, group, p.types, p.values, p.count);
}

void Back(CQVSObject* object, uint32_t type, uint16_t group, const Params& p) {
    object->AddAction(type, group, p.types, p.values, p.count);
}

// Queues a fresh copy of the node at the head of the queue under the given group, with the
// parameters in the same order and with the values they hold now, including any changed while it
// ran.
void FrontAgain(CQVSObject* object, CQVSObjectActionNode* node, uint16_t group) {
    Params p;
    for (int i = 0; i < node->m_nNumParams; ++i) {
        if (node->m_nParamType[i] == CQVSObjectActionNode::PARAMETER_STRING) {
            // The node's own string; the new node takes a copy.
            p.types[i] = node->m_nParamType[i];
            p.values[i] = reinterpret_cast<CQelString*>(node->m_pParameter[i]);
            // This branch bypasses Add, so the count is moved on by hand; otherwise the next Add
            // would overwrite the string's slot.
            p.count = i + 1;
            continue;
        }
        int32_t v = node->GetInteger(i);
        p.Add(node->m_nParamType[i], &v);
    }
    Front(object, node->m_nActionId, group, p);
}

// Handlers use this to keep progress in their own node. An index past the node's parameter count
// is ignored, so a node queued with fewer parameters is not written beyond them.
void SetInt(CQVSObjectActionNode* node, int index, int32_t value) {
    if (index < node->m_nNumParams) {
        node->m_pParameter[index] = value;
    }
}

void Post(uint32_t delayMs, uint64_t caller, uint64_t target, uint32_t kind, void* data) {
    CQVSObject::PostAIEvent(delayMs, caller, target, kind, data);
}

// Accepts null, so the result of a failed lookup can be passed straight in.
int IsCreature(CQVSObject* object) {
    return object != nullptr && object->AsQVSCreature() != nullptr;
}

int IsPartyMember(CQVSObject* object) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    return IsCreature(object) && calls.IsPartyMember && calls.IsPartyMember(object);
}

// Does nothing for a non-creature. An invalid object id leaves object slot 0 of the message unset.
void Feedback(CQVSObject* creature, int type, uint64_t object0) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    if (IsCreature(creature) && calls.SendFeedbackMessage) {
        CQVSObject::Feedback data;
        if (object0 != CGameObject::INVALID_OBJECT_ID) {
            data.SetObject(0, object0);
        }
        calls.SendFeedbackMessage(creature, type, data);
    }
}

}  // namespace objactions

using namespace objactions;

namespace {

const int kSoundPriorityGroup = 22;
const int32_t kAnimationCreatureDefault = 10001;

struct AnimationSound {
    int32_t animation;
    int32_t delayMs;  // -1: no sound
    const char* sound;
};

// Work animations of the player's creature that play a GUI sound partway.
const AnimationSound kAnimationSounds[] = {
    {10128, 250, "gui_lockpick"},   {10131, 250, "gui_lockpick"},   {10132, 750, "gui_minedisarm"},
    {10134, 750, "gui_minedisarm"}, {10135, 750, "gui_minedisarm"}, {10140, 750, "gui_minearm"},
    {10141, 750, "gui_minedisarm"}, {10429, 0, "gui_doorblade"},
};

const AnimationSound* SoundOf(int32_t animation) {
    for (const AnimationSound& entry : kAnimationSounds) {
        if (entry.animation == animation) {
            return &entry;
        }
    }
    return nullptr;
}

// Built on first use, so it does not depend on the order in which static objects are constructed.
std::unordered_map<uint64_t, uint8_t>& ActorFlags() {
    static std::unordered_map<uint64_t, uint8_t> s_flags;
    return s_flags;
}

// Drops queued repeats of a long loop from the head until the first node that differs in action,
// animation or speed. For a queue A, A, B, A the first two go and the last A stays, because B
// stops the scan. The speeds are compared exactly.
void CollapseLongLoops(CQVSObject* object, int32_t animation, float speed) {
    while (CQVSObjectActionNode* next =
               object->m_lQueuedActions.GetAtPos(object->m_lQueuedActions.GetHeadPos())) {
        if (next->m_nActionId != ACTION_PLAY_ANIMATION || next->GetInteger(0) != animation ||
            next->GetFloat(1) != speed) {
            break;
        }
        delete object->m_lQueuedActions.RemoveHead();
    }
}

}  // namespace

// True when at least one bit of the mask is set. It uses find rather than indexing, so asking
// about an unknown actor adds no entry.
int CQVSObjectActionHandlers::GetActorFlag(uint64_t id, uint8_t flag) {
    auto it = ActorFlags().find(id);
    return it != ActorFlags().end() && (it->second & flag) != 0;
}

void CQVSObjectActionHandlers::SetActorFlag(uint64_t id, uint8_t flag, int on) {
    uint8_t& bits = ActorFlags()[id];
    bits = on ? (bits | flag) : (bits & ~flag);
    // An actor with no flags left is removed, so the map holds only actors with something set.
    // Clearing 1 from 3 leaves 2; clearing 2 as well erases the entry.
    if (bits == 0) {
        ActorFlags().erase(id);
    }
}

void CQVSObjectActionHandlers::ForgetActor(uint64_t id) {
    ActorFlags().erase(id);
}

// A creature outside the party with no hit points still passes as long as GetDead is not 1; the
// hit point test applies to party members alone.
int CQVSObjectActionHandlers::LivingActor(CQVSObject* object) {
    if (object->GetDead() == 1) {
        return 0;
    }
    return !(IsPartyMember(object) && object->GetCurrentHitPoints(0) < 1);
}

void CQVSObjectActionHandlers::Install() {
    struct Entry {
        uint32_t type;
        CQVSObject::ActionHandler handler;
    };
    static const Entry kTable[] = {
        {ACTION_PLAY_ANIMATION, &AIActionPlayAnimation},
        {ACTION_OPEN_DOOR, &AIActionOpenDoor},
        {ACTION_CLOSE_DOOR, &AIActionCloseDoor},
        {ACTION_WAIT, &AIActionWait},
        {31, &AIActionPauseDialog},
        {32, &AIActionResumeDialog},
        {ACTION_GIVE_ITEM, &AIActionGiveItem},
        {35, &AIActionTakeItem},
        {37, &AIActionDoCommand},
        {ACTION_UNLOCK_OBJECT, &AIActionUnlockObject},
        {ACTION_LOCK_OBJECT, &AIActionLockObject},
        {47, &AIActionSetCommandable},
        {ACTION_DOOR_BLADE, &AIActionDoorBlade},
        {14, &AIActionSpeak},
        {71, &AIActionSwitchWeapons},
        {62, &AIActionBarkString},
        {ACTION_DIALOG_OBJECT, &AIActionDialogObject},
        {23, &AIActionPlaySound},
        {ACTION_USE_OBJECT, &AIActionUseObject},
        {33, &AIActionSpeakStrRef},
    };
    for (const Entry& entry : kTable) {
        CQVSObject::SetActionHandler(entry.type, entry.handler);
    }
}

// Parameters: 0 animation, 1 speed, 2 duration in seconds, 3 first-run mark, 4 sound done, 5 sound
// delay in ms. The handler runs repeatedly and compares the time since its first run with the
// computed length.
int CQVSObjectActionHandlers::AIActionPlayAnimation(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    int32_t animation = node->GetInteger(0);
    float speed = node->GetFloat(1);
    float duration = node->GetFloat(2);
    // The first run stamps the start time into the object's creation fields and clears the mark.
    // Were the mark left at 1, each run would restart the clock and the action would not end.
    if (node->GetInteger(3) == 1) {
        Now(object, &object->m_nCreationDay, &object->m_nCreationTime);
        SetInt(node, 3, 0);
        if (s_cCalls.IsPlayerCreature && s_cCalls.IsPlayerCreature(object)) {
            const AnimationSound* sound = SoundOf(animation);
            SetInt(node, 5, sound != nullptr ? sound->delayMs : 0);
            // An animation without a sound is marked as already played, which makes the check
            // further down skip it.
            SetInt(node, 4, sound != nullptr ? 0 : 1);
        }
    }
    uint64_t elapsed = ElapsedMs(object, object->m_nCreationDay, object->m_nCreationTime);
    if (duration >= 30.0f) {
        CollapseLongLoops(object, animation, speed);
    }
    int fireAndForget = 0;
    int length =
        s_cCalls.GetAnimationLength ? s_cCalls.GetAnimationLength(object, animation, &fireAndForget) : -1;
    // No known length falls back to one second and lets the duration apply. A length of 0 also
    // becomes one second but keeps the fire-and-forget answer.
    if (length < 0) {
        length = 1000;
        fireAndForget = 0;
    } else if (length == 0) {
        length = 1000;
    }
    float lengthMs = static_cast<float>(length);
    if (speed != 0.0f) {
        // The absolute value lets reversed playback count too: 1000 ms at speed -2 lasts 500 ms.
        lengthMs /= std::fabs(speed);
    }
    // A requested duration replaces the length and ignores speed, so 2.5 gives 2500 ms.
    // Fire-and-forget animations keep their natural length.
    if (duration > 0.0f && !fireAndForget) {
        lengthMs = duration * 1000.0f;
    }
    // Plays at the first run at or past the delay, and parameter 4 then prevents a repeat. For
    // animation 10128, a run at 200 ms plays nothing and one at 260 ms plays the sound. Standing
    // before the completion test, it still fires when one long step passes both the delay and the
    // end.
    if (node->GetInteger(4) == 0 && elapsed >= static_cast<uint64_t>(std::max(node->GetInteger(5), 0))) {
        SetInt(node, 4, 1);
        const AnimationSound* sound = SoundOf(animation);
        if (sound != nullptr && s_cCalls.PlayOneShotSound) {
            s_cCalls.PlayOneShotSound(sound->sound, kSoundPriorityGroup);
        }
    }
    if (elapsed < static_cast<uint32_t>(lengthMs)) {
        object->m_fAnimationSpeed = speed;
        object->SetAnimation(animation);
        return CQVSObject::ACTION_IN_PROGRESS;
    }
    // Only creatures go back to the default animation at normal speed; other objects keep the last
    // one set.
    if (IsCreature(object)) {
        object->m_fAnimationSpeed = 1.0f;
        object->SetAnimation(kAnimationCreatureDefault);
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Counts from the action start time kept on the object. With parameter 0 at 1.5 the limit is 1500
// ms: 1499 is still in progress, 1500 completes. The comparison is signed, so a zero or negative
// wait completes at once.
int CQVSObjectActionHandlers::AIActionWait(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    uint64_t elapsed = ElapsedMs(object, object->m_nActionStartDay, object->m_nActionStartTime);
    int32_t limit = static_cast<int32_t>(node->GetFloat(0) * 1000.0f);
    return static_cast<int64_t>(elapsed) < limit ? CQVSObject::ACTION_IN_PROGRESS
                                                 : CQVSObject::ACTION_COMPLETE;
}

// A dead actor also lets go of its orientation lock, so it does not stay turned toward a
// conversation partner.
int CQVSObjectActionHandlers::AIActionPauseDialog(CQVSObject* object, CQVSObjectActionNode*) {
    if (!LivingActor(object)) {
        object->SetLockOrientationToObject(CGameObject::INVALID_OBJECT_ID);
        return CQVSObject::ACTION_FAILED;
    }
    // The creature's conversation flags belong to the creature subsystem.
    object->m_bDialogPaused = 1;
    return CQVSObject::ACTION_COMPLETE;
}

int CQVSObjectActionHandlers::AIActionResumeDialog(CQVSObject* object, CQVSObjectActionNode*) {
    if (!LivingActor(object)) {
        object->SetLockOrientationToObject(CGameObject::INVALID_OBJECT_ID);
        return CQVSObject::ACTION_FAILED;
    }
    object->m_bDialogPaused = 0;
    if (IsCreature(object)) {
        if (s_cCalls.ActivityManager) {
            s_cCalls.ActivityManager(object, 2);
        }
        if (s_cCalls.SetActivity) {
            s_cCalls.SetActivity(object, 1);
        }
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Parameter 0 holds a script situation pointer. The type is checked before it is run, so a
// parameter of another type is not treated as one. If the actor is dead, the situation stays with
// the node.
int CQVSObjectActionHandlers::AIActionDoCommand(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    void* situation = reinterpret_cast<void*>(node->m_pParameter[0]);
    if (s_cCalls.RunScriptSituation &&
        node->m_nParamType[0] == CQVSObjectActionNode::PARAMETER_SCRIPT_SITUATION) {
        s_cCalls.RunScriptSituation(situation, object->m_idSelf);
        // Disposed of by the script machine, so no longer the node's.
        node->m_pParameter[0] = 0;
    }
    return CQVSObject::ACTION_COMPLETE;
}

int CQVSObjectActionHandlers::AIActionSetCommandable(CQVSObject* object, CQVSObjectActionNode* node) {
    if (!LivingActor(object)) {
        return CQVSObject::ACTION_FAILED;
    }
    object->m_bCommandable = node->GetInteger(0);
    return CQVSObject::ACTION_COMPLETE;
}

namespace {

// Players hear an object's sound within this range (squared metres).
const float kMaxChatTalkDistanceSquared = 1000.0f * 1000.0f;
const int kMaxPlayers = 64;

// Goes through GetCalls because the call table is private to the class and this is a free
// function. Objects that are not creatures have no activity to change.
void BeginSpeaking(CQVSObject* object) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    if (IsCreature(object)) {
        if (calls.ActivityManager) {
            calls.ActivityManager(object, 2);
        }
        if (calls.SetActivity) {
            calls.SetActivity(object, 1);
        }
    }
}

}  // namespace

// Has no living check, so a dead object can still speak. Parameter 0 is the text, 1 the volume; a
// null text is sent as an empty line.
int CQVSObjectActionHandlers::AIActionSpeak(CQVSObject* object, CQVSObjectActionNode* node) {
    BeginSpeaking(object);
    if (s_cCalls.SendChatMessage) {
        const char* text = node->GetString(0);
        s_cCalls.SendChatMessage(node->GetInteger(1), object->m_idSelf,
                                 CQelString(text != nullptr ? text : ""));
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Here parameter 0 is the string reference, and only the low byte of parameter 1 is used as the
// volume: 0x102 is sent as 2.
int CQVSObjectActionHandlers::AIActionSpeakStrRef(CQVSObject* object, CQVSObjectActionNode* node) {
    BeginSpeaking(object);
    if (s_cCalls.SendChatStrRefMessage) {
        s_cCalls.SendChatStrRefMessage(node->GetInteger(1) & 0xFF, object->m_idSelf,
                                       static_cast<uint32_t>(node->GetInteger(0)));
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Sends the sound separately to each player creature that is in the object's area and within
// range. With nothing to send or no way to send it, the action still completes, so the queue moves
// on.
int CQVSObjectActionHandlers::AIActionPlaySound(CQVSObject* object, CQVSObjectActionNode* node) {
    const CQVSObject::ServerCalls& server = CQVSObject::GetServerCalls();
    const char* sound = node->GetString(0);
    if (!server.GetPlayerCreatures || !s_cCalls.SendPlaySound || sound == nullptr) {
        return CQVSObject::ACTION_COMPLETE;
    }
    CQVSObject* players[kMaxPlayers];
    int count = server.GetPlayerCreatures(players, kMaxPlayers);
    // The second bound keeps the loop inside the array should the reported count exceed its size.
    for (int i = 0; i < count && i < kMaxPlayers; ++i) {
        CQVSObject* player = players[i];
        if (player == nullptr || player->GetAreaId() != object->GetAreaId()) {
            continue;
        }
        Vector d = player->m_vPosition - object->m_vPosition;
        // Comparing squares avoids a square root, and the limit itself is included: an offset of
        // (600, 800, 0) gives 1,000,000 and is still heard.
        if (d.x * d.x + d.y * d.y + d.z * d.z <= kMaxChatTalkDistanceSquared) {
            s_cCalls.SendPlaySound(player, object->m_idSelf, CQelString(sound));
        }
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Takes over the situation in either case: an object that is not commandable has it deleted and
// gets 0, otherwise it travels in the queued node and the result is 1. The caller must not use or
// free it afterwards.
int CQVSObjectActionHandlers::AddDoCommandAction(CQVSObject* object, void* situation) {
    if (!object->m_bCommandable) {
        if (s_cCalls.DeleteScriptSituation) {
            s_cCalls.DeleteScriptSituation(situation);
        }
        return 0;
    }
    const uint32_t types[1] = {CQVSObjectActionNode::PARAMETER_SCRIPT_SITUATION};
    void* values[1] = {situation};
    object->AddAction(37, kNewGroup, types, values, 1);
    return 1;
}
