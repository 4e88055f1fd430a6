// The developer menus: granting powers, feats and skills to the player's
// server creature with their prerequisites, the create-item list, and the
// cheat gate that keeps them closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVCDeveloperMenus.h"
#include "CQVGuiButton.h"
#include "CQVGuiCreateItemMenu.h"
#include "CQVGuiCreateItemSubMenu.h"
#include "CQVGuiLoadModuleDebugMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiPowersFeatsSkillsDebugMenu.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "ConsoleFunc.h"
#include "CreatureSandbox.h"
#include "TempDir.h"
#include "GffWriter.h"
#include "CResGFF.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CQelLocString.h"
#include "CQelAliasList.h"
#include "CItemRepository.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;

// Powers: 1 <- 2 <- 3 a chain (3 needs 2, 2 needs 1); 4 and 5 need each
// other; 6 is for the computer only; 7 needs a power past the table.
// Feats: 1 <- 2 <- 3 a chain through PrereqFeat1, 4 needs 1 and 5 through
// both columns, 6 and 7 need each other; 8 has no name (not a feat).
// Base items: 0 named, 1 without a name.
qeltest::SandboxRules MenuRules() {
    // Starts from the default creature rules and replaces the four tables the menus read. The
    // position of a row is its id, so the order of the rows below matters: the prerequisite
    // columns refer to it, and so do the numbers used in the tests.
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["SPELLS"] =
        qeltest::NumberedTable({"Label", "Name", "UserType", "Prerequisites"}, {{"p0", "****", "1", "****"},
                                                                                {"p1", "10", "1", "****"},
                                                                                {"p2", "11", "1", "1"},
                                                                                {"p3", "12", "1", "2"},
                                                                                {"p4", "13", "1", "5"},
                                                                                {"p5", "14", "1", "4"},
                                                                                {"p6", "15", "2", "****"},
                                                                                {"p7", "16", "1", "900"}});
    rules.tables["Feat"] =
        qeltest::NumberedTable({"Name", "PrereqFeat1", "PrereqFeat2"}, {{"20", "****", "****"},
                                                                        {"21", "****", "****"},
                                                                        {"22", "1", "****"},
                                                                        {"23", "2", "****"},
                                                                        {"24", "1", "5"},
                                                                        {"25", "****", "****"},
                                                                        {"26", "7", "****"},
                                                                        {"27", "6", "****"},
                                                                        {"****", "****", "****"}});
    // Four skills, numbered 0 to 3; each has a name and can therefore be listed.
    rules.tables["Skills"] = qeltest::NumberedTable(
        {"Name", "KeyAbility"}, {{"40", "STR"}, {"41", "DEX"}, {"42", "INT"}, {"43", "WIS"}});
    rules.tables["BASEITEMS"] =
        qeltest::NumberedTable({"label", "Name"}, {{"blade", "30"}, {"odd_thing", "****"}});
    return rules;
}

// The shell services are plain function pointers, and a lambda converts to one only if it captures
// nothing. What those functions need therefore lives here instead of in the fixture.
CreatureSandbox* s_pSandbox = nullptr;
// Read anew at each call, so a test can close and open the cheat gate after the menus have been
// made.
int s_nCheats = 1;

