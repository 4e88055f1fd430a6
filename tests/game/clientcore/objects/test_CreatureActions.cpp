// The creature's action menus and their handlers, its speech and sight, and
// the player-character file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CGuiInGame.h"
#include "CHitInfo.h"
#include "COzmScene.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCPlaceable.h"
#include "CQVFeat.h"
#include "CQVGui3DSceneView.h"
#include "CQVParty.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CTwoDimArrays.h"
#include "CQelAliasList.h"
#include "QelNames.h"
#include "TempDir.h"
#include "TwoDAWriter.h"
#include "WorldObjectWorld.h"

namespace {

using worldobjecttest::Bytes;
using worldobjecttest::TestStats;
using worldobjecttest::WorldObjectTest;
using ActionEntries = CQVCCreature::ActionList;

// Base item rows of the fixture and their item types.
enum BaseRow { kMine = 0, kMedical, kLauncher, kGrenade, kThrown, kStim, kRepair, kPlain, kNumBaseRows };
// Indexed by BaseRow, so the order must match the enum. An item stores the row, and the rules'
// base item array turns it into the type: kGrenade is row 3 and type 49.
const uint8_t kItemTypes[kNumBaseRows] = {28, 25, 48, 49, 6, 20, 26, 1};

// What the fake server half answers, per test.
struct ServerState {
    std::set<uint16_t> feats;
    std::set<uint64_t> plotItems;
    std::set<uint64_t> usable;
    std::vector<uint64_t> carried;
    int restrict = 0;
    uint16_t aiState = 0;
    int form = -1;
    int itemMask = 0;
    std::vector<int> tutorials;
    std::map<std::string, int> globals;
    int soloMode = 0;
};
// The service lambdas capture nothing, so they reach the running test's state through this
// pointer. It is null between tests, when none of the fakes may be called.
ServerState* s_pState = nullptr;

class CreatureActionTest : public WorldObjectTest {
protected:
    // Both service tables are copied before any fake goes in, so the destructor can put back the
    // whole table, including entries that single tests replace later, such as PartyHasRace or
    // GetDoorOpenState.
    CreatureActionTest() {
        s_pState = &m_state;
        m_cSavedActions = g_cQVCCreatureActionServices;
        m_cSavedCreature = g_cQVCCreatureServices;
        InstallFakeServer();

        // The rules keep the array as a raw pointer with a count. The old rows are freed, the new
        // ones come from new[] to match, and the count is set with them, so that each BaseRow is a
        // valid index.
        CQVBaseItemArray* items = m_world.m_pRules->m_pBaseItemArray;
        delete[] items->m_pBaseItems;
        items->m_nNumBaseItems = kNumBaseRows;
        items->m_pBaseItems = new CQVBaseItem[kNumBaseRows];
        for (int i = 0; i < kNumBaseRows; ++i) {
            items->m_pBaseItems[i].m_nItemType = kItemTypes[i];
        }
    }
    ~CreatureActionTest() override {
        g_cQVCCreatureActionServices = m_cSavedActions;
        g_cQVCCreatureServices = m_cSavedCreature;
        s_pState = nullptr;
    }

    static void InstallFakeServer() {
        CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
        w.GetCreatureAreaRestrictMode = [](CQVSObject*) { return s_pState->restrict; };
        w.GetCarriedItems = [](CQVSObject*, std::vector<CQVCCarriedItem>& out) {
            for (uint64_t id : s_pState->carried) {
                CQVCCarriedItem record;
                record.m_oidItem = id;
                out.push_back(record);
            }
        };
        // 0 means that no window opened, which lets a handler carry on to its order. The number is
        // noted either way, so tests see the order in which tutorials were offered.
        w.ShowTutorialWindow = [](uint8_t number, uint64_t, uint64_t, int) {
            s_pState->tutorials.push_back(number);
            return 0;
        };
        g_cQVCCreatureServices.HasFeat = [](CQVSObject*, uint16_t feat) {
            return s_pState->feats.count(feat) != 0 ? 1 : 0;
        };
        CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        a.IsPlotItem = [](uint64_t id) { return s_pState->plotItems.count(id) != 0 ? 1 : 0; };
        a.CanUseItem = [](CQVSObject*, uint64_t id, int, int) { return s_pState->usable.count(id) != 0 ? 1 : 0; };
        a.GetCanUseSkill = [](CQVSObject*, uint8_t) { return 1; };
        a.GetAIState = [](CQVSObject*, uint16_t* state) {
            *state = s_pState->aiState;
            return 1;
        };
        a.SetAIState = [](CQVSObject*, uint16_t state) { s_pState->aiState = state; };
        a.SetCurrentForm = [](CQVSObject*, int form) { s_pState->form = form; };
        a.GetPsiItemMask = [](CQVSObject*) { return s_pState->itemMask; };
        a.GetGlobalNumber = [](const char* name) { return s_pState->globals[name]; };
        a.SetGlobalNumber = [](const char* name, int value) { s_pState->globals[name] = value; };
        a.GetSoloMode = [] { return s_pState->soloMode; };
    }

