// Quick load from the play screen, and the panels rebuilt when the display
// size or the fonts change.
#include "CGuiInGame.h"

#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiDeveloperMenus.h"
#include "CQVCMessage.h"
#include "CQVGuiContainer.h"
#include "CQVGuiCreateMedicalItem.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiInGamePause.h"
#include "CQVGuiLoadModuleDebugMenu.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSaveLoad.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiTutorialBox.h"
#include "CQVGuiUpgradeSelection.h"
#include "CQVPartyTable.h"
#include "CQelSound.h"
#include "CSaveGameFolder.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "QVScreenServices.h"

namespace {

const char kQuickLoadFailed[] = "The quick save could not be read; the game goes on as it was.";

// The panel pointer is taken by reference, so the caller's member ends up on the new object. Any
// other copy of the old pointer dangles afterwards and has to be repointed by the caller. The new
// panel is not added to the manager here.
template <class T>
void RebuildQuickLoadPanel(CQVGuiManager* manager, T*& panel) {
    if (panel == nullptr)
        return;
    CQVGuiManager::RemoveAndDeletePanel(manager, panel);
    panel = new T(manager);
}

}  // namespace

// ---- Quick load ----

int CGuiInGame::FindQuickSave(CQVGuiSaveLoadEntry* out) {
    // The listing's folder names are used as found; a summary's own save
    // name never names a folder.
    for (const CQelString& folder : CQVGuiSaveLoad::ListSaveFolders()) {
        // A fresh entry for each folder keeps the fields of a rejected save from leaking into the
        // next one.
        CQVGuiSaveLoadEntry entry;
        // Save number 0 marks the quick save. The first readable match in listing order wins, and
        // unreadable folders are passed over.
        if (!entry.LoadData(folder) || entry.m_nSaveNumber != 0)
            continue;
        // Only the fields that DoQuickLoad needs are copied over; the others in the caller's entry
        // keep their values.
        out->m_nFlags = entry.m_nFlags;
        out->m_nSaveNumber = entry.m_nSaveNumber;
        out->m_sFolderName = entry.m_sFolderName;
        out->m_sListedFolder = entry.m_sListedFolder;
        out->m_sLastModule = entry.m_sLastModule;
        out->m_sMissingContent = entry.m_sMissingContent;
        out->m_nGameplayHint = entry.m_nGameplayHint;
        for (int i = 0; i < CQVGuiSaveLoadEntry::kStoryHints; ++i)
            out->m_nStoryHints[i] = entry.m_nStoryHints[i];
        return 1;
    }
    // On failure the caller's entry has not been touched.
    return 0;
}

// Runs in two halves. Up to the unpacking, a failure can still return to the game in progress;
// after it, panels are closed and the server is asked to load, with no way back in this method.
void CGuiInGame::DoQuickLoad() {
    ++m_nQuickLoads;
    CQVGuiSaveLoadEntry save;
    if (!FindQuickSave(&save))
        return;
    CClientQelAppInternal* client = m_pApp;
    PopSoundMode();
    if (client != nullptr)
        client->BusyWaitMuteSound();
    // A save that needs content which is not installed stops here with a message, unless the
    // global ignore switch is set. Nothing has been unpacked at this point.
    if ((save.m_nFlags & CQVGuiSaveLoadEntry::FLAG_CONTENT_MISSING) && g_bEnableLiveContentIgnore == 0) {
        if (m_pMessageBox != nullptr && m_pManager != nullptr) {
            // The token is filled before the text is fetched, so that a text using it can name the
            // missing content.
            if (g_pTlkTable != nullptr)
                g_pTlkTable->SetCustomToken(0, save.m_sMissingContent);
            const CQelString text = QVScreenTalkText(0);
            m_pMessageBox->SetAllowCancel(0);
            // The message box is shared, so a callback left from an earlier use must be cleared or
            // it could run when this message closes.
            m_pMessageBox->SetCallback(nullptr, nullptr);
            m_pMessageBox->SetText(text);
            m_pManager->AddPanel(m_pMessageBox, 1, 1);
        }
        return;
    }
    CQVPartyTable::ResetCurrentSessionStartTime();
    // Held from before the load screen until the load ends; the failure branch below has to set it
    // back to 0 itself.
    SetGlobalUnpauseableState(1);
    const CQelString module = save.m_sLastModule;
    if (client != nullptr) {
        client->SetLoadScreenByModuleName(module);
        client->SetLoadMusic(CQelString());
        client->ShowLoadScreen(0, 1, 0);
        client->m_nGameplayHint = save.m_nGameplayHint;
        // Bounded by both array sizes, so neither the save's hints nor the client's are overrun if
        // the two counts differ.
        for (int i = 0; i < CQVGuiSaveLoadEntry::kStoryHints && i < CClientQelAppInternal::kPlanetCount; ++i)
            client->m_aStoryHints[i] = save.m_nStoryHints[i];
        client->SetLoadScreenHint(client->GetNextLoadScreenHintSTRREF(module, 2));
        client->SetLoadScreenHintUpdateTimer(0);
    }
    const CQelString folder = save.GetFolder();
    // The number and folder used here are the same pair later sent to the server, so both steps
    // refer to one save.
    if (!UnpackQuickSaveGame(CSaveGameFolder::kNumberAsName, folder)) {
        // The game in progress is untouched: play goes on and says so.
        ++m_nQuickLoadFailures;
        if (client != nullptr)
            client->HideLoadScreen(0, 0, 1);
        SetGlobalUnpauseableState(0);
        AppendToMsgBuffer(CQelString(kQuickLoadFailed), 0, 1);
        return;
    }
    // The empty body is intended: each call takes one modal panel off, until there is none left.
    while (m_pManager != nullptr && m_pManager->PopModalPanel() != nullptr) {
    }
    // Only an open screen set has a pause of its own to hand back; the
    // pause indicator is not put back either way.
    if (m_bInGameScreen)
        HideQVInGameGui(1);
    else if (m_pPausePanel != nullptr && m_pManager != nullptr && m_pManager->PanelExists(m_pPausePanel))
        m_pManager->RemovePanel(m_pPausePanel);
    // The server is told that a save is coming before the load message goes out, so the flag is
    // already set when the message is handled.
    if (CServerQelApp* server = CClientQelAppInternal::Server())
        server->SetLoadFromSaveGame(1);
    if (client != nullptr) {
        client->m_bLoadingSaveGame = 1;
        if (client->m_pQVCMessage != nullptr)
            client->m_pQVCMessage->SendPlayerToServerModule_LoadGame(CSaveGameFolder::kNumberAsName, folder, module);
    }
}

