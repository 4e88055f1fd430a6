// The ability and skill screens of character creation and level-up on the
// demo layouts, in a client whose in-game GUI holds the shared message box
// (with a talk table whose texts name their ids), under a recording parent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiAbilitiesCharGen.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiFeatsCharGen.h"
#include "CQVGuiPowersLevelUp.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVGuiSkillsCharGen.h"
#include "CQVGuiStepParent.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CTlkTable.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"
#include "RulesWorld.h"
#include "TlkWriter.h"

namespace {

using qeltest::NumberedTable;
using Rows = std::vector<std::vector<std::string>>;

// The panel that opened a step screen, recording what the screen calls.
class RecordingStepParent : public CQVGuiPanel, public CQVGuiStepParent {
public:
    // SetUp adds this object to the manager as a modal panel and the screens get it through
    // SetParent, so it has to be both a panel and a step parent. The calls are logged in order,
    // which lets a test check sequence as well as count.
    explicit RecordingStepParent(CQVGuiManager* manager) : CQVGuiPanel(manager) {}
    CQVGuiPanel* GetStepPanel() override { return this; }
    void CancelledByChild() override { m_lstCalls.push_back("cancelled"); }
    void AbilityCreationCompleted() override { m_lstCalls.push_back("abilities"); }
    void SkillCreationCompleted() override { m_lstCalls.push_back("skills"); }
    void FeatCreationCompleted() override { m_lstCalls.push_back("feats"); }
    void NewAbilityScores(int s, int c, int i, int w, int n, int d, int left) override {
        m_lstScores = {s, c, i, w, n, d, left};
        m_lstCalls.push_back("scores");
    }
    void AbilitySelectionCompleted() override { m_lstCalls.push_back("ability level-up"); }
    void SkillSelectionCompleted() override { m_lstCalls.push_back("skill level-up"); }
    void PowersSelectionCompleted() override { m_lstCalls.push_back("powers"); }
    std::vector<std::string> m_lstCalls;
    std::vector<int> m_lstScores;
};

// Class 0 takes skills 0 and 3 as class skills; every skill may be used by
// all classes; skill 4 is closed to companions, skill 7 to automechs.
class CharGenStepScreens : public testing::Test {
protected:
    // The steps build on each other: the tables are mounted before the rules are built, the
    // layouts and texts are in place before the client creates its GUI, and the creature is made
    // once the rules exist. The recording parent is added last, so the screens a test opens lie
    // above it.
    void SetUp() override {
        const int skills = 8;
        m_world = std::make_unique<qeltest::RulesWorld>();
        m_world->AddCachedTables();
        m_world->Add(
            "CLASSES",
            NumberedTable({"Label", "Name", "SkillPointBase", "SkillsTable", "Str", "Dex", "Con", "Int",
                           "Wis", "Cha", "PrimaryAbil", "FeatsTable", "FeatGain"},
                          {{"Soldier", "0", "2", "A", "16", "14", "13", "10", "12", "8", "CON", "A", "A"}}));
        // Feats: 0 a base feat, 1 its improvement, 2 a bonus feat, 3 a
        // second base feat; level 1 gives one normal and one bonus pick.
        m_world->Add("Feat",
                     NumberedTable({"Label", "Name", "PrereqFeat1", "A_List"}, {{"f0", "300", "****", "0"},
                                                                                {"f1", "301", "0", "0"},
                                                                                {"f2", "302", "****", "2"},
                                                                                {"f3", "303", "****", "0"}}));
        m_world->Add("featgain", NumberedTable({"A_REG", "A_BON"}, {{"1", "1"}, {"0", "0"}}));
        Rows rows;
        // By these conditions skill 4 is closed to companions, skills 2 and 7 are closed to
        // automechs, and 0 and 3 are the class skills.
        for (int i = 0; i < skills; ++i)
            rows.push_back({"s" + std::to_string(i), std::to_string(100 + i), "INT", "1", i == 4 ? "0" : "1",
                            i == 7 || i == 2 ? "0" : "1", i == 0 || i == 3 ? "1" : "0"});
        m_world->Add("Skills", NumberedTable({"Label", "Name", "KeyAbility", "AllClassesCanUse", "NPCCanUse",
                                              "AutomechCanUse", "A_Class"},
                                             rows));
        m_world->Mount();
        m_rules = std::make_unique<CQVRules>();
        g_pRules = m_rules.get();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        for (const char* name :
             {"abchrgen_p", "skchrgen_p", "skillinfo_p", "confirm_p", "ftchrgen_p", "pwrlvlup_p"})
            ASSERT_TRUE(m_source->Put(name, demodata::DemoGuiLayoutBytes(name)));
        qeltest::TlkFile tlk;
        tlk.entries.resize(48732);
        for (int id : {41815, 42178, 42180, 42181, 42464, 42469, 42471, 48729, 48730, 42530})
            tlk.entries[static_cast<size_t>(id)] = qeltest::TlkEntry("t" + std::to_string(id));
        tlk.entries[42179] = qeltest::TlkEntry("t42179 max <CUSTOM0>");
        ASSERT_TRUE(m_source->PutFile("dialog.tlk", qeltest::WriteTlk(tlk)));
        m_savedTlk = g_pTlkTable;
        m_tlk = std::make_unique<CTlkTable>();
        // No string-token table here: the texts load all the same.
        m_tlk->OpenFile("GUITEST:dialog");
        g_pTlkTable = m_tlk.get();
        m_savedWidth = g_nScreenWidth;
        g_nScreenWidth = 800;
        m_client = std::make_unique<clientframetest::ClientFrameWorld>();
        m_client->EnsureGui();
        App()->InstallGuiHostCalls();
        Manager()->SetSize(800, 600);
        Gui()->InitializeGlobal();
        // The smart pointer takes over the new creature. Stats() casts without a check, so the
        // type of its statistics is proven here once for all tests.
        m_creature.reset(CQVGuiClassSelection::NewCandidate(0, 0));
        ASSERT_NE(dynamic_cast<CQVCLevelUpStats*>(m_creature->m_pStats), nullptr);
        m_parent = new RecordingStepParent(Manager());
        Manager()->AddPanel(m_parent, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
    }
    // The client goes before the creature, because its screens were handed a plain pointer to that
    // creature. The rules, the talk table and the width are global and must not carry over into
    // the next test.
    void TearDown() override {
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_client.reset();
        m_creature.reset();
        g_pTlkTable = m_savedTlk;
        g_nScreenWidth = m_savedWidth;
        g_pRules = nullptr;
    }
    CClientQelAppInternal* App() { return m_client->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVCLevelUpStats& Stats() { return *static_cast<CQVCLevelUpStats*>(m_creature->m_pStats); }
    template <class Screen>
    Screen* Open(int mode) {
        // An unfound count of 0 means the demo layout holds the controls the screen asked for. The
        // parent is set before AddPanel, so the screen can already report to it while it is being
        // shown.
        auto* screen = new Screen(Manager(), m_creature.get(), mode);
        EXPECT_EQ(screen->GetUnfoundTagCount(), 0);
        screen->SetParent(m_parent);
        Manager()->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
        return screen;
    }
    // The text of the message box when it is the top modal panel ("" when
    // it is not), and takes it down.
    std::string TakeNotice() {
        CQVGuiMessageBox* box = Gui()->m_pMessageBox;
        // A box that is not on top answers an empty text, which tests also use to prove that a
        // press was silent. Otherwise the text is copied out and the box leaves both the modal
        // stack and the panel list, so an old notice cannot pass for a new one.
        if (Manager()->GetTopModalPanel() != box)
            return "";
        std::string text = box->m_cMessageLabel.GetText().CStr();
        Manager()->PopModalPanel();
        Manager()->RemovePanel(box);
        return text;
    }
    // The event goes straight to the screen and not through the manager, so it arrives even while
    // a notice lies on top.
    void Press(CQVGuiPanel* screen, int event) { screen->HandleInputEvent(event, 1); }
    // The feat screen on top, past the granted feats' information box.
    CQVGuiFeatsCharGen* TopFeats() {
        // Accepting the information box uncovers the feat screen below it. The cast gives null
        // when another kind of panel is on top, so callers check the result.
        if (Manager()->GetTopModalPanel() == Gui()->m_pSkillInfoBox)
            Gui()->m_pSkillInfoBox->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        return dynamic_cast<CQVGuiFeatsCharGen*>(Manager()->GetTopModalPanel());
    }
    // Returns what is on top rather than the screen just made, because a level without picks can
    // complete while its screen is being added.
    CQVGuiFeatsCharGen* OpenFeats() {
        auto* screen = new CQVGuiFeatsCharGen(Manager(), m_creature.get(), 0, 0);
        EXPECT_EQ(screen->GetUnfoundTagCount(), 0);
        screen->SetParent(m_parent);
        Manager()->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
        return TopFeats();
    }

    std::unique_ptr<qeltest::RulesWorld> m_world;
    std::unique_ptr<CQVRules> m_rules;
    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    std::unique_ptr<CTlkTable> m_tlk;
    CTlkTable* m_savedTlk = nullptr;
    unsigned m_savedWidth = 0;
    std::unique_ptr<CQVCCreature> m_creature;
    std::unique_ptr<clientframetest::ClientFrameWorld> m_client;
    RecordingStepParent* m_parent = nullptr;
};

// The refund at a score equals the price paid to reach it: LowerRefund(15) and RaisePrice(14) are
// both 2, so raising and then lowering leaves the pool as it was. At 8, the lowest score, there is
// nothing to give back.
TEST(PointBuyPrices, RaisingAndLoweringFollowTheScore) {
    struct Case {
        int score, raise, refund;
    };
    for (const Case& c : {Case{8, 1, 0}, Case{9, 1, 1}, Case{13, 1, 1}, Case{14, 2, 1}, Case{15, 2, 2},
                          Case{16, 3, 2}, Case{17, 3, 3}, Case{18, 3, 3}}) {
        EXPECT_EQ(CQVGuiAbilitiesCharGen::RaisePrice(c.score), c.raise) << c.score;
        EXPECT_EQ(CQVGuiAbilitiesCharGen::LowerRefund(c.score), c.refund) << c.score;
    }
}

TEST_F(CharGenStepScreens, PointBuyCostsRiseAndRefusalsChangeNothing) {
    auto* screen = Open<CQVGuiAbilitiesCharGen>(CQVGuiAbilitiesCharGen::kCreation);
    ASSERT_EQ(screen->GetPointsLeft(), 30);
    ASSERT_EQ(screen->GetSelectedRow(), 0);
    const struct { int score, spent; } steps[] = {{14, 6}, {16, 10}, {18, 16}};
    for (const auto& step : steps) {
        // Event 48 raises the selected row and 47 lowers it. Six raises at 1 reach 14, two at 2
        // reach 16 and two at 3 reach 18, hence 6, 10 and 16 points. The guard ends the loop when
        // a raise is refused, so a failure shows as a wrong number and not as a hang.
        for (int guard = 0; guard < 10 && screen->GetScore(0) < step.score; ++guard)
            Press(screen, 48);
        EXPECT_EQ(30 - screen->GetPointsLeft(), step.spent) << step.score;
    }
    EXPECT_STREQ(screen->GetCostLabel().GetText().CStr(), "3") << "18 still shows a price";
    EXPECT_EQ(screen->GetPlusButton(0).IsVisible(), 0);
    Press(screen, 48);
    EXPECT_EQ(TakeNotice(), "t42181");
    EXPECT_EQ(screen->GetScore(0), 18);
    EXPECT_EQ(screen->GetPointsLeft(), 14);
    // Lowering refunds the price of the point below: 17 -> 3, 15 -> 2.
    Press(screen, 47);
    EXPECT_EQ(screen->GetPointsLeft(), 17);
    Press(screen, 47);
    Press(screen, 47);
    EXPECT_EQ(screen->GetPointsLeft(), 22);
    // Minus at 8 is refused with its message.
    screen->OnEnterPointsButton(&screen->GetPointsButton(3));
    Press(screen, 47);
    EXPECT_EQ(TakeNotice(), "t42180");
    Press(screen, 40);
    // With one point left a score of 14 (price 2) stays and nothing is shown.
    Stats().m_nAbilityPointsLeft = 7;
    auto* small = Open<CQVGuiAbilitiesCharGen>(CQVGuiAbilitiesCharGen::kCreation);
    for (int i = 0; i < 6; ++i)
        Press(small, 48);
    ASSERT_EQ(small->GetScore(0), 14);
    ASSERT_EQ(small->GetPointsLeft(), 1);
    Press(small, 48);
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_EQ(small->GetScore(0), 14);
    EXPECT_EQ(small->GetPointsLeft(), 1);
}
TEST_F(CharGenStepScreens, PointBuyButtonsActOnTheirOwnRowAndAcceptWritesInStatisticsOrder) {
    auto* screen = Open<CQVGuiAbilitiesCharGen>(CQVGuiAbilitiesCharGen::kCreation);
    screen->OnEnterPointsButton(&screen->GetPointsButton(3));  // Wisdom
    // The pointer last entered row 3, but the press goes to the button of row 5. The button has to
    // move the selection to its own row first, or the wrong score would rise.
    screen->GetPlusButton(5).HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetScore(5), 9) << "the Charisma plus raises Charisma";
    EXPECT_EQ(screen->GetScore(3), 8) << "not the Wisdom the pointer passed over";
    EXPECT_EQ(screen->GetSelectedRow(), 5);
    screen->GetMinusButton(5).HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetScore(5), 8);
    // The pad's events act on the selected row.
    screen->OnEnterPointsButton(&screen->GetPointsButton(3));
    Press(screen, 48);
    EXPECT_EQ(screen->GetScore(3), 9);
    Press(screen, 39);
    EXPECT_EQ(TakeNotice(), "t48729") << "points are left";
    // Event 42 fills in the class's recommended scores and overwrites the 9 in row 3. At the point
    // prices they would cost 27 of the 30 points, yet the pool is expected at 0, and with no
    // points left the accept below goes through.
    Press(screen, 42);
    EXPECT_EQ(screen->GetPointsLeft(), 0);
    EXPECT_EQ(screen->GetScore(3), 12) << "recommended Wisdom";
    EXPECT_EQ(screen->GetScore(4), 10) << "recommended Intelligence";
    Press(screen, 39);
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"abilities"});
    // The screen lists Wisdom in row 3 and Intelligence in row 4, while the statistics keep
    // Intelligence first. The 12 of row 3 is therefore expected at index 4 and the 10 of row 4 at
    // index 3.
    const uint8_t expected[6] = {16, 14, 13, 10, 12, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Stats().m_nAbilityScore[i], expected[i]) << i;
    EXPECT_EQ(Stats().m_nAbilityPointsLeft, 0);
}