// Joins a server sandbox with one player creature to a client that has its menus. Members are
// destroyed in reverse order, so the client goes before the sandbox.
class DeveloperMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pSandbox = std::make_unique<CreatureSandbox>(MenuRules());
        s_pSandbox = m_pSandbox.get();
        s_nCheats = 1;
        g_cClientShellServices.GetServer = []() -> CServerQelApp* { return s_pSandbox->Internal()->m_pFacade; };
        g_cClientShellServices.GetCheatsEnabled = [] { return s_nCheats; };
        m_pPlayer = m_pSandbox->NewCreature(m_pSandbox->Area(), 2.0f, 2.0f);
        CQVSCreatureStats* stats = m_pPlayer->m_pStats;
        // Two classes of level 3 and 1 give a total level of 4, from which the skill test works.
        // Slot 1 is the last class and the one that receives granted powers; slot 0 shows that
        // nothing strays into the first.
        stats->m_nNumMultiClasses = 2;
        stats->m_ClassInfo[0].m_nClass = 0;
        stats->m_ClassInfo[0].m_nLevel = 3;
        stats->m_ClassInfo[1].m_nClass = 3;  // a Psi-using class
        stats->m_ClassInfo[1].m_nLevel = 1;
        m_pPlayer->m_nMultiplierSet = 0;  // no autobalance
        m_pPlayerRecord = new CQVSPlayer(0);
        // The menus find the creature to change through this id in the server's player list; a
        // test below breaks the link by changing it.
        m_pPlayerRecord->m_oidNWSObject = m_pPlayer->m_idSelf;
        m_pPlayerRecord->m_oidPCObject = m_pPlayer->m_idSelf;
        m_pSandbox->Internal()->m_lPlayerList.AddTail(m_pPlayerRecord);
        // The manager and the in-game GUI have to be in place before the menus are made on them,
        // and the manager comes first because the GUI takes it.
        App()->m_pGuiManager = new CQVGuiManager();
        App()->m_pInGameGui = new CGuiInGame(App()->m_pGuiManager, App());
        // The production path makes the menus with the in-game GUI.
        m_cClient.InitializeInGameGUI();
        m_pMenus = static_cast<CQVCDeveloperMenus*>(App()->m_pInGameGui->GetDeveloperMenus());
        ASSERT_NE(m_pMenus, nullptr);
    }
    void TearDown() override {
        // The lambdas lead to the sandbox of this test, so the global table is emptied before that
        // sandbox goes.
        g_cClientShellServices = CClientShellServices{};
        s_pSandbox = nullptr;
    }
    CClientQelAppInternal* App() { return m_cClient.m_pcInternal; }
    CQVGuiPowersFeatsSkillsDebugMenu* Powers() { return m_pMenus->m_pPowersFeatsSkillsMenu; }
    CQVSCreatureStats* Stats() { return m_pPlayer->m_pStats; }
    // Selects the option and accepts it as the pad's A button does; 1 when a
    // callback ran.
    static int Activate(CQVGuiListBox& list, int index) {
        list.SetSelectedControl(index, 0);
        return list.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    }
    // The texts of the menu's list.
    static std::vector<std::string> Texts(CQVGuiListBox& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetNumControls(); ++i)
            texts.emplace_back(static_cast<CQVGuiButton*>(list.GetControl(i))->GetText().CStr());
        return texts;
    }
    // Shows the powers menu, opens the sub-list at main position `sub` and
    // picks the option `pick` of it.
    void Grant(int sub, int pick) {
        // Showing the menu puts the main list up. After the first accept the same list object
        // holds the options of the sub-list, which is why both picks go through GetList(). A
        // failed ASSERT leaves this helper but not the test that called it.
        m_pMenus->ShowPowersFeatsSkillsDebugMenu();
        ASSERT_EQ(Activate(Powers()->GetList(), sub), 1);
        ASSERT_EQ(Activate(Powers()->GetList(), pick), 1);
    }
    // The option of the powers sub-list that carries the power's row.
    int PowerOption(int power) {
        CQVGuiListBox& list = Powers()->GetList();
        for (int i = 0; i < list.GetNumControls(); ++i)
            if (list.GetControl(i)->GetUserValue() == power)
                return i;
        // The answer -1 means that the power is not offered; the tests use it to see which rows
        // were filtered out.
        return -1;
    }
    // Returns a copy, so a value taken before a grant does not follow later changes.
    std::vector<int32_t> KnownPowers(int slot) { return Stats()->m_ClassInfo[slot].m_lstKnownPowers[0]; }

    std::unique_ptr<CreatureSandbox> m_pSandbox;
    CClientQelApp m_cClient;
    CQVSCreature* m_pPlayer = nullptr;
    CQVSPlayer* m_pPlayerRecord = nullptr;
    CQVCDeveloperMenus* m_pMenus = nullptr;
};

