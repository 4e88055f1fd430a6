#pragma once
#include <cstdint>

#include "CQVSObject.h"

// The server creature (object type 5). Only what the AI pass uses is here
// yet; its update, events and walking come with the creature subsystem.
class CQVSCreature : public CQVSObject {
public:
    static const uint8_t kObjectType = 5;

    explicit CQVSCreature(uint64_t id = 0x7F000000);
    ~CQVSCreature() override;

    CQVSCreature* AsQVSCreature() override { return this; }

    // Nothing yet.
    void AIUpdate() override;
    // Frees the event's data; no event has an effect yet.
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    // Advances a walk by the time since the last call; an action result
    // (ACTION_COMPLETE when the walk ended). ACTION_IN_PROGRESS until walking exists.
    virtual int WalkUpdateLocation_QuickWalk(int flag);

    // 1, 2, 4, 5 or 6; 4 to 6 are walking states the quick walk advances.
    int32_t m_nMovementState;
};
