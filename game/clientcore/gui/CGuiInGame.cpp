/*
 * Creates, shows and deletes the panels of a running game and keeps pause, sound mode and input
 * class in step with them. InitializeGlobal makes boxes that stay when a module ends, Initialize
 * makes the module's panels, and ShutDown and ShutDownGlobal delete them. m_apScreens holds the
 * screens of the top menu, which ShowQVInGameGui, SwitchToQVInGameGui and HideQVInGameGui move
 * between through m_nCurrentScreen. Other screens are opened and closed in Show and Hide pairs
 * that have to be called in turn, since some of them toggle the pause. SetQVGuiStatus decides when
 * the HUD may be seen.
 */
#include "CGuiInGame.h"

#include <algorithm>

#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiDeveloperMenus.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVGuiBarkBubble.h"
#include "CQVGuiContainer.h"
#include "CQVGuiControllerLossBox.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogComputer.h"
#include "CQelStreamingSoundSource.h"
#include "CQVGuiDialogComputerCamera.h"
#include "CQVGuiDialogLetterbox.h"
#include "CQVGuiExamine.h"
#include "CQVGuiFade.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiInGameAbilities.h"
#include "CQVGuiInGameAreaTransition.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiInGameEquip.h"
#include "CQVGuiInGameGalaxyMap.h"
#include "CQVGuiInGameInventory.h"
#include "CQVGuiInGameJournal.h"
#include "CQVGuiInGameMap.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiInGameMessages.h"
#include "CQVGuiInGameOptions.h"
#include "CQVGuiInGamePause.h"
#include "CQVGuiInGameSoloModeQuery.h"
#include "CQVGuiLoadModuleDebugMenu.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPartySelection.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiSkimmerUpgrade.h"
#include "CQVGuiStatusSummary.h"
#include "CQVGuiStore.h"
#include "CQVGuiTutorialBox.h"
#include "CQVGuiUpgradeSelection.h"
#include "CQVGuiCreateMedicalItem.h"
#include "CQVDemoScreen.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CStatusSummary.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVSArea.h"

// While this is set, HideQVInGameGui doesn't bring the pause indicator back for a player who is
// still paused.
int g_bInScreenshotMode = 0;

namespace {

constexpr uint64_t kGuiNoObject = 0x7F000000;

// Takes the pointer by reference and clears it, so that PanelShown and the null tests in the Show
// and Hide methods see the panel as gone.
template <class T>
void DeleteOwnedPanel(CQVGuiManager* manager, T*& panel) {
    CQVGuiManager::RemoveAndDeletePanel(manager, panel);
    panel = nullptr;
}

}  // namespace

// manager may still be null here; InitializeGlobal and Initialize then fetch it from the app. The
// three log buffers are owned arrays of kLogLines entries, freed with delete[] in the destructor.
CGuiInGame::CGuiInGame(CQVGuiManager* manager, CClientQelAppInternal* app)
    : m_nGlobalDialogState(0),
      m_bAnimatedCutscene(0),
      m_pManager(manager),
      m_pApp(app),
      m_pFeedbackBuffer(new CGuiInGameMessage[kLogLines]),
      m_pDialogBuffer(new CGuiInGameDialogMessage[kLogLines]),
      m_pCombatBuffer(new CGuiInGameMessage[kLogLines]) {
    m_pfnDialogStateChange = ChangeGlobalDialogState;
    m_pSkillFlowSortCache = new CQVGuiSkillFlowSortCache();
    g_pSkillFlowSortCache = m_pSkillFlowSortCache;
    if (m_pApp != nullptr)
        m_pApp->m_cOptions.SetCameraMode(3);
}

CGuiInGame::~CGuiInGame() {
    // ShutDown returns at once when Initialize never ran, so what exists outside the panel set is
    // freed below. When it does run it leaves m_pPendingStatusSummary null, which makes the later
    // delete harmless.
    ShutDown();
    ShutDownGlobal();
    // A record set before any module's panel set existed waits here.
    delete m_pPendingStatusSummary;
    delete[] m_pFeedbackBuffer;
    delete[] m_pDialogBuffer;
    delete[] m_pCombatBuffer;
    delete m_pDeveloperMenus;
    delete m_pDialogVoice;
    delete m_pDialogAmbientTrack;
    // Cleared only when it still points to this object's cache: a CGuiInGame constructed later has
    // put its own there, and that one must stay.
    if (g_pSkillFlowSortCache == m_pSkillFlowSortCache)
        g_pSkillFlowSortCache = nullptr;
    delete m_pSkillFlowSortCache;
}

// ---- Services of the client the panels use ----

void CGuiInGame::TogglePause() {
    // Sent only while the player's own pause is off, so that closing a
    // screen undoes exactly what opening it did.
    if (m_bPlayerPaused || m_pApp == nullptr || m_pApp->m_pQVCMessage == nullptr)
        return;
    m_pApp->m_pQVCMessage->SendPlayerToServerInput_TogglePauseRequest();
}

// The mode is set, not counted: after two pushes a single PopSoundMode already returns to mode 0,
// so screens that rely on it must not be nested.
void CGuiInGame::PushSoundMode() {
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC, 0);
}

