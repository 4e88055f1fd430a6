#pragma once
// The card game's help box: a message box that pages through talk-table
// help texts. OK (or activate) moves to the next page, cancel to the one
// before; on the first page cancelling is forbidden, and the last page's OK
// and the first page's cancel go to the message box, which closes (a
// cancel it does not allow counts as OK) and runs its callback. The box
// fits itself to each page; it can then be placed against a control. With
// help switched off it shows nothing. Game thread only.
#include <cstdint>

#include "CQVGuiMessageBox.h"
#include "CQelArrayList.h"

class CQVGuiControl;

class CQVGuiTutorial : public CQVGuiMessageBox {
public:
    static constexpr uint32_t kNoText = 0xFFFFFFFF;
    // ShowHelp with kNoText and this: a page without cancel, its OK button
    // reading kNextText.
    static constexpr uint32_t kNoCancel = 38626;
    static constexpr uint32_t kNextText = 38623;
    // The cancel button's text on the pages after the first.
    static constexpr uint32_t kBackText = 38624;
    static constexpr int kEventOk = 502;
    static constexpr int kEventCancel = 503;

    explicit CQVGuiTutorial(CQVGuiManager* manager);
    ~CQVGuiTutorial() override;

    // Starts a list of one page and shows the box modally.
    void ShowHelp(uint32_t page, uint32_t okText, uint32_t cancelText);
    void ShowMultipleHelp(const uint32_t* pages, int count);
    // Moves the box (keeping its size) so that it stands on the control's
    // top edge, left edges aligned; remembers the control as its anchor.
    void PlaceAbove(CQVGuiControl* control);
    // Moves the box to the control's right edge, centred on it vertically.
    void PlaceRightOf(CQVGuiControl* control);
    int HandleInputEvent(int event, int down) override;

    int GetPageCount() const { return m_lPages.m_nCount; }

    CQelArrayList<uint32_t> m_lPages;
    int32_t m_nPage = 0;
    int32_t m_bEnabled = 1;
    CQVGuiControl* m_pAnchor = nullptr;

private:
    void ShowPage(int page);
    // The control's extent in screen coordinates.
    static CQVGuiExtent ScreenExtent(CQVGuiControl* control);
};