TEST_F(CharGenStepScreens, PointBuyBackKeepsStatisticsAndLevelUpGivesAPointEveryFourthLevel) {
    auto* screen = Open<CQVGuiAbilitiesCharGen>(CQVGuiAbilitiesCharGen::kCreation);
    Press(screen, 48);
    Press(screen, 40);
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(Stats().m_nAbilityScore[0], 8);
    EXPECT_EQ(Stats().m_nAbilityPointsLeft, 30) << "the pool as the screen found it";
    for (int level : {8, 7}) {
        m_parent->m_lstCalls.clear();
        // Level 8 is divisible by four and gives one point, level 7 gives none. The recording
        // parent only notes the reported scores and leaves the statistics alone, so the second
        // pass starts from 8 again although the first accepted a 9.
        Stats().SetClassLevel(0, static_cast<uint8_t>(level));
        auto* up = Open<CQVGuiAbilitiesCharGen>(CQVGuiAbilitiesCharGen::kLevelUp);
        EXPECT_EQ(up->GetPointsLeft(), level == 8 ? 1 : 0) << level;
        Press(up, 48);
        EXPECT_EQ(up->GetScore(0), level == 8 ? 9 : 8);
        EXPECT_EQ(up->GetMinusButton(0).IsVisible(), level == 8 ? 1 : 0);
        Press(up, 47);
        EXPECT_EQ(up->GetScore(0), 8) << "back to the floor";
        EXPECT_EQ(up->GetMinusButton(0).IsVisible(), 0);
        Press(up, 47);
        EXPECT_EQ(up->GetScore(0), 8) << "never below the floor";
        Press(up, 48);
        Press(up, 39);
        EXPECT_EQ(m_parent->m_lstCalls, (std::vector<std::string>{"scores", "ability level-up"})) << level;
        EXPECT_EQ(m_parent->m_lstScores[0], level == 8 ? 9 : 8);
    }
}

