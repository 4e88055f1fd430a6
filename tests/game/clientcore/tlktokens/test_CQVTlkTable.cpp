/*
 * Checks how the talk table replaces tokens such as <HOUR> in a text. The fixture writes a talk
 * file, a token table and small rule tables to disk, opens them, and points the table's service
 * hooks at objects of this file. A test then sets the clock, the current object, the flags or the
 * globals and compares what Expand returns. When a hook is taken away, the tokens that need it
 * give "<UNRECOGNIZED TOKEN>".
 */
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <utility>
#include <vector>

#include "../../../libsource/qelresman/test_CQelResManFixture.h"
#include "CGameObject.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCModule.h"
#include "CQVGlobalVariableTable.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVTlkTable.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"

namespace {

// A fresh module for every test (modules are not copied).
std::unique_ptr<CQVCModule> g_module;
CQVPartyTable g_party;
// Unlike g_module and g_reversed, this table is not reset by SetUp, so a variable declared in one
// test stays declared for later ones.
CQVGlobalVariableTable g_globals;
int g_reversed = 0;

// Owns the talk table under test. SetUp writes the files and connects the hooks, and Expand is the
// way the tests run a text through the table.
class CQVTlkTableTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        // Has to come first, since the resource manager used below belongs to the base fixture.
        qeltest::ResManTest::SetUp();
        qeltest::TlkFile file;
        // One more than the highest reference used, 48728. References without a text of their own
        // stay empty.
        file.entries.resize(48729, qeltest::TlkEntry("", "", 0.0f, 0));
        // The blanks around "  good  " and " Soldier " are deliberate: the tests expect "good" and
        // "Soldier", so the expansion has to trim them.
        const std::pair<int, const char*> texts[] = {
            {0, "unknown"},      {10, "night"},         {11, "morning"},    {12, "afternoon"},
            {13, "evening"},     {20, "  good  "},      {21, "neutral"},    {22, "evil"},
            {30, "nobody"},      {40, "Marsh Folk"},    {41, "marsh folk"}, {42, "Marsh folk"},
            {43, " Soldier "},   {44, "soldier"},       {48725, "left"},    {48726, "right"},
            {48727, "wheel up"}, {48728, "wheel down"},
        };
        for (const auto& [ref, text] : texts) {
            file.entries[ref] = qeltest::TlkEntry(text);
        }
        Write("dialog.tlk", qeltest::WriteTlk(file));
        qeltest::TwoDATable tokens;
        // Kind selects how a token is expanded, and the use of the other cells depends on it. Last
        // is the reference of the fallback text for FIRSTNAME (30, "nobody"), the button for the
        // MOUSE tokens and the character code for CHAR (65, "A"). V0 onwards are the references to
        // choose from, as in TIMEOFDAY, where V0 = 10 is "night".
        tokens.columns = {"Token", "Kind", "Last", "V0", "V1", "V2", "V3"};
        tokens.cells = {
            {"HOUR", "16"},
            {"TIMEOFDAY", "18", "0", "10", "11", "12", "13"},
            {"GOODEVIL", "14", "30", "20", "21", "22"},
            {"MOUSE0", "26", "0"},
            {"MOUSE1", "26", "1"},
            {"MOUSE3", "26", "3"},
            {"MOUSE5", "26", "5"},
            {"BOUNTY", "27"},
            {"FIRSTNAME", "3", "30"},
            {"LEVEL", "10", "30"},
            {"IF", "19"},
            {"ENDIF", "22"},
            {"CHAR", "24", "65"},
            {"YEAR", "15"},
            {"MONTH", "17"},
            {"UNUSED", "13"},
            {"RACE", "5", "30"},
            {"RACELOWER", "6", "30"},
            {"RACENAME", "7", "30"},
            {"CLASS", "8", "30"},
            {"CLASSLOWER", "9", "30"},
        };
        for (size_t i = 0; i < tokens.cells.size(); ++i) {
            tokens.rowLabels.push_back(std::to_string(i));
        }
        Write("override/stringtokens.2da", qeltest::WriteTwoDAText(tokens));
        // Rule tables for the race and class tokens.
        auto oneRow = [](std::vector<std::string> columns, std::vector<std::string> cells) {
            // The only row is number 0, so race 1 and class 255 have no record, which the race and
            // class test depends on.
            qeltest::TwoDATable table;
            table.columns = std::move(columns);
            table.rowLabels = {"0"};
            table.cells = {std::move(cells)};
            return qeltest::WriteTwoDAText(table);
        };
        Write("override/racialtypes.2da",
              oneRow({"Name", "ConverName", "ConverNameLower"}, {"42", "40", "41"}));
        Write("override/classes.2da", oneRow({"Name", "Lower"}, {"43", "44"}));
        // Added once all the tables are written, so the directory is complete when the manager
        // takes it in.
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
        ASSERT_EQ(m_table.OpenFile(CQelString("HD0:dialog")), 1);
        // The hooks read the globals at each call, so a test may change or replace them after
        // SetUp.
        m_table.m_cServices.GetModule = [] { return g_module.get(); };
        m_table.m_cServices.GetPartyTable = [] { return &g_party; };
        m_table.m_cServices.GetGlobalVariableTable = [] { return &g_globals; };
        m_table.m_cServices.GetReverseMouseButtons = [] { return g_reversed; };
        g_module = std::make_unique<CQVCModule>();
        g_party.m_sPCName = "Ana Vey";
        g_reversed = 0;
    }

    // ParseStr rewrites its argument in place, so the text is copied into a string first.
    std::string Expand(const char* text) {
        CQelString value(text);
        m_table.ParseStr(value);
        return value.CStr();
    }

    CQVTlkTable m_table;
};