    // A creature with test statistics and a fake server twin.
    CQVCCreature* Creature(uint64_t serverId) {
        CQVCCreature* creature = Actor(serverId);
        Link(creature);
        m_vOwned.push_back(creature);
        return creature;
    }
    // An item twin of the base row, with one active property when type is
    // not 0.
    uint64_t Item(uint64_t serverId, BaseRow base, uint16_t propertyType = 0, int usable = 1, uint16_t subType = 0) {
        // Returns the client id, not the serverId passed in; equipment slots, carried lists and
        // menu ids all use the client id. With propertyType 0 no active property is set up. The
        // name is the same for every base row.
        CQVCItem* item = new CQVCItem();
        Enter(item, serverId);
        item->m_nBaseItem = base;
        item->m_sName = "Medpac";
        if (propertyType != 0) {
            item->SetNumActiveProperties(1);
            item->GetActiveProperty(0)->m_nPropertyName = propertyType;
            item->GetActiveProperty(0)->m_bUsable = usable;
            item->GetActiveProperty(0)->m_nSubType = subType;
        }
        m_vOwned.push_back(item);
        return item->m_idSelf;
    }
    static std::vector<uint32_t> Ids(const ActionEntries& list) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < list.m_nCount; ++i) {
            ids.push_back(list[i].m_nActionId);
        }
        return ids;
    }

    ServerState m_state;
    CQVCCreatureActionServices m_cSavedActions;
    CQVCCreatureServices m_cSavedCreature;
    // Entered into the client table, which destroys them.
    std::vector<CQVCObject*> m_vOwned;
};

// ---- Menus -------------------------------------------------------------------

TEST_F(CreatureActionTest, RestrictModeLeavesOnlyThePlotItemsThatPass) {
    // plotMine is the one that may stay. plainMine and the equipped item are not plot items, and
    // plotWithoutPower has the plain base type; all four are usable, so it is not usability that
    // drops them.
    CQVCCreature* leader = Creature(1);
    const uint64_t plotMine = Item(10, kMine);
    const uint64_t plainMine = Item(11, kMine);
    const uint64_t plotWithoutPower = Item(12, kPlain);
    const uint64_t equipped = Item(13, kMine);
    m_state.plotItems = {plotMine, plotWithoutPower};
    m_state.usable = {plotMine, plainMine, plotWithoutPower, equipped};
    m_state.carried = {plotMine, plainMine, plotWithoutPower};
    leader->SetEquippedItemID(0x80, equipped);

    ActionEntries open;
    leader->GetPersonalActions(3, open);
    EXPECT_EQ(open.m_nCount, 3);

    m_state.restrict = 1;
    ActionEntries restricted;
    leader->GetPersonalActions(3, restricted);
    ASSERT_EQ(restricted.m_nCount, 1);
    // An item's menu id is the low 32 bits of its client id with kItemBit set, which marks it
    // apart from the ids that carry kPowerBit.
    EXPECT_EQ(restricted[0].m_nActionId, static_cast<uint32_t>(plotMine) | CQVGuiInterfaceAction::kItemBit);
    EXPECT_EQ(restricted[0].m_oidTarget, leader->m_idSelf);

    // No attack, feats, powers or hostile items against a hostile creature.
    CQVCCreature* enemy = Creature(2);
    enemy->m_nReputation = 2;
    m_state.feats = {81};
    m_state.carried = {Item(14, kThrown)};
    for (int menu = 0; menu < 3; ++menu) {
        ActionEntries target;
        leader->GetTargetActions(enemy, menu, target);
        EXPECT_EQ(target.m_nCount, 0) << menu;
    }
}

TEST_F(CreatureActionTest, SelfPowersOfferOneRageEntryFromTheHighestFeat) {
    CQVCCreature* leader = Creature(1);
    // Both feats are known, yet one entry results, so the lower one adds nothing. The low part of
    // the entry's id, 0x111, is 273, one of the powers that PsiMenuAction casts at once in the
    // handler test below.
    m_state.feats = {231, 233};
    ActionEntries list;
    leader->GetPersonalActions(0, list);
    ASSERT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list[0].m_nActionId, 0x20000111u);
    EXPECT_TRUE(list[0].IsEnabled());
    EXPECT_EQ(list[0].m_oidTarget, leader->m_idSelf);
    EXPECT_EQ(list[0].m_pCallback, static_cast<CQVGuiActionCallback>(&CQVCCreature::PsiMenuAction));
}

// Each row gives an entry with id 0x410 plus the row index, so row 1 with state 10 leaves a gap:
// 0x410, 0x412, 0x413, 0x414. State 5 is in no row, so building the menu also writes 9 back as the
// creature's state.
TEST_F(CreatureActionTest, BehavioursSkipStateTenAndResetAnUnknownState) {
    std::string keep;
    qeltest::TwoDATable table;
    table.columns = {"AISTATE", "NAME_STRREF"};
    table.cells = {{"9", "1"}, {"10", "2"}, {"11", "3"}, {"12", "4"}, {"13", "5"}};
    for (size_t i = 0; i < table.cells.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    keep = qeltest::WriteTwoDAText(table);
    C2DA* loaded = new C2DA();
    loaded->Load2DArrayFromMemory(keep.data(), static_cast<uint32_t>(keep.size()));
    CTwoDimArrays* arrays = m_world.m_pRules->m_p2DArrays;
    delete arrays->m_pAIScriptsTable;
    arrays->m_pAIScriptsTable = loaded;

    CQVCCreature* leader = Creature(1);
    m_state.aiState = 5;
    ActionEntries list;
    leader->GetPersonalActions(4, list);
    EXPECT_EQ(m_state.aiState, 9);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{0x410, 0x412, 0x413, 0x414}));
    EXPECT_STREQ(list[3].m_cIcon.GetResRefStr(), "ib_grenadier");
    for (int i = 0; i < list.m_nCount; ++i) {
        EXPECT_EQ(list[i].m_bRevert, 1);
    }
}

