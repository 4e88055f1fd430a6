// Saves under a file size limit (a full disk): every save either completes or
// leaves the previous save and the game in progress byte for byte as they
// were; a crash between the two renames of a save is mended at start-up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameServices.h"
#include "CServerQelAppSave.h"
#include "PVXPathCase.h"
#include "SaveWorld.h"

namespace savetest {
namespace {

using Save = CServerQelAppSave;
namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;

const rlim_t kNoFault = RLIM_INFINITY;

// Files written past the limit fail (EFBIG) instead of raising SIGXFSZ.
void SetFileSizeLimit(rlim_t bytes) {
    static struct rlimit s_original;
    static bool s_saved = false;
    if (!s_saved) {
        getrlimit(RLIMIT_FSIZE, &s_original);
        signal(SIGXFSZ, SIG_IGN);
        s_saved = true;
    }
    struct rlimit limit = s_original;
    limit.rlim_cur = bytes == kNoFault ? s_original.rlim_cur : bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A stretch of the save, bounded by load bar values: the limit holds from the
// first value shown until the second (or to the end).
struct Stretch {
    const char* what;
    int from;
    int to;
};
Stretch g_stretch{"", -1, -1};
rlim_t g_limit = kNoFault;

void WatchLoadBar(int value, int) {
    gRecord.loadBar.push_back(value);
    if (value == g_stretch.from) {
        SetFileSizeLimit(g_limit);
    } else if (value == g_stretch.to) {
        SetFileSizeLimit(kNoFault);
    }
}

Snapshot Take(const std::string& folder) {
    Snapshot out;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            out[fs::relative(entry.path(), folder).string()] = bytes.str();
        }
    }
    return out;
}

bool LoadsAsGff(const std::string& bytes, const char* type) {
    CResGFF gff;
    return gff.LoadGFFFromMemory(type, bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

bool CapsuleReads(const char* path) {
    CERFFile capsule;
    return capsule.Read(CQelString(path)) && capsule.ReadHeaderVariance(CQelString(path));
}

class SaveFaultTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        g_cQVSModuleServices.SetLoadBarProgress = &WatchLoadBar;
        g_cSaveGameServices.SaveCreature = [](CQVSCreature* creature, CResGFF* gff, CResStruct* s) -> int {
            return gff->WriteFieldDWORD(s, static_cast<uint32_t>(creature->m_idSelf), "Probe");
        };
        AddModule("mod1");
        AddCreature();
        // A character file of the game in progress makes the save capsule
        // several kilobytes long.
        WriteInAlias("GAMEINPROGRESS", "pc.utc", std::string(6000, 'c'));
    }
    void TearDown() override {
        SetFileSizeLimit(kNoFault);
        g_stretch = Stretch{"", -1, -1};
        SaveTest::TearDown();
    }
    int SaveUnder(const Stretch& stretch, rlim_t limit) {
        g_stretch = stretch;
        g_limit = limit;
        if (stretch.from < 0) {
            SetFileSizeLimit(limit);
        }
        int result =
            Save::SaveGame(*App(), 5, CQelString("test"), nullptr, 0) && Save::StallEventSaveGame(*App());
        SetFileSizeLimit(kNoFault);
        g_stretch = Stretch{"", -1, -1};
        return result;
    }
    std::string Saves() { return RealFolder("SAVES"); }
    std::string InProgress() { return RealFolder("GAMEINPROGRESS"); }
    void ExpectSaveLoads(const std::string& what) {
        const std::string folder = Saves() + "/000005 - test";
        EXPECT_TRUE(LoadsAsGff(ReadInAlias("SAVES", "000005 - test/savenfo.res"), "NFO ")) << what;
        EXPECT_TRUE(CapsuleReads("SAVES:000005 - test\\SAVEGAME")) << what;
        EXPECT_TRUE(CapsuleReads("GAMEINPROGRESS:mod1")) << what;
        EXPECT_TRUE(LoadsAsGff(ReadInAlias("GAMEINPROGRESS", "REPUTE.fac"), "FAC ")) << what;
        for (const auto& entry : fs::directory_iterator(Saves())) {
            EXPECT_EQ(entry.path().filename().string(), "000005 - test") << what;
        }
        EXPECT_FALSE(fs::exists(folder + "/SAVEGAME.sav.writing")) << what;
    }
};

TEST_F(SaveFaultTest, EveryWriteFaultKeepsTheOldSaveOrCompletesTheNew) {
    ASSERT_EQ(SaveUnder(Stretch{"", -1, -1}, kNoFault), 1);
    ExpectSaveLoads("first save");
    const Stretch whole{"whole save", -1, -1};
    // Load bar values at the start and end of each part of a manual save.
    const Stretch stretches[] = {
        whole,
        {"module capsule and factions", 0, 5},
        {"party table", 5, 10},
        {"globals", 10, 15},
        {"savenfo", 20, 25},
        {"save capsule", 30, 100},
    };
    const rlim_t limits[] = {0, 1, 64, 160, 258, 512, 957, 2048, 4096, 8192, 65536};
    int kept = 0, completed = 0;
    for (const Stretch& stretch : stretches) {
        for (rlim_t limit : limits) {
            const std::string what = std::string(stretch.what) + " limit " + std::to_string(limit);
            const Snapshot oldSave = Take(Saves());
            const Snapshot oldGame = Take(InProgress());
            const int result = SaveUnder(stretch, limit);
            if (result == 0) {
                ++kept;
                EXPECT_EQ(Take(Saves()), oldSave) << what;
                EXPECT_EQ(Take(InProgress()), oldGame) << what;
                EXPECT_EQ(m_stats.m_nErrorCode, Save::SAVE_ERROR_WRITE) << what;
            } else {
                ++completed;
                EXPECT_EQ(result, 1) << what;
            }
            ExpectSaveLoads(what);
        }
    }
    RecordProperty("kept", kept);
    RecordProperty("completed", completed);
    // The table must exercise both outcomes.
    EXPECT_GT(kept, 10);
    EXPECT_GT(completed, 0);
}

TEST_F(SaveFaultTest, AFailedModuleStoreStopsTheMoveAndKeepsTheGame) {
    ASSERT_EQ(Save::StoreCurrentModule(*App()), 1);
    const Snapshot oldGame = Take(InProgress());
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{258}, rlim_t{1024}}) {
        SetFileSizeLimit(limit);
        EXPECT_EQ(g_cQVSModuleServices.StoreCurrentModule(), 0) << limit;
        SetFileSizeLimit(kNoFault);
        EXPECT_EQ(m_stats.m_nErrorCode, Save::SAVE_ERROR_WRITE) << limit;
        EXPECT_EQ(Take(InProgress()), oldGame) << limit;
        m_stats.m_nErrorCode = 0;
    }
    // The autosave of a move keeps the last autosave as it was.
    WriteInAlias("TEMP", "pifo.ifo", std::string(700, 'p'));
    ASSERT_EQ(Save::DoPCAutosave(*App(), CQelString("next"), nullptr), 1);
    const Snapshot oldSaves = Take(Saves());
    SetFileSizeLimit(512);
    EXPECT_EQ(g_cQVSModuleServices.DoPCAutosave(CQelString("later"), nullptr), 0);
    SetFileSizeLimit(kNoFault);
    EXPECT_EQ(Take(Saves()), oldSaves);
}

