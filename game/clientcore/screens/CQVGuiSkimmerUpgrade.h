#pragma once
// The racing vehicle's upgrade screen ("skimmerup_p"): three slots, each
// taking the parts of one group of the "skimmerupgrade" table from the
// party's shared items. Fitting a part takes one out of the items, taking
// it out puts it back; the chosen row of each slot is kept in the party
// table, which the racing mini-game reads when it is built. Back undoes the
// visit, Assemble keeps it. One panel per opening. Game thread only.
#include <cstdint>

#include "C2DA.h"
#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelArrayList.h"
#include "CQelString.h"

class CQVSItem;
class CQVUpgradeItemEntry;

class CQVGuiSkimmerUpgrade : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kSlots = 6;
    static constexpr int kUsedSlots = 3;
    struct SlotInfo {
        int32_t group;
        const char* icon;
        uint32_t name;
    };
    static const SlotInfo SKIMMER_SLOT_INFO[kSlots];

    explicit CQVGuiSkimmerUpgrade(CQVGuiManager* manager);
    ~CQVGuiSkimmerUpgrade() override;

    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    int HandleInputEvent(int event, int value) override;

    void OnSlotSelected(CQVGuiControl* control);
    void OnEnterSlot(CQVGuiControl* control);
    void OnUpgradeSelected(CQVGuiControl* control);
    void OnControlEntered(CQVGuiControl* control);
    void OnAssemble(CQVGuiControl* control);
    void OnEnterAssemble(CQVGuiControl* control);
    void OnCloseSkimmerUpgrade(CQVGuiControl* control);
    void ShowItems(int show);
    void UpdateItems();
    void CloseItems();
    void SetDescription(const CQelString& text);
    CQVUpgradeItemEntry* CreateItemEntry(uint64_t item, int row);
    void CancelPanel();
    int IsListShown() const { return m_bListShown; }

    CQVGuiLabel m_cTitle;
    CQVGuiListBox m_cItems;
    CQVGuiListBox m_cDesc;
    CQVGuiListBox m_cDescHidden;
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cDescBg;
    CQVGuiLabel m_cDescBgGlz;
    CQVGui3DSceneView m_c3DModel;
    CQVGui3DSceneView m_c3DModelGlz;
    CQVGuiLabel m_cRanalogGlz;
    CQVGuiLabel m_cSlotName;
    CQVGuiLabel m_cSlotNameHidden;
    CQVGuiLabel m_cProperty;
    CQVGuiLabel m_cUpgrades;
    CQVGuiLabel m_cUpgradeCount;
    CQVGuiLabel m_cA;
    CQVGuiLabel m_cB;
    CQVGuiLabel m_cBackHint;
    CQVGuiLabel m_cAAction;
    CQVGuiLabel m_cRanalog;
    CQVGuiButton m_cAssemble;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_aSlotLabels[kSlots];
    CQVGuiButton m_aSlotButtons[kSlots];

    CQVSItem* m_apParts[kSlots] = {};
    CQelString m_asDefaultTags[kSlots];
    int32_t m_anSlotRows[kSlots] = {-1, -1, -1, -1, -1, -1};
    int32_t m_anChoices[kSlots] = {};
    CQelArrayList<CQVSItem*> m_lTaken;
    CQelArrayList<CQVSItem*> m_lGivenBack;
    uint8_t m_bListShown = 0;
    CQVGuiButton* m_pListSlot = nullptr;
    C2DA m_cTable;

private:
    void TakeOut(CQVSItem*& item);
};