TEST_F(DeveloperMenusTest, APowerChainIsGrantedDeepestFirstOnTheLastClass) {
    // The sub-list is built without being shown, just to read which powers it offers. The main
    // list is built again afterwards, since the menu is meant to open there.
    Powers()->CreatePowersSubMenu();
    const std::vector<int> rows = {PowerOption(1), PowerOption(2), PowerOption(3), PowerOption(4), PowerOption(5),
                                   PowerOption(6), PowerOption(7)};
    // Eight rows less the two that are filtered leave six options.
    EXPECT_EQ(Powers()->GetList().GetNumControls(), 6) << "row 0 has no name, row 6 is not the player's";
    EXPECT_EQ(rows[5], -1);
    Powers()->CreateMainPowersFeatsSkillsMenu();

    m_pMenus->ShowPowersFeatsSkillsDebugMenu();
    ASSERT_EQ(Activate(Powers()->GetList(), 0), 1);  // "Add Power"
    EXPECT_EQ(Powers()->GetMenuLevel(), CQVGuiPowersFeatsSkillsDebugMenu::kPowers);
    // Power 3 needs 2, and 2 needs 1. The chain is followed down to 1 first and the powers are
    // added on the way back, which gives the order 1, 2, 3.
    ASSERT_EQ(Activate(Powers()->GetList(), PowerOption(3)), 1);
    EXPECT_EQ(KnownPowers(1), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(KnownPowers(0).empty());
    EXPECT_EQ(Powers()->GetMenuLevel(), CQVGuiPowersFeatsSkillsDebugMenu::kMainMenu);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(Powers()), 0) << "a grant hides the menu";
    EXPECT_EQ(App()->GetInputClass(), 0);

    // Known prerequisites are not granted again.
    Stats()->m_ClassInfo[1].m_lstKnownPowers[0].clear();
    // Power 1 is now known through the first class. That is enough for it to count as known, so
    // the last class receives 2 and 3 alone.
    Stats()->m_ClassInfo[0].m_lstKnownPowers[0].push_back(1);
    Powers()->AddPrerequisiteSpells(3, m_pPlayer);
    EXPECT_EQ(KnownPowers(1), (std::vector<int32_t>{2, 3}));
}

TEST_F(DeveloperMenusTest, CyclicOrBrokenPrerequisitesEndAndAClasslessCreatureGetsNoPower) {
    // From 4 the search goes to 5, which needs 4 again. As 4 is already being handled the search
    // turns back there, adds 5 and then 4; without that stop it would never end.
    Powers()->AddPrerequisiteSpells(4, m_pPlayer);
    EXPECT_EQ(KnownPowers(1), (std::vector<int32_t>{5, 4}));
    // Power 7 asks for row 900 of a table with eight rows. The prerequisite is passed over, and
    // the power itself is still granted.
    Powers()->AddPrerequisiteSpells(7, m_pPlayer);
    EXPECT_EQ(KnownPowers(1), (std::vector<int32_t>{5, 4, 7})) << "a prerequisite past the table is skipped";
    // An id far outside the table must add nothing, neither itself nor a prerequisite, so the
    // three powers from above remain.
    Powers()->AddPrerequisiteSpells(0xFFFFFFFFu, m_pPlayer);
    EXPECT_EQ(KnownPowers(1).size(), 3u);

    // Feats 6 and 7 need each other as powers 4 and 5 do, and both end up granted.
    Powers()->AddPrerequisiteFeats(6, m_pPlayer);
    EXPECT_TRUE(Stats()->HasFeat(6));
    EXPECT_TRUE(Stats()->HasFeat(7));

    // With no classes there is no last class to receive a power; an index of count minus one would
    // be -1. The call has to return without writing to either slot.
    Stats()->m_nNumMultiClasses = 0;
    Stats()->m_ClassInfo[1].m_lstKnownPowers[0].clear();
    Powers()->AddPrerequisiteSpells(1, m_pPlayer);
    EXPECT_TRUE(KnownPowers(0).empty());
    EXPECT_TRUE(KnownPowers(1).empty());
}

