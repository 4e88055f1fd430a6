// The workbench in the running client on the demo data: the workbench's use
// opens the entry list; an item handed over gets an upgrade fitted, its
// properties changing, or comes back unchanged after Back; worn weapon
// pairs come off and go back; upgrades of a higher level are refused; an
// energy blade's twin slots and crystal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCMessage.h"
#include "CQVGuiCreateItem.h"
#include "CQVGuiCreateMedicalItem.h"
#include "CQVGuiManager.h"
#include "CQVGuiSkimmerUpgrade.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiUpgrade.h"
#include "CQVGuiUpgradeItemSelect.h"
#include "CQVGuiUpgradeSelection.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVUpgradeItemEntry.h"
#include "CServerQelAppInternal.h"
#include "NewGameFixture.h"
#include "TwoDAWriter.h"

namespace {

using newgame::NewGame;

constexpr uint64_t kNone = 0x7F000000;

class WorkbenchInPlay : public NewGame {
protected:
    CGuiInGame* Gui() { return m_client->m_pcInternal->m_pInGameGui; }
    CQVGuiManager* Manager() { return Gui()->GetManager(); }
    // The area's item of that tag, moved into the party's shared items.
    CQVSItem* Take(const char* tag) {
        CGameObject* object = ServerObject(tag);
        CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
        if (item == nullptr)
            return nullptr;
        item->RemoveFromArea();
        item->SetPossessor(Player()->m_idSelf, 0, 0, kNone);
        CQVSItem* moved = item;
        PartyItems()->AddItem(&moved, 1, 0, 0);
        return moved;
    }
    // (tag, count) of the party's shared items.
    std::map<std::string, int> Holdings() {
        std::map<std::string, int> out;
        CItemRepository* items = PartyItems();
        for (int i = 0; i < items->GetItemCount(); ++i)
            if (CQVSItem* item = items->ItemListGetItem(i))
                out[item->m_sTag.CStr()] += static_cast<int>(item->m_nStackSize);
        return out;
    }
    CQVSItem* Held(const char* tag) {
        CItemRepository* items = PartyItems();
        CGameObject* object = Server()->GetGameObject(items->FindItemWithTag(CQelString(tag)));
        return object != nullptr ? object->AsQVSItem() : nullptr;
    }
    CQVGuiUpgradeSelection* OpenWorkbench(uint64_t item = kNone) {
        Gui()->ShowUpgradeScreen(item, kNone, 0, 0, CQelString(""));
        return Gui()->m_pUpgradeScreen;
    }
    // Chooses the entry list's row of the item and hands it over.
    CQVGuiUpgrade* HandOver(CQVGuiUpgradeSelection* bench, CQVSItem* item) {
        int row = -1;
        for (int i = 0; i < bench->m_cList.GetNumControls(); ++i)
            if (static_cast<CQVUpgradeItemEntry*>(bench->m_cList.GetControl(i))->GetItemId() ==
                item->m_idSelf)
                row = i;
        if (row < 0)
            return nullptr;
        bench->m_cList.SetSelectedControl(row, 0);
        bench->m_cUpgrade.HandleInputEvent(39, 1);
        CQVGuiUpgrade* screen = bench->GetItemSelect()->GetUpgradeScreen();
        return Manager()->GetTopModalPanel() == screen ? screen : nullptr;
    }
    // Opens the slot's list and picks the row whose item has the tag (the
    // empty-slot row for null); false when there is no such row.
    static bool Pick(CQVGuiUpgrade* screen, int slot, const char* tag) {
        screen->SlotButton(slot)->HandleInputEvent(39, 1);
        for (int i = 0; i < screen->m_cItems.GetNumControls(); ++i) {
            auto* row = static_cast<CQVUpgradeItemEntry*>(screen->m_cItems.GetControl(i));
            CQVSItem* item = CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 0);
            const bool match = tag == nullptr ? row->GetItemId() == kNone
                                              : item != nullptr && item->m_sTag == tag && row->m_nRow >= 0;
            if (match) {
                row->HandleInputEvent(39, 1);
                return true;
            }
        }
        screen->CloseItems();
        return false;
    }
    static int Marked(CQVSItem* item, int mark) {
        int n = 0;
        for (const CQVItemProperty& p : item->m_lPassiveProperties)
            n += p.m_nPropUpgrade == mark;
        return n;
    }
    void Enter() {
        EnterDemoArea();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Gui(), nullptr);
    }
};