TEST_F(CreatureActionTest, ALoneCarriedMedicalItemIsItsNameAndOneBlank) {
    CQVCCreature* leader = Creature(1);
    const uint64_t medpac = Item(10, kMedical);
    m_state.carried = {medpac};
    m_state.usable = {medpac};
    g_cQVCCreatureActionServices.PartyHasRace = [](uint16_t race) { return race == 6 ? 1 : 0; };
    ActionEntries list;
    leader->GetPersonalActions(1, list);
    ASSERT_EQ(list.m_nCount, 1);
    EXPECT_STREQ(list[0].m_sText.CStr(), "Medpac ");
    EXPECT_EQ(list[0].m_pCallback, static_cast<CQVGuiActionCallback>(&CQVCCreature::PartyMenuUseItemSelect));

    // A name is never a format.
    m_vOwned.back()->AsQVCItem()->m_sName = "%s%n%d";
    // The medical item is the last object made, so back() renames it. The percent signs must come
    // out unchanged: were the name used as a printf format, %s would read an argument that is not
    // there and %n would write through one.
    ActionEntries hostile;
    leader->GetPersonalActions(1, hostile);
    ASSERT_EQ(hostile.m_nCount, 1);
    EXPECT_STREQ(hostile[0].m_sText.CStr(), "%s%n%d ");
}

// Slot 0x100 decides whenever it holds anything; slot 0x80 counts only when that one is empty.
// Hence a plain item in 0x100 makes the grenade unusable even with a launcher in 0x80, while a
// launcher in either slot alone is enough.
TEST_F(CreatureActionTest, GrenadesOfTypeFortyNineNeedALauncherInTheirSlot) {
    struct Case {
        int slot100;  // base row in slot 0x100, -1 empty
        int slot80;
        int usable;
    };
    const Case cases[] = {
        {kLauncher, -1, 1}, {-1, kLauncher, 1}, {kPlain, kLauncher, 0}, {-1, -1, 0}, {kPlain, -1, 0},
    };
    CQVCCreature* leader = Creature(1);
    const uint64_t grenade = Item(10, kGrenade);
    const uint64_t launcher = Item(11, kLauncher);
    const uint64_t plain = Item(12, kPlain);
    for (const Case& c : cases) {
        // Rows become item ids, and a negative row becomes 0x7F000000, the id of an empty slot.
        // Each case sets both slots, so nothing is left from the one before.
        auto id = [&](int row) { return row < 0 ? uint64_t(0x7F000000) : (row == kLauncher ? launcher : plain); };
        leader->SetEquippedItemID(0x100, id(c.slot100));
        leader->SetEquippedItemID(0x80, id(c.slot80));
        EXPECT_EQ(leader->IsHostileUsableItem(grenade), c.usable) << c.slot100 << " " << c.slot80;
    }
    // A thrown item has type 6 and needs no launcher: the last case still has a plain item in slot
    // 0x100 and nothing in 0x80.
    EXPECT_EQ(leader->IsHostileUsableItem(Item(13, kThrown)), 1);
}

TEST_F(CreatureActionTest, EquipmentPowersTakeTheHighestLevelOfEachGroupInOrder) {
    // Sub-power numbers read as kind, group and level: 1013 is kind 1, group 1, level 3, and 2011
    // is kind 2. The table needs more than 1031 rows because the kind 1 numbers serve as row
    // indices as well.
    CQVSpellArray* spells = m_world.m_pRules->m_pSpellArray;
    delete[] spells->m_pSpells;
    spells->m_nNumSpells = 1100;
    spells->m_pSpells = new CQVSpell[1100];
    auto subPowers = [&](int power, std::vector<int> numbers) {
        CQVSpell& row = spells->m_pSpells[power];
        row.m_nSubRadialSpellCount = static_cast<uint8_t>(numbers.size());
        row.m_pSubRadialSpell = new int32_t[numbers.size()];
        std::copy(numbers.begin(), numbers.end(), row.m_pSubRadialSpell);
    };
    // Group 1: levels 1 and 2 on the first item, 3 on the second; group 2
    // only on the first; group 3 only on the second; 2011 is of kind 2.
    subPowers(30, {1011, 1012, 1021, 2011});
    subPowers(31, {1013, 1031});
    spells->m_pSpells[1013].m_nRequireItemMask = 0x8;
    spells->m_pSpells[1031].m_nForbidItemMask = 0x4;

    CQVCCreature* leader = Creature(1);
    // Property 10 with sub type 30 ties the item to power row 30, whose sub-powers were filled
    // above; the second item is tied to row 31.
    const uint64_t first = Item(10, kPlain, 10, 1, 30);
    const uint64_t second = Item(11, kPlain, 10, 1, 31);
    leader->SetEquippedItemID(0x1, first);
    leader->SetEquippedItemID(0x2, second);
    // The last object made is the second item. It alone is given uses, which is why the first
    // item's group 2 entry ends up disabled with reason 1.
    static_cast<CQVCItem*>(m_vOwned[m_vOwned.size() - 1])->m_nUsesLeft[0] = 2;

    ActionEntries list;
    // The arguments 1, 0 and 0x4 are the kind, the race mask and the item mask. Group 1 goes to
    // the second item, as its level 3 beats levels 1 and 2, group 2 to the first and group 3 to
    // the second: b, a, b. The ids name the item and not the power.
    leader->GetEquipmentPsiPowers(list, 1, 0, 0x4);
    const uint32_t a = static_cast<uint32_t>(first) | CQVGuiInterfaceAction::kPowerBit;
    const uint32_t b = static_cast<uint32_t>(second) | CQVGuiInterfaceAction::kPowerBit;
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{b, a, b}));
    ASSERT_EQ(list.m_nCount, 3);
    // Group 1 needs mask 8; group 2's item has no uses left; group 3 is
    // forbidden by mask 4.
    EXPECT_EQ(list[0].GetReason(), 3);
    EXPECT_EQ(list[1].GetReason(), 1);
    EXPECT_EQ(list[2].GetReason(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list[i].IsEnabled());
    }
    // An exclusion that meets the race mask drops the item.
    spells->m_pSpells[31].m_nExclusion = 0x2;
    ActionEntries excluded;
    // Exclusion 0x2 meets race mask 0x2, so the second item drops out and group 3 goes with it.
    // Group 1 falls back to level 2 on the first item, which leaves a, a. The item mask no longer
    // matters to these entries: the first item has no uses, so reason 1 remains.
    leader->GetEquipmentPsiPowers(excluded, 1, 0x2, 0x8);
    EXPECT_EQ(Ids(excluded), (std::vector<uint32_t>{a, a}));
    EXPECT_TRUE(excluded[0].IsEnabled() == 0 && excluded[0].GetReason() == 1);
}