TEST_F(CQVTlkTableTest, ModuleClockTokens) {
    g_module->m_nDawnHour = 6;
    g_module->m_nDuskHour = 17;
    struct Case {
        uint8_t hour;
        const char* hour12;
        const char* timeOfDay;
    };
    // Hours 0 and 12 both show "12", and 13 shows "1". With dawn at 6 and dusk at 17, morning
    // begins at the dawn hour itself, 14 is already evening, and the dusk hour still counts as
    // evening, with night starting at 18.
    const Case cases[] = {
        {0, "12", "night"},      {1, "1", "night"},       {5, "5", "night"},      {6, "6", "morning"},
        {10, "10", "afternoon"}, {12, "12", "afternoon"}, {13, "1", "afternoon"}, {14, "2", "evening"},
        {17, "5", "evening"},    {18, "6", "night"},      {23, "11", "night"},
    };
    for (const Case& c : cases) {
        g_module->m_nCurrentHour = c.hour;
        EXPECT_EQ(Expand("<HOUR>"), c.hour12) << int(c.hour);
        EXPECT_EQ(Expand("<TIMEOFDAY>"), c.timeOfDay) << int(c.hour);
    }
    g_module->m_nCurrentYear = 3956;
    g_module->m_nCurrentMonth = 7;
    EXPECT_EQ(Expand("<YEAR>/<MONTH>"), "3956/7");
    // Without a module there is no clock to read, and the token is reported rather than given a
    // default hour.
    m_table.m_cServices.GetModule = nullptr;
    EXPECT_EQ(Expand("<HOUR>"), "<UNRECOGNIZED TOKEN>");
}

// A client twin of a kind without statistics.
class PlainTwin : public CQVCObject {
public:
    explicit PlainTwin(uint8_t type) : CQVCObject(type) {}
    void AIUpdate() override {}
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
};

TEST_F(CQVTlkTableTest, CreatureTokensNeedAClientCreatureWithStatistics) {
    // A plain game object and not a client twin, so it must give "NO OBJECT" and not the fallback
    // text.
    CGameObject serverObject(9);
    PlainTwin door(10);
    CQVCCreature bare;
    // A creature whose statistics are gone (replayed data).
    delete bare.m_pStats;
    // Cleared after the delete so that neither the table nor the destructor meets a dangling
    // pointer.
    bare.m_pStats = nullptr;
    CQVCCreature creature;
    // The creature's own statistics.
    CQVCCreatureStats& stats = *creature.m_pStats;
    stats.m_nClassLevel[0] = 4;
    struct Case {
        CGameObject* object;
        const char* firstName;
        const char* level;
    };
    // Each way of failing has its own result: no object or a client twin that is no creature gives
    // the fallback text 30, a server object "NO OBJECT", and a creature without statistics "NO
    // STATS". "Ana" is the first word of the party's player name "Ana Vey".
    const Case cases[] = {
        {nullptr, "nobody", "nobody"}, {&serverObject, "NO OBJECT", "NO OBJECT"},
        {&door, "nobody", "nobody"},   {&bare, "NO STATS", "NO STATS"},
        {&creature, "Ana", "4"},
    };
    for (const Case& c : cases) {
        m_table.m_pCurrentObject = c.object;
        // Set again for each case, so a change made by one expansion cannot hide in the next.
        m_table.m_nGender = CTlkTable::GENDER_FEMALE;
        EXPECT_EQ(Expand("<FIRSTNAME>"), c.firstName);
        EXPECT_EQ(Expand("<LEVEL>"), c.level);
        // The fetches made for these tokens do not change the fetch gender.
        EXPECT_EQ(m_table.m_nGender, CTlkTable::GENDER_FEMALE);
    }
    stats.m_nGender = 1;
    EXPECT_EQ(m_table.GetObjectGender(), 1);
    // Only a gender of 1 is passed on; 2 becomes 0, as does an object without statistics.
    stats.m_nGender = 2;
    EXPECT_EQ(m_table.GetObjectGender(), 0);
    m_table.m_pCurrentObject = &door;
    EXPECT_EQ(m_table.GetObjectGender(), 0);
}

