/*
 * Shows a column of controls in a bordered viewport with a scroll bar at one side. New items,
 * extents or paddings set m_bNeedsOrganize, and OrganizeControls then measures the items and uses
 * one of three layouts: equal rows, one oversized item scrolled by lines, or rows of unequal
 * height. Keys, wheel and drags change the selection, the top index or the line position and lay
 * out again, and the bar is set from the result. Items are placed relative to the inner extent, so
 * hit checks subtract its corner first.
 */
#include "CQVGuiListBox.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "CQVGuiButton.h"
#include "CQVGuiInputCalls.h"
#include "CQVGuiLabel.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVGuiSlider.h"
#include "CResGFF.h"

// Shared by the lists, so their arrows pulse in step. UpdateArrowPulsing advances these apart from
// Draw, and calling it once per list would speed up the pulse.
float CQVGuiListBox::m_fArrowAlpha = 1.0f;
float CQVGuiListBox::m_fArrowAlphaPulseTime = CQVGuiListBox::kArrowPulsePeriod;
bool CQVGuiListBox::m_bArrowAlphaPulseUp = false;

namespace {

constexpr float kListArrowAlphaLow = 0.2f;
constexpr float kListArrowAlphaHigh = 1.0f;

int16_t ListIndex(int64_t v) {
    // Held in range before the cast, which would otherwise wrap a large value; -1 stays available
    // as "none".
    return static_cast<int16_t>(std::clamp<int64_t>(v, -1, CQVGuiListBox::kMaxItems));
}

// A sum or difference of extent fields, held in range.
int ListCoord(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A float turned to int with its range held, so that no input makes the
// conversion undefined.
int ListTrunc(double v) {
    // Only a NaN differs from itself. It would pass through clamp unchanged, so it is turned into
    // 0 here.
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The control a prototype item of that layout type is made as; null for a
// type the list does not make.
CQVGuiControl* NewProtoItem(int type) {
    switch (type) {
    case 4:
        return new CQVGuiLabel();
    case 5:
        return new CQVGuiLabelHilight();
    case 6:
        return new CQVGuiButton();
    case 7:
        return new CQVGuiButtonToggle();
    case 8:
        return new CQVGuiSlider();
    default:
        return nullptr;
    }
}

}  // namespace

// m_bNeedsOrganize starts set, so that the first layout of a list without items still puts the
// scroll bar into its empty state.
CQVGuiListBox::CQVGuiListBox()
    : m_bSelectOnLeftClick(0),
      m_bOwnsControls(1),
      m_bRestoreExtents(0),
      m_bNeedsOrganize(1),
      m_bScrollBarOnLeft(1),
      m_bShowScrollBar(1),
      m_bLooping(0),
      m_bAnchorTop(0),
      m_bUnequalHeights(0),
      m_bScrollOnly(0),
      m_bWholeItemsOnly(0),
      m_bPulseArrows(1),
      m_bKeepSelectionVisible(1),
      m_nProtoItemType(0) {
    m_cScrollBar.SetOwner(this);
}

CQVGuiListBox::~CQVGuiListBox() {
    // The prototype item belongs to the list whatever m_bOwnsControls says; that flag covers just
    // the items.
    delete m_pProtoItem;
    m_pProtoItem = nullptr;
    ClearItems();
}

// ---------------------------------------------------------------- set-up

void CQVGuiListBox::LayOutBorder() {
    const CQVGuiExtent& e = m_cExtent;
    // The inner max keeps the upper bound from falling below 0, since clamp needs ordered bounds.
    // A list at left 10, 200 wide, with a bar of 16 on the left gets a border at 26, 184 wide.
    const int bar = std::clamp(m_cScrollBar.GetExtent().m_nWidth, 0, std::max(e.m_nWidth, 0));
    CQVGuiExtent border(m_bScrollBarOnLeft ? ListCoord(int64_t{e.m_nLeft} + bar) : e.m_nLeft, e.m_nTop,
                        e.m_nWidth - bar, e.m_nHeight);
    m_cBorder.SetExtent(border);
    m_cInnerExtent = m_cBorder.GetInnerExtent();
}

void CQVGuiListBox::Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& border, int padding) {
    m_cExtent = extent;
    m_cBorder.m_cParams = border;
    // Must come before SetPadding, which checks against the inner extent computed here.
    LayOutBorder();
    SetPadding(padding);
}

void CQVGuiListBox::Initialize(const CQVGuiExtent& extent, CQVGuiListBox* prototype) {
    if (prototype == nullptr)
        return;
    // Takes over the look, the padding and the bar, but neither the items nor the prototype item.
    Initialize(extent, prototype->m_cBorder.m_cParams, prototype->m_nPadding);
    CQVGuiScrollBar& bar = prototype->m_cScrollBar;
    // A copy, because InitializeScrollBar changes the extent it is given and the prototype's bar
    // must stay as it is.
    CQVGuiExtent barExtent = bar.GetExtent();
    InitializeScrollBar(barExtent, bar.m_cBorder.m_cParams, bar.m_cArrow.m_cParams.m_cTexture,
                        bar.m_cThumb.m_cParams.m_cTexture, prototype->m_bScrollBarOnLeft);
}

void CQVGuiListBox::InitializeScrollBar(CQVGuiExtent& extent, const CQVGuiBorderParams& border, const CResRef& arrow,
                                        const CResRef& thumb, int onLeft) {
    m_bScrollBarOnLeft = onLeft ? 1 : 0;
    const CQVGuiExtent& e = m_cExtent;
    // Only the width is taken from the caller; the rest is fitted to the list, and the result is
    // visible to the caller through the reference.
    extent.m_nWidth = std::clamp(extent.m_nWidth, 0, std::max(e.m_nWidth, 0));
    extent.m_nTop = e.m_nTop;
    extent.m_nHeight = e.m_nHeight;
    extent.m_nLeft = onLeft ? e.m_nLeft : ListCoord(int64_t{e.m_nLeft} + e.m_nWidth - extent.m_nWidth);
    m_cScrollBar.Initialize(extent, border, arrow, thumb);
    const int count = m_lItems.m_nCount;
    const int visible = std::max<int>(1, m_nVisibleCount);
    // The maximum counts the possible top rows: 10 items with 4 visible can start at rows 0 to 6,
    // which gives 7. It is at least 1.
    m_cScrollBar.SetMaxValue(count > visible ? count - visible + 1 : 1, m_bScrollOnly);
    SetExtent(m_cExtent);
}

void CQVGuiListBox::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    LayOutBorder();
    // Relayout is 0 here, since with 1 SetScrollBarExtent would call this method again without
    // end.
    SetScrollBarExtent(m_cScrollBar.GetExtent().m_nWidth, 0);
    m_bNeedsOrganize = 1;
    OrganizeControls();
}

