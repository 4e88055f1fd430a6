#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CItemRepository.h"
#include "CQVGuiInGameMap.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "ConsoleCheats.h"
#include "GetCheatsTurnedOn.h"
#include "ConsoleFunc.h"
#include "ConsoleServices.h"
#include "GffWriter.h"
#include "ItemWorld.h"
#include "WinMain.h"

namespace {

using qeltest::TwoDATable;

std::string ItemTemplate(const char* tag) {
    return qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, itemtest::kMedpac, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
    });
}

std::map<std::string, std::string> Templates() {
    std::map<std::string, std::string> files;
    for (const char* name : {"g_i_medeqpmnt02", "g_i_amkrepeqp002", "ptar_vornarmor", "demo_item"})
        files[std::string(name) + ".uti"] = ItemTemplate(name);
    return files;
}

// Skills 0 to 7, as the skill commands address them; 1000 experience a
// level.
std::map<std::string, TwoDATable> Rules() {
    TwoDATable skills;
    skills.columns = {"Name", "KeyAbility", "Untrained", "ArmorCheckPenalty"};
    for (int i = 0; i < 8; ++i) {
        skills.rowLabels.push_back(std::to_string(i));
        skills.cells.push_back({"1", "INT", "1", "0"});
    }
    TwoDATable xp;
    xp.columns = {"XP"};
    for (int level = 0; level <= 50; ++level) {
        xp.rowLabels.push_back(std::to_string(level));
        xp.cells.push_back({std::to_string(level * 1000)});
    }
    return {{"Skills", skills}, {"EXPTABLE", xp}};
}

// The application manager with its real client over a creature sandbox's
// server: the player (player id 0) controls a creature standing in the
// sandbox's area, and the client knows it as its player creature.
class ConsoleCheatsTest : public testing::Test {
protected:
    void SetUp() override {
        g_pAppManager = new CAppManager();
        g_pAppManager->m_pServer = m_world.sandbox->Server();
        m_creature = m_world.sandbox->NewCreature(m_world.sandbox->Area(), 1.0f, 1.0f);
        m_world.sandbox->MakePlayer(m_creature->m_idSelf)->m_nPlayerID = 0;
        g_pAppManager->m_pClient->m_pcInternal->m_oidPlayerCreature = m_creature->m_idSelf | 0x80000000u;
        Cheats("1");
    }
    void TearDown() override {
        g_pAppManager->m_pServer = nullptr;
        delete g_pAppManager;
        g_pAppManager = nullptr;
    }

    void Cheats(const char* value) {
        g_pQelBase->m_pcIni->WriteIniEntry(CQelString(value), kSettingsIniName, "Game Options", "EnableCheats");
    }
    // Types the command line as the console interpreter hands it over.
    void Run(const char* name, std::string text = "") {
        funcholderbase* holder = FindConCallBack(name);
        ASSERT_NE(holder, nullptr) << name;
        holder->Engage(text.data());
    }
    CQVSCreatureStats* Stats() { return m_creature->m_pStats; }
    CQVPartyTable& Party() { return m_world.sandbox->PartyTable(); }
    // Items the player creature carries with that tag, stacks counted.
    uint32_t Carried(const char* tag) {
        uint32_t count = 0;
        CItemRepository* list = m_creature->GetItemRepository(1);
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i) {
            CQVSItem* item = list->ItemListGetItem(i);
            if (item != nullptr && item->m_sTag == CQelString(tag))
                count += item->m_nStackSize;
        }
        return count;
    }

    itemtest::ItemWorld m_world{-1, Templates(), Rules()};
    CQVSCreature* m_creature = nullptr;
};

