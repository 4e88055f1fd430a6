/*
 * Places the conversation panel and its top companion over the two letterbox bars and keeps bars
 * and text the same size. Both panels and both bars derive their extents from the same screen
 * measures, so a change to one formula has to be matched in the others. ShowDialogMessage fits the
 * bottom panel and bar to the spoken line; SetReplies then copies that line to the top panel and
 * lists the answers; an accepted SelectReply takes the top panel away again. Reset undoes the
 * growth caused by a tall line and is also the constructor's last step.
 */
#include "CQVGuiDialogCinematic.h"

#include <algorithm>

#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVGuiDialogLetterbox.h"
#include "CQVGuiManager.h"
#include "CResRef.h"

namespace {

// The panel's screen: its size, the safe margin, the text scalar and the
// letterbox bar's height.
struct CinematicScreen {
    int w = 0;
    int h = 0;
    int mx = 0;
    int my = 0;
    float s = 1.0f;
    int b = 0;
};

// Without a manager the width, height and bar height are all 0, while the margin and text scalar
// are still filled in.
CinematicScreen CinematicScreenOf(const CQVGuiManager* manager) {
    CinematicScreen screen;
    if (manager != nullptr) {
        screen.w = manager->GetWidth();
        screen.h = manager->GetHeight();
    }
    CQVGuiManager::GetSafeMargin(screen.mx, screen.my);
    screen.s = GetResolutionTextScalar();
    // The picture height is cut to whole pixels before halving: at 1280 x 720 it is 548, which
    // leaves (720 - 548) / 2 = 86 for a bar.
    screen.b = (screen.h - static_cast<int>(screen.w / 2.333333)) / 2;
    return screen;
}

// The index goes into the array unchecked, so pass one of the GUI's letterbox constants. Callers
// must expect null, both without a GUI and for a bar that is not there.
CQVGuiDialogLetterbox* CinematicLetterbox(CGuiInGame* gui, int which) {
    return gui != nullptr ? gui->m_apLetterboxes[which] : nullptr;
}

}  // namespace

// ---- The top panel ----

CQVGuiDialogTop::CQVGuiDialogTop(CQVGuiManager* manager, const CResRef& font, const Vector& colour)
    : CQVGuiPanel(manager) {
    const CinematicScreen sc = CinematicScreenOf(manager);
    // The panel starts below the safe margin and stops 5 pixels above the bar's edge: with a bar
    // of 165 and a margin of 10 it is 150 high.
    CQVGuiPanel::SetExtent(CQVGuiExtent(sc.mx, sc.my, sc.w - 2 * sc.mx, sc.b - sc.my - 5));
    m_vColor = CGuiInGame::COLOR_TRANSPARENT;
    CQVGuiTextParams text(CQelString(), font, colour, 34, 1.0f);
    CQVGuiBorderParams border;
    border.m_vColor = Vector(1.0f, 1.0f, 1.0f);
    m_cLabel.Initialize(CQVGuiExtent(0, 0, m_cExtent.m_nWidth, m_cExtent.m_nHeight), text, border, 1.0f);
    AddControl(&m_cLabel);
    SetFlag(kPositioned, 1);
}

CQVGuiDialogTop::~CQVGuiDialogTop() {
    // The label is a member and dies with the panel, so the manager must drop it first.
    if (m_pManager != nullptr)
        m_pManager->ForgetControl(&m_cLabel);
}

void CQVGuiDialogTop::SetReply(const CQelString& text) {
    CQVGuiDialogLetterbox* top = CinematicLetterbox(m_pGui, CGuiInGame::kLetterboxTop);
    if (top == nullptr || !top->m_bInPlace)
        return;
    const CinematicScreen sc = CinematicScreenOf(m_pManager);
    m_cLabel.SetText(text);
    const int ideal = m_cLabel.m_cText.GetIdealHeight();
    // A text taller than the panel sets the height, any other falls back to the standard one. With
    // a bar of 165, a margin of 10 and a panel of 150, a text of 180 gives a panel of 180 and a
    // bar of 190, and a text of 40 gives 150 and 160.
    const int height = ideal > m_cExtent.m_nHeight ? ideal : sc.b - sc.my - 5;
    CQVGuiExtent e = m_cExtent;
    e.m_nHeight = height;
    CQVGuiPanel::SetExtent(e);
    CQVGuiExtent label = m_cLabel.GetExtent();
    label.m_nHeight = height;
    m_cLabel.SetExtent(label);
    top->SetExtentSpecial(CQVGuiExtent(0, 0, sc.w, height + sc.my));
}

