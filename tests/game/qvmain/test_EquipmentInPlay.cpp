// The equipment screen in the running client on the demo data: pointing at
// a slot lists what fits, a preview equips at once on the player's server
// creature, accepting keeps it, cancelling puts the earlier item back; the
// refusals, the weapon figures and the swap cool-down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CClientOptions.h"
#include "CQVCCreature.h"
#include "CQVCWorldObjectServices.h"
#include "CQVGuiInGameEquip.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVInventory.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSPlayer.h"
#include "CTwoDimArrays.h"
#include "NewGameFixture.h"
#include "TwoDAWriter.h"

namespace {

using newgame::NewGame;

constexpr uint32_t kHead = 0x1;
constexpr uint32_t kEquipmentInPlayRight = 0x10;
constexpr uint32_t kEquipmentInPlayLeft = 0x20;
constexpr int kSlotLeft = 0, kSlotRight = 1, kSlotHead = 2, kSlotBody = 5, kSlotBelt = 8, kSlotLeft2 = 9;

// The demo's base items made equipment for a test: row 1 (the datapad) a
// helmet, row 2 (the medical pack) a one-handed weapon for either hand or a
// two-handed one of size 4, neither stacking (two weapons stay two); put
// back afterwards.
struct EquipBaseItems {
    struct Saved {
        int32_t slots;
        uint8_t wield, size;
        uint16_t stacking;
    };
    Saved saved[2];
    explicit EquipBaseItems(int twoHanded) {
        const Saved made[2] = {{0x1, 0, 0, 1}, twoHanded ? Saved{0x10, 3, 4, 1} : Saved{0x30, 4, 2, 1}};
        for (int i = 0; i < 2; ++i) {
            CQVBaseItem* base = g_pRules->m_pBaseItemArray->GetBaseItem(i + 1);
            saved[i] = {base->m_nEquipableSlots, base->m_nWeaponWield, base->m_nWeaponSize, base->m_nStackSize};
            base->m_nEquipableSlots = made[i].slots;
            base->m_nWeaponWield = made[i].wield;
            base->m_nWeaponSize = made[i].size;
            base->m_nStackSize = made[i].stacking;
        }
    }
    ~EquipBaseItems() {
        for (int i = 0; i < 2; ++i) {
            CQVBaseItem* base = g_pRules->m_pBaseItemArray->GetBaseItem(i + 1);
            base->m_nEquipableSlots = saved[i].slots;
            base->m_nWeaponWield = saved[i].wield;
            base->m_nWeaponSize = saved[i].size;
            base->m_nStackSize = saved[i].stacking;
        }
    }
};

class EquipmentInPlay : public NewGame {
protected:
    CGuiInGame* Gui() { return m_client->m_pcInternal->m_pInGameGui; }
    CQVGuiManager* Manager() { return Gui()->GetManager(); }
    CQVSCreature* Player() {
        CGameObject* object = FirstPlayer() != nullptr ? FirstPlayer()->GetGameObject() : nullptr;
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    CQVGuiInGameEquip* Screen() { return static_cast<CQVGuiInGameEquip*>(Gui()->m_apScreens[0]); }
    template <class F>
    bool FramesUntil(F done, int n = 300) {
        for (int i = 0; i < n && !done(); ++i) {
            usleep(10000);
            Frame();
        }
        return done();
    }
    // A new carried item of the base item (1 the helmet, 2 the weapon).
    CQVSItem* NewCarried(int baseItem, bool wait = true) {
        auto* item = new CQVSItem();
        if (!item->LoadFromTemplate(CResRef("demo_medpac"))) {
            delete item;
            return nullptr;
        }
        item->m_nBaseItem = baseItem;
        CQVSItem* kept = item;
        if (!Player()->AcquireItem(&kept, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 0))
            return nullptr;
        if (wait)
            FramesUntil(
                [&] { return m_client->GetItemByGameObjectID(kept->m_idSelf | 0x80000000u) != nullptr; }, 50);
        return kept;
    }
    uint64_t InSlot(uint32_t bit) { return Player()->m_pInventory->GetItemInSlot(bit); }
    // The server creature wears the item (none: INVALID) in the slot and the
    // client has heard of it.
    bool Worn(uint32_t bit, uint64_t id) {
        CQVCCreature* character = m_client->m_pcInternal->m_pParty->GetPlayerCharacter();
        const uint64_t seen = character != nullptr ? character->GetEquippedItemID(bit) : 0;
        return InSlot(bit) == id && (seen | 0x80000000u) == (id | 0x80000000u);
    }
    // Opens the screen as the top menu does, without the tutorial window.
    CQVGuiInGameEquip* Open() {
        if (Gui()->ShowQVInGameGui(0) == 0)
            return nullptr;
        m_client->m_pcInternal->SetInputClass(2, 1);
        DropTutorial();
        return Screen();
    }
    void DropTutorial() {
        if (Manager()->GetTopModalPanel() == Gui()->m_pTutorialWindow) {
            Manager()->PopModalPanel();
            Manager()->RemovePanel(Gui()->m_pTutorialWindow);
        }
    }
    void NameGuiStrings(std::initializer_list<uint32_t> refs) {
        CClientQelAppInternal* app = Gui()->GetClientApp();
        for (uint32_t ref : refs) {
            app->GetGUIString(ref);
            for (int i = 0; i < app->m_aGUIStrings.m_nCount; ++i) {
                if (app->m_aGUIStrings[i].m_nStrRef == ref)
                    app->m_aGUIStrings[i].m_sString = CQelString(("#" + std::to_string(ref)).c_str());
            }
        }
    }
    // The message shown by pressing the slot ("-" when none), dismissed.
    std::string PressSlot(int slot) {
        CQVGuiInGameEquip* screen = Screen();
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        screen->m_aSlotButtons[slot].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        if (!Manager()->PanelExists(box))
            return "-";
        std::string text = box->GetText().CStr();
        box->HandleInputEvent(502, 1);
        Frame();
        return text;
    }
    // Points at row i of the open choice (the preview).
    void Preview(int i) {
        CQVGuiControl* row = Screen()->m_cItems.GetControl(i);
        ASSERT_NE(row, nullptr);
        row->HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    }
    int RowOf(const CQVSItem* item) {
        CQVGuiListBox& list = Screen()->m_cItems;
        for (int i = 0; i < list.GetNumControls(); ++i) {
            if (static_cast<CQVGuiInGameItemEntry*>(list.GetControl(i))->GetItemId() ==
                (item->m_idSelf | 0x80000000u))
                return i;
        }
        return -1;
    }
};

// The screen opens as screen 0 on the demo layout with every control bound.
// Pointing at the head lists "none" and the two helmets; a preview equips
// the helmet on the server creature (the figures read "--" until it is
// there); accepting keeps it. Previewing the other helmet, "none" and the
// other helmet again and cancelling puts the first one back; "none"
// accepted takes it off.
TEST_F(EquipmentInPlay, PreviewEquipsAcceptKeepsCancelRestores) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    EquipBaseItems bases(0);
    CQVSItem* first = NewCarried(1);
    CQVSItem* second = NewCarried(1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    CQVGuiInGameEquip* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Manager()->PanelExists(screen));
    for (int i = 0; i < CQVGuiInGameEquip::kSlots; ++i) {
        EXPECT_NE(screen->m_aSlotButtons[i].GetTag().CStr()[0], '\0') << i;
        EXPECT_NE(screen->m_aSlotPictures[i].GetTag().CStr()[0], '\0') << i;
    }
    const std::vector<const CQVGuiControl*> bound = {
        &screen->m_cItems,     &screen->m_cDescriptionList, &screen->m_cEquip,       &screen->m_cBack,
        &screen->m_cCantEquip, &screen->m_cDefence,         &screen->m_cSwapWeapons, &screen->m_cPrevNPC,
        &screen->m_cNextNPC,   &screen->m_aAttack[3][1],    &screen->m_aBars[4]};
    for (const CQVGuiControl* c : bound)
        EXPECT_NE(c->GetTag().CStr()[0], '\0') << "a control went unfound in its layout";
    EXPECT_EQ(screen->GetCharacter(), m_client->m_pcInternal->m_pParty->GetPlayerCharacter());