TEST_F(DeveloperMenusTest, FeatChainsAreGrantedDeepestFirst) {
    Grant(2, 3);  // "Add Feat", then the fourth feat of the list: feat 3
    EXPECT_TRUE(Stats()->HasFeat(1));
    EXPECT_TRUE(Stats()->HasFeat(2));
    EXPECT_TRUE(Stats()->HasFeat(3));
    // The positions in the feat list show the order of the grants, which HasFeat alone cannot
    // tell.
    EXPECT_EQ(Stats()->GetFeat(0), 1);
    EXPECT_EQ(Stats()->GetFeat(1), 2);
    EXPECT_EQ(Stats()->GetFeat(2), 3);
    // Feat 1 is already known, so what is new here is 5, reached through the second column, and
    // then 4 itself.
    Powers()->AddPrerequisiteFeats(4, m_pPlayer);
    EXPECT_TRUE(Stats()->HasFeat(5)) << "the second prerequisite column counts";
    EXPECT_TRUE(Stats()->HasFeat(4));
    Powers()->AddPrerequisiteFeats(8, m_pPlayer);
    EXPECT_FALSE(Stats()->HasFeat(8)) << "not a feat of the rules";
}

TEST_F(DeveloperMenusTest, ASkillRankIsTheLevelPlusThreeAtMost127) {
    // The level counts all classes: 3 + 1 = 4, and 4 + 3 = 7.
    Grant(1, 2);  // "Add Skill", skill 2
    EXPECT_EQ(Stats()->GetSkillRank(2, nullptr, 1), 7) << "level 4";
    // The total level is now 200 + 1 = 201, and 201 + 3 = 204 is cut to 127, the highest value of
    // a signed byte.
    Stats()->m_ClassInfo[0].m_nLevel = 200;
    CQVGuiPowersFeatsSkillsDebugMenu::GrantSkill(3, m_pPlayer);
    EXPECT_EQ(Stats()->GetSkillRank(3, nullptr, 1), 127);
}

TEST_F(DeveloperMenusTest, WithoutAPlayerCreatureNothingIsGrantedAndTheMenuStillCloses) {
    // The record now names no object, although m_oidPCObject still names the creature. Nothing may
    // be granted through that second id.
    m_pPlayerRecord->m_oidNWSObject = 0x7F000000;
    m_pMenus->ShowPowersFeatsSkillsDebugMenu();
    ASSERT_EQ(Activate(Powers()->GetList(), 0), 1);
    // The pick still counts as handled and answers 1. Even with nobody to grant to, the menu has
    // to go back to its main list and hide, or it would keep hold of the input.
    ASSERT_EQ(Activate(Powers()->GetList(), PowerOption(1)), 1);
    EXPECT_TRUE(KnownPowers(1).empty());
    EXPECT_EQ(Powers()->GetMenuLevel(), CQVGuiPowersFeatsSkillsDebugMenu::kMainMenu);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(Powers()), 0);
}

