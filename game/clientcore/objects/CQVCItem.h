#pragma once
#include "CQVCObject.h"
#include "CResRef.h"

// The client twin of an item (object type 6): so far its base item, its
// inventory picture and model names, and the model variation and gender
// letter they were chosen for.
class CQVCItem : public CQVCObject {
public:
    explicit CQVCItem(uint64_t id = INVALID_OBJECT_ID) : CQVCObject(OBJECT_TYPE_ITEM, id) {}
    CQVCItem(uint32_t baseItem, const CResRef& icon, const CResRef& model, uint8_t modelVariation,
             char genderLetter)
        : CQVCObject(OBJECT_TYPE_ITEM, INVALID_OBJECT_ID),
          m_nBaseItem(baseItem),
          m_cIcon(icon),
          m_cModel(model),
          m_nModelVariation(modelVariation),
          m_cGenderLetter(genderLetter) {}

    CQVCItem* AsQVCItem() override { return this; }

    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
    // Switches the powered presentation on (1) or off (0); nothing yet.
    virtual void PowerItem(int /*on*/, int, int, int) {}

    uint32_t m_nBaseItem = 0;
    CResRef m_cIcon;
    CResRef m_cModel;
    uint8_t m_nModelVariation = 0;
    char m_cGenderLetter = 'M';
};