void CGuiInGame::PopSoundMode() {
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(0, 0);
}

void CGuiInGame::SetInputClass(int inputClass) {
    if (m_pApp != nullptr)
        m_pApp->SetInputClass(inputClass, 0);
}

void CGuiInGame::RunGuiScript(const char* name, uint32_t caller) {
    // A missing script does nothing.
    if (g_pVirtualMachine != nullptr)
        g_pVirtualMachine->RunScript(CQelString(name), caller, 0);
}

void CGuiInGame::PlayGuiSound(int index) {
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(index);
}

// A null panel or manager counts as not shown, so callers that pass this test may use both
// pointers without checking them again.
int CGuiInGame::PanelShown(const CQVGuiPanel* panel) const {
    return panel != nullptr && m_pManager != nullptr && m_pManager->PanelExists(panel) ? 1 : 0;
}

void CGuiInGame::AdvanceLoadBar(float fraction) {
    if (m_pApp == nullptr)
        return;
    const unsigned char* steps = m_pApp->m_aLoadStepShares;
    // The bar stands at the first two shares plus a part of the fourth. With shares 10 and 20
    // before it and 50 for this step, 0.4 gives 50 * 0.4 + 20 + 10 = 50.
    m_pApp->SetLoadBarProgress(static_cast<int>(steps[3] * fraction + steps[1] + steps[0]), 1);
    if (g_cClientShellServices.UpdateScreen != nullptr)
        g_cClientShellServices.UpdateScreen(1.0f / 30.0f);
}

// ---- Lifecycle ----

void CGuiInGame::InitializeGlobal() {
    if (m_pManager == nullptr && m_pApp != nullptr)
        m_pManager = m_pApp->m_pGuiManager;
    // The boxes below are assigned without testing for earlier ones, so this has to run before
    // Initialize, which makes only those still null, and not again until ShutDownGlobal has
    // deleted them.
    m_bGlobalInitialized = 1;
    m_pMessageBox = new CQVGuiMessageBox(m_pManager);
    m_pDatapadBox = new CQVGuiMessageBox(m_pManager, 1);
    m_pSkillInfoBox = new CQVGuiSkillInfoBox(m_pManager);
    m_pTutorialBox = new CQVGuiTutorialBox(m_pManager);
    m_pTutorialWindow = m_pTutorialBox;
    m_pControllerLossBox = new CQVGuiControllerLossBox(m_pManager, this);
}

// Does nothing but return 1 when the panels already exist. m_bInitialized is set last, and the
// Show methods that test it refuse until then.
int CGuiInGame::Initialize() {
    if (m_bInitialized)
        return 1;
    if (m_pManager == nullptr && m_pApp != nullptr)
        m_pManager = m_pApp->m_pGuiManager;
    CQVGuiManager* m = m_pManager;
    m_pLoadModuleDebugMenu = new CQVGuiLoadModuleDebugMenu(m, this);
    AdvanceLoadBar(0.2f);

    m_pExamineBox = new CQVGuiExamine(m, this);
    m_pBarkBubble = new CQVGuiBarkBubble(m);
    m_pContainer = new CQVGuiContainer(m);
    m_pDialogCinematic = new CQVGuiDialogCinematic(m);
    m_pDialogCinematic->SetInGameGui(this);
    // The computer panel is made when a computer conversation starts.
    m_pDialogComputerCamera = new CQVGuiDialogComputerCamera(m);
    m_pDialogComputerCamera->SetInGameGui(this);
    m_apLetterboxes[0] = new CQVGuiDialogLetterbox(m);
    if (m_pMessageBox == nullptr)
        m_pMessageBox = new CQVGuiMessageBox(m);
    if (m_pDatapadBox == nullptr)
        m_pDatapadBox = new CQVGuiMessageBox(m, 1);
    if (m_pSkillInfoBox == nullptr)
        m_pSkillInfoBox = new CQVGuiSkillInfoBox(m);
    if (m_pTutorialBox == nullptr)
        m_pTutorialWindow = m_pTutorialBox = new CQVGuiTutorialBox(m);
    if (m_pControllerLossBox == nullptr)
        m_pControllerLossBox = new CQVGuiControllerLossBox(m, this);
    AdvanceLoadBar(0.4f);

    m_apLetterboxes[1] = new CQVGuiDialogLetterbox(m);
    m_apLetterboxes[2] = new CQVGuiDialogLetterbox(m);
    for (CQVGuiDialogLetterbox* letterbox : m_apLetterboxes)
        letterbox->SetInGameGui(this);
    m_pFade = new CQVGuiFade(m);
    m_pTopMenu = new CQVGuiInGameMenu(m);
    m_pPausePanel = new CQVGuiInGamePause(m);
    m_pSoloModeQuery = new CQVGuiInGameSoloModeQuery(m, this);
    m_pAreaTransitionPanel = new CQVGuiInGameAreaTransition(m);
    if (m_bFadeUntilScript && m != nullptr) {
        // The first frames of the module are black.
        m->AddPanel(m_pFade, 0, 1);
        m_pFade->SetVisible(1);
        m_pFade->SetFade(0, 0.0f, 0.1f, Vector(0.0f, 0.0f, 0.0f));
    }
    m_pMessages = new CQVGuiInGameMessages(m);
    m_pStore = new CQVGuiStore(m);
    // The slot numbers are fixed: the top menu is given them as control ids, and ShowLevelUpGUI
    // and ShowPartySelection cast slots 2 and 4 to the character and party classes. A panel moved
    // to another slot breaks those casts.
    m_apScreens[0] = new CQVGuiInGameEquip(m);
    m_apScreens[1] = new CQVGuiInGameInventory(m);
    AdvanceLoadBar(0.6f);

    m_apScreens[2] = new CQVGuiInGameCharacter(m);
    m_pStatusSummary = new CQVGuiStatusSummary(m);
    // Copied, not taken over: the pending record stays owned here until ShutDown or the destructor
    // deletes it.
    if (m_pPendingStatusSummary != nullptr)
        m_pStatusSummary->m_cStatus = *m_pPendingStatusSummary;
    auto* hud = new CQVGuiMainInterface(m);
    hud->SetInGameGui(this);
    SetMainInterface(hud);
    AdvanceLoadBar(0.8f);

    m_apScreens[6] = new CQVGuiInGameMap(m);
    m_apScreens[3] = new CQVGuiInGameAbilities(m);
    m_apScreens[5] = new CQVGuiInGameJournal(m);
    m_apScreens[7] = new CQVGuiInGameOptions(m);
    m_apScreens[4] = new CQVGuiPartySelection(m);
    m_pGalaxyMap = new CQVGuiInGameGalaxyMap(m);
    AdvanceLoadBar(1.0f);

    m_pCurrentDialogPanel = m_pDialogCinematic;
    m_bInitialized = 1;
    return 1;
}