int CGuiInGame::UnpackQuickSaveGame(uint32_t number, const CQelString& name) {
    // The archive is checked whole before the game in progress is replaced.
    return CQVGuiSaveLoad::UnpackGame(number, name);
}

int CGuiInGame::CopyQuickSaveGameToFutureGame(uint32_t number, const CQelString& name) {
    return CQVGuiSaveLoad::CopyGameToFutureGame(number, name);
}

// ---- Display size and fonts ----

void CGuiInGame::ResetInterfaceForSize() {
    // Panels are handled in three ways: some are deleted and built anew, some only centred again,
    // and the upgrade screens closed. Pointers to a rebuilt panel held elsewhere must be renewed
    // here.
    ++m_nSizeResets;
    CQVGuiManager* m = m_pManager;
    if (m_pHud != nullptr) {
        // Read before the swap, because the new interface starts out unknown to the manager and
        // would test as not shown.
        const int shown = m != nullptr && m->PanelExists(m_pHud);
        auto* hud = new CQVGuiMainInterface(m);
        hud->SetInGameGui(this);
        SetMainInterface(hud);
        if (shown && m != nullptr) {
            m->AddPanel(m_pHud, 0, 1);
            // Adding the panel again could place it over panels that stayed open, so it is sent
            // behind them.
            m->SendPanelToBack(m_pHud);
        }
    }
    if (m_pDialogCinematic != nullptr) {
        // Both facts are taken while the old panel still exists. After the deletion,
        // m_pCurrentDialogPanel would hold a dangling pointer, so it is moved to the new panel if
        // it named the old one.
        const int current = m_pCurrentDialogPanel == m_pDialogCinematic;
        const int shown = m != nullptr && m->PanelExists(m_pDialogCinematic);
        CQVGuiManager::RemoveAndDeletePanel(m, m_pDialogCinematic);
        m_pDialogCinematic = new CQVGuiDialogCinematic(m);
        m_pDialogCinematic->SetInGameGui(this);
        if (current)
            m_pCurrentDialogPanel = m_pDialogCinematic;
        if (shown && m != nullptr)
            m->AddPanel(m_pDialogCinematic, 0, 1);
    }
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->CenterPanels();
    if (m_pLoadModuleDebugMenu != nullptr)
        m_pLoadModuleDebugMenu->CenterPanel();
    if (m_pMessageBox != nullptr)
        RebuildQuickLoadPanel(m, m_pMessageBox);
    if (m_pContainer != nullptr)
        m_pContainer->CenterPanel();
    if (m_pSkillInfoBox != nullptr)
        RebuildQuickLoadPanel(m, m_pSkillInfoBox);
    if (m_pTutorialBox != nullptr) {
        // m_pTutorialWindow may be a second pointer to the same box. The rebuild updates only
        // m_pTutorialBox, so the other is compared first and repointed afterwards.
        const int holding = m_pTutorialWindow == m_pTutorialBox;
        RebuildQuickLoadPanel(m, m_pTutorialBox);
        if (holding)
            m_pTutorialWindow = m_pTutorialBox;
    }
    // The upgrade screens are not rebuilt: they close for good, handing
    // back the pause they took.
    HideChemicalUpgradeScreen();
    HideUpgradeScreen();
}

// Unlike a change of size, a change of font keeps the panel objects, so pointers to them stay
// valid. Screen slots may be empty.
void CGuiInGame::ResetInterfaceFont() {
    if (m_pHud != nullptr)
        m_pHud->ResetFont();
    for (CQVGuiPanel* screen : m_apScreens) {
        if (screen != nullptr)
            screen->ResetFont();
    }
}

// ---- Developer menus ----

int CGuiInGame::ShowLoadModuleDebugMenu() {
    const CClientShellServices& shell = g_cClientShellServices;
    // Without a cheat query installed, the menu counts as not allowed.
    if (m_pLoadModuleDebugMenu == nullptr || m_pManager == nullptr || shell.GetCheatsEnabled == nullptr ||
        shell.GetCheatsEnabled() == 0)
        return 0;
    // A menu that is already up is not added twice, but the input class is still set and the call
    // reports success.
    if (!m_pManager->PanelExists(m_pLoadModuleDebugMenu))
        m_pManager->AddPanel(m_pLoadModuleDebugMenu, 1, 0);
    SetInputClass(2);
    return 1;
}