TEST_F(CharGenStepScreens, SkillRanksCostByClassAndStopAtTheirMaximum) {
    Stats().SetINTBase(10);
    auto* screen = Open<CQVGuiSkillsCharGen>(CQVGuiSkillsCharGen::kCreation);
    ASSERT_EQ(screen->GetPointsLeft(), 8) << "four times (10 / 2 - 5 + 2) at level 1";
    for (int i = 0; i < 4; ++i)
        Press(screen, 48);
    EXPECT_EQ(screen->GetRank(0), 4);
    EXPECT_EQ(screen->GetPointsLeft(), 4) << "class skill ranks cost 1";
    EXPECT_EQ(screen->GetPlusButton(0).IsVisible(), 0);
    Press(screen, 48);
    EXPECT_EQ(TakeNotice(), "t42178");
    screen->OnEnterPointsButton(&screen->GetPointsButton(1));
    EXPECT_STREQ(screen->GetCostLabel().GetText().CStr(), "2");
    // Skill 1 is not a class skill: two ranks at 2 points each use up the last 4 points, and 2 is
    // also its limit, where a class skill reaches 4.
    Press(screen, 48);
    Press(screen, 48);
    EXPECT_EQ(screen->GetRank(1), 2);
    EXPECT_EQ(screen->GetPointsLeft(), 0);
    // The open screen keeps its pool in the statistics, so writing 4 here takes effect at once.
    // The refund of 2 makes 6, the next raise leaves 4, and the one after that fails on the rank
    // limit and not for lack of points.
    Stats().m_nSkillPoints = 4;
    Press(screen, 47);
    EXPECT_EQ(screen->GetPointsLeft(), 6);
    Press(screen, 48);
    Press(screen, 48);
    EXPECT_EQ(TakeNotice(), "t42179 max 2") << "the maximum in the text";
    EXPECT_EQ(screen->GetRank(1), 2);
    // One point cannot pay the price of 2 for skill 5. Its rank is still 0, so the refusal is
    // about points and not about the limit.
    Stats().m_nSkillPoints = 1;
    screen->OnEnterPointsButton(&screen->GetPointsButton(5));
    Press(screen, 48);
    Press(screen, 48);
    EXPECT_EQ(TakeNotice(), "t42464");
    Press(screen, 40);
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(Stats().m_nSkillRank[0], 0) << "back clears the creation ranks";
    EXPECT_EQ(Stats().m_nSkillPoints, 0);
}

