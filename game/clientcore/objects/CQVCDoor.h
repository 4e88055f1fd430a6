#pragma once
#include "CQVCObject.h"

// The client twin of a door (object type 10): its model, open state and the
// flags and texts the object stream gives it. Its animations, menus and
// sounds come with the door's own code.
class CQVCDoor : public CQVCObject {
public:
    explicit CQVCDoor(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_DOOR, id) {}
    ~CQVCDoor() override { CQVCDoor::UnloadModel(); }

    CQVCDoor* AsQVCDoor() override { return this; }

    void AIUpdate() override {}
    // Makes the door's wrapper and loads the model into it; 0 when the
    // model cannot be had (the wrapper stays).
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    CQelString GetName() override { return m_sName; }
    // 0 closed, 1 open one way, 2 open the other way, 3 destroyed.
    void SetState(uint8_t state) { m_nState = state; }
    // Plays the animation without the side effects of opening or closing.
    int SetAnimationWithoutTrigger(uint16_t animation) { return CQVCObject::SetAnimation(animation, 0, 0); }
    void SetIsAreaTransition(int on) { m_bAreaTransition = on; }

    uint8_t m_nState = 0;
    int32_t m_bStatic = 0;
    // Row of "DoorTypes", 0 for none; row of "GenericDoors".
    uint8_t m_nAppearance = 0;
    uint8_t m_nGenericType = 0;
    CQelString m_sName;
    int32_t m_bLocked = 0;
    int32_t m_bLockable = 0;
    int32_t m_bPlot = 0;
    int32_t m_bNotBlastable = 0;
    int32_t m_bHostile = 0;
    int32_t m_bTrapVisible = 0;
    int32_t m_bAreaTransition = 0;
    CQelString m_sTransitionDestination;
};
