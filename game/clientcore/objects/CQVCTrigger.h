#pragma once
#include <vector>

#include "CQVCObject.h"
#include "CQVGuiInterfaceAction.h"
#include "CQelArrayList.h"
#include "Vector.h"

class PartTrigger;

// The client twin of a trigger (object type 7): a trap (a mine) with its
// model, which can be disarmed, recovered or hit with Psi powers and goes
// with an animation; or an outline on the ground, drawn while it is an area
// transition (or while the renderer's trigger display switch is on), which
// offers itself as the area-transition candidate when the player faces it.
class CQVCTrigger : public CQVCObject {
public:
    static constexpr uint8_t kNoTrapType = 255;
    // Milliseconds a trigger stays after its closing animation.
    static constexpr uint32_t kDeletionDelay = 500;

    explicit CQVCTrigger(uint64_t id = INVALID_OBJECT_ID);
    ~CQVCTrigger() override;

    CQVCTrigger* AsQVCTrigger() override { return this; }
    CQelString GetName() override { return m_sName; }
    int IsHostile() override { return m_bHostile; }
    int GetReticlePoint(Vector& point) override;

    void AIUpdate() override;
    // Makes the trigger's wrapper and loads the model into it; 0 when the
    // model cannot be had.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    // Queues the animation for its length at speed 1.
    void AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) override;

    // The "CursorID" of the "cursors" row; a missing cell leaves the
    // cursor as it was.
    void SetCursor(uint8_t row);
    // Puts the trigger on its area's list of shown triggers with the list
    // number (2 area transitions, 1 others) and draws its outline, or takes
    // it off and out of the scene.
    void AddToRenderList(int list);
    void RemoveFromRenderList();
    void DisplayTrigger(int show);
    // The outline for the renderer's trigger display switch.
    void SpecialDisplayTrigger(int show);
    // The outline's colour and strength by kind and display; nothing for a
    // mine.
    void UpdateTriggerColor();
    // The position becomes the centre of the points' box; a trigger without
    // points keeps its position.
    void UpdatePosition();
    // 1 with the screen point of the points' centre in front of the
    // camera, 2 behind it, 0 without a camera or points.
    int GetCenter(Vector& point);
    // The first edge the segment crosses, in point order: 1 with (x, y, 0)
    // of the crossing; 0 without an area or points.
    int LineSegmentIntersectTrigger(const Vector& a, const Vector& b, Vector* hit);
    void AnimationUpdate();
    void UpdateAreaTransitionDisplay();
    CQVSObject* GetServerTrigger();

    // A zero-filled outline of count points.
    void SetPointCount(int count) { m_aPoints.assign(count > 0 ? count : 0, Vector()); }
    int GetPointCount() const { return static_cast<int>(m_aPoints.size()); }

    // Menus: kind 0 disable, 1 recover, 2 Psi powers on the mine.
    void GetTargetActions(CQVCCreature* actor, int kind, CQelArrayList<CQVGuiInterfaceAction>& list);
    void GetMinePsiPowers(CQVCCreature* actor, int spell, CQelArrayList<CQVGuiInterfaceAction>& list);
    // The mine class of a trap type: 0, 1, 2, or -1 for none.
    static int GetMineClass(int trapType);
    // Handlers. A Psi power on the mine puts the actor into combat mode
    // and, for an actor of a Psi class, is cast at the trigger with that
    // class (its tutorial first).
    void MenuActionMinePsiPower(uint32_t actionId, CQVCCreature* actor);
    void ActionMenuDisableMine(uint32_t actionId, CQVCCreature* actor);
    void ActionMenuRecoverMine(uint32_t actionId, CQVCCreature* actor);

    CQelString m_sName;
    int32_t m_bTrap = 0;
    int32_t m_bAreaTransition = 0;
    uint8_t m_nTrapType = kNoTrapType;
    int32_t m_bHostile = 0;
    int32_t m_nCursor = 0;
    float m_fHighlightHeight = 0.0f;
    std::vector<Vector> m_aPoints;
    CQelString m_sTransitionDestination;
    // 0 while not on the area's list, else its list number.
    int32_t m_nRenderList = 0;
    int32_t m_bDisplayed = 0;
    int32_t m_bSpecialDisplay = 0;
    // Owned; kept (out of the scene) while the trigger is off the list.
    PartTrigger* m_pOutline = nullptr;
    // Milliseconds from the end of the closing animation to the deletion.
    uint32_t m_nDeletionCountdown = 0;

private:
    int GetBox(Vector& low, Vector& high) const;
    void ApplyHighlight(const Vector& colour, float strength);
    int ClassKnowsSpell(CQVCCreature* actor, int spell);
};

// The renderer's trigger display switch for testers: every trigger's
// outline is shown while set; 0 unless a debugging tool sets it.
extern int RenderQATriggers;
