/*
 * Builds the item rows of a list, keeps them in a pool and fills them from server items. PoolRow
 * returns an existing row or makes one, styled from the list's prototype button and wired to the
 * target's accept and enter functions. SetItem then gives the row its item's name, stack count and
 * icon, and ShowPoolRows hands the first rows of the pool to the list. Icon, count and frames live
 * in a shared parts object, which also does the layout and drawing.
 */
#include "CQVGuiStoreItemEntry.h"

#include <vector>

#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVGuiListBox.h"
#include "CQVSItem.h"
#include "QVScreenServices.h"

namespace {
constexpr uint32_t kStoreRowNoItemName = 363;
}

CQVGuiStoreItemEntry::CQVGuiStoreItemEntry() = default;
CQVGuiStoreItemEntry::~CQVGuiStoreItemEntry() = default;

void CQVGuiStoreItemEntry::Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width) {
    m_cText.m_cParams = text.m_cParams;
    m_cBorder.m_cParams = border.m_cParams;
    // The colours must follow the parameter copies, which would otherwise put the prototype's
    // colours back.
    m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_DARK_GOLD;
    m_cHilight.m_cParams = highlight.m_cParams;
    m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
    m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    m_cParts.InitFrames(CGuiInGame::COLOR_DARK_GOLD, CGuiInGame::COLOR_NEW_HIGHLIGHT, 1);
    // The height is cut to a whole number: a text scalar of 1.25 gives 45.
    SetExtent(CQVGuiExtent(0, 0, width, static_cast<int>(36 * GetResolutionTextScalar())));
}

void CQVGuiStoreItemEntry::InitializeFromPrototype(CQVGuiControl* prototype, int width) {
    // With no prototype, or one that is not a button, the row gets neither style nor extent here.
    CQVGuiButton* button = prototype != nullptr ? prototype->AsButton() : nullptr;
    if (button != nullptr)
        Initialize(button->m_cText, button->m_cBorder, button->m_cHilight, width);
}

CQVGuiStoreItemEntry* CQVGuiStoreItemEntry::PoolRow(CQVGuiListBox& list,
                                                    CQelArrayList<CQVGuiStoreItemEntry*>& pool, int index,
                                                    CQVGuiObject* target, CQVGuiEventFn accept,
                                                    CQVGuiEventFn enter, int* made) {
    // A new row always goes at the end, so indexes must be asked for in order: with 3 rows pooled,
    // index 3 is right, but index 5 would also append at 3.
    if (index < pool.m_nCount)
        return pool[index];
    CQVGuiStoreItemEntry* row = new CQVGuiStoreItemEntry();
    pool.Add(row);
    row->m_nClickSound = 255;
    // Padding comes off both sides: an inner width of 300 with padding 4 gives 292.
    row->InitializeFromPrototype(list.m_pProtoItem, list.GetInnerExtent().m_nWidth - 2 * list.m_nPadding);
    row->AddEvent(CQVGuiControl::kEventAccept, target, accept);
    row->AddEvent(CQVGuiControl::kEventEnter, target, enter);
    // Written only when a row is made, so the caller must clear it beforehand.
    if (made != nullptr)
        *made = 1;
    return row;
}

void CQVGuiStoreItemEntry::ShowPoolRows(CQVGuiListBox& list, const CQelArrayList<CQVGuiStoreItemEntry*>& pool,
                                        int count, int restoreExtents) {
    // The count must be neither negative nor above the pool's size.
    std::vector<CQVGuiControl*> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[static_cast<size_t>(i)] = pool[i];
    list.AddControls(rows.data(), count, 0, restoreExtents, 0);
}

void CQVGuiStoreItemEntry::SetExtent(const CQVGuiExtent& extent) {
    // Too narrow an extent is dropped whole, and the row keeps its previous extent and layout.
    if (extent.m_nWidth < CQVGuiItemRowParts::kMinWidth)
        return;
    m_cExtent = extent;
    m_cParts.Layout(*this, extent);
}

void CQVGuiStoreItemEntry::Draw(float dt) {
    m_cParts.Draw(*this, dt);
}

void CQVGuiStoreItemEntry::SetItem(uint64_t itemId, int, int equippedMark) {
    m_nEquippedMark = equippedMark;
    // Stored before the lookup, so GetItemId returns the requested id even when no item is found.
    m_oidItem = itemId;
    CQVSItem* item = CQVGuiItemRowParts::FindServerItem(itemId, 0);
    if (item == nullptr) {
        SetText(QVScreenGuiString(kStoreRowNoItemName));
        m_cParts.SetIconPicture(CResRef("inone"));
        return;
    }
    // Only -1 means not equipped; a mark of 0 counts as equipped.
    SetText(CQVGuiItemRowParts::ItemName(item, equippedMark != -1));
    m_cParts.SetStack(item->m_nStackSize, m_cText.m_cParams.m_vColor);
    m_cParts.SetIconPicture(item->GetIcon());
}

void CQVGuiStoreItemEntry::SetColors(const Vector& frame, const Vector& text, const Vector& highlight, const Vector&) {
    m_cBorder.m_cParams.m_vColor = frame;
    m_cParts.m_cIconFrame.m_cParams.m_vColor = frame;
    m_cText.m_cParams.SetDefaultColor(text);
    m_cParts.m_cCount.m_cParams.SetDefaultColor(text);
    m_cParts.m_cCount.m_cParams.SetColor(text);
    m_cHilight.m_cParams.m_vColor = highlight;
    m_cParts.m_cActiveIconFrame.m_cParams.m_vColor = highlight;
}
