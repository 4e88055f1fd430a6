#pragma once
// The list row of the workbench and racing-vehicle upgrade screens: one
// server item as an icon in a frame with its stack count, and its name
// (marked when a creature wears it). Besides what it shows, the row keeps
// where the item is (carried, or worn by a creature in a slot), whether it
// is offered as unusable and the table row it stands for. The screens make
// the rows from their list's prototype row; the list owns them once added.
// Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiItemRowParts.h"

class CQVUpgradeItemEntry : public CQVGuiButton {
public:
    static constexpr uint64_t kNoItem = CQVGuiItemRowParts::kNoItem;
    enum : uint8_t { kEquipped = 0x01, kUnusable = 0x02 };
    static constexpr int kRowHeight = 36;
    static constexpr int kShortCountWidth = 21;
    static constexpr int kLongCountWidth = 42;

    CQVUpgradeItemEntry();
    ~CQVUpgradeItemEntry() override;

    // The rows take their geometry only from their own initialiser.
    void Initialize(const CQVGuiExtent&, const CQVGuiTextParams&, const CQVGuiBorderParams&,
                    const CQVGuiBorderParams&) override {}
    void Initialize(const CQVGuiExtent&, CQVGuiButton*) override {}
    // From a list's prototype: its text and two borders, the row width
    // given; unusableLook gives the tan frames of an upgrade that does not fit.
    virtual void Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width,
                            int unusableLook);
    // Initialises from a list's prototype button (nothing without one).
    void InitializeFromPrototype(CQVGuiControl* prototype, int width, int unusableLook);

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    // The item's icon.
    int GetPictures(CQVGuiPicture* out, int max) override { return m_cParts.GetPictures(out, max); }

    // Keeps the four values and fills the row from the server item (server
    // id); a missing item shows the "no item" name and icon.
    void SetItem(uint64_t itemId, int equipped, uint64_t ownerId, uint32_t slot);

    uint64_t GetItemId() const { return m_oidItem; }
    uint64_t GetOwnerId() const { return m_oidOwner; }
    uint32_t GetSlot() const { return m_nSlot; }
    int IsEquipped() const { return (m_nFlags & kEquipped) != 0; }
    int IsUnusable() const { return (m_nFlags & kUnusable) != 0; }
    void SetUnusable(int on) {
        m_nFlags = static_cast<uint8_t>(on ? m_nFlags | kUnusable : m_nFlags & ~kUnusable);
    }

    uint64_t m_oidItem = kNoItem;
    uint64_t m_oidOwner = kNoItem;
    uint32_t m_nSlot = 0;
    uint8_t m_nFlags = 0;
    int32_t m_nRow = -1;
    CQVGuiItemRowParts m_cParts;
};