// ---- Handlers ----------------------------------------------------------------

TEST_F(CreatureActionTest, FormRowsChangeTheFormAndTheQuickPowersCastAtOnce) {
    CQVCCreature* leader = Creature(1);
    const uint32_t power = CQVGuiInterfaceAction::kPowerBit;
    leader->PsiMenuAction(power | 260, leader);
    EXPECT_EQ(m_state.form, 260);
    EXPECT_TRUE(Sent().empty());

    for (uint32_t quick : {201u, 269u, 271u, 272u, 273u}) {
        leader->PsiMenuAction(power | quick, leader);
        // Sent() hands over what was sent since the last call, so each round finds just its own
        // message.
        const std::vector<Bytes> sent = Sent();
        const Bytes expected = Expected([&](CQVCMessage& m) {
            // The quick powers go out on the leader itself with the other numbers at 0; they need
            // no class of the actor and offer no tutorial.
            m.SendPlayerToServerInput_CastSpell(quick, 0, 0, 0, 0, Vector(0.0f, 0.0f, 0.0f), leader->m_idSelf);
        });
        ASSERT_EQ(sent.size(), 1u) << quick;
        EXPECT_EQ(sent[0], expected);
    }
    EXPECT_TRUE(m_state.tutorials.empty());

    // Any other power of an actor with neither a Psi class nor the
    // automech race sends nothing.
    leader->m_pStats->SetClass(0, 1);
    leader->PsiMenuAction(power | 50, leader);
    EXPECT_TRUE(Sent().empty());
    // A Psi class offers the tutorial and casts with its slot.
    leader->m_pStats->SetClass(1, 4);
    // Class 4 sits in class slot 1 here, so the search must go past slot 0. The tutorial fake
    // answers 0, so number 3 is noted and the cast still goes out.
    leader->PsiMenuAction(power | 50, leader);
    EXPECT_EQ(m_state.tutorials, (std::vector<int>{3}));
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(CreatureActionTest, TwoWeaponSwapsWithinTheGuardSendOneOrder) {
    CQVCCreature* leader = Creature(1);
    // The first call sends the order and sets the guard to 1000; the second finds the guard still
    // up and returns without a message. Once it is 0 an order goes out again, whatever the action
    // id.
    leader->ActionMenuSwitchWeapons(CQVGuiInterfaceAction::kNoAction, leader);
    leader->ActionMenuSwitchWeapons(CQVGuiInterfaceAction::kNoAction, leader);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_SwitchWeapons(leader->m_idSelf, 1); }));
    EXPECT_EQ(leader->m_nSwitchWeaponsGuard, 1000);
    leader->m_nSwitchWeaponsGuard = 0;
    leader->ActionMenuSwitchWeapons(5, leader);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(CreatureActionTest, StealthWithACompanionAndSoloModeOffAsksFirst) {
    CQVCCreature* leader = Creature(1);
    CQVCCreature* companion = Creature(2);
    CQVParty* party = m_world.m_cApp.m_pParty;
    ASSERT_NE(party, nullptr);
    // Members as the party records them (joining needs server creatures).
    party->m_aMembers[0].m_oidCharacter = leader->m_idSelf;
    party->m_aMembers[1].m_oidCharacter = companion->m_idSelf;
    party->m_nCount = 2;
    CGuiInGame* gui = m_world.m_cApp.m_pInGameGui;

    // Solo mode is off, so the call counts one query and holds the order back. With it on, the
    // same call sends skill 2 at once and asks nothing.
    leader->PartyMenuStealth(0, leader);
    EXPECT_EQ(gui->m_nSoloModeQueries, 1);
    EXPECT_TRUE(Sent().empty());

    m_state.soloMode = 1;
    leader->PartyMenuStealth(0, leader);
    EXPECT_EQ(gui->m_nSoloModeQueries, 1);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) {
                  m.SendPlayerToServerInput_UseSkill(2, 0, leader->m_idSelf, Vector(0.0f, 0.0f, 0.0f));
              }));
    // The party belongs to the app and not to this test, so the ids and the count written by hand
    // are undone while the creatures still exist.
    party->m_aMembers[0].m_oidCharacter = 0x7F000000;
    party->m_aMembers[1].m_oidCharacter = 0x7F000000;
    party->m_nCount = 0;
}

