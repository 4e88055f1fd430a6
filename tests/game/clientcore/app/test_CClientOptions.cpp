/*
 * Checks how the client's options pass between the settings file, the option record and the
 * renderer's globals. Most cases write or reuse a settings file, load or change a CClientOptions,
 * then compare its fields, the globals it sets and the bytes it saves. The file tests need a
 * running server world, because movie names are looked up in the rules' movies table. The reader
 * and setter tests work on a bare record. Several settings live in globals and statics that
 * outlast a test, so the tests set them first and put some of them back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CQVGlobalVariableTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "GLRender.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"
#include "PVXPaths.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"

namespace {

// A file that can't be opened gives an empty string rather than an error, so a caller that needs
// the file to exist must check for that itself.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // load on the next line sees the whole file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string SettingsPath() {
    std::string path;
    EXPECT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, path));
    return path;
}

// The movies table: "intro" row 0, "ending" row 1, then fillers up to row
// 89, whose last two rows are past the 88 flags the options keep.
std::string MoviesTable() {
    qeltest::TwoDATable table;
    table.columns = {"Description"};
    for (int row = 0; row < 90; ++row) {
        // The number in a filler's label is its row, so a flag's place follows from the name:
        // movie87 is byte 87 / 8 = 10, bit 87 % 8 = 7.
        table.rowLabels.push_back(row == 0 ? "intro" : row == 1 ? "ending" : "movie" + std::to_string(row));
        table.cells.push_back({"x"});
    }
    return qeltest::WriteTwoDAText(table);
}

// A started server over a game-data folder with the movies table, and the
// settings file in the isolated user folder. Each test sets the settings
// file it needs before it makes its options.
class ClientOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        CClientOptions::s_nGpuQualityLevel = 1;
        g_useSteamCloud = 0;
        m_world = std::make_unique<qeltest::ServerWorld>("OPTTEST", qeltest::SurfaceMaterialRows{},
                                                         [](const qeltest::TempDir& data) {
                                                             data.WriteFile("movies.2da", MoviesTable());
                                                         });
        // Movie names resolve to rows through this table, so a failed load stops the test here
        // instead of showing up later as flags that don't change.
        ASSERT_EQ(g_pRules->m_p2DArrays->Load2DArrays_Movies(), 1);
        m_path = SettingsPath();
    }
    void TearDown() override {
        m_world.reset();
        // The level is static and would otherwise carry over into whichever test runs next.
        CClientOptions::s_nGpuQualityLevel = -1;
    }

    std::unique_ptr<qeltest::ServerWorld> m_world;
    std::string m_path;
};

// Only "Difficulty Level=3" in the file: 3, every other option its default,
// and the save writes every key, in order, as the golden file holds them.
TEST_F(ClientOptionsTest, LoadsOneKeyOverTheDefaultsAndSavesTheGoldenFile) {
    WriteBytes(m_path, "[Game Options]\nDifficulty Level=3\n");
    // This record is never loaded, so it supplies the expected default flag words without spelling
    // them out.
    CClientOptions defaults;
    CClientOptions options;
    EXPECT_EQ(options.LoadOptions(0), 1);
    EXPECT_EQ(options.m_nDifficultyLevel, 3);
    defaults.m_nDifficultyLevel = 3;
    EXPECT_EQ(options.m_nGameplayFlags, defaults.m_nGameplayFlags);
    EXPECT_EQ(options.m_nFeedbackFlags, defaults.m_nFeedbackFlags);
    EXPECT_EQ(options.m_nGeneralFlags, defaults.m_nGeneralFlags);
    EXPECT_EQ(options.m_nBrightness, 57);
    EXPECT_EQ(options.m_nShadows, 1);
    EXPECT_EQ(options.m_nAntiAlias, 4);
    EXPECT_EQ(options.m_nMouseSensitivity, 44);
    EXPECT_EQ(options.m_nMusicVolume, 85);
    EXPECT_EQ(options.GetCameraKeyboardDeceleration(), 2000.0f);
    // Comparing with a default record can't notice a changed default, since both sides would move
    // together. The literal pins the bits themselves.
    EXPECT_EQ(options.m_nFeedbackFlags, 0x154BEu);

    EXPECT_EQ(options.SaveOptions(), 1);
    const std::string golden = ReadBytes(std::string(QEL_CLIENTAPP_GOLDEN) + "/difficulty3.ini");
    // ReadBytes returns an empty string for a missing golden file, so this separates a missing
    // golden from a save that differs.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadBytes(m_path), golden);
    // Nothing is left beside the file.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_path).parent_path())) {
        // rfind with position 0 matches only at the start of the name, so a leftover such as
        // "qvmirel2.ini.tmp" would count as a second file.
        files += entry.path().filename().string().rfind("qvmirel2.ini", 0) == 0;
    }
    EXPECT_EQ(files, 1);

    // What was saved loads back to the same record.
    CClientOptions again;
    again.LoadOptions(1);
    EXPECT_EQ(again.m_nDifficultyLevel, 3);
    EXPECT_EQ(again.m_nFeedbackFlags, options.m_nFeedbackFlags);
    EXPECT_EQ(again.m_nGameplayFlags, options.m_nGameplayFlags);
    EXPECT_EQ(again.GetCameraKeyboardDPS(), 200.0f);
}

// Present keys count even when empty (as 0); values are stored as read in
// the bits that fit; hostile numbers stay defined.
TEST_F(ClientOptionsTest, PresentKeysApplyAndHostileValuesStayDefined) {
    WriteBytes(m_path,
               "[Graphics Options]\nShadows=\nGrass=0\nAnti Aliasing=258\nV-Sync=7\nBrightness=200\n"
               "[Game Options]\nUse Small Fonts=2\nMouse Sensitivity=250\nCombat Movement=2\n"
               "Difficulty Level=99999999999999999999\nKeyboard Camera DPS=nan\n"
               "Keyboard Camera Acceleration=1e999\nAppearanceType=65537\nEnableCheats=1\n"
               "[Movies Shown]\nMovie 0=5\nMovie10=-1\nMovie11=9\n");
    CClientOptions options;
    options.LoadOptions(0);
    EXPECT_EQ(options.m_nShadows, 0);
    EXPECT_EQ(enableshadows, 0);
    EXPECT_EQ(enablegrass, 0);
    // 258 is 256 + 2, and the low byte keeps 2. The appearance below goes the same way: 65537 is
    // 65536 + 1 and leaves 1.
    EXPECT_EQ(options.m_nAntiAlias, 2);
    EXPECT_EQ(g_nAliasingMode, 2);
    // The record keeps the 7 as read, while the renderer's switch just becomes true.
    EXPECT_EQ(options.m_nVSync, 7);
    EXPECT_TRUE(GLRender::cm_bVSync);
    // Small fonts treat 2 as chosen, unlike Combat Movement below, where 2 has a clear low bit and
    // the flag ends up 0.
    EXPECT_EQ(options.m_nFontSize, 1);
    EXPECT_EQ(options.GetFeedbackFlag(CClientOptions::FEEDBACK_SMALL_FONTS), 1);
    EXPECT_EQ(options.GetGameplayFlag(CClientOptions::GAMEPLAY_COMBAT_MOVEMENT), 0);
    // The number is too big for 64 bits. INT_MAX and -1 both end in 0xFF, so the expected byte
    // doesn't tell which of them the reader arrived at.
    EXPECT_EQ(options.m_nDifficultyLevel, 0xFF);
    // Neither nan nor 1e999, which is beyond float and double range, may reach the camera's
    // arithmetic; both read as 0.
    EXPECT_EQ(options.GetCameraKeyboardDPS(), 0.0f);
    EXPECT_EQ(options.GetCameraKeyboardAcceleration(), 0.0f);
    EXPECT_EQ(options.m_nPCAppearanceType, 1);
    EXPECT_EQ(options.m_bCheatsEnabled, 1);
    EXPECT_EQ(options.m_aMoviesShown[0], 5);
    // -1 sets all eight bits. Byte 10 is the last one, as 88 flags fill bytes 0 to 10, so the
    // Movie11 key in the file has no byte to go to.
    EXPECT_EQ(options.m_aMoviesShown[10], 0xFF);
    // Brightness and sensitivity count as at most 100 when applied.
    EXPECT_EQ(options.m_nBrightness, 200);
    EXPECT_FLOAT_EQ(options.GetGammaSetting(), 0.23f);
    EXPECT_FLOAT_EQ(options.GetMouseSenSetting(), 55.0f);

    // Small fonts chosen with 2 stay chosen after a save and a load.
    options.SaveOptions();
    CClientOptions again;
    again.LoadOptions(0);
    EXPECT_EQ(again.GetFeedbackFlag(CClientOptions::FEEDBACK_SMALL_FONTS), 1);
    EXPECT_EQ(again.m_nFontSize, 1);
    EXPECT_EQ(again.m_bCheatsEnabled, 1);  // read only: the save keeps the key as it was
}

TEST(ClientOptionsReaders, GammaAndMouseSensitivity) {
    CClientOptions options;
    // The rows fit a line of 1.7345 - 0.0177 * brightness with a floor of 0.23. At 57 that is
    // 1.7345 - 1.0089 = 0.7256, and the floor is reached at 85.
    const float gamma[][2] = {{0, 1.7345f}, {57, 0.7256f}, {85, 0.23f}, {100, 0.23f}, {255, 0.23f}};
    for (const auto& c : gamma) {
        options.m_nBrightness = static_cast<uint8_t>(c[0]);
        EXPECT_NEAR(options.GetGammaSetting(), c[1], 1e-4f) << c[0];
    }
    // The rows fit 10 + 0.45 * sensitivity: 44 gives 10 + 19.8 = 29.8. From 100 on the result
    // stays at 55.
    const float mouse[][2] = {{0, 10.0f}, {44, 29.8f}, {100, 55.0f}, {101, 55.0f}, {255, 55.0f}};
    for (const auto& c : mouse) {
        options.m_nMouseSensitivity = static_cast<uint8_t>(c[0]);
        EXPECT_NEAR(options.GetMouseSenSetting(), c[1], 1e-4f) << c[0];
    }
    options.m_nMovieVolume = 250;
    EXPECT_FLOAT_EQ(options.GetMovieVolume(), 1.0f);
}

TEST(ClientOptionsReaders, SettersApplyToTheRenderer) {
    CClientOptions options;
    // The renderer's switch gets 1 for a 3, not the number passed in.
    options.SetShadows(3);
    EXPECT_EQ(enableshadows, 1);
    options.SetSoftShadows(0);
    EXPECT_EQ(enablesoftshadows, 0);
    options.SetFrameBuffer(0);
    EXPECT_EQ(doframebuffer, 0);
    options.SetAnisotropy(8);
    EXPECT_EQ(GLRender::cm_nAnisotropy, 8);
    // Set beforehand so that the camera mode call can be seen to clear it.
    g_PsiSight = 1;
    options.SetCameraMode(4);
    EXPECT_EQ(g_PsiSight, 0);
    EXPECT_EQ(options.m_nLastCameraMode, 1);
    options.SetCameraMode(0);
    EXPECT_EQ(options.m_nLastCameraMode, 0);
    // Zeroed before each request, so the value checked comes from that call: 2 for going to full
    // screen, 1 for leaving it, and 0 when a 3 follows while full screen is already on.
    g_nReInitializing = 0;
    options.SetFullScreenEnabled(1);
    EXPECT_EQ(g_nReInitializing, 2);
    g_nReInitializing = 0;
    options.SetFullScreenEnabled(3);
    EXPECT_EQ(g_nReInitializing, 0);
    options.SetFullScreenEnabled(0);
    EXPECT_EQ(g_nReInitializing, 1);
    g_nReInitializing = 0;
}

// Movie flags: byte n / 8 is the key "Movie%2d"; a path marks the bare
// movie; a name the table does not know changes nothing, not even the file.
TEST_F(ClientOptionsTest, MoviesShown) {
    CClientOptions options;
    // An empty name counts as already shown, although no flag is set for it.
    EXPECT_EQ(options.GetMovieShown(CQelString("")), 1);
    EXPECT_EQ(options.GetMovieShown(CResRef("ending")), 0);

    // Folder and extension are dropped, leaving "ending", row 1. That is byte 0, bit 1, so the
    // byte becomes 2. The setter also saves, which is why the file can be read straight
    // afterwards.
    options.SetMovieShown(CQelString("Movies\\Cut\\ending.bik"), 1);
    EXPECT_NE(options.GetMovieShown(CResRef("ending")), 0);
    EXPECT_EQ(options.GetMovieShown(CResRef("intro")), 0);
    const std::string saved = ReadBytes(m_path);
    // The line breaks on both sides make this match a whole line, so "=2" can't be found inside
    // "=20". The space is the padding of "%2d".
    EXPECT_NE(saved.find("\nMovie 0=2\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nMovie10=0\n"), std::string::npos) << saved;

    options.SetMovieShown(CQelString("movie87"), 1);
    // Row 87 is the last one with a flag: byte 10, bit 7, which is 0x80.
    EXPECT_EQ(options.m_aMoviesShown[10], 0x80);
    options.SetMovieShown(CQelString("movie87"), 0);
    EXPECT_EQ(options.m_aMoviesShown[10], 0);

    const std::string before = ReadBytes(m_path);
    // movie88 and movie89 are in the table but have no flag: 88 / 8 = 11 is one past the last
    // byte, so the row must be checked against the flag count as well as found.
    for (const char* name : {"unknown", "movie88", "movie89", "Movies\\unknown.bik", "ending.bik", "a\\ending",
                             "a.b\\ending"}) {
        options.SetMovieShown(CQelString(name), 1);
        EXPECT_EQ(ReadBytes(m_path), before) << name;
    }
    EXPECT_EQ(options.GetMovieShown(CQelString("movie88")), 0);
    EXPECT_EQ(options.m_aMoviesShown[0], 2);

    // Loading reads the bytes back.
    CClientOptions again;
    again.LoadOptions(0);
    EXPECT_NE(again.GetMovieShown(CResRef("ending")), 0);
}

TEST(ClientOptionsMovies, NoRulesNoChange) {
    qeltest::IsolatedEnvironment env;
    // The case depends on there being no rules at all, so a server world left over from another
    // test would make it meaningless.
    ASSERT_EQ(g_pRules, nullptr);
    CClientOptions options;
    options.SetMovieShown(CQelString("ending"), 1);
    EXPECT_EQ(options.GetMovieShown(CQelString("ending")), 0);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

// While a game runs, a save writes the player character's current look and
// the story's dark-lord choice; the stored fields stay as they were.
TEST(ClientOptionsPlayerCharacter, SavesTheCurrentLookOfAPlayerMadeCharacter) {
    CClientOptions::s_nGpuQualityLevel = 1;
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* pc = sandbox.NewCreature();
    ASSERT_NE(pc->m_pStats, nullptr);
    pc->m_pStats->m_nGender = 1;
    pc->m_nAppearance = 177;
    CQVSPlayer* player = new CQVSPlayer(0);
    player->m_oidNWSObject = pc->m_idSelf;
    player->m_oidPCObject = pc->m_idSelf;
    sandbox.Internal()->m_lPlayerList.AddTail(player);
    // The choice comes from the story's global variable, not from the options, whose own field is
    // still 0 at the end of each case.
    sandbox.Internal()->m_pFacade->GetGlobalVariableTable()->SetValueNumber(CQelString("GBL_MAIN_VORN_LORD"), 2);
    const std::string path = SettingsPath();

    struct Case {
        int playerCreated;
        uint8_t gamesCompleted;
        const char* gender;
        const char* appearance;
    };
    // The creature's look is saved if the player made the character or at least 3 games are
    // completed. The last case has neither, with 2 games completed, so the stored gender 0 and
    // appearance 12 are written instead of 1 and 177.
    const Case cases[] = {
        {1, 0, "\nPCGender=1\n", "\nAppearanceType=177\n"},
        {0, 3, "\nPCGender=1\n", "\nAppearanceType=177\n"},
        {0, 2, "\nPCGender=0\n", "\nAppearanceType=12\n"},
    };
    for (const Case& c : cases) {
        pc->m_bPlayerCreated = c.playerCreated;
        // A new record for each case keeps one save from affecting the next; only the creature,
        // the player list and the file are shared.
        CClientOptions options;
        options.m_nGameCompleted = c.gamesCompleted;
        options.m_nPCAppearanceType = 12;
        options.SaveOptions();
        const std::string text = ReadBytes(path);
        EXPECT_NE(text.find(c.gender), std::string::npos) << c.playerCreated << " " << int(c.gamesCompleted);
        EXPECT_NE(text.find(c.appearance), std::string::npos) << c.playerCreated << " " << int(c.gamesCompleted);
        EXPECT_NE(text.find("\nCurVornLord=2\n"), std::string::npos);
        EXPECT_EQ(options.m_nPCAppearanceType, 12);
        EXPECT_EQ(options.m_nPCGender, 0);
        EXPECT_EQ(options.m_nCurVornLord, 0);
    }
    CClientOptions::s_nGpuQualityLevel = -1;
}

}  // namespace
