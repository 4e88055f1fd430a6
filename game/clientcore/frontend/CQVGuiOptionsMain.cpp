/*
 * Builds the options menu and turns a press on one of its buttons into a new screen handed to the
 * manager. The constructor binds the controls while the layout is open, then wires the five
 * buttons from one table. Each button's handler creates its own screen and passes it to Open,
 * which gives it to the manager or deletes it. Back input ends in HandleInputEvent, which closes
 * the menu and saves the client's options record.
 */
#include "CQVGuiOptionsMain.h"

#include "CClientOptions.h"
#include "CQVGuiInGameAutoPause.h"
#include "CQVGuiInGameGameplay.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsFeedback.h"
#include "CQVGuiOptionsGraphics.h"
#include "CQVGuiOptionsSound.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"

CQVGuiOptionsMain::CQVGuiOptionsMain(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    StartLoadFromLayout(CResRef("optionsmain_p"), 1, 1);
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cGameplay, "BTN_GAMEPLAY");
    Bind(m_cFeedback, "BTN_FEEDBACK");
    Bind(m_cAutopause, "BTN_AUTOPAUSE");
    Bind(m_cGraphics, "BTN_GRAPHICS");
    Bind(m_cSound, "BTN_SOUND");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    // One row ties a button to its description id and handler, so the loop below can wire them all
    // alike. The casts are needed because a pointer to a member of this class does not convert
    // implicitly to the shared handler type.
    const struct {
        CQVGuiButton* button;
        uint32_t description;
        Fn handler;
    } buttons[] = {
        {&m_cGameplay, kDescGameplay, static_cast<Fn>(&CQVGuiOptionsMain::OnGameplayOpt)},
        {&m_cFeedback, kDescFeedback, static_cast<Fn>(&CQVGuiOptionsMain::OnFeedbackOpt)},
        {&m_cAutopause, kDescAutopause, static_cast<Fn>(&CQVGuiOptionsMain::OnAutopauseOpt)},
        {&m_cGraphics, kDescGraphics, static_cast<Fn>(&CQVGuiOptionsMain::OnGraphicsOpt)},
        {&m_cSound, kDescSound, static_cast<Fn>(&CQVGuiOptionsMain::OnSoundOpt)},
    };
    for (const auto& b : buttons) {
        // OnEnterSlot reads this id back when the button is entered, so one handler serves all
        // five buttons.
        b.button->SetUserValue(b.description);
        b.button->AddEvent(CQVGuiControl::kEventEnter, this,
                           static_cast<Fn>(&CQVGuiOptionsPanel::OnEnterSlot));
        b.button->AddEvent(CQVGuiControl::kEventAccept, this, b.handler);
        b.button->AddEvent(kEventSecondAccept, this, b.handler);
        b.button->m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
    }
    SetUpBackButton(m_cBack, 'b');
    SetActiveControl(&m_cGameplay);
}

CQVGuiOptionsMain::~CQVGuiOptionsMain() = default;

// Takes over screen in every case: it is deleted when it cannot be shown, so callers must not use
// the pointer afterwards.
void CQVGuiOptionsMain::Open(CQVGuiControl* control, CQVGuiPanel* screen) {
    if (!Pressed(control) || m_pManager == nullptr) {
        delete screen;
        return;
    }
    m_pManager->AddPanel(screen, 3, 1);
}

// Pressed is tested before the new, so a release (last event value 0) builds no screen. A null
// control counts as a press. The handlers below work the same way.
void CQVGuiOptionsMain::OnGameplayOpt(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(control, new CQVGuiInGameGameplay(m_pManager));
    }
}

void CQVGuiOptionsMain::OnFeedbackOpt(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(control, new CQVGuiOptionsFeedback(m_pManager));
    }
}

void CQVGuiOptionsMain::OnAutopauseOpt(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(control, new CQVGuiInGameAutoPause(m_pManager));
    }
}

void CQVGuiOptionsMain::OnGraphicsOpt(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(control, new CQVGuiOptionsGraphics(m_pManager, 0));
    }
}

void CQVGuiOptionsMain::OnSoundOpt(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(control, new CQVGuiOptionsSound(m_pManager));
    }
}

int CQVGuiOptionsMain::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondBack) {
            Sound(0);
            // The panel is only marked for deletion here, and Options() reads the client rather
            // than this panel, so saving afterwards is fine.
            CloseScreen();
            if (CClientOptions* options = Options()) {
                options->SaveOptions();
            }
            return 1;
        }
        // Adds only the sound; the event still goes on to CQVGuiPanel below.
        if (event == kEventSecondAccept) {
            Sound(0);
        }
        ScrollDescription(event);
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