void CGuiInGame::ShutDown() {
    if (!m_bInitialized)
        return;
    // Panels still listed are taken out of the manager before they go.
    CQVGuiManager* m = m_pManager;
    DeleteOwnedPanel(m, m_pBarkBubble);
    DeleteOwnedPanel(m, m_pExamineBox);
    DeleteOwnedPanel(m, m_pContainer);
    DeleteOwnedPanel(m, m_pLoadModuleDebugMenu);
    DeleteOwnedPanel(m, m_pTopMenu);
    for (CQVGuiDialogLetterbox*& letterbox : m_apLetterboxes)
        DeleteOwnedPanel(m, letterbox);
    DeleteOwnedPanel(m, m_pDialogCinematic);
    DeleteOwnedPanel(m, m_pDialogComputer);
    DeleteOwnedPanel(m, m_pDialogComputerCamera);
    m_pCurrentDialogPanel = nullptr;
    DeleteOwnedPanel(m, m_pFade);
    DeleteOwnedPanel(m, m_pMessages);
    DeleteOwnedPanel(m, m_pPausePanel);
    DeleteOwnedPanel(m, m_pSoloModeQuery);
    DeleteOwnedPanel(m, m_pAreaTransitionPanel);
    DeleteOwnedPanel(m, m_pStatusSummary);
    delete m_pPendingStatusSummary;
    m_pPendingStatusSummary = nullptr;
    DeleteOwnedPanel(m, m_pStore);
    SetMainInterface(nullptr);
    for (CQVGuiPanel*& screen : m_apScreens)
        DeleteOwnedPanel(m, screen);
    DeleteOwnedPanel(m, m_pGalaxyMap);
    // The screens made on demand go too; left behind they could never show
    // again.
    DeleteOwnedPanel(m, m_pUpgradeScreen);
    DeleteOwnedPanel(m, m_pMedicalScreen);
    DeleteOwnedPanel(m, m_pSkimmerScreen);
    DeleteOwnedPanel(m, m_pDemoScreen);
    // A screen gone with the game leaves the sounds it paused paused: the
    // next game's title music and sounds would never play.
    if (g_pQelSound != nullptr && g_pQelSound->GetSoundMode() == CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC)
        PopSoundMode();
    // The open and pause flags are reset so the next Initialize doesn't start with a screen
    // counted as open or a pause indicator wanted.
    m_bInGameScreen = 0;
    m_bPlayerPaused = 0;
    m_bPauseWanted = 0;
    m_bInitialized = 0;
}

void CGuiInGame::ShutDownGlobal() {
    CQVGuiManager* m = m_pManager;
    DeleteOwnedPanel(m, m_pMessageBox);
    DeleteOwnedPanel(m, m_pDatapadBox);
    DeleteOwnedPanel(m, m_pDeathDisplay);
    DeleteOwnedPanel(m, m_pSkillInfoBox);
    DeleteOwnedPanel(m, m_pTutorialBox);
    m_pTutorialWindow = nullptr;
    DeleteOwnedPanel(m, m_pControllerLossBox);
    m_bGlobalInitialized = 0;
}

