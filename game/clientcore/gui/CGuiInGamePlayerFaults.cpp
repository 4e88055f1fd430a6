// What the player is told when the game cannot do what was asked: a save
// that could not be written, a module or a saved game that did not load.
#include "CGuiInGame.h"

#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"

const char* const CGuiInGame::kSaveFailedText =
    "The game could not be saved (is the saves folder read-only, or the disk full?). "
    "Your saved games are as they were, and the game goes on.";
const char* const CGuiInGame::kModuleLoadFailedText = "The module could not be loaded.";
const char* const CGuiInGame::kSavedGameLoadFailedText = "The saved game could not be loaded.";

int CGuiInGame::ShowFaultMessage(const CQelString& text) {
    if (m_pMessageBox == nullptr || m_pManager == nullptr) {
        return 0;
    }
    m_pMessageBox->SetAllowCancel(0);
    m_pMessageBox->SetCallback(nullptr, nullptr);
    m_pMessageBox->SetText(text);
    m_pManager->AddPanel(m_pMessageBox, 1, 1);
    return 1;
}