TEST_F(SaveFaultTest, ACrashBetweenTheRenamesIsMendedAtStartUp) {
    ASSERT_EQ(SaveUnder(Stretch{"", -1, -1}, kNoFault), 1);
    ASSERT_EQ(SaveUnder(Stretch{"", -1, -1}, kNoFault), 1);
    const Snapshot saved = Take(Saves() + "/000005 - test");
    // The state a crash leaves after the first rename of a commit: the old
    // save under its hidden name, the new one still partial.
    fs::rename(Saves() + "/000005 - test", Saves() + "/.replaced-000005 - test");
    fs::create_directories(Saves() + "/.partial-000005 - test");
    { std::ofstream(Saves() + "/.partial-000005 - test/savenfo.res") << "half"; }
    // And a crash after the second: a save whose old copy was not removed.
    fs::create_directories(Saves() + "/000006 - other");
    fs::create_directories(Saves() + "/.replaced-000006 - other");
    PVXPathCase::Clear();

    StopServer();
    ASSERT_NO_FATAL_FAILURE(StartServer(nullptr));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Saves())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"000005 - test", "000006 - other"}));
    EXPECT_EQ(Take(Saves() + "/000005 - test"), saved);
}

// A folder put in place of another: the one replaced stays whole until the
// new one is in its place, also when that rename fails (here its source is
// gone), and nothing is left under the name it was set aside as.
TEST(SaveFolderReplace, TheReplacedFolderGoesOnlyOnceTheNewOneIsInPlace) {
    const fs::path root = fs::path(::testing::TempDir()) / "save_folder_replace";
    const struct {
        const char* what;
        bool newFolder;
        int result;
        const char* left;  // the file the replaced folder's name then holds
    } cases[] = {
        {"the new folder takes the place", true, 1, "new"},
        {"the rename fails", false, 0, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root / "to");
        std::ofstream(root / "to" / "file") << "old";
        if (c.newFolder) {
            fs::create_directories(root / "from");
            std::ofstream(root / "from" / "file") << "new";
        }
        EXPECT_EQ(CSaveGameFolder::ReplaceFolder((root / "from").string(), (root / "to").string(),
                                                 (root / "aside").string()),
                  c.result);
        EXPECT_EQ(Take((root / "to").string()), (Snapshot{{"file", c.left}}));
        EXPECT_FALSE(fs::exists(root / "aside"));
        EXPECT_FALSE(fs::exists(root / "from"));
    }
    fs::remove_all(root);
}

// Files a crash left half written in the game in progress ("<name>.writing")
// are removed before a save packs the folder and at start-up: a save packs
// every file there, and the leftovers would fail every later save.
TEST_F(SaveFaultTest, HalfWrittenFilesOfACrashDoNotFailLaterSaves) {
    const char* const kLeftovers[] = {"mod1.sav.writing", "REPUTE.fac.writing", "pifo.ifo.writing"};
    for (const char* name : kLeftovers) {
        WriteInAlias("GAMEINPROGRESS", name, "half");
    }
    ASSERT_EQ(SaveUnder(Stretch{"", -1, -1}, kNoFault), 1);
    ExpectSaveLoads("after leftovers");
    for (const char* name : kLeftovers) {
        EXPECT_FALSE(fs::exists(InProgress() + "/" + name)) << name;
    }

    WriteInAlias("GAMEINPROGRESS", kLeftovers[0], "half");
    StopServer();
    ASSERT_NO_FATAL_FAILURE(StartServer(nullptr));
    EXPECT_FALSE(fs::exists(InProgress() + "/" + kLeftovers[0]));
}

}  // namespace
}  // namespace savetest
