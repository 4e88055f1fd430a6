#pragma once
// A list row showing one item of the store or the workbench screens: the
// icon with its stack count and the item's name (with the equipped suffix
// when the row carries an equipped mark), in the store's gold frames. It
// takes server ids and does not lay itself out again when refilled; its
// owner lays rows out as it hands them to the list. The row number and the
// requirement flag are kept for the workbench screens. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiItemRowParts.h"
#include "CQelArrayList.h"
#include "Vector.h"

class CQVGuiListBox;

class CQVGuiStoreItemEntry : public CQVGuiButton {
public:
    static constexpr uint64_t kNoItem = CQVGuiItemRowParts::kNoItem;

    CQVGuiStoreItemEntry();
    ~CQVGuiStoreItemEntry() override;

    void Initialize(const CQVGuiExtent&, const CQVGuiTextParams&, const CQVGuiBorderParams&,
                    const CQVGuiBorderParams&) override {}
    void Initialize(const CQVGuiExtent&, CQVGuiButton*) override {}
    virtual void Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width);
    void InitializeFromPrototype(CQVGuiControl* prototype, int width);

    // A list of item rows keeps its rows in a pool between fillings. The
    // pool's row at index, made from the list's prototype the first time
    // (no click sound; accept and enter call the target's functions, and
    // made is set to 1).
    static CQVGuiStoreItemEntry* PoolRow(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool,
                                         int index, CQVGuiObject* target, CQVGuiEventFn accept,
                                         CQVGuiEventFn enter, int* made = nullptr);
    // The pool's first count rows into the list, which does not own them.
    static void ShowPoolRows(CQVGuiListBox& list, const CQelArrayList<CQVGuiStoreItemEntry*>& pool, int count,
                             int restoreExtents);

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    // The item's icon.
    int GetPictures(CQVGuiPicture* out, int max) override { return m_cParts.GetPictures(out, max); }

    // The id is a server id; the second argument is not used.
    void SetItem(uint64_t itemId, int, int equippedMark);
    void SetColors(const Vector& frame, const Vector& text, const Vector& highlight, const Vector&);
    int GetNumItems() const { return m_cParts.GetNumItems(); }
    uint64_t GetItemId() const { return m_oidItem; }
    int GetEquippedMark() const { return m_nEquippedMark; }

    uint64_t m_oidItem = kNoItem;
    CQVGuiItemRowParts m_cParts;
    int32_t m_nEquippedMark = -1;
    int32_t m_nRow = -1;
    int32_t m_nRequirement = 0;
};
