// GUI text strings: wrapping with the fixed test font, the string's own
// state, and drawing checked as text dumps of its glyph quads.
#include <cmath>
#include <memory>

#include "COzmFont.h"
#include "COzmGUIStringWrap.h"
#include "COzmTextureBasic.h"
#include "GuiRecorder.h"

namespace {

using guitest::Lines;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Copies the list's items into a vector, so that a failing comparison prints the whole contents. A
// count of zero gives an empty vector.
Ints Of(const List<int>& list) {
    return Ints(list.items, list.items + list.count);
}

class GuiTextTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        AddImage("testfont", 64, 64, 4);
    }
    // The strings are destroyed while everything the base fixture set up still stands, so the
    // clear has to come before the base TearDown.
    void TearDown() override {
        m_strings.clear();
        GuiTest::TearDown();
    }

    // Builds a green string at text scale 1 with its box at pixel (10, 20). The defaults of 1000
    // by 1000 are wide enough that short texts don't wrap. The returned pointer is borrowed:
    // m_strings owns the string until TearDown.
    COzmGUIStringInternal* Str(const char* text, int width = 1000, int height = 1000, const char* font = "testfont") {
        auto* s = static_cast<COzmGUIStringInternal*>(
            NewCOzmGUIString(const_cast<char*>(text), const_cast<char*>(font), Vector(0.0f, 1.0f, 0.0f), 1.0f));
        m_strings.emplace_back(s);
        s->SetPositionBoundingRect(10, 20);
        s->SetSizeBoundingRect(width, height);
        // This comes after the string has named its font. The test that changes a font repeats the
        // call before it draws.
        OzmTextureMakeCurrent();
        return s;
    }

    // The characters of the drawn glyph quads, read back from the test
    // font's grid at text scale 1.
    static std::string DrawnText() {
        std::string text;
        const Strings coords = Only("TexCoord");
        // Each quad gives four TexCoord lines and the first one is the glyph's upper left corner,
        // so one line in four is enough. An incomplete last quad is passed over.
        for (size_t i = 0; i + 3 < coords.size(); i += 4) {
            float u = 0, v = 0;
            std::sscanf(coords[i].c_str(), "TexCoord %f %f", &u, &v);
            // The grid has 16 columns and 16 rows, and the recorded coordinates lie 0.0001 below
            // the cell edges. For "0.4999 0.7499" the column is 0.5 * 16 = 8 and the row 0.25 * 16
            // = 4, so the character is 4 * 16 + 8 = 72, an 'H'.
            const int col = static_cast<int>(std::lround((u + 0.0001f) * 16));
            const int row = static_cast<int>(std::lround((1.0f - (v + 0.0001f)) * 16));
            text += static_cast<char>(row * 16 + col);
        }
        return text;
    }

    std::vector<std::unique_ptr<COzmGUIString>> m_strings;
};

TEST_F(GuiTextTest, WrappingBreaksAtSpacesHyphensAndSplitsOverlongWords) {
    // The tables here stop at 128 entries, so the character 0xC8 (200) has none. The font must be
    // registered before a string names it.
    guitest::Texts()["shortfont"] = guitest::FontText(128);
    const struct {
        const char* text;
        int width;
        // A negative length marks a line that was split inside a word: -2 is two characters of the
        // text plus a drawn hyphen. Widths are cut to whole pixels: "abc" is three glyphs of 25
        // and two gaps of 6.25, so 87.5 becomes 87, and "ab-" measures the same.
        Ints lengths, widths;
        const char* font;
    } cases[] = {
        // Two three-letter words: the first width leaves out the space.
        {"abc def", 150, {3, 3}, {87, 87}, "testfont"},
        // A hyphen between letters is a break point, after a digit not.
        {"ab-cd", 100, {3, 2}, {87, 56}, "testfont"},
        {"ab-12", 100, {-2, 3}, {87, 87}, "testfont"},
        // A word wider than the box is split with a hyphen.
        {"abcdefgh", 100, {-2, -2, -2, 2}, {87, 87, 87, 56}, "testfont"},
        // Newlines at a line's start make empty lines; one more at the end.
        {"a\n\nb", 100, {1, 0, 1}, {25, 0, 25}, "testfont"},
        {"a\n\n", 100, {1, 0, 0}, {25, 0, 100}, "testfont"},
        // Two letters need twice an "o" (50 pixels with spacing).
        {"ab", 99, {}, {}, "testfont"},
        {"ab", 100, {2}, {56}, "testfont"},
        // A first character that alone fills the width, or a first line
        // that a split would leave empty: no lines at all.
        {"abc", 25, {}, {}, "testfont"},
        {"abc", 50, {}, {}, "testfont"},
        {"", 100, {}, {}, "testfont"},
        // Characters past the font's tables have no glyph, only spacing.
        {"a\xC8"
         "b",
         1000, {3}, {62}, "shortfont"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.width);
        COzmGUIStringInternal* s = Str(c.text, c.width, 1000, c.font);
        // An argument of -1 wraps at the width of the string's own box, which Str has just set to
        // the case's width.
        s->WrapStrings(-1);
        EXPECT_EQ(Of(s->m_lLineLengths), c.lengths);
        EXPECT_EQ(Of(s->m_lLineWidths), c.widths);
        EXPECT_EQ(s->GetNumLines(), static_cast<int>(c.lengths.size()));
    }
}