    CQVGuiButton& head = screen->m_aSlotButtons[kSlotHead];
    head.HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    ASSERT_EQ(screen->m_cItems.GetNumControls(), 3);
    EXPECT_EQ(static_cast<CQVGuiInGameItemEntry*>(screen->m_cItems.GetControl(0))->GetItemId(),
              CQVGuiInGameEquip::kNoItem);
    // A steady screen does not rebuild its list.
    const int rebuilds = screen->m_nRebuilds;
    Frame();
    Frame();
    EXPECT_EQ(screen->m_nRebuilds, rebuilds);

    EXPECT_EQ(PressSlot(kSlotHead), "-");
    ASSERT_TRUE(screen->IsChoiceOpen());
    EXPECT_TRUE(screen->m_cDescriptionList.IsVisible());
    EXPECT_FALSE(head.IsVisible());
    DropTutorial();
    Preview(RowOf(first));
    screen->UpdateInventory();
    EXPECT_STREQ(screen->m_aAttack[CQVGuiInGameEquip::kPairR][0].GetText().CStr(), "--") << "not there yet";
    ASSERT_TRUE(FramesUntil([&] { return Worn(kHead, first->m_idSelf); }));
    Frame();
    EXPECT_STRNE(screen->m_aAttack[CQVGuiInGameEquip::kPairR][0].GetText().CStr(), "--");
    screen->m_cEquip.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_FALSE(screen->IsChoiceOpen());
    EXPECT_TRUE(head.IsVisible());
    EXPECT_EQ(screen->m_pEarlierCopy, nullptr) << "accepting frees the copy";

