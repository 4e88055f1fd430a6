// Controller glyphs in texts and the supplementary string files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CClientShellServices.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "OrvekFloatingButtonIcon.h"
#include "OrvekLocalizedStrings.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace {

TEST(OrvekGlyphs, PrefixesAreOneByteAndASpace) {
    struct Case {
        char button;
        const char* expected;
    };
    const Case cases[] = {{'a', "\x10 Go"}, {'b', "\x11 Go"}, {'x', "\x12 Go"}, {'y', "\x13 Go"},
                          {'d', "\x14 Go"}, {'z', "Go"},      {'A', "Go"}};
    for (const Case& c : cases) {
        CQelString text("Go");
        OrvekAddStringIcon(text, c.button);
        EXPECT_STREQ(text.CStr(), c.expected) << c.button;
    }
    CQVGuiButton button;
    button.SetText(CQelString("Back"));
    OrvekAddButtonIcon(&button, 'b');
    EXPECT_STREQ(button.GetText().CStr(), "\x11 Back");
    CQVGuiLabel label;
    OrvekAddLabelIcon(&label, 'y');
    EXPECT_STREQ(label.GetText().CStr(), "\x13 ");
    EXPECT_STREQ(OrvekFloatingButtonIcon::TextureName('y', false), "cus_button_y");
    EXPECT_STREQ(OrvekFloatingButtonIcon::TextureName('a', true), "cus_button_aps");
    EXPECT_STREQ(OrvekFloatingButtonIcon::TextureName('d', true), "");
}

// Each row: the file's bytes, the entries read with the conversion.
TEST(OrvekStringFile, LinesAreConvertedAndCut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"escape", "one\\ntwo\n", {"one\ntwo"}},
        {"accent", "caf\xC3\xA9\n", {"caf\xE9"}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"bom",
         "\xEF\xBB\xBF"
         "first\nsecond",
         {"first", "second"}},
        {"partial bom", "\xEF\xBFx\n", {"x"}},
        // A lead byte at the very end is kept, not joined with what follows.
        {"lead byte last", std::string("end\xC3", 4), {"end\xC3"}},
        {"lead byte before the line feed",
         "x\xC3\ny\n",
         {std::string("x") + char(0xC3 * 64 % 256 + ('\n' & 0x3F)), "y"}},
        {"long line", std::string(600, 'q').append(1, '\n'), {std::string(511, 'q'), std::string(89, 'q')}},
        {"zero byte", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        OrvekLocalizedStringsImpl impl;
        impl.ReadBytes(c.bytes.data(), c.bytes.size(), true);
        ASSERT_EQ(impl.GetCount(), static_cast<int>(c.entries.size())) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(std::string(impl.GetEntry(static_cast<int>(i))), c.entries[i]) << c.name << " " << i;
    }
    // Without the conversion only the byte-order mark goes.
    OrvekLocalizedStringsImpl raw;
    const std::string bytes = "\xEF\xBB\xBFone\\n\r\n";
    raw.ReadBytes(bytes.data(), bytes.size(), false);
    ASSERT_EQ(raw.GetCount(), 1);
    EXPECT_STREQ(raw.GetEntry(0), "one\\n\r\n");
}

TEST(OrvekStringFile, LanguagesPickTheirBlock) {
    struct Case {
        const char* folder;
        int language;
    };
    for (const Case& c : {Case{"French", 1}, Case{"Italian", 2}, Case{"German", 3}, Case{"Spanish", 4},
                          Case{"English", 0}, Case{"Klingon", 0}, Case{nullptr, 0}})
        EXPECT_EQ(OrvekLanguageFromFolder(c.folder), c.language) << (c.folder ? c.folder : "null");
}

// The process-wide tables, read from the working folder in the game's
// language: a French game with a custom file of 22 lines reads lines 12 to
// 22; a missing gamepad file gives empty strings.
TEST(OrvekStringFile, TheGamesTablesReadTheLanguagesBlock) {
    qeltest::TempDir data;
    std::string custom;
    for (int line = 1; line <= 22; ++line)
        custom += "line " + std::to_string(line) + "\n";
    ASSERT_TRUE(data.WriteFile("override/custom.txt", custom));
    qeltest::WorkingFolder folder;
    ASSERT_TRUE(folder.Enter(data.Path()));
    g_cClientShellServices.GetLocalizationFolderName = [] { return "French"; };
    for (int index = 0; index <= 10; ++index)
        EXPECT_EQ(std::string(GetLocalizedCustomString(index)), "line " + std::to_string(index + 12))
            << index;
    EXPECT_STREQ(GetLocalizedCustomString(11), "");
    EXPECT_STREQ(GetLocalizedCustomString(-12), "");
    EXPECT_STREQ(GetLocalizedGamepadString(0), "");
    g_cClientShellServices.GetLocalizationFolderName = nullptr;
    // English takes the first block; the file was read once.
    EXPECT_STREQ(GetLocalizedCustomString(0), "line 1");
    folder.Leave();
}

}  // namespace