void CQVGuiListBox::SetScrollBarExtent(int width, int relayout) {
    const CQVGuiExtent& e = m_cExtent;
    // A list without a width leaves the bar as it is; clamping to the list would reduce the bar's
    // width to 0 and lose it.
    if (e.m_nWidth == 0)
        return;
    const int w = std::clamp(width, 0, std::max(e.m_nWidth, 0));
    m_cScrollBar.SetExtent(CQVGuiExtent(m_bScrollBarOnLeft ? e.m_nLeft : ListCoord(int64_t{e.m_nLeft} + e.m_nWidth - w),
                                        e.m_nTop, w, e.m_nHeight));
    if (relayout)
        SetExtent(m_cExtent);
}

void CQVGuiListBox::SetScrollBarOnLeft(int onLeft) {
    const uint32_t on = onLeft ? 1 : 0;
    if (on == m_bScrollBarOnLeft)
        return;
    m_bScrollBarOnLeft = on;
    // Asks for a full relayout, because the border and the items have to move to the side the bar
    // has left.
    SetScrollBarExtent(m_cScrollBar.GetExtent().m_nWidth, 1);
}

void CQVGuiListBox::SetPadding(int padding) {
    if (m_nPadding * 2 > m_cInnerExtent.m_nWidth || m_nPadding * 2 > m_cInnerExtent.m_nHeight)
        return;
    m_nPadding = static_cast<uint8_t>(std::clamp(padding, 0, 255));
    m_bNeedsOrganize = 1;
    OrganizeControls();
}

void CQVGuiListBox::Load(CResGFF* gff, CResStruct& s) {
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    m_cScrollBar.CQVGuiControl::Load(this, gff, s, CQelString("SCROLLBAR"));
    int found = 0;
    SetScrollBarOnLeft(gff->ReadFieldBYTE(&s, "LEFTSCROLLBAR", found, 1));
    SetPadding(gff->ReadFieldINT(&s, "PADDING", found, 0));
    m_vBackgroundColor = gff->ReadFieldVector(&s, "COLOR", found, Vector(0.0f, 0.0f, 0.0f));
    m_bLooping = gff->ReadFieldBYTE(&s, "LOOPING", found, 0) & 1;
    CQVGuiNavigable::Load(gff, s);
    CResStruct proto;
    if (gff->GetStructFromStruct(&proto, &s, "PROTOITEM")) {
        // A missing type reads as 0, for which NewProtoItem makes nothing, so a prototype made
        // earlier stays and is loaded again below.
        m_nProtoItemType = static_cast<uint32_t>(gff->ReadFieldINT(&proto, "CONTROLTYPE", found, 0)) & 0x0F;
        if (CQVGuiControl* made = NewProtoItem(m_nProtoItemType)) {
            delete m_pProtoItem;
            m_pProtoItem = made;
        }
    }
    if (m_pProtoItem != nullptr)
        m_pProtoItem->CQVGuiControl::Load(this, gff, s, CQelString("PROTOITEM"));
}

// ---------------------------------------------------------------- items

void CQVGuiListBox::AddControls(const CQelArrayList<CQVGuiControl*>& controls, int owns, int restoreExtents,
                                int unequalHeights) {
    // The first element's address is taken only when there is one. An empty array still clears the
    // list.
    AddControls(controls.m_nCount > 0 ? &controls[0] : nullptr, controls.m_nCount, owns, restoreExtents,
                unequalHeights);
}

void CQVGuiListBox::AddControls(CQVGuiControl* const* controls, int count, int owns, int restoreExtents,
                                int unequalHeights) {
    // Runs before the flags change, because the old items must be released under the ownership and
    // restore rules they were added with.
    ClearItems();
    m_bOwnsControls = owns ? 1 : 0;
    m_bRestoreExtents = restoreExtents ? 1 : 0;
    std::unordered_set<CQVGuiControl*> taken;
    for (int i = 0; controls != nullptr && i < count; ++i) {
        CQVGuiControl* control = controls[i];
        // A control listed twice would be deleted twice by an owning list, so repeats are dropped,
        // as are null and the list itself.
        if (control == nullptr || control == this || !taken.insert(control).second)
            continue;
        if (m_lItems.m_nCount >= kMaxItems) {
            // Handed over but past what the list can index: an owning list
            // frees it rather than lose it.
            if (owns)
                delete control;
            continue;
        }
        control->SetOwner(this);
        // The id is the item's index in the list, not in the input: for a, null, b the ids are 0
        // and 1.
        control->m_nId = m_lItems.m_nCount;
        m_lItems.Add(control);
        // Kept index for index beside m_lItems. The equal-rows layout measures from these extents,
        // and ClearItems can give them back.
        m_lSavedExtents.Add(control->GetExtent());
    }
    m_bUnequalHeights = unequalHeights ? 1 : 0;
    m_bNeedsOrganize = 1;
    OrganizeControls();
}