// Using the workbench placeable runs its script, which opens the entry list
// over the paused game; the pistol carried by the party is listed, the
// ranged filter keeps it, the armour filter empties the list and disables
// the upgrade button; Back closes the workbench.
TEST_F(WorkbenchInPlay, WorkbenchUseOpensTheEntryList) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSItem* pistol = Take("demo_pistol");
    ASSERT_NE(pistol, nullptr);
    CGameObject* bench = ServerObject("workbench01");
    ASSERT_NE(bench, nullptr);
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(bench->m_idSelf |
                                                                                       0x80000000u),
              1);
    ASSERT_TRUE(FramesUntil([&] { return Gui()->m_pUpgradeScreen != nullptr; }, 400));
    CQVGuiUpgradeSelection* screen = Gui()->m_pUpgradeScreen;
    EXPECT_EQ(Manager()->GetTopModalPanel(), screen);
    ASSERT_EQ(screen->m_cList.GetNumControls(), 1);
    EXPECT_STREQ(screen->m_cList.GetControl(0)->AsButton()->GetText().CStr(), "Pistol");
    struct Case {
        int filter;
        int rows;
    };
    for (const Case& c : {Case{2, 1}, Case{4, 0}, Case{0, 1}}) {
        screen->m_aFilters[c.filter].HandleInputEvent(39, 1);
        EXPECT_EQ(screen->m_cList.GetNumControls(), c.rows) << c.filter;
        EXPECT_EQ(screen->m_cUpgrade.IsEnabled(), c.rows > 0) << c.filter;
    }
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_EQ(Gui()->m_pUpgradeScreen, nullptr);
    EXPECT_FALSE(Manager()->PanelExists(screen));
}

// The carried pistol is handed over, a scope from the stack of two fitted
// to its first slot and the pistol assembled: it is back among the shared
// items with the scope's property marked slot 1 and "UpgradeSlot0" row 0,
// one scope left. Opened again, the slot holds the scope, and emptying it
// returns it and takes the property away.
TEST_F(WorkbenchInPlay, FittedUpgradeChangesTheItemsProperties) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSItem* pistol = Take("demo_pistol");
    ASSERT_TRUE(pistol != nullptr && Take("demo_scope") != nullptr);
    ASSERT_EQ(pistol->GetUpgradableType(nullptr), 2);
    const size_t before = pistol->m_lPassiveProperties.size();
    CQVGuiUpgradeSelection* bench = OpenWorkbench();
    ASSERT_NE(bench, nullptr);
    CQVGuiUpgrade* screen = HandOver(bench, pistol);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(PartyItems()->GetItemInRepository(pistol, 0)) << "the item is handed over";
    EXPECT_TRUE(screen->m_aSlotButtons[2].IsVisible());
    EXPECT_FALSE(screen->m_aGlzButtons[0].IsVisible());
    EXPECT_FLOAT_EQ(screen->m_aSlotLabels[0].m_cBorder.m_cParams.m_fAlpha, 1.0f) << "a scope is at hand";
    EXPECT_FLOAT_EQ(screen->m_aSlotLabels[1].m_cBorder.m_cParams.m_fAlpha, 0.25f);
    ASSERT_TRUE(Pick(screen, 0, "demo_scope"));
    EXPECT_FALSE(screen->IsListOpen());
    EXPECT_EQ(Holdings()["demo_scope"], 1);
    screen->HandleInputEvent(41, 1);
    Frame();
    EXPECT_EQ(Manager()->GetTopModalPanel(), bench) << "back on the entry list";
    CQVSItem* back = Held("demo_pistol");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_lPassiveProperties.size(), before + 1);
    EXPECT_EQ(Marked(back, 1), 1) << "the scope's property is marked slot + 1";
    EXPECT_EQ(back->m_nUpgradeSlots[0], 0);
    EXPECT_EQ(Holdings()["demo_scope"], 1);

    screen = HandOver(bench, back);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_apSlotUpgrades[0], nullptr) << "the installed scope is shown in its slot";
    ASSERT_TRUE(Pick(screen, 0, nullptr));
    EXPECT_EQ(Holdings()["demo_scope"], 2);
    screen->HandleInputEvent(41, 1);
    Frame();
    back = Held("demo_pistol");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Marked(back, 1), 0);
    EXPECT_EQ(back->m_nUpgradeSlots[0], -1);
}