TEST_F(CharGenStepScreens, SkillRowButtonsActOnTheirOwnRow) {
    Stats().SetINTBase(10);
    auto* screen = Open<CQVGuiSkillsCharGen>(CQVGuiSkillsCharGen::kCreation);
    screen->OnEnterPointsButton(&screen->GetPointsButton(0));
    screen->GetPlusButton(1).HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetRank(1), 1) << "the plus beside the second skill raises it";
    EXPECT_EQ(screen->GetRank(0), 0);
    EXPECT_EQ(screen->GetSelectedRow(), 1);
    screen->GetMinusButton(1).HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetRank(1), 0);
}

TEST_F(CharGenStepScreens, CompanionsAndAutomechsAreRefusedTheirSkills) {
    // The race is set before the screen opens. Row 4 is refused through the companion column,
    // because the creature is not the player character, and rows 7 and 2 through the automech
    // column.
    Stats().m_nRace = 5;
    auto* screen = Open<CQVGuiSkillsCharGen>(CQVGuiSkillsCharGen::kLevelUp);
    EXPECT_EQ(screen->IsPlayerCharacter(), 0) << "no twin: not the player character";
    const struct {
        int row;
        const char* notice;
    } refusals[] = {{4, "t42469"}, {7, "t42471"}, {2, "t42471"}};
    for (const auto& r : refusals) {
        screen->OnEnterPointsButton(&screen->GetPointsButton(r.row));
        Press(screen, 48);
        EXPECT_EQ(TakeNotice(), r.notice) << r.row;
        EXPECT_EQ(screen->GetRank(r.row), 0);
        EXPECT_EQ(screen->IsRestricted(r.row), 1) << r.row;
        EXPECT_EQ(screen->GetPlusButton(r.row).IsVisible(), 0) << r.row;
    }
    EXPECT_EQ(screen->IsRestricted(0), 0);
}

