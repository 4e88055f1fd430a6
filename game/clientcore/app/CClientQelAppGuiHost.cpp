#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiHostCalls.h"
#include "CQVCModule.h"
#include "CQVRules.h"
#include "CWorldTimer.h"
#include "OzmGlobals.h"
#include "CQelInput.h"
#include "CQelInputEventDesc.h"
#include "CTwoDimArrays.h"

namespace {

CClientQelAppInternal* s_pGuiHost = nullptr;

int BoundKeyCode(uint32_t action, int* key) {
    if (g_pQelInput == nullptr || s_pGuiHost == nullptr)
        return 0;
    const CQelInputEventDesc* desc = g_pQelInput->GetEvent(static_cast<int32_t>(action), s_pGuiHost->GetInputClass());
    if (desc == nullptr)
        return 0;
    *key = desc->m_nControl;
    return 1;
}

int BindableKeyName(int row, uint32_t* strRef) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pBindableKeyTable
                                                                          : nullptr;
    int value = 0;
    if (table == nullptr || !table->GetINTEntry(row, CQelString("KeyNameStrRef"), &value))
        return 0;
    *strRef = static_cast<uint32_t>(value);
    return 1;
}

int FontSizeOption() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.m_nFontSize : 0;
}

void MouseCameraRotateToggle(int on, int capture) {
    EnableMouseCameraRotateToggle(on != 0, capture);
}

int TitleMenuExists() {
    return s_pGuiHost != nullptr && s_pGuiHost->m_pMainMenuPanel != nullptr ? 1 : 0;
}

int InputClass() {
    return s_pGuiHost != nullptr ? s_pGuiHost->GetInputClass() : 0;
}

int FreeLook() {
    return g_bFreeLook != 0 ? 1 : 0;
}

int ToolTipsEnabled() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_TOOLTIPS) : 1;
}

float ToolTipDelay() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.m_fToolTipDelay : 1.0f;
}

// The mini-game record keeps no kind of its own yet: a running mini-game
// counts as kind 0, so 1.
int MiniGamePlayingType() {
    CQVCModule* module = s_pGuiHost != nullptr ? s_pGuiHost->m_pModule : nullptr;
    return module != nullptr && module->GetMiniGame() != nullptr ? 1 : 0;
}

int LoadScreenVisible() {
    return s_pGuiHost != nullptr ? s_pGuiHost->GetLoadScreenVisible() : 0;
}

uint64_t PauseTimeUs() {
    return s_pGuiHost != nullptr && s_pGuiHost->m_pPauseTimer != nullptr ? s_pGuiHost->m_pPauseTimer->GetSnapshotTime()
                                                                          : 0;
}

// The in-game GUI has no fade-override panel yet.
int FadeOverrideVisible() {
    return 0;
}

void MoveMouseTo(int x, int y) {
    if (g_pQelInput != nullptr)
        g_pQelInput->SetMousePos(x, static_cast<int>(g_nScreenHeight) - y - 1, false);
    if (s_pGuiHost != nullptr)
        s_pGuiHost->RestoreMousePositionTo(x, y);
}

// The HUD (and its interface font) comes with the in-game screens.
CQVGuiPanel* HudPanel() {
    return nullptr;
}

void InterfaceFont() {}

}  // namespace

void CClientQelAppInternal::InstallGuiHostCalls() {
    s_pGuiHost = this;
    CQVGuiHostCalls calls{};
    calls.GetBoundKeyCode = BoundKeyCode;
    calls.GetBindableKeyName = BindableKeyName;
    calls.GetFontSizeOption = FontSizeOption;
    calls.EnableMouseCameraRotateToggle = MouseCameraRotateToggle;
    calls.GetHudPanel = HudPanel;
    calls.GetTitleMenuExists = TitleMenuExists;
    calls.GetInputClass = InputClass;
    calls.IsFreeLook = FreeLook;
    calls.GetToolTipsEnabled = ToolTipsEnabled;
    calls.GetToolTipDelay = ToolTipDelay;
    calls.GetMiniGamePlayingType = MiniGamePlayingType;
    calls.IsLoadScreenVisible = LoadScreenVisible;
    calls.GetPauseTimeUs = PauseTimeUs;
    calls.IsFadeOverrideVisible = FadeOverrideVisible;
    calls.RestoreMousePositionTo = MoveMouseTo;
    calls.UpdateInterfaceFont = InterfaceFont;
    QVGuiInstallHostCalls(&calls);
}

void CClientQelAppInternal::UninstallGuiHostCalls() {
    QVGuiInstallHostCalls(nullptr);
    s_pGuiHost = nullptr;
}
