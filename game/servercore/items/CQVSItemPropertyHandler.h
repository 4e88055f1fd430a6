#pragma once
#include <cstdint>

class CQVSCreature;
class CQVSItem;
class CQVItemProperty;

// Turns item properties into effects when an item is equipped, and back.
// The property table comes with the items subsystem; until then nothing is
// applied or removed.
class CQVSItemPropertyHandler {
public:
    CQVSItemPropertyHandler();
    ~CQVSItemPropertyHandler();

    void InitializeItemProperties();
    // 0.
    int OnItemPropertyApplied(CQVSItem* item, CQVItemProperty* property, CQVSCreature* creature,
                              uint32_t slot, int flag);
    // 0.
    int OnItemPropertyRemoved(CQVSItem* item, CQVItemProperty* property, CQVSCreature* creature,
                              uint32_t slot);
};
