#pragma once
#include "CQVCObject.h"
#include "CQVGuiInterfaceAction.h"
#include "CQelArrayList.h"

class CQVSObject;

// The client twin of a door (object type 10): its model in one of four
// states with the open, close and destroy sounds, the actions the player
// can take on it, the area-transition offer of an open transition door and
// the model's door-movement events handed back to the server door.
class CQVCDoor : public CQVCObject {
public:
    static constexpr uint16_t kClosed = 10022;
    static constexpr uint16_t kOpenFirst = 10050;
    static constexpr uint16_t kOpenSecond = 10051;
    static constexpr uint16_t kDestroyed = 10072;
    static constexpr uint16_t kOpenRequest = 10021;

    explicit CQVCDoor(uint64_t id = INVALID_OBJECT_ID);
    ~CQVCDoor() override { CQVCDoor::UnloadModel(); }

    CQVCDoor* AsQVCDoor() override { return this; }
    CQelString GetName() override { return m_sName; }

    void AIUpdate() override;
    // Makes the door's wrapper (with the destroyed model choice) and loads
    // the model into it; 0 when the model cannot be had. The loaded model
    // reports its events to MoveNextDoorState.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    // Queues the animation for its length at the door's speed.
    void AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) override;

    // 0 closed, 1 open one way, 2 open the other way, 3 destroyed; the
    // model takes part in hit checks only while closed.
    void SetState(uint8_t state);
    // Plays the animation at once, without the queue and its sounds.
    int SetAnimationWithoutTrigger(uint16_t animation);
    // A door that leads nowhere loses its model's "trans" part.
    void SetIsAreaTransition(int on);
    void HilightDoor(int) {}
    void AnimationUpdate();
    void UpdateAreaTransitionDisplay();
    // The sound of a state-change animation (329, 334 to 337); empty for
    // others or when the tables name none.
    CResRef GetStateSound(uint16_t animation);
    // The sound of the door's kind when a locked door is tried; empty when
    // the tables name none.
    CResRef GetLockedSound();
    CQVSObject* GetServerDoor();

    // Menus: kind 0 blade cut or bash, 1 security, 2 mines.
    void GetTargetActions(CQVCCreature* actor, int kind, CQelArrayList<CQVGuiInterfaceAction>& list);
    void GetUseItems(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list);
    void GetDoorInterfaceMines(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list);
    // Handlers.
    void ToggleDoorState(uint32_t actionId, CQVCCreature* actor);
    void DoorBlade(uint32_t actionId, CQVCCreature* actor);
    void MenuActionSecurity(uint32_t actionId, CQVCCreature* actor);
    void MenuActionSetDoorMine(uint32_t actionId, CQVCCreature* actor);
    void MenuActionBash(uint32_t actionId, CQVCCreature* actor);

    CQelString m_sName;
    int32_t m_bPlot = 0;
    int32_t m_bNotBlastable = 0;
    int32_t m_bLocked = 0;
    int32_t m_bLockable = 0;
    int32_t m_bTrapVisible = 0;
    int32_t m_bHostile = 0;
    int32_t m_nDestroyedModelChoice = 1;
    uint8_t m_nState = 0;
    int32_t m_bHighlightShown = 0;
    // Row of "DoorTypes", 0 for a generic door; row of "GenericDoors".
    uint8_t m_nAppearance = 255;
    uint8_t m_nGenericType = 255;
    int32_t m_bAreaTransition = 0;
    CResRef m_cModelName;
    int32_t m_bStatic = 0;
    CQelString m_sTransitionDestination;

private:
    CResRef KindSound(const char* column);
    int IsOpen() const { return m_nCurrentAnimation == kOpenFirst || m_nCurrentAnimation == kOpenSecond; }
    int CarriesDoorBlade(CQVCCreature* actor);
    void ApplyHitCheck();
};

// The door model's event callback: "door", "doneopening" and "doneclosing"
// (any case) move the server door on.
void MoveNextDoorState(COzmObject* model, const char* event, void* door);