TEST_F(CQVTlkTableTest, GoodEvilPicksOneOfThreeTexts) {
    CQVCCreature creature;
    // The creature's own statistics.
    CQVCCreatureStats& stats = *creature.m_pStats;
    m_table.m_pCurrentObject = &creature;
    // The values sit on both sides of each limit: evil up to 40, neutral from 41 to 59, good from
    // 60.
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "evil"}, {40, "evil"}, {41, "neutral"}, {59, "neutral"}, {60, "good"}, {100, "good"},
    };
    for (const auto& [goodEvil, text] : cases) {
        stats.m_nGoodEvil = goodEvil;
        EXPECT_EQ(Expand("<GOODEVIL>"), text) << goodEvil;
    }
}

TEST_F(CQVTlkTableTest, MouseButtonsFollowTheReverseOption) {
    struct Case {
        int reversed;
        const char* token;
        const char* text;
    };
    // Reversing swaps left with right and also turns wheel up into wheel down. Button 5 has no
    // name and falls back to text 0, "unknown".
    const Case cases[] = {
        {0, "<MOUSE0>", "right"},   {0, "<MOUSE1>", "left"},  {0, "<MOUSE3>", "wheel up"},
        {1, "<MOUSE0>", "left"},    {1, "<MOUSE1>", "right"}, {1, "<MOUSE3>", "wheel down"},
        {0, "<MOUSE5>", "unknown"},
    };
    for (const Case& c : cases) {
        g_reversed = c.reversed;
        EXPECT_EQ(Expand(c.token), c.text) << c.reversed << c.token;
    }
}

TEST_F(CQVTlkTableTest, BountyIsTheGlobalNumberTimesFiveHundred) {
    // A variable that was never declared counts as 0, unlike a missing table, which makes the
    // token unrecognized.
    EXPECT_EQ(Expand("<BOUNTY>"), "0");
    g_globals.Declare("300OXL_Bounty", CQVGlobalVariableTable::TYPE_NUMBER);
    // A negative number keeps its sign, and 127 * 500 = 63500 would not fit a signed 16-bit
    // product.
    const std::pair<char, const char*> cases[] = {{7, "3500"}, {-2, "-1000"}, {127, "63500"}};
    for (const auto& [number, text] : cases) {
        g_globals.SetValueNumber(CQelString("300OXL_Bounty"), number);
        EXPECT_EQ(Expand("<BOUNTY>"), text);
    }
    m_table.m_cServices.GetGlobalVariableTable = nullptr;
    EXPECT_EQ(Expand("<BOUNTY>"), "<UNRECOGNIZED TOKEN>");
}

TEST_F(CQVTlkTableTest, ConditionalPassagesAndSimpleKinds) {
    CQVCCreature creature;
    CQVCCreatureStats& stats = *creature.m_pStats;
    stats.m_nClassLevel[0] = 9;
    m_table.m_pCurrentObject = &creature;
    // With flag 1 the plain text between IF and ENDIF is dropped, but the token inside is still
    // expanded, leaving "a" + "9" + "d". With flag 0 the whole passage stays.
    const char* passage = "a<IF> b <LEVEL> c<ENDIF>d";
    m_table.m_nFlags = 1;
    EXPECT_EQ(Expand(passage), "a9d");
    m_table.m_nFlags = 0;
    EXPECT_EQ(Expand(passage), "a b 9 cd");
    EXPECT_EQ(Expand("<CHAR><UNUSED>"), "A<UNRECOGNIZED TOKEN>");
}

TEST_F(CQVTlkTableTest, RaceAndClassTokensReadTheRuleRecords) {
    // Built here because the race and class tables are only available once SetUp has added their
    // directory.
    CQVRules rules;
    g_pRules = &rules;
    g_pTlkTable = &m_table;
    CQVCCreature creature;
    // The creature's own statistics.
    CQVCCreatureStats& stats = *creature.m_pStats;
    m_table.m_pCurrentObject = &creature;
    const char* text = "<RACE>/<RACELOWER>/<RACENAME>/<CLASS>/<CLASSLOWER>";
    struct Case {
        uint16_t race;
        const char* subRace;
        uint8_t cls;
        const char* expanded;
    };
    // A sub-race replaces RACENAME alone. Race 1 has no record, so RACENAME becomes empty while
    // the other tokens are reported as unrecognized.
    const Case cases[] = {
        {0, "", 0, "Marsh Folk/marsh folk/Marsh folk/Soldier/soldier"},
        {0, "Reed clan", 0, "Marsh Folk/marsh folk/Reed clan/Soldier/soldier"},
        {1, "", 255, "<UNRECOGNIZED TOKEN>/<UNRECOGNIZED TOKEN>//<UNRECOGNIZED TOKEN>/<UNRECOGNIZED TOKEN>"},
    };
    for (const Case& c : cases) {
        stats.m_nRace = c.race;
        stats.m_sSubRace = c.subRace;
        stats.m_nClass[0] = c.cls;
        m_table.m_nGender = CTlkTable::GENDER_FEMALE;
        EXPECT_EQ(Expand(text), c.expanded) << c.race << c.subRace << int(c.cls);
        EXPECT_EQ(m_table.m_nGender, CTlkTable::GENDER_FEMALE);
    }
    // Both globals point at objects that end with this test, so they must not outlast it.
    g_pTlkTable = nullptr;
    g_pRules = nullptr;
}

}  // namespace
