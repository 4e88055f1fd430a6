#pragma once
// Helpers shared by the action-handler files: object lookup, world time,
// building parameter lists and queuing, posting events, feedback.
#include <cstdint>

#include "CQVSObject.h"
#include "CQVSObjectActionNode.h"
#include "CServerAIMaster.h"

class CWorldTimer;

namespace objactions {

enum ActionType : uint32_t {
    ACTION_MOVE_TO_POINT = 1,
    ACTION_PLAY_ANIMATION = 6,
    ACTION_CHECK_MOVE_TO_OBJECT_RADIUS = 17,
    ACTION_CHANGE_FACING_OBJECT = 19,
    ACTION_DIALOG_OBJECT = 24,
    ACTION_OPEN_DOOR = 20,
    ACTION_CLOSE_DOOR = 21,
    ACTION_WAIT = 30,
    ACTION_GIVE_ITEM = 34,
    ACTION_UNLOCK_OBJECT = 38,
    ACTION_LOCK_OBJECT = 39,
    ACTION_USE_OBJECT = 40,
    ACTION_CHANGE_FACING_POINT = 49,
    ACTION_DOOR_BLADE = 67
};
const uint16_t kNewGroup = 0xFFFF;
const uint16_t kCurrentGroup = 0xFFFE;

// Up to 13 parameters of 32 bits (integers, floats, object ids).
struct Params {
    uint32_t types[CQVSObjectActionNode::MAX_PARAMETERS] = {};
    void* values[CQVSObjectActionNode::MAX_PARAMETERS] = {};
    int32_t storage[CQVSObjectActionNode::MAX_PARAMETERS] = {};
    int count = 0;
    void Int(int32_t v);
    void Float(float v);
    void Object(uint64_t id);
    void Add(uint32_t type, const void* value);
    Params() = default;
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;
};

CGameObject* Find(uint64_t id);
CQVSObject* FindServerObject(uint64_t id);
CWorldTimer* Timer(CQVSObject* object);
void Now(CQVSObject* object, uint32_t* day, uint32_t* time);
// World time since (day, time) in milliseconds; 0 without a timer.
uint64_t ElapsedMs(CQVSObject* object, uint32_t sinceDay, uint32_t sinceTime);
void Front(CQVSObject* object, uint32_t type, uint16_t group, const Params& p);
void Back(CQVSObject* object, uint32_t type, uint16_t group, const Params& p);
// Puts a copy of the node (its type and 32-bit or string parameters) at the front.
void FrontAgain(CQVSObject* object, CQVSObjectActionNode* node, uint16_t group);
void SetInt(CQVSObjectActionNode* node, int index, int32_t value);
// The data is owned by the event queue from the call on.
void Post(uint32_t delayMs, uint64_t caller, uint64_t target, uint32_t kind, void* data);
int IsCreature(CQVSObject* object);
int IsPartyMember(CQVSObject* object);
// Feedback message to a creature, with object 0 when given.
void Feedback(CQVSObject* creature, int type, uint64_t object0);

}  // namespace objactions
