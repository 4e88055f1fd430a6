/*
 * Checks the preference lookup, launcher status, string tables, alert texts and checked formatter,
 * mostly by running tables of inputs against expected results. The preferences test sets the
 * application id and then adds sources in turn: defaults alone, an ini file, then an environment
 * variable. The string tests share a fixture that points the library at a temporary resources
 * folder and registers a base table, from which the alert tests take their texts. Application id,
 * string chain and environment are process-wide, so the order of calls inside a test matters.
 */
#include "PVXAlert.h"
#include "PVXFormat.h"
#include "PVXPaths.h"
#include "PVXPrefs.h"
#include "PVXRuntime.h"
#include "PVXStrings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(PrefsTest, DefaultsFileEnvironmentAndDomain) {
    qeltest::IsolatedEnvironment env;
    // The first id set stays for the whole process. It is asserted because the ini path below
    // contains it, and the later checks would mean nothing under another id.
    PVX::SetPrefsAppId("prefs-domain");
    PVX::SetPrefsAppId("second-call-ignored");
    ASSERT_EQ(PVX::GetPrefsAppId(), "prefs-domain");

    EXPECT_FALSE(PVX::GetPrefAsBool("MacShowFPS", false));
    EXPECT_TRUE(PVX::GetPrefAsBool("DontMoveCursor", true));
    EXPECT_EQ(PVX::GetPrefAsUInt32("ATIMagic", 32), 32u);

    // Written after the lookups above, so a lookup made while the file is missing must not settle
    // later results.
    env.Root().WriteFile("env/XDG_CONFIG_HOME/prefs-domain/defaults.ini",
                         "[Defaults]\nMacShowFPS=true\nDontMoveCursor=0\nATIMagic=16\nEnableEMBM=maybe\n"
                         "VBODisable=-3\n");
    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    };
    // A key in the file beats the caller's default: DontMoveCursor has default true and file value
    // 0, so it reads false. "maybe" is no boolean and VAREnable is absent, so those two return the
    // default.
    for (const BoolCase& c : {BoolCase{"MacShowFPS", false, true},
                              {"DontMoveCursor", true, false},
                              {"EnableEMBM", true, true},
                              {"VAREnable", false, false}}) {
        EXPECT_EQ(PVX::GetPrefAsBool(c.key, c.def), c.expected) << c.key;
    }
    EXPECT_EQ(PVX::GetPrefAsUInt32("ATIMagic", 32), 16u);
    // The file holds -3, which does not fit an unsigned value, so the default 5 comes back rather
    // than a wrapped number.
    EXPECT_EQ(PVX::GetPrefAsUInt32("VBODisable", 5), 5u);
    EXPECT_FALSE(PVX::GetPrefAsBool(nullptr, false));

    // The environment outranks the file: the file says true and the default is true, yet "no"
    // gives false.
    setenv("PVX_PREF_MacShowFPS", "no", 1);
    EXPECT_FALSE(PVX::GetPrefAsBool("MacShowFPS", true));
    unsetenv("PVX_PREF_MacShowFPS");
}

TEST(PrefsTest, LauncherStatus) {
    struct Case {
        const char* own;
        bool parent;
        const char* parentChild;
        int status;
    };
    // A non-empty own without a parent gives the parent status, and an empty own under a parent
    // with a non-empty parentChild gives the child status. With both present, as in the "Own" row,
    // the result is standalone.
    const Case cases[] = {
        {"", false, "", PVX::kLauncherStandalone}, {"Child", false, "", PVX::kLauncherParent},
        {"", true, "Child", PVX::kLauncherChild},  {"Own", true, "Child", PVX::kLauncherStandalone},
        {"", true, "", PVX::kLauncherStandalone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVX::ComputeLauncherStatus(c.own, c.parent, c.parentChild), c.status)
            << c.own << c.parentChild;
    EXPECT_EQ(PVX::GetLauncherStatus(), PVX::kLauncherStandalone);
}

class StringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PVX_LANGUAGE", "en", 1);
        // The en folder matches PVX_LANGUAGE. The texts mix a <<<kGameName>>> reference with
        // format directives, so both substitutions are tested together.
        m_res.WriteFile("en/Localizable.strings",
                        "\"kErrTest_err\" = \"<<<kGameName>>> stopped\";\n"
                        "\"kErrTest_explain\" = \"%s (code %d) in <<<kGameName>>>%n\";\n");
        PVX::SetResourcesFolder(m_res.Path());
        PVX::RegisterStringFile("Localizable");
    }
    // Runs while m_res is still alive, so the library lets go of the path before its owner is
    // destroyed.
    void TearDown() override {
        PVX::SetResourcesFolder("");
        unsetenv("PVX_LANGUAGE");
    }
    qeltest::TempDir m_res;
};