TEST_F(GuiTextTest, WrappingKeepsAtMostAHundredLines) {
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "a\n";
    // The 150 short lines would each fit the width, so it is the limit alone that stops the count
    // at 100.
    COzmGUIStringInternal* s = Str(many.c_str(), 100);
    s->WrapStrings(-1);
    EXPECT_EQ(s->GetNumLines(), 100);
    // A later line whose second letter overflows repeats empty lines up to
    // the limit.
    COzmGUIStringInternal* narrow = Str("a bc", 50);
    // "a" fits into 50 pixels, but "bc" needs 25 + 6.25 + 25 = 56.25, so the second line can't
    // take its first two letters.
    narrow->WrapStrings(-1);
    ASSERT_EQ(narrow->GetNumLines(), 100);
    EXPECT_EQ(narrow->m_lLineLengths[0], 1);
    EXPECT_EQ(narrow->m_lLineLengths[99], 0);
    // Wrapping at an explicit width, and no wrapping without position and
    // width.
    COzmGUIStringInternal* explicitWidth = Str("abc def", 1000);
    // The box is 1000 wide and would hold the whole text in one line, so two lines show that the
    // argument wins over the box.
    explicitWidth->WrapStrings(150);
    EXPECT_EQ(explicitWidth->GetNumLines(), 2);
    explicitWidth->SetPositionBoundingRect(0, 0);
    explicitWidth->SetSizeBoundingRect(0, 0);
    // At a width of 1000 a fresh wrap would give one line. The count staying at 2 shows that the
    // call returned early and left the earlier lines alone.
    explicitWidth->WrapStrings(1000);
    EXPECT_EQ(explicitWidth->GetNumLines(), 2);
}

TEST_F(GuiTextTest, HeightsFollowTheFontAndTheTrialWrapLeavesTheLines) {
    COzmGUIStringInternal* s = Str("abc def", 150);
    EXPECT_EQ(s->GetFontPixelHeight(), 25);
    // Before any wrap the height comes from a trial run: 2 * 31.25 = 62.5, rounded up to 63. The
    // next check shows that the trial stored no lines.
    EXPECT_EQ(s->GetIdealPixelHeight(-1), 63);  // two lines of 31.25 on trial
    EXPECT_EQ(s->GetNumLines(), 0);
    s->WrapStrings(-1);
    EXPECT_EQ(s->GetIdealPixelHeight(-1), 63);
    // An explicit width also measures on trial, but counts 31 for a line, so two lines give 62 and
    // the single line at width 1000 gives 31. The stored lengths stay as they were.
    EXPECT_EQ(s->GetIdealPixelHeight(100), 62);  // whole 31 per line
    EXPECT_EQ(Of(s->m_lLineLengths), (Ints{3, 3}));
    EXPECT_EQ(s->GetIdealPixelHeight(1000), 31);
    EXPECT_EQ(s->GetNumLines(), 2);

    // At a wider screen the glyphs follow the text scale on the next wrap.
    g_nScreenWidth = 2560;
    // The font height follows the new screen width at once, 25 * 1.5 = 37.5 rounded to 38, while
    // the glyph scale checked below is read after another wrap.
    EXPECT_EQ(s->GetFontPixelHeight(), 38);
    s->WrapStrings(-1);
    EXPECT_FLOAT_EQ(s->m_fGlyphScale, 1.5f);
    EXPECT_FLOAT_EQ(s->m_fTextScale, 1.5f);
    // A string made after the change has the new glyph scale from the start, without a wrap.
    COzmGUIStringInternal* fresh = Str("x");
    EXPECT_FLOAT_EQ(fresh->m_fGlyphScale, 1.5f);
}

