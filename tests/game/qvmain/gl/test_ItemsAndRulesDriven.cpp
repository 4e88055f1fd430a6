// One game each on the display, driven only by SDL input events as a
// player gives them: the inventory's Use on the merchant's medical and stim
// packs, the lesson pad and the energy blade; the weapon sets swapped there
// and back; the character sheet's automatic level-up, its question and
// the saves and the defence it raises; the fourth level's feats step and
// its Recommended; two packs bought at the merchant's, one stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVGuiFeatsCharGen.h"
#include "CQVGuiInGameEquip.h"
#include "CQVGuiInGameInventory.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiStore.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CServerQelApp.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadStoreToQuit.h"

namespace itemsroad {

constexpr const char* kHud = "mipc28x6_p";
constexpr const char* kInventory = "inventory_p";
constexpr int kPauseAction = 224;
constexpr uint64_t kNoObject = 0x7F000000;
constexpr uint32_t kRightHand = 0x10;
constexpr uint32_t kSecondRightHand = 0x40000;
constexpr uint32_t kLeftHand = 0x20;
constexpr uint32_t kSecondLeftHand = 0x80000;
// The equipment screen's slots of the two right hands.
constexpr int kEquipRightHand = 1;
constexpr int kEquipSecondRightHand = 10;
// The demo's Toughness feat, the Warden's hit die and the hit points every
// player character is granted.
constexpr uint16_t kToughness = 84;
constexpr int kWardenHitDie = 10;
constexpr int kPlayerHitPoints = 25;
// A little more than the second a character waits between two swaps, in
// frames of the game's clock (30 a second).
constexpr int kSwapWaitFrames = 40;

class ItemsAndRulesDriven : public road::RoadDriven {
protected:
    // Its frames are kept as items_<name>.tga.
    ItemsAndRulesDriven() { m_shotPrefix = "items_"; }
    template <typename Check>
    bool FramesUntil(Check check, int frames = 200) {
        return RoadDriven::FramesUntil(check, frames, kPauseAction);
    }
    // A new item of the demo's template in the player's bag, as the
    // merchant hands it over; the client learns of it in the next frames.
    CQVSItem* Give(const char* templateName) {
        auto* item = new CQVSItem();
        if (!item->LoadFromTemplate(CResRef(templateName))) {
            delete item;
            return nullptr;
        }
        CQVSItem* kept = item;
        if (!PlayerCreature()->AcquireItem(&kept, kNoObject, kNoObject, 0))
            return nullptr;
        FramesUntil([&] { return Client()->GetItemByGameObjectID(kept->m_idSelf | 0x80000000u) != nullptr; }, 50);
        return kept;
    }
    // The lesson pad lying in the area, picked up into the player's bag.
    CQVSItem* TakeThePad() {
        CQVSModule* module = Server()->GetModule();
        CGameObject* object = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_lesson"), 0));
        CQVSItem* pad = object != nullptr ? object->AsQVSItem() : nullptr;
        if (pad == nullptr)
            return nullptr;
        pad->RemoveFromArea();
        CQVSItem* kept = pad;
        if (!PlayerCreature()->AcquireItem(&kept, kNoObject, kNoObject, 0))
            return nullptr;
        FramesUntil([&] { return Client()->GetItemByGameObjectID(kept->m_idSelf | 0x80000000u) != nullptr; }, 50);
        return kept;
    }
    // The stack size of the carried item of the tag, 0 without one.
    int Carried(const char* tag) {
        CItemRepository* items = PlayerCreature()->GetItemRepository(1);
        int count = 0;
        for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
            CQVSItem* item = items->ItemListGetItem(i);
            if (item != nullptr && item->m_sTag == CQelString(tag) && !item->GetFlag(CQVSItem::kFlagDeleting))
                count += item->m_nStackSize;
        }
        return count;
    }
    void OpenFromTheHud(const char* button, const char* layout) {
        if (TopLayout() == "pause_p")
            PressAction(kPauseAction);
        ASSERT_TRUE(WaitForTop(kHud)) << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, button));
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitForTop(layout)) << TopLayout() << "\n" << Dump();
    }
    // The number the character sheet's label shows, -1000 without one.
    int SheetNumber(const char* tag) {
        const std::string text = ControlText("character_p", tag);
        return text.empty() ? -1000 : std::atoi(text.c_str());
    }
    int Level() { return PlayerCreature()->m_pStats->GetLevel(0); }
    // The lesson pad picked up and read from the inventory, which is then
    // closed.
    void ReadTheLessonPad() {
        ASSERT_NE(TakeThePad(), nullptr);
        ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_INV", kInventory));
        ASSERT_NO_FATAL_FAILURE(ClickRow("Lesson pad"));
        const uint32_t experience = PlayerCreature()->m_pStats->m_nExperience;
        ASSERT_NO_FATAL_FAILURE(ClickOn(kInventory, "BTN_USEITEM"));
        ASSERT_TRUE(FramesUntil([&] { return PlayerCreature()->m_pStats->m_nExperience >= experience + 6000; }, 100))
            << "the lesson teaches";
        ASSERT_NO_FATAL_FAILURE(ClickOn(kInventory, "BTN_EXIT"));
        Frames(2);
    }
    CQVGuiInGameInventory* Inventory() { return static_cast<CQVGuiInGameInventory*>(Gui()->m_apScreens[1]); }
    // Whether the equipment screen's picture of the slot (its index in the
    // screen's slots) shows the item.
    bool SlotShows(int slot, CQVSItem* item) {
        auto* screen = static_cast<CQVGuiInGameEquip*>(Gui()->m_apScreens[0]);
        return screen != nullptr && screen->m_aSlotItems[slot] == (item->m_idSelf | 0x80000000u);
    }
    // The inventory's row that shows the words, clicked.
    void ClickRow(const std::string& words) {
        const road::RoadPoint at = RowWith(kInventory, "LB_ITEMS", words);
        ASSERT_GE(at.x, 0) << words << " in\n" << RowTexts(kInventory, "LB_ITEMS") << Dump();
        Click(at);
        Frames(2);
    }
    // The text of the message box on top, "" when none is.
    std::string MessageOnTop() {
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        return box != nullptr && Manager()->GetTopModalPanel() == box ? std::string(box->GetText().CStr())
                                                                      : std::string();
    }
    void CloseTheMessage() {
        if (!MessageOnTop().empty()) {
            Tap(SDL_SCANCODE_RETURN);
            Frames(2);
        }
    }
};

