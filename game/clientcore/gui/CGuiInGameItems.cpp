/*
 * Counts each request to update the inventory, and refills the item list only while its panel is
 * shown.
 */
#include "CGuiInGame.h"

#include "CQVGuiInGameInventory.h"
#include "CQVGuiManager.h"

void CGuiInGame::UpdateInventory() {
    ++m_nInventoryUpdates;
    auto* inventory = static_cast<CQVGuiInGameInventory*>(m_apScreens[1]);
    if (PanelShown(inventory))
        inventory->PopulateItemListBox();
}
