#pragma once
// The scrolling list: a column of item controls inside a border, with a
// vertical scroll bar beside it. The list places its items, keeps one
// selected, scrolls, and turns keys, pad, wheel and mouse into selection
// changes, scrolling and activation (event 39 to the selected item and to
// the list's own callbacks). Three layouts: rows of one height (the
// tallest item's), items of their own heights, and a single item taller
// than the list (a long text), scrolled line by line. Items are laid out
// relative to the inner extent's corner. Game thread only.
#include <cstdint>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiScrollBar.h"
#include "CQelArrayList.h"
#include "Vector.h"

class CResRef;

class CQVGuiListBox : public CQVGuiNavigable {
public:
    // Indices are 16-bit: a list holds at most this many items.
    static constexpr int kMaxItems = 32767;
    // The list's own events, sent to itself.
    static constexpr int kEventWheelUp = 500;
    static constexpr int kEventWheelDown = 501;
    static constexpr int kEventRowPress = 504;
    static constexpr int kEventArrowUp = 507;
    static constexpr int kEventArrowDown = 508;
    static constexpr int kEventPageUp = 509;
    static constexpr int kEventPageDown = 510;
    // Auto-repeat on a pressed scroll-bar part: first after this, then
    // every kRepeatInterval seconds.
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatInterval = 0.1f;
    static constexpr float kArrowPulsePeriod = 0.75f;

    CQVGuiListBox();
    ~CQVGuiListBox() override;

    void SetExtent(const CQVGuiExtent& extent) override;
    // Selects the item that is control (none when it is not an item).
    void SetActiveControl(CQVGuiControl* control, int playSound) override;
    int HandleMouseCapturedMovement(int x, int y) override;
    void HandleLMouseDown() override;
    void HandleLMouseUp() override;
    CQVGuiListBox* AsQVGuiListBox() override { return this; }
    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void SetActive(int active) override;
    CQVGuiListBox* AsListBox() override { return this; }
    int GetIsSelectable() override;
    void ReSetFont() override;
    int DisplayToolTip() override;
    void Load(CResGFF* gff, CResStruct& s) override;
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& border, int padding);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiListBox* prototype);
    // Fits extent to the list's side (in place) and builds the bar in it.
    virtual void InitializeScrollBar(CQVGuiExtent& extent, const CQVGuiBorderParams& border, const CResRef& arrow,
                                     const CResRef& thumb, int onLeft);
    virtual void SetSelectOnLeftClick(int on) { m_bSelectOnLeftClick = on ? 1 : 0; }

    // Empties the list (as ClearItems) and takes the controls in order,
    // skipping nulls and repeats, up to kMaxItems (with owns, controls past
    // that are deleted); owns: ClearItems deletes them; restoreExtents:
    // ClearItems gives them back their extents; unequalHeights: items keep
    // their own heights.
    void AddControls(const CQelArrayList<CQVGuiControl*>& controls, int owns, int restoreExtents,
                     int unequalHeights);
    void AddControls(CQVGuiControl* const* controls, int count, int owns, int restoreExtents, int unequalHeights);
    // Deletes the items (owning list) or hands them back; no selection.
    void ClearItems();
    CQVGuiControl* GetControl(int index) const;
    CQVGuiControl* GetSelectedControl() const { return GetControl(m_nSelectedIndex); }
    int GetSelectedIndex() const { return m_nSelectedIndex; }
    int GetNumControls() const { return m_lItems.m_nCount; }
    // An index outside the items clears the selection.
    void SetSelectedControl(int index, int playSound);
    void SetSelectedControl(CQVGuiControl* control, int playSound);
    void SetScrollBarExtent(int width, int relayout);
    void SetScrollBarOnLeft(int onLeft);
    // Ignored while the padding in force exceeds half the inner width or
    // height.
    void SetPadding(int padding);
    // Called by the GUI manager after mouse movement and wheel events over
    // the list: hover tool tips and hover selection.
    void HandleMouseMove() override;
    // The control under the mouse: the scroll bar (index -1) or an item or
    // a child of one (with its item index); null for none.
    CQVGuiControl* HitCheckMouseLocal(int* index) override;
    void OrganizeControls();
    // The number of line positions of the oversized layout.
    int GetLineCount() const;
    int IsOversized() const;
    const CQVGuiExtent& GetInnerExtent() const { return m_cInnerExtent; }
    int GetTopIndex() const { return m_nTopIndex; }
    int GetVisibleCount() const { return m_nVisibleCount; }

    // Advances the arrow pulse shared by every list (the GUI manager calls
    // it once a frame).
    static void UpdateArrowPulsing(float dt);
    static float m_fArrowAlpha;
    static float m_fArrowAlphaPulseTime;
    static bool m_bArrowAlphaPulseUp;

    int32_t m_nPressedItem = -1;
    int32_t m_nPressedPart = 0;
    int32_t m_nDragStartX = 0;
    int32_t m_nDragStartY = 0;
    int32_t m_nDragStartValue = 0;
    int32_t m_nLastLocalX = 0;
    int32_t m_nLastLocalY = 0;
    int32_t m_nRepeatEvent = 0;
    float m_fRepeatTimer = 0.0f;
    CQVGuiBorder m_cBorder;
    CQVGuiScrollBar m_cScrollBar;
    CQVGuiExtent m_cInnerExtent;
    CQelArrayList<CQVGuiControl*> m_lItems;
    CQelArrayList<CQVGuiExtent> m_lSavedExtents;
    int32_t m_nTallestHeight = 0;
    float m_fLinesVisible = 1.0f;

    uint32_t m_bSelectOnLeftClick : 1;
    uint32_t m_bOwnsControls : 1;
    uint32_t m_bRestoreExtents : 1;
    uint32_t m_bNeedsOrganize : 1;
    uint32_t m_bScrollBarOnLeft : 1;
    uint32_t m_bShowScrollBar : 1;
    uint32_t m_bLooping : 1;
    uint32_t m_bAnchorTop : 1;
    uint32_t m_bUnequalHeights : 1;
    uint32_t m_bScrollOnly : 1;
    uint32_t m_bWholeItemsOnly : 1;
    uint32_t m_bPulseArrows : 1;
    uint32_t m_bKeepSelectionVisible : 1;
    uint32_t m_nProtoItemType : 4;

    uint8_t m_nPadding = 0;
    int8_t m_nMoveSound = -1;
    int16_t m_nLinePosition = 1;
    int16_t m_nVisibleCount = 0;
    int16_t m_nSelectedIndex = -1;
    int16_t m_nTopIndex = 0;
    int16_t m_nLastIndex = 0;
    CQVGuiControl* m_pProtoItem = nullptr;
    Vector m_vBackgroundColor{0.0f, 0.0f, 0.0f};
    CQVGuiControl* m_pHoveredControl = nullptr;

private:
    void OrganizeOversized();
    void OrganizeUnequal();
    void PlaceEqualRows(int innerHeight);
    void SetBarToEmpty();
    void SetBarMax(int maximum, int lowerArrowAtMax);
    // The bar's current value follows the top index.
    void BarFollowsTop();
    void ScrollTo(int top);
    void PlayMoveSound();
    void StopKeyRepeat();
    int SelectsOnPress();
    int HandleSelectionMove(int step);
    void HandleLines(int delta, int withSound);
    void HandleScroll(int event);
    void LayOutBorder();
    void GetPanelMouse(int* x, int* y) const;
    int InnerHeight() const { return m_cInnerExtent.m_nHeight > 0 ? m_cInnerExtent.m_nHeight : 0; }
};
