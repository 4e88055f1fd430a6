#include "CQVGuiClassSelection.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "QVScreenServices.h"

CQVGuiClassSelection::CQVGuiClassSelection(CQVGuiManager* manager, const CQelString& moduleName)
    : CQVGuiPanel(manager), m_sModuleName(moduleName) {}

CQVCCreature* CQVGuiClassSelection::NewCandidate(uint8_t classId, uint8_t gender) {
    auto* candidate = new CQVCCreature();
    delete candidate->m_pStats;
    auto* stats = new CQVCLevelUpStats(candidate);
    candidate->m_pStats = stats;
    stats->m_nGender = gender;
    stats->SetClass(0, classId);
    // The hit points and the armour class of the first level.
    stats->SetCONBase(stats->m_nAbilityScore[2]);
    stats->SetDEXBase(stats->m_nAbilityScore[1], 0);
    return candidate;
}

int CQVGuiClassSelection::BeginPlayGame() {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->StartNewGame(m_sModuleName, m_pPickedCandidate, this))
        return 1;
    // The player stays on this screen and may pick again.
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box != nullptr && m_pManager != nullptr) {
        box->SetAllowCancel(0);
        box->SetCallback(nullptr, nullptr);
        box->SetMessage(CQelString("The game could not be started."));
        m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
    }
    return 0;
}