void CQVGuiListBox::ClearItems() {
    CQVGuiManager* manager = GetManager();
    m_pHoveredControl = nullptr;
    // The arrays are emptied first: an item's destructor or a callback may
    // look at the list.
    CQelArrayList<CQVGuiControl*> items;
    CQelArrayList<CQVGuiExtent> extents;
    std::swap(items, m_lItems);
    std::swap(extents, m_lSavedExtents);
    m_nSelectedIndex = -1;
    m_nLinePosition = 1;
    m_nPressedItem = -1;
    for (int i = 0; i < items.m_nCount; ++i) {
        CQVGuiControl* item = items[i];
        if (m_bOwnsControls) {
            // The manager is told while the control still exists, ahead of the delete.
            if (manager != nullptr)
                manager->ForgetControl(item);
            delete item;
            continue;
        }
        // Lent items leave the list with the extent they had on arrival, if AddControls was asked
        // to restore it.
        if (m_bRestoreExtents)
            item->SetExtent(extents[i]);
        item->SetOwner(nullptr);
    }
}

// An index out of range, including -1 for no selection, gives null, which callers use as their
// check.
CQVGuiControl* CQVGuiListBox::GetControl(int index) const {
    return index >= 0 && index < m_lItems.m_nCount ? m_lItems[index] : nullptr;
}

void CQVGuiListBox::SetSelectedControl(int index, int playSound) {
    if (CQVGuiControl* old = GetSelectedControl())
        old->HandleInputEvent(kEventLeave, 1);
    // The old item's callback may have changed the list: the index is
    // checked against it as it is now.
    if (CQVGuiControl* item = GetControl(index)) {
        // Stored before the enter event, so the item's callback already sees the new selection.
        m_nSelectedIndex = ListIndex(index);
        item->HandleInputEvent(kEventEnter, 1);
        if (playSound) {
            if (CQVGuiManager* manager = GetManager())
                manager->PlayGuiSound(item->m_nSelectSound);
        }
    } else {
        m_nSelectedIndex = -1;
    }
    // Undoes what ScrollTo switched off, so the layout below brings the selected row back into
    // view after free scrolling.
    m_bKeepSelectionVisible = 1;
    OrganizeControls();
    BarFollowsTop();
}

void CQVGuiListBox::SetSelectedControl(CQVGuiControl* control, int playSound) {
    // Stays -1 for null or a control that is not in the list, which clears the selection.
    int index = -1;
    for (int i = 0; control != nullptr && i < m_lItems.m_nCount; ++i) {
        if (m_lItems[i] == control) {
            index = i;
            break;
        }
    }
    SetSelectedControl(index, playSound);
}

void CQVGuiListBox::SetActiveControl(CQVGuiControl* control, int playSound) {
    SetSelectedControl(control, playSound);
}

void CQVGuiListBox::SetActive(int active) {
    CQVGuiNavigable::SetActive(active);
    if (!active)
        return;
    // A list that gains focus without a selection picks its first item silently. A scroll-only
    // list is just laid out, so its rows stay unselected.
    if (m_nSelectedIndex >= 0 || m_bScrollOnly)
        OrganizeControls();
    else
        SetSelectedControl(0, 0);
}

void CQVGuiListBox::ReSetFont() {
    for (int i = 0; i < m_lItems.m_nCount; ++i)
        m_lItems[i]->ReSetFont();
    if (m_pProtoItem != nullptr)
        m_pProtoItem->ReSetFont();
}

// ---------------------------------------------------------------- layout

int CQVGuiListBox::IsOversized() const {
    // With padding 4, a tallest item of 300 and an inner height of 200, 304 exceeds 200 and the
    // list scrolls by lines. The answer rests on the height from the last measuring, so it can be
    // out of date while m_bNeedsOrganize is set.
    return m_lItems.m_nCount > 0 && !m_bUnequalHeights &&
                   int64_t{m_nPadding} + m_nTallestHeight > m_cInnerExtent.m_nHeight
               ? 1
               : 0;
}

int CQVGuiListBox::GetLineCount() const {
    const int inner = InnerHeight();
    if (inner == 0)
        return 1;
    const float lines = m_fLinesVisible;
    // Gives the number of line positions. An item 300 high in an inner height of 200 that shows 10
    // lines has 15 lines, so 1 + 15 - 10 gives positions 1 to 6. The 0.9999 rounds a part line up,
    // so the end of the text can be reached.
    const float steps = static_cast<float>(m_nTallestHeight) * lines / static_cast<float>(inner) + 0.9999f;
    const int64_t count = 1 + int64_t{ListTrunc(steps)} - ListTrunc(lines);
    return static_cast<int>(std::clamp<int64_t>(count, 1, INT16_MAX));
}

void CQVGuiListBox::SetBarToEmpty() {
    m_cScrollBar.SetMaxValue(1, 0);
    m_cScrollBar.SetCurValue(1);
    m_cScrollBar.SetVisibleValue(1);
}

void CQVGuiListBox::SetBarMax(int maximum, int lowerArrowAtMax) {
    m_cScrollBar.SetMaxValue(maximum, lowerArrowAtMax);
}

void CQVGuiListBox::BarFollowsTop() {
    m_cScrollBar.SetCurValue(std::clamp<int>(m_nTopIndex, 0, std::max(0, m_cScrollBar.GetMaxValue())));
}

