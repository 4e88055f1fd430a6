#pragma once
// The workbench's item creation and breakdown screen ("component_p"), and
// through its rules the lab station's twin (CQVGuiCreateMedicalItem). In
// creation mode a workshop store holds one sample of every recipe the
// player may make, by category; making one pays components (chemicals at
// the lab) for a copy of the sample. In breakdown mode the character's
// carried items are listed and breaking one down turns it into components.
// Game thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiStoreItemEntry.h"
#include "CQelArrayList.h"
#include "CQelString.h"

class C2DA;
class CQVGuiUpgradeSelection;
class CQVSCreature;
class CQVSItem;
class CQVSStore;

class CQVGuiCreateItem : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kMaxFilters = 5;
    // What tells the workbench and the lab station apart.
    struct Rules {
        const char* layout;
        const char* table;        // the recipes
        const char* skillColumn;  // the recipe's required rank
        int lab;                  // chemicals, no level, alignment, tag override or breakdown filters
        uint32_t valueDivisor;    // cost per component or chemical
        uint8_t factorSkill;      // the skill whose rank / 20 is the breakdown factor
        int createFilters;        // creation categories
        const char* const* createTags;
        uint32_t costCaptionBuy, costCaptionSell;
        uint32_t lackText, buyAskText, sellAskText;
    };
    static const Rules kWorkbench;
    static const Rules kLabStation;

    CQVGuiCreateItem(CQVGuiManager* manager, uint64_t characterId, CQVGuiUpgradeSelection* entry);
    ~CQVGuiCreateItem() override;

    // The replacement recipe table ("" for the rule table's own).
    void SetCreationTable(const CQelString& table) { m_sTable = table; }

    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    int HandleInputEvent(int event, int value) override;

    // A cost's worth in components (or chemicals): cost / divisor when the
    // cost is at least the divisor, else 1.
    static uint32_t ItemValue(uint32_t cost, uint32_t divisor);
    // What breaking an item of that worth down gives: worth x factor,
    // rounded down, at least 1.
    static uint32_t BreakdownGain(uint32_t value, float factor);
    // Above these a confirmation is asked: 50 per level for making (50
    // without a level), 250 for breaking down, 50 per level up to level 5.
    static int64_t MakeLimit(int level);
    static int64_t BreakdownLimit(int level);
    // The alignment band of a good-evil value: 3 at 40 or less, 1 to 59, 2.
    static int AlignmentBand(int goodEvil);

    // What the recipe listing asks of the player: the category shown, the
    // level, the alignment band and the rank in a skill.
    struct RecipeContext {
        int filter = 0;
        int level = 0;
        int band = 0;
        std::function<int(int)> rank;
    };
    // The recipe rows listed for the context, in order; 0 when a row
    // without one of its numbers ended the scan (the rows before it are
    // given).
    static int ListRecipes(const C2DA& table, const Rules& rules, const RecipeContext& context,
                           std::vector<int>* rows);

    // The lab station's carried items to break down: those a chemical row
    // of a group other than 5 names, not plot items, of a cost, in the
    // order of their base items' "StorePanelSort" (equal values keep the
    // carried order).
    static std::vector<CQVSItem*> LabBreakdownItems(const std::vector<CQVSItem*>& carried,
                                                    const C2DA& chemicals);

    uint32_t GetItemBuyValue(CQVSItem* item) const;
    uint32_t GetItemSellValue(CQVSItem* item) const { return GetItemBuyValue(item); }
    int CheckBreakdownFilter(CQVSItem* item, CQVSCreature* creature, int filter);
    void SetItemList();
    void PopulateStoreItemListBox();
    void PopulateInventoryItemListBox();
    void ShowBuyGUI();
    void ShowSellGUI();
    int IsCreationMode() const { return m_bCreation != 0; }
    void OnControlXButton(CQVGuiControl* control);
    void OnCreateFilterPicked(CQVGuiControl* control);
    void OnBreakdownFilterPicked(CQVGuiControl* control);
    void UpdateCreateFilters();
    void UpdateBreakdownFilters();
    void OnAcceptPicked(CQVGuiControl* control);
    void CloseCreateItem(CQVGuiControl* control);
    void OnControlEntered(CQVGuiControl* row);
    void OnControlStoreAButton(CQVGuiControl* row);
    void OnControlInvAButton(CQVGuiControl* row);
    // Making or breaking down the row's item, with the refusals and the
    // questions (the row's own event, or "BTN_Accept" for the selection).
    void MakeFromRow(CQVGuiStoreItemEntry* row);
    void BreakFromRow(CQVGuiStoreItemEntry* row);
    void BuyItem(CQVSItem* item);
    void SellItem(CQVSItem* item);
    void SetDescription(const CQelString& text);
    void DeleteItemEntries();
    int GetCount() const;
    CQVSStore* GetWorkshop() const { return m_pWorkshop; }
    float GetSkillFactor() const { return m_fSkillFactor; }

    CQVGuiListBox m_cShopList;
    CQVGuiListBox m_cInventoryList;
    CQVGuiLabel m_cCredits;
    CQVGuiLabel m_cCreditsValue;
    CQVGuiButton m_cAccept;
    CQVGuiButton m_cCancel;
    CQVGuiButton m_cExamine;
    CQVGuiButton m_aCreateFilters[kMaxFilters];
    CQVGuiButton m_aBreakFilters[kMaxFilters];
    CQVGuiLabel m_aBars[3];
    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cTitle2;
    CQVGuiLabel m_cRelatedSkill;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiListBox m_cDescriptionInvList;
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cCost;
    CQVGuiLabel m_cCostValue;
    CQVGuiLabel m_cStock;
    CQVGuiLabel m_cStockValue;
    CQVGuiLabel m_cRanalog;

    uint8_t m_bCreation = 1;
    uint8_t m_nCreateFilter = 0;
    uint8_t m_nBreakFilter = 0;
    float m_fSkillFactor = 0.0f;
    uint64_t m_oidCharacter = kNoObject;
    CQelArrayList<CQVGuiStoreItemEntry*> m_lCreateRows;
    CQelArrayList<CQVGuiStoreItemEntry*> m_lCarriedRows;
    CQelString m_sTable;