// Two medical packs bought one after the other make one stack of two: the
// store says two are on hand, on its buying and its selling page, and the
// selling page lists them in one row.
TEST_F(ItemsAndRulesDriven, TwoPacksBoughtStackAndTheStoreShowsBothOnHand) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::OpenTheMerchantsStore(*this));
    const int before = Carried("demo_medpac");
    for (int bought = 1; bought <= 2; ++bought) {
        const road::RoadPoint row = RowWith("store_p", "LB_SHOPITEMS", "Medical pack");
        ASSERT_GE(row.x, 0) << RowTexts("store_p", "LB_SHOPITEMS") << Dump();
        Click(row);
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Accept"));
        Frames(2);
        // A price above the level's threshold asks first.
        if (TopLayout() == "confirm_p") {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
        }
        ASSERT_TRUE(WaitForTop("store_p")) << Dump();
        ASSERT_TRUE(FramesUntil([&] { return Carried("demo_medpac") == before + bought; }, 100))
            << "pack " << bought << " bought";
    }
    const std::string onHand = std::to_string(before + 2);
    Click(RowWith("store_p", "LB_SHOPITEMS", "Medical pack"));
    EXPECT_TRUE(FramesUntil([&] { return ControlText("store_p", "LBL_ONHAND_VALUE") == onHand; }, 60))
        << "on hand on the buying page: " << ControlText("store_p", "LBL_ONHAND_VALUE") << "\n" << Dump();

    ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Examine"));
    Frames(2);
    int rows = 0;
    for (const ListRow& row : ListRows("store_p", "LB_INVITEMS"))
        rows += row.text.find("Medical pack") != std::string::npos ? 1 : 0;
    EXPECT_EQ(rows, 1) << RowTexts("store_p", "LB_INVITEMS");
    const road::RoadPoint sold = RowWith("store_p", "LB_INVITEMS", "Medical pack");
    ASSERT_GE(sold.x, 0) << RowTexts("store_p", "LB_INVITEMS") << Dump();
    Click(sold);
    EXPECT_TRUE(FramesUntil([&] { return ControlText("store_p", "LBL_ONHAND_VALUE") == onHand; }, 60))
        << "on hand on the selling page: " << ControlText("store_p", "LBL_ONHAND_VALUE") << "\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Cancel"));
}

