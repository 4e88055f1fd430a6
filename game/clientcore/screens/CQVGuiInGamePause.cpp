/*
 * Shows the notice that the game is paused and lets the player resume. SetPauseReason picks the
 * text for a reason and stacks the labels, sizing the panel to fit them. OnPanelAdded places the
 * panel and, during a mini-game, replaces the texts with its own. The unpause button toggles the
 * pause, while accepting during a race quits the mini-game through a global variable that is set
 * on the server.
 */
#include "CQVGuiInGamePause.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiManager.h"
#include "CServerQelApp.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kPausedText = 1508;
constexpr uint32_t kPressToResume = 136311;
constexpr uint32_t kMiniGameQuitOrResume = 136309;
constexpr uint32_t kMiniGameResume = 136318;
// The reason passed for pauses made by the button. PauseReasonFor has no case for 4, so it gets
// the plain paused text with the press line.
constexpr uint8_t kPauseButtonReason = 4;
// Pixels between the reason and the press line, and below the last line.
constexpr int kLineGap = 2;
constexpr int kBottomMargin = 5;

// The notice of each reason the game pauses for: the talk table's text of
// the reason, or "Paused" followed by the cause where the talk table has
// none of its own; and whether the press line shows below it.
struct PauseReasonText {
    uint32_t strRef;
    // Null when the referenced text stands alone; otherwise SetPauseReason appends it after ": ".
    const char* cause;
    bool press;
};

// Maps a reason number to its notice. Reason 3 gives the paused text followed by ": container
// open" and shows the press line, while reasons 1 and 11 hide that line. Numbers without a case, 4
// among them, fall to the default, so any value is accepted.
PauseReasonText PauseReasonFor(int reason) {
    switch (reason) {
        case 1:
            return {48732, nullptr, false};
        case 2:
            return {kPausedText, "tutorial", true};
        case 3:
            return {kPausedText, "container open", true};
        case 5:
            return {42432, nullptr, true};
        case 6:
            return {kPausedText, "status summary", true};
        case 7:
            return {42482, nullptr, true};
        case 8:
            return {42481, nullptr, true};
        case 9:
            return {42397, nullptr, true};
        case 10:
            return {48734, nullptr, true};
        case 11:
            return {48735, nullptr, false};
        case 12:
            return {kPausedText, "message", true};
        case 13:
            return {kPausedText, "help", true};
        default:
            // The player's own pause, and the pauses several causes share.
            return {kPausedText, nullptr, true};
    }
}

// Clears both the pause held under the button's reason and the auto-pause, since either one could
// be what keeps the game stopped. Does nothing without a client.
void LiftPauseButtonPause(CClientQelAppInternal* client) {
    if (client == nullptr)
        return;
    client->SetPausedByCombat(0, kPauseButtonReason, 0);
    client->SetAutoPaused(0, 0);
}

}  // namespace

CQVGuiInGamePause::CQVGuiInGamePause(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("pause_p"), 1, 1);
    InitControl(m_cReasonLabel, CQelString("LBL_PAUSEREASON"), 1, 1);
    InitControl(m_cPressLabel, CQelString("LBL_PRESS"), 1, 1);
    InitControl(m_cUnpauseButton, CQelString("BTN_UNPAUSE"), 1, 1);
    SetFlag(kPositioned, 1);
    StopLoadFromLayout();
    // Keeps the position the layout gave the panel, read before OnPanelAdded can move it.
    m_nBaseY = m_cExtent.m_nTop;
    m_nBaseX = m_cExtent.m_nLeft;
    // The layout's text may hold tokens, so it is parsed once here and written back.
    CQelString press = m_cPressLabel.GetText();
    QVScreenParse(press);
    m_cPressLabel.SetText(press);
    m_cReasonLabel.m_cText.m_cParams.SetPulsing(1);
    m_cPressLabel.m_cText.m_cParams.SetPulsing(1);
    m_cUnpauseButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cUnpauseButton.AddEvent(CQVGuiControl::kEventAccept, this,
                              static_cast<CQVGuiEventFn>(&CQVGuiInGamePause::OnUnpauseButtonPressed));
}

CQVGuiInGamePause::~CQVGuiInGamePause() = default;

void CQVGuiInGamePause::Draw(float frameTime) {
    CQVGuiPanel::Draw(frameTime);
}

