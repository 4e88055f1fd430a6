#pragma once
#include <vector>

#include "CQVCObject.h"
#include "Vector.h"

// The client twin of a trigger (object type 7): a trap with its model, or
// an outline on the ground (an area transition or another trigger), with
// the flags, cursor and texts the object stream gives it. The outline's
// drawing comes with the trigger's own code; here the trigger keeps its
// points, whether it is on the area's list of shown triggers and whether it
// is displayed.
class CQVCTrigger : public CQVCObject {
public:
    static constexpr uint8_t kNoTrapType = 255;

    explicit CQVCTrigger(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_TRIGGER, id) {}
    ~CQVCTrigger() override;

    CQVCTrigger* AsQVCTrigger() override { return this; }

    void AIUpdate() override {}
    // Makes the trigger's wrapper and loads the model into it; 0 when the
    // model cannot be had.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    CQelString GetName() override { return m_sName; }
    int IsHostile() override { return m_bHostile; }

    // The "CursorID" of the "cursors" row; a missing cell leaves the
    // cursor as it was.
    void SetCursor(uint8_t row);
    // Puts the trigger on its area's list of shown triggers with the list
    // number (2 area transitions, 1 others), or takes it off.
    void AddToRenderList(int list);
    void RemoveFromRenderList();
    void DisplayTrigger(int show);
    void SpecialDisplayTrigger(int show) { m_bSpecialDisplay = show; }
    // The outline's colour follows the displayed and hostile flags once the
    // outline is drawn; nothing to recolour yet.
    void UpdateTriggerColor() {}
    // A zero-filled outline of count points.
    void SetPointCount(int count) { m_aPoints.assign(count > 0 ? count : 0, Vector()); }
    int GetPointCount() const { return static_cast<int>(m_aPoints.size()); }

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
};

// The renderer's trigger display switch for testers: every trigger's
// outline is shown while set; 0 unless a debugging tool sets it.
extern int RenderQATriggers;
