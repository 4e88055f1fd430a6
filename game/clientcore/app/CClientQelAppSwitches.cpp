// Full-screen video effects from the "VideoEffects" table, the question
// whether to quit, input on and off, the mouse and tool-tip modes, key
// names, the quick save and the screenshot names.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CTwoDimArrays.h"
#include "OzmImage.h"
#include "OzmSwitches.h"
#include "PVXPaths.h"
#include "WinMsgPump.h"

namespace {

constexpr uint32_t kExitQuestion = 42348;
constexpr uint32_t kNoKeyText = 48724;
// The range is half open: keys 6 to 109 have a name, while 5 and 110 do not.
constexpr int kFirstNamedKey = 6;
constexpr int kPastNamedKeys = 110;
// Pause reason of the exit question, and the mouse-hide reasons it and the
// mouse mode use.
constexpr uint8_t kExitPauseReason = 4;
constexpr int kMouseReasonMiniGame = 1;
constexpr int kMouseReasonMouseMode = 4;
constexpr int kInputClassPlay = 0;
constexpr int kInputClassGui = 2;

// A cell that cannot be read counts as 0, which the effect switches take as off. The table must
// not be null.
int Cell(C2DA* table, int row, const char* column) {
    int value = 0;
    return table->GetINTEntry(row, CQelString(column), &value) ? value : 0;
}

float FloatCell(C2DA* table, int row, const char* column) {
    float value = 0.0f;
    return table->GetFLOATEntry(row, CQelString(column), &value) ? value : 0.0f;
}

// The callback gets back the pointer that QueryExitProgram registered. It was handed over as a
// CClientQelAppInternal, so the cast must name that same type.
void ExitButtonPressed(void* client, CQVGuiControl* control) {
    static_cast<CClientQelAppInternal*>(client)->HandleExitGameButton(control);
}

// A screenshot name as the folder listing holds it, in lower case: the
// picture writer's path lookup ignores case.
std::string ScreenshotKey(const char* name) {
    std::string key = name;
    // Only the letters A to Z are changed, so M2_00042.TGA and m2_00042.tga give the same key.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Every name in the folder the picture writer puts screenshots in, read
// once; false when the folder cannot be named or read (then no name counts
// as free). A folder not made yet holds nothing.
bool TakenScreenshotNames(std::unordered_set<std::string>& taken) {
    // The name is only a sample used to find the folder; it does not matter whether such a file
    // exists.
    std::string real;
    if (!PVX::TranslatePath(ImageTGAPath("M2_00000.tga").c_str(), real))
        return false;
    const std::filesystem::path folder = std::filesystem::path(real).parent_path();
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    // Opening fails both for a missing folder and for an unreadable one. The exists call runs
    // first and sets error anew, so the result is true only if the folder is known to be absent.
    if (error)
        return !std::filesystem::exists(folder, error) && !error;
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error)
            return false;
        taken.insert(ScreenshotKey(entry->path().filename().c_str()));
    }
    // A listing that broke off with an error counts as a failure, since a name missing from a
    // partial set could still be in use.
    return !error;
}

}  // namespace

// ---- Video effects ----

void CClientQelAppInternal::DisableVideoEffect() {
    // -2 stands for no effect. It cannot clash with a table row, because EnableVideoEffect refuses
    // negative rows.
    m_nVideoEffect = -2;
    OzmDisableSaturation();
    OzmDisableScanNoise();
    OzmDisableClairvoyance();
    OzmDisablePsiSight();
    OzmEnablePsiFury(0);
}

// The effects of the previous row are switched off first, so they cannot linger under the new one.
// A row may switch on several effects at once. The row number is recorded only when some effect
// goes on, so a row of zeros leaves -2.
void CClientQelAppInternal::EnableVideoEffect(int row) {
    DisableVideoEffect();
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pVideoEffectsTable
                                                                          : nullptr;
    if (table == nullptr || row < 0)
        return;
    if (Cell(table, row, "EnableScanNoise") != 0) {
        m_nVideoEffect = row;
        OzmEnableScanNoise();
    }
    if (Cell(table, row, "EnableSaturation") != 0) {
        m_nVideoEffect = row;
        const Vector modulation(FloatCell(table, row, "ModulationRed_PC"), FloatCell(table, row, "ModulationGreen_PC"),
                                FloatCell(table, row, "ModulationBlue_PC"));
        const float saturation = FloatCell(table, row, "Saturation_PC");
        OzmEnableSaturation();
        OzmSetSaturationParams(modulation, saturation);
    }
    if (Cell(table, row, "EnableClairvoyance") != 0) {
        m_nVideoEffect = row;
        OzmEnableClairvoyance(true);
    }
    if (Cell(table, row, "EnablePsiSight") != 0) {
        m_nVideoEffect = row;
        OzmEnablePsiSight();
    }
    // This uses the same switch as "EnableClairvoyance" but passes false. If a row sets both
    // columns, this later call is the one that counts.
    if (Cell(table, row, "EnableClairvoyanceFull") != 0) {
        m_nVideoEffect = row;
        OzmEnableClairvoyance(false);
    }
    // Unlike the other switches, this one passes on the number in the cell, narrowed to a short.
    if (const int fury = Cell(table, row, "EnableFury"); fury != 0) {
        m_nVideoEffect = row;
        OzmEnablePsiFury(static_cast<short>(fury));
    }
}

