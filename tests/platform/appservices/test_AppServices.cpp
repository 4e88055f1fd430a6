/*
 * Checks the text parsers with tables of input and expected result, and the lookup and folder
 * calls against real files and environment variables. A parser row pairs the return value with one
 * key to look up, so it can state that text was accepted and still gave no such key. Tests that
 * touch the disk first create an IsolatedEnvironment or a TempDir, then change single variables
 * with EnvVar. The EnvVar objects are declared later, so they are undone before the surrounding
 * fixture goes away.
 */
#include "AppDefaults.h"
#include "AppFolders.h"
#include "AppStrings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace appservices;

namespace {

// Sets one variable for a scope, or removes it when value is null, and puts back the previous
// state on destruction. Guards in one scope are destroyed in reverse order, so two on the same
// variable unwind to the first state.
struct EnvVar {
    EnvVar(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        // The text is copied before setenv runs, because the pointer from getenv may no longer be
        // valid once the variable changes.
        if (old)
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    std::string m_name, m_old;
    // Tells a variable that was unset from one that was set to an empty string, since m_old is
    // empty in both cases.
    bool m_had;
};

TEST(AppDefaultsTest, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        const char* value;  // null: key absent
    };
    // Needs a name of its own because the table keeps only the c_str pointer, which must stay
    // valid through the loop.
    const std::string longLine = "[Defaults]\nK=" + std::string(5000, 'x') + "\n";
    // Section names match in either case, a later duplicate wins (A=1 then A=2 gives 2), and only
    // the first equals sign splits, so A=x=y gives x=y. An unclosed header does not fail the
    // parse, but the key after it belongs to no section. An overlong line does fail it.
    const Case cases[] = {
        {"[Defaults]\nMacShowFPS = true\n", true, "MacShowFPS", "true"},
        {"[defaults]\r\n  ATIMagic\t=  16 \r\n", true, "ATIMagic", "16"},
        {"[Defaults]\nA=1\nA=2\n", true, "A", "2"},
        {"[Other]\nA=1\n", true, "A", nullptr},
        {"A=1\n[Defaults]\n", true, "A", nullptr},
        {"[Defaults]\n; A=1\n# A=2\nA\n", true, "A", nullptr},
        {"[Defaults]\nA=x=y", true, "A", "x=y"},
        {"[Defaults\nA=1\n", true, "A", nullptr},
        {"", true, "A", nullptr},
        {longLine.c_str(), false, "K", nullptr},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> out;
        EXPECT_EQ(AppDefaults::Parse(c.text, strlen(c.text), out), c.ok) << c.text;
        auto it = out.find(c.key);
        if (c.value) {
            ASSERT_NE(it, out.end()) << c.text;
            EXPECT_EQ(it->second, c.value) << c.text;
        } else {
            EXPECT_EQ(it, out.end()) << c.text;
        }
    }
}

TEST(AppDefaultsTest, ValueParsers) {
    struct BoolCase {
        const char* text;
        bool ok;
        bool value;
    };
    for (const BoolCase& c : {BoolCase{"TRUE", true, true},
                              {"yes", true, true},
                              {"1", true, true},
                              {"No", true, false},
                              {"0", true, false},
                              {"2", false, false},
                              {"", false, false}}) {
        // Starts as the opposite of the expected value, so a parser that returns true without
        // writing its result is noticed.
        bool v = !c.value;
        EXPECT_EQ(AppDefaults::ParseBool(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct UIntCase {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // 4294967295 is the largest 32-bit value. One more must be refused instead of wrapping to 0,
    // and -1 must not turn into a huge unsigned number.
    for (const UIntCase& c : {UIntCase{"32", true, 32},
                              {"0x20", true, 32},
                              {"4294967295", true, 0xFFFFFFFFu},
                              {"4294967296", false, 0},
                              {"-1", false, 0},
                              {"0x", false, 0},
                              {"12a", false, 0},
                              {"", false, 0}}) {
        // 7 is not the expected value of any accepted row, so an untouched output cannot pass.
        uint32_t v = 7;
        EXPECT_EQ(AppDefaults::ParseUInt32(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(AppDefaultsTest, LookupFileAndEnvironment) {
    qeltest::IsolatedEnvironment env;
    std::string config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(env.Root().WriteFile("env/XDG_CONFIG_HOME/game/defaults.ini", "[Defaults]\nA=1\nB=2\n"));
    std::string v;
    EXPECT_TRUE(AppDefaults::Lookup("game", "A", v));
    EXPECT_EQ(v, "1");
    EXPECT_FALSE(AppDefaults::Lookup("game", "C", v));
    EXPECT_FALSE(AppDefaults::Lookup("other", "A", v));
    EXPECT_FALSE(AppDefaults::Lookup("../game", "A", v));
    // The file still says B=2, so getting 9 shows that the PVX_PREF_ variable takes precedence
    // over it.
    EnvVar over("PVX_PREF_B", "9");
    EXPECT_TRUE(AppDefaults::Lookup("game", "B", v));
    EXPECT_EQ(v, "9");
}

TEST(AppFoldersTest, SafeNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    // The limit is 255 bytes, tested from both sides. The last row passes an explicit length of 3,
    // because otherwise the string would end at the embedded zero byte and be the acceptable name
    // "a".
    const Case cases[] = {
        {"saves", true},
        {"My Game", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"c:", false},
        {"{kTemp}", false},
        {"a\nb", false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppFolders::IsSafeName(c.name), c.safe) << c.name;
}

TEST(AppFoldersTest, KindsFollowXdgVariables) {
    qeltest::IsolatedEnvironment env;
    const std::string root = env.Root().Path() + "/env/";
    struct Case {
        AppFolderKind kind;
        std::string expected;
    };
    const Case cases[] = {
        {AppFolderKind::kApplicationSupport, root + "XDG_DATA_HOME/game"},
        {AppFolderKind::kDocuments, root + "XDG_DATA_HOME/game"},
        {AppFolderKind::kSharedUserData, root + "XDG_DATA_HOME/game/shared"},
        {AppFolderKind::kPreferences, root + "XDG_CONFIG_HOME/game"},
        {AppFolderKind::kCaches, root + "XDG_CACHE_HOME/game"},
        {AppFolderKind::kLogs, root + "XDG_STATE_HOME/game/logs"},
        {AppFolderKind::kTemporary, root + "XDG_RUNTIME_DIR/game"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(AppFolders::GetAppFolder(c.kind, "game", out)) << c.expected;
        EXPECT_EQ(out, c.expected);
        // The call must leave an existing directory behind and not merely return a path, hence the
        // stat on the result.
        struct stat st;
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    std::string out;
    EXPECT_FALSE(AppFolders::GetAppFolder(AppFolderKind::kApplicationSupport, "../x", out));
    // A relative XDG value is ignored, and the folder then comes from the default below HOME. The
    // guard hides the absolute value that the table above relied on, so this has to come after the
    // loop.
    EnvVar relative("XDG_DATA_HOME", "relative/path");
    ASSERT_TRUE(AppFolders::GetAppFolder(AppFolderKind::kApplicationSupport, "game", out));
    EXPECT_EQ(out, root + "HOME/.local/share/game");
}

TEST(AppFoldersTest, TemporaryFolderIsPrivate) {
    qeltest::IsolatedEnvironment env;
    EnvVar noRuntime("XDG_RUNTIME_DIR", nullptr);
    const std::string tmp = std::getenv("TMPDIR");
    const std::string expected = tmp + "/game-" + std::to_string(geteuid());
    std::string out;

    ASSERT_EQ(mkdir(expected.c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask. The chmod makes the folder really open to
    // everyone, so the 0700 seen below can only come from GetAppFolder tightening an existing
    // folder.
    chmod(expected.c_str(), 0777);
    ASSERT_TRUE(AppFolders::GetAppFolder(AppFolderKind::kTemporary, "game", out));
    EXPECT_EQ(out, expected);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in its place is refused.
    const std::string linked = tmp + "/linked-" + std::to_string(geteuid());
    // The link leads to the folder that was just accepted, so being a link is the only reason left
    // to refuse it.
    ASSERT_EQ(symlink(expected.c_str(), linked.c_str()), 0);
    EXPECT_FALSE(AppFolders::GetAppFolder(AppFolderKind::kTemporary, "linked", out));

    // So is a folder owned by someone else (only root can set that up).
    if (geteuid() == 0) {
        // The suffix is 0 because this branch runs with effective user id 0. The mode is already
        // 0700, which leaves the owner as the only difference.
        const std::string foreign = tmp + "/foreign-0";
        ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
        EXPECT_FALSE(AppFolders::GetAppFolder(AppFolderKind::kTemporary, "foreign", out));
    }
}

TEST(AppStringsTest, ParseTable) {
    struct Case {
        std::string text;
        bool ok;
        const char* key;
        const char* value;
    };
    // A byte order mark at the start is skipped, and \U00e9 becomes the two UTF-8 bytes C3 A9.
    // Unlike the defaults parser, this one fails on malformed text, and the key must then be
    // absent from the table, even when its pair was complete except for the semicolon.
    const Case cases[] = {
        {"\"Yes\" = \"Ja\";", true, "Yes", "Ja"},
        {"/* c */ \"a\" = \"b\"; // tail\n\"c\"=\"d\";", true, "c", "d"},
        {"\xEF\xBB\xBF\"a\" = \"x\\\"y\\n\";", true, "a", "x\"y\n"},
        {"\"e\" = \"\\U00e9\";", true, "e", "\xC3\xA9"},
        {"bare_key = \"v\";", true, "bare_key", "v"},
        {"\"a\" = \"1\"; \"a\" = \"2\";", true, "a", "2"},
        {"", true, "a", nullptr},
        {"\"a\" = \"b\"", false, "a", nullptr},
        {"\"a\" = \"b;", false, "a", nullptr},
        {"\"a\" = \"\\q\";", false, "a", nullptr},
        {"\"a\" = \"\\U12\";", false, "a", nullptr},
        {"/* open \"a\" = \"b\";", false, "a", nullptr},
        {"\"a\" \"b\";", false, "a", nullptr},
        {"\"a\" = \"" + std::string(70000, 'x') + "\";", false, "a", nullptr},
    };
    for (const Case& c : cases) {
        AppStrings::Table out;
        // The message is cut to 40 characters because one row is about 70000 long.
        EXPECT_EQ(AppStrings::Parse(c.text.data(), c.text.size(), out), c.ok) << c.text.substr(0, 40);
        auto it = out.find(c.key);
        if (c.value) {
            ASSERT_NE(it, out.end()) << c.text;
            EXPECT_EQ(it->second, c.value);
        } else {
            EXPECT_EQ(it, out.end()) << c.text.substr(0, 40);
        }
    }
}

TEST(AppStringsTest, LookupWithLanguageFallback) {
    qeltest::TempDir res;
    // The key Only exists in English alone, so finding it while the language is de proves the
    // fallback, and Gut proves that the chosen language is asked first.
    res.WriteFile("en/Core.strings", "\"OK\" = \"OK\"; \"Only\" = \"english\";");
    res.WriteFile("de/Core.strings", "\"OK\" = \"Gut\";");
    std::string v;
    {
        EnvVar lang("PVX_LANGUAGE", "de");
        ASSERT_TRUE(AppStrings::Lookup(res.Path(), "Core", "OK", v));
        EXPECT_EQ(v, "Gut");
        ASSERT_TRUE(AppStrings::Lookup(res.Path(), "Core", "Only", v));
        EXPECT_EQ(v, "english");
        EXPECT_FALSE(AppStrings::Lookup(res.Path(), "Core", "Missing", v));
        // From the de folder this path would reach the existing English file, so the lookup fails
        // because of the table name and not because the file is absent.
        EXPECT_FALSE(AppStrings::Lookup(res.Path(), "../en/Core", "OK", v));
    }
    {
        // A language that is not a plain name is passed over, and LC_ALL is used next, shortened
        // from de_DE.UTF-8 to de.
        EnvVar lang("PVX_LANGUAGE", "../de");
        EnvVar all("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(AppStrings::Language(), "de");
    }
    // With no override, the C locale names no language, so the result is en.
    EnvVar lang("PVX_LANGUAGE", nullptr);
    EnvVar all("LC_ALL", "C");
    EXPECT_EQ(AppStrings::Language(), "en");
}

}  // namespace
