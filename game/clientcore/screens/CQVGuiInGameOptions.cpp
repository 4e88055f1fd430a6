/*
 * Runs the in-game options menu: eight buttons lead to other screens, to saving and loading, or to
 * quitting. The constructor ties each button to a layout tag, a description and a handler through
 * parallel tables. The settings screens go through OpenScreen, while load and save go through
 * OpenSaveLoad, which writes the settings first. Quitting borrows the GUI's shared message box and
 * finishes in the static callback ReallyQuit. Closing input hides the in-game GUI and writes the
 * settings.
 */
#include "CQVGuiInGameOptions.h"

#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiInGameAutoPause.h"
#include "CQVGuiInGameGameplay.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiOptionsFeedback.h"
#include "CQVGuiOptionsGraphics.h"
#include "CQVGuiOptionsSound.h"
#include "CQVGuiSaveLoad.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

// One text reference per button in BUTTON_ order; the constructor stores each as its button's user
// value.
const uint32_t CQVGuiInGameOptions::kDescriptions[BUTTON_COUNT] = {42300, 42301, 42273, 136314,
                                                                   42275, 48687, 48688, 42302};

namespace {

// Two further inputs that write the settings without closing the menu.
constexpr int kInGameOptionsSave1 = 53;
constexpr int kInGameOptionsSave2 = 54;

}  // namespace

// The tag, description and handler tables are all indexed by the BUTTON_ constants, so a new
// button needs an entry at the same position in each. Binding must happen before
// StopLoadFromLayout.
CQVGuiInGameOptions::CQVGuiInGameOptions(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    static const char* const kTags[BUTTON_COUNT] = {"BTN_LOADGAME", "BTN_SAVEGAME",  "BTN_GAMEPLAY",
                                                    "BTN_FEEDBACK", "BTN_AUTOPAUSE", "BTN_GRAPHICS",
                                                    "BTN_SOUND",    "BTN_QUIT"};
    StartLoadFromLayout(CResRef("optionsingame_p"), 1, 1);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        Bind(m_aButtons[i], kTags[i]);
    }
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cExit, "BTN_EXIT");
    static const char* const kBars[5] = {"LBL_BAR1", "LBL_BAR2", "LBL_BAR3", "LBL_BAR4", "LBL_BAR5"};
    for (int i = 0; i < 5; ++i) {
        Bind(m_aBars[i], kBars[i]);
    }
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    const Fn handlers[BUTTON_COUNT] = {
        static_cast<Fn>(&CQVGuiInGameOptions::OnLoadGame),  static_cast<Fn>(&CQVGuiInGameOptions::OnSaveGame),
        static_cast<Fn>(&CQVGuiInGameOptions::OnGameplay),  static_cast<Fn>(&CQVGuiInGameOptions::OnFeedback),
        static_cast<Fn>(&CQVGuiInGameOptions::OnAutopause), static_cast<Fn>(&CQVGuiInGameOptions::OnGraphics),
        static_cast<Fn>(&CQVGuiInGameOptions::OnSound),     static_cast<Fn>(&CQVGuiInGameOptions::OnQuit)};
    // Each button gets two events: entering it calls the shared OnEnterSlot of the options panel,
    // and accepting it calls its own handler from the table.
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        m_aButtons[i].SetUserValue(kDescriptions[i]);
        m_aButtons[i].AddEvent(CQVGuiControl::kEventEnter, this,
                               static_cast<Fn>(&CQVGuiOptionsPanel::OnEnterSlot));
        m_aButtons[i].AddEvent(CQVGuiControl::kEventAccept, this, handlers[i]);
        m_aButtons[i].m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
    }
    SetUpBackButton(m_cExit, 'b');
    // The starting selection for the first opening. OnPanelRemoved clears it, so later openings
    // can fall back to the load button in OnPanelAdded.
    SetActiveControl(&m_aButtons[BUTTON_SAVE]);
}

CQVGuiInGameOptions::~CQVGuiInGameOptions() = default;

void CQVGuiInGameOptions::SaveSettings() {
    if (CClientOptions* options = Options()) {
        options->SaveOptions();
    }
}

// Takes ownership of screen: it goes to the manager, or is deleted when the event is not a press
// or there is no manager. Callers must not use the pointer afterwards.
void CQVGuiInGameOptions::OpenScreen(CQVGuiControl* control, CQVGuiPanel* screen) {
    if (!Pressed(control) || m_pManager == nullptr) {
        delete screen;
        return;
    }
    m_pManager->AddPanel(screen, 3, 1);
}