TEST_F(GuiTextTest, TextSizeAlignmentCursorAndRectangleForms) {
    COzmGUIStringInternal* s = Str("hello");
    EXPECT_EQ(s->GetStringSize(), 5);
    s->SetStringSize(-1);  // refused
    EXPECT_STREQ(s->m_pText, "hello");
    // Growing the size keeps the text, while shrinking it below cuts the text to the new size.
    s->SetStringSize(40);
    EXPECT_STREQ(s->m_pText, "hello");
    s->SetStringSize(2);
    EXPECT_STREQ(s->m_pText, "he");
    s->SetString(const_cast<char*>("a longer text than any before it"));
    EXPECT_EQ(s->GetStringSize(), 32);
    // A null text is accepted and leaves a string of size 0.
    s->SetString(nullptr);
    EXPECT_EQ(s->GetStringSize(), 0);

    // The alignment packs two groups of bits: the default 9 is 8 for the vertical part and 1 for
    // the horizontal. Each setter replaces its own group, which gives 32 + 4 = 36.
    EXPECT_EQ(s->GetAlignment(), 9);
    s->SetAlignmentVertical(COzmGUIString::kAlignBottom);
    s->SetAlignmentHorizontal(COzmGUIString::kAlignRight);
    EXPECT_EQ(s->GetAlignment(), 36);
    EXPECT_EQ(s->GetAlignmentVertical(), 32);
    EXPECT_EQ(s->GetAlignmentHorizontal(), 4);
    EXPECT_EQ(s->GetCursorIndex(), -1);
    s->SetCursorIndex(3);
    EXPECT_EQ(s->GetCursorIndex(), 3);
    s->DisableCursor();
    EXPECT_EQ(s->GetCursorIndex(), -1);

    OpenLayer();
    // The fractions used below are taken relative to the current viewport, so it has to be open
    // while they are set and read back.
    ASSERT_TRUE(OzmGUISetupViewport(0, 0, 100, 200, Vector(-1, -1, -1), false, 1.0f));
    s->SetPositionBoundingRect(0.25f, 0.5f);
    // The float arguments pick the overload that takes fractions; integers would pick the pixel
    // form. Pixels are cut, not rounded: 0.999 * 100 = 99.9 becomes 99.
    s->SetSizeBoundingRect(0.999f, 0.5f);
    int x, y, w, h;
    s->GetPositionBoundingRect(x, y);
    s->GetSizeBoundingRect(w, h);
    EXPECT_EQ((Ints{x, y, w, h}), (Ints{25, 100, 99, 100}));
    float fx, fy;
    s->GetPositionBoundingRect(fx, fy);
    EXPECT_FLOAT_EQ(fx, 0.25f);
    EXPECT_FLOAT_EQ(fy, 0.5f);
    OzmGUICloseViewport();
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, HiDrawsTwoGlyphQuadsInTheTextColour) {
    COzmGUIStringInternal* s = Str("Hi", 200, 100);
    s->WrapStrings(-1);
    OpenLayer();
    s->Draw();
    // The first corner is (10/640, 1 - 20/480) = (0.015625, 0.958333), as y counts from the bottom
    // here. The glyph is 25 pixels each way, so it ends at 35/640 and 1 - 45/480.
    const Strings expected = {"Disable LIGHTING",
                              "Disable TEXTURE_3D",
                              "Bind 1",
                              "Begin QUADS",
                              "Color 0 255 0 255",
                              "TexCoord 0.4999 0.7499",
                              "Vertex 0.015625 0.958333 0",
                              "TexCoord 0.4999 0.6874",
                              "Vertex 0.015625 0.90625 0",
                              "TexCoord 0.5624 0.6874",
                              "Vertex 0.0546875 0.90625 0",
                              "TexCoord 0.5624 0.7499",
                              "Vertex 0.0546875 0.958333 0"};
    // The prefix comparison below steps expected.size() lines into the dump, so a shorter dump has
    // to stop the test here.
    ASSERT_GE(Lines().size(), expected.size());
    EXPECT_EQ(Strings(Lines().begin(), Lines().begin() + static_cast<long>(expected.size())), expected);
    // Vertex 4 is the first corner of the second glyph, as each glyph sends four. Both glyphs
    // share one Begin, which the count below confirms.
    EXPECT_EQ(Only("Vertex")[4], "Vertex 0.060791 0.958333 0");
    EXPECT_EQ(DrawnText(), "Hi");
    EXPECT_EQ(Count("Begin"), 1);
    EXPECT_EQ(Lines().back(), "Enable LIGHTING");
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, AlignmentSkipsTheLinesThatDoNotFit) {
    const struct {
        unsigned char alignment;
        const char* drawn;
    } cases[] = {{COzmGUIString::kAlignTop | 1, "abc"},
                 {COzmGUIString::kAlignMiddle | 1, "bcd"},
                 {COzmGUIString::kAlignBottom | 1, "cde"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        // The five lines stand 31.25 pixels apart. With top alignment the third starts at 62.5,
        // inside the height of 75, and the fourth at 93.75, outside it, so three lines are drawn.
        COzmGUIStringInternal* s = Str("a\nb\nc\nd\ne", 200, 75);
        s->SetPositionBoundingRect(10, 0);
        s->SetAlignment(c.alignment);
        s->WrapStrings(-1);
        ASSERT_EQ(s->GetNumLines(), 5);
        OpenLayer();
        s->Draw();
        EXPECT_EQ(DrawnText(), c.drawn);
        OzmGUIStopLayer();
    }
    // Lines still above the viewport's top are passed over.
    COzmGUIStringInternal* above = Str("a\nb\nc\nd\ne", 200, 1000);
    // The lines start at -100, -68.75, -37.5, -6.25 and 25. The third ends at -12.5 and is
    // skipped; the fourth reaches down to 18.75 and is drawn although its top is cut off.
    above->SetPositionBoundingRect(10, -100);
    above->WrapStrings(-1);
    OpenLayer();
    above->Draw();
    EXPECT_EQ(DrawnText(), "de");
    OzmGUIStopLayer();
    // Centred and right-aligned lines start where the width leaves room.
    COzmGUIStringInternal* right = Str("ab", 200, 100);
    right->SetAlignmentHorizontal(COzmGUIString::kAlignRight);
    right->WrapStrings(-1);
    OpenLayer();
    right->Draw();
    // The left edge is the box's right side less the line's stored whole width: 10 + 200 - 56 =
    // 154 pixels.
    EXPECT_EQ(Only("Vertex")[0], "Vertex " + guitest::Num((10.0f + 200.0f - 56.0f) / 640.0f) + " 0.958333 0");
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, SplitLinesGetAHyphenAndButtonIconsNeedAPad) {
    COzmGUIStringInternal* split = Str("abcdefgh", 100);
    split->WrapStrings(-1);
    OpenLayer();
    split->Draw();
    // The hyphens aren't in the text: the lengths are -2, -2, -2 and 2, so the first three lines
    // get one each and the last none.
    EXPECT_EQ(DrawnText(), "ab-cd-ef-gh");
    OzmGUIStopLayer();

    COzmGUIStringInternal* icons = Str("\x10 ab", 300);
    icons->WrapStrings(-1);
    OpenLayer();
    icons->Draw();
    EXPECT_EQ(DrawnText(), "ab");
    // Without a pad the icon and the space after it leave no quad, yet they still push the letters
    // 0.01125 to the right of the box's edge.
    EXPECT_EQ(Only("Vertex")[0], "Vertex " + guitest::Num(10.0f / 640.0f + 0.01125f) + " 0.958333 0");
    OzmGUIStopLayer();

    OzmSetControllerQueries([] { return true; }, nullptr);
    OpenLayer();
    // The same wrapped lines are drawn again with no new wrap, so the pad query takes effect at
    // drawing time. The icon is drawn white and the letters keep the string's green.
    icons->Draw();
    EXPECT_EQ(DrawnText(), "\x10 ab");
    EXPECT_EQ(Only("Color ")[0], "Color 255 255 255 255");
    EXPECT_EQ(Only("Color ")[1], "Color 0 255 0 255");
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, DrawingNeverReadsPastATextShorterThanItsLines) {
    COzmGUIStringInternal* s = Str("abcdefgh", 100);
    s->WrapStrings(-1);
    // The four stored lines still cover eight characters while the text now has two, so drawing
    // has to stop at the end of the text.
    s->SetString(const_cast<char*>("ab"));
    OpenLayer();
    s->Draw();
    EXPECT_EQ(DrawnText().substr(0, 2), "ab");
    // A font change keeps the lengths and measures the first line anew.
    s->SetFontTexture(const_cast<char*>("testfont"));
    OzmTextureMakeCurrent();
    EXPECT_EQ(s->m_lLineWidths.count, 0);
    EXPECT_EQ(s->m_lLineLengths.count, 4);
    s->Draw();
    // The missing width is measured during Draw: two letters of 31 less the last gap of 6 make 56.
    EXPECT_EQ(Of(s->m_lLineWidths), Ints{2 * 31 - 6});
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, NothingDrawsForAnEmptyTextOrWithoutAPlace) {
    COzmGUIStringInternal* empty = Str("");
    OpenLayer();
    empty->Draw();
    EXPECT_TRUE(Lines().empty());
    COzmGUIStringInternal* nowhere = Str("abc", 0);
    nowhere->SetPositionBoundingRect(0, 0);
    // With position and width all zero there is nowhere to draw: lighting has been switched off by
    // then, but no glyph follows.
    nowhere->Draw();
    EXPECT_EQ(Lines(), Strings{"Disable LIGHTING"});
    Lines().clear();
    COzmGUIStringInternal* fontless = Str("abc", 100, 100, nullptr);
    EXPECT_EQ(fontless->GetFontTexture(), nullptr);
    fontless->WrapStrings(-1);
    EXPECT_EQ(fontless->GetNumLines(), 0);
    fontless->Draw();
    EXPECT_EQ(Count("Begin"), 0);
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, OutlineIsAFixedColourLineLoop) {
    COzmGUIStringInternal* s = Str("abc", 64, 48);
    OpenLayer();
    // The colour and the number passed in have no effect on the dump. The far corner is (10 + 64)
    // / 640 = 0.115625 and 1 - (20 + 48) / 480 = 0.858333.
    s->DrawBoundingRect(Vector(1, 0, 0), 0.5f);
    EXPECT_EQ(Lines(), (Strings{"Disable LIGHTING", "Disable TEXTURE_2D", "Disable BLEND", "Begin LINE_LOOP",
                                "Color 102 165 229 255", "Vertex 0.015625 0.958333 0", "Vertex 0.015625 0.858333 0",
                                "Vertex 0.115625 0.858333 0", "Vertex 0.115625 0.958333 0",
                                "Vertex 0.015625 0.858333 0", "End", "Enable LIGHTING", "Enable BLEND",
                                "Enable TEXTURE_2D"}));
    OzmGUIStopLayer();
}

TEST_F(GuiTextTest, FontsSwitchToLargerAndButtonIconVariants) {
    // The variants are separate fonts with names of their own, so all of them must be registered
    // before a string looks for them.
    for (const char* name : {"dialogfont16x16b", "d2xfont16x16b", "d3xfont16x16b", "diafnt16x16b_ps",
                             "d2xfont16x16b_ps", "d3xfont16x16b_ps", "fnt_d16x16b", "d2xfnt_d16x16b",
                             "d3xfnt_d16x16b"})
        guitest::Texts()[name] = guitest::FontText();
    const struct {
        const char* font;
        unsigned width;
        bool icons;
        const char* chosen;
    } cases[] = {
        {"dialogfont16x16b", 640, false, "dialogfont16x16b"},
        {"dialogfont16x16b", 2560, false, "d2xfont16x16b"},
        {"dialogfont16x16b", 3840, false, "d2xfont16x16b"},
        {"dialogfont16x16b", 4094, false, "d3xfont16x16b"},
        {"dialogfont16x16b", 640, true, "diafnt16x16b_ps"},
        {"dialogfont16x16b", 2560, true, "d2xfont16x16b_ps"},
        {"dialogfont16x16b", 4094, true, "d3xfont16x16b_ps"},
        {"fnt_d16x16b", 4094, true, "d3xfnt_d16x16b"},
        {"fnt_d16x16b", 2560, false, "d2xfnt_d16x16b"},
        {"testfont", 4094, true, "testfont"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " " << c.width << " " << c.icons);
        g_nScreenWidth = c.width;
        // The plus turns the lambda into a plain function pointer. Without it the conditional
        // would have no common type for the lambda and nullptr.
        OzmSetControllerQueries(nullptr, c.icons ? +[] { return true; } : nullptr);
        COzmGUIStringInternal* s = Str("a", 100, 100, c.font);
        COzmTexture* chosen = s->ChooseFont();
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen->GetName(), c.chosen);
        // Choosing a variant doesn't change the name the string reports, which stays the one it
        // was given.
        EXPECT_STREQ(s->GetFontTexture(), c.font);
    }
    COzmGUIStringInternal* s = Str("a", 100, 100, "dialogfont16x16b");
    EXPECT_FALSE(s->m_pButtonFont.Get()->GetFilter());
    // Clearing the font also lets go of the larger and button variants, not just the base font.
    s->SetFontTexture(nullptr);
    EXPECT_EQ(s->GetFontTexture(), nullptr);
    EXPECT_EQ(s->m_pFontDouble.Get(), nullptr);
    EXPECT_EQ(s->m_pButtonFontTriple.Get(), nullptr);
}