// The chain is process-wide and never emptied, so the tables here have names
// no other test registers, and their keys are in no other table: the result
// does not depend on what ran before.
TEST_F(StringsTest, ChainSearchesNewestFirstAndNeverLeaksMarker) {
    m_res.WriteFile("en/ChainOlder.strings",
                    "\"chainBoth\" = \"from older\";\n\"chainOlderOnly\" = \"older\";\n"
                    "\"chainMarked\" = \"older marked\";\n");
    m_res.WriteFile("en/ChainNewer.strings",
                    "\"chainBoth\" = \"from newer\";\n\"chainMarked\" = \"@@%%**%%@@\";\n"
                    "\"chainNever\" = \"@@%%**%%@@\";\n");
    PVX::RegisterStringFile("ChainNewer");
    PVX::RegisterStringFile("ChainOlder");
    // The search order is now ChainNewer, then ChainOlder. Without this call ChainOlder would be
    // in front and chainBoth would give "from older".
    PVX::RegisterStringFile("ChainNewer");  // registered again: searched first again
    struct Case {
        const char* key;
        const char* def;
        const char* expected;
    };
    // chainMarked holds the marker in the front table, so the search goes on and finds "older
    // marked". chainNever has nothing behind its marker and ends at the default, like a missing
    // key.
    const Case cases[] = {
        {"chainBoth", "", "from newer"},
        {"chainOlderOnly", "", "older"},
        {"chainMarked", "", "older marked"},
        {"chainNever", "", ""},
        {"chainMissing", "", ""},
        {"chainMissing", "fallback", "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVX::GetResString(c.key, c.def), c.expected) << c.key;
}

TEST_F(StringsTest, AlertTextsAreFormattedCheckedAndNamed) {
    std::string title;
    std::string message;
    // The arguments fill %s and %d, and the name reference becomes the application name. The %n
    // must come out as plain text.
    PVX::FormatAlertTexts("kErrTest", {"Renderer index not found", 7}, title, message);
    const std::string app = PVX::GetAppName();
    EXPECT_EQ(title, app + " stopped");
    EXPECT_EQ(message, "Renderer index not found (code 7) in " + app + "%n");

    // Arguments that do not fit the table's format are never formatted.
    PVX::FormatAlertTexts("kErrTest", {7}, title, message);
    EXPECT_EQ(message, "%s (code %d) in " + app + "%n");
    // Both strings still hold the previous result, so an unknown key has to clear them.
    PVX::FormatAlertTexts("kErrMissing", {}, title, message);
    EXPECT_EQ(title, "");
    EXPECT_EQ(message, "");
}

TEST_F(StringsTest, HeadlessAlertsTakeTheDefaultButton) {
    setenv("PVX_MSGBOX", "auto", 1);
    // Of these three calls, the one with both the first and second flags set returns false; the
    // second flag without the first still gives true.
    EXPECT_TRUE(PVX::Alert(false, false, false, "kErrTest", "x", 1));
    EXPECT_TRUE(PVX::Alert(false, true, true, "kErrTest", "x", 1));
    EXPECT_FALSE(PVX::Alert(true, true, false, "kErrTest", "x", 1));
}

TEST_F(StringsTest, ErrorDieShowsTitleAndTextAndExitsWithOne) {
    setenv("PVX_MSGBOX", "auto", 1);
    const std::string app = PVX::GetAppName();
    // The death test runs the call in a child process and matches its stderr against a regular
    // expression, hence the escaped parentheses.
    EXPECT_EXIT(PVX::ErrorDie("kErrTest", "Renderer index not found", 3), ::testing::ExitedWithCode(1),
                app + " stopped\nRenderer index not found \\(code 3\\) in " + app);
}

TEST(FormatTest, CheckedFormatterTable) {
    using A = std::vector<PVX::FormatArg>;
    struct Case {
        const char* format;
        A args;
        const char* expected;
    };
    // A directive that is refused is copied as text but still uses up its argument: in "%n%p%s"
    // the first two take x and y, so %s prints z. A missing argument, a wrong type, a * width or
    // the width 999 also leaves the directive as it stands, while %g accepts the integer 2.
    const Case cases[] = {
        {"%s failed: %d", {"GL", -2}, "GL failed: -2"},
        {"%5.2f|%-4s|%03u|%x|%c", {3.14159, "ab", 7u, 255, 'Z'}, " 3.14|ab  |007|ff|Z"},
        {"%ld %lld %hu", {1L, 2LL, 3}, "1 2 3"},
        {"100%% %s", {"done"}, "100% done"},
        {"%n%p%s", {"x", "y", "z"}, "%n%pz"},
        {"%s %s", {"one"}, "one %s"},
        {"%d", {"text"}, "%d"},
        {"%s", {5}, "%s"},
        {"%*d", {4, 2}, "%*d"},
        {"%999d", {1}, "%999d"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%g", {2}, "2"},
        {"tail %", {}, "tail %"},
        {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVX::FormatChecked(c.format, c.args), c.expected) << c.format;
}

}  // namespace