// Random sequences of fitting and emptying, then Back: the shared items
// (tag and count) and the pistol's saved fields are as they were; a
// sequence ended by Assemble keeps the number of scopes, counting the one
// fitted to the pistol.
TEST_F(WorkbenchInPlay, BackRestoresAndAssembleConservesUpgrades) {
    Enter();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Take("demo_pistol") != nullptr && Take("demo_scope") != nullptr);
    CQVGuiUpgradeSelection* bench = OpenWorkbench();
    std::mt19937 random(165);
    for (int round = 0; round < 6; ++round) {
        std::map<std::string, int> start = Holdings();
        CQVSItem* pistol = Held("demo_pistol");
        ASSERT_NE(pistol, nullptr);
        const size_t properties = pistol->m_lPassiveProperties.size();
        const int slot0 = pistol->m_nUpgradeSlots[0];
        const int fittedBefore = slot0 == 0;
        CQVGuiUpgrade* screen = HandOver(bench, pistol);
        ASSERT_NE(screen, nullptr) << round;
        for (int step = 0; step < 5; ++step)
            Pick(screen, 0, random() % 2 ? "demo_scope" : nullptr);
        const bool assemble = round % 2 == 1;
        screen->HandleInputEvent(assemble ? 41 : 40, 1);
        Frame();
        std::map<std::string, int> now = Holdings();
        CQVSItem* after = Held("demo_pistol");
        ASSERT_NE(after, nullptr) << round;
        if (!assemble) {
            EXPECT_EQ(now, start) << round;
            EXPECT_EQ(after->m_lPassiveProperties.size(), properties) << round;
            EXPECT_EQ(after->m_nUpgradeSlots[0], slot0) << round;
        } else {
            const int fitted = after->m_nUpgradeSlots[0] == 0;
            EXPECT_EQ(now["demo_scope"] + fitted, start["demo_scope"] + fittedBefore) << round;
            EXPECT_EQ(Marked(after, 1), fitted) << round;
            now.erase("demo_scope");
            std::map<std::string, int> rest = start;
            rest.erase("demo_scope");
            EXPECT_EQ(now, rest) << round;
        }
    }
}

