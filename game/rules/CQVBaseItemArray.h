#pragma once
#include <cstdint>

class CQVBaseItem;

// The base-item table: one CQVBaseItem per row of "BASEITEMS", indexed by
// base-item id. Owned by the rules object.
class CQVBaseItemArray {
public:
    CQVBaseItemArray();
    ~CQVBaseItemArray();
    CQVBaseItemArray(const CQVBaseItemArray&) = delete;
    CQVBaseItemArray& operator=(const CQVBaseItemArray&) = delete;

    void Load();
    // Null for an id outside the table.
    CQVBaseItem* GetBaseItem(int id) const;

    int32_t m_nNumBaseItems;
    CQVBaseItem* m_pBaseItems;
};