TEST_F(DeveloperMenusTest, BackClimbsOutAndTheMenusOpenOnlyWithCheats) {
    ASSERT_NE(FindConCallBack("powermenu"), nullptr);
    ASSERT_NE(FindConCallBack("itemmenu"), nullptr);
    s_nCheats = 0;
    // The command takes a non-const string, hence the cast; no argument is passed.
    FindConCallBack("powermenu")->Engage(const_cast<char*>(""));
    // These two go past the console commands and call the menus directly, which shows that the
    // show methods check the gate too.
    m_pMenus->ShowItemCreateMenu();
    m_pMenus->ShowSubItemCreateMenu(0);
    EXPECT_EQ(App()->m_pGuiManager->IsModalStackEmpty(), 1);
    EXPECT_EQ(App()->GetInputClass(), 0);

    s_nCheats = 1;
    // The same command now opens the menu: it becomes the top modal panel, and the input class
    // goes from 0 to 2 for as long as it is up.
    FindConCallBack("powermenu")->Engage(const_cast<char*>(""));
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), Powers());
    EXPECT_EQ(App()->GetInputClass(), 2);
    EXPECT_EQ(Powers()->HandleInputEvent(39, 1), 1);  // "Add Power"
    EXPECT_EQ(Powers()->GetMenuLevel(), CQVGuiPowersFeatsSkillsDebugMenu::kPowers);
    // Back inside a sub-list climbs one level and keeps the panel open. It takes a back event on
    // the main list, sent at the end of this test, to close it.
    EXPECT_EQ(Powers()->HandleInputEvent(40, 1), 1);
    EXPECT_EQ(Powers()->GetMenuLevel(), CQVGuiPowersFeatsSkillsDebugMenu::kMainMenu);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(Powers()), 1);
    // This event moves the selection from option 0 to option 1 and plays the GUI sound 1.
    EXPECT_EQ(Powers()->HandleInputEvent(50, 1), 1);
    EXPECT_EQ(App()->m_pGuiManager->m_nLastGuiSound, 1);
    EXPECT_EQ(Powers()->GetList().GetSelectedIndex(), 1);
    EXPECT_EQ(Powers()->HandleInputEvent(46, 1), 1);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(Powers()), 0);
    EXPECT_EQ(App()->GetInputClass(), 0);
}

TEST_F(DeveloperMenusTest, TheItemListLeadsToTheSubMenuOfTheBaseItemAndBack) {
    CQVGuiCreateItemMenu* items = m_pMenus->m_pItemCreateMenu;
    EXPECT_EQ(items->GetBuildLabel().GetText().CStr(), std::string("Build: ") + g_sBuildNumber.CStr());
    const std::vector<std::string> texts = Texts(items->GetList());
    // "Back" takes option 0, so base item n stands at option n + 1. The two base items make three
    // options.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Back");
    // A base item without a name is still listed, under the label of its row, so it can be chosen.
    EXPECT_EQ(texts[2], "No StrRef: odd_thing");

    FindConCallBack("itemmenu")->Engage(const_cast<char*>(""));
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), items);
    // Option 2 is base item 1. The item list steps aside while the sub-menu is up, so one
    // developer panel is open at a time.
    ASSERT_EQ(Activate(items->GetList(), 2), 1);
    ASSERT_NE(m_pMenus->m_pItemCreateSubMenu, nullptr);
    EXPECT_EQ(m_pMenus->m_pItemCreateSubMenu->GetBaseItem(), 1);
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), m_pMenus->m_pItemCreateSubMenu);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(items), 0);
    EXPECT_EQ(App()->GetInputClass(), 2);

    // Leaving the sub-menu clears the pointer to it and brings the item list back. A sub-menu is
    // made anew for each base item, so no pointer to it should be kept past this point.
    EXPECT_EQ(m_pMenus->m_pItemCreateSubMenu->HandleInputEvent(40, 1), 1);
    EXPECT_EQ(m_pMenus->m_pItemCreateSubMenu, nullptr);
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), items);
    ASSERT_EQ(Activate(items->GetList(), 0), 1);  // "Back"
    EXPECT_EQ(App()->m_pGuiManager->IsModalStackEmpty(), 1);
    EXPECT_EQ(App()->GetInputClass(), 0);
}

