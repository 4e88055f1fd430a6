/*
 * Offers loading the newest save, opening the load screen or quitting, once a short delay has run
 * out. Draw counts the delay down and recolours the buttons, and the three handlers refuse to act
 * until then. Both load choices go through PrepareLoad, which resets the client's end-game state
 * and makes a save and load screen that the handler must delete or hand on. A choice that succeeds
 * ends in RemoveDeathMessage, after which this box must not be used. Joystick input reaches the
 * same handlers with a null control.
 */
#include "CQVGuiDeathDisplay.h"

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSaveLoad.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// The mouse's hide reason the box lifts.
constexpr int kDeathMouseReason = 32;

// Either value of on sets the end-game delay to 0 and turns m_bShowDeathMessage on, so only the
// pending flag differs between loading (0) and quitting (1).
void DeathSetEndGamePending(CClientQelAppInternal* client, int on) {
    client->m_bEndGamePending = on;
    client->m_fEndGameDelay = 0.0f;
    client->m_bShowDeathMessage = 1;
}

// A button's release chooses nothing; only its press does.
bool DeathButtonReleased(const CQVGuiControl* control) {
    // A null control counts as a press, because HandleInputEvent calls the handlers without one.
    return control != nullptr && control->GetLastEventValue() == 0;
}

}  // namespace

CQVGuiDeathDisplay::CQVGuiDeathDisplay(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("gameover_p"), 1, 1);
    InitControl(m_cMessage, CQelString("LBL_MESSAGE"), 1, 1);
    InitControl(m_cLastSave, CQelString("BTN_LASTSAVE"), 1, 1);
    InitControl(m_cLoadGame, CQelString("BTN_LOADGAME"), 1, 1);
    InitControl(m_cQuit, CQelString("BTN_QUIT"), 1, 1);
    StopLoadFromLayout();
    const struct {
        CQVGuiButton* button;
        CQVGuiEventFn handler;
        char glyph;
    } buttons[] = {
        {&m_cLastSave, static_cast<CQVGuiEventFn>(&CQVGuiDeathDisplay::OnLastSavePressed), 'a'},
        {&m_cLoadGame, static_cast<CQVGuiEventFn>(&CQVGuiDeathDisplay::OnLoadGamePressed), 'x'},
        {&m_cQuit, static_cast<CQVGuiEventFn>(&CQVGuiDeathDisplay::OnQuitPressed), 'b'},
    };
    for (const auto& b : buttons) {
        b.button->AddEvent(CQVGuiControl::kEventAccept, this, b.handler);
        // These colours last until Draw finds the delay below 0 and replaces both.
        b.button->m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_TEXT;
        b.button->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_GREEN);
        OrvekAddButtonIcon(b.button, b.glyph);
    }
}

CQVGuiDeathDisplay::~CQVGuiDeathDisplay() = default;

// Virtual so that a derived class can supply another screen. PrepareLoad and its callers also cope
// with null.
CQVGuiSaveLoad* CQVGuiDeathDisplay::MakeSaveLoad() {
    return new CQVGuiSaveLoad(m_pManager, 0, 0, 1);
}

void CQVGuiDeathDisplay::Draw(float dt) {
    // The handlers test for above 0 and the colours for below 0. With frames of 0.25 the delay
    // goes 0.5, 0.25, 0, -0.25: choices count after the second draw, and the colours change on the
    // third.
    m_fDelay -= dt;
    if (m_fDelay < 0.0f) {
        for (CQVGuiButton* button : {&m_cLastSave, &m_cLoadGame, &m_cQuit}) {
            button->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
            button->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
        }
    }
    CQVGuiPanel::Draw(dt);
}

// The caller owns the returned screen. The client's state is reset before the screen is made, so
// this happens even when the caller then finds no saves.
CQVGuiSaveLoad* CQVGuiDeathDisplay::PrepareLoad() {
    if (CClientQelAppInternal* client = QVScreenClient()) {
        client->SetGameOver(0);
        DeathSetEndGamePending(client, 0);
        client->m_cOptions.SaveOptions();
    }
    CQVGuiSaveLoad* screen = MakeSaveLoad();
    if (screen != nullptr)
        screen->SetEndGameMode();
    return screen;
}

