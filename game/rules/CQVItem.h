#pragma once
#include <cstdint>

class CQVBaseItem;

// The base shared by the server item and the client item: the item's
// base-item id and the look-up of its record in the rules object.
class CQVItem {
public:
    CQVItem();
    virtual ~CQVItem();

    // Null when the id is outside the rules' base-item table.
    CQVBaseItem* GetBaseItem() const;

    int32_t m_nUnused1;
    uint16_t m_nUnused2;
    int32_t m_nBaseItem;
};