// ---- The cinematic panel ----

CQVGuiDialogCinematic::CQVGuiDialogCinematic(CQVGuiManager* manager) : CQVGuiDialog(manager) {
    m_vReplyColour = CGuiInGame::COLOR_NEW_TEXT;
    m_vHighlightColour = CGuiInGame::COLOR_NEW_HIGHLIGHT;
    StartLoadFromLayout(CResRef("dialog_p"), 0, 0);
    InitControl(m_cReplyList, CQelString("LB_REPLIES"), 1, 0);
    InitControl(m_cMessageLabel, CQelString("LBL_MESSAGE"), 1, 0);
    StopLoadFromLayout();

    const CinematicScreen sc = CinematicScreenOf(manager);
    // The panel starts at the lower picture edge, or higher if that leaves less than 100 scaled
    // pixels: at 1280 x 720 and scalar 1 the edge is 634, so 620 is taken.
    const int top = static_cast<int>(
        std::min(static_cast<float>((sc.h + static_cast<int>(sc.w / 2.333333)) / 2), sc.h - 100.0f * sc.s));
    CQVGuiExtent list = m_cReplyList.GetExtent();
    list.m_nHeight = static_cast<int>(list.m_nHeight * sc.s);
    m_cReplyList.SetExtent(list);
    SetExtent(CQVGuiExtent(sc.mx, top, sc.w - 2 * sc.mx, static_cast<int>(100.0f * sc.s)));

    CQVGuiLabel* proto =
        m_cReplyList.m_pProtoItem != nullptr ? m_cReplyList.m_pProtoItem->AsLabel() : nullptr;
    const CQVGuiExtent inner = m_cReplyList.GetInnerExtent();
    const CQVGuiExtent rowExtent(0, 0, inner.m_nWidth - 2 * m_cReplyList.m_nPadding,
                                 static_cast<int>(20 * sc.s));
    // The reply labels take the look of the list's prototype item when it is a label; otherwise
    // they get just the row size.
    for (CQVGuiLabel& label : m_aReplyLabels) {
        if (proto != nullptr)
            label.Initialize(rowExtent, proto, 1.0f);
        else
            label.SetExtent(rowExtent);
    }
    BindReplyLabels();
    m_cMessageLabel.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_TEXT);
    CResRef font(m_cMessageLabel.m_cText.m_cParams.GetBaseFont());
    // The top panel borrows the message label's font, so it can be made only after the layout has
    // been loaded. SetInGameGui and SetReplies use m_pTop without a null check and rely on this
    // line.
    m_pTop = new CQVGuiDialogTop(manager, font, CGuiInGame::COLOR_NEW_TEXT);
    SetFlag(kPositioned, 1);
    CQVGuiDialogCinematic::Reset();
}

CQVGuiDialogCinematic::~CQVGuiDialogCinematic() {
    // The panel owns m_pTop. It leaves the manager before the delete so that no dead panel stays
    // listed there.
    if (m_pTop != nullptr && m_pManager != nullptr)
        m_pManager->RemovePanel(m_pTop);
    delete m_pTop;
}

// The base method is not virtual, so call this one on the derived type. The top panel has no
// fallback to the client's GUI: if it is not told here, its SetReply finds no bar and does
// nothing.
void CQVGuiDialogCinematic::SetInGameGui(CGuiInGame* gui) {
    CQVGuiDialog::SetInGameGui(gui);
    m_pTop->SetInGameGui(gui);
}

