#pragma once
// The workbench's entry screen ("upgradesel_p"): every upgradable item the
// party has, worn items first, then the shared items, under a filter by
// upgradable type (0 all, 1 energy blade, 2 ranged, 3 melee, 4 armour).
// Choosing an item hands it to the hand-over step, which opens the upgrade
// screen for it; a script may name the item, which then goes straight to
// the hand-over step and closes the workbench when it is done. Owns the
// hand-over step (and through it the upgrade screen) and the item creation
// and breakdown screen. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVGuiCreateItem;
class CQVGuiUpgradeItemSelect;
class CQVSCreature;
class CQVSItem;

class CQVGuiUpgradeSelection : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kFilterCount = 5;

    explicit CQVGuiUpgradeSelection(CQVGuiManager* manager, uint64_t characterId = kNoObject);
    ~CQVGuiUpgradeSelection() override;

    // What the script asked for: the item to upgrade at once (server id, or
    // none), the no-creation and no-upgrade flags and the replacement
    // creation table. Set before the panel is added.
    void SetOpening(uint64_t itemId, int noCreation, int noUpgrade, const CQelString& creationTable);

    void OnPanelAdded() override;
    int HandleInputEvent(int event, int value) override;

    void PopulateItemList();
    void OnFilterPicked(CQVGuiControl* control);
    void UpdateFilterButtons();
    void OnItemEntered(CQVGuiControl* row);
    void SetDescription(const CQelString& text);
    void OnItemSelected(CQVGuiControl* control);
    void OnCreateItem(CQVGuiControl* control);
    int GetFilter() const { return m_nFilter; }
    CQVGuiUpgradeItemSelect* GetItemSelect() const { return m_pItemSelect; }
    CQVGuiCreateItem* GetCreateItem() const { return m_pCreate; }

    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cTitle2;
    CQVGuiButton m_aFilters[kFilterCount];
    CQVGuiListBox m_cList;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiLabel m_cDescription;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cUpgrade;
    CQVGuiButton m_cCreate;

    uint64_t m_oidItem = kNoObject;
    uint64_t m_oidCharacter = kNoObject;
    uint8_t m_nFilter = 0;
    uint8_t m_bNoCreation = 0;
    uint8_t m_bNoUpgrade = 0;
    CQelString m_sCreationTable;

private:
    void AddWornItems(std::vector<CQVGuiControl*>& rows, CQVSCreature* creature);
    void AddRow(std::vector<CQVGuiControl*>& rows, uint64_t itemId, int equipped, uint64_t ownerId,
                uint32_t slot);

    CQVGuiUpgradeItemSelect* m_pItemSelect = nullptr;
    CQVGuiCreateItem* m_pCreate = nullptr;
};
