#include "CQVGuiMessageBox.h"

#include <algorithm>

#include "CClientQelApp.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVGuiManager.h"
#include "CQVTlkTable.h"
#include "CTlkTable.h"
#include "PVXRuntime.h"

// These hooks start out null and each use tests for that, so the box also works with none of them
// installed.
void (*CQVGuiMessageBox::s_pfnEndPause)() = nullptr;
int (*CQVGuiMessageBox::s_pfnGetInputClass)() = nullptr;
void (*CQVGuiMessageBox::s_pfnSetInputClass)(int inputClass, int flag) = nullptr;

namespace {

// The client's input class; -1 without a client.
int ClientInputClass() {
    // The -1 makes OnPanelAdded skip both saving and switching the input class.
    return CQVGuiMessageBox::s_pfnGetInputClass != nullptr ? CQVGuiMessageBox::s_pfnGetInputClass() : -1;
}

// Both buttons share this handler; OnButtonPressed tells them apart by address.
void OkPressed(void* target, CQVGuiControl* control) {
    static_cast<CQVGuiMessageBox*>(target)->OnButtonPressed(control);
}

// Rounds of the fitting loop are bounded: the loop grows the box by at
// least one pixel each round up to its largest size, and a missing font
// (height 0) must not make it endless.
constexpr int kMaxFitRounds = 256;

}  // namespace

CQVGuiMessageBox::CQVGuiMessageBox(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    Build("confirm_p");
}

CQVGuiMessageBox::CQVGuiMessageBox(CQVGuiManager* manager, int datapadStyle) : CQVGuiPanel(manager) {
    Build(datapadStyle ? "datapad_p" : "confirm_p");
    if (datapadStyle) {
        // Build has already loaded the layout's own border, so the fill is replaced after it;
        // OnPanelAdded sets the datapad image at each showing.
        m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
        m_bDatapadStyle = 1;
    }
}

CQVGuiMessageBox::~CQVGuiMessageBox() = default;

void CQVGuiMessageBox::Build(const char* layout) {
    m_cOkButton.SetParentPanel(this);
    m_cCancelButton.SetParentPanel(this);
    m_cMessageList.SetParentPanel(this);
    StartLoadFromLayout(CResRef(layout), 1, 1);
    InitControl(m_cOkButton, CQelString("BTN_OK"), 1, 1);
    InitControl(m_cCancelButton, CQelString("BTN_CANCEL"), 1, 1);
    InitControl(m_cMessageList, CQelString("LB_MESSAGE"), 1, 1);
    StopLoadFromLayout();
    m_cOkButton.AddEvent(CQVGuiControl::kEventAccept, this, OkPressed);
    m_cCancelButton.AddEvent(CQVGuiControl::kEventAccept, this, OkPressed);
    m_cMessageList.m_nMoveSound = 1;
    m_cIconLabel.SetExtent(CQVGuiExtent(0, 10, 32, 32));
    m_cIconLabel.SetVisible(0);
    AddControl(&m_cIconLabel);
    m_cMessageLabel.SetParentPanel(this);
    // The message label takes its extent and look from the list's prototype item; without a label
    // prototype it is left uninitialized here.
    if (m_cMessageList.m_pProtoItem != nullptr && m_cMessageList.m_pProtoItem->AsLabel() != nullptr) {
        CQVGuiLabel* proto = m_cMessageList.m_pProtoItem->AsLabel();
        m_cMessageLabel.Initialize(proto->GetExtent(), proto, 1.0f);
    }
    CenterPanel();
    const float s = GetResolutionTextScalar();
    CQVGuiExtent icon = m_cIconLabel.GetExtent();
    icon.m_nWidth = static_cast<int>(icon.m_nWidth * s);
    icon.m_nHeight = static_cast<int>(icon.m_nHeight * s);
    m_cIconLabel.SetExtent(icon);
    // Each fit starts from these two extents, so a short message after a long one gets a small box
    // again. Nothing may overwrite them with a fitted size.
    m_cBasePanelExtent = m_cExtent;
    m_cBaseListExtent = m_cMessageList.GetExtent();
    m_nOpenSound = 15;
}