// Takes ownership: the former menus are deleted here and the last ones in the destructor. Passing
// the object already held has to be a no-op, or it would be deleted and then kept.
void CGuiInGame::SetDeveloperMenus(CGuiDeveloperMenus* menus) {
    if (menus == m_pDeveloperMenus)
        return;
    delete m_pDeveloperMenus;
    m_pDeveloperMenus = menus;
}

// This and the five methods below pass the call on and do nothing while no developer menus are
// set.
void CGuiInGame::ShowItemCreateMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->ShowItemCreateMenu();
}

void CGuiInGame::HideItemCreateMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->HideItemCreateMenu();
}

void CGuiInGame::ShowSubItemCreateMenu(int baseItem) {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->ShowSubItemCreateMenu(baseItem);
}

void CGuiInGame::HideSubItemCreateMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->HideSubItemCreateMenu();
}

void CGuiInGame::ShowPowersFeatsSkillsDebugMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->ShowPowersFeatsSkillsDebugMenu();
}

void CGuiInGame::HidePowersFeatsSkillsDebugMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->HidePowersFeatsSkillsDebugMenu();
}

void CGuiInGame::ShowBarkBubble(uint64_t speaker, const CQelString& text, const CQelString& sound, int flag) {
    if (m_pBarkBubble == nullptr || m_pManager == nullptr)
        return;
    // The bark string command's position holds for every later bark.
    m_pBarkBubble->m_nXOverride = m_nBarkBubbleX;
    m_pBarkBubble->m_nYOverride = m_nBarkBubbleY;
    m_pBarkBubble->SetBark(speaker, text, sound, flag);
    m_pManager->AddPanel(m_pBarkBubble, CQVGuiBarkBubble::kAddFlags, 1);
}

void CGuiInGame::SetMainInterface(CQVGuiMainInterface* hud) {
    if (hud == m_pHud)
        return;
    // m_pMainInterface points to the same HUD, so it is cleared before the HUD is deleted; code
    // run by the deletion then finds null there and not a dying object. Passing the current HUD
    // returns early and keeps it.
    m_pMainInterface = nullptr;
    DeleteOwnedPanel(m_pManager, m_pHud);
    m_pHud = hud;
    m_pMainInterface = hud;
}

void CGuiInGame::ChangeCharacter() {
    ++m_nCharacterChanges;
    if (m_pHud != nullptr)
        m_pHud->StartRotation();
}

void CGuiInGame::InitializeMap() {
    ++m_nMapInitializations;
    if (m_pHud != nullptr)
        m_pHud->InitializeMap();
}

void CGuiInGame::SetupPauseGuiExtent(CQVGuiExtent& extent) {
    if (m_pHud != nullptr)
        m_pHud->SetupPauseGuiExtent(extent);
}

// ---- The screen set of the top menu ----

CQVGuiPanel* CGuiInGame::GetGuiInGameScreenPanel(uint8_t index) const {
    return index < kScreenCount ? m_apScreens[index] : nullptr;
}

// The status has two hidden states, each with its own way back. Type 2 hides the HUD until type 1
// asks for it; type 3, used by the full screens, is lifted only by type 4. If 2 is in force, a
// screen's 3 and its later 4 both leave it at 2, so closing the screen doesn't reveal the HUD.
void CGuiInGame::SetQVGuiStatus(int type, int alsoHidePause) {
    int shown = 0;
    switch (type) {
        case 1:
            if (m_nQVGuiStatus != 3)
                m_nQVGuiStatus = 1;
            shown = m_nQVGuiStatus == 1;
            break;
        case 2:
            m_nQVGuiStatus = 2;
            break;
        case 3:
            if (m_nQVGuiStatus != 2)
                m_nQVGuiStatus = 3;
            break;
        case 4:
            if (m_nQVGuiStatus != 2)
                m_nQVGuiStatus = 1;
            shown = m_nQVGuiStatus == 1;
            break;
        default:
            return;
    }
    // The status is recorded before this test, so a request made before Initialize is remembered
    // although no panel changes.
    if (!m_bInitialized || m_pManager == nullptr)
        return;
    if (shown) {
        if (m_pHud != nullptr && !PanelShown(m_pHud)) {
            m_pManager->AddPanel(m_pHud, 0, 1);
            m_pManager->SendPanelToBack(m_pHud);
        }
        // A toggle of the player's pause still due this frame decides the
        // indicator itself (a closing screen lifts the pause it raised).
        const int toggleDue = m_pApp != nullptr && m_pApp->GetTogglePauseAtEndOfFrame();
        if (m_bPauseWanted && !toggleDue && m_pPausePanel != nullptr && !PanelShown(m_pPausePanel)) {
            m_pManager->AddPanel(m_pPausePanel, 0, 1);
            m_pManager->SendPanelToBack(m_pPausePanel);
        }
        return;
    }
    if (PanelShown(m_pHud))
        m_pManager->RemovePanel(m_pHud);
    if (alsoHidePause && PanelShown(m_pPausePanel))
        m_pPausePanel->MarkForRemoval(0);
}

