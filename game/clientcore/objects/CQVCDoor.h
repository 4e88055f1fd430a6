#pragma once
#include "CQVCObject.h"

// The client twin of a door (object type 10). So far the open state the
// object stream sets; its model, animations and flags come with the door's
// own code.
class CQVCDoor : public CQVCObject {
public:
    explicit CQVCDoor(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_DOOR, id) {}

    CQVCDoor* AsQVCDoor() override { return this; }

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
    // 0 closed, 1 open one way, 2 open the other way, 3 destroyed.
    void SetState(uint8_t state) { m_nState = state; }

    uint8_t m_nState = 0;
};