    // Three previews, then cancel: the helmet worn before the first is back.
    EXPECT_EQ(PressSlot(kSlotHead), "-");
    ASSERT_TRUE(screen->IsChoiceOpen());
    Preview(RowOf(second));
    ASSERT_TRUE(FramesUntil([&] { return Worn(kHead, second->m_idSelf); }));
    Preview(0);
    ASSERT_TRUE(FramesUntil([&] { return Worn(kHead, CGameObject::INVALID_OBJECT_ID); }));
    Preview(RowOf(second));
    ASSERT_TRUE(FramesUntil([&] { return Worn(kHead, second->m_idSelf); }));
    screen->HandleInputEvent(40, 1);
    EXPECT_FALSE(screen->IsChoiceOpen());
    EXPECT_TRUE(FramesUntil([&] { return Worn(kHead, first->m_idSelf); })) << "the first earlier item";

    // "None" accepted takes the helmet off.
    EXPECT_EQ(PressSlot(kSlotHead), "-");
    Preview(0);
    screen->m_cEquip.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_TRUE(FramesUntil([&] { return Worn(kHead, CGameObject::INVALID_OBJECT_ID); }));
    screen->HandleInputEvent(40, 1);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(screen));
}

// "None" on the right hand with a weapon in the left takes both off, and
// cancelling puts both back.
TEST_F(EquipmentInPlay, NoneOnTheRightTakesBothHandsAndCancelRestoresBoth) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    EquipBaseItems bases(0);
    CQVSItem* right = NewCarried(2);
    CQVSItem* left = NewCarried(2);
    ASSERT_TRUE(right != nullptr && left != nullptr && right != left);
    Player()->AddEquipItemActions(right->m_idSelf, kEquipmentInPlayRight, 0, 1, 0, 0, 0, 0);
    Player()->AddEquipItemActions(left->m_idSelf, kEquipmentInPlayLeft, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(FramesUntil([&] {
        return Worn(kEquipmentInPlayRight, right->m_idSelf) && Worn(kEquipmentInPlayLeft, left->m_idSelf);
    }));
    const uint64_t wornRight = InSlot(kEquipmentInPlayRight), wornLeft = InSlot(kEquipmentInPlayLeft);
    CQVGuiInGameEquip* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return screen->m_aSlotItems[kSlotLeft] != CQVGuiInGameEquip::kNoItem; }));
    // Both hands show figures; the left hand's icon at full alpha.
    EXPECT_FLOAT_EQ(screen->m_aSlotPictures[kSlotLeft].m_cBorder.m_cParams.m_fAlpha, 1.0f);
    screen->m_aSlotButtons[kSlotRight].HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    EXPECT_EQ(PressSlot(kSlotRight), "-");
    DropTutorial();
    ASSERT_TRUE(screen->IsChoiceOpen());
    Preview(0);
    ASSERT_TRUE(FramesUntil([&] {
        return Worn(kEquipmentInPlayRight, CGameObject::INVALID_OBJECT_ID) &&
               Worn(kEquipmentInPlayLeft, CGameObject::INVALID_OBJECT_ID);
    }));
    screen->HandleInputEvent(40, 1);
    EXPECT_TRUE(FramesUntil(
        [&] { return Worn(kEquipmentInPlayRight, wornRight) && Worn(kEquipmentInPlayLeft, wornLeft); }, 60))
        << "both hands back, and the client hears of it";
    screen->HandleInputEvent(40, 1);
    Frame();
}