TEST_F(CharGenStepScreens, SkillTablesOfOtherSizesStayInTheirRows) {
    // The screen has to cope with more and with fewer skills than the fixture's eight, so the
    // rules are pointed at another array or given a smaller count. Both values are saved here and
    // put back at the end, before the vector that owns the ten skills goes away.
    CQVSkill* own = g_pRules->m_lstSkills;
    const uint8_t ownCount = g_pRules->m_nNumSkills;
    std::vector<CQVSkill> ten(10);
    for (int skills : {10, 6}) {
        g_pRules->m_lstSkills = skills == 10 ? ten.data() : own;
        g_pRules->m_nNumSkills = static_cast<uint8_t>(skills);
        auto* screen = Open<CQVGuiSkillsCharGen>(CQVGuiSkillsCharGen::kCreation);
        Press(screen, 42);
        // Each row gets a raise and a lowering, whether or not a skill stands behind it; with six
        // skills rows 6 and 7 have none. A notice is cleared in between if one came up.
        for (int row = 0; row < CQVGuiSkillsCharGen::kRows; ++row) {
            screen->OnEnterPointsButton(&screen->GetPointsButton(row));
            Press(screen, 48);
            TakeNotice();
            Press(screen, 47);
        }
        EXPECT_EQ(screen->GetRank(7), 0) << skills;
        Press(screen, 40);
    }
    g_pRules->m_lstSkills = own;
    g_pRules->m_nNumSkills = ownCount;
}

