#pragma once
#include <cstdint>

#include "CQVSObject.h"

// A placeable (object type 9). Only its faction is here yet; its template,
// update and events come with the placed objects. Game thread only.
class CQVSPlaceable : public CQVSObject {
public:
    explicit CQVSPlaceable(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSPlaceable() override;

    CQVSPlaceable* AsQVSPlaceable() override { return this; }

    // Nothing yet.
    void AIUpdate() override;
    // Frees the event's data; no event has an effect yet.
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;

    int32_t m_nFactionId;
};
