/*
 * One row of the workbench's item list: an icon with a stack count on the left and the item's name
 * in a frame on the right. The look is copied from a prototype button, then SetItem fills in the
 * item and SetExtent places the parts. SetItem finishes by laying the row out again, so the extent
 * should be set first. The hand-over step also uses this class without drawing it, as a plain
 * record of item, owner and slot.
 */
#include "CQVUpgradeItemEntry.h"

#include <cstring>

#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVSItem.h"
#include "QVScreenServices.h"

namespace {
constexpr uint32_t kUpgradeRowNoItemName = 363;
constexpr int kUpgradeRowCountAlign = 34;
}  // namespace

CQVUpgradeItemEntry::CQVUpgradeItemEntry() = default;
CQVUpgradeItemEntry::~CQVUpgradeItemEntry() = default;

// The prototype's parameters are copied first and the colours set over them; the other order would
// lose the colours.
void CQVUpgradeItemEntry::Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight,
                                     int width, int unusableLook) {
    m_cText.m_cParams = text.m_cParams;
    m_cBorder.m_cParams = border.m_cParams;
    m_cHilight.m_cParams = highlight.m_cParams;
    const Vector frame = unusableLook ? CGuiInGame::COLOR_DARK_TAN : CGuiInGame::COLOR_UPGRADE_BORDER;
    const Vector active = unusableLook ? CGuiInGame::COLOR_NEW_HIGHLIGHT : CGuiInGame::COLOR_UPGRADE_TEXT;
    m_cBorder.m_cParams.m_vColor = frame;
    m_cHilight.m_cParams.m_vColor = active;
    m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    m_cParts.InitFrames(frame, active, 1);
    SetExtent(CQVGuiExtent(0, 0, width, static_cast<int>(kRowHeight * GetResolutionTextScalar())));
}

// Does nothing if the prototype is not a button, which leaves the row without a look or an extent.
void CQVUpgradeItemEntry::InitializeFromPrototype(CQVGuiControl* prototype, int width, int unusableLook) {
    CQVGuiButton* button = prototype != nullptr ? prototype->AsButton() : nullptr;
    if (button != nullptr)
        Initialize(button->m_cText, button->m_cBorder, button->m_cHilight, width, unusableLook);
}

void CQVUpgradeItemEntry::SetExtent(const CQVGuiExtent& extent) {
    // Too small a width is ignored, and the previous layout stays.
    if (extent.m_nWidth < CQVGuiItemRowParts::kMinWidth)
        return;
    m_cExtent = extent;
    const float s = GetResolutionTextScalar();
    const int icon = static_cast<int>(kRowHeight * s);
    const CQVGuiExtent square(extent.m_nLeft, extent.m_nTop, icon, icon);
    m_cParts.m_cIconFrame.SetExtent(square);
    m_cParts.m_cActiveIconFrame.SetExtent(square);
    m_cParts.m_cIcon.SetExtent(square);
    // "99" fits the short count box, "100" needs the long one. Either box sits in the icon's lower
    // right corner.
    const int wide = std::strlen(m_cParts.m_cCount.m_cParams.m_sText.CStr()) > 2;
    const int w = static_cast<int>((wide ? kLongCountWidth : kShortCountWidth) * s);
    const int h = static_cast<int>(CQVGuiItemRowParts::kCountHeight * s);
    m_cParts.m_cCount.SetExtent(CQVGuiExtent(extent.m_nLeft + icon - w, extent.m_nTop + icon - h, w, h));
    const CQVGuiExtent name(extent.m_nLeft + icon, extent.m_nTop, extent.m_nWidth - icon, extent.m_nHeight);
    m_cBorder.SetExtent(name);
    m_cHilight.SetExtent(name);
    // The text keeps inside both frames, so neither border overlaps it.
    m_cText.SetExtent(CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent()));
}

void CQVUpgradeItemEntry::Draw(float dt) {
    m_cParts.Draw(*this, dt);
}

void CQVUpgradeItemEntry::SetItem(uint64_t itemId, int equipped, uint64_t ownerId, uint32_t slot) {
    m_oidItem = itemId;
    m_oidOwner = ownerId;
    m_nSlot = slot;
    // Replaces only the equipped bit and keeps the others. It is set before the name is built,
    // because ItemName is passed IsEquipped.
    m_nFlags = static_cast<uint8_t>((m_nFlags & ~kEquipped) | (equipped ? kEquipped : 0));
    CQVSItem* item = CQVGuiItemRowParts::FindServerItem(itemId, 0);
    // Covers both an empty row and an id that no longer resolves; only the count colour tells them
    // apart.
    if (item == nullptr) {
        m_cParts.SetFrameImage("UIBIT_EQP_ITM1");
        SetText(QVScreenGuiString(kUpgradeRowNoItemName));
        m_cParts.SetCountText(CQelString(),
                              itemId == kNoItem ? CGuiInGame::COLOR_BLUE : CGuiInGame::COLOR_UPGRADE_TEXT);
        m_cParts.SetIconPicture(CResRef("inone_blue"));
    } else {
        SetText(CQVGuiItemRowParts::ItemName(item, IsEquipped()));
        m_cParts.SetStack(item->m_nStackSize, CGuiInGame::COLOR_UPGRADE_TEXT);
        m_cParts.SetIconPicture(item->GetIcon());
    }
    m_cParts.m_cCount.m_cParams.SetAlignment(kUpgradeRowCountAlign);
    // The icon border draws its fill image only.
    m_cParts.m_cIcon.m_cParams.m_nFlags =
        static_cast<uint8_t>((m_cParts.m_cIcon.m_cParams.m_nFlags & ~0x03) | 0x02);
    // The count may have changed length, for example from "9" to "120", which needs the wider box.
    SetExtent(m_cExtent);
}