TEST_F(CharGenStepScreens, FeatsTakeTheNormalPassThenTheBonusPassAndCompleteOnce) {
    CQVGuiFeatsCharGen* feats = OpenFeats();
    ASSERT_NE(feats, nullptr);
    EXPECT_EQ(feats->IsBonusPass(), 0);
    EXPECT_EQ(feats->GetPicksLeft(), 1);
    EXPECT_EQ(feats->GetCurrentFeat(), 0) << "the chart's top left";
    // Feat 1 is unavailable because its base 0 is missing, feat 2 because its list value marks it
    // as a bonus feat. That leaves 0 and 3 for the single normal pick.
    EXPECT_EQ(feats->GetState(1), CQVGuiFeatsCharGen::kUnavailable);
    EXPECT_EQ(feats->GetState(2), CQVGuiFeatsCharGen::kUnavailable) << "a bonus feat waits for its pass";
    Press(feats, 39);
    EXPECT_EQ(TakeNotice(), "t48730") << "picks left while feats are available";
    Press(feats, 41);
    EXPECT_EQ(feats->GetChosen(), std::vector<uint16_t>{0});
    EXPECT_EQ(feats->GetState(1), CQVGuiFeatsCharGen::kAvailable) << "the base feat opens its improvement";
    EXPECT_EQ(feats->GetChart().GetRow(0)->GetStatus(1), CQVGuiSkillFlow::kAvailable);
    EXPECT_EQ(feats->GetChart().GetRow(0)->GetStatus(0), CQVGuiSkillFlow::kChosen);
    feats->OnFeatPicked(3);
    EXPECT_EQ(TakeNotice(), "t42530") << "no pick left";
    // Accept stores feat 0 in the statistics and brings up a second feat screen for the bonus
    // pick. From here on the test presses only the new screen that TopFeats returns, and the old
    // pointer serves just for the comparison.
    Press(feats, 39);
    EXPECT_EQ(Stats().HasFeat(0), 1);
    EXPECT_TRUE(m_parent->m_lstCalls.empty()) << "the bonus pass follows";
    CQVGuiFeatsCharGen* bonus = TopFeats();
    ASSERT_NE(bonus, nullptr);
    ASSERT_NE(bonus, feats);
    EXPECT_EQ(bonus->IsBonusPass(), 1);
    EXPECT_EQ(bonus->GetState(2), CQVGuiFeatsCharGen::kAvailable);
    bonus->OnFeatPicked(2);
    Press(bonus, 39);
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"feats"});
    EXPECT_EQ(Stats().HasFeat(2), 1);
}