TEST_F(GuiTextTest, FontRegistryDeletesLastFirstAndRenumbers) {
    // The indices count from 0 in order of creation, so the expected 2 for the third font relies
    // on an empty registry at the start.
    auto* a = new COzmFont(const_cast<char*>("testfont"));
    auto* b = new COzmFont(const_cast<char*>("testfont"));
    auto* c = new COzmFont(const_cast<char*>("testfont"));
    EXPECT_EQ(c->m_nIndex, 2);
    delete b;
    ASSERT_EQ(COzmFont::s_LoadedFontList.count, 2);
    EXPECT_EQ(COzmFont::s_LoadedFontList[0], a);
    EXPECT_EQ(c->m_nIndex, 1);
    // This deletes a and c as well, so the test must not delete them itself.
    OzmDeleteAllFonts();
    EXPECT_EQ(COzmFont::s_LoadedFontList.count, 0);
}

TEST(GuiWrapText, MeasuresWithoutATexture) {
    COzmFontInfo info;
    // A glyph is a sixteenth of the texture, 0.0625 * 4.0 = 0.25, and measures 25 pixels; the
    // spacing comes to 6.25 in the same way. These are the test font's measures, so the results
    // match the first wrapping case.
    info.texturewidth = 4.0f;
    info.spacingR = 0.0625f;
    for (int c = 0; c < 128; ++c) {
        info.upperleftcoords.Add(Vector(0.0f, 1.0f, 0.0f));
        info.lowerrightcoords.Add(Vector(0.0625f, 0.9375f, 0.0f));
    }
    List<int> widths, lengths;
    OzmGUIWrapText(COzmGUIStringMetrics(&info, 1.0f), "abc def", 7, 150, widths, lengths);
    EXPECT_EQ(Of(lengths), (Ints{3, 3}));
    EXPECT_EQ(Of(widths), (Ints{87, 87}));
    // No metrics: every glyph is empty and nothing overflows.
    OzmGUIWrapText(COzmGUIStringMetrics(nullptr, 1.0f), "abc", 3, 10, widths, lengths);
    EXPECT_EQ(Of(lengths), Ints{3});
}

}  // namespace