// ---- The exit question ----

void CClientQelAppInternal::QueryExitProgram() {
    // An ordinary dialog does not block the question; only a dialog that runs as an animated
    // cutscene does.
    CGuiInGame* gui = m_pInGameGui;
    if (gui == nullptr || (gui->GetGlobalDialogState() != 0 && gui->m_bAnimatedCutscene))
        return;
    // No movie plays during play, so there is none to stop.
    CQVCCreature* player = GetPlayerCreature();
    // Free look is left before the question appears, but only outside combat and while the game is
    // not over.
    if (m_cOptions.m_nCameraMode == QV_CAMERA_MODE_FREELOOK && player != nullptr && !player->m_bCombatState &&
        !m_bGameOver && m_pModule != nullptr) {
        g_bShowIndicator = 1;
        m_pModule->RestoreCamera();
        SetInputClass(kInputClassPlay, 1);
    }
    // Bit 0 of the pause levels tells whether this pause is already on: a value of 2 adds it,
    // while 3 leaves things as they are.
    if ((m_nPauseLevels & 1) == 0) {
        SetPausedByCombat(1, kExitPauseReason, 0);
        SetAutoPaused(1, 0);
    }
    if (m_pModule != nullptr && m_pModule->GetMiniGame() != nullptr)
        ShowMouse(kMouseReasonMiniGame);
    if (m_pGuiManager == nullptr)
        return;
    // A second request reuses the box that is still up. The manager is asked because it may have
    // deleted the panel while this pointer still held its address.
    if (m_pExitMessageBox == nullptr || !m_pGuiManager->PanelExists(m_pExitMessageBox))
        m_pExitMessageBox = new CQVGuiMessageBox(m_pGuiManager);
    CQVGuiMessageBox* box = m_pExitMessageBox;
    box->SetAllowCancel(1);
    box->SetMessage(kExitQuestion);
    m_pGuiManager->AddPanel(box, 1, 0);
    box->SetCallback(ExitButtonPressed, this);
    // Waiting events are kept, since the second argument is 0. Input is made active and enabled
    // before the interface's input class is chosen.
    SetInputActive(1, 0);
    EnableInput();
    SetInputClass(kInputClassGui, 0);
}

void CClientQelAppInternal::HandleExitGameButton(CQVGuiControl* control) {
    // The cast yields null when the button's parent is some other kind of panel, and the call is
    // then ignored.
    auto* box = control != nullptr ? dynamic_cast<CQVGuiMessageBox*>(control->GetParentPanel()) : nullptr;
    if (box == nullptr)
        return;
    // Either button closes the box; the manager deletes it at its next update.
    if (m_pGuiManager != nullptr)
        m_pGuiManager->DeletePanelAtNextUpdate(box);
    // The pointer is dropped at once, so a new question builds a new box instead of reusing one
    // that is about to be deleted.
    if (box == m_pExitMessageBox)
        m_pExitMessageBox = nullptr;
    // The box can still be read here because its deletion waits for the manager's next update.
    if (!box->m_bAccepted)
        return;
    m_bExitRequested = 1;
    m_bExitConfirmed = 1;
    // This only puts a quit message in the thread's queue and returns, so both flags are already
    // set when the message loop sees it.
    PostQuitMessage(0);
}

// ---- Input switches ----

void CClientQelAppInternal::SetInputActive(int active, int clearEvents) {
    // Switching off also releases held movement through TurnOffKeyboardModal, so the player does
    // not keep moving without input. Switching on shows the mouse.
    m_bInputActive = active;
    if (g_pQelInput != nullptr)
        g_pQelInput->SetActive(active);
    if (!active)
        TurnOffKeyboardModal();
    if (clearEvents && g_pQelInput != nullptr)
        g_pQelInput->ClearEvents();
    if (active)
        ShowMouse(0);
}

// The server is told to abort driving only if some movement key was held, so repeated calls while
// idle send nothing. The area highlight is cleared either way.
void CClientQelAppInternal::TurnOffKeyboardModal() {
    int held = 0;
    for (int32_t flag : m_aHeldMovement)
        held |= flag != 0;
    if (held) {
        for (int32_t& flag : m_aHeldMovement)
            flag = 0;
        m_nDriveValue = 0;
        m_bDriveReset = 1;
        if (m_pQVCMessage != nullptr)
            m_pQVCMessage->SendPlayerToServerInput_AbortDriveControl();
    }
    if (m_pModule != nullptr && m_pModule->m_pArea != nullptr)
        m_pModule->m_pArea->HiliteAreaObjects(0);
}