// Toggles the pause: a current pause is lifted, otherwise one is set under reason 4. Events with
// value 0 are ignored so that a release does not toggle it back. An auto-pause is cleared as well.
void CQVGuiInGamePause::OnUnpauseButtonPressed(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CClientQelAppInternal* client = QVScreenClient();
    if (client == nullptr)
        return;
    client->SetPausedByCombat(client->GetPausedByCombat() ? 0 : 1, kPauseButtonReason, 0);
    if (client->GetAutoPaused())
        client->SetAutoPaused(0, 0);
}

void CQVGuiInGamePause::SetPauseReason(int reason) {
    const PauseReasonText text = PauseReasonFor(reason);
    CQelString label = QVScreenGuiString(text.strRef);
    if (text.cause != nullptr) {
        label = label + CQelString(": ") + CQelString(text.cause);
    }
    m_cReasonLabel.SetText(label);
    CQVGuiExtent reasonExtent = m_cReasonLabel.GetExtent();
    // The height is measured after SetText, since a longer reason can wrap into more lines.
    reasonExtent.m_nHeight = m_cReasonLabel.m_cText.GetIdealHeight();
    m_cReasonLabel.SetExtent(reasonExtent);
    int bottom = reasonExtent.m_nTop + reasonExtent.m_nHeight;
    if (text.press) {
        m_cPressLabel.SetVisible(1);
        // Set on each call, because OnPanelAdded writes mini-game texts into the same label.
        m_cPressLabel.SetText(QVScreenGuiString(kPressToResume));
        CQVGuiExtent pressExtent = m_cPressLabel.GetExtent();
        pressExtent.m_nTop = bottom + kLineGap;
        pressExtent.m_nHeight = m_cPressLabel.m_cText.GetIdealHeight();
        m_cPressLabel.SetExtent(pressExtent);
        bottom = pressExtent.m_nTop + pressExtent.m_nHeight;
    } else {
        m_cPressLabel.SetVisible(0);
    }
    CQVGuiExtent panel = m_cExtent;
    panel.m_nHeight = bottom + kBottomMargin;
    SetExtent(panel);
    // The button takes the reason label's left, top and width and the panel's new height, so its
    // clickable area has to be recomputed whenever the text changes.
    m_cUnpauseButton.SetExtent(
        CQVGuiExtent(reasonExtent.m_nLeft, reasonExtent.m_nTop, reasonExtent.m_nWidth, panel.m_nHeight));
}

// Position and texts are settled before the base class handles the adding. In a mini-game the
// panel is centred and both labels get fixed texts; otherwise the GUI adjusts a copy of the
// extent, which is then applied, and the texts from SetPauseReason stay.
void CQVGuiInGamePause::OnPanelAdded() {
    const int miniGame = QVScreenMiniGamePlayingType();
    if (miniGame != 0) {
        CenterPanel();
        m_cReasonLabel.m_cText.m_cParams.SetStrRef(kPausedText);
        CQelString press;
        // A race can be quit from this panel, so its text offers both choices and gets a button
        // icon; other mini-games offer just resuming.
        if (QVScreenRacing()) {
            press = QVScreenGuiString(kMiniGameQuitOrResume);
            m_cPressLabel.SetText(press);
            OrvekAddLabelIcon(&m_cPressLabel, 'y');
        } else {
            press = QVScreenGuiString(kMiniGameResume);
            m_cPressLabel.SetText(press);
        }
    } else if (CGuiInGame* gui = QVScreenInGameGui()) {
        CQVGuiExtent extent = m_cExtent;
        gui->SetupPauseGuiExtent(extent);
        SetExtent(extent);
    }
    CQVGuiPanel::OnPanelAdded();
}

// Accepting during a race asks the server to end it by setting a global variable, then lifts the
// pause and removes the panel. The pause is lifted even if the server or its variable table is
// absent. All events, this one included, still go on to the base panel.
int CQVGuiInGamePause::HandleInputEvent(int event, int value) {
    if (event == CQVGuiControl::kEventAccept && value != 0 && QVScreenRacing()) {
        if (CServerQelApp* server = CClientQelAppInternal::Server()) {
            if (CQVGlobalVariableTable* globals = server->GetGlobalVariableTable())
                globals->SetValueBoolean(CQelString("GBL_QUIT_SKIMMER"), 1);
        }
        LiftPauseButtonPause(QVScreenClient());
        if (m_pManager != nullptr)
            m_pManager->RemovePanel(this);
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