// The index isn't checked and m_pManager has to be set; callers see to both. The screen is sent to
// the back so the top menu stays above it.
void CGuiInGame::AddScreenPanel(int index, int withSound) {
    CQVGuiPanel* screen = m_apScreens[index];
    if (screen != nullptr) {
        m_pManager->AddPanel(screen, CQVGuiManager::kAddFullScreen, 1);
        m_pManager->SendPanelToBack(screen);
    }
    if (m_pTopMenu != nullptr)
        m_pTopMenu->SetActiveControlID(index, withSound);
}

int CGuiInGame::ShowQVInGameGui(int screen) {
    m_nLastScreenAsked = screen;
    if (!m_bInitialized)
        return m_bInGameScreen;
    m_bChoosingPartyMember = 0;
    m_nChosenPartyMember = -1;
    m_oidItemToUse = kGuiNoObject;
    if (m_pManager == nullptr)
        return m_bInGameScreen;
    PushSoundMode();
    m_oidMainTarget = kGuiNoObject;
    // Type 3 is paired with type 4 in HideQVInGameGui; it hides the HUD and the pause indicator
    // while the screens are up.
    SetQVGuiStatus(3, 1);
    RunGuiScript("k_sup_guiopen", 0);
    if (screen >= 0 && screen < kScreenCount) {
        m_nCurrentScreen = screen;
    } else if (m_pApp != nullptr) {
        // Reopening the last screen: the character sheet instead when the
        // player can level up.
        CQVCCreature* player = m_pApp->GetPlayerCreature();
        CQVSCreature* server = player != nullptr ? player->GetServerCreature() : nullptr;
        if (server != nullptr && server->m_pStats != nullptr && server->m_pStats->CanLevelUp())
            m_nCurrentScreen = 2;
    }
    if (m_pTopMenu != nullptr)
        m_pManager->AddPanel(m_pTopMenu, 0, 1);
    AddScreenPanel(m_nCurrentScreen, 0);
    // From here on SwitchToQVInGameGui swaps the shown panels; while the flag is 0 it only changes
    // which screen opens next.
    m_bInGameScreen = 1;
    TogglePause();
    if (m_pBarkBubble != nullptr)
        m_pBarkBubble->Pause();
    RunGuiScript("k_pend_screenchg", static_cast<uint32_t>(kGuiNoObject));
    PlayGuiSound(4);
    return m_bInGameScreen;
}

int CGuiInGame::HideQVInGameGui(int withoutPauseIndicator) {
    if (!m_bInitialized || m_pManager == nullptr)
        return 0;
    // A modal panel on top of the screens blocks closing, and 0 tells the caller that nothing was
    // changed.
    if (!m_pManager->IsModalStackEmpty())
        return 0;
    SetQVGuiStatus(4, 1);
    if (m_pMainInterface != nullptr)
        m_pMainInterface->RevertActionBarStates();
    if (m_pTopMenu != nullptr)
        m_pManager->RemovePanel(m_pTopMenu);
    if (m_apScreens[m_nCurrentScreen] != nullptr)
        m_pManager->RemovePanel(m_apScreens[m_nCurrentScreen]);
    m_bInGameScreen = 0;
    // Undoes the toggle of ShowQVInGameGui. A player who paused on their own keeps the pause, as
    // TogglePause sends nothing while that pause is on, and gets the indicator back instead.
    if (!m_bPlayerPaused) {
        TogglePause();
    } else if (!withoutPauseIndicator && !g_bInScreenshotMode && m_pPausePanel != nullptr &&
               !PanelShown(m_pPausePanel)) {
        m_pManager->AddPanel(m_pPausePanel, 0, 1);
        m_pManager->SendPanelToBack(m_pPausePanel);
    }
    if (withoutPauseIndicator && PanelShown(m_pPausePanel))
        m_pPausePanel->MarkForRemoval(0);
    if (m_pBarkBubble != nullptr)
        m_pBarkBubble->Resume();
    PlayGuiSound(5);
    PopSoundMode();
    return 1;
}

void CGuiInGame::SwitchToQVInGameGui(int screen) {
    // The cast to unsigned rejects negative numbers with the same test: -1 becomes 4294967295.
    if (!m_bInitialized || static_cast<unsigned>(screen) >= static_cast<unsigned>(kScreenCount) ||
        screen == m_nCurrentScreen)
        return;
    const int old = m_nCurrentScreen;
    if (m_bInGameScreen && m_pManager != nullptr && m_apScreens[old] != nullptr)
        m_pManager->RemovePanel(m_apScreens[old]);
    m_nCurrentScreen = screen;
    UpdateCreatedInGameGUI(old, screen);
    if (m_bInGameScreen && m_pManager != nullptr) {
        AddScreenPanel(screen, 1);
        RunGuiScript("k_pend_screenchg", static_cast<uint32_t>(kGuiNoObject));
    }
}

void CGuiInGame::NextQVInGameGui() {
    if (m_bInitialized)
        SwitchToQVInGameGui((m_nCurrentScreen + 1) % kScreenCount);
}

void CGuiInGame::PrevQVInGameGui() {
    // kScreenCount is added because -1 % n is -1 in C++ and SwitchToQVInGameGui would refuse it.
    // With 8 screens, going back from 0 gives (0 + 8 - 1) % 8 = 7.
    if (m_bInitialized)
        SwitchToQVInGameGui((m_nCurrentScreen + kScreenCount - 1) % kScreenCount);
}