void CQVGuiMessageBox::SetAllowCancel(int allow) {
    m_bAllowCancel = allow != 0;
    // This overwrites the opening sound, so a caller wanting another one sets m_nOpenSound
    // afterwards.
    m_nOpenSound = m_bAllowCancel ? 15 : 2;
    UpdateControls();
}

// Visibility comes from the show flags and not from m_bButtonsHidden, so HideButtons has to follow
// any call that ends up here.
void CQVGuiMessageBox::UpdateControls() {
    m_cOkButton.SetVisible(m_bShowButtons);
    m_cCancelButton.SetVisible(m_bAllowCancel && m_bShowButtons);
    m_cIconLabel.SetVisible(m_bShowIcon);
}

void CQVGuiMessageBox::SetCallback(CQVGuiCallback callback, void* target) {
    // Callback and target are kept as a pair or not at all, which lets Close test the callback
    // alone.
    m_pCallback = callback != nullptr && target != nullptr ? callback : nullptr;
    m_pCallbackTarget = m_pCallback != nullptr ? target : nullptr;
}

void CQVGuiMessageBox::SetText(const CQelString& text) {
    m_sText = text;
    // m_sText keeps the text as given; the token parsing works on a copy, and that copy is what
    // gets shown and measured.
    CQelString parsed = text;
    if (g_pTlkTable != nullptr)
        g_pTlkTable->ParseStr(parsed);
    m_cMessageLabel.SetText(parsed);
    m_cMessageLabel.ReSetFont();
    FixMessageLabel();
}

void CQVGuiMessageBox::SetMessage(uint32_t stringRef) {
    // Without a talk table the text is empty, and LabelTextHeight then counts it as one font line.
    SetText(g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(stringRef) : CQelString());
}

void CQVGuiMessageBox::SetOkButtonMessage(uint32_t stringRef) {
    m_cOkButton.m_cText.m_cParams.SetStrRef(stringRef);
}

void CQVGuiMessageBox::SetCancelButtonMessage(uint32_t stringRef) {
    m_cCancelButton.m_cText.m_cParams.SetStrRef(stringRef);
}

void CQVGuiMessageBox::HideButtons() {
    // The flag outlives this call so that the next fit drops the button room; ResetButtonMessage
    // clears it.
    m_bButtonsHidden = 1;
    m_cOkButton.SetVisible(0);
    m_cCancelButton.SetVisible(0);
}

void CQVGuiMessageBox::ResetButtonMessage() {
    m_cOkButton.SetVisible(1);
    m_cCancelButton.SetVisible(1);
    m_bButtonsHidden = 0;
    SetOkButtonMessage(kOkText);
    SetCancelButtonMessage(kCancelText);
}

void CQVGuiMessageBox::SetIcon(const CResRef& icon) {
    m_cIcon = icon;
    // An invalid icon name turns the icon off, and the next fit then reserves no room for it.
    m_bShowIcon = icon.IsValid() ? 1 : 0;
    if (m_bShowIcon) {
        m_cIconLabel.m_cBorder.m_cParams.SetFillImage(icon, 1);
        m_cIconLabel.SetBorderFillStyle(2);
    }
    UpdateControls();
}

void CQVGuiMessageBox::SetAlignment(int alignment) {
    m_nAlignment = alignment;
    m_cMessageLabel.m_cText.m_cParams.SetAlignment(alignment);
}

void CQVGuiMessageBox::SetFont(const CResRef& font) {
    m_cFont = font;
    m_cMessageLabel.m_cText.m_cParams.SetBaseFont(font);
}