// The merchant's medical pack heals a wounded player and one of the two
// packs goes; the stim pack is used up; the lesson pad teaches once and is
// gone. The energy blade's Use shows it cannot be used, and a click on it
// or on the blade's row says where it is put on.
TEST_F(ItemsAndRulesDriven, TheInventorysUseUsesWhatItShowsUsable) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(Give("demo_medpac"), nullptr);
    ASSERT_NE(Give("demo_medpac"), nullptr);
    ASSERT_NE(Give("demo_stim"), nullptr);
    ASSERT_NE(TakeThePad(), nullptr);
    const int most = player->GetMaxHitPoints(1);
    player->m_nCurrentHitPoints = most - 6;
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_INV", kInventory));
    CQVGuiInGameInventory* inventory = Inventory();

    // The medical pack: Use shows usable and heals; one pack is left.
    ASSERT_NO_FATAL_FAILURE(ClickRow("Medical pack"));
    EXPECT_FALSE(inventory->m_cUseItem.m_bShownUnavailable) << "Use shows usable for the pack";
    ASSERT_NO_FATAL_FAILURE(ClickOn(kInventory, "BTN_USEITEM"));
    Frames(4);
    EXPECT_EQ(MessageOnTop(), "") << "the pack is used without a refusal";
    CloseTheMessage();
    EXPECT_TRUE(FramesUntil([&] { return player->GetCurrentHitPoints(0) == most; }, 60))
        << player->GetCurrentHitPoints(0) << " of " << most;
    EXPECT_EQ(Carried("demo_medpac"), 1) << "one pack used";

    // The stim pack: used and gone.
    ASSERT_NO_FATAL_FAILURE(ClickRow("Stim pack"));
    EXPECT_FALSE(inventory->m_cUseItem.m_bShownUnavailable) << "Use shows usable for the stim pack";
    ASSERT_NO_FATAL_FAILURE(ClickOn(kInventory, "BTN_USEITEM"));
    Frames(4);
    EXPECT_EQ(MessageOnTop(), "") << "the stim pack is used without a refusal";
    CloseTheMessage();
    EXPECT_TRUE(FramesUntil([&] { return Carried("demo_stim") == 0; }, 60)) << "the stim pack is used up";

    // The lesson pad: one lesson, then the pad is gone.
    const uint32_t experience = player->m_pStats->m_nExperience;
    ASSERT_NO_FATAL_FAILURE(ClickRow("Lesson pad"));
    EXPECT_FALSE(inventory->m_cUseItem.m_bShownUnavailable) << "Use shows usable for the pad";
    ASSERT_NO_FATAL_FAILURE(ClickOn(kInventory, "BTN_USEITEM"));
    EXPECT_TRUE(FramesUntil([&] { return player->m_pStats->m_nExperience >= experience + 6000; }, 100))
        << "the lesson teaches";
    EXPECT_TRUE(FramesUntil([&] { return Carried("demo_lesson") == 0; }, 60)) << "the pad is used up";
    EXPECT_EQ(RowWith(kInventory, "LB_ITEMS", "Lesson pad").x, -1) << RowTexts(kInventory, "LB_ITEMS");

    // The energy blade: Use shows it cannot be used here, and a click on it
    // says where the blade is put on instead; so does a double click on
    // its row.
    ASSERT_NO_FATAL_FAILURE(ClickRow("Energy blade"));
    EXPECT_TRUE(inventory->m_cUseItem.m_bShownUnavailable) << "Use shows the blade cannot be used";
    ASSERT_NO_FATAL_FAILURE(ClickOn(kInventory, "BTN_USEITEM"));
    Frames(4);
    EXPECT_NE(MessageOnTop().find("Equipment"), std::string::npos)
        << "the refusal says where the blade is put on: '" << MessageOnTop() << "'";
    CloseTheMessage();
    const road::RoadPoint blade = RowWith(kInventory, "LB_ITEMS", "Energy blade");
    ASSERT_GE(blade.x, 0);
    Button(SDL_MOUSEBUTTONDOWN, blade, SDL_BUTTON_LEFT, 2);
    Button(SDL_MOUSEBUTTONUP, blade, SDL_BUTTON_LEFT, 2);
    Frames(4);
    EXPECT_NE(MessageOnTop().find("Equipment"), std::string::npos) << "'" << MessageOnTop() << "'";
    SaveShot("blade_refusal");
    CloseTheMessage();
}