// ---- Other screens ----

int CGuiInGame::IsStorePanelShown() const {
    return PanelShown(m_pStore);
}

// The galaxy map and the store are kept for the whole game and shown full
// screen: while one is up the game is paused as for combat, the main target
// is dropped, the HUD and the bark bubble are hidden and sounds other than
// the music are paused. Opening is refused while an in-game screen or a
// global dialog is up.
int CGuiInGame::BeginKeptScreen(const CQVGuiPanel* panel) {
    // The tests stand before the first change, so a result of 0 leaves pause, sound and HUD as
    // they were and the caller can simply return.
    if (!m_bInitialized || m_pManager == nullptr || panel == nullptr || m_bInGameScreen ||
        m_nGlobalDialogState != 0)
        return 0;
    if (m_pApp != nullptr && !m_pApp->GetPausedByCombat())
        m_pApp->SetPausedByCombat(1, 0, 0);
    m_oidMainTarget = kGuiNoObject;
    PushSoundMode();
    SetQVGuiStatus(3, 1);
    ClearBarkBubble();
    SetInputClass(2);
    return 1;
}

void CGuiInGame::ShowKeptScreen(CQVGuiPanel* panel, int addFlags) {
    // Kept apart from BeginKeptScreen so the caller can set the planet or the store after the
    // tests have passed and before the panel is added. The manager was checked there.
    m_pManager->AddPanel(panel, addFlags, 1);
    PlayGuiSound(4);
}

void CGuiInGame::HideKeptScreen(CQVGuiPanel* panel) {
    // Doesn't ask whether the panel is shown, so it must be called only for a screen that was
    // opened: it would otherwise lift a combat pause and reset the input class and sounds.
    if (!m_bInitialized || m_pManager == nullptr)
        return;
    if (m_pApp != nullptr && m_pApp->GetPausedByCombat())
        m_pApp->SetPausedByCombat(0, 0, 0);
    SetQVGuiStatus(4, 1);
    SetInputClass(0);
    if (panel != nullptr)
        m_pManager->RemovePanel(panel);
    PlayGuiSound(5);
    PopSoundMode();
}

void CGuiInGame::ShowGalaxyMapGui(int planet) {
    if (!BeginKeptScreen(m_pGalaxyMap))
        return;
    CServerQelApp* server = CClientQelAppInternal::Server();
    if (CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr)
        party->SetSelectedPlanet(planet);
    ShowKeptScreen(m_pGalaxyMap, CQVGuiManager::kAddFullScreen);
}

void CGuiInGame::HideGalaxyMapGui() {
    HideKeptScreen(m_pGalaxyMap);
}

void CGuiInGame::ShowStoreGui(uint64_t store, uint64_t customer) {
    if (!BeginKeptScreen(m_pStore))
        return;
    m_pStore->SetStoreAndCustomer(store, customer);
    ShowKeptScreen(m_pStore, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen);
}

void CGuiInGame::HideStoreGui() {
    HideKeptScreen(m_pStore);
}

void CGuiInGame::ShowContainerGui(uint64_t container, int value) {
    m_oidShownContainer = container;
    m_nShownContainerValue = value;
    if (!m_bInitialized || m_pManager == nullptr || m_pContainer == nullptr)
        return;
    m_pContainer->SetContainer(container, value);
    m_pManager->AddPanel(m_pContainer, CQVGuiManager::kAddModal, 1);
    SetInputClass(2);
    if (m_pApp != nullptr)
        m_pApp->SetPausedByCombat(1, 3, 0);
}

void CGuiInGame::HideContainerGui() {
    if (!PanelShown(m_pContainer))
        return;
    // PopModalPanel takes no panel and acts on the top of the stack, so the container has to be
    // the topmost modal panel here.
    m_pManager->PopModalPanel();
    m_pManager->RemovePanel(m_pContainer);
    SetInputClass(0);
    if (m_pApp != nullptr)
        m_pApp->SetPausedByCombat(0, 0, 0);
}

void CGuiInGame::ShowExamineBox(const CQelString& text, int returnMode) {
    if (!m_bInitialized || m_pManager == nullptr || m_pExamineBox == nullptr)
        return;
    m_pExamineBox->SetAllowCancel(0);
    m_pExamineBox->SetText(text);
    m_pExamineBox->SetOkButtonMessage(1582);
    // Only stored here, since showing the box doesn't change the input class; HideExamineBox uses
    // it to choose the class to return to.
    m_pExamineBox->m_nReturnMode = returnMode;
    m_pManager->AddPanel(m_pExamineBox, CQVGuiManager::kAddModal, 1);
}

void CGuiInGame::HideExamineBox() {
    if (!PanelShown(m_pExamineBox))
        return;
    m_pManager->PopModalPanel();
    m_pManager->RemovePanel(m_pExamineBox);
    // Return mode 1 goes back to class 2, the one the full screens and the container use; other
    // modes go back to class 0.
    SetInputClass(m_pExamineBox->m_nReturnMode == 1 ? 2 : 0);
}