// The sub-menu lists the templates of its base item as "name (template)";
// its first item option makes the first template's item, not "Back".
TEST_F(DeveloperMenusTest, TheSubMenuMakesTheChosenTemplatesItem) {
    qeltest::TempDir items;
    // Builds an item template in memory with the fields the list needs. The base item decides
    // which sub-menu shows it, the template name and the tag are the same text, and the display
    // name is stored as string 0 of the localized name.
    auto uti = [](int baseItem, const char* tag, const char* name) {
        return qeltest::WriteGffBytes("UTI ", [=](CResGFF& gff, CResStruct& top) {
            gff.WriteFieldINT(&top, baseItem, "BaseItem");
            gff.WriteFieldCResRef(&top, CResRef(tag), "TemplateResRef");
            gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
            CQelLocString text;
            text.AddString(0, CQelString(name));
            gff.WriteFieldCQelLocString(&top, text, "LocalizedName");
        });
    };
    ASSERT_TRUE(items.WriteFile("dev_blade_a.uti", uti(0, "dev_blade_a", "Blade A")));
    ASSERT_TRUE(items.WriteFile("dev_blade_b.uti", uti(0, "dev_blade_b", "Blade B")));
    // This one belongs to base item 1, and the file below is no template at all. Neither may
    // appear in the list for base item 0.
    ASSERT_TRUE(items.WriteFile("dev_odd.uti", uti(1, "dev_odd", "Odd")));
    ASSERT_TRUE(items.WriteFile("dev_bad.uti", "not a template"));
    // The resource manager is given the directory by its alias, so the alias has to be known
    // first. Both steps come before the sub-menu is opened, as its list is built from the
    // templates found then.
    g_pQelBase->m_pcAliasList->Add(CQelString("DEVITEMS"), CQelString(items.Path().c_str()));
    g_pQelResMan->AddResourceDirectory(CQelString("DEVITEMS:"));

    m_pMenus->ShowSubItemCreateMenu(0);
    CQVGuiCreateItemSubMenu* sub = m_pMenus->m_pItemCreateSubMenu;
    ASSERT_NE(sub, nullptr);
    const std::vector<std::string> texts = Texts(sub->m_cOptions);
    // "Back" and the two blades; the foreign and the broken template have been left out.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Back");
    EXPECT_EQ(texts[1], "Blade A (dev_blade_a)");
    EXPECT_EQ(texts[2], "Blade B (dev_blade_b)");
    // Option 1 is the first template, because "Back" shifts the list by one. An index taken
    // without that shift would make the second blade.
    ASSERT_EQ(Activate(sub->m_cOptions, 1), 1);
    EXPECT_EQ(m_pMenus->m_pItemCreateSubMenu, nullptr) << "the sub-menu hides";
    CItemRepository* carried = m_pPlayer->GetItemRepository(0);
    ASSERT_NE(carried, nullptr);
    // FindItemWithTag answers 0x7F000000 when no item has the tag, so the first check means
    // carried and the second means not carried.
    EXPECT_NE(carried->FindItemWithTag(CQelString("dev_blade_a")), 0x7F000000u);
    EXPECT_EQ(carried->FindItemWithTag(CQelString("dev_blade_b")), 0x7F000000u);
    // The temporary directory is deleted at the end of this scope, so the resource manager has to
    // let go of it before that.
    g_pQelResMan->RemoveResourceDirectory(CQelString("DEVITEMS:"));
}

