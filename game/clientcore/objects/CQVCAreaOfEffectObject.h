#pragma once
#include "CQVCObject.h"

class COzmScene;

// The client twin of an area-of-effect object (object type 11): the row of
// its persistent effect, the object it follows and the scene it draws into.
// The effect's models, sounds and their winding down come with the
// area-of-effect object's own code; here the twin keeps what the object
// stream gives it.
class CQVCAreaOfEffectObject : public CQVCObject {
public:
    explicit CQVCAreaOfEffectObject(uint64_t id = INVALID_OBJECT_ID)
        : CQVCObject(OBJECT_TYPE_AREAOFEFFECTOBJECT, id) {}

    CQVCAreaOfEffectObject* AsQVCAreaOfEffectObject() override { return this; }

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
    // Remembers the effect's row; 1.
    int LoadEffect(int row) {
        m_nEffectRow = row;
        return 1;
    }
    void StopEffect() { m_bStopping = 1; }

    int32_t m_nEffectRow = -1;
    int32_t m_bStopping = 0;
    uint64_t m_oidLinkedTo = INVALID_OBJECT_ID;
    // Not owned: the area's scene.
    COzmScene* m_pScene = nullptr;
};