void CClientQelAppInternal::SetMouseMode(uint8_t mode) {
    // The cursor is hidden and shown again under the same reason, so the two calls must stay
    // paired around the switch. Mode 1 turns the software mouse on, and any other mode turns it
    // off.
    HideMouse(kMouseReasonMouseMode);
    m_nMouseMode = mode;
    if (g_pQelInput != nullptr)
        g_pQelInput->SetMouseMode(mode);
    if (m_pGuiManager != nullptr) {
        if (mode == 1)
            m_pGuiManager->ActivateSoftwareMouse();
        else
            m_pGuiManager->DeactivateSoftwareMouse();
    }
    ShowMouse(kMouseReasonMouseMode);
}

// Switching on sets the manager's delay to 0 and shows the tip at once. Switching off restores the
// delay held in the options, which InitializeClientOptions filled. Without an in-game interface
// neither happens.
void CClientQelAppInternal::SetToolTipInstantMode(int on) {
    if (m_pInGameGui == nullptr)
        return;
    if (on) {
        if (m_pGuiManager != nullptr)
            m_pGuiManager->m_fToolTipDelay = 0.0f;
        m_pInGameGui->DisplayToolTipMessage();
    } else {
        if (m_pGuiManager != nullptr)
            m_pGuiManager->m_fToolTipDelay = m_cOptions.m_fToolTipDelay;
        m_pInGameGui->RemoveToolTipMessage();
    }
}

// Keys outside the named range give a fixed interface text, while a named key gives an empty
// string when there is no input object.
CQelString CClientQelAppInternal::GetDisplayCharacterForKey(int key) {
    if (key < kFirstNamedKey || key >= kPastNamedKeys)
        return GetGUIString(kNoKeyText);
    return g_pQelInput != nullptr ? g_pQelInput->GetDisplayCharacterForKey(key) : CQelString();
}

// ---- Quick save and screenshots ----

void CClientQelAppInternal::DoQuickSave() {
    // The save is only requested by message here, so a return from this method does not mean that
    // it is finished.
    if (m_pQVCMessage != nullptr)
        m_pQVCMessage->SendPlayerToServerModule_SaveGame(0, CQelString("QUICKSAVE"), CQelString("QUICKSAVE"));
}

int CClientQelAppInternal::DoScreenShot() {
    // The search reads the folder once, starts at the number used last and
    // wraps once, so a long series costs one test per picture; when every
    // name is taken nothing is overwritten.
    std::unordered_set<std::string> taken;
    if (!TakenScreenshotNames(taken))
        return 0;
    // A remembered number outside the valid range restarts the search at 0.
    const int start = m_nNextScreenshot >= 0 && m_nNextScreenshot < kScreenshotNames ? m_nNextScreenshot : 0;
    char name[32];
    for (int step = 0; step < kScreenshotNames; ++step) {
        // The remainder makes the search wrap: with ten names and a start of 8 it would try 8, 9,
        // 0 and so on up to 7, each once.
        const int number = (start + step) % kScreenshotNames;
        std::snprintf(name, sizeof(name), "M2_%05i.tga", number);
        if (taken.count(ScreenshotKey(name)) != 0)
            continue;
        // The number itself is kept, not the one after it. Once that picture is on disk the next
        // search finds it taken and moves on by one.
        m_nNextScreenshot = number;
        m_sScreenshotName = CQelString(name);
        // No picture is written here: the name and this flag are left for the code that takes it.
        m_bScreenshotPending = 1;
        return 1;
    }
    return 0;
}

// ---- The facade ----

void CClientQelApp::EnableVideoEffect(int row) {
    // The facade methods pass straight through to m_pcInternal without a null test, so it must
    // exist before any of them is called.
    m_pcInternal->EnableVideoEffect(row);
}

void CClientQelApp::DisableVideoEffect() {
    m_pcInternal->DisableVideoEffect();
}

int CClientQelApp::GetVideoEffectType() {
    return m_pcInternal->m_nVideoEffect;
}

void CClientQelApp::QueryExitProgram() {
    m_pcInternal->QueryExitProgram();
}

void CClientQelApp::SetInputActive(int active, int clearEvents) {
    m_pcInternal->SetInputActive(active, clearEvents);
}

void CClientQelApp::TurnOffKeyboardModal() {
    m_pcInternal->TurnOffKeyboardModal();
}

void CClientQelApp::SetMouseMode(int mode) {
    // The mode is narrowed to 8 bits, so 257 would arrive as 1.
    m_pcInternal->SetMouseMode(static_cast<uint8_t>(mode));
}

void CClientQelApp::RestoreMousePositionTo(int x, int y) {
    m_pcInternal->RestoreMousePositionTo(x, y);
}

void CClientQelApp::SetToolTipInstantMode(int on) {
    m_pcInternal->SetToolTipInstantMode(on);
}

CQelString CClientQelApp::GetDisplayCharacterForKey(int key) {
    return m_pcInternal->GetDisplayCharacterForKey(key);
}

void CClientQelApp::DoQuickSave() {
    m_pcInternal->DoQuickSave();
}

int CClientQelApp::DoScreenShot() {
    return m_pcInternal->DoScreenShot();
}
