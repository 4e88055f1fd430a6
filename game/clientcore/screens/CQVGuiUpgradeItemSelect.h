#pragma once
// The workbench's hand-over step ("upgradeitems_p", never drawn: it works
// beneath the upgrade screen). It takes the chosen item from the party's
// shared items (one off a stack) or off its wearer (both hands of a weapon
// pair, the off-hand first), opens the upgrade screen for it and, when that
// closes, puts the item back: re-equipped where it was (the pair's other
// weapon too), or into the shared items when the wearer can no longer use
// it or it was carried. Owns the upgrade screen. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVGuiUpgrade;
class CQVGuiUpgradeSelection;
class CQVSItem;
class CQVUpgradeItemEntry;

class CQVGuiUpgradeItemSelect : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    // The pair flags.
    enum : uint8_t { kPairTaken = 0x01, kPairOffHand = 0x02, kPairSecondSet = 0x04 };

    CQVGuiUpgradeItemSelect(CQVGuiManager* manager, CQVGuiUpgradeSelection* entry);
    ~CQVGuiUpgradeItemSelect() override;

    // Set by whoever adds the step: the upgradable type (1 to 4), the item
    // and whether the script named it (finishing then closes the workbench).
    void SetItem(uint8_t type, CQVSItem* item, int direct) {
        m_nType = type;
        m_pItem = item;
        m_bDirect = static_cast<uint8_t>(direct ? 1 : 0);
    }
    void OnPanelAdded() override;
    // Called by the upgrade screen when it closes: gives the item back and
    // leaves (closing the workbench when the script named the item).
    void FinishUpgrading();
    // Gives the screen's current item back without touching the panels
    // (what FinishUpgrading does first); nothing without a hand-over.
    void PutItemBack();
    // Undoes an unfinished visit and gives the item back, without touching
    // the panels (the workbench going away mid-visit).
    void AbandonVisit();
    int IsHandingOver() const { return m_pRecord != nullptr; }
    CQVGuiUpgrade* GetUpgradeScreen() const { return m_pUpgrade; }

    CQVGuiLabel m_cTitle;
    CQVGuiListBox m_cItems;
    CQVGuiListBox m_cDescription;
    CQVGuiButton m_cUpgradeItem;
    CQVGuiButton m_cBack;

    uint8_t m_nType = 0;
    CQVSItem* m_pItem = nullptr;
    uint8_t m_bDirect = 0;
    CQVUpgradeItemEntry* m_pRecord = nullptr;
    uint64_t m_oidOther = kNoObject;
    uint8_t m_nPairFlags = 0;

private:
    void LeavePanel();

    CQVGuiUpgrade* m_pUpgrade = nullptr;
    CQVGuiUpgradeSelection* m_pEntry = nullptr;
};