TEST_F(CreatureActionTest, AttackOffersBothTutorialsAndSetsTheMashTimer) {
    CQVCCreature* leader = Creature(1);
    CQVCCreature* enemy = Creature(2);
    // With the timer above 0, tutorial 35 is offered before 34; in the second half it is 0 and 34
    // comes alone. An attack that goes through sets it to 3000.
    m_world.m_cApp.m_nAttackMashTimer = 500;
    enemy->ActionMenuAttack(1003, leader);
    EXPECT_EQ(m_state.tutorials, (std::vector<int>{35, 34}));
    EXPECT_EQ(m_world.m_cApp.m_nAttackMashTimer, 3000u);
    EXPECT_EQ(leader->m_nFlags & 1, 1);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_Attack(enemy->m_idSelf, 0); }));

    // An opened tutorial window ends the handler.
    g_cQVCWorldObjectServices.ShowTutorialWindow = [](uint8_t number, uint64_t, uint64_t, int) {
        s_pState->tutorials.push_back(number);
        return number == 34 ? 1 : 0;
    };
    m_state.tutorials.clear();
    m_world.m_cApp.m_nAttackMashTimer = 0;
    enemy->ActionMenuAttack(1003, leader);
    EXPECT_EQ(m_state.tutorials, (std::vector<int>{34}));
    EXPECT_TRUE(Sent().empty());
}

// ---- Speech and sight --------------------------------------------------------

TEST(CreatureSpeech, LipKeysBecomeVisemesOnlyForATrackFromStartToEnd) {
    float keys[3];
    float values[3];
    const float times[3] = {0.0f, 0.5f, 2.0f};
    const uint8_t visemes[3] = {0, 3, 15};
    // A key is (time + 0.1) / 2, held to 1 at most: 0.1 / 2 = 0.05, 0.6 / 2 = 0.3, and 2.1 / 2 =
    // 1.05 becomes 1. A value is (viseme + 1) / 16, so 0, 3 and 15 give 0.0625, 0.25 and 1.
    ASSERT_EQ(CQVCCreature::MakeVisemeKeys(times, visemes, 3, 2.0f, 0.1f, keys, values), 1);
    EXPECT_FLOAT_EQ(keys[0], 0.05f);
    EXPECT_FLOAT_EQ(keys[1], 0.3f);
    EXPECT_FLOAT_EQ(keys[2], 1.0f);
    EXPECT_FLOAT_EQ(values[0], 0.0625f);
    EXPECT_FLOAT_EQ(values[1], 0.25f);
    EXPECT_FLOAT_EQ(values[2], 1.0f);

    // The first time must be 0 and the last must equal the length. A single key is refused, and so
    // is a length of 0, by which the key times would be divided.
    const float late[3] = {0.1f, 0.5f, 2.0f};
    const float shortEnd[3] = {0.0f, 0.5f, 1.9f};
    EXPECT_EQ(CQVCCreature::MakeVisemeKeys(late, visemes, 3, 2.0f, 0.0f, keys, values), 0);
    EXPECT_EQ(CQVCCreature::MakeVisemeKeys(shortEnd, visemes, 3, 2.0f, 0.0f, keys, values), 0);
    EXPECT_EQ(CQVCCreature::MakeVisemeKeys(times, visemes, 1, 2.0f, 0.0f, keys, values), 0);
    EXPECT_EQ(CQVCCreature::MakeVisemeKeys(times, visemes, 3, 0.0f, 0.0f, keys, values), 0);
    // Bad times in the middle, where checks on the two ends do not look. NaN is false in every
    // ordered comparison, so a test for below 0 or above the length would let it through.
    const float notANumber[3] = {0.0f, std::nanf(""), 2.0f};
    const float beyond[3] = {0.0f, 7.0f, 2.0f};
    const float before[3] = {0.0f, -1.0f, 2.0f};
    for (const float* track : {notANumber, beyond, before})
        EXPECT_EQ(CQVCCreature::MakeVisemeKeys(track, visemes, 3, 2.0f, 0.0f, keys, values), 0) << track[1];
}

// A scene whose line tests hit the listed models in order, skipping the
// ignored ones.
class LineScene : public COzmScene {
public:
    LineScene() : COzmScene("line") {}
    int HitCheck(Vector, Vector, Vector*, CHitInfo* info) override {
        // Each call reports one object, the first that is not on the caller's ignore list. To look
        // past it the caller must add it to that list and call again, so a line with two passable
        // objects takes three checks.
        ++m_nChecks;
        for (COzmObject* model : m_vOnLine) {
            bool ignored = false;
            for (int i = 0; i < info->m_pIgnoreList.count; ++i) {
                ignored = ignored || info->m_pIgnoreList[i] == model;
            }
            if (!ignored) {
                info->m_pHitObject.Set(model);
                return 2;
            }
        }
        return 0;
    }
    std::vector<COzmObject*> m_vOnLine;
    int m_nChecks = 0;
};

