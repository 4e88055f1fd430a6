/*
 * Starts and stops the real client in a throwaway data folder and checks what the start reads,
 * sets and writes back. The fixture lays out the folder, loads the path aliases and puts a fake
 * table of display modes in place; a test then edits tables or settings, calls Start and looks at
 * the client's internals, the library globals and the rewritten settings file. Much of this state
 * is global, so the steps of SetUp and TearDown depend on their order. A test that stops the
 * client itself clears m_started, so that TearDown does not stop it a second time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CClientMsgSysAdmin.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CServerInfo.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "COzmGUIString.h"
#include "COzmInternal.h"
#include "COzmTexture.h"
#include "COzmara.h"
#include "CERFFile.h"
#include "COzmaraInterface.h"
#include "CQVCMessage.h"
#include "CQVGuiHostCalls.h"
#include "CQVRules.h"
#include "CQVTlkTable.h"
#include "CQelBase.h"
#include "CQelBaseResTypes.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "CQelFile.h"
#include "CQelMoviePlayer.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "KeyFileWriter.h"
#include "OverrideDirectories.h"
#include "OzmGlobals.h"
#include "PVXPaths.h"
#include "TempDir.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"
#include "WorkingFolder.h"

namespace {

// Display 0 as the tests see it: the desktop is 2560 x 1440.
struct FakeMode {
    unsigned width, height, bits, rate;
};
const FakeMode kDesktop = {2560, 1440, 32, 60};
// The position in this table is the video mode number the tests expect: 1 is 1024 x 768, 4 is 1920
// x 1080 at 75 Hz. The desktop's size is listed at 50 Hz only, although the desktop itself runs at
// 60.
const FakeMode kModes[] = {
    {800, 600, 32, 60},   {1024, 768, 32, 60},  {1280, 720, 32, 50},
    {1920, 1080, 32, 60}, {1920, 1080, 32, 75}, {2560, 1440, 32, 50},
};

// Answers like EnumDisplaySettings: the special index gives the desktop's mode, 0 to 5 give the
// rows of kModes, and from 6 on the result is 0, which ends a caller's walk through the modes.
// Only size, depth and rate are filled in; the other fields of the structure stay as the caller
// left them.
BOOL FakeEnum(LPCSTR, DWORD index, DEVMODEA* mode) {
    const FakeMode* found = nullptr;
    if (index == ENUM_CURRENT_SETTINGS)
        found = &kDesktop;
    else if (index < std::size(kModes))
        found = &kModes[index];
    if (found == nullptr)
        return 0;
    mode->dmPelsWidth = found->width;
    mode->dmPelsHeight = found->height;
    mode->dmBitsPerPel = found->bits;
    mode->dmDisplayFrequency = found->rate;
    return 1;
}

// Zero is DISP_CHANGE_SUCCESSFUL, so each mode change seems to work while the real display stays
// as it is.
LONG FakeChange(DEVMODEA*, DWORD) {
    return 0;
}

// SetDisplayModeSource is given the address of this object, so it has static lifetime rather than
// being a local of SetUp.
const OzmDisplayModeSource kFakeModes = {FakeEnum, FakeChange};

// The (phase, step) pairs in the order they were reported; phase 0 is the start and 1 the stop. It
// is global because the step hook is a plain function pointer with no room for a context.
std::vector<std::pair<int, int>> gSteps;

void RecordStep(int phase, int step) {
    gSteps.emplace_back(phase, step);
}

// Makes a talk table with a single entry. The language number serves as a tag: after a start,
// GetClientLanguage tells which of several dialog.tlk files was opened.
std::string Talk(uint32_t language, const std::string& name) {
    qeltest::TlkFile file;
    file.language = language;
    file.entries = {qeltest::TlkEntry(name)};
    return qeltest::WriteTlk(file);
}

// Builds the text form of a 2DA table. Row labels are the row positions counted from 0, so the
// first row given is row 0 in the expectations.
std::string ClientLifecycleTable(const std::vector<std::string>& columns,
                                 const std::vector<std::vector<std::string>>& rows) {
    qeltest::TwoDATable table;
    table.columns = columns;
    for (size_t row = 0; row < rows.size(); ++row) {
        table.rowLabels.push_back(std::to_string(row));
        table.cells.push_back(rows[row]);
    }
    return qeltest::WriteTwoDAText(table);
}

// Turns an aliased or DOS-style path into one the host's file functions accept. A failed
// translation marks the test as failed but does not end it, so the caller still gets a string
// back.
std::string UserPath(const std::string& dosPath) {
    std::string path;
    EXPECT_TRUE(PVX::TranslatePath(dosPath.c_str(), path));
    return path;
}

// The parent folders are made first because an output stream does not create them. Binary mode
// keeps the line ends as given, and the temporary stream closes at the end of its statement, so
// the bytes are on disk on return.
void WriteUserFile(const std::string& dosPath, const std::string& bytes) {
    const std::string path = UserPath(dosPath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing settings file shows up as a
// failed search for a line and not as an error here.
std::string ReadUserFile(const std::string& dosPath) {
    std::ifstream in(UserPath(dosPath), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The line end is part of the search, so a value must match to its last digit: "Voices=6" is not
// found in "Voices=64". Both kinds of line end count. The start of the line is not checked.
bool Holds(const std::string& text, const std::string& line) {
    return text.find(line + "\r\n") != std::string::npos || text.find(line + "\n") != std::string::npos;
}

// Stands in for the client's handler of 'P' frames. Each frame is copied with its explicit size,
// so zero bytes inside it are kept and the record outlives the caller's buffer.
class RecordingMessage : public CQVCMessage {
public:
    int HandleServerToPlayerMessage(uint32_t, uint8_t* frame, uint32_t size) override {
        frames.emplace_back(reinterpret_cast<char*>(frame), size);
        return 1;
    }
    std::vector<std::string> frames;
};

// The same recorder for the administrator channel, the 'S' frames; keeping it apart from the
// player's lets a test see which way a frame went.
class RecordingSysAdmin : public CClientMsgSysAdmin {
public:
    int HandleServerToSysAdminMessage(uint32_t, uint8_t* frame, uint32_t size) override {
        frames.emplace_back(reinterpret_cast<char*>(frame), size);
        return 1;
    }
    std::vector<std::string> frames;
};

// A movie that ignores being cancelled: it reports that it is playing however often CancelMovie is
// called, so a loop waiting for its end needs a limit of its own.
class StuckMoviePlayer : public CQelMoviePlayer {
public:
    int IsMoviePlaying() override { return 1; }
    void CancelMovie(int, int) override { ++cancels; }
    int cancels = 0;
};

// A game-data folder (the working folder) with the fixed key file, the
// game's talk table and the three tables the start reads from the override
// folder; the settings file and user folders in an isolated environment.
// Each test writes what else it needs, then starts the client.
class ClientLifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        g_bDisableSound = 0;
        g_useModFolder = 0;
        CClientOptions::s_nGpuQualityLevel = 1;
        // The screen globals are kept here because a start or a mode change overwrites them;
        // TearDown puts them back in the same order: width, height, depth, refresh rate.
        m_nSavedMode[0] = g_nScreenWidth;
        m_nSavedMode[1] = g_nScreenHeight;
        m_nSavedMode[2] = g_nBitsPerPixel;
        m_nSavedMode[3] = g_nDesiredFullScreenRefreshRate;
        g_nDesiredFullScreenRefreshRate = 0;
        COzmInternal::SetDisplayModeSource(&kFakeModes);
        COzmaraInterface::ForgetDesktopResolution();
        m_data.WriteFile("mainkey.key", qeltest::WriteKeyFile({}));
        // Language 3 marks the base game's talk table, the one used when neither a localized nor a
        // mod folder offers another.
        m_data.WriteFile("dialog.tlk", Talk(3, "Game"));
        // Three rows, so 0 to 2 are the valid texture pack numbers. The start takes the pack names
        // from Texture and Gui, g_fDynamicMemoryRatio from DynMemRatio and maxtexmem from Mem.
        m_data.WriteFile("override/texpacks.2da",
                         ClientLifecycleTable({"Texture", "Gui", "DynMemRatio", "Mem"},
                                              {{"tpa", "gui_a", "0.25", "1000"},
                                               {"tpb", "gui_b", "0.5", "2000"},
                                               {"tpc", "gui_c", "0.75", "3000"}}));
        // "****" is the 2DA mark for an empty cell; row 1 therefore exists but names no sound.
        m_data.WriteFile("override/inventorysnds.2da",
                         ClientLifecycleTable({"InventorySound"}, {{"i_drop_a"}, {"****"}, {"i_drop_c"}}));
        // A talk table counts as opened once its string tokens load too.
        m_data.WriteFile("override/stringtokens.2da",
                         ClientLifecycleTable({"Token", "Kind", "Last", "V0", "V1", "V2", "V3"},
                                              {{"CUSTOM0", "0", "0", "0", "0", "0", "0"}}));
        m_data.WriteFile("override/surfacemat.2da",
                         ClientLifecycleTable({"Walk"}, {{"0"}, {"1"}, {"1"}, {"0"}}));
        for (const char* folder : {"tempclient", "rims", "movies"})
            std::filesystem::create_directories(m_data.Join(folder));
        // The working folder is entered before CQelBase is made and the aliases load, since the
        // files from here on are found relative to it. If this assertion fails, SetUp ends early
        // and TearDown still runs, with no client to stop.
        ASSERT_TRUE(m_folder.Enter(m_data.Path()));
        m_base = std::make_unique<CQelBase>();
        g_pQelBase = m_base.get();
        m_base->LoadAliases("qvMirel2.ini");
        // The texture packs the table names, as capsules of one text each.
        m_data.WriteFile("texturepacks/packed.txi", "clamp 1\n");
        // The aliases must be loaded by now, because both the capsules and the file put into them
        // are named through TEXTUREPACKS:. The six names are the Texture and Gui cells of
        // texpacks.2da; a start that picks a row needs its two capsules to exist.
        for (const char* pack : {"tpa", "tpb", "tpc", "gui_a", "gui_b", "gui_c"}) {
            CERFFile erf;
            ASSERT_TRUE(erf.Create(CQelString("TEXTUREPACKS:") + pack));
            erf.SetVersion("MOD V1.0");
            // The writing order matters: header, string table and number of entries come before
            // the one resource, and Finish closes the capsule. The && chain stops at the first
            // step that fails.
            ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(1));
            ASSERT_TRUE(erf.WriteResource(CQelString("TEXTUREPACKS:packed.txi"), nullptr) && erf.Finish());
        }
        // The shell's override list, as the application manager installs it.
        g_cClientShellServices.GetOverridePath = GetOverridePath;
        // The list is global and would otherwise still hold the steps of an earlier test.
        gSteps.clear();
    }
    // Undoes SetUp from the top down: the client goes first, while the base object and the working
    // folder it uses still exist, then the hooks, the base, the folder and the screen globals.
    // Uninitialize is called even for a test that never called Initialize.
    void TearDown() override {
        if (m_client != nullptr) {
            if (m_started) {
                m_client->Uninitialize();
                m_client->StopServices();
            }
            m_client.reset();
        }
        g_pfnClientServiceStep = nullptr;
        // Clears the whole service table, with GetOverridePath in it; SetUp installs that one
        // again for the next test.
        g_cClientShellServices = CClientShellServices{};
        m_base.reset();
        g_pQelBase = nullptr;
        m_folder.Leave();
        COzmInternal::SetDisplayModeSource(nullptr);
        COzmaraInterface::ForgetDesktopResolution();
        COzmaraInterface::UnloadTexturePacks();
        g_nScreenWidth = m_nSavedMode[0];
        g_nScreenHeight = m_nSavedMode[1];
        g_nBitsPerPixel = static_cast<unsigned char>(m_nSavedMode[2]);
        g_nDesiredFullScreenRefreshRate = m_nSavedMode[3];
        g_fullScreenDesired = 0;
        CClientOptions::s_nGpuQualityLevel = -1;
        g_useModFolder = 0;
    }

    // Writes the settings file; the next read takes it afresh.
    void Settings(const std::string& text) {
        WriteUserFile(CClientOptions::kSettingsFile, text);
        g_pQelBase->m_pcIni->m_pcInternal->Destroy();
    }
    std::string SettingsText() { return ReadUserFile(CClientOptions::kSettingsFile); }

    // Makes a new client and starts its services without Initialize, which tests call themselves
    // when they need it. m_started is set whatever the result, so a start that returns an error is
    // stopped as well. A test that starts twice resets m_client first; otherwise the old client
    // would be destroyed only after the new one was constructed.
    int Start() {
        m_client = std::make_unique<CClientQelApp>();
        const int result = m_client->StartServices(0, "", "", "", 0);
        m_started = true;
        return result;
    }
    CClientQelAppInternal* Internal() { return m_client->m_pcInternal; }

    // Members are destroyed in reverse order, so the isolated environment, declared first,
    // outlasts the folder, the base object and the client.
    qeltest::IsolatedEnvironment m_env;
    qeltest::TempDir m_data;
    qeltest::WorkingFolder m_folder;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CClientQelApp> m_client;
    bool m_started = false;
    unsigned m_nSavedMode[4] = {};
};

// Follows one client through its whole life: services started, two messages handled, Initialize,
// one turn of the main loop, Uninitialize, services stopped. The globals found set after the start
// are checked to be null again after the stop.
TEST_F(ClientLifecycleTest, StartsInTwentyFourStepsAndStopsInTwelveWithoutSettingsFile) {
    // Guards the premise of the test: with no settings file, the values found later are the
    // client's defaults.
    ASSERT_FALSE(std::filesystem::exists(UserPath(CClientOptions::kSettingsFile)));
    g_pfnClientServiceStep = RecordStep;
    EXPECT_EQ(Start(), 0);
    std::vector<std::pair<int, int>> expected;
    for (int step = 1; step <= 24; ++step)
        expected.emplace_back(0, step);
    EXPECT_EQ(gSteps, expected);

    EXPECT_NE(g_pQelResMan, nullptr);
    EXPECT_NE(g_pQelSound, nullptr);
    EXPECT_NE(g_pOzmara, nullptr);
    EXPECT_EQ(g_pfnOzmJoystickConnected, &IsJoystickConnected);
    EXPECT_EQ(g_pfnOzmPsButtonIcons, &IsPsButtonIcons);
    EXPECT_NE(g_pOzmaraInterface, nullptr);
    ASSERT_NE(g_pTlkTable, nullptr);
    // Both globals must refer to one object. The cast to the base class comes first because a base
    // pointer can differ in value from a pointer to the derived object.
    EXPECT_EQ(static_cast<CTlkTable*>(g_pQVTlkTable), g_pTlkTable);
    EXPECT_NE(m_client->GetNetLayer(), nullptr);
    EXPECT_NE(m_client->GetGameObjectArray(), nullptr);
    EXPECT_NE(m_client->GetQVGuiManager(), nullptr);
    EXPECT_NE(m_client->GetInGameGui(), nullptr);
    // The GUI library's calls into the client.
    EXPECT_NE(g_cQVGuiHostCalls.GetBoundKeyCode, nullptr);
    EXPECT_NE(g_cQVGuiHostCalls.GetBindableKeyName, nullptr);
    EXPECT_NE(g_cQVGuiHostCalls.GetFontSizeOption, nullptr);
    // The name is the only entry, number 0, of the dialog.tlk that SetUp wrote.
    EXPECT_STREQ(Internal()->m_sClientName.CStr(), "Game");
    // The message object and the administrator channel act on this client:
    // a status frame sets its server mode, a status reply its server record.
    uint8_t status[] = {'P', 1, 1};
    m_client->HandleMessage(0, status, sizeof(status), 0);
    EXPECT_EQ(Internal()->m_nServerMode, 1);
    // The leading 'S' is the direction byte that sends the frame to the administrator channel; the
    // rest is the text of the reply. The string is not const because HandleMessage takes a
    // writable buffer.
    std::string reply = "SServerStatus.ModuleRunning mod1";
    m_client->HandleMessage(0, reinterpret_cast<uint8_t*>(reply.data()), static_cast<uint32_t>(reply.size()), 0);
    ASSERT_NE(m_client->GetServerInfo(), nullptr);
    EXPECT_EQ(m_client->GetServerInfo()->m_nServerState, 2);

    // Starting the services does not initialize the client; the rules and the surface materials
    // checked below come with Initialize.
    EXPECT_EQ(m_client->IsClientInitialized(), 0);

    m_client->Initialize();
    EXPECT_EQ(m_client->IsClientInitialized(), 1);
    ASSERT_NE(g_pRules, nullptr);
    // Rows 1 and 2 of the surface materials are walkable.
    EXPECT_EQ(Internal()->m_nHitCheckMaterialMask, 0x6u);
    EXPECT_EQ(m_client->MainLoop(), 0);

    // The sound start finished and wrote back what it used.
    const std::string settings = SettingsText();
    EXPECT_TRUE(Holds(settings, "Sound Init=0")) << settings;
    EXPECT_NE(settings.find("EAX="), std::string::npos) << settings;
    EXPECT_TRUE(Holds(settings, "Number 2D Voices=64")) << settings;
    EXPECT_TRUE(Holds(settings, "Number 3D Voices=64")) << settings;

    // Drops the 24 start steps, so that the list compared below holds the stop alone.
    gSteps.clear();
    m_client->Uninitialize();
    EXPECT_EQ(g_pRules, nullptr);
    m_client->StopServices();
    // The client was stopped here, so TearDown must only delete it.
    m_started = false;
    EXPECT_EQ(g_cQVGuiHostCalls.GetBoundKeyCode, nullptr);
    expected.clear();
    for (int step = 1; step <= 12; ++step)
        expected.emplace_back(1, step);
    EXPECT_EQ(gSteps, expected);
    EXPECT_EQ(g_pQelResMan, nullptr);
    EXPECT_EQ(g_pQelSound, nullptr);
    EXPECT_EQ(g_pOzmara, nullptr);
    EXPECT_EQ(g_pfnOzmJoystickConnected, nullptr);
    EXPECT_EQ(g_pOzmaraInterface, nullptr);
    EXPECT_EQ(g_pTlkTable, nullptr);
    EXPECT_EQ(g_pQVTlkTable, nullptr);
    // The client object is still alive after the stop, and its getters must return null instead of
    // pointers to deleted parts.
    EXPECT_EQ(m_client->GetNetLayer(), nullptr);
    EXPECT_EQ(m_client->GetGameObjectArray(), nullptr);
    EXPECT_EQ(m_client->GetWorldTimer(), nullptr);
}

// Without its key file, or with one that does not load, the start stops
// with a message naming the file (on standard error without a display) and
// exit code 1.
TEST_F(ClientLifecycleTest, AMissingOrDamagedKeyFileStopsTheStart) {
    // The "fast" style forks the child without running the test program afresh, so the child goes
    // on with the folder and globals that SetUp prepared.
    testing::FLAGS_gtest_death_test_style = "fast";
    setenv("PVX_MSGBOX", "auto", 1);
    const struct {
        const char* what;
        const char* contents;  // null: no key file
        const char* says;
    } cases[] = {
        {"missing", nullptr, "key file \".*\\.key\" is missing"},
        {"cut after its signature", "KEY V1  ", "key file \".*mainkey\\.key\" cannot be loaded"},
        {"not a key file", "hello, world", "key file \".*mainkey\\.key\" cannot be loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in each round, so the case with null contents really runs without a key file.
        std::filesystem::remove(m_data.Join("mainkey.key"));
        if (c.contents != nullptr)
            m_data.WriteFile("mainkey.key", c.contents);
        // Start runs in the child process only. In this process m_client stays null and TearDown
        // has nothing to stop. The text is a regular expression matched against the child's
        // standard error.
        EXPECT_EXIT(Start(), testing::ExitedWithCode(1), c.says);
    }
    unsetenv("PVX_MSGBOX");
}

// The mod folder wins over the localized one, and that one over the base file. With both present
// the language is 2, with the localized one alone 1, with neither 3.
TEST_F(ClientLifecycleTest, TalkTableComesFromTheOverrideFolderNearestTheEnd) {
    // The folder name is asked for rather than written out, so the files land where the client
    // looks whatever language the test runs under.
    const std::string language = GetLocalizationFolderName();
    struct Case {
        bool localized;
        bool mods;
        int expectedLanguage;
    } cases[] = {{true, true, 2}, {true, false, 1}, {false, true, 2}, {false, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "localized " << c.localized << " mods " << c.mods);
        // Both folders are cleared first, or files from the case before would decide this one.
        std::filesystem::remove_all(m_data.Join("localized"));
        std::filesystem::remove_all(UserPath("{kApplicationSupportFolderType}\\mods"));
        if (c.localized)
            m_data.WriteFile("localized/" + language + "/dialog.tlk", Talk(1, "Localized"));
        if (c.mods)
            WriteUserFile("{kApplicationSupportFolderType}\\mods\\" + language + "\\dialog.tlk", Talk(2, "Mod"));
        g_useModFolder = 1;
        EXPECT_EQ(Start(), 0);
        EXPECT_EQ(m_client->GetClientLanguage(), c.expectedLanguage);
        m_client->StopServices();
        m_started = false;
        m_client.reset();
    }
}

// Rows 0 to 2 exist. No key, 4 and -1 all end at row 2, while a key with an empty value reads as 0
// and picks row 0.
TEST_F(ClientLifecycleTest, TextureQualityPicksAPackRowAndNeverRetriesABadOne) {
    struct Case {
        const char* line;  // nullptr: no key
        uint8_t row;
        const char* texture;
    } cases[] = {{nullptr, 2, "tpc"}, {"Texture Quality=4", 2, "tpc"}, {"Texture Quality=-1", 2, "tpc"},
                 {"Texture Quality=1", 1, "tpb"}, {"Texture Quality=", 0, "tpa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : "no key");
        Settings(std::string("[Graphics Options]\r\n") + (c.line != nullptr ? c.line : "") + "\r\n");
        ASSERT_EQ(Start(), 0);
        EXPECT_EQ(Internal()->m_nTexturePack, c.row);
        // Argument 1 asks for the pack from the Texture column, argument 2 for the one from the
        // Gui column.
        EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(1).CStr(),
                     (std::string("TEXTUREPACKS:") + c.texture).c_str());
        m_client->StopServices();
        m_started = false;
        m_client.reset();
    }

    Settings("[Graphics Options]\r\nTexture Quality=1\r\n");
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(Internal()->m_nTexturePack, 1);
    EXPECT_EQ(maxtexmem, 2000);
    EXPECT_FLOAT_EQ(g_fDynamicMemoryRatio, 0.5f);
    EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(2).CStr(), "TEXTUREPACKS:gui_b");
    // The row in use: the renderer is left alone.
    maxtexmem = 7;
    // 7 is in no row of the table, so if the pack were loaded again, maxtexmem would change and
    // show it.
    EXPECT_EQ(m_client->SetTexturePack(1), 1);
    EXPECT_EQ(maxtexmem, 7);
    // A row the table lacks fails once and is then taken as in use.
    EXPECT_EQ(m_client->SetTexturePack(3), 0);
    EXPECT_EQ(maxtexmem, 7);
    EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(1).CStr(), "TEXTUREPACKS:tpb");
    EXPECT_EQ(m_client->SetTexturePack(3), 1);
    // The row held is now 3, so 0 counts as a change and is loaded: maxtexmem becomes 1000, the
    // Mem value of row 0.
    EXPECT_EQ(m_client->SetTexturePack(0), 1);
    EXPECT_EQ(maxtexmem, 1000);
    // Uninitialize unloads the pack (row 255, which no table has).
    EXPECT_EQ(m_client->SetTexturePack(255), 0);
}

// "Sound Init=1" left in the file marks a sound start that never finished, since a finished one
// writes 0. The next start then forces software sound, lowers the EAX level from 3 to 0, and
// writes these values back with the mark cleared.
TEST_F(ClientLifecycleTest, SoundStartAfterACrashForcesSoftwareSound) {
    Settings("[Sound Options]\r\nSound Init=1\r\nEAX=3\r\nNumber 2D Voices=300\r\nNumber 3D Voices=\r\n");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Internal()->m_nSoundEnvironmentLevel, 0);
    EXPECT_EQ(Internal()->m_bSoundSoftwareForced, 1);
    // Low 8 bits of 300, and 0 for the empty value.
    EXPECT_EQ(Internal()->m_nSoundVoices[0], 44);
    EXPECT_EQ(Internal()->m_nSoundVoices[1], 0);
    const std::string settings = SettingsText();
    EXPECT_TRUE(Holds(settings, "Sound Init=0")) << settings;
    EXPECT_TRUE(Holds(settings, "Force Software=1")) << settings;
    EXPECT_TRUE(Holds(settings, "EAX=0")) << settings;
    // The bias is read from the sound object and printed with two decimals, so the test checks
    // that the value in use was saved without fixing what it is.
    EXPECT_TRUE(Holds(settings, "2D3D Bias=" + [] {
                    char text[16];
                    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(g_pQelSound->Get2D3DBias()));
                    return std::string(text);
                }()))
        << settings;
}

// "Force Software=1" alone, without the mark of an unfinished start, does not last: the option
// reads 0 afterwards and the file is rewritten to match. Missing keys give 64 voices of each kind
// and environment level 3.
TEST_F(ClientLifecycleTest, SoundStartWithoutKeysUsesSixtyFourVoicesAndFullEnvironment) {
    Settings("[Sound Options]\r\nForce Software=1\r\n");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Internal()->m_nSoundEnvironmentLevel, 3);
    EXPECT_EQ(Internal()->m_bSoundSoftwareForced, 0);
    EXPECT_EQ(Internal()->m_nSoundVoices[0], 64);
    EXPECT_EQ(Internal()->m_nSoundVoices[1], 64);
    EXPECT_EQ(m_client->GetClientOptions()->m_bForceSoftware, 0);
    const std::string settings = SettingsText();
    EXPECT_TRUE(Holds(settings, "Force Software=0")) << settings;
    EXPECT_TRUE(Holds(settings, "Sound Init=0")) << settings;
}

// Reads the settings again and again on one running client. A size that cannot be used gives a
// fallback and still returns 1. A rate of 50 Hz for 1280 x 720 comes back as 60, although the fake
// table lists that size at 50 only; 2560 x 1440 keeps its 50.
TEST_F(ClientLifecycleTest, VideoModeSettingsFallBackAndRaiseLowRefreshRates) {
    ASSERT_EQ(Start(), 0);
    struct Case {
        const char* settings;
        // The GPU quality level. It matters when the height is missing: level 1 gives the largest
        // desktop mode, level 0 gives 1024 x 768.
        int quality;
        unsigned width, height, refresh;
    } cases[] = {
        // No height: the largest desktop mode with its best rate, or 1024 x 768.
        {"Width=1280\r\n", 1, 2560, 1440, 50},
        {"Width=1280\r\n", 0, 1024, 768, 60},
        // Below the supported size.
        {"Width=800\r\nHeight=600\r\n", 0, 1024, 768, 60},
        // Past the desktop.
        {"Width=3840\r\nHeight=2160\r\n", 1, 1024, 768, 60},
        {"Width=1280\r\nHeight=720\r\nRefreshRate=50\r\n", 1, 1280, 720, 60},
        {"Width=2560\r\nHeight=1440\r\nRefreshRate=50\r\n", 1, 2560, 1440, 50},
        {"Width=1920\r\nHeight=1080\r\nRefreshRate=75\r\n", 1, 1920, 1080, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Settings(std::string("[Graphics Options]\r\n") + c.settings);
        CClientOptions::s_nGpuQualityLevel = c.quality;
        // Cleared for each case, so that no value left by the case before can take part in the
        // next reading.
        g_fullScreenDesired = 0;
        g_nDesiredFullScreenRefreshRate = 0;
        unsigned width = 0, height = 0, refresh = 0;
        uint8_t depth = 0;
        EXPECT_EQ(Internal()->ReadVideoModeSettings(&width, &height, &depth, &refresh), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(depth, 32);
        EXPECT_EQ(refresh, c.refresh);
    }
    // The exact mode is set; asking for it again changes nothing.
    Internal()->ReadAndSetVideoMode(0, 0);
    // The settings of the last case are still on file: 1920 x 1080 at 75 Hz, which is position 4
    // in kModes.
    EXPECT_EQ(Internal()->m_nVideoMode, 4u);
    EXPECT_EQ(g_nScreenWidth, 1920u);
    EXPECT_EQ(Internal()->SetVideoMode(4, 1), 1);
    // 99 is past the six modes of the table; the call fails and the mode in use stays 4.
    EXPECT_EQ(Internal()->SetVideoMode(99, 1), 0);
    EXPECT_EQ(Internal()->m_nVideoMode, 4u);
    // No exact mode: the nearest to 1024 x 768.
    Settings("[Graphics Options]\r\nWidth=1280\r\nHeight=1024\r\n");
    Internal()->ReadAndSetVideoMode(0, 1);
    EXPECT_EQ(Internal()->m_nVideoMode, 1u);
    EXPECT_EQ(g_fullScreenDesired, 1);
}

// The first byte routes a frame: 'P' to the player's handler, 'S' to the administrator's, and any
// other is accepted with no handler called. A frame sent with the last argument 1 is captured but
// does not reach the recorder. The result is 1 in all six calls.
TEST_F(ClientLifecycleTest, HandleMessageRoutesByDirectionAndCapturesFirst) {
    ASSERT_EQ(Start(), 0);
    auto* message = new RecordingMessage();
    auto* admin = new RecordingSysAdmin();
    // The client's own handler is deleted before the recorder takes its place. From then on the
    // client holds the recorder; the test only reads it while the client is alive and does not
    // delete it.
    delete Internal()->m_pQVCMessage;
    Internal()->m_pQVCMessage = message;
    delete Internal()->m_pSysAdmin;
    Internal()->m_pSysAdmin = admin;
    CQelFile capture(CQelString("TEMPCLIENT:capture"), kQelResTypeUnknown, CQelString("wb"));
    ASSERT_TRUE(capture.FileOpened());
    Internal()->m_bCaptureEvents = 1;
    Internal()->m_pCaptureFile = &capture;

    uint8_t flagged[] = {'P', 5, 1};
    uint8_t player[] = {'P', 5, 1, 9};
    uint8_t admin_[] = {'S', 1};
    uint8_t other[] = {'Q', 1};
    EXPECT_EQ(m_client->HandleMessage(7, flagged, sizeof flagged, 1), 1);
    EXPECT_EQ(m_client->HandleMessage(7, player, sizeof player, 0), 1);
    EXPECT_EQ(m_client->HandleMessage(7, admin_, sizeof admin_, 0), 1);
    EXPECT_EQ(m_client->HandleMessage(7, other, sizeof other, 0), 1);
    // No bytes: nothing is read, not even the direction byte.
    EXPECT_EQ(m_client->HandleMessage(7, player, 0, 0), 1);
    EXPECT_EQ(m_client->HandleMessage(7, nullptr, 0, 0), 1);
    // The capture file is a local object, so the client has to let go of it before it is closed
    // and leaves scope; TearDown still uses the client after that.
    Internal()->m_pCaptureFile = nullptr;
    Internal()->m_bCaptureEvents = 0;
    capture.Close();

    EXPECT_EQ(message->frames, (std::vector<std::string>{std::string("P\x05\x01\x09", 4)}));
    EXPECT_EQ(admin->frames, (std::vector<std::string>{std::string("S\x01", 2)}));
    std::ifstream in(m_data.Join("tempclient/capture"), std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // World time in milliseconds, 'M', player, net-layer flag, length, bytes.
    const std::string tail(" M 7 1 3 P\x05\x01", 12);
    // The tail is 12 bytes, ten printable ones and the bytes 5 and 1. One more is needed for at
    // least one digit of the time, which varies from run to run and is therefore checked only as
    // being a digit.
    ASSERT_GE(line.size(), tail.size() + 1);
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    EXPECT_NE(std::isdigit(static_cast<unsigned char>(line[0])), 0);
    // None of the frames contains a line feed byte, so counting lines counts records. The six
    // calls give 6, the two without bytes included.
    int lines = 1;
    while (std::getline(in, line))
        ++lines;
    EXPECT_EQ(lines, 6);
}

// At most 256 rows are taken: of 300, number 255 is the last one kept. An empty cell, an index
// past the end and a missing table all give the empty CResRef.
TEST_F(ClientLifecycleTest, ItemDropSoundsAreBoundedByTheTable) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < 300; ++row)
        rows.push_back({"snd" + std::to_string(row)});
    // Replaces the table from SetUp. This has to happen before Start, because the number of sounds
    // is already set when Start returns.
    m_data.WriteFile("override/inventorysnds.2da", ClientLifecycleTable({"InventorySound"}, rows));
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Internal()->m_nNumItemDropSounds, 256);
    EXPECT_EQ(m_client->GetItemDropSound(0), CResRef("snd0"));
    EXPECT_EQ(m_client->GetItemDropSound(255), CResRef("snd255"));
    m_client->StopServices();
    m_started = false;

    m_data.WriteFile("override/inventorysnds.2da",
                     ClientLifecycleTable({"InventorySound"}, {{"a"}, {"****"}}));
    m_client.reset();
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(m_client->GetItemDropSound(0), CResRef("a"));
    EXPECT_EQ(m_client->GetItemDropSound(1), CResRef());
    EXPECT_EQ(m_client->GetItemDropSound(2), CResRef());
    EXPECT_EQ(m_client->GetItemDropSound(200), CResRef());
    m_client->StopServices();
    m_started = false;

    // The start must succeed without this table as well.
    std::filesystem::remove(m_data.Join("override/inventorysnds.2da"));
    m_client.reset();
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(m_client->GetItemDropSound(0), CResRef());
}

TEST_F(ClientLifecycleTest, StopGivesUpOnAMovieThatWillNotEnd) {
    ASSERT_EQ(Start(), 0);
    // The client's own player is deleted and the stuck one takes over its pointer, so the stop
    // meets a movie that never ends.
    delete Internal()->m_pMoviePlayer;
    auto* player = new StuckMoviePlayer();
    Internal()->m_pMoviePlayer = player;
    // The steady clock cannot be set back or forward, so a change of the system time does not
    // distort the measured span.
    const auto start = std::chrono::steady_clock::now();
    m_client->StopServices();
    m_started = false;
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The wait gives up after about 2 s; the rest of the stop takes its own
    // time on a loaded machine, so only a hang fails here.
    EXPECT_LT(seconds, 10.0);
    // The internals can still be read here, because StopServices leaves the client object itself
    // to TearDown.
    EXPECT_EQ(Internal()->m_pMoviePlayer, nullptr);
}

}  // namespace
