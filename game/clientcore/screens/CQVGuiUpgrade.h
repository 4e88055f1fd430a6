#pragma once
// The workbench's upgrade screen ("upgrade_p"): the slots of one item (six
// for an energy blade, the second holding its crystal; three for ranged
// and melee weapons; two for armour), each empty or holding an upgrade.
// Choosing a slot lists the upgrades of the party's shared items that fit
// it; choosing one installs it (it leaves the shared items and its passive
// properties join the item's, marked with the slot) and returns the one it
// replaces. A new crystal turns the blade into the blade item of that
// crystal. Assemble keeps the changes; Back undoes every change of the
// visit. Either way the hand-over step then gives the item back. The
// screen reads the "upgrade" and "upcrystals" tables. Game thread only.
#include <cstdint>
#include <vector>

#include "C2DA.h"
#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVGuiUpgradeItemSelect;
class CQVSItem;
class CQVUpgradeItemEntry;

class CQVGuiUpgrade : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kMaxSlots = 6;
    // What one slot of one upgradable type takes: the "upgrade" table's
    // "UpgradeType" (-1 for the crystal slot and unused slots), the icon of
    // the empty slot and the talk-table string naming it.
    struct SlotInfo {
        int32_t upgradeType;
        const char* icon;
        uint32_t name;
    };
    static const SlotInfo SLOT_INFO[4][kMaxSlots];
    // The number of slots of an upgradable type (0 outside 1 to 4).
    static int GetSlotCount(int type);

    CQVGuiUpgrade(CQVGuiManager* manager, CQVGuiUpgradeItemSelect* step);
    ~CQVGuiUpgrade() override;

    void SetItem(uint8_t type, CQVSItem* item) {
        m_nType = type;
        m_pItem = item;
    }
    CQVSItem* GetItem() const { return m_pItem; }

    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    int HandleInputEvent(int event, int value) override;
    void Draw(float dt) override;

    void OnSlotSelected(CQVGuiControl* control);
    void OnEnterSlot(CQVGuiControl* control);
    void OnUpgradeSelected(CQVGuiControl* control);
    void OnAssemble(CQVGuiControl* control);
    void OnControlEntered(CQVGuiControl* row);
    void OnDisabledSelected(CQVGuiControl* row);
    // Undoes the visit and hands the item back.
    void CancelPanel();
    // Undoes the visit's changes without leaving (the item restored, the
    // upgrades back in the shared items); nothing outside a visit.
    void RestoreVisit();
    void ShowItems(int listView);
    void CloseItems();
    void UpdateItems();
    void SetDescription(const CQelString& text);
    void Update3DView();
    // The "Appearance" row's model and texture for a body and a texture
    // variation (empty names for missing cells).
    static void GetArmorModelAndTextureResRef(int row, int bodyVariation, int textureVariation,
                                              CQelString& model, CQelString& texture);
    CQVUpgradeItemEntry* CreateItemEntry(uint64_t itemId, int row, int unusable);
    int IsListOpen() const { return (m_nFlags8 & 1) != 0; }
    // The slot labels and buttons of the item's type (null outside them).
    CQVGuiLabel* SlotLabel(int slot);
    CQVGuiButton* SlotButton(int slot);

    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cTitle2;
    CQVGuiListBox m_cItems;
    CQVGuiListBox m_cDesc;
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cDescBg;
    CQVGuiLabel m_cDescBgGlz;
    CQVGui3DSceneView m_c3DModel;
    CQVGui3DSceneView m_c3DModelGlz;
    CQVGuiLabel m_cSlotName;
    CQVGuiLabel m_cProperty;
    CQVGuiButton m_cAssemble;
    CQVGuiButton m_cOk;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_aSlotLabels[3];
    CQVGuiButton m_aSlotButtons[3];
    CQVGuiLabel m_aGlzLabels[kMaxSlots];
    CQVGuiButton m_aGlzButtons[kMaxSlots];

    uint8_t m_nType = 0;
    CQVSItem* m_pItem = nullptr;
    CQVSItem* m_pSavedCopy = nullptr;
    CQVSItem* m_apSlotUpgrades[kMaxSlots] = {};
    CQelString m_asSlotTemplates[kMaxSlots];
    int32_t m_anSlotRows[kMaxSlots] = {-1, -1, -1, -1, -1, -1};
    // Upgrades taken out of the shared items in this visit (held by slots).
    std::vector<CQVSItem*> m_lTaken;
    // Upgrades (or the stacks they merged into) put into the shared items
    // in this visit, by server id.
    std::vector<uint64_t> m_lReturned;
    uint8_t m_nFlags8 = 0;
    CQVGuiButton* m_pListSlot = nullptr;
    C2DA m_cUpgradeTable;
    C2DA m_cCrystalTable;

private:
    void LeavePanel();
    void Refuse();
    void EndVisit();
    void EmptySlot(int slot);
    void FillSlot(int slot, CQVUpgradeItemEntry* row);
    int SwapCrystal(int crystalRow);
    void ListUpgradeRows(std::vector<CQVGuiControl*>& rows, int slot, int fits, int levelTest);
    void SetSlotAlpha(int slot, float alpha);
    const char* CrystalColumn() const;

    CQVGuiUpgradeItemSelect* m_pStep = nullptr;
};
