/*
 * Gives the GUI library access to client state through a table of plain functions.
 * InstallGuiHostCalls remembers the client in s_pGuiHost, fills the table and hands it to the
 * library; UninstallGuiHostCalls withdraws both. The functions carry no context argument, so those
 * that need the client reach it through that one pointer and fall back to a neutral answer when it
 * is null. Options, input, the module, the pause timer and the in-game GUI are read at the time of
 * each call, so nothing is cached here.
 */
#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiHostCalls.h"
#include "CQVCModule.h"
#include "CQVMiniGame.h"
#include "CQVRules.h"
#include "CWorldTimer.h"
#include "OzmGlobals.h"
#include "CQelInput.h"
#include "CQelInputEventDesc.h"
#include "CTwoDimArrays.h"

namespace {

// The client that answers the calls, not owned here. It is null before installation and after
// removal, so each function that uses it tests it first.
CClientQelAppInternal* s_pGuiHost = nullptr;

int BoundKeyCode(uint32_t action, int* key) {
    if (g_pQelInput == nullptr || s_pGuiHost == nullptr)
        return 0;
    // The same action can be bound differently per input class, so the class current at this
    // moment takes part in the lookup.
    const CQelInputEventDesc* desc = g_pQelInput->GetEvent(static_cast<int32_t>(action), s_pGuiHost->GetInputClass());
    if (desc == nullptr)
        return 0;
    *key = desc->m_nControl;
    // The key is written only on success; on a return of 0 the caller's variable keeps its old
    // value.
    return 1;
}

int BindableKeyName(int row, uint32_t* strRef) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pBindableKeyTable
                                                                          : nullptr;
    int value = 0;
    // A missing table, row or column ends in 0 with strRef untouched.
    if (table == nullptr || !table->GetINTEntry(row, CQelString("KeyNameStrRef"), &value))
        return 0;
    *strRef = static_cast<uint32_t>(value);
    return 1;
}

int FontSizeOption() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.m_nFontSize : 0;
}

void HostMouseCameraRotateToggle(int on, int capture) {
    EnableMouseCameraRotateToggle(on != 0, capture);
}

int HostTitleMenuExists() {
    return s_pGuiHost != nullptr && s_pGuiHost->m_pMainMenuPanel != nullptr ? 1 : 0;
}

int HostInputClass() {
    return s_pGuiHost != nullptr ? s_pGuiHost->GetInputClass() : 0;
}

int HostFreeLook() {
    return g_bFreeLook != 0 ? 1 : 0;
}

int HostToolTipsEnabled() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_TOOLTIPS) : 1;
}

// Without a client the delay is one full unit, matching HostToolTipsEnabled, which then reports
// tooltips as on.
float HostToolTipDelay() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.m_fToolTipDelay : 1.0f;
}

// The current area's mini-game type plus 1; 0 without one.
int HostMiniGamePlayingType() {
    CQVCModule* module = s_pGuiHost != nullptr ? s_pGuiHost->m_pModule : nullptr;
    CQVMiniGame* game = module != nullptr ? module->GetMiniGame() : nullptr;
    // The shift by one keeps 0 free for "no mini-game": game type 0 is reported as 1, type 1 as 2.
    return game != nullptr ? game->GetGameType() + 1 : 0;
}

int HostLoadScreenVisible() {
    return s_pGuiHost != nullptr ? s_pGuiHost->GetLoadScreenVisible() : 0;
}

uint64_t HostPauseTimeUs() {
    return s_pGuiHost != nullptr && s_pGuiHost->m_pPauseTimer != nullptr ? s_pGuiHost->m_pPauseTimer->GetSnapshotTime()
                                                                          : 0;
}

// The galaxy map, messages, store or top menu shows (or the card game
// runs): the fade does not cover them.
int HostFadeOverrideVisible() {
    CGuiInGame* gui = s_pGuiHost != nullptr ? s_pGuiHost->m_pInGameGui : nullptr;
    return gui != nullptr ? gui->GetFadeOverridePanelVisible() : 0;
}

void HostMoveMouseTo(int x, int y) {
    // The input system's y axis runs opposite to the GUI's, so y is mirrored: at a screen height
    // of 600, y 10 becomes 589 and y 0 becomes 599, the last valid row. The client's own call
    // below takes the unmirrored value.
    if (g_pQelInput != nullptr)
        g_pQelInput->SetMousePos(x, static_cast<int>(g_nScreenHeight) - y - 1, false);
    if (s_pGuiHost != nullptr)
        s_pGuiHost->RestoreMousePositionTo(x, y);
}

// The HUD panel while the in-game GUI has one; the interface font comes
// with the in-game screens.
CQVGuiPanel* HostHudPanel() {
    CGuiInGame* gui = s_pGuiHost != nullptr ? s_pGuiHost->m_pInGameGui : nullptr;
    CGuiInGameHud* hud = gui != nullptr ? gui->GetMainInterface() : nullptr;
    return hud != nullptr ? hud->GetHudPanel() : nullptr;
}

// The in-game panels that keep their own fonts follow the manager's.
void HostInterfaceFont() {
    if (s_pGuiHost != nullptr && s_pGuiHost->m_pInGameGui != nullptr)
        s_pGuiHost->m_pInGameGui->ResetInterfaceFont();
}

CQVGuiPanel* HostInGameScreen(int index) {
    CGuiInGame* gui = s_pGuiHost != nullptr ? s_pGuiHost->m_pInGameGui : nullptr;
    // The index is checked against the screen count before the array is read; a screen that has
    // not been made also gives null.
    return gui != nullptr && index >= 0 && index < CGuiInGame::kScreenCount ? gui->m_apScreens[index] : nullptr;
}

}  // namespace

void CClientQelAppInternal::InstallGuiHostCalls() {
    // Set before the table is handed over, so that a call arriving at once already finds the
    // client.
    s_pGuiHost = this;
    // The empty braces clear the table, so an entry that is not assigned below is null instead of
    // garbage.
    CQVGuiHostCalls calls{};
    calls.GetBoundKeyCode = BoundKeyCode;
    calls.GetBindableKeyName = BindableKeyName;
    calls.GetFontSizeOption = FontSizeOption;
    calls.EnableMouseCameraRotateToggle = HostMouseCameraRotateToggle;
    calls.GetHudPanel = HostHudPanel;
    calls.GetTitleMenuExists = HostTitleMenuExists;
    calls.GetInputClass = HostInputClass;
    calls.IsFreeLook = HostFreeLook;
    calls.GetToolTipsEnabled = HostToolTipsEnabled;
    calls.GetToolTipDelay = HostToolTipDelay;
    calls.GetMiniGamePlayingType = HostMiniGamePlayingType;
    calls.IsLoadScreenVisible = HostLoadScreenVisible;
    calls.GetPauseTimeUs = HostPauseTimeUs;
    calls.IsFadeOverrideVisible = HostFadeOverrideVisible;
    calls.RestoreMousePositionTo = HostMoveMouseTo;
    calls.UpdateInterfaceFont = HostInterfaceFont;
    calls.GetInGameScreen = HostInGameScreen;
    QVGuiInstallHostCalls(&calls);
}

CClientQelAppInternal* CClientQelAppInternal::GetGuiHost() {
    return s_pGuiHost;
}

void CClientQelAppInternal::UninstallGuiHostCalls() {
    // The table is withdrawn before the pointer is cleared, the reverse of the order of
    // installation.
    QVGuiInstallHostCalls(nullptr);
    s_pGuiHost = nullptr;
}