// The load-module menu lists what is on disk once built, opens only with
// cheats ("modulemenu") and hands the chosen name to the server.
// The keyboard's menu key (event 223) leaves each developer menu, as the
// pad's back buttons do: a player without a pad is not held in one.
TEST_F(DeveloperMenusTest, TheMenuKeyLeavesEachMenu) {
    constexpr int kMenuKey = 223;
    s_nCheats = 1;
    // One row for each menu, with one function that opens it and one that finds its panel. The
    // panel is looked up after the opening because the template sub-menu does not exist until
    // then. The lambdas capture nothing, so they fit into plain function pointers.
    const struct {
        const char* name;
        void (*open)(CQVCDeveloperMenus&);
        CQVGuiPanel* (*panel)(CQVCDeveloperMenus&, CGuiInGame&);
    } menus[] = {
        {"powers", [](CQVCDeveloperMenus& m) { m.ShowPowersFeatsSkillsDebugMenu(); },
         [](CQVCDeveloperMenus& m, CGuiInGame&) -> CQVGuiPanel* { return m.m_pPowersFeatsSkillsMenu; }},
        {"items", [](CQVCDeveloperMenus& m) { m.ShowItemCreateMenu(); },
         [](CQVCDeveloperMenus& m, CGuiInGame&) -> CQVGuiPanel* { return m.m_pItemCreateMenu; }},
        {"item templates", [](CQVCDeveloperMenus& m) { m.ShowSubItemCreateMenu(0); },
         [](CQVCDeveloperMenus& m, CGuiInGame&) -> CQVGuiPanel* { return m.m_pItemCreateSubMenu; }},
        {"modules", [](CQVCDeveloperMenus& m) { m.ShowLoadModuleMenu(); },
         [](CQVCDeveloperMenus&, CGuiInGame& gui) -> CQVGuiPanel* { return gui.m_pLoadModuleDebugMenu; }},
    };
    // The menus share one manager. Each must have closed before the next row opens its own and
    // expects it on top.
    for (const auto& menu : menus) {
        menu.open(*m_pMenus);
        CQVGuiPanel* panel = menu.panel(*m_pMenus, *App()->m_pInGameGui);
        ASSERT_NE(panel, nullptr) << menu.name;
        ASSERT_EQ(App()->m_pGuiManager->GetTopModalPanel(), panel) << menu.name;
        EXPECT_EQ(panel->HandleInputEvent(kMenuKey, 1), 1) << menu.name;
        EXPECT_EQ(App()->m_pGuiManager->PanelExists(panel), 0) << menu.name;
    }
}

TEST_F(DeveloperMenusTest, TheModuleMenuOpensWithCheatsAndMovesTheServer) {
    CGuiInGame* gui = App()->m_pInGameGui;
    CQVGuiLoadModuleDebugMenu* modules = gui->m_pLoadModuleDebugMenu;
    ASSERT_NE(modules, nullptr);
    ASSERT_NE(FindConCallBack("modulemenu"), nullptr);
    s_nCheats = 0;
    FindConCallBack("modulemenu")->Engage(const_cast<char*>(""));
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(modules), 0);
    s_nCheats = 1;
    FindConCallBack("modulemenu")->Engage(const_cast<char*>(""));
    EXPECT_EQ(App()->m_pGuiManager->GetTopModalPanel(), modules);
    EXPECT_EQ(App()->GetInputClass(), 2);
    // This back event closes the menu and gives the input class back, so the second half starts
    // from a closed menu.
    modules->HandleInputEvent(46, 1);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(modules), 0);
    EXPECT_EQ(App()->GetInputClass(), 0);

    // A module picked from the list.
    FindConCallBack("modulemenu")->Engage(const_cast<char*>(""));
    // The option is made by hand, with the callback that a listed module would have, because the
    // modules found on disk differ between machines.
    CQVGuiButton* option = modules->CreateOption(CQelString("demo2"), &CQVGuiLoadModuleDebugMenu::OnModulePicked);
    CQVGuiControl* controls[] = {option};
    modules->m_cOptions.AddControls(controls, 1, 1, 0, 0);
    ASSERT_EQ(Activate(modules->m_cOptions, 0), 1);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(modules), 0);
    // The pick does not load the module. It marks a move as pending on the server and leaves the
    // name there, and the test ends with that request still open.
    EXPECT_EQ(m_pSandbox->Server()->GetMoveToModulePending(), 1);
    EXPECT_STREQ(m_pSandbox->Internal()->m_sMoveToModuleName.CStr(), "demo2");
}

}  // namespace