// A worn main-hand pistol with an off-hand one held: both come off (the
// pair flags 1), and both go back into their own hands after Assemble; one
// of a carried stack of three is handed over, two staying behind.
TEST_F(WorkbenchInPlay, WornPairComesOffAndGoesBack) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSCreature* player = Player();
    CQVSItem* main = Take("demo_pistol");
    ASSERT_NE(main, nullptr);
    auto* off = new CQVSItem(kNone);
    ASSERT_EQ(off->CopyItem(main), 1);
    PartyItems()->RemoveItem(main);
    ASSERT_EQ(player->EquipItem(0x10, main, 1, 0, 0), 1);
    ASSERT_EQ(player->EquipItem(0x20, off, 1, 0, 0), 1);
    CQVGuiUpgradeSelection* bench = OpenWorkbench();
    ASSERT_EQ(bench->m_cList.GetNumControls(), 2) << "both worn pistols are listed";
    auto* first = static_cast<CQVUpgradeItemEntry*>(bench->m_cList.GetControl(0));
    EXPECT_EQ(first->IsEquipped(), 1);
    EXPECT_EQ(first->GetSlot(), 0x10u);
    CQVGuiUpgrade* screen = HandOver(bench, main);
    ASSERT_NE(screen, nullptr);
    CQVGuiUpgradeItemSelect* step = bench->GetItemSelect();
    EXPECT_EQ(step->m_nPairFlags, CQVGuiUpgradeItemSelect::kPairTaken);
    EXPECT_EQ(step->m_oidOther, off->m_idSelf);
    EXPECT_EQ(player->GetItemInSlot(0x10), nullptr);
    EXPECT_EQ(player->GetItemInSlot(0x20), nullptr);
    screen->HandleInputEvent(41, 1);
    Frame();
    EXPECT_EQ(player->GetItemInSlot(0x10), main);
    EXPECT_EQ(player->GetItemInSlot(0x20), off);

    // The off-hand one: flags 3, the main hand taken first back.
    screen = HandOver(bench, off);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(step->m_nPairFlags,
              CQVGuiUpgradeItemSelect::kPairTaken | CQVGuiUpgradeItemSelect::kPairOffHand);
    screen->HandleInputEvent(40, 1);
    Frame();
    CQVSItem* right = player->GetItemInSlot(0x10);
    CQVSItem* left = player->GetItemInSlot(0x20);
    ASSERT_TRUE(right != nullptr && left != nullptr);
    EXPECT_EQ(right, main);
    EXPECT_EQ(left->m_sTag, CQelString("demo_pistol")) << "Back gives the restored copy back to its hand";

    // A stack of three scopes of upgrade level 1 made upgradable: one is
    // handed over and comes back merged.
    CQVSItem* scopes = Take("demo_scope");
    ASSERT_NE(scopes, nullptr);
    scopes->m_nStackSize = 3;
    CQVBaseItem* base = scopes->GetBaseItem();
    ASSERT_NE(base, nullptr);
    const uint8_t type = base->m_nItemType;
    base->m_nItemType = 3;
    bench->PopulateItemList();
    screen = HandOver(bench, scopes);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Holdings()["demo_scope"], 2);
    EXPECT_NE(screen->GetItem(), scopes);
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_EQ(Holdings()["demo_scope"], 3);
    base->m_nItemType = type;

    // A refit the wearer can no longer take: the upgraded main-hand pistol
    // goes to the party's items and the off-hand one into the main hand.
    left = player->GetItemInSlot(0x20);
    bench->PopulateItemList();
    screen = HandOver(bench, main);
    ASSERT_NE(screen, nullptr);
    CQVBaseItem* pistolBase = main->GetBaseItem();
    const int32_t slots = pistolBase->m_nEquipableSlots;
    pistolBase->m_nEquipableSlots = 0;
    screen->HandleInputEvent(41, 1);
    Frame();
    pistolBase->m_nEquipableSlots = slots;
    EXPECT_EQ(player->GetItemInSlot(0x10), left);
    EXPECT_EQ(player->GetItemInSlot(0x20), nullptr);
    EXPECT_TRUE(PartyItems()->GetItemInRepository(main, 0));
}

// A scope of a higher upgrade level than the pistol's is listed tan and
// answered with string 116713, changing nothing.
TEST_F(WorkbenchInPlay, HigherLevelUpgradeIsRefused) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSItem* pistol = Take("demo_pistol");
    CQVSItem* scopes = Take("demo_scope");
    ASSERT_TRUE(pistol != nullptr && scopes != nullptr);
    scopes->m_nUpgradeLevel = 2;
    CQVGuiUpgradeSelection* bench = OpenWorkbench();
    CQVGuiUpgrade* screen = HandOver(bench, pistol);
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->m_aSlotLabels[0].m_cBorder.m_cParams.m_fAlpha, 0.25f);
    screen->m_aSlotButtons[0].HandleInputEvent(39, 1);
    ASSERT_EQ(screen->m_cItems.GetNumControls(), 2) << "the empty row and the scope";
    auto* row = static_cast<CQVUpgradeItemEntry*>(screen->m_cItems.GetControl(1));
    EXPECT_EQ(row->IsUnusable(), 1);
    EXPECT_EQ(row->m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_DARK_TAN);
    row->HandleInputEvent(39, 1);
    EXPECT_EQ(Manager()->GetTopModalPanel(), Gui()->m_pMessageBox);
    EXPECT_STREQ(Gui()->m_pMessageBox->GetText().CStr(), Gui()->GetClientApp()->GetGUIString(116713).CStr());
    EXPECT_EQ(Holdings()["demo_scope"], 2);
    EXPECT_EQ(screen->m_apSlotUpgrades[0], nullptr);
}