// Measuring runs only while m_bNeedsOrganize is set, but the placing of rows runs on each call. A
// scroll step or a new selection therefore just moves rows and keeps the measured heights.
void CQVGuiListBox::OrganizeControls() {
    const int count = m_lItems.m_nCount;
    if (count == 0) {
        if (m_bNeedsOrganize) {
            SetBarToEmpty();
            m_bNeedsOrganize = 0;
        }
        return;
    }
    if (m_bUnequalHeights) {
        OrganizeUnequal();
        return;
    }
    const int inner = InnerHeight();
    if (m_bNeedsOrganize) {
        int tallest = 0;
        for (int i = 0; i < count; ++i) {
            // Puts back the extent the item came with, so a row stretched by an earlier layout is
            // not measured in its stretched form.
            m_lItems[i]->SetExtent(m_lSavedExtents[i]);
            tallest = std::max(tallest, m_lItems[i]->GetIdealHeight());
        }
        m_nTallestHeight = tallest;
        m_nTopIndex = 0;
        // The flag stays set on this path, so the next call measures again, for instance once the
        // items have some text.
        if (tallest <= 0) {
            SetBarToEmpty();
            return;
        }
        const int64_t row = int64_t{m_nPadding} + tallest;
        // Each row carries one padding. With an inner height of 100, padding 2 and a tallest item
        // of 22, a row takes 24 and 4 rows fit. The divisor is above 0, as the tallest height was
        // checked just before.
        m_nVisibleCount = ListIndex(inner / row);
        if (m_nVisibleCount >= 1) {
            SetBarMax(count > m_nVisibleCount ? count - m_nVisibleCount + 1 : 1, m_bScrollOnly);
            m_cScrollBar.SetVisibleValue(m_bScrollOnly ? 1 : std::min<int>(m_nVisibleCount, count));
        } else {
            // Not even one row fits, so the bar counts pixels instead of rows: a height of 300 in
            // 200 gives a maximum of 101.
            const int64_t maximum = int64_t{tallest} - inner + 1;
            if (maximum >= 0 && maximum <= INT32_MAX)
                SetBarMax(static_cast<int>(maximum), m_bScrollOnly);
            m_cScrollBar.SetVisibleValue(inner);
        }
        if (IsOversized()) {
            CQVGuiLabel* label = m_lItems[0]->AsLabel();
            // The first item's font sets the size of a line step: 200 of inner height with a font
            // of 20 shows 10 lines. An item that is not a label leaves m_fLinesVisible unchanged.
            const int font = label != nullptr ? label->m_cText.GetFontHeight() : 0;
            if (font > 0)
                m_fLinesVisible = static_cast<float>(inner) / static_cast<float>(font);
        }
        m_bNeedsOrganize = 0;
    }
    if (IsOversized()) {
        OrganizeOversized();
        return;
    }
    // Moves the top no further than needed. A selection above it becomes the first row; one below
    // becomes the last, so row 7 with 4 visible gives top 4. After ScrollTo the flag is off and
    // the top stays where the user put it.
    if (m_bKeepSelectionVisible && m_nSelectedIndex >= 0) {
        if (m_nSelectedIndex < m_nTopIndex)
            m_nTopIndex = m_nSelectedIndex;
        else if (m_nSelectedIndex >= m_nTopIndex + m_nVisibleCount)
            m_nTopIndex = ListIndex(std::max(0, m_nSelectedIndex - m_nVisibleCount + 1));
    }
    BarFollowsTop();
    PlaceEqualRows(inner);
}

void CQVGuiListBox::PlaceEqualRows(int inner) {
    const int count = m_lItems.m_nCount;
    const int pad = m_nPadding;
    const int tallest = m_nTallestHeight;
    const int64_t row = int64_t{pad} + tallest;
    const int visible = m_nVisibleCount;
    const int width = m_cInnerExtent.m_nWidth - 2 * pad;
    const int top = m_nTopIndex;
    int extra = 0, remainder = 0;
    // The pixels left under the last whole row are shared among the visible rows so that they fill
    // the height. With inner 100, padding 2, height 22 and 4 rows, 2 are left over: extra is 0,
    // and the first two rows become 23 high.
    const int64_t leftover = int64_t{inner} - pad - int64_t{visible} * row;
    if (leftover >= 0 && visible > 0) {
        extra = static_cast<int>(leftover / visible);
        remainder = static_cast<int>(leftover - int64_t{visible} * extra);
    }
    for (int i = 0; i < count && i < top; ++i) {
        // Rows above the top are stacked upwards. The nearest one ends exactly at 0, which Draw
        // treats as outside the viewport.
        const int64_t y = pad - int64_t{top - i} * row;
        m_lItems[i]->SetExtent(CQVGuiExtent(pad, static_cast<int>(std::max<int64_t>(y, INT32_MIN)), width, tallest));
    }
    int64_t y = pad;
    const int shownEnd = std::min(top + visible, count);
    for (int i = top; i < shownEnd; ++i) {
        const int h = tallest + extra + (i - top < remainder ? 1 : 0);
        m_lItems[i]->SetExtent(CQVGuiExtent(pad, static_cast<int>(std::min<int64_t>(y, INT32_MAX)), width, h));
        y += int64_t{h} + pad;
    }
    // The rows below go on from where the shown ones ended. After a full page of rows that fit, y
    // equals the inner height, so they begin at the lower edge.
    for (int i = std::max(shownEnd, top); i < count; ++i) {
        m_lItems[i]->SetExtent(CQVGuiExtent(pad, static_cast<int>(std::min<int64_t>(y, INT32_MAX)), width, tallest));
        y += row;
    }
}

void CQVGuiListBox::OrganizeOversized() {
    CQVGuiControl* first = GetControl(0);
    if (first == nullptr)
        return;
    const int inner = InnerHeight();
    const int pad = m_nPadding;
    const int tallest = m_nTallestHeight;
    const int lines = GetLineCount();
    const int maximum = m_cScrollBar.GetMaxValue();
    // The number of lines may have shrunk since the position was set, so it is brought back into
    // range first.
    m_nLinePosition = static_cast<int16_t>(std::clamp<int>(m_nLinePosition, 1, lines));
    int64_t y = 0;
    int current = 0;
    // The last position is placed from the bottom, since whole line steps could overshoot or fall
    // short. With inner 200, height 300 and padding 4 the item's top goes to -104, which leaves
    // the padding under its end.
    if (m_nLinePosition == lines) {
        y = int64_t{inner} - tallest - pad;
        current = tallest < 0 ? 0 : std::min(tallest, maximum);
    } else {
        const float perLine = m_fLinesVisible > 0.0f ? static_cast<float>(inner) / m_fLinesVisible : 0.0f;
        // Other positions move up by whole lines. At 20 pixels a line, position 3 with padding 4
        // gives 4 - 40 = -36, and with 6 positions the bar stands at 100 * 2 / 5 = 40.
        y = pad + int64_t{ListTrunc(static_cast<double>(1 - m_nLinePosition) * perLine)};
        if (m_nLinePosition == 1)
            current = std::min(0, maximum);
        else if (lines > 1)
            current = ListTrunc(static_cast<double>(int64_t{tallest} - inner) * (m_nLinePosition - 1) / (lines - 1));
        current = std::clamp(current, 0, std::max(0, maximum));
    }
    first->SetExtent(CQVGuiExtent(pad, static_cast<int>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)),
                                  m_cInnerExtent.m_nWidth - 2 * pad, tallest));
    m_cScrollBar.SetCurValue(current);
}