// Refusals: a locked left hand locks the second left hand too (red frames,
// 125554); only "none" to list (42345); the left hand under a right-hand
// weapon of size 4 (42344); the body in combat (1506); restrict mode (42346).
TEST_F(EquipmentInPlay, SlotRefusals) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    EquipBaseItems bases(1);
    NameGuiStrings({125554, 42345, 42344, 1506, 42346});
    CQVSItem* rifle = NewCarried(2);
    ASSERT_NE(rifle, nullptr);
    CQVGuiInGameEquip* screen = Open();
    ASSERT_NE(screen, nullptr);
    CQVCCreature* character = screen->GetCharacter();
    ASSERT_NE(character, nullptr);

    std::vector<std::vector<std::string>> rows(character->GetAppearanceType() + 1u, {"row", "****"});
    rows.back() = {"member", "32"};
    const std::string text =
        qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "EquipSlotsLocked"}, rows));
    C2DA locks;
    ASSERT_TRUE(locks.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    C2DA* appearance = g_pRules->m_p2DArrays->m_pAppearanceTable;
    g_pRules->m_p2DArrays->m_pAppearanceTable = &locks;
    screen->UpdateSlotLocks();
    g_pRules->m_p2DArrays->m_pAppearanceTable = appearance;
    EXPECT_NE(screen->m_aSlotLocks[kSlotLeft], 0);
    EXPECT_NE(screen->m_aSlotLocks[kSlotLeft2], 0);
    EXPECT_EQ(screen->m_aSlotLocks[kSlotRight], 0);
    EXPECT_EQ(screen->m_aSlotButtons[kSlotLeft2].m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_RED);
    EXPECT_EQ(screen->m_aSlotButtons[kSlotRight].m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_GREEN);
    EXPECT_EQ(PressSlot(kSlotLeft), "#125554");
    EXPECT_EQ(PressSlot(kSlotLeft2), "#125554");
    screen->UpdateSlotLocks();

    EXPECT_EQ(PressSlot(kSlotBelt), "#42345") << "nothing fits";
    // A size-4 weapon in the right hand (as the client sees it).
    const uint64_t right = character->GetEquippedItemID(kEquipmentInPlayRight);
    character->SetEquippedItemID(kEquipmentInPlayRight, rifle->m_idSelf | 0x80000000u);
    screen->m_aSlotButtons[kSlotLeft].HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    EXPECT_EQ(screen->m_cItems.GetNumControls(), 1) << "only none";
    EXPECT_EQ(PressSlot(kSlotLeft), "#42344");
    character->SetEquippedItemID(kEquipmentInPlayRight, right);

    CQVSCreature* creature = Player();
    creature->m_bCombatState = 1;
    creature->m_nCombatKind = 1;
    EXPECT_EQ(PressSlot(kSlotBody), "#1506");
    creature->m_bCombatState = 0;
    creature->m_nCombatKind = 0;

    auto restrict = g_cQVCWorldObjectServices.GetAreaRestrictMode;
    g_cQVCWorldObjectServices.GetAreaRestrictMode = [](CQVCArea*) { return 1; };
    EXPECT_EQ(PressSlot(kSlotHead), "#42346");
    g_cQVCWorldObjectServices.GetAreaRestrictMode = restrict;
    EXPECT_FALSE(screen->IsChoiceOpen());
    screen->HandleInputEvent(40, 1);
    Frame();
}