void CQVGuiInGameOptions::OpenSaveLoad(CQVGuiControl* control, int save) {
    if (!Pressed(control) || m_pManager == nullptr) {
        return;
    }
    // The settings are written before the save/load screen is created, so the file is up to date
    // whatever is chosen there. save is 0 for loading and 1 for saving.
    SaveSettings();
    m_pManager->AddPanel(new CQVGuiSaveLoad(m_pManager, save, 0, 0), 3, 1);
}

void CQVGuiInGameOptions::OnLoadGame(CQVGuiControl* control) {
    OpenSaveLoad(control, 0);
}

void CQVGuiInGameOptions::OnSaveGame(CQVGuiControl* control) {
    OpenSaveLoad(control, 1);
}

void CQVGuiInGameOptions::OnGameplay(CQVGuiControl* control) {
    // Checked here although OpenScreen checks again, because the new screen's constructor needs
    // the manager and a release should not build a screen just to delete it. The other settings
    // handlers follow the same pattern.
    if (Pressed(control) && m_pManager != nullptr) {
        OpenScreen(control, new CQVGuiInGameGameplay(m_pManager));
    }
}

void CQVGuiInGameOptions::OnFeedback(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        OpenScreen(control, new CQVGuiOptionsFeedback(m_pManager));
    }
}

void CQVGuiInGameOptions::OnAutopause(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        OpenScreen(control, new CQVGuiInGameAutoPause(m_pManager));
    }
}

void CQVGuiInGameOptions::OnGraphics(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        OpenScreen(control, new CQVGuiOptionsGraphics(m_pManager, 1));
    }
}

void CQVGuiInGameOptions::OnSound(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        OpenScreen(control, new CQVGuiOptionsSound(m_pManager));
    }
}

// Asks for confirmation and does not end the game itself. The settings are written before the box
// is looked up, so they are kept even if the player cancels or no box exists.
void CQVGuiInGameOptions::OnQuit(CQVGuiControl* control) {
    if (!Pressed(control) || m_pManager == nullptr) {
        return;
    }
    SaveSettings();
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr) {
        return;
    }
    // The box belongs to the GUI and is shared, so cancel, callback and message are all set anew
    // before it is added.
    box->SetAllowCancel(1);
    box->SetCallback(&CQVGuiInGameOptions::ReallyQuit, this);
    box->SetMessage(kStrReallyQuit);
    m_pManager->AddPanel(box, 1, 1);
}

// Uses neither argument: the answer is read from the shared box's m_bAccepted, so a cancelled box
// ends here with nothing done.
void CQVGuiInGameOptions::ReallyQuit(void*, CQVGuiControl*) {
    CGuiInGame* gui = QVScreenInGameGui();
    CClientQelAppInternal* client = Client();
    if (gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted ||
        client == nullptr) {
        return;
    }
    // The end of the game is requested through the application object that owns the client's
    // options; without an owner nothing happens.
    if (CClientQelApp* facade = client->m_cOptions.m_pOwner) {
        facade->SetEndGamePending(1, 0.0f, 1);
    }
}

// Handles presses and then passes every event to the base panel, releases included.
int CQVGuiInGameOptions::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondAccept || event == kEventSecondBack ||
            event == kEventMenu) {
            CGuiInGame* gui = QVScreenInGameGui();
            // The input class is switched back just when the GUI reports that it was hidden; the
            // settings are written in either case.
            if (gui != nullptr && gui->HideQVInGameGui(0) != 0) {
                if (CClientQelAppInternal* client = Client()) {
                    client->SetInputClass(0, 1);
                }
            }
            SaveSettings();
        } else if (event == kInGameOptionsSave1 || event == kInGameOptionsSave2) {
            SaveSettings();
        } else if (event == kEventDefault) {
            Sound(1);
            if (CClientQelAppInternal* client = Client()) {
                client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
            }
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

// Selects the button already under the mouse, so that highlight and pointer agree. If there is
// none and nothing else is active, which is the state OnPanelRemoved leaves behind, the load
// button is chosen so that keyboard or pad input has a starting point.
void CQVGuiInGameOptions::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    CQVGuiControl* under = m_pManager != nullptr ? m_pManager->GetControlUnderMouse() : nullptr;
    for (CQVGuiButton& button : m_aButtons) {
        if (under == &button) {
            SetActiveControl(&button);
        }
    }
    if (GetActiveControl() == nullptr) {
        SetActiveControl(&m_aButtons[BUTTON_LOAD]);
    }
}

void CQVGuiInGameOptions::OnPanelRemoved() {
    // Cleared because the panel object is reused: an old selection would otherwise survive and
    // keep OnPanelAdded from choosing its default.
    SetActiveControl(nullptr);
    CQVGuiPanel::OnPanelRemoved();
}