// Pins one item, the top one to the upper edge or the last one to the lower edge, and stacks the
// others outward from it. The far end of the visible range is then read from the positions. An
// index of -1 marks the end still to be found.
void CQVGuiListBox::OrganizeUnequal() {
    const int count = m_lItems.m_nCount;
    const int inner = InnerHeight();
    const int pad = m_nPadding;
    if (m_bNeedsOrganize) {
        int tallest = 0;
        if (count == 1) {
            tallest = m_lItems[0]->GetIdealHeight();
        } else {
            for (int i = 0; i + 1 < count; ++i)
                tallest = std::max(tallest, m_lItems[i]->GetIdealHeight());
        }
        m_nTallestHeight = tallest;
        m_nTopIndex = 0;
        m_nLastIndex = -1;
        m_bAnchorTop = 1;
        if (tallest == 0)
            return;
        m_bNeedsOrganize = 0;
    }
    const int sel = m_nSelectedIndex;
    if (m_bKeepSelectionVisible && sel >= 0) {
        // A selection above the range pins itself to the top, and one below it pins itself to the
        // bottom. Inside the range nothing changes, so the rows do not jump.
        if (m_nTopIndex != -1 && sel < m_nTopIndex) {
            m_nTopIndex = ListIndex(sel);
            m_nLastIndex = -1;
            m_bAnchorTop = 1;
        } else if (m_nLastIndex != -1 && sel > m_nLastIndex) {
            m_nTopIndex = -1;
            m_nLastIndex = ListIndex(sel);
            m_bAnchorTop = 0;
        }
    }
    // An anchor outside the items (the list changed under it) falls back
    // to the top.
    int anchor = m_bAnchorTop ? m_nTopIndex : m_nLastIndex;
    if (anchor < 0 || anchor >= count) {
        m_bAnchorTop = 1;
        m_nTopIndex = 0;
        anchor = 0;
    }
    const int width = m_cInnerExtent.m_nWidth - 2 * pad;
    auto place = [&](int i, int64_t y) {
        // Only the position and the width are set; the height stays the item's own, which is what
        // sets this layout apart from equal rows.
        const int h = m_lItems[i]->GetExtent().m_nHeight;
        m_lItems[i]->SetExtent(
            CQVGuiExtent(pad, static_cast<int>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), width, h));
    };
    const int anchorHeight = m_lItems[anchor]->GetExtent().m_nHeight;
    // Pinned to the bottom, an item 30 high with inner height 100 and padding 2 starts at 68.
    place(anchor, m_bAnchorTop ? int64_t{pad} : int64_t{inner} - anchorHeight - pad);
    // Both loops run away from the pinned item, because each place is computed from a neighbour
    // that has already been placed.
    for (int i = anchor - 1; i >= 0; --i) {
        const int64_t next = m_lItems[i + 1]->GetExtent().m_nTop;
        place(i, next - pad - m_lItems[i]->GetExtent().m_nHeight);
    }
    for (int i = anchor + 1; i < count; ++i) {
        const CQVGuiExtent& prev = m_lItems[i - 1]->GetExtent();
        place(i, int64_t{prev.m_nTop} + prev.m_nHeight + pad);
    }
    if (m_bAnchorTop) {
        int last = count - 1;
        // Starts after the pinned item, so an item taller than the viewport still counts as
        // visible and the range is not empty.
        for (int i = anchor + 1; i < count; ++i) {
            const CQVGuiExtent& e = m_lItems[i]->GetExtent();
            if (int64_t{e.m_nTop} + e.m_nHeight > inner) {
                last = i - 1;
                break;
            }
        }
        m_nLastIndex = ListIndex(last);
    } else {
        int top = m_nTopIndex;
        bool found = false;
        // Going up, the first item that starts above the viewport ends the search, and the one
        // after it is the top. If none does, an unknown top becomes 0.
        for (int i = anchor - 1; i >= 0; --i) {
            if (m_lItems[i]->GetExtent().m_nTop < 0) {
                top = i + 1;
                found = true;
                break;
            }
        }
        if (!found && top == -1)
            top = 0;
        m_nTopIndex = ListIndex(top);
        // The top is known now, so later layouts pin it again unless the selection moves below the
        // range.
        m_bAnchorTop = 1;
    }
    // Both ends count: top 2 and last 5 make 4 visible rows. The number varies with the scroll
    // position, so the bar's maximum is set again at each layout.
    const int visible = m_nLastIndex - m_nTopIndex + 1;
    m_nVisibleCount = ListIndex(visible);
    SetBarMax(count - visible + 1 > 0 ? count - visible + 1 : 1, m_bScrollOnly);
    m_cScrollBar.SetVisibleValue(visible);
    BarFollowsTop();
}

// ---------------------------------------------------------------- input

void CQVGuiListBox::PlayMoveSound() {
    if (m_nMoveSound == -1)
        return;
    if (CQVGuiManager* manager = GetManager())
        manager->PlayGuiSound(m_nMoveSound);
}

void CQVGuiListBox::StopKeyRepeat() {
    CQVGuiManager* manager = GetManager();
    // Used when the selection wraps around, so that a held key starts a new repeat cycle there
    // instead of running straight on. An installed table may leave this call null.
    if (manager != nullptr && g_cQVGuiInputCalls.ClearEventRepeat != nullptr)
        g_cQVGuiInputCalls.ClearEventRepeat(manager->GetLastEventCode());
}