void CGuiInGame::HideLoadModuleDebugMenu() {
    if (!PanelShown(m_pLoadModuleDebugMenu))
        return;
    m_pManager->PopModalPanel();
    m_pManager->RemovePanel(m_pLoadModuleDebugMenu);
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    // Class 1 while a mini game is running, else class 0. An unset host call counts as no mini
    // game.
    SetInputClass(host.GetMiniGamePlayingType != nullptr && host.GetMiniGamePlayingType() != 0 ? 1 : 0);
}

int CGuiInGame::ShowLevelUpGUI(int fromScript) {
    m_nLevelUpRequests += fromScript != 0 ? 1 : 0;
    if (m_bLevelUpMode == 0 || !m_bInitialized)
        return 0;
    if (!fromScript && m_pApp != nullptr && m_pApp->m_bCharacterChangeInProgress)
        return 0;
    // Only a script's request pauses here. A request made from the in-game screens comes after
    // ShowQVInGameGui has sent its toggle, and a second one would lift the pause.
    if (fromScript) {
        TogglePause();
        PushSoundMode();
    }
    auto* sheet = static_cast<CQVGuiInGameCharacter*>(m_apScreens[2]);
    if (sheet == nullptr || !sheet->ShowLevelUpGUI(fromScript))
        return 0;
    SetInputClass(2);
    return 1;
}