// An energy blade (the pistol's base item made a short blade): six slots,
// a crystal in slot 1; slot 0 never offers the row slot 2 holds; a new
// crystal turns the blade into its crystal's blade, keeping the other
// slots' upgrades and the stolen flag, and Back undoes it all.
TEST_F(WorkbenchInPlay, BladeTwinSlotsAndCrystalSwap) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSItem* blade = Take("demo_pistol");
    ASSERT_TRUE(blade != nullptr && Take("demo_scope") != nullptr);
    CQVSItem* medpac = new CQVSItem(kNone);
    ASSERT_EQ(medpac->LoadFromTemplate(CResRef("demo_medpac")), 1);
    PartyItems()->AddItem(&medpac, 1, 0, 0);
    CQVBaseItem* base = blade->GetBaseItem();
    const uint8_t type = base->m_nItemType;
    base->m_nItemType = 40;
    blade->m_nUpgradeSlots[2] = 0;
    blade->m_nUpgradeSlots[3] = 2;
    blade->SetFlag(CQVSItem::kFlagStolen, 1);
    const std::map<std::string, int> start = Holdings();
    CQVGuiUpgradeSelection* bench = OpenWorkbench();
    CQVGuiUpgradeItemSelect* step = bench->GetItemSelect();
    CQVGuiUpgrade* screen = step->GetUpgradeScreen();
    auto table = [](const qeltest::TwoDATable& t) {
        const std::string text = qeltest::WriteTwoDAText(t);
        return text;
    };
    const std::string upgrades = table(qeltest::NumberedTable(
        {"Label", "UpgradeType", "Template"},
        {{"Cell", "0", "demo_scope"}, {"Pack", "0", "demo_medpac"}, {"Lens", "1", "demo_scope"}}));
    const std::string crystals =
        table(qeltest::NumberedTable({"Label", "Template", "DoubleMdlVar", "ShortMdlVar", "LongMdlVar"},
                                     {{"Old", "demo_medpac", "****", "demo_pistol", "****"},
                                      {"New", "demo_scope", "****", "demo_scope", "****"}}));
    ASSERT_TRUE(screen->m_cUpgradeTable.Load2DArrayFromMemory(upgrades.data(),
                                                              static_cast<uint32_t>(upgrades.size())));
    ASSERT_TRUE(screen->m_cCrystalTable.Load2DArrayFromMemory(crystals.data(),
                                                              static_cast<uint32_t>(crystals.size())));
    ASSERT_EQ(HandOver(bench, blade), screen);
    EXPECT_TRUE(screen->m_aGlzButtons[5].IsVisible());
    EXPECT_FALSE(screen->m_aSlotButtons[0].IsVisible());
    ASSERT_NE(screen->m_apSlotUpgrades[1], nullptr) << "the crystal";
    EXPECT_STREQ(screen->m_apSlotUpgrades[1]->m_sTag.CStr(), "demo_medpac");
    ASSERT_NE(screen->m_apSlotUpgrades[2], nullptr) << "row 0 installed in the twin slot";
    ASSERT_NE(screen->m_apSlotUpgrades[3], nullptr);
    EXPECT_EQ(screen->m_apSlotUpgrades[0], nullptr);
    // Slot 0 offers the pack (row 1), never the cell row slot 2 holds.
    screen->m_aGlzButtons[0].HandleInputEvent(39, 1);
    for (int i = 0; i < screen->m_cItems.GetNumControls(); ++i)
        EXPECT_NE(static_cast<CQVUpgradeItemEntry*>(screen->m_cItems.GetControl(i))->m_nRow, 0);
    screen->CloseItems();
    // The crystal list: the crystal in the slot, then the scope crystal.
    screen->m_aGlzButtons[1].HandleInputEvent(39, 1);
    ASSERT_EQ(screen->m_cItems.GetNumControls(), 2);
    static_cast<CQVUpgradeItemEntry*>(screen->m_cItems.GetControl(1))->HandleInputEvent(39, 1);
    CQVSItem* swapped = screen->GetItem();
    ASSERT_NE(swapped, nullptr);
    EXPECT_STREQ(swapped->m_sTag.CStr(), "demo_scope") << "the blade of the new crystal";
    EXPECT_EQ(swapped->GetStolen(), 1);
    EXPECT_EQ(swapped->m_nUpgradeSlots[3], 2);
    EXPECT_EQ(swapped->m_nUpgradeSlots[2], 0);
    EXPECT_EQ(Marked(swapped, 4), 1) << "slot 3's upgrade moved to the new blade";
    EXPECT_EQ(Marked(swapped, 3), 1);
    EXPECT_STREQ(screen->m_apSlotUpgrades[1]->m_sTag.CStr(), "demo_scope");
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_EQ(Holdings(), start) << "Back puts everything back";
    CQVSItem* restored = Held("demo_pistol");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetStolen(), 1);
    EXPECT_EQ(restored->m_nUpgradeSlots[3], 2);
    base->m_nItemType = type;
}

