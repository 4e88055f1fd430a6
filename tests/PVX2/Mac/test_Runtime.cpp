/*
 * Tests the start-up records, the UI thread's task queue, the recursive lock and the wide string
 * copies. The start-up tests feed names, ini text and folder layouts to the builders and compare
 * the resulting fields. In the queue tests the test's own thread acts as the UI thread: helper
 * threads post tasks, and those run when this thread calls RunUITasks. Results are read after the
 * threads are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>
#include <vector>

#include "AppInfo.h"
#include "PVXCriticalSection.h"
#include "PVXToStr.h"
#include "PVXUITasks.h"
#include "PreMain.h"
#include "TempDir.h"

namespace {

// Resolves symbolic links so that expected paths compare equal to the resolved ones AppInfo
// returns, even when the temporary root is reached through a link. A path that cannot be resolved
// comes back unchanged.
std::string Real(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
}

TEST(PreMainTest, LanguageTextMapsToIdIgnoringCase) {
    // Apart from case the text must match in full: "Spanish " with its trailing space gives 0.
    // Unknown text, null and empty text share the id 0 with English, so 0 does not tell them
    // apart.
    struct Case {
        const char* text;
        int id;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"English", 0},
        {"german", 4},
        {"GERMAN", 4},
        {"Deutsch", 0},
        {"Polish", 10},
        {"traditional chinese", 1},
        {"Simplified Chinese", 2},
        {"Spanish ", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreMain::LanguageFromText(c.text), c.id) << (c.text ? c.text : "(null)");
}

TEST(PreMainTest, NamesFallBackAndLoseColons) {
    struct Case {
        const char* display;
        const char* name;
        const char* forFiles;
        const char* appName;
        const char* appNameForFiles;
    } cases[] = {
        {"Game: Two", "game", "", "Game: Two", "Game Two"},
        {"", "game", "", "game", "game"},
        {"Game", "game", "Ga:me:", "Game", "Game"},
    };
    for (const Case& c : cases) {
        // With no file name given, the display name is used, and with no display name, the plain
        // name. Colons are removed from the file form alone: "Game: Two" stays as the application
        // name and becomes "Game Two" for files, while "Ga:me:" becomes "Game".
        PreMain record = PreMain::Build(c.display, c.name, c.forFiles, "/opt/x", "/opt/x/GameData");
        EXPECT_EQ(record.mAppName, c.appName);
        EXPECT_EQ(record.mAppNameForFiles, c.appNameForFiles);
    }
}

TEST(AppInfoTest, IniOverridesDefaults) {
    // Keys count before any section header and inside [AppInfo], but not inside [Other]. Blanks
    // around the equals sign and a trailing carriage return are dropped. Malformed lines and
    // comments are skipped without failing the parse, and an empty value does replace the default.
    struct Case {
        const char* text;
        int result;
        const char* display;
        const char* forFiles;
    } cases[] = {
        {"DisplayName=My Game\nNameForFiles = MyGame\r\n", 1, "My Game", "MyGame"},
        {"[Other]\nDisplayName=No\n[AppInfo]\nNameForFiles=Yes\n", 1, "D", "Yes"},
        {"garbage\n=\nDisplayName\n;DisplayName=No\n", 1, "D", "F"},
        {"DisplayName=", 1, "", "F"},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh defaults, so "D" or "F" in the result shows that the text
        // left that field alone.
        appservices::AppInfo info;
        info.displayName = "D";
        info.nameForFiles = "F";
        EXPECT_EQ(info.ApplyIni(c.text), c.result) << c.text;
        EXPECT_EQ(info.displayName, c.display) << c.text;
        EXPECT_EQ(info.nameForFiles, c.forFiles) << c.text;
    }
    appservices::AppInfo info;
    info.displayName = "D";
    // Text of 70000 characters is refused as a whole and reported with 0.
    EXPECT_EQ(info.ApplyIni(std::string(70000, 'x')), 0);
    // An overlong value is milder: the parse succeeds with 1, but the 300 characters are not taken
    // and "D" stays.
    EXPECT_EQ(info.ApplyIni("DisplayName=" + std::string(300, 'x')), 1);
    EXPECT_EQ(info.displayName, "D");
}

TEST(AppInfoTest, BuildReadsIniBesideTheExecutable) {
    qeltest::IsolatedEnvironment env;
    // The name read from this file also picks the data folder: "mygame" leads to
    // share/mygame/GameData below.
    env.Root().WriteFile("bin/appinfo.ini", "[AppInfo]\nName=mygame\nNameForFiles=MyGame\n");
    env.Root().WriteFile("share/mygame/GameData/x", "");
    // The variable would take precedence over the share folder this test expects.
    unsetenv("PVX_GAMEDATA");
    appservices::AppInfo info = appservices::AppInfo::Build(env.Root().Join("bin/prog"));
    EXPECT_EQ(info.name, "mygame");
    EXPECT_EQ(info.nameForFiles, "MyGame");
    EXPECT_EQ(info.installPath, Real(env.Root().Join("bin")));
    EXPECT_EQ(info.gameDataPath, Real(env.Root().Join("share/mygame/GameData")));
}

TEST(AppInfoTest, GameDataFolderFallbacks) {
    // The rows follow the search order: the environment variable, GameData beside the program,
    // share/<name>/GameData next to bin, and finally the install folder. The last row has data for
    // "other", which does not match "app", so bin itself is the answer.
    struct Case {
        const char* envValue;  // relative to the root; null: unset
        const char* makeFiles[2];
        const char* expected;  // relative to the root
    } cases[] = {
        {"data", {"data/x", "bin/GameData/x"}, "data"},
        {nullptr, {"bin/GameData/x", "share/app/GameData/x"}, "bin/GameData"},
        {nullptr, {"share/app/GameData/x", nullptr}, "share/app/GameData"},
        {nullptr, {"share/other/GameData/x", nullptr}, "bin"},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps one case's files from satisfying the next.
        qeltest::IsolatedEnvironment env;
        env.Root().WriteFile("bin/prog", "");
        for (const char* file : c.makeFiles) {
            if (file != nullptr)
                env.Root().WriteFile(file, "");
        }
        if (c.envValue != nullptr)
            setenv("PVX_GAMEDATA", env.Root().Join(c.envValue).c_str(), 1);
        else
            unsetenv("PVX_GAMEDATA");
        std::string install = Real(env.Root().Join("bin"));
        EXPECT_EQ(appservices::AppInfo::FindGameData(install, "app"), Real(env.Root().Join(c.expected)))
            << c.expected;
    }
}

TEST(UITasksTest, TasksFromAnotherThreadRunInOrderOnTheUIThread) {
    ASSERT_TRUE(PVX::Internal::IsUIThread());
    // These vectors need no lock, because the tasks that write them are expected to run on this
    // thread.
    std::vector<int> order;
    std::vector<bool> onUI;
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i) {
            // The index is captured by value since the loop variable changes. The call has to
            // return after its task has run: once done is set this thread may stop running tasks,
            // and all 50 are still expected.
            PVX::Internal::DoUITask(std::packaged_task<void()>([&, i] {
                order.push_back(i);
                onUI.push_back(PVX::Internal::IsUIThread());
            }));
        }
        done = true;
        // Ends a wait the UI thread may have entered just before done was set.
        PVX::Internal::WakeUIThread();
    });
    while (!done)
        PVX::Internal::RunUITasks(8);
    poster.join();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_TRUE(onUI[i]);
    }
}

TEST(UITasksTest, TaskPostedDuringTheWaitEndsTheWait) {
    // A wake request an earlier test left behind would end the wait below
    // before the task is posted; take it first.
    PVX::Internal::RunUITasks(0);
    bool ran = false;
    std::thread poster([&] {
        // Gives the main thread time to enter its wait, so the task arrives during it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PVX::Internal::DoUITask(std::packaged_task<void()>([&] { ran = true; }));
    });
    auto start = std::chrono::steady_clock::now();
    // The limit is 5000 ms but the check below allows less than 2000, so passing means the post
    // ended the wait and not the timeout.
    PVX::Internal::RunUITasks(5000);
    auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

// A task that waits for another thread (the window's creation waits for
// the X server) does not hold up threads that post or wake meanwhile; what
// they post runs after it.
TEST(UITasksTest, ATaskWaitingForAnotherThreadLetsItPostAndWake) {
    std::atomic<bool> woke{false}, secondRan{false}, firstDone{false};
    bool wokeWhileFirstRan = false;
    std::thread helper;
    std::thread poster([&] {
        // The helper starts inside a running task. If the queue stayed locked while a task runs,
        // WakeUIThread would block and woke would stay false; the two-second limit turns that into
        // a failed check instead of a deadlock.
        PVX::Internal::DoUITask(std::packaged_task<void()>([&] {
            helper = std::thread([&] {
                PVX::Internal::WakeUIThread();
                woke = true;
                PVX::Internal::DoUITask(std::packaged_task<void()>([&] { secondRan = true; }));
            });
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!woke && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            wokeWhileFirstRan = woke;
        }));
        firstDone = true;
    });
    // Both flags are needed, since the helper's task can run only after the first one has
    // returned. The time limit keeps a lost task from looping forever.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(firstDone && secondRan) && std::chrono::steady_clock::now() < end)
        PVX::Internal::RunUITasks(8);
    poster.join();
    helper.join();
    EXPECT_TRUE(wokeWhileFirstRan);
    EXPECT_TRUE(secondRan);
}

TEST(UITasksTest, TaskPostedOnTheUIThreadRunsAtOnce) {
    bool ran = false;
    // No RunUITasks call follows, so a task that was merely queued would leave ran false.
    PVX::Internal::DoUITask(std::packaged_task<void()>([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(PVXCriticalSectionTest, RecursiveForTheOwnerOnly) {
    PVXCriticalSection section;
    section.Lock();
    section.Lock();
    // The attempt is made on another thread because the owner could enter again. A successful
    // attempt is undone, so the probe leaves the section as it found it.
    auto otherCanLock = [&] {
        bool locked = false;
        std::thread other([&] {
            locked = section.TryLock();
            if (locked)
                section.Unlock();
        });
        other.join();
        return locked;
    };
    EXPECT_FALSE(otherCanLock());
    // Two locks need two unlocks: after this first one the section is still held.
    section.Unlock();
    EXPECT_FALSE(otherCanLock());
    section.Unlock();
    EXPECT_TRUE(otherCanLock());
}

TEST(ToStrTest, WideCopies) {
    // Null stays null and does not become an empty string.
    EXPECT_EQ(static_cast<const wchar_t*>(PVX::ToStr<wchar_t>(static_cast<const char*>(nullptr))), nullptr);
    // Without a conversion argument the bytes are read as UTF-8. The last row's four bytes form
    // one character above U+FFFF, which must fill a single wchar_t and not a surrogate pair.
    struct Case {
        const char* text;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"caf\xC3\xA9", L"caf\u00E9"},
        {"\xE2\x82\xAC", L"\u20AC"},
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(PVX::ToStr<wchar_t>(c.text)), c.wide) << c.text;
    // A lone E9 byte is not valid UTF-8, so this result depends on the explicit CP1252 conversion.
    EXPECT_EQ(std::wstring(
                  PVX::ToStr<wchar_t>("caf\xE9", PVX::MakeStrConv(PVX::kStrEncCP1252, PVX::kStrEncUTF32LE))),
              L"caf\u00E9");
}

}  // namespace