// The HUD's Swap puts the blade into the second weapon set and, pressed
// again, back into the hand; the client's character holds it in that one
// slot after each press. At the merchant's the blade is then listed once
// (one on hand), and its sale pays once and leaves it held nowhere.
TEST_F(ItemsAndRulesDriven, SwapTakesTheWeaponsThereAndBack) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    // The blade from the bag into the right hand on the equipment screen.
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_EQU", "equip_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_INV_WEAP_R"));
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_TRUE(WaitFor("equip_p")) << Dump();
    const road::RoadPoint row = RowWith("equip_p", "LB_ITEMS", "Energy blade");
    ASSERT_GE(row.x, 0) << RowTexts("equip_p", "LB_ITEMS") << Dump();
    Click(row);
    ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_EQUIP"));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_BACK"));
    Frames(2);
    CQVSItem* blade = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (blade = player->GetItemInSlot(kRightHand)) != nullptr; }, 60))
        << "the blade in the hand\n" << Dump();
    // The weapon slots where the client's character holds the blade.
    CQVCCreature* character = Client()->m_pcInternal->m_pParty->GetPlayerCharacter();
    ASSERT_NE(character, nullptr);
    auto heldIn = [&] {
        std::vector<uint32_t> slots;
        for (uint32_t slot : {kRightHand, kLeftHand, kSecondRightHand, kSecondLeftHand})
            if (character->GetEquippedItemID(slot) == (blade->m_idSelf | 0x80000000u))
                slots.push_back(slot);
        return slots;
    };
    for (int swap = 0; swap < 4; ++swap) {
        const uint32_t from = swap % 2 == 0 ? kRightHand : kSecondRightHand;
        const uint32_t to = swap % 2 == 0 ? kSecondRightHand : kRightHand;
        if (TopLayout() == "pause_p")
            PressAction(kPauseAction);
        ASSERT_TRUE(WaitForTop(kHud)) << Dump();
        ASSERT_EQ(player->GetItemInSlot(from), blade) << "swap " << swap;
        ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, "BTN_SWAPWEAPONS"));
        EXPECT_TRUE(FramesUntil([&] { return player->GetItemInSlot(to) == blade; }, 150))
            << "swap " << swap << " takes the blade to " << std::hex << to;
        EXPECT_EQ(player->GetItemInSlot(from), nullptr) << "swap " << swap;
        // The next press after the second a character waits between swaps.
        Frames(kSwapWaitFrames);
        EXPECT_EQ(heldIn(), std::vector<uint32_t>{to}) << "swap " << swap;
    }
    // The same on the equipment screen's Swap, the screen open throughout.
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_EQU", "equip_p"));
    for (int swap = 0; swap < 2; ++swap) {
        const uint32_t from = swap % 2 == 0 ? kRightHand : kSecondRightHand;
        const uint32_t to = swap % 2 == 0 ? kSecondRightHand : kRightHand;
        ASSERT_EQ(player->GetItemInSlot(from), blade) << "swap " << swap;
        ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_SWAPWEAPONS"));
        EXPECT_TRUE(FramesUntil([&] { return player->GetItemInSlot(to) == blade; }, 150))
            << "the screen's swap " << swap << " takes the blade to " << std::hex << to << "\n" << Dump();
        Frames(kSwapWaitFrames);
        EXPECT_EQ(heldIn(), std::vector<uint32_t>{to}) << "the screen's swap " << swap;
        // The screen shows the blade in the one set's right hand.
        EXPECT_EQ(SlotShows(kEquipRightHand, blade), to == kRightHand) << "the screen's swap " << swap;
        EXPECT_EQ(SlotShows(kEquipSecondRightHand, blade), to == kSecondRightHand) << "the screen's swap " << swap;
    }
    SaveShot("swapped_back");
    ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_BACK"));
    Frames(2);

    // The selling page lists the blade once, one on hand.
    ASSERT_NO_FATAL_FAILURE(road::OpenTheMerchantsStore(*this));
    ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Examine"));
    Frames(2);
    int rows = 0;
    for (const ListRow& row : ListRows("store_p", "LB_INVITEMS"))
        rows += row.text.find("Energy blade") != std::string::npos ? 1 : 0;
    EXPECT_EQ(rows, 1) << RowTexts("store_p", "LB_INVITEMS");
    const road::RoadPoint sold = RowWith("store_p", "LB_INVITEMS", "Energy blade (equipped)");
    ASSERT_GE(sold.x, 0) << RowTexts("store_p", "LB_INVITEMS") << Dump();
    Click(sold);
    EXPECT_TRUE(FramesUntil([&] { return ControlText("store_p", "LBL_ONHAND_VALUE") == "1"; }, 60))
        << "on hand: " << ControlText("store_p", "LBL_ONHAND_VALUE");
    // Accept, and the question an equipped item asks, paid once.
    const int credits = std::atoi(ControlText("store_p", "LBL_CREDITS_VALUE").c_str());
    CQVGuiStore* store = Client()->m_pcInternal->m_pInGameGui->m_pStore;
    const int value = static_cast<int>(store->GetItemSellValue(blade));
    ASSERT_GT(value, 0);
    ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Accept"));
    Frames(2);
    ASSERT_EQ(TopLayout(), "confirm_p") << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitForTop("store_p")) << Dump();
    Frames(10);
    EXPECT_EQ(std::atoi(ControlText("store_p", "LBL_CREDITS_VALUE").c_str()), credits + value);
    EXPECT_EQ(player->GetGold(), credits + value);
    EXPECT_EQ(blade->GetPossessor(), store->m_oidStore) << "the store has the blade";
    EXPECT_EQ(heldIn(), std::vector<uint32_t>{}) << "sold, held nowhere";
    EXPECT_EQ(RowWith("store_p", "LB_INVITEMS", "Energy blade").x, -1) << RowTexts("store_p", "LB_INVITEMS");
    SaveShot("blade_sold");
    ASSERT_NO_FATAL_FAILURE(ClickOn("store_p", "BTN_Cancel"));
}