// A two-handed weapon in the right hand fills pairs L and R, and the left
// slot shows its icon at alpha 0.25; an empty right hand shows the unarmed
// figures, an empty left hand none; bonuses are written "+n" from 1, else
// "n". The swap button rests for a second after a swap; in the ship module
// Next from the last companion slot comes back to the player character.
TEST_F(EquipmentInPlay, FiguresSwapCoolDownAndMemberCycle) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    EquipBaseItems bases(1);
    // From the inventory through the top menu's equipment button.
    ASSERT_NE(Gui()->ShowQVInGameGui(1), 0);
    m_client->m_pcInternal->SetInputClass(2, 1);
    ASSERT_EQ(Gui()->m_bInGameScreen, 1);
    Gui()->m_pTopMenu->m_aButtons[0].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    DropTutorial();
    CQVGuiInGameEquip* screen = Screen();
    ASSERT_TRUE(Manager()->PanelExists(screen)) << "the top menu opens the equipment screen";
    EXPECT_FALSE(Manager()->PanelExists(Gui()->m_apScreens[1]));
    Frame();
    const char* bonus = screen->m_aAttack[CQVGuiInGameEquip::kPairR][1].GetText().CStr();
    const int unarmed = Player()->m_pStats->GetMeleeAttackBonus(0, 1, 0, 0);
    EXPECT_EQ(std::string(bonus), (unarmed >= 1 ? "+" : "") + std::to_string(unarmed)) << "unarmed";
    EXPECT_STREQ(screen->m_aAttack[CQVGuiInGameEquip::kPairL][1].GetText().CStr(), "");

    CQVSItem* rifle = NewCarried(2);
    ASSERT_NE(rifle, nullptr);
    Player()->AddEquipItemActions(rifle->m_idSelf, kEquipmentInPlayRight, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(FramesUntil([&] { return screen->m_aSlotItems[kSlotRight] != CQVGuiInGameEquip::kNoItem; }));
    Frame();
    EXPECT_STRNE(screen->m_aAttack[CQVGuiInGameEquip::kPairL][1].GetText().CStr(), "") << "off-hand pass";
    EXPECT_STRNE(screen->m_aAttack[CQVGuiInGameEquip::kPairR][1].GetText().CStr(), "");
    EXPECT_FLOAT_EQ(screen->m_aSlotPictures[kSlotLeft].m_cBorder.m_cParams.m_fAlpha, 0.25f);
    EXPECT_EQ(screen->m_aSlotPictures[kSlotLeft].m_cBorder.m_cParams.m_cFill, rifle->GetIcon());

    screen->HandleInputEvent(41, 1);
    EXPECT_FLOAT_EQ(screen->m_fSwapCoolDown, 1.0f);
    screen->Draw(0.6f);
    EXPECT_FALSE(screen->m_cSwapWeapons.IsEnabled());
    screen->Draw(0.6f);
    EXPECT_TRUE(screen->m_cSwapWeapons.IsEnabled());

    screen->m_bMemberSwitching = 1;
    screen->m_nPartyIndex = 11;
    screen->m_cNextNPC.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->m_nPartyIndex, -1);
    EXPECT_EQ(screen->GetCharacter(), m_client->m_pcInternal->m_pParty->GetPlayerCharacter());
    screen->m_bMemberSwitching = 0;
    screen->HandleInputEvent(40, 1);
    Frame();
}

// With 100 carried helmets listed for the head, the per-frame refresh and
// listing of a steady screen rebuild nothing (the rows stay as they are);
// its time is reported.
TEST_F(EquipmentInPlay, SteadyRefreshOverAHundredItemsRebuildsNothing) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    EquipBaseItems bases(0);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(NewCarried(1, i == 99), nullptr);
    CQVGuiInGameEquip* screen = Open();
    ASSERT_NE(screen, nullptr);
    screen->SetActiveControl(&screen->m_aSlotButtons[kSlotHead], 0);
    screen->UpdateInventory();
    EXPECT_EQ(screen->m_cItems.GetNumControls(), 101);
    const int rebuilds = screen->m_nRebuilds;
    const auto start = std::chrono::steady_clock::now();
    const int passes = 50;
    for (int i = 0; i < passes; ++i) {
        screen->UpdateInventory();
        screen->OnEnterSlot(&screen->m_aSlotButtons[kSlotHead]);
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / passes;
    EXPECT_EQ(screen->m_nRebuilds, rebuilds) << "nothing changed, nothing rebuilt";
    RecordProperty("refresh_us", static_cast<int>(us));
    std::printf("equipment refresh over 100 items: %.1f us\n", us);
    screen->HandleInputEvent(40, 1);
    Frame();
}