void CQVGuiDeathDisplay::OnLastSavePressed(CQVGuiControl* control) {
    if (m_fDelay > 0.0f || DeathButtonReleased(control))
        return;
    CQVGuiSaveLoad* screen = PrepareLoad();
    if (screen == nullptr)
        return;
    // With no save to load the box stays up, so the player can still make another choice.
    if (screen->GetSaveCount() == 0) {
        delete screen;
        return;
    }
    const int started = screen->LaunchMostRecentSave();
    // The screen was only needed to start the load and is deleted on both outcomes; the result is
    // kept in started.
    delete screen;
    CGuiInGame* gui = QVScreenInGameGui();
    if (started) {
        // This box is deleted here: nothing of it may be touched after.
        if (gui != nullptr)
            gui->RemoveDeathMessage(0);
        return;
    }
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    // The in-game GUI's message box is reused, so its cancel option and callback are set anew
    // before it is shown. The death box stays up beneath it.
    box->SetAllowCancel(0);
    box->SetCallback(nullptr, nullptr);
    box->SetMessage(kNotThisCharactersSave);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiDeathDisplay::OnLoadGamePressed(CQVGuiControl* control) {
    if (m_fDelay > 0.0f || DeathButtonReleased(control))
        return;
    CQVGuiSaveLoad* screen = PrepareLoad();
    if (screen == nullptr)
        return;
    // The screen is deleted here only when it has no saves or no panel. Otherwise it goes to the
    // manager and must not be deleted by this handler.
    CQVGuiPanel* panel = screen->GetPanel();
    if (screen->GetSaveCount() == 0 || panel == nullptr) {
        delete screen;
        return;
    }
    // Copied first, because this box's members may not be read after RemoveDeathMessage.
    CQVGuiManager* manager = m_pManager;
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->RemoveDeathMessage(1);
    // The save and load screen deletes itself when it closes.
    if (manager != nullptr)
        manager->AddPanel(panel, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
}

void CQVGuiDeathDisplay::OnQuitPressed(CQVGuiControl* control) {
    if (m_fDelay > 0.0f || DeathButtonReleased(control))
        return;
    // The client is told to end the game before the box is removed, as removal has to be the last
    // step.
    if (CClientQelAppInternal* client = QVScreenClient()) {
        DeathSetEndGamePending(client, 1);
        client->SetGameOver(0);
    }
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->RemoveDeathMessage(1);
}

int CQVGuiDeathDisplay::HandleInputEvent(int event, int value) {
    // Releases must be dropped here, since the null control passed below hides them from the
    // handlers. Without a joystick no event is handled.
    if (value == 0 || !IsJoystickConnected())
        return 0;
    switch (event) {
        case 39:
        case 45:
            OnLastSavePressed(nullptr);
            break;
        case 40:
            OnQuitPressed(nullptr);
            break;
        case 41:
            OnLoadGamePressed(nullptr);
            break;
        default:
            break;
    }
    // The chosen handler may have deleted this box, so no member is read after the switch.
    return 0;
}

void CQVGuiDeathDisplay::OnPanelAdded() {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr)
        client->SetInputClass(2, 0);
    if (m_pManager != nullptr) {
        CQVGuiExtent at = m_cExtent;
        // Centres the box on the screen: a width of 300 on a screen of 640 gives a left edge of
        // 320 - 150 = 170.
        at.m_nLeft = m_pManager->GetWidth() / 2 - at.m_nWidth / 2;
        at.m_nTop = m_pManager->GetHeight() / 2 - at.m_nHeight / 2;
        SetExtent(at);
    }
    if (client != nullptr) {
        client->ShowMouse(kDeathMouseReason);
        client->m_bSlowGame = 1;
    }
    CQVGuiPanel::OnPanelAdded();
}

// Ends the slowed game that OnPanelAdded began; the input class and the mouse are left as they
// are.
void CQVGuiDeathDisplay::OnPanelRemoved() {
    if (CClientQelAppInternal* client = QVScreenClient())
        client->m_bSlowGame = 0;
}
