#pragma once
#include "CQVCAnimBasePlaceable.h"
#include "CQVCObject.h"

// The client twin of a placeable (object type 9). So far its appearance row
// and the flags the area sets for a static placeable, over the placeable's
// wrapper with no model loaded; its model, light and animations come with
// the placeable's own code.
class CQVCPlaceable : public CQVCObject {
public:
    explicit CQVCPlaceable(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_PLACEABLE, id) {
        m_pAnimBase = new CQVCAnimBasePlaceable();
    }
    ~CQVCPlaceable() override { CQVCPlaceable::UnloadModel(); }

    CQVCPlaceable* AsQVCPlaceable() override { return this; }

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
    void UnloadModel(uint8_t part) override {
        if (part == 255) {
            CQVCPlaceable::UnloadModel();
        }
    }
    // The "Placeables" row.
    void SetAppearance(int row) { m_nAppearance = row; }

    int32_t m_nAppearance = 0;
    int32_t m_bPlot = 0;
    int32_t m_bLockable = 0;
    int32_t m_bLocked = 0;
    int32_t m_bHostile = 0;
    int32_t m_bUsable = 0;
    int32_t m_bTrapDisarmable = 0;
};