// Listing: an item the character cannot equip is listed red (2), and its
// preview shows 38450 without equipping it; "Hide Unequippable" leaves it
// out. The second left hand lists left-hand weapons; "AutomechOrHuman" 2
// keeps a weapon from a character of another race; two weapons of wield 3
// cannot pair (3, 42271).
TEST_F(EquipmentInPlay, ListingRulesAndUnusableRows) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    EquipBaseItems bases(0);
    NameGuiStrings({38450, 42271});
    CQVSItem* blocked = NewCarried(1);
    CQVSItem* helmet = NewCarried(1);
    CQVSItem* gun = NewCarried(2);
    CQVSItem* other = NewCarried(2);
    ASSERT_TRUE(blocked != nullptr && helmet != nullptr && gun != nullptr && other != nullptr);
    blocked->SetFlag(CQVSItem::kFlagNonEquippable, 1);
    CQVGuiInGameEquip* screen = Open();
    ASSERT_NE(screen, nullptr);
    auto listed = [&](int slot) {
        screen->m_aSlotButtons[slot].HandleInputEvent(CQVGuiControl::kEventEnter, 1);
        return &screen->m_cItems;
    };
    auto canUse = [&](const CQVSItem* item) {
        const int row = RowOf(item);
        return row < 0 ? -1
                       : static_cast<CQVGuiInGameItemEntry*>(screen->m_cItems.GetControl(row))->m_nCanUse;
    };
    listed(kSlotHead);
    EXPECT_EQ(canUse(blocked), CQVGuiInGameEquip::kCannotEquip);
    EXPECT_EQ(canUse(helmet), CQVGuiInGameEquip::kUsable);
    EXPECT_EQ(PressSlot(kSlotHead), "-");
    DropTutorial();
    Preview(RowOf(blocked));
    EXPECT_TRUE(screen->m_cCantEquip.IsVisible());
    EXPECT_STREQ(screen->m_cCantEquip.GetText().CStr(), "#38450");
    EXPECT_FALSE(screen->m_cEquip.IsEnabled());
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(InSlot(kHead), uint64_t{CGameObject::INVALID_OBJECT_ID}) << "not equipped";
    screen->HandleInputEvent(40, 1);

    CClientOptions& options = m_client->m_pcInternal->m_cOptions;
    const uint32_t flags = options.m_nFeedbackFlags;
    options.m_nFeedbackFlags |= 1u << CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE;
    listed(kSlotHead);
    EXPECT_EQ(canUse(blocked), -1) << "hidden";
    EXPECT_EQ(canUse(helmet), CQVGuiInGameEquip::kUsable);
    options.m_nFeedbackFlags = flags;

    listed(kSlotLeft2);
    EXPECT_GE(RowOf(gun), 0) << "the second left hand searches 0x80020";
    CQVBaseItem* base = gun->GetBaseItem();
    const int race = Player()->m_pStats->m_nRace;
    base->m_nAutomechOrHuman = race == 5 ? 1 : 2;
    listed(kSlotRight);
    EXPECT_EQ(RowOf(gun), -1) << "another race's weapon";
    base->m_nAutomechOrHuman = 0;

    Player()->AddEquipItemActions(gun->m_idSelf, kEquipmentInPlayRight, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(FramesUntil([&] { return Worn(kEquipmentInPlayRight, gun->m_idSelf); }));
    base->m_nWeaponWield = 3;
    listed(kSlotLeft);
    EXPECT_EQ(canUse(other), CQVGuiInGameEquip::kCannotPair);
    EXPECT_EQ(PressSlot(kSlotLeft), "-");
    DropTutorial();
    Preview(RowOf(other));
    EXPECT_STREQ(screen->m_cCantEquip.GetText().CStr(), "#42271");
    screen->HandleInputEvent(40, 1);
    screen->HandleInputEvent(40, 1);
    Frame();
}

}  // namespace
