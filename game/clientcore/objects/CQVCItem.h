#pragma once
#include "CQVCObject.h"

// The client twin of a server item. Its model, icon and powered look come
// with the client's items; until then it loads nothing and powering it up or
// down changes nothing.
class CQVCItem : public CQVCObject {
public:
    explicit CQVCItem(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_ITEM, id) {}

    CQVCItem* AsQVCItem() override { return this; }

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
    // Switches the powered presentation on (1) or off (0); nothing yet.
    virtual void PowerItem(int /*on*/, int, int, int) {}
};