// The gate: 1 enables the commands; any other non-zero value blocks them
// but still marks the game; without the key or without a game nothing is
// enabled or marked.
TEST_F(ConsoleCheatsTest, OnlyOneEnablesAndAnyNonZeroMarksTheGame) {
    const struct {
        const char* setting;
        int enabled;
        int marked;
    } rows[] = {{"1", 1, 1}, {"2", 0, 1}, {"-1", 0, 1}, {"0", 0, 0}, {"", 0, 0}};
    for (const auto& row : rows) {
        Party().m_bCheatUsed = 0;
        Stats()->SetSkillRank(2, 0);
        Cheats(row.setting);
        Run("setstealth", "12");
        EXPECT_EQ(Stats()->GetSkillRank(2, nullptr, 1), row.enabled ? 12 : 0) << row.setting;
        EXPECT_EQ(Party().m_bCheatUsed, row.marked) << row.setting;
    }
    Cheats("1");
    Party().m_bCheatUsed = 0;
    CServerQelApp* server = g_pAppManager->m_pServer;
    g_pAppManager->m_pServer = nullptr;
    EXPECT_EQ(GetCheatsTurnedOn(), 0);
    g_pAppManager->m_pServer = server;
    EXPECT_EQ(Party().m_bCheatUsed, 0);
    EXPECT_EQ(GetCheatsTurnedOn(), 1);
    EXPECT_EQ(Party().m_bCheatUsed, 1);
}

// Skills and abilities are kept within 0 and 99.
TEST_F(ConsoleCheatsTest, SkillsAndAbilitiesAreKeptWithinZeroAndNinetyNine) {
    const struct {
        const char* text;
        int value;
    } rows[] = {{"250", 99}, {"-4", 0}, {"12", 12}, {"", 0}, {"99999999999999999999", 99}};
    for (const auto& row : rows) {
        Run("setstealth", row.text);
        EXPECT_EQ(Stats()->GetSkillRank(2, nullptr, 1), row.value) << row.text;
    }
    Run("settreatinjury", "7");
    EXPECT_EQ(Stats()->GetSkillRank(7, nullptr, 1), 7);
    Run("setstrength", "250");
    EXPECT_EQ(Stats()->m_nStrengthBase, 99);
    Run("setcharisma", "-3");
    EXPECT_EQ(Stats()->m_nCharismaBase, 0);
}

// Credits: at least 99 for any positive number, nothing otherwise, and the
// sum never wraps.
TEST_F(ConsoleCheatsTest, CreditsGiveAtLeastNinetyNineAndSaturate) {
    const struct {
        const char* text;
        int32_t before;
        int32_t after;
    } rows[] = {{"5", 10, 109}, {"500", 0, 500}, {"0", 7, 7}, {"-20", 7, 7}, {"", 7, 7},
                {"2147483647", 5, 999999999}};
    for (const auto& row : rows) {
        m_creature->SetGold(row.before);
        Run("givecredits", row.text);
        EXPECT_EQ(m_creature->GetGold(), row.after) << row.text;
    }
    Cheats("0");
    m_creature->SetGold(0);
    Run("givecredits", "500");
    EXPECT_EQ(m_creature->GetGold(), 0);
}

// Counted gifts: 99 without a number or from 100 on, none for a negative
// number; giveitem and warp take a resource name as their first word only.
TEST_F(ConsoleCheatsTest, GiftsAreCountedAndNamesMustBeResourceNames) {
    const struct {
        const char* text;
        uint32_t count;
    } rows[] = {{"", 99}, {"-3", 0}, {"150", 99}, {"4", 4}};
    for (const auto& row : rows) {
        const uint32_t before = Carried("g_i_medeqpmnt02");
        Run("givemed", row.text);
        EXPECT_EQ(Carried("g_i_medeqpmnt02") - before, row.count) << row.text;
    }
    Run("givevornarmour");
    EXPECT_EQ(Carried("ptar_vornarmor"), 1u);

    const struct {
        std::string text;
        uint32_t count;
    } items[] = {{"demo_item and more", 1},
                 {"DEMO_ITEM", 1},
                 {"../demo_item", 0},
                 {"demo_item_is_too_long", 0},
                 {std::string(300, 'a'), 0},
                 {"", 0}};
    for (const auto& row : items) {
        const uint32_t before = Carried("demo_item");
        Run("giveitem", row.text);
        EXPECT_EQ(Carried("demo_item") - before, row.count) << row.text;
    }

    CServerQelAppInternal* server = m_world.sandbox->Internal();
    for (const std::string& bad : {std::string("../x"), std::string("a\\b"), std::string(300, 'm'), std::string()}) {
        Run("warp", bad);
        EXPECT_EQ(server->m_bMoveToModulePending, 0) << bad;
    }
    Run("warp", "end_m01aa rest");
    EXPECT_EQ(server->m_bMoveToModulePending, 1);
    EXPECT_STREQ(server->m_sMoveToModuleName.CStr(), "end_m01aa");
}

