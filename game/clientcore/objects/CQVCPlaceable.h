#pragma once
#include "CQVCAnimBasePlaceable.h"
#include "CQVCObject.h"

// The client twin of a placeable (object type 9): its appearance row, its
// model wrapper and the flags and name the object stream and the area give
// it. Its light, animations, menus and sounds come with the placeable's own
// code.
class CQVCPlaceable : public CQVCObject {
public:
    explicit CQVCPlaceable(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_PLACEABLE, id) {
        m_pAnimBase = new CQVCAnimBasePlaceable();
    }
    ~CQVCPlaceable() override { CQVCPlaceable::UnloadModel(); }

    CQVCPlaceable* AsQVCPlaceable() override { return this; }

    // Removes a placeable the server deleted once it has faded out.
    void AIUpdate() override;
    // Loads the model into the placeable's wrapper (made when there is
    // none); 0 when the model cannot be had.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t) override {
        if (m_pAnimBase == nullptr) {
            m_pAnimBase = new CQVCAnimBasePlaceable();
        }
        return m_pAnimBase->LoadModel(name, part);
    }
    void UnloadModel() override {
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
    void UnloadModel(uint8_t part) override {
        if (part == 255) {
            CQVCPlaceable::UnloadModel();
        }
    }
    CQelString GetName() override { return m_sName; }
    int IsHostile() override { return m_bHostile; }
    // The "Placeables" row.
    void SetAppearance(int row) { m_nAppearance = row; }
    // The placeable's light comes with its own code; nothing yet.
    void LoadLight() {}

    int32_t m_nAppearance = 0;
    CQelString m_sName;
    int32_t m_bPlot = 0;
    int32_t m_bLockable = 0;
    int32_t m_bLocked = 0;
    int32_t m_bHostile = 0;
    int32_t m_bUsable = 0;
    int32_t m_bTrapDisarmable = 0;
    int32_t m_bNotBlastable = 0;
    // Sent by the server as 0 and kept.
    int32_t m_bSpareFlag = 0;
    int32_t m_bHasDescription = 0;
    int32_t m_bTrapVisible = 0;
};
