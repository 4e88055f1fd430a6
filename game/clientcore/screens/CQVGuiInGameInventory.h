#pragma once
// The inventory screen, screen 1 of the top menu ("inventory_p"): the
// player character's items, equipped ones first, through one of the
// filters; the description of the row under the pointer, the credits, and
// a use button that uses the selected item at once through the character's
// server creature. The rows are owned and reused from one filling to the
// next; the filter is kept by the in-game GUI across openings. Game thread
// only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiInGameItemEntry.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelArrayList.h"

class CQVCCreature;
class CQVSCreature;
class CQVSItem;

class CQVGuiInGameInventory : public CQVGuiPanel {
public:
    static constexpr int kFilterButtons = 7;
    static constexpr int kLastFilter = 11;
    enum : uint8_t { kRestoreView = 0x01, kCanUse = 0x02, kRefill = 0x04 };

    explicit CQVGuiInGameInventory(CQVGuiManager* manager);
    ~CQVGuiInGameInventory() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void SetNextFilter(CQVGuiControl* control);
    void SetNextFilter(int filter);
    int GetFilter() const;
    // The filter table; creature is the character's server creature and
    // client its client twin (null: none).
    static int CheckFilter(CQVSItem* item, int filter, CQVSCreature* creature, CQVCCreature* client, int slotUse);
    void PopulateItemListBox();
    void OnControlEntered(CQVGuiControl* control);
    void OnControlExited(CQVGuiControl* control);
    void OnControlSelected(CQVGuiControl* control);
    void FullHealth(CQVGuiControl* control);
    void SquadFullHealth(CQVGuiControl* control);
    void NotUseable(CQVGuiControl* control);
    void CantEquip(CQVGuiControl* control);

    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cCreditsCaption;
    CQVGuiLabel m_cCreditsValue;
    CQVGuiListBox m_cItems;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiButton m_cExit;
    CQVGuiButton m_cUseItem;
    CQVGuiLabel m_aBars[6];
    CQVGuiLabel m_cFilterCaption;
    CQVGuiButton m_aFilters[kFilterButtons];
    CQelArrayList<CQVGuiInGameItemEntry*> m_lRows;
    CQelArrayList<uint64_t> m_lNewItemsSeen;
    uint64_t m_oidLastUsed = 0x7F000000;
    int16_t m_nSavedTop = 0;
    int16_t m_nSavedSelection = 0;
    uint8_t m_nFlags = 0;

private:
    void CreateItemEntry(CQVCCreature* character, int& index, CQVGuiControl** rows, CQVSItem* item, int slotUse,
                         int equipped);
    CQVGuiInGameItemEntry* RowOf(CQVGuiControl* control) const;
    void ShowRefusal(uint32_t stringRef);
    void SetDescriptionText(const CQelString& text);
    void ColourFilterButtons(int filter);
    void StoreFilter(int filter);
};
