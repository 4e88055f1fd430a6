#pragma once
// A list row showing one item of the inventory, equipment or container
// screens: the icon with its stack count, the item's name (with the
// equipped suffix), new items in the bonus colours and items that cannot be
// used in red. The row reads the item from the server's object table by
// id (client or server form) whenever it is filled. The owning screen
// creates the row, initialises it from its list's prototype and refills it
// with SetItem when the list is rebuilt. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiItemRowParts.h"

class CQVGuiInGameItemEntry : public CQVGuiRadioButton {
public:
    static constexpr uint64_t kNoItem = CQVGuiItemRowParts::kNoItem;
    enum : uint8_t { kPulse = 0x01, kEquipped = 0x02, kNew = 0x04 };

    CQVGuiInGameItemEntry();
    ~CQVGuiInGameItemEntry() override;

    // The rows take their geometry only from their own initialiser.
    void Initialize(const CQVGuiExtent&, const CQVGuiTextParams&, const CQVGuiBorderParams&,
                    const CQVGuiBorderParams&) override {}
    void Initialize(const CQVGuiExtent&, CQVGuiButton*) override {}
    // From a list's prototype: its text and two borders, the row width
    // given; pulse makes the highlight throb.
    virtual void Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width, int pulse);
    // Initialises from a list's prototype button (nothing without one).
    void InitializeFromPrototype(CQVGuiControl* prototype, int width, int pulse);

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    // The item's icon.
    int GetPictures(CQVGuiPicture* out, int max) override { return m_cParts.GetPictures(out, max); }

    void SetItem(uint64_t itemId, int equipped, int isNew);
    // 2 or 3: cannot be used (red frames); 0 or 1: normal colours.
    void SetCanUse(uint8_t state);
    void UpdateItem() { SetItem(m_oidItem, (m_nFlags & kEquipped) != 0, (m_nFlags & kNew) != 0); }
    int GetNumItems() const { return m_cParts.GetNumItems(); }
    uint64_t GetItemId() const { return m_oidItem; }
    int IsNew() const { return (m_nFlags & kNew) != 0; }
    void ClearNew() { m_nFlags = static_cast<uint8_t>(m_nFlags & ~kNew); }
    int IsEquipped() const { return (m_nFlags & kEquipped) != 0; }
    // Whether the screen that made the row can use its item (the list box
    // it goes into numbers its rows by their ids, so this is kept apart).
    void SetUsable(int usable) { m_bUsable = usable != 0 ? 1 : 0; }
    int IsUsable() const { return m_bUsable; }

    uint64_t m_oidItem = kNoItem;
    CQVGuiItemRowParts m_cParts;
    uint8_t m_nFlags = 0;
    uint8_t m_nCanUse = 0;
    uint8_t m_bUsable = 0;

private:
    void ApplyPulsing();
};