int CQVGuiListBox::SelectsOnPress() {
    // The first item stands for the whole list: if it is a radio button, the rows select on the
    // press.
    CQVGuiControl* first = GetControl(0);
    return m_bSelectOnLeftClick || (first != nullptr && first->AsRadioButton() != nullptr) ? 1 : 0;
}

void CQVGuiListBox::ScrollTo(int top) {
    m_nTopIndex = ListIndex(top);
    // Must be off before OrganizeControls, which would otherwise pull the top back to the selected
    // row and undo the scroll.
    m_bKeepSelectionVisible = 0;
    BarFollowsTop();
    OrganizeControls();
}

// Up (step -1) or down (+1) in the rows layout.
int CQVGuiListBox::HandleSelectionMove(int step) {
    const int count = m_lItems.m_nCount;
    const int sel = m_nSelectedIndex;
    // With nothing selected, a scroll-only list moves its top by one row, up to count less the
    // visible rows. Another list selects its first item, whichever way the step goes.
    if (sel < 0) {
        if (m_bScrollOnly) {
            const int before = m_nTopIndex;
            const int top = step < 0 ? std::max(0, before - 1)
                                     : std::min(before + 1, std::max(0, count - m_nVisibleCount));
            m_nTopIndex = ListIndex(std::max(top, 0));
            OrganizeControls();
            // Compared after the layout, so there is no sound when the list already stood at its
            // end.
            if (m_nTopIndex != before)
                PlayMoveSound();
        } else if (count > 0) {
            SetSelectedControl(0, step > 0);
            PlayMoveSound();
        }
        return 1;
    }
    const int next = sel + step;
    if (next >= 0 && next < count) {
        SetSelectedControl(next, 1);
        PlayMoveSound();
    } else if (m_bLooping && count > 0) {
        // A looping list wraps: up from the first row goes to the last, and down from the last
        // goes to the first. Without looping the step does nothing, but it is still reported as
        // used.
        SetSelectedControl(step < 0 ? count - 1 : 0, 1);
        StopKeyRepeat();
        PlayMoveSound();
    }
    return 1;
}

void CQVGuiListBox::HandleLines(int delta, int withSound) {
    const int before = m_nLinePosition;
    // Added in 64 bits and then clamped, so a large page step can neither overflow nor leave the
    // line positions. Keys ask for the sound; wheel and bar do not.
    const int64_t position = std::clamp<int64_t>(int64_t{before} + delta, 1, GetLineCount());
    m_nLinePosition = static_cast<int16_t>(position);
    OrganizeOversized();
    if (withSound && m_nLinePosition != before)
        PlayMoveSound();
}

void CQVGuiListBox::HandleScroll(int event) {
    const int maximum = m_cScrollBar.GetMaxValue();
    const int top = m_nTopIndex;
    // The top may go up to maximum - 1: with a maximum of 7 a step down is allowed from rows 0 to
    // 5 and ends at 6.
    const bool canGoDown = top < maximum - 1 && m_nLastIndex < int64_t{maximum} - 1 + m_nVisibleCount;
    switch (event) {
    case kEventWheelUp:
    case kEventArrowUp:
        if (top > 0)
            ScrollTo(top - 1);
        break;
    case kEventWheelDown:
    case kEventArrowDown:
        if (canGoDown)
            ScrollTo(top + 1);
        break;
    // A page is as long as the bar's visible value and stops at row 0, so from row 3 with 4
    // visible it lands on 0. In a scroll-only list of equal rows that value is 1.
    case kEventPageUp:
        if (top > 0)
            ScrollTo(std::max(0, top - m_cScrollBar.GetVisibleValue()));
        break;
    case kEventPageDown:
        if (canGoDown) {
            const int step = std::min(m_cScrollBar.GetVisibleValue(), maximum - 1 - m_nLastIndex);
            if (step > 0)
                ScrollTo(static_cast<int>(std::min<int64_t>(int64_t{top} + step, maximum - 1)));
        }
        break;
    default:
        break;
    }
}

int CQVGuiListBox::HandleInputEvent(int event, int value) {
    int used = 0;
    // A value of 0 moves nothing in the list, but it still reaches the selected item and the
    // list's own callbacks below.
    if (value != 0) {
        const bool oversized = IsOversized() != 0;
        const int pageLines = ListTrunc(m_fLinesVisible);
        switch (event) {
        case kEventUp:
        case kEventStickUp:
            // An oversized item has no rows to step through, so up and down scroll its lines once
            // it is selected; before that they select it.
            if (oversized && m_nSelectedIndex >= 0)
                HandleLines(-1, 1);
            else
                HandleSelectionMove(-1);
            break;
        case kEventDown:
        case kEventStickDown:
            if (oversized && m_nSelectedIndex >= 0)
                HandleLines(1, 1);
            else
                HandleSelectionMove(1);
            break;
        case kEventWheelUp:
        case kEventArrowUp:
        case kEventWheelDown:
        case kEventArrowDown:
        case kEventPageUp:
        case kEventPageDown:
            if (!oversized) {
                HandleScroll(event);
            } else if (event == kEventPageUp || event == kEventPageDown) {
                HandleLines(event == kEventPageUp ? -pageLines : pageLines, 0);
            } else {
                HandleLines(event == kEventWheelUp || event == kEventArrowUp ? -1 : 1, 0);
            }
            break;
        default:
            break;
        }
        // The range tests depend on the numeric order of the event constants. The events count as
        // used even when the list was already at its end.
        used = event == kEventUp || event == kEventStickUp || event == kEventDown || event == kEventStickDown ||
               (event >= kEventWheelUp && event <= kEventWheelDown) ||
               (event >= kEventArrowUp && event <= kEventPageDown);
    }
    // Looked up after the move, so the newly selected item receives the event, not the one that
    // was left.
    if (CQVGuiControl* selected = GetSelectedControl())
        used |= selected->HandleInputEvent(event, value);
    // The list's own callbacks; direction events do not move the focus out
    // of a list.
    return CQVGuiControl::HandleInputEvent(event, value) | used;
}