// The list and the message follow the panel's width but keep their own heights, which Reset,
// ShowDialogMessage and SetReplies manage separately.
void CQVGuiDialogCinematic::SetExtent(const CQVGuiExtent& extent) {
    CQVGuiPanel::SetExtent(extent);
    CQVGuiExtent list = m_cReplyList.GetExtent();
    list.m_nWidth = extent.m_nWidth;
    m_cReplyList.SetExtent(list);
    CQVGuiExtent message = m_cMessageLabel.GetExtent();
    message.m_nWidth = extent.m_nWidth;
    m_cMessageLabel.SetExtent(message);
}

void CQVGuiDialogCinematic::Reset() {
    const CinematicScreen sc = CinematicScreenOf(m_pManager);
    const int top = static_cast<int>(std::min(static_cast<float>(sc.h - sc.b), sc.h - 100.0f * sc.s));
    const int height = static_cast<int>(100.0f * sc.s);
    // The old height is read before SetExtent overwrites it, because the difference takes back
    // what ShowDialogMessage added. A panel grown from 100 to 130 gives -30, and a message area of
    // 110 returns to 80.
    const int before = m_cExtent.m_nHeight;
    SetExtent(CQVGuiExtent(sc.mx, top, sc.w - 2 * sc.mx, height));
    if (CQVGuiDialogLetterbox* bottom = CinematicLetterbox(GetInGameGui(), CGuiInGame::kLetterboxBottom))
        bottom->SetExtent(CQVGuiExtent(0, top, sc.w, sc.h - top));
    CQVGuiExtent message = m_cMessageLabel.GetExtent();
    message.m_nHeight += height - before;
    m_cMessageLabel.SetExtent(message);
    m_cMessageLabel.SetText(CQelString());
    CQVGuiDialog::Reset();
}

void CQVGuiDialogCinematic::ShowDialogMessage() {
    CQVGuiDialog::ShowDialogMessage();
    const CinematicScreen sc = CinematicScreenOf(m_pManager);
    CQVGuiExtent message = m_cMessageLabel.GetExtent();
    const int ideal = m_cMessageLabel.m_cText.GetIdealHeight();
    if (ideal > message.m_nHeight) {
        // A line too tall for the area pushes the panel up by the excess.
        const int more = ideal - message.m_nHeight;
        CQVGuiExtent panel = m_cExtent;
        panel.m_nTop -= more;
        panel.m_nHeight += more;
        SetExtent(panel);
        message.m_nHeight = ideal;
        m_cMessageLabel.SetExtent(message);
    }
    if (CQVGuiDialogLetterbox* bottom = CinematicLetterbox(GetInGameGui(), CGuiInGame::kLetterboxBottom))
        bottom->SetExtentSpecial(CQVGuiExtent(0, m_cExtent.m_nTop, sc.w, sc.h - m_cExtent.m_nTop));
}

void CQVGuiDialogCinematic::SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare,
                                       int list) {
    if (list)
        m_pTop->SetReply(m_sMessage);
    CQVGuiDialog::SetReplies(count, texts, indices, spare, list);
    // The list height is cut to whole text lines so that no partial row shows: 95 with lines of 20
    // becomes 80. The test for a positive line height also prevents a modulo by zero.
    if (m_cReplyList.IsVisible()) {
        const int line = m_aReplyLabels[0].m_cText.GetFontHeight();
        CQVGuiExtent e = m_cReplyList.GetExtent();
        if (line > 0 && e.m_nHeight > line) {
            e.m_nHeight -= e.m_nHeight % line;
            m_cReplyList.SetExtent(e);
        }
    }
    if (list && m_pManager != nullptr && !m_pManager->PanelExists(m_pTop))
        m_pManager->AddPanel(m_pTop, 0, 1);
}

int CQVGuiDialogCinematic::SelectReply(int index) {
    // The top panel is cleared and removed only for a reply the base accepts; the result is 1
    // either way. An empty text that fits also brings the top bar back to its standard height.
    if (CQVGuiDialog::SelectReply(index)) {
        m_pTop->SetReply(CQelString());
        if (m_pManager != nullptr && m_pManager->PanelExists(m_pTop))
            m_pManager->RemovePanel(m_pTop);
    }
    return 1;
}