// The workbench's creation screen makes a scope for one component (its
// cost 30 is worth 1) and breaking it down returns one; an item with an
// installed upgrade is refused (124119) and keeps its components.
TEST_F(WorkbenchInPlay, MakingPaysComponentsAndBreakingDownReturnsThem) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSCreature* player = Player();
    player->SetComponent(5);
    CQVGuiUpgradeSelection* bench = OpenWorkbench();
    ASSERT_NE(bench, nullptr);
    bench->m_cCreate.HandleInputEvent(39, 1);
    CQVGuiCreateItem* create = bench->GetCreateItem();
    ASSERT_EQ(Manager()->GetTopModalPanel(), create);
    EXPECT_TRUE(create->IsCreationMode());
    EXPECT_STREQ(create->m_cCreditsValue.GetText().CStr(), "5");
    ASSERT_EQ(create->m_cShopList.GetNumControls(), 1) << "the scope recipe (category 4)";
    create->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_EQ(player->GetComponent(), 4);
    EXPECT_EQ(Holdings()["demo_scope"], 1);
    EXPECT_STREQ(create->m_cCreditsValue.GetText().CStr(), "4");

    create->HandleInputEvent(41, 1);
    ASSERT_FALSE(create->IsCreationMode());
    auto rowOf = [&](const char* tag) {
        for (int i = 0; i < create->m_cInventoryList.GetNumControls(); ++i) {
            auto* row = static_cast<CQVGuiStoreItemEntry*>(create->m_cInventoryList.GetControl(i));
            CQVSItem* item = CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 0);
            if (item != nullptr && item->m_sTag == tag)
                return i;
        }
        return -1;
    };
    int row = rowOf("demo_scope");
    ASSERT_GE(row, 0);
    create->m_cInventoryList.SetSelectedControl(row, 0);
    create->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_EQ(player->GetComponent(), 5);
    EXPECT_EQ(Holdings()["demo_scope"], 0);

    CQVSItem* pistol = Take("demo_pistol");
    ASSERT_NE(pistol, nullptr);
    pistol->m_nUpgradeSlots[1] = 0;
    create->HandleInputEvent(48, 1);
    create->HandleInputEvent(47, 1);
    row = rowOf("demo_pistol");
    ASSERT_GE(row, 0);
    create->m_cInventoryList.SetSelectedControl(row, 0);
    create->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_EQ(Manager()->GetTopModalPanel(), Gui()->m_pMessageBox);
    EXPECT_STREQ(Gui()->m_pMessageBox->GetText().CStr(), Gui()->GetClientApp()->GetGUIString(124119).CStr());
    EXPECT_EQ(player->GetComponent(), 5);
    EXPECT_EQ(Holdings()["demo_pistol"], 1);
}

// The lab station's use opens its screen for the user: a medical pack
// (cost 40, worth 20 chemicals) is made and broken down again.
TEST_F(WorkbenchInPlay, LabStationMakesAndBreaksDownMedicalPacks) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSCreature* player = Player();
    player->SetChemical(25);
    CGameObject* lab = ServerObject("labstation01");
    ASSERT_NE(lab, nullptr);
    ASSERT_EQ(
        m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(lab->m_idSelf | 0x80000000u),
        1);
    ASSERT_TRUE(FramesUntil([&] { return Gui()->m_pMedicalScreen != nullptr; }, 400));
    CQVGuiCreateMedicalItem* screen = Gui()->m_pMedicalScreen;
    EXPECT_EQ(Manager()->GetTopModalPanel(), screen);
    EXPECT_STREQ(screen->m_cCreditsValue.GetText().CStr(), "25");
    ASSERT_EQ(screen->m_cShopList.GetNumControls(), 1);
    const int packs = Holdings()["demo_medpac"];
    screen->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_EQ(player->GetChemical(), 5);
    EXPECT_EQ(Holdings()["demo_medpac"], packs + 1);
    screen->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_EQ(Manager()->GetTopModalPanel(), Gui()->m_pMessageBox) << "too few chemicals";
    EXPECT_EQ(Holdings()["demo_medpac"], packs + 1);
    Manager()->PopModalPanel();
    screen->HandleInputEvent(41, 1);
    ASSERT_EQ(screen->m_cInventoryList.GetNumControls(), 1) << "only what the chemical table names";
    screen->m_cAccept.HandleInputEvent(39, 1);
    EXPECT_EQ(player->GetChemical(), 6);
    EXPECT_EQ(Holdings()["demo_medpac"], packs);
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_EQ(Gui()->m_pMedicalScreen, nullptr);
}