// ---------------------------------------------------------------- mouse

void CQVGuiListBox::GetPanelMouse(int* x, int* y) const {
    *x = 0;
    *y = 0;
    if (CQVGuiPanel* panel = GetParentPanel())
        panel->GetLocalMouseCoords(x, y);
}

// The bar is tested first, in panel coordinates, and leaves the index at -1. The items are tested
// relative to the inner extent: with its left at 30, a mouse x of 45 becomes 15.
CQVGuiControl* CQVGuiListBox::HitCheckMouseLocal(int* index) {
    if (index != nullptr)
        *index = -1;
    int x = 0, y = 0;
    GetPanelMouse(&x, &y);
    if (m_cScrollBar.GetExtent().Contains(x, y))
        return &m_cScrollBar;
    m_nLastLocalX = ListCoord(int64_t{x} - m_cInnerExtent.m_nLeft);
    m_nLastLocalY = ListCoord(int64_t{y} - m_cInnerExtent.m_nTop);
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        if (CQVGuiControl* hit = m_lItems[i]->HitCheckMouse(m_nLastLocalX, m_nLastLocalY)) {
            if (index != nullptr)
                *index = i;
            return hit;
        }
    }
    return nullptr;
}

void CQVGuiListBox::HandleLMouseDown() {
    int index = -1;
    CQVGuiControl* under = HitCheckMouseLocal(&index);
    // A press that hits neither bar nor item is ignored and does not capture the mouse.
    if (under == nullptr)
        return;
    CQVGuiManager* manager = GetManager();
    if (under == &m_cScrollBar) {
        int x = 0, y = 0;
        GetPanelMouse(&x, &y);
        m_nPressedPart = m_cScrollBar.HitCheckScrollbar(x, y);
        m_nRepeatEvent = 0;
        // The first event is sent below at once; Draw sends the following ones when this longer
        // first delay has run out.
        m_fRepeatTimer = kRepeatDelay;
        static constexpr int kPartEvents[6] = {0, kEventArrowUp, kEventArrowDown, 0, kEventPageUp, kEventPageDown};
        // A part without an event of its own, such as the thumb, maps to 0. The clamp keeps an
        // unexpected part number inside the table.
        const int event = kPartEvents[std::clamp(m_nPressedPart, 0, 5)];
        if (event != 0) {
            HandleInputEvent(event, 1);
            m_nRepeatEvent = event;
        } else if (m_nPressedPart == CQVGuiScrollBar::kPartThumb) {
            // The drag is measured from this point and value, so the thumb does not jump to the
            // mouse when it is grabbed.
            m_nDragStartX = x;
            m_nDragStartY = y;
            m_nDragStartValue = IsOversized() ? m_nLinePosition : m_cScrollBar.GetCurValue();
        }
    } else if (IsEnabled()) {
        CQVGuiControl* over = manager != nullptr ? manager->GetControlUnderMouse() : nullptr;
        // A control under the mouse is known only through the manager, so the manager is not null
        // once over has been tested.
        if (over != nullptr && (over == this || over->GetSelectableParent() == this) && manager->GetDoubleClick())
            HandleInputEvent(kEventDoubleClick, 1);
        // Lists that select on the press do so now. The others just remember the row, and the
        // release decides whether it was accepted.
        if (SelectsOnPress()) {
            if (index != m_nSelectedIndex)
                SetSelectedControl(index, 1);
        } else {
            m_nPressedItem = index;
        }
        HandleInputEvent(kEventRowPress, 1);
    }
    if (manager != nullptr)
        manager->CaptureMouse(this, 1);
}

void CQVGuiListBox::HandleLMouseUp() {
    m_nRepeatEvent = 0;
    int index = -1;
    CQVGuiControl* under = HitCheckMouseLocal(&index);
    CQVGuiManager* manager = GetManager();
    if (under != nullptr && IsEnabled()) {
        // A row is accepted only if the button goes up over the row it went down on, so sliding
        // off cancels the click. Lists that select on the press accept on a double click instead,
        // except over the bar.
        if (m_nPressedItem >= 0) {
            if (m_nPressedItem == index)
                HandleInputEvent(kEventAccept, 1);
        } else if (SelectsOnPress() && manager != nullptr && manager->GetDoubleClick() && under != &m_cScrollBar) {
            HandleInputEvent(kEventAccept, 1);
        }
    }
    // Cleared whatever the outcome, so this press cannot be completed by a later release.
    m_nPressedItem = -1;
    if (manager != nullptr)
        manager->ReleaseMouse(this);
    m_nPressedPart = 0;
}

int CQVGuiListBox::HandleMouseCapturedMovement(int, int y) {
    CQVGuiManager* manager = GetManager();
    // Only a drag of a vertical bar's thumb is handled, and only while this list holds the capture
    // it asked for in HandleLMouseDown.
    if (manager == nullptr || manager->GetCapturedObject() != this || manager->GetCaptureKind() != 1 ||
        m_nPressedPart != CQVGuiScrollBar::kPartThumb || !m_cScrollBar.IsVertical())
        return 0;
    // The manager passes the screen point; the drag started at a point of
    // the panel.
    int lx = 0, ly = 0;
    GetPanelMouse(&lx, &ly);
    // Subtracts the panel's offset on the screen: a manager y of 300 with a local y of 120 gives
    // 180, so the point 310 becomes 130.
    y = ListCoord(int64_t{y} - (int64_t{manager->m_nMouseY} - ly));
    const int track = m_cScrollBar.m_cBorder.GetInnerExtent().m_nHeight - m_cScrollBar.GetThumbExtent().m_nHeight;
    // A thumb that fills its track has nowhere to go.
    if (track <= 0)
        return 1;
    // The share of the free track that the mouse has covered since the press. Moving 25 on a track
    // of 100 from row 1 with a maximum of 7 gives 1 + 0.25 * 6 + 0.5, so row 3; the 0.5 rounds to
    // the nearest row.
    const double f = (static_cast<double>(y) - m_nDragStartY) / track;
    if (IsOversized()) {
        const int lines = GetLineCount();
        // Line positions count from 1, so the drag spans lines - 1 steps and the lower limit is 1,
        // not 0.
        const int position = std::max(1, ListTrunc(m_nDragStartValue + f * (lines - 1) + 0.5));
        m_nLinePosition = static_cast<int16_t>(std::min(position, lines));
        OrganizeOversized();
        return 1;
    }
    const int maximum = m_cScrollBar.GetMaxValue();
    int top = ListTrunc(m_nDragStartValue + f * (maximum - 1) + 0.5);
    if (top < 0)
        top = 0;
    else if (top >= maximum)
        top = maximum - 1;
    ScrollTo(std::max(top, 0));
    return 1;
}