void CGuiInGame::ShowPartySelection(const CQelString& exitScript, int fromScript, int forced1, int forced2,
                                    int extra) {
    auto* selection = static_cast<CQVGuiPartySelection*>(m_apScreens[4]);
    if (!m_bInitialized || m_pManager == nullptr || selection == nullptr || PanelShown(selection))
        return;
    if (m_pApp == nullptr)
        return;
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
    // Opens only while m_nControlledNPC is -1; a missing party table passes this test, while a
    // missing area below doesn't.
    if (party != nullptr && party->m_nControlledNPC != -1)
        return;
    CQVCCreature* player = m_pApp->GetPlayerCreature();
    CQVSCreature* creature = player != nullptr ? player->GetServerCreature() : nullptr;
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    if (area == nullptr)
        return;
    // An area marked unescapable refuses the player's request but not a script's.
    if (area->m_bUnescapable && !fromScript)
        return;
    if (fromScript) {
        TogglePause();
        PlayGuiSound(4);
        PushSoundMode();
    }
    selection->SetOpening(exitScript, fromScript, forced1, forced2, extra);
    m_pManager->AddPanel(selection, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    SetInputClass(2);
}

void CGuiInGame::ShowSoloModeQuery(int queryKind) {
    ++m_nSoloModeQueries;
    if (m_pManager == nullptr || m_pSoloModeQuery == nullptr)
        return;
    // Refusal is told by sound 2 and comes before the pause is toggled, so nothing has to be
    // undone.
    if (!m_pSoloModeQuery->CanShow()) {
        PlayGuiSound(2);
        return;
    }
    TogglePause();
    m_pSoloModeQuery->SetQueryText(queryKind);
    if (!PanelShown(m_pSoloModeQuery))
        m_pManager->AddPanel(m_pSoloModeQuery, CQVGuiManager::kAddModal, 1);
    SetInputClass(2);
}

void CGuiInGame::HideSoloMode() {
    if (!PanelShown(m_pSoloModeQuery))
        return;
    if (!m_bPlayerPaused && m_pApp != nullptr)
        m_pApp->SetPausedByCombat(0, 0, 0);
    m_pManager->PopModalPanel();
    m_pSoloModeQuery->MarkForRemoval(0);
    SetInputClass(0);
}


// The screens made on demand take the whole display modally and pause the
// game while they are up; closing reverses each step, and the manager
// deletes the screen at its next processing point.
template <class T>
void CGuiInGame::OpenOnDemandScreen(T*& screen) {
    // The caller has to make sure that screen is null: the pointer is overwritten, and an earlier
    // screen would no longer be reachable for closing.
    PushSoundMode();
    TogglePause();
    screen = new T(m_pManager);
    m_pManager->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    SetInputClass(2);
}

template <class T>
void CGuiInGame::CloseOnDemandScreen(T*& screen) {
    // A null screen returns before the toggle, so a second close can't pause the game again.
    if (m_pManager == nullptr || screen == nullptr)
        return;
    TogglePause();
    SetInputClass(0);
    PopSoundMode();
    // Marked, not deleted, so a screen may close itself from its own event handler. The pointer is
    // cleared at once, which lets the next Show call open a fresh one and keeps ShutDown off the
    // marked panel.
    screen->MarkForDeletion(0);
    screen = nullptr;
}

void CGuiInGame::ShowUpgradeScreen(uint64_t item, uint64_t character, int a, int b, const CQelString& text) {
    if (m_pManager == nullptr || m_pUpgradeScreen != nullptr)
        return;
    // An item that does not exist leaves the workbench on its list.
    PushSoundMode();
    TogglePause();
    // The steps are written out because OpenOnDemandScreen makes a panel from the manager alone,
    // and this one also takes the character.
    m_pUpgradeScreen = new CQVGuiUpgradeSelection(m_pManager, character);
    m_pUpgradeScreen->SetOpening(item, a, b, text);
    m_pManager->AddPanel(m_pUpgradeScreen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    SetInputClass(2);
}

void CGuiInGame::ShowChemicalUpgradeScreen(uint64_t object) {
    if (m_pManager == nullptr || m_pMedicalScreen != nullptr)
        return;
    PushSoundMode();
    TogglePause();
    m_pMedicalScreen = new CQVGuiCreateMedicalItem(m_pManager, object);
    m_pManager->AddPanel(m_pMedicalScreen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    SetInputClass(2);
}

void CGuiInGame::ShowSkimmerUpgradeScreen(uint64_t item) {
    if (m_pManager == nullptr || m_pSkimmerScreen != nullptr)
        return;
    CServerQelApp* server = CClientQelAppInternal::Server();
    // kGuiNoObject opens the screen without an item; another id has to name an item the server
    // knows.
    if (item != kGuiNoObject && (server == nullptr || server->GetItemByGameObjectID(item) == nullptr))
        return;
    OpenOnDemandScreen(m_pSkimmerScreen);
}

void CGuiInGame::ShowDemoScreen(const CQelString& image, int a, int b, int c, int d) {
    m_sDemoScreenText = image;
    m_aDemoScreenValues[0] = a, m_aDemoScreenValues[1] = b, m_aDemoScreenValues[2] = c, m_aDemoScreenValues[3] = d;
    if (m_pManager == nullptr || m_pDemoScreen != nullptr)
        return;
    // a: the time shown (ms), b: the text's talk-table reference (0 none),
    // c and d: the text's position (0 keeps the layout's).
    PushSoundMode();
    TogglePause();
    // Negative times become 0 before the cast, as -1 would turn into 4294967295 ms.
    const uint32_t duration = a > 0 ? static_cast<uint32_t>(a) : 0u;
    m_pDemoScreen = new CQVDemoScreen(m_pManager, duration, static_cast<uint32_t>(b), c, d);
    m_pDemoScreen->SetImage(CResRef(image.CStr()));
    m_pManager->AddPanel(m_pDemoScreen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    SetInputClass(2);
}


void CGuiInGame::HideUpgradeScreen() {
    CloseOnDemandScreen(m_pUpgradeScreen);
}

void CGuiInGame::HideChemicalUpgradeScreen() {
    CloseOnDemandScreen(m_pMedicalScreen);
}

void CGuiInGame::HideSkimmerUpgradeScreen() {
    CloseOnDemandScreen(m_pSkimmerScreen);
}

void CGuiInGame::HideDemoScreen() {
    CloseOnDemandScreen(m_pDemoScreen);
}

void CGuiInGame::RemoveGUIPopUps() {
    CQVGuiPanel* const popUps[] = {m_pMessageBox, m_pTutorialBox, m_pSoloModeQuery, m_pContainer, m_pDatapadBox};
    for (CQVGuiPanel* panel : popUps) {
        // Event 40 with value 1 is sent as a press, so that the panel's own handler does the
        // closing instead of the panel being pulled out of the manager. PanelShown is asked just
        // before each one, as an earlier handler may have closed a later panel.
        if (PanelShown(panel))
            panel->HandleInputEvent(40, 1);
    }
}

void CGuiInGame::MarkNoClickEvent(uint32_t spanMs) {
    m_nNoClickSpanMs = spanMs;
    ++m_nNoClickMarks;
    // Without a world timer the mark is day 0, time 0; GetCanClick doesn't read it then, as it
    // allows clicks without a timer.
    CWorldTimer* timer = m_pApp != nullptr ? m_pApp->m_pWorldTimer : nullptr;
    unsigned day = 0, time = 0;
    if (timer != nullptr)
        timer->GetWorldTime(&day, &time);
    m_nNoClickDay = day;
    m_nNoClickTime = time;
}

// Clicks are blocked until the span given to MarkNoClickEvent has passed. With a span of 300 and a
// mark at time 1000, a call at 1200 on the same day gives 200 and returns 0; one at 1300 gives 300
// and returns 1.
int CGuiInGame::GetCanClick() const {
    CWorldTimer* timer = m_pApp != nullptr ? m_pApp->m_pWorldTimer : nullptr;
    if (timer == nullptr || m_nNoClickMarks == 0)
        return 1;
    unsigned day = 0, time = 0, days = 0, ms = 0;
    timer->GetWorldTime(&day, &time);
    // A clock before the mark, as after loading an older game, lets clicks through instead of
    // subtracting into the past.
    if (timer->CompareWorldTimes(day, time, m_nNoClickDay, m_nNoClickTime) < 0)
        return 1;
    timer->SubtractWorldTimes(day, time, m_nNoClickDay, m_nNoClickTime, &days, &ms);
    // ms holds only what is left after whole days, so a difference of one day and 5 ms needs the
    // test of days.
    return days >= 1 || ms >= m_nNoClickSpanMs ? 1 : 0;
}
