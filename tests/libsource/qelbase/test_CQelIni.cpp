/*
 * Drives a CQelIni against real files in a temporary folder and checks both the values it hands
 * back and the bytes it leaves on disk. Get and Set in the fixture turn plain strings into
 * CQelString calls, while Write and Read reach the same files directly, so what the class did can
 * be told from what it reports. Many tests touch a second file between a write and a read, because
 * the object caches a file and changes must outlive the loss of that cache. Cases in a table often
 * share one CQelIni and one folder, so their order matters.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "PVXPaths.h"
#include "TempDir.h"

namespace {

// m_env is declared before m_ini, so the folder exists before the CQelIni is built and is still
// there when it is destroyed.
class IniTest : public testing::Test {
protected:
    // Environment variables belong to the whole process, so a value left set here would reach the
    // tests that run after this one.
    void TearDown() override { unsetenv("PVX_PREF_DisplayFullScreen"); }

    std::string Path(const char* name) const { return m_env.Root().Join(name); }
    // ASSERT_TRUE returns from this helper alone: the test is marked as failed but carries on with
    // its next line.
    void Write(const char* name, const std::string& bytes) {
        ASSERT_TRUE(m_env.Root().WriteFile(name, bytes));
    }
    std::string Read(const char* name) const { return m_env.Root().ReadFile(name); }

    // 1 and the value, or 0 and "<none>".
    std::pair<int, std::string> Get(const char* file, const char* section, const char* key) {
        CQelString value("<none>");
        std::string path = Path(file);
        // The call takes the output first, then file, section and key, an order that differs from
        // this helper's own parameters.
        int found = m_ini.ReadIniEntry(value, CQelString(path.c_str()), CQelString(section), CQelString(key));
        return {found, value.CStr()};
    }
    // Returns the result of WriteIniEntry as it is: the tests expect 1 for a change that was
    // accepted and 0 for one that was refused or did not reach the disk.
    int Set(const char* file, const char* section, const char* key, const char* value) {
        std::string path = Path(file);
        return m_ini.WriteIniEntry(CQelString(value), CQelString(path.c_str()), CQelString(section),
                                   CQelString(key));
    }

    qeltest::IsolatedEnvironment m_env;
    CQelIni m_ini;
};

// Reads through one shared m_ini, switching between a.ini and b.ini, so a cache that was not
// renewed for the other file would return 80 where 10 is expected.
TEST_F(IniTest, Lookups) {
    // The text mixes LF, CRLF and a lone CR as line ends, repeats a key, spells one section in two
    // ways and ends without a newline. The lone CR after "Difficulty=3" has to end that line, or
    // the key "Empty" would not be found.
    Write("a.ini",
          "; top comment\n"
          "[Sound Options]\n"
          "Disable Sound = 1\n"
          "Volume=80\n"
          "[sound options]\n"
          "Other=2\n"
          "[Game Options]\r\n"
          "Difficulty=2\r\n"
          "Difficulty=3\r"
          "Empty=\n"
          "NoEquals\n"
          "Eq=a=b");
    Write("b.ini", "[Sound Options]\nVolume=10\n");
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        int found;
        const char* value;
    };
    // Nothing is trimmed: "Disable Sound = 1" has the key "Disable Sound " and the value " 1".
    // Section names are matched with case, so "Other" is found under "sound options" alone, yet
    // A.INI still opens a.ini. The first of two equal keys wins, giving 2 for Difficulty, and a
    // line splits at its first '=', giving "a=b" for Eq. The last two rows are answered with 1
    // although neither their section nor, in one of them, the file exists.
    const Case cases[] = {
        {"a.ini", "Sound Options", "Disable Sound", 0, "<none>"},
        {"a.ini", "Sound Options", "Disable Sound ", 1, " 1"},
        {"a.ini", "Sound Options", "Volume", 1, "80"},
        {"b.ini", "Sound Options", "Volume", 1, "10"},
        {"a.ini", "Sound Options", "Other", 0, "<none>"},
        {"A.INI", "sound options", "Other", 1, "2"},
        {"b.ini", "Sound Options", "Volume", 1, "10"},
        {"a.ini", "Game Options", "Difficulty", 1, "2"},
        {"a.ini", "Game Options", "Empty", 1, ""},
        {"a.ini", "Game Options", "NoEquals", 0, "<none>"},
        {"a.ini", "Game Options", "Eq", 1, "a=b"},
        {"a.ini", "Missing", "Volume", 0, "<none>"},
        {"missing.ini", "Sound Options", "Volume", 0, "<none>"},
        {"a.ini", "Any", "AllowWindowedMode", 1, "1"},
        {"missing.ini", "Any", "AllowHighMonitorFrequency", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " [" + c.section + "] " + c.key);
        EXPECT_EQ(Get(c.file, c.section, c.key), std::make_pair(c.found, std::string(c.value)));
    }
}

// The file says 0 throughout, so both answers must come from elsewhere: "1" while the variable is
// unset, then the variable's own value. The second read uses the same m_ini, which shows that the
// variable is looked at again and not remembered from the first read.
TEST_F(IniTest, FullScreenComesFromTheUserDefault) {
    Write("a.ini", "[Display Options]\nFullScreen=0\n");
    EXPECT_EQ(Get("a.ini", "Display Options", "FullScreen"), std::make_pair(1, std::string("1")));
    setenv("PVX_PREF_DisplayFullScreen", "0", 1);
    EXPECT_EQ(Get("a.ini", "Display Options", "FullScreen"), std::make_pair(1, std::string("0")));
}

TEST_F(IniTest, Writes) {
    struct Case {
        const char* before;  // null: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // A known key is replaced where it stands, and comments around it stay. A new key goes
    // directly below its section header, so "A=5" lands above "B=2". A new section is added at the
    // end after a blank line, even in a new file, which therefore begins with "\n". CRLF comes out
    // as LF, and a last line without a newline gets one.
    const Case cases[] = {
        {nullptr, "S", "A", "5", "\n[S]\nA=5\n"},
        {"; head\n[S]\n; c\nA=1\nB=2\n", "S", "A", "5", "; head\n[S]\n; c\nA=5\nB=2\n"},
        {"[S]\r\nB=2\r\n", "S", "A", "5", "[S]\nA=5\nB=2\n"},
        {"[S]\nA=1", "T", "X", "", "[S]\nA=1\n\n[T]\nX=\n"},
        {"; only a comment", "S", "A", "5", "; only a comment\n\n[S]\nA=5\n"},
        {"[S]", "S", "A", "5", "[S]\nA=5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before != nullptr ? c.before : "(no file)");
        // Without this the null case would find the file left by the case before it, or by an
        // earlier run of the loop.
        std::filesystem::remove(Path("w.ini"));
        if (c.before != nullptr) {
            Write("w.ini", c.before);
        }
        // A new object for each case starts with nothing cached from the previous w.ini, which was
        // replaced behind the class's back.
        CQelIni ini;
        std::string path = Path("w.ini");
        EXPECT_EQ(ini.WriteIniEntry(CQelString(c.value), CQelString(path.c_str()), CQelString(c.section),
                                    CQelString(c.key)),
                  1);
        EXPECT_EQ(Read("w.ini"), c.after);
    }
    // Only the settings file is left: the temporary file was renamed over it.
    int entries = 0;
    // The iterator does not descend into folders, so the "env" entry is accepted by name and its
    // contents are not looked at.
    for (const auto& entry : std::filesystem::directory_iterator(m_env.Root().Path())) {
        entries += entry.path().filename() == "w.ini" ? 1 : 0;
        EXPECT_TRUE(entry.path().filename() == "w.ini" || entry.path().filename() == "env") << entry.path();
    }
    EXPECT_EQ(entries, 1);
}

// The third write returns to x.ini after y.ini was in use. It has to find the line from the first
// write and replace it: working from y.ini's text or from an empty one would show up as a wrong
// value or a second Difficulty line.
TEST_F(IniTest, WriteThenReadAcrossFiles) {
    ASSERT_EQ(Set("x.ini", "Game Options", "Difficulty", "3"), 1);
    ASSERT_EQ(Set("y.ini", "Game Options", "Difficulty", "1"), 1);
    ASSERT_EQ(Set("x.ini", "Game Options", "Difficulty", "4"), 1);
    EXPECT_EQ(Get("x.ini", "Game Options", "Difficulty"), std::make_pair(1, std::string("4")));
    EXPECT_EQ(Get("y.ini", "Game Options", "Difficulty"), std::make_pair(1, std::string("1")));
    EXPECT_EQ(Read("x.ini"), "\n[Game Options]\nDifficulty=4\n");
}

// A line keeps its first 510 bytes and the rest is dropped, not read as a further line.
TEST_F(IniTest, OverLongLinesAreCut) {
    const std::string longLine(2000, 'x');
    Write("l.ini", "[S]\n" + longLine + "\nK=V\n");
    EXPECT_EQ(Get("l.ini", "S", "K"), std::make_pair(1, std::string("V")));
    // Changing K rewrites the file from the lines as they were read, so the cut becomes permanent:
    // 2000 bytes of 'x' go in and 510 come out.
    ASSERT_EQ(Set("l.ini", "S", "K", "W"), 1);
    EXPECT_EQ(Read("l.ini"), "[S]\n" + std::string(510, 'x') + "\nK=W\n");

    Write("v.ini", "[S]\nK=" + longLine + "\n");
    // The limit counts the whole line: "K=" takes 2 of the 510 bytes, which leaves 508 for the
    // value.
    EXPECT_EQ(Get("v.ini", "S", "K"), std::make_pair(1, std::string(508, 'x')));
}

// Covers the limits of names and lines, and characters that would change the file's structure when
// read back, such as a line break in a value or a ']' in a section name.
TEST_F(IniTest, RefusedArguments) {
    const std::string name96(96, 'n');
    const std::string name95(95, 'n');
    const std::string value509(509, 'v');
    struct Case {
        std::string section;
        std::string key;
        std::string value;
        int result;
    };
    const Case cases[] = {
        {name95, name95, "1", 1}, {name96, "K", "1", 0},   {"S", name96, "1", 0}, {"S", "K", value509, 0},
        {"S", "", value509, 1},   {"S", "K", "1\n[T]", 0}, {"S\r", "K", "1", 0},  {"S", "K\n", "1", 0},
        {"S]x", "K", "1", 0},     {"S", "K=x", "1", 0},    {"S", "[K", "1", 0},
    };
    for (const Case& c : cases) {
        // Four characters of each part are enough to tell most rows apart without printing names
        // of 96 bytes or more on a failure.
        SCOPED_TRACE(c.section.substr(0, 4) + "/" + c.key.substr(0, 4) + "/" + c.value.substr(0, 4));
        EXPECT_EQ(Set("r.ini", c.section.c_str(), c.key.c_str(), c.value.c_str()), c.result);
    }
    // The name that was refused for writing is not found either. The 95-byte entry from the first
    // row must have survived all the refusals and the accepted write that followed it.
    EXPECT_EQ(Get("r.ini", name96.c_str(), "K").first, 0);
    EXPECT_EQ(Get("r.ini", name95.c_str(), name95.c_str()), std::make_pair(1, std::string("1")));
}

// The parent of s.ini is a plain file, so the path cannot be created. A result of 0 therefore
// means "not saved", not "not applied": the value is still readable in this session.
TEST_F(IniTest, UnwritableFileKeepsTheChangeInMemory) {
    Write("blocker", "a file, not a folder");
    EXPECT_EQ(Set("blocker/s.ini", "S", "A", "5"), 0);
    EXPECT_EQ(Get("blocker/s.ini", "S", "A"), std::make_pair(1, std::string("5")));
}

// Any write that fails (a folder in the file's place, a file in its
// folder's place, a full disk) warns once on standard error and keeps the
// session's changes readable, also after another file took the cache.
TEST_F(IniTest, FailedWriteWarnsAndKeepsTheChangeInMemory) {
    struct Case {
        const char* label;
        const char* file;
        // fault puts the obstacle in place just before the writes and undo takes it away right
        // after them. Both capture the test's locals by reference, so they must run while those
        // are alive.
        std::function<void()> fault;
        std::function<void()> undo;
    };
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const Case cases[] = {
        {"a folder in its place", "dir.ini", [&] { std::filesystem::create_directory(Path("dir.ini")); },
         [] {}},
        {"a file in its folder's place", "gone/s.ini", [&] { Write("gone", "a file, not a folder"); }, [] {}},
        {"a full disk", "full.ini",
         [&] {
             // Files stop growing at 2 KiB: the settings, not the warning.
             std::string text = "[S]\nA=1\n";
             // These lines bring the file to 4198 bytes, well over the 2048 allowed below, so a
             // complete rewrite cannot fit.
             for (int i = 0; i < 40; ++i) {
                 text += "P" + std::to_string(i) + "=" + std::string(100, 'x') + "\n";
             }
             // The file has to be written before the limit is lowered, or this setup step would
             // itself be cut short.
             Write("full.ini", text);
             // Passing the limit raises SIGXFSZ, which ends the process by default. Once it is
             // ignored, the write fails with an error that the class can handle.
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit = old;
             // Just the soft limit is lowered. The hard limit stays, so undo can raise the soft
             // one again without special rights.
             limit.rlim_cur = 2048;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [&] {
             // The limit goes back before the signal does; in the other order a write in between
             // could end the process.
             setrlimit(RLIMIT_FSIZE, &old);
             signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.fault();
        // A folder, or a path below a plain file, is not a regular file and gives an empty text
        // here, so the comparison of bytes at the end concerns full.ini.
        const std::string before = std::filesystem::is_regular_file(Path(c.file)) ? Read(c.file) : "";
        // One capture spans both writes, which is what lets the check below see a repeated
        // warning.
        testing::internal::CaptureStderr();
        const int first = Set(c.file, "S", "A", "5");
        const int second = Set(c.file, "S", "B", "6");
        const std::string warned = testing::internal::GetCapturedStderr();
        // The obstacle is removed before the first expectation, so that other.ini and later cases
        // can be written normally and a failed check cannot leave the limit in force.
        c.undo();
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
        EXPECT_NE(warned.find("could not be written"), std::string::npos) << warned;
        // Equal first and last positions mean one occurrence. They would also be equal if the text
        // were missing, so the check above has to come with it.
        EXPECT_EQ(warned.find("could not be written"), warned.rfind("could not be written")) << "warned once";
        // Reading another file makes the cache move on, so the two values below must come from the
        // changes held for the failed file.
        Write("other.ini", "[S]\nA=1\n");
        EXPECT_EQ(Get("other.ini", "S", "A"), std::make_pair(1, std::string("1")));
        EXPECT_EQ(Get(c.file, "S", "A"), std::make_pair(1, std::string("5")));
        EXPECT_EQ(Get(c.file, "S", "B"), std::make_pair(1, std::string("6")));
        if (std::filesystem::is_regular_file(Path(c.file))) {
            EXPECT_EQ(Read(c.file), before);
        }
    }
}

// A settings file the user made read-only keeps its bytes; the session's
// changes stay readable, also after another file took the cache, and the
// warnings log gets one line however often the game writes.
// Memory-only writes are read back, also after another file was cached,
// and never touch the file; dropping the held changes with the cache gives
// the file's own values again.
TEST_F(IniTest, MemoryOnlyWritesLeaveTheFileAsItIs) {
    const std::string before = "[Sound Options]\nVolume=80\n";
    Write("m.ini", before);
    m_ini.m_pcInternal->m_bMemoryOnly = true;
    // Unlike a write that failed, one made in memory by choice reports 1.
    EXPECT_EQ(Set("m.ini", "Sound Options", "Volume", "20"), 1);
    EXPECT_EQ(Set("m.ini", "Keys", "Action1", "7"), 1);
    Write("other.ini", "[S]\nA=1\n");
    EXPECT_EQ(Get("other.ini", "S", "A"), std::make_pair(1, std::string("1")));
    EXPECT_EQ(Get("m.ini", "Sound Options", "Volume"), std::make_pair(1, std::string("20")));
    EXPECT_EQ(Get("m.ini", "Keys", "Action1"), std::make_pair(1, std::string("7")));
    EXPECT_EQ(Read("m.ini"), before);
    // A file that does not exist yet is not created either.
    EXPECT_EQ(Set("new.ini", "S", "A", "1"), 1);
    EXPECT_FALSE(std::filesystem::exists(Path("new.ini")));

    m_ini.m_pcInternal->Destroy();
    m_ini.m_pcInternal->m_aHeld.clear();
    // m_bMemoryOnly is still set, so this also shows that the flag does not stop a file from being
    // read from disk.
    EXPECT_EQ(Get("m.ini", "Sound Options", "Volume"), std::make_pair(1, std::string("80")));
    EXPECT_EQ(Get("m.ini", "Keys", "Action1"), std::make_pair(0, std::string("<none>")));
}

TEST_F(IniTest, ReadOnlyFileIsLeftAsItIs) {
    const std::string before = "[Sound Options]\nVolume=80\n";
    Write("ro.ini", before);
    // The mode is set after the file has its content and before the first write through the class.
    ASSERT_EQ(chmod(Path("ro.ini").c_str(), 0444), 0);
    EXPECT_EQ(Set("ro.ini", "Sound Options", "Disable Sound", "0"), 0);
    EXPECT_EQ(Set("ro.ini", "Sound Options", "Volume", "20"), 0);
    EXPECT_EQ(Get("ro.ini", "Sound Options", "Volume"), std::make_pair(1, std::string("20")));
    Write("other.ini", "[S]\nA=1\n");
    EXPECT_EQ(Get("other.ini", "S", "A"), std::make_pair(1, std::string("1")));
    EXPECT_EQ(Get("ro.ini", "Sound Options", "Disable Sound"), std::make_pair(1, std::string("0")));
    EXPECT_EQ(Get("ro.ini", "Sound Options", "Volume"), std::make_pair(1, std::string("20")));
    // The third refused write comes after the cache has moved to other.ini and back. It must
    // update the held value and still add no second line to the log.
    EXPECT_EQ(Set("ro.ini", "Sound Options", "Volume", "30"), 0);
    EXPECT_EQ(Get("ro.ini", "Sound Options", "Volume"), std::make_pair(1, std::string("30")));

    EXPECT_EQ(Read("ro.ini"), before);
    struct stat st {};
    ASSERT_EQ(stat(Path("ro.ini").c_str(), &st), 0);
    // A write that replaced the file and put the old text back could leave equal bytes but
    // different permissions, so the mode is checked too.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    std::string logPath;
    ASSERT_TRUE(PVX::TranslatePath("{kApplicationSupportFolderType}\\Logs\\qvcWarnings.txt", logPath));
    const std::string& root = m_env.Root().Path();
    // The log must lie inside the test's own folder. That also makes the cut below valid, since it
    // removes the root and one slash to get the relative name ReadFile takes.
    ASSERT_EQ(logPath.compare(0, root.size() + 1, root + "/"), 0) << logPath;
    const std::string log = m_env.Root().ReadFile(logPath.substr(root.size() + 1));
    size_t count = 0;
    // Counts the word, not the lines, so the single warning must contain "read-only" once.
    for (size_t pos = log.find("read-only"); pos != std::string::npos; pos = log.find("read-only", pos + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << log;
    EXPECT_FALSE(std::filesystem::exists(Path("ro.ini.bak")));

    // Made writable again, the next write saves the session's changes.
    ASSERT_EQ(chmod(Path("ro.ini").c_str(), 0644), 0);
    // One write saves all that was held: Disable Sound, refused earlier, appears together with the
    // new Volume. It stands first because a new key goes directly below the header.
    EXPECT_EQ(Set("ro.ini", "Sound Options", "Volume", "40"), 1);
    EXPECT_EQ(Read("ro.ini"), "[Sound Options]\nDisable Sound=0\nVolume=40\n");
}

// Before a file that is not settings text is rewritten, its bytes go to
// "<file>.bak"; a settings file, with comments or Windows line ends, gets no
// copy.
TEST_F(IniTest, FileThatIsNotSettingsIsKeptBeside) {
    std::string random;
    // 167 is odd, so the 256 steps give each byte value exactly once, beginning with 13 and 180.
    // The data looks random but is the same on each run and includes the zero byte.
    for (int i = 0; i < 256; ++i) {
        random.push_back(static_cast<char>((i * 167 + 13) & 0xFF));
    }
    struct Case {
        const char* label;
        std::string before;
        bool copied;
    };
    // The copied cases hold bytes or text that a rewrite could lose, such as a line of 602 bytes,
    // which is over the 510 kept. The zero-byte row gives its length of 9, because without it the
    // string would end at the zero, after 7 bytes.
    const Case cases[] = {
        {"random bytes", random, true},
        {"zero byte", std::string("[S]\nA=1\0\n", 9), true},
        {"control byte", "[S]\nA=\x01\n", true},
        {"cut line", "[S]\nA=" + std::string(600, 'x') + "\n", true},
        {"text before the first section", "hello\n[S]\nA=1\n", true},
        {"settings", "; mine\r\n\r\n# also mine\r\n[S]\r\nA=1\r\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A copy left by the previous case would make the existence check below pass or fail for
        // the wrong reason.
        std::filesystem::remove(Path("n.ini.bak"));
        Write("n.ini", c.before);
        CQelIni ini;
        std::string path = Path("n.ini");
        EXPECT_EQ(ini.WriteIniEntry(CQelString("0"), CQelString(path.c_str()), CQelString("Sound Options"),
                                    CQelString("Disable Sound")),
                  1);
        EXPECT_EQ(std::filesystem::exists(Path("n.ini.bak")), c.copied);
        if (c.copied) {
            EXPECT_EQ(Read("n.ini.bak"), c.before);
        }
        // Searches instead of comparing the whole file, as what else is kept from the old content
        // differs between the cases.
        EXPECT_NE(Read("n.ini").find("[Sound Options]\nDisable Sound=0\n"), std::string::npos);
        // Once rewritten the file is settings text: the next write keeps no copy.
        std::filesystem::remove(Path("n.ini.bak"));
        EXPECT_EQ(ini.WriteIniEntry(CQelString("1"), CQelString(path.c_str()), CQelString("Sound Options"),
                                    CQelString("Disable Sound")),
                  1);
        EXPECT_FALSE(std::filesystem::exists(Path("n.ini.bak")));
    }
}

// When the old bytes cannot be kept, the file is not rewritten.
TEST_F(IniTest, FileThatIsNotSettingsStaysWhenNoCopyCanBeMade) {
    // The length is given as 10: two control bytes, seven letters and the newline.
    const std::string before("\x01\x02garbage\n", 10);
    Write("g.ini", before);
    std::filesystem::create_directory(Path("g.ini.bak"));  // a folder where the copy would go
    // Without a copy the old bytes would be lost, so the write reports 0 and leaves the file
    // alone, yet the new value is still held for reading.
    EXPECT_EQ(Set("g.ini", "S", "A", "5"), 0);
    EXPECT_EQ(Read("g.ini"), before);
    EXPECT_EQ(Get("g.ini", "S", "A"), std::make_pair(1, std::string("5")));
}

}  // namespace