// The character sheet at the first level, then, after the lesson's
// experience, its automatic level-up: the question names the level the
// character has and the one its experience reaches, and OK takes it there
// at once. The vitality counts the Toughness taken. The saves grow (the class's strong save by 2 to the fourth
// level, the others by 1), and so does the defence (by 2).
TEST_F(ItemsAndRulesDriven, TheAutomaticLevelUpAsksForTheLevelsAndRaisesTheSaves) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_CHAR", "character_p"));
    const char* const saves[3] = {"LBL_FORTITUDE_STAT", "LBL_REFLEX_STAT", "LBL_WILL_STAT"};
    int first[3] = {};
    for (int i = 0; i < 3; ++i)
        first[i] = SheetNumber(saves[i]);
    const int defence = SheetNumber("LBL_DEFENSE_STAT");
    ASSERT_GT(defence, 0) << Dump();
    // The quick path's first feat is Toughness: the vitality shown is the
    // class's hit die, the Constitution's modifier, the 25 every player
    // character is granted and the Toughness's 1 at this level.
    CQVSCreatureStats* stats = PlayerCreature()->m_pStats;
    EXPECT_TRUE(stats->HasFeat(kToughness));
    const int vitality = kWardenHitDie + stats->m_nConstitutionModifier + kPlayerHitPoints + 1;
    EXPECT_EQ(ControlText("character_p", "LBL_VITALITY_STAT"),
              std::to_string(vitality) + "/" + std::to_string(vitality));
    ASSERT_NO_FATAL_FAILURE(ClickOn("character_p", "BTN_EXIT"));
    Frames(2);

    ASSERT_NO_FATAL_FAILURE(ReadTheLessonPad());
    ASSERT_EQ(Level(), 1);
    ASSERT_NO_FATAL_FAILURE(OpenFromTheHud("BTN_CHAR", "character_p"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("character_p", "BTN_AUTO"));
    Frames(2);
    const std::string question = MessageOnTop();
    EXPECT_NE(question.find("level 1 "), std::string::npos) << "'" << question << "'";
    EXPECT_NE(question.find("up to level 4"), std::string::npos) << "'" << question << "'";
    SaveShot("auto_question");
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(FramesUntil([&] { return Level() == 4; }, 100)) << Level();
    // The sheet shows the figures the server sends on.
    FramesUntil([&] { return SheetNumber(saves[0]) != first[0] || SheetNumber(saves[1]) != first[1]; }, 100);
    int grown[3] = {};
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        grown[i] = SheetNumber(saves[i]) - first[i];
        total += grown[i];
        EXPECT_GE(grown[i], 1) << saves[i] << " at the fourth level\n" << Dump();
    }
    EXPECT_EQ(total, 4) << "one save by 2, the others by 1";
    EXPECT_TRUE(FramesUntil([&] { return SheetNumber("LBL_DEFENSE_STAT") == defence + 2; }, 100))
        << SheetNumber("LBL_DEFENSE_STAT") << " for " << defence << " at the first level";
    SaveShot("auto_sheet");
    ASSERT_NO_FATAL_FAILURE(ClickOn("character_p", "BTN_EXIT"));
}