void CQVGuiMessageBox::SetMessageColors(const Vector& border, const Vector& text) {
    m_cBorder.m_cParams.m_vColor = border;
    m_cOkButton.m_cBorder.m_cParams.m_vColor = border;
    m_cCancelButton.m_cBorder.m_cParams.m_vColor = border;
    m_cOkButton.m_cText.m_cParams.SetDefaultColor(text);
    m_cCancelButton.m_cText.m_cParams.SetDefaultColor(text);
    m_cMessageLabel.m_cText.m_cParams.SetColor(text);
}

// The button's event value is passed on as it came: a release (0) acts on
// nothing, so the release of the key that opened the box does not close it.
// A notice's Cancel is hidden but can still be reached by a move; it sends
// the cancel code all the same, which a notice takes as OK.
void CQVGuiMessageBox::OnButtonPressed(CQVGuiControl* button) {
    if (button == &m_cOkButton) {
        HandleInputEvent(502, button->GetLastEventValue());
    } else if (button == &m_cCancelButton) {
        HandleInputEvent(503, button->GetLastEventValue());
    }
}

int CQVGuiMessageBox::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == 502) {
            Close(1);
        } else if (event == 40 || event == 46 || event == 503) {
            // A notice has no Cancel: any cancel counts as OK.
            Close(m_bAllowCancel ? 0 : 1);
        } else if (event == 57) {
            // Events 57 and 58 scroll the message directly, whichever control is active.
            m_cMessageList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
        } else if (event == 58) {
            m_cMessageList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiMessageBox::Close(int ok) {
    // The result is stored and the flags go back to their defaults before the callback runs. The
    // callback can thus read m_bAccepted and set the box up afresh for another showing without
    // having its settings undone here.
    m_bAccepted = ok;
    m_bAllowCancel = 1;
    m_bShowButtons = 1;
    m_bShowIcon = 0;
    ResetButtonMessage();
    MarkForRemoval(0);
    if (m_pManager != nullptr) {
        // The box is popped only when it is on top, so closing it from beneath another modal panel
        // does not remove that panel.
        if (m_pManager->GetTopModalPanel() == this)
            m_pManager->PopModalPanel();
        m_pManager->PlayGuiSound(0);
    }
    // The callback may hand the box on at once; it reads the result first.
    // Shown again there with a pause of its own, the box keeps the pause
    // for that showing instead of ending it.
    const bool pausing = m_bDatapadStyle || m_bPausedCombat;
    // Cleared before the callback, so a 1 found afterwards can only come from a new showing. With
    // 1 before and 0 after, the pause ends; with 1 before and 1 after, it stays.
    m_bPausedCombat = 0;
    CQVGuiCallback callback = m_pCallback;
    void* target = m_pCallbackTarget;
    if (callback != nullptr)
        callback(target, ok ? static_cast<CQVGuiControl*>(&m_cOkButton) : &m_cCancelButton);
    if (pausing && !m_bPausedCombat && s_pfnEndPause != nullptr)
        s_pfnEndPause();
}

void CQVGuiMessageBox::OnPanelAdded() {
    if (m_bDatapadStyle)
        m_cBorder.m_cParams.SetFillImage(CResRef("pnl_datapad"), 1);
    // Read before the base runs, so that a change made there cannot be saved as the class to
    // return to.
    const int inputClass = ClientInputClass();
    CQVGuiPanel::OnPanelAdded();
    // Shown again before its removal (its own callback shows it again as it
    // closes): the manager adds it once more without removing it, and the
    // input class and mouse position saved at the first showing are still
    // the ones to go back to.
    const bool shownAgain = m_bShowing != 0;
    m_bShowing = 1;
    if (!shownAgain)
        m_nSavedInputClass = -1;
    // Class 2 is already the wanted one, so it is neither saved nor set. The saved value then
    // stays -1 and removal leaves the class alone.
    if (inputClass >= 0 && inputClass != 2) {
        if (!shownAgain)
            m_nSavedInputClass = inputClass;
        if (s_pfnSetInputClass != nullptr)
            s_pfnSetInputClass(2, 0);
    }
    SetActiveControl(nullptr, 0);
    SetActiveControl(&m_cOkButton, 0);
    if (gDontMoveCursor_Mac || IsJoystickConnected() || m_pManager == nullptr)
        return;
    if (!shownAgain)
        m_pManager->StoreCurrentMousePosition();
    // The mouse goes to Cancel on a question unless m_bMouseToOk is set, and to OK on a notice.
    // Button extents are relative to the panel: panel left 300, button left 50 and width 100 give
    // x = 300 + 50 + 50 = 400.
    const CQVGuiButton& target = m_bAllowCancel && !m_bMouseToOk ? m_cCancelButton : m_cOkButton;
    const CQVGuiExtent& e = target.GetExtent();
    m_pManager->MoveMouseToPosition(m_cExtent.m_nLeft + e.m_nLeft + e.m_nWidth / 2,
                                    m_cExtent.m_nTop + e.m_nTop + e.m_nHeight / 2);
}

void CQVGuiMessageBox::OnPanelRemoved() {
    CQVGuiPanel::OnPanelRemoved();
    m_bShowing = 0;
    // A callback lasts for one stay on screen, so it has to be set again before the box is next
    // used; alignment, font and m_bMouseToOk are reset below likewise.
    m_pCallback = nullptr;
    m_pCallbackTarget = nullptr;
    if (m_bDatapadStyle)
        m_cBorder.m_cParams.SetFillImage(CResRef("pnl_datapad"), 1);
    SetAlignment(10);
    SetFont(CResRef("dialogfont16x16"));
    if (m_nSavedInputClass >= 0 && s_pfnSetInputClass != nullptr)
        s_pfnSetInputClass(m_nSavedInputClass, 1);
    m_nSavedInputClass = -1;
    if (m_pManager != nullptr && !gDontMoveCursor_Mac && !IsJoystickConnected())
        m_pManager->RestoreOldMousePosition();
    m_bMouseToOk = 0;
    if (!m_bDatapadStyle)
        SetMessageColors(CGuiInGame::COLOR_NEW_GREEN, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    // Still set when the box is removed without Close, which clears the flag itself; the pause is
    // therefore not ended twice.
    if (m_bPausedCombat) {
        m_bPausedCombat = 0;
        if (s_pfnEndPause != nullptr)
            s_pfnEndPause();
    }
}

int CQVGuiMessageBox::FontHeight() {
    // At least one pixel: without font data the height reads 0.
    const int height = m_cMessageLabel.m_cText.GetFontHeight();
    return height > 0 ? height : 1;
}

int CQVGuiMessageBox::LabelTextHeight() {
    return m_cMessageLabel.GetText().CStr()[0] != '\0' ? m_cMessageLabel.m_cText.GetIdealHeight() : FontHeight();
}

void CQVGuiMessageBox::AddMessageLabel() {
    const CQVGuiExtent& inner = m_cMessageList.GetInnerExtent();
    CQVGuiExtent label = m_cMessageLabel.GetExtent();
    // The width goes in before the height is measured, because wrapping at that width decides the
    // height. An inner width of 200 with padding 4 leaves 192 for text.
    label.m_nWidth = inner.m_nWidth - 2 * m_cMessageList.m_nPadding;
    m_cMessageLabel.SetExtent(label);
    label.m_nHeight = LabelTextHeight();
    m_cMessageLabel.SetExtent(label);
    CQVGuiControl* items[] = {&m_cMessageLabel};
    m_cMessageList.AddControls(items, 1, 0, 0, 0);
    m_cMessageList.SetSelectedControl(0, 0);
}

namespace {

// Widens a visible button from 100 s by 10 until its text fits on one line,
// then by its border's inner offset on each side.
void FitButtonWidth(CQVGuiButton& button, float s) {
    CQVGuiExtent e = button.GetExtent();
    e.m_nWidth = static_cast<int>(100 * s);
    button.SetExtent(e);
    const int line = button.m_cText.GetFontHeight();
    // Text taller than one font line has wrapped. At s = 1, text needing 125 pixels takes the
    // width through 110 and 120 to 130. A font height of 0 skips the loop, and 200 rounds bound
    // it.
    for (int round = 0; line > 0 && round < 200 && button.m_cText.GetIdealHeight() > line; ++round) {
        e.m_nWidth += 10;
        button.SetExtent(e);
    }
    e.m_nWidth += static_cast<int>(2 * button.m_cBorder.m_cParams.m_nInnerOffset * s);
    button.SetExtent(e);
}

}  // namespace

// Fits the box to its message, starting each time from the layout's
// extents: icon and button room, button widths, then, while the text is
// taller than the list, first height up to 161, then width (40 a step) and
// height (a font line a step) in turn up to 440 x 280 (scaled); only then
// the scroll bar shows.
void CQVGuiMessageBox::FixMessageLabel() {
    const float s = GetResolutionTextScalar();
    CQVGuiExtent p = m_cBasePanelExtent;
    CQVGuiExtent l = m_cBaseListExtent;
    if (m_bShowIcon) {
        p.m_nHeight += static_cast<int>(32 * s);
        l.m_nTop += static_cast<int>(32 * s);
        // Moving up by half the added height keeps the panel's middle in place: at s = 1 it gains
        // 32 and its top rises by 16.
        p.m_nTop -= static_cast<int>(16 * s);
    }
    const int okHeight = m_cOkButton.GetExtent().m_nHeight;
    const int cancelHeight = m_cCancelButton.GetExtent().m_nHeight;
    if (!m_bShowButtons || m_bButtonsHidden) {
        p.m_nHeight -= static_cast<int>(okHeight * s);
        p.m_nTop += static_cast<int>((okHeight / 2) * s);
    } else if (!m_bAllowCancel) {
        p.m_nHeight -= static_cast<int>(cancelHeight + 2 * s);
        p.m_nTop += static_cast<int>(((cancelHeight + 2) / 2) * s);
    }
    const int okShown = m_bShowButtons && !m_bButtonsHidden;
    const int cancelShown = okShown && m_bAllowCancel;
    if (okShown) {
        FitButtonWidth(m_cOkButton, s);
        p.m_nWidth = std::max(p.m_nWidth, m_cOkButton.GetExtent().m_nWidth - 2);
    }
    if (cancelShown) {
        FitButtonWidth(m_cCancelButton, s);
        p.m_nWidth = std::max(p.m_nWidth, m_cCancelButton.GetExtent().m_nWidth - 2);
        CQVGuiExtent ok = m_cOkButton.GetExtent();
        CQVGuiExtent cancel = m_cCancelButton.GetExtent();
        // Both buttons take the wider width so that they line up when centred one above the other.
        const int width = std::max(ok.m_nWidth, cancel.m_nWidth);
        ok.m_nWidth = cancel.m_nWidth = width;
        m_cOkButton.SetExtent(ok);
        m_cCancelButton.SetExtent(cancel);
    }
    // The datapad style replaces the computed size: at s = 1.5 it is 600 x 450, and on a 1920 wide
    // screen its left is 960 - 300 = 660.
    if (m_bDatapadStyle) {
        p.m_nHeight = static_cast<int>(300 * s);
        p.m_nWidth = static_cast<int>(400 * s);
        const int screen = m_pManager != nullptr ? m_pManager->GetWidth() : 0;
        p.m_nLeft = screen / 2 - p.m_nWidth / 2;
    }
    // The list widens by as much as the panel did, which keeps its side margins.
    l.m_nWidth += p.m_nWidth - m_cBasePanelExtent.m_nWidth;
    SetExtent(p);
    if (m_bDatapadStyle)
        l = CQVGuiExtent(static_cast<int>(33 * s), static_cast<int>(27 * s), static_cast<int>(334 * s),
                         static_cast<int>(208 * s));
    m_cMessageList.SetExtent(l);
    const int barWidth = static_cast<int>(16 * s);
    m_cMessageList.SetScrollBarExtent(barWidth, 1);
    AddMessageLabel();
    // The bar's width is set to 0 for the fitting; it gets its width back below if the text still
    // does not fit.
    m_cMessageList.SetScrollBarExtent(0, 1);
    AddMessageLabel();

    const int maxWidth = static_cast<int>(kMaxWidth * s);
    const int maxHeight = static_cast<int>(kMaxHeight * s);
    const int line = FontHeight();
    m_nFitRounds = 0;
    // At s = 1 with a 16 pixel line, a 300 x 120 panel grows to heights 136, 152 and 168, and from
    // the fourth round in width too: 340 x 184, 380 x 200, 420 x 216, 460 x 232. The limits are
    // tested before a step, so a step may pass them, as 460 passes 440. Height then goes on alone
    // to 280.
    while (m_cMessageList.IsOversized() && (p.m_nWidth < maxWidth || p.m_nHeight < maxHeight) &&
           m_nFitRounds < kMaxFitRounds) {
        ++m_nFitRounds;
        const int before = p.m_nWidth + p.m_nHeight;
        if (p.m_nHeight >= 161 && p.m_nWidth < maxWidth) {
            p.m_nWidth += 40;
            l.m_nWidth += 40;
            p.m_nLeft -= 20;
            m_cMessageList.SetExtent(l);
            AddMessageLabel();
            // The text is measured again after widening, so a box that now fits gains no needless
            // line of height.
            if (!m_cMessageList.IsOversized())
                break;
        }
        if (p.m_nHeight < maxHeight) {
            p.m_nHeight += line;
            l.m_nHeight += line;
            p.m_nTop -= line / 2;
            m_cMessageList.SetExtent(l);
            AddMessageLabel();
        }
        // Neither step applies when the height is below 161 yet at its scaled limit, as with 140
        // at s = 0.5. Without this the loop would spin to its round limit.
        if (p.m_nWidth + p.m_nHeight == before)
            break;
    }
    SetExtent(p);
    if (m_cMessageList.IsOversized()) {
        m_cMessageList.SetScrollBarExtent(barWidth, 1);
        // The bar has a width again, so the label is laid out once more for the list as it now
        // stands.
        AddMessageLabel();
    }

    CQVGuiExtent icon = m_cIconLabel.GetExtent();
    icon.m_nLeft = (p.m_nWidth - icon.m_nWidth) / 2;
    m_cIconLabel.SetExtent(icon);
    CQVGuiExtent ok = m_cOkButton.GetExtent();
    if (m_bDatapadStyle) {
        ok = CQVGuiExtent(static_cast<int>(p.m_nWidth / 2 - 60 * s), static_cast<int>(245 * s),
                          static_cast<int>(120 * s), static_cast<int>(28 * s));
    } else {
        // The buttons follow the fitted list: a list at top 20 with height 100 puts OK at 124, and
        // an OK 20 high puts Cancel at 146.
        ok.m_nTop = l.m_nTop + l.m_nHeight + 4;
        ok.m_nLeft = (p.m_nWidth - ok.m_nWidth) / 2;
    }
    m_cOkButton.SetExtent(ok);
    CQVGuiExtent cancel = m_cCancelButton.GetExtent();
    cancel.m_nTop = ok.m_nTop + ok.m_nHeight + 2;
    cancel.m_nLeft = (p.m_nWidth - cancel.m_nWidth) / 2;
    m_cCancelButton.SetExtent(cancel);
    CenterPanel();
}