TEST_F(CharGenStepScreens, RemovingAFeatTakesItsDependantsAndBackClearsEveryFeat) {
    CQVGuiFeatsCharGen* feats = OpenFeats();
    ASSERT_NE(feats, nullptr);
    // AddChosenFeat takes both feats although the level gives one normal pick, which sets up the
    // dependency. Removing 0 then takes 1 along, and the pick count is back at 1.
    feats->AddChosenFeat(0);
    feats->AddChosenFeat(1);
    EXPECT_EQ(feats->GetChosen(), (std::vector<uint16_t>{0, 1}));
    feats->RemoveChosenFeat(0);
    EXPECT_TRUE(feats->GetChosen().empty()) << "1 needs 0";
    EXPECT_EQ(feats->GetPicksLeft(), 1);
    // Feat 3 goes straight into the statistics and not through the screen's own choices, yet going
    // back is expected to clear it too.
    Stats().AddFeat(3);
    Press(feats, 40);
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(Stats().GetFeatCount(), 0) << "granted ones included";
}

TEST_F(CharGenStepScreens, AClassLevelWithoutAFeatCompletesOnceAdded) {
    // The second featgain row gives no normal and no bonus pick at level 2, so the screen reports
    // completion while it is being added. It may no longer be the top panel by then, which is why
    // the pointer is checked before use.
    Stats().SetClassLevel(0, 2);
    CQVGuiFeatsCharGen* feats = OpenFeats();
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"feats"});
    if (feats != nullptr) {
        EXPECT_EQ(feats->GetChart().GetRowCount(), 0);
    }
    // An empty chart answers no feat and looks none up.
    CQVGuiSkillFlowChart empty;
    EXPECT_EQ(empty.HandleInput(50), -1);
}

// No twin: not the player character; no power to learn: an empty chart,
// whose no-power id is looked up nowhere, and a screen that still shows.
TEST_F(CharGenStepScreens, PowersWithoutTwinOrPicksShowAnEmptyChartAndAcceptAtOnce) {
    // This constructor takes no mode, so the Open helper cannot build the screen and its steps are
    // repeated here.
    auto* powers = new CQVGuiPowersLevelUp(Manager(), m_creature.get());
    EXPECT_EQ(powers->GetUnfoundTagCount(), 0);
    powers->SetParent(m_parent);
    Manager()->AddPanel(powers, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
    EXPECT_EQ(Manager()->GetTopModalPanel(), powers);
    EXPECT_EQ(powers->IsPlayerCharacter(), 0);
    EXPECT_EQ(powers->GetChart().GetRowCount(), 0);
    EXPECT_EQ(powers->GetCurrentPower(), CQVGuiPowersLevelUp::kNoPower);
    // A pick and the four moves have to pass without a notice when there is no node to act on.
    for (int event : {41, 47, 48, 49, 50})
        Press(powers, event);
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_EQ(powers->GetPicksLeft(), 0);
    Press(powers, 39);
    EXPECT_EQ(m_parent->m_lstCalls, std::vector<std::string>{"powers"});
}

TEST_F(CharGenStepScreens, InfoBoxShowsAtMostTwentyEntriesAndCallsBackOnOk) {
    CQVGuiSkillInfoBox* box = Gui()->m_pSkillInfoBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetUnfoundTagCount(), 0);
    // With 25 ids against a limit of 20, the last five must be missing from both the shown count
    // and the list.
    std::vector<int> ids(25);
    for (int i = 0; i < 25; ++i)
        ids[static_cast<size_t>(i)] = i;
    box->SetSkillList(ids.data(), 25, 0);
    EXPECT_EQ(box->GetShownCount(), 20);
    EXPECT_EQ(box->GetList().GetNumControls(), 20);
    // The static counter outlives the test and is reset by hand, so a repeated run in the same
    // process starts at 0 again. The callback captures nothing and reaches the counter through the
    // target pointer.
    static int calls = 0;
    calls = 0;
    box->SetCallback(&calls, [](void* target, CQVGuiControl*) { ++*static_cast<int*>(target); });
    Manager()->AddPanel(box, CQVGuiManager::kAddModal, 0);
    box->GetOkButton().HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(Manager()->GetTopModalPanel(), box);
}

}  // namespace
