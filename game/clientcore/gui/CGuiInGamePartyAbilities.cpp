// The in-game GUI's calls for the party selection and abilities screens.
#include "CGuiInGame.h"

#include "CQVGuiInGameAbilities.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiManager.h"

void CGuiInGame::UpdateAbilitiesCharacter() {
    ++m_nAbilitiesUpdates;
    auto* abilities = static_cast<CQVGuiInGameAbilities*>(m_apScreens[3]);
    if (abilities != nullptr && PanelShown(abilities))
        abilities->UpdateCharacter();
}

void CGuiInGame::EnableCharacterChangeButtons(int enable) {
    if (m_pTopMenu != nullptr)
        m_pTopMenu->m_bChangeRefused = enable ? 0 : 1;
}