// Alignment moves by the number kept within -100 and 100; the dark path
// moves it down.
TEST_F(ConsoleCheatsTest, AlignmentStepsAreKeptWithinAHundred) {
    Stats()->m_nGoodEvil = 100;
    Run("adddarkpath", "150");
    EXPECT_EQ(Stats()->m_nGoodEvil, 0);
    Run("addlightpath", "30");
    EXPECT_EQ(Stats()->m_nGoodEvil, 30);
    Run("adddarkpath", "-2147483648");
    EXPECT_EQ(Stats()->m_nGoodEvil, 100);
}

// The switches flip on every call while cheats are on, and only then.
TEST_F(ConsoleCheatsTest, SwitchesToggle) {
    CClientOptions* options = g_pAppManager->m_pClient->GetClientOptions();
    const int fog = g_bShowFogOfWar;
    Run("turbo");
    Run("infiniteuses");
    Run("revealmap");
    EXPECT_EQ(options->m_bTurbo, 1);
    EXPECT_EQ(options->m_bInfiniteUses, 1);
    EXPECT_EQ(g_bShowFogOfWar, !fog);
    Run("turbo");
    EXPECT_EQ(options->m_bTurbo, 0);
    Cheats("2");
    Run("infiniteuses");
    Run("revealmap");
    EXPECT_EQ(options->m_bInfiniteUses, 1);
    EXPECT_EQ(g_bShowFogOfWar, !fog);
    g_bShowFogOfWar = fog;
    options->m_bInfiniteUses = 0;
}

// The party gains what the next level needs, except at level 20, or at
// level 15 for a character without a Psi-using class.
TEST_F(ConsoleCheatsTest, AddLevelStopsAtTwentyOrAtFifteenWithoutPsi) {
    ASSERT_EQ(Stats()->GetIsTarn(), 0);
    const struct {
        uint8_t level;
        int32_t gained;
    } rows[] = {{5, 5000}, {14, 14000}, {15, 0}, {20, 0}};
    for (const auto& row : rows) {
        Stats()->SetClassLevel(0, row.level);
        ASSERT_EQ(Stats()->GetLevel(0), row.level);
        const int32_t before = Party().m_nExperiencePool;
        Run("addlevel");
        EXPECT_EQ(Party().m_nExperiencePool - before, row.gained) << int(row.level);
    }
}

std::vector<std::string> gPosts;

// "whereami" posts the player creature's position on the screen.
TEST_F(ConsoleCheatsTest, WhereAmIPostsThePosition) {
    const ConsoleServices saved = g_ConsoleServices;
    g_ConsoleServices.PostString = [](const char* text, int column, int row, float seconds) {
        char where[64];
        std::snprintf(where, sizeof(where), " @%d,%d %.0fs", column, row, static_cast<double>(seconds));
        gPosts.push_back(std::string(text) + where);
    };
    m_creature->m_vPosition = Vector(1.5f, -2.25f, 0.0f);
    Run("whereami");
    g_ConsoleServices = saved;
    ASSERT_FALSE(gPosts.empty());
    EXPECT_EQ(gPosts.back(), "Position: (1.50, -2.25, 0.00) @3,4 10s");
}

// Every command of the table is registered under its name.
TEST(ConsoleCheatsTable, EveryCommandIsRegistered) {
    InstallConsoleCheats();
    for (const char* name :
         {"heal", "setcomputeruse", "setdemolitions", "setstealth", "setawareness", "setpersuade", "setrepair",
          "setsecurity", "settreatinjury", "setstrength", "setdexterity", "setconstitution", "setintelligence",
          "setwisdom", "setcharisma", "addexp", "turbo", "invulnerability", "restartminigame", "bright",
          "addlightpath", "adddarkpath", "revealmap", "givecredits", "giveitem", "givemed", "giverepair",
          "givecomspikes", "givesecspikes", "givevornarmour", "warp", "infiniteuses", "whereami", "addlevel",
          "dancedancetolvak"})
        EXPECT_NE(FindConCallBack(name), nullptr) << name;
    // Without a game every command does nothing.
    for (const char* name : {"heal", "givemed", "warp", "addlevel", "whereami", "bright", "turbo"}) {
        std::string text = "5";
        FindConCallBack(name)->Engage(text.data());
    }
}

}  // namespace