TEST_F(CreatureActionTest, SightPassesOpenDoorsAndPlaceablesButNotClosedDoors) {
    CQVCCreature* looker = Creature(1);
    CQVCCreature* target = Creature(2);
    // The area and the scene live on the stack while the creature outlives the test body, so both
    // links have to be cleared at the end.
    twintest::RecordingArea area;
    LineScene scene;
    area.m_pScene = &scene;
    looker->m_pArea = &area;

    CQVCDoor* door = new CQVCDoor();
    Enter(door, 3);
    m_vOwned.push_back(door);
    Link(door);
    CQVCPlaceable* placeable = new CQVCPlaceable();
    Enter(placeable, 4);
    m_vOwned.push_back(placeable);
    COzmObject doorModel;
    // A hit model leads back to its game object through this pointer, stored as the common base
    // CQVCObject. The wall below is given none, which makes it a plain obstacle.
    doorModel.SetExternalData(static_cast<CQVCObject*>(door));
    COzmObject placeableModel;
    placeableModel.SetExternalData(static_cast<CQVCObject*>(placeable));
    COzmObject wall;
    scene.m_vOnLine = {&placeableModel, &doorModel};

    static int s_nOpenState = 0;
    g_cQVCCreatureActionServices.GetDoorOpenState = [](CQVSObject*) { return s_nOpenState; };
    s_nOpenState = 1;
    EXPECT_EQ(looker->CanSee(target), 1);
    s_nOpenState = 0;
    EXPECT_EQ(looker->CanSee(target), 0);
    scene.m_vOnLine = {&wall};
    EXPECT_EQ(looker->CanSee(target), 0);
    // More objects than the passes allowed count as blocking.
    std::vector<std::unique_ptr<COzmObject>> crowd;
    scene.m_vOnLine.clear();
    // Forty placeables, each of which could be passed, against a limit of 32 checks: the search
    // gives up with 0 before it reaches the end of the line. The limit keeps a crowded line from
    // costing one scene test for each object.
    for (int i = 0; i < 40; ++i) {
        crowd.emplace_back(new COzmObject());
        crowd.back()->SetExternalData(static_cast<CQVCObject*>(placeable));
        scene.m_vOnLine.push_back(crowd.back().get());
    }
    scene.m_nChecks = 0;
    EXPECT_EQ(looker->CanSee(target), 0);
    EXPECT_EQ(scene.m_nChecks, 32);
    // The ignore list hangs on a shared global; left filled, it would keep pointers to these
    // models after they are gone and change the next line test.
    EXPECT_EQ(DefaultHitInfo.m_pIgnoreList.count, 0);
    looker->m_pArea = nullptr;
    area.m_pScene = nullptr;
}

TEST_F(CreatureActionTest, AlignmentIsStoredClampedAndPassedOnAsGiven) {
    CQVCCreature* creature = Creature(1);
    ASSERT_NE(creature->m_pAppearance, nullptr);
    // The statistics keep 100, the upper bound, while the appearance gets the raw 150. The
    // companion alignment has another lower bound: -5 stops at -1, the value for none of its own,
    // and 120 stops at 100.
    creature->SetAlignmentGoodEvil(150);
    EXPECT_EQ(creature->m_pStats->m_nGoodEvil, 100);
    EXPECT_EQ(creature->m_pAppearance->m_cAppearance.m_nAlignment, 150);
    creature->SetBaseCNPCAlignment(-5);
    EXPECT_EQ(creature->m_nBaseCNPCAlignment, -1);
    creature->SetBaseCNPCAlignment(120);
    EXPECT_EQ(creature->m_nBaseCNPCAlignment, 100);
}

// ---- Character file ----------------------------------------------------------