protected:
    CQVGuiCreateItem(CQVGuiManager* manager, uint64_t characterId, const Rules& rules);

private:
    void Build(uint64_t characterId);
    CQVSCreature* PlayerCreature() const;
    CQVSCreature* Character() const;
    int PlayerLevel() const;
    int PlayerRank(int skill) const;
    void SetCount(int32_t count);
    void ClearWorkshop();
    // The workshop store still exists: ours alone, or still in the running
    // server's object table.
    int WorkshopAlive() const;
    // The recipe row of an item's tag (-1 when none).
    int FindRecipeRow(C2DA& table, const CQelString& tag, int* readable) const;
    int LoadRecipes(C2DA& table) const;
    CQVGuiStoreItemEntry* CreateItemEntry(int& count, int carried, CQVSItem* item);
    void FillList(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool, int count);
    CQVGuiStoreItemEntry* RowOf(CQVGuiControl* control) const;
    void ShowNotice(uint32_t stringRef);
    void Ask(uint32_t stringRef, int64_t limit, CQVGuiStoreItemEntry* row, int making);
    static void BuyItemCallback(void* target, CQVGuiControl* button);
    static void SellItemCallback(void* target, CQVGuiControl* button);

    const Rules& m_rRules;
    CQVSStore* m_pWorkshop = nullptr;
    uint64_t m_oidWorkshop = kNoObject;
    // Made while a server ran: its object table holds the workshop too.
    uint8_t m_bWorkshopListed = 0;
    CQVGuiUpgradeSelection* m_pEntry = nullptr;
    uint64_t m_oidPending = kNoObject;
};