void CQVGuiListBox::HandleMouseMove() {
    if (!IsEnabled())
        return;
    int index = -1;
    CQVGuiControl* under = HitCheckMouseLocal(&index);
    CQVGuiManager* manager = GetManager();
    if (under != m_pHoveredControl) {
        // ClearItems resets this pointer, so a hovered item that the list has deleted is not
        // touched here.
        if (m_pHoveredControl != nullptr) {
            if (manager != nullptr)
                manager->RemoveToolTip();
            m_pHoveredControl->SetFlag(kToolTipShown, 0);
        }
        m_pHoveredControl = under;
        if (manager != nullptr)
            manager->ResetToolTipTimer();
    }
    // Lists that neither select on a press nor hold radio rows select by
    // hovering.
    if (under != nullptr && under != &m_cScrollBar && !SelectsOnPress() && index >= 0 && index != m_nSelectedIndex)
        SetSelectedControl(index, 1);
}

// The list is selectable only where the mouse is over its bar or an item that is itself
// selectable, not over an empty stretch.
int CQVGuiListBox::GetIsSelectable() {
    if (!IsEnabled())
        return 0;
    CQVGuiControl* under = HitCheckMouseLocal(nullptr);
    return under != nullptr && under->GetIsSelectable() ? 1 : 0;
}

int CQVGuiListBox::DisplayToolTip() {
    CQVGuiControl* under = HitCheckMouseLocal(nullptr);
    return under != nullptr ? under->DisplayToolTip() : 0;
}

// ---------------------------------------------------------------- drawing

void CQVGuiListBox::UpdateArrowPulsing(float dt) {
    m_fArrowAlphaPulseTime -= dt;
    // The negated test also catches a NaN, which would otherwise stay in the shared timer. The
    // direction turns at the end of each period.
    if (!(m_fArrowAlphaPulseTime > 0.0f)) {
        m_bArrowAlphaPulseUp = !m_bArrowAlphaPulseUp;
        m_fArrowAlphaPulseTime = kArrowPulsePeriod;
    }
    const float from = m_bArrowAlphaPulseUp ? kListArrowAlphaLow : kListArrowAlphaHigh;
    const float to = m_bArrowAlphaPulseUp ? kListArrowAlphaHigh : kListArrowAlphaLow;
    // Runs evenly between the two limits over one period; halfway through, in either direction,
    // the alpha is 0.6.
    m_fArrowAlpha = from + (to - from) * (kArrowPulsePeriod - m_fArrowAlphaPulseTime) / kArrowPulsePeriod;
}

void CQVGuiListBox::Draw(float dt) {
    if (m_bShowScrollBar) {
        // The shared alpha is copied into this bar's arrow just before drawing. With pulsing off,
        // the arrow keeps the alpha set elsewhere.
        if (m_bPulseArrows)
            m_cScrollBar.m_cArrow.m_cParams.m_fAlpha = m_fArrowAlpha;
        m_cScrollBar.Draw(dt);
    }
    m_cBorder.Draw(dt);
    const CQVGuiExtent& in = m_cInnerExtent;
    // The viewport makes item coordinates start at the inner corner. When it cannot be set up
    // nothing is drawn, and CloseViewport is called only after a successful setup.
    if (g_cQVGuiLayer.SetupViewport(in.m_nLeft, in.m_nTop, in.m_nWidth, in.m_nHeight, m_vBackgroundColor, false,
                                    1.0f)) {
        if (IsOversized()) {
            // The oversized case implies at least one item, so index 0 exists; further items are
            // not drawn.
            m_lItems[0]->Draw(dt);
        } else {
            const int64_t height = in.m_nHeight;
            for (int i = 0; i < m_lItems.m_nCount; ++i) {
                const CQVGuiExtent& e = m_lItems[i]->GetExtent();
                const int64_t top = e.m_nTop, bottom = top + e.m_nHeight;
                // The layout also places rows outside the viewport, so those wholly above or below
                // it are skipped here.
                if (bottom <= 0 || top > height)
                    continue;
                if (m_bWholeItemsOnly && (top < 0 || bottom >= height))
                    continue;
                m_lItems[i]->Draw(dt);
            }
        }
        g_cQVGuiLayer.CloseViewport();
    }
    // Auto-repeat while a scroll-bar part stays pressed.
    CQVGuiManager* manager = GetManager();
    if (manager == nullptr || manager->GetCapturedObject() != this || m_nRepeatEvent == 0)
        return;
    int x = 0, y = 0;
    GetPanelMouse(&x, &y);
    // While the mouse is off the pressed part the timer stands still, and repeating resumes when
    // it comes back.
    if (m_cScrollBar.HitCheckScrollbar(x, y) != m_nPressedPart)
        return;
    m_fRepeatTimer -= dt;
    // A long frame catches up by a few repeats, not by thousands.
    if (!(m_fRepeatTimer >= -1.0f))
        m_fRepeatTimer = -1.0f;
    // The event is tested at each turn, because handling one may end the press and clear it.
    while (m_fRepeatTimer < 0.0f && m_nRepeatEvent != 0) {
        m_fRepeatTimer += kRepeatInterval;
        HandleInputEvent(m_nRepeatEvent, 1);
    }
}