TEST_F(CreatureActionTest, CharacterFileHoldsEveryFieldInOrder) {
    CQVCCreature* creature = Creature(1);
    CQVCCreatureStats& stats = *creature->m_pStats;
    stats.m_sFullName = "Ada   ";
    stats.m_nRace = 1;
    stats.m_nNumClasses = 1;
    stats.SetClass(0, 2);
    stats.SetClassLevel(0, 1);
    stats.AddFeat(7);
    for (int i = 0; i < 6; ++i) {
        stats.m_nAbilityScore[i] = static_cast<uint8_t>(10 + i);
    }
    CQVRules* rules = m_world.m_pRules;
    delete[] rules->m_lstRaces;
    // Race 1 gets adjustments other than 0, so that a file with adjusted scores would show: Str
    // would be 12 and not 10.
    rules->m_lstRaces = new CQVRace[2];
    rules->m_nNumRaces = 2;
    CQVRace& race = rules->m_lstRaces[1];
    race.m_nSTRAdjust = 2;
    race.m_nCONAdjust = -1;
    race.m_nCHAAdjust = 1;

    // Turns the creature into plain bytes, so the checks read a file parsed afresh and not the
    // structure that was filled. An ASSERT in here returns from the lambda only.
    auto write = [&](Bytes& bytes) {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateGFFFile(&top, "QIC ", "V2.0"));
        ASSERT_TRUE(creature->WriteCharGenCreature(gff, top));
        uint32_t size = 0;
        std::vector<uint8_t> out;
        ASSERT_TRUE(gff.WriteGFFData(out, size));
        bytes.assign(out.begin(), out.end());
    };
    Bytes bytes;
    write(bytes);
    CResGFF gff;
    ASSERT_TRUE(gff.LoadGFFFromMemory("QIC ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));

    // The numbers GetFieldType answers. In the table below a field's place is its expected index
    // as well, so both order and type are fixed; a new field has to be listed at the place where
    // it is written.
    enum { B = 0, C = 1, W = 2, S = 3, D = 4, I = 5, T = 10, R = 11, L = 12, LST = 15 };
    const std::pair<const char*, int> fields[] = {
        {"FirstName", L}, {"LastName", L}, {"Description", L}, {"Gold", D}, {"PlayerCreated", I},
        {"ItemComponent", D}, {"Chemicals", D}, {"Conversation", R}, {"Age", I}, {"Gender", B}, {"Race", B},
        {"Subrace", T}, {"SubraceIndex", B}, {"StartingPackage", B}, {"Deity", T}, {"ArmorClass", S},
        {"RefSaveThrow", C}, {"WillSaveThrow", C}, {"FortSaveThrow", C}, {"MClassLevUpIn", B},
        {"SoundSetFile", W}, {"ClassList", LST}, {"SkillPoints", W}, {"SkillList", LST}, {"FeatList", LST},
        {"Str", B}, {"Dex", B}, {"Con", B}, {"Int", B}, {"Wis", B}, {"Cha", B}, {"CurrentHitPoints", S},
        {"HitPoints", S}, {"MaxHitPoints", S}, {"PregameCurrent", S}, {"CurrentPsi", S}, {"PsiPoints", S},
        {"MaxPsiPoints", S}, {"LvlStatList", LST}, {"Experience", D}, {"PortraitId", W}, {"Portrait", R},
        {"GoodEvil", B}, {"BaseCNPCAlignment", C}, {"Color_Skin", B}, {"Color_Hair", B}, {"Color_Tattoo1", B},
        {"Color_Tattoo2", B}, {"Phenotype", I}, {"Appearance_Type", W}, {"Appearance_Head", B},
        {"DuplicatingHead", B}, {"UseBackupHead", B}, {"Tail", B}, {"Wings", B}, {"ItemList", LST},
        {"ScriptHeartbeat", R}, {"ScriptOnNotice", R}, {"ScriptSpellAt", R}, {"ScriptAttacked", R},
        {"ScriptDamaged", R}, {"ScriptDisturbed", R}, {"ScriptEndRound", R}, {"ScriptDialogue", R},
        {"ScriptSpawn", R}, {"ScriptRested", R}, {"ScriptDeath", R}, {"ScriptUserDefine", R},
        {"ScriptOnBlocked", R}, {"ScriptEndDialogue", R},
    };
    // Guards the loop's bound of 70 against a changed table; the next check makes sure the file
    // has no field beyond those listed.
    ASSERT_EQ(sizeof(fields) / sizeof(fields[0]), 70u);
    ASSERT_EQ(gff.GetFieldCount(&top), 70u);
    for (uint32_t i = 0; i < 70; ++i) {
        EXPECT_EQ(gff.GetFieldByLabel(&top, fields[i].first), i) << fields[i].first;
        EXPECT_EQ(gff.GetFieldType(&top, fields[i].first, 0), static_cast<uint32_t>(fields[i].second))
            << fields[i].first;
    }

    int found = 0;
    CQelString name;
    gff.ReadFieldCQelLocString(&top, "FirstName", found, CQelLocString()).GetString(0, &name);
    EXPECT_STREQ(name.CStr(), "Ada");
    // A new character has no companion alignment of its own: -1, which the
    // server's reader replaces by the good/evil value.
    EXPECT_EQ(gff.ReadFieldCHAR(&top, "BaseCNPCAlignment", found, 0), -1);
    // The base scores as they are: the server adds the race's adjustments.
    const uint8_t expected[6] = {10, 11, 12, 13, 14, 15};
    const char* abilities[6] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(gff.ReadFieldBYTE(&top, abilities[i], found), expected[i]) << abilities[i];
    }
    const std::pair<const char*, const char*> scripts[] = {
        {"ScriptHeartbeat", "k_hen_heartbt01"}, {"ScriptOnNotice", "k_hen_percept01"},
        {"ScriptSpellAt", "k_def_spellat01"},   {"ScriptAttacked", "k_hen_attacked01"},
        {"ScriptDamaged", "k_def_damage01"},    {"ScriptDisturbed", ""},
        {"ScriptEndRound", "k_hen_combend01"},  {"ScriptDialogue", "k_hen_dialogue01"},
        {"ScriptSpawn", "k_hen_spawn01"},       {"ScriptRested", ""},
        {"ScriptDeath", ""},                    {"ScriptUserDefine", "k_def_userdef01"},
        {"ScriptOnBlocked", "k_def_blocked01"}, {"ScriptEndDialogue", ""},
    };
    for (const auto& [label, script] : scripts) {
        // With unset as the default, a field that is absent differs from one that is there with an
        // empty name, as ScriptRested has to be.
        EXPECT_STREQ(gff.ReadFieldCResRef(&top, label, found, CResRef("unset")).GetResRefStr(), script) << label;
    }

    // KnownList0 appears in both class records only once a power is known.
    auto knownLists = [&](CResGFF& file, CResStruct& root) {
        // Counts the lists whose first record has the label; 0xFFFFFFFF is the answer for a label
        // that is not there. One known power must raise the sum from 0 to 2, one for ClassList and
        // one for LvlStatList.
        int count = 0;
        for (const char* list : {"ClassList", "LvlStatList"}) {
            CResList entries;
            CResStruct element;
            if (file.GetList(&entries, &root, list) && file.GetListElement(&element, &entries, 0)) {
                count += file.GetFieldByLabel(&element, "KnownList0") != 0xFFFFFFFFu ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(knownLists(gff, top), 0);
    stats.AddKnownSpell(0, 12);
    Bytes withPower;
    write(withPower);
    CResGFF second;
    ASSERT_TRUE(second.LoadGFFFromMemory("QIC ", withPower.data(), static_cast<uint32_t>(withPower.size())));
    CResStruct secondTop;
    ASSERT_TRUE(second.GetTopLevelStruct(&secondTop));
    EXPECT_EQ(knownLists(second, secondTop), 2);
}

// ---- Names -------------------------------------------------------------------

int TakenIn(const CQelString& name, void* context) {
    // The context is the set that the test passes along. The cast is unchecked, so a caller must
    // hand over this very type. 1 means the name is taken and another has to be tried.
    return static_cast<std::set<std::string>*>(context)->count(name.CStr()) != 0 ? 1 : 0;
}

TEST(CharacterFileName, StripsCutsAndCountsPastTakenNames) {
    std::set<std::string> taken;
    auto name = [&](const char* full) { return std::string(QelCharacterFileName(CQelString(full), TakenIn, &taken).CStr()); };
    EXPECT_EQ(name("Ada Moss"), "adamoss");
    // With every character stripped the name becomes 0, and the counter is then added behind it:
    // 01, 02.
    EXPECT_EQ(name("?!. ,"), "0");
    taken = {"0"};
    EXPECT_EQ(name("?!. ,"), "01");
    taken = {"0", "01"};
    EXPECT_EQ(name("?!. ,"), "02");

    const char* sixteen = "Abcdefghijklmnop";
    taken = {"abcdefghijklmnop"};
    // The result stays at 16 characters, so the number replaces the tail: one letter goes for 1 to
    // 9 and two for 10, which keeps 14 letters.
    EXPECT_EQ(name(sixteen), "abcdefghijklmno1");
    taken.clear();
    taken.insert("abcdefghijklmnop");
    for (int i = 1; i <= 9; ++i) {
        taken.insert(std::string("abcdefghijklmno") + std::to_string(i));
    }
    EXPECT_EQ(name(sixteen), "abcdefghijklmn10");

    // Nothing that could leave the folder survives.
    for (const char* hostile : {"../../etc/passwd", "C:\\evil", "a:b", "..", "/", "x\ty\nz", "name.qic"}) {
        taken.clear();
        const std::string result = name(hostile);
        EXPECT_EQ(result.find_first_of("/\\:. \t\n"), std::string::npos) << hostile;
        EXPECT_FALSE(result.empty());
        // Cleaning a finished name again must change nothing, or the same character could end up
        // under two file names.
        EXPECT_STREQ(QelSanitizeName(CQelString(result.c_str())).CStr(), result.c_str());
    }
}

}  // namespace

namespace {

TEST_F(CreatureActionTest, PreviewPlaysTheAnimationsOfTheAlignment) {
    // The ends have names of their own; between them the number counts bands of five points, so 57
    // falls in the 12th and 4 in the first.
    const std::pair<int, const char*> names[] = {{100, "good"}, {0, "evil"}, {57, "align12"}, {4, "align1"}};
    for (const auto& [alignment, name] : names) {
        EXPECT_STREQ(CQVCCreature::GetAlignmentSceneAnimation(alignment).CStr(), name);
    }
    CQVCCreature* creature = Creature(1);
    creature->m_pStats->m_nGoodEvil = 57;
    // The scene owns its models.
    auto* sceneModel = new worldobjecttest::PartModel();
    CQVGui3DSceneView view;
    ASSERT_EQ(view.GetScene()->AddModel(sceneModel, 0, 0), 1);
    creature->Setup3DScene(&view, nullptr, nullptr, 0);
    // The scene model has no "align12": it plays the creature's animation.
    EXPECT_EQ(sceneModel->m_vPlays, (std::vector<std::string>{"neutral/2"}));
}

}  // namespace

namespace {

TEST_F(CreatureActionTest, TheCharacterFileReplacesTempAndAFailedWriteLeavesNone) {
    qeltest::TempDir dir;
    m_world.m_cBase.m_pcAliasList->Add(CQelString("TEMP"), CQelString(dir.Path().c_str()));
    CQVCCreature* creature = Creature(1);
    creature->m_pStats->m_sFullName = "Ada Moss";
    creature->m_pStats->m_nNumClasses = 1;
    // An older file is in place, so success also means that it was replaced and not added to.
    ASSERT_TRUE(dir.WriteFile("temp.qic", "an earlier character"));

    ASSERT_EQ(creature->SaveCharGenCreature(), 1);
    const std::string bytes = dir.ReadFile("temp.qic");
    CResGFF gff;
    ASSERT_TRUE(gff.LoadGFFFromMemory("QIC ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    EXPECT_EQ(gff.GetFieldCount(&top), 70u);
    int found = 0;
    CQelString name;
    gff.ReadFieldCQelLocString(&top, "FirstName", found, CQelLocString()).GetString(0, &name);
    EXPECT_STREQ(name.CStr(), "Ada Moss");
    gff.ReleaseResource();

    // The write cannot start (its hidden sibling is taken by a folder): the
    // earlier file goes, so the login cannot read it as this character.
    ASSERT_TRUE(dir.WriteFile("temp.qic.writing/block", "x"));
    EXPECT_EQ(creature->SaveCharGenCreature(), 0);
    EXPECT_EQ(dir.ReadFile("temp.qic"), "");
}

}  // namespace