// The racing vehicle's parts: one of three scopes is fitted to slot 0 and
// Assemble stores its row, which the mini-game reads; opened again the
// part is made anew; the empty row and Back change nothing; the empty row
// and Assemble clear the stored row and return the part.
TEST_F(WorkbenchInPlay, RacingVehiclePartsAreFittedAndStored) {
    Enter();
    if (HasFatalFailure())
        return;
    CQVSItem* scopes = Take("demo_scope");
    ASSERT_NE(scopes, nullptr);
    scopes->m_nStackSize = 3;
    CQVPartyTable* party = g_pAppManager->m_pServer->GetPartyTable();
    auto open = [&] {
        Gui()->ShowSkimmerUpgradeScreen(kNone);
        CQVGuiSkimmerUpgrade* screen = Gui()->m_pSkimmerScreen;
        EXPECT_EQ(Manager()->GetTopModalPanel(), screen);
        return screen;
    };
    auto pick = [](CQVGuiSkimmerUpgrade* screen, int slot, bool empty) {
        screen->m_aSlotButtons[slot].HandleInputEvent(39, 1);
        EXPECT_TRUE(screen->IsListShown());
        for (int i = 0; i < screen->m_cItems.GetNumControls(); ++i) {
            auto* row = static_cast<CQVUpgradeItemEntry*>(screen->m_cItems.GetControl(i));
            if (empty ? row->GetItemId() == kNone : row->m_nRow >= 0) {
                row->HandleInputEvent(39, 1);
                return;
            }
        }
        ADD_FAILURE() << "no such row";
    };
    CQVGuiSkimmerUpgrade* screen = open();
    EXPECT_FLOAT_EQ(screen->m_aSlotLabels[0].m_cBorder.m_cParams.m_fAlpha, 1.0f);
    EXPECT_FLOAT_EQ(screen->m_aSlotLabels[1].m_cBorder.m_cParams.m_fAlpha, 0.25f) << "no cell in the party";
    EXPECT_FALSE(screen->m_aSlotButtons[3].IsVisible());
    pick(screen, 0, false);
    EXPECT_EQ(Holdings()["demo_scope"], 2);
    ASSERT_NE(screen->m_apParts[0], nullptr);
    screen->m_cAssemble.HandleInputEvent(39, 1);
    Frame();
    EXPECT_EQ(Gui()->m_pSkimmerScreen, nullptr);
    EXPECT_EQ(party->m_nSkimmerValues[0], 1);
    EXPECT_EQ(Holdings()["demo_scope"], 2) << "the fitted part stays taken";

    screen = open();
    ASSERT_NE(screen->m_apParts[0], nullptr) << "the stored part is made anew";
    screen->m_aSlotButtons[0].HandleInputEvent(39, 1);
    for (int i = 0; i < screen->m_cItems.GetNumControls(); ++i)
        EXPECT_NE(static_cast<CQVUpgradeItemEntry*>(screen->m_cItems.GetControl(i))->m_nRow, 1)
            << "the fitted row is not offered again";
    screen->CloseItems();
    pick(screen, 0, true);
    EXPECT_EQ(Holdings()["demo_scope"], 3);
    screen->m_cBack.HandleInputEvent(39, 1);
    Frame();
    EXPECT_EQ(Holdings()["demo_scope"], 2) << "Back takes the returned part out again";
    EXPECT_EQ(party->m_nSkimmerValues[0], 1);

    screen = open();
    pick(screen, 0, true);
    screen->m_cAssemble.HandleInputEvent(39, 1);
    Frame();
    EXPECT_EQ(party->m_nSkimmerValues[0], 0) << "the emptied slot's choice is stored";
    EXPECT_EQ(Holdings()["demo_scope"], 3);
    screen = open();
    EXPECT_EQ(screen->m_apParts[0], nullptr) << "no part is made from a cleared choice";
    screen->m_cBack.HandleInputEvent(39, 1);
    Frame();
    EXPECT_EQ(Holdings()["demo_scope"], 3);
}

}  // namespace