// The level-up's screens other than the step panel and the feats screen,
// and the buttons clicked on each: the first, then the second once the
// first was clicked there.
struct LevelUpScreen {
    const char* layout;
    const char* buttons[2];
};
const LevelUpScreen kLevelUpScreens[] = {
    {"confirm_p", {"BTN_OK", nullptr}},
    {"skillinfo_p", {"BTN_OK", nullptr}},
    {"abchrgen_p", {"BTN_RECOMMENDED", "BTN_ACCEPT"}},
    {"skchrgen_p", {"BTN_RECOMMENDED", "BTN_ACCEPT"}},
};

// The lesson's levels taken one by one from the character sheet; the
// fourth level's feats step: its Recommended lists the feat it picks and
// picks it, and the creature has it once the level is taken.
TEST_F(ItemsAndRulesDriven, TheFeatsStepsRecommendedPicksAFeat) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    ASSERT_NO_FATAL_FAILURE(ReadTheLessonPad());
    std::string visited;
    std::vector<uint16_t> recommended;
    int listed = 0;
    int clicked[sizeof kLevelUpScreens / sizeof kLevelUpScreens[0]] = {};
    int nextStep = 1;
    for (int i = 0; i < 200 && !(Level() >= 4 && TopLayout() == kHud); ++i) {
        const std::string top = TopLayout();
        visited += top + " ";
        if (top == kHud || top == "pause_p") {
            if (top == "pause_p")
                PressAction(kPauseAction);
            else if (ControlLine(kHud, "LBL_LEVELUP1").find(" v1 ") != std::string::npos)
                ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, "BTN_CHAR"));
            else
                Frames(5);
        } else if (top == "character_p") {
            const bool take = ControlLine(top, "BTN_LEVELUP").find(" v1 ") != std::string::npos &&
                              Gui()->GetLevelUpMode() != 0;
            ASSERT_NO_FATAL_FAILURE(ClickOn(top, take ? "BTN_LEVELUP" : "BTN_EXIT"));
            nextStep = 1;
        } else if (top == "leveluppnl_p") {
            while (nextStep <= 5 && ControlLine(top, "BTN_STEPNAME" + std::to_string(nextStep)).find(" v1 ") ==
                                        std::string::npos)
                ++nextStep;
            ASSERT_LE(nextStep, 5) << visited << "\n" << Dump();
            ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_STEPNAME" + std::to_string(nextStep++)));
        } else if (top == "ftchrgen_p") {
            auto* screen = dynamic_cast<CQVGuiFeatsCharGen*>(Manager()->GetTopModalPanel());
            ASSERT_NE(screen, nullptr);
            if (recommended.empty()) {
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_RECOMMENDED"));
                Frames(2);
                recommended = screen->GetChosen();
                ASSERT_FALSE(recommended.empty()) << "Recommended picks a feat\n" << Dump();
                EXPECT_EQ(ControlText(top, "STD_REMAINING_SELECTIONS_LBL"), "0") << Dump();
                ASSERT_TRUE(WaitForTop("skillinfo_p")) << Dump();
                listed = Gui()->m_pSkillInfoBox->GetShownCount();
                SaveShot("recommended");
                ASSERT_NO_FATAL_FAILURE(ClickOn("skillinfo_p", "BTN_OK"));
            } else {
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "BTN_ACCEPT"));
            }
        } else if (top == "pwrlvlup_p") {
            if (ControlText(top, "REMAINING_SELECTIONS_LBL") != "0") {
                const std::vector<ListRow> rows = ListRows(top, "LB_POWERS");
                ASSERT_FALSE(rows.empty()) << visited << "\n" << Dump();
                Click(rows.front().centre);
                Frames(2);
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "SELECT_BTN"));
            } else {
                ASSERT_NO_FATAL_FAILURE(ClickOn(top, "ACCEPT_BTN"));
            }
        } else {
            const LevelUpScreen* screen = nullptr;
            for (const LevelUpScreen& s : kLevelUpScreens)
                if (top == s.layout)
                    screen = &s;
            ASSERT_NE(screen, nullptr) << visited << "\n" << Dump();
            int& clicks = clicked[screen - kLevelUpScreens];
            const char* button =
                clicks % 2 == 1 && screen->buttons[1] != nullptr ? screen->buttons[1] : screen->buttons[0];
            ++clicks;
            ASSERT_NO_FATAL_FAILURE(ClickOn(top, button));
        }
        Frames(2);
    }
    ASSERT_EQ(Level(), 4) << visited << "\n" << Dump();
    ASSERT_FALSE(recommended.empty()) << visited;
    EXPECT_EQ(listed, static_cast<int>(recommended.size())) << "the box lists the feats picked";
    EXPECT_TRUE(FramesUntil([&] { return PlayerCreature()->m_pStats->HasFeat(recommended.front()) != 0; }, 60))
        << "the creature has the recommended feat " << recommended.front();
}

}  // namespace itemsroad
