/*
 * Exercises CQVNameGen, which loads letter tables (.ltr) through the resource manager and builds
 * random names from them. The fixture puts tables in the override folder, and a test that writes
 * more files takes OVERRIDE: out of the manager and adds it again before using them. All draws
 * come from the shared rand_wincompatible stream, so tests that compare names or draw counts seed
 * it first. Early tests load one table by hand and use the one-argument GetRandomName; later ones
 * use the three-argument form, which picks its tables by race and parts. The last two hold the
 * demo's tables to rules on how a name reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "../qelresman/test_CQelResManFixture.h"
#include "CQVNameGen.h"
#include "DemoGuiScreens.h"
#include "LtrWriter.h"
#include "TwoDAWriter.h"
#include "WinRuntimeExtras.h"

namespace {

class CQVNameGenTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        const std::string even = qeltest::WriteLtr(qeltest::MakeEvenLtr(28));
        // RacesAndPartsChooseTheTables relies on exactly this set: race 6 finds three tables and
        // race 0 just one, so adding another dwarf table here would change its expected results.
        for (const char* name : {"humanm", "humanf", "humanl", "dwarfm"}) {
            Write(std::string("override/") + name + ".ltr", even);
        }
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
    // Writes one row per name, labelled 0, 1, 2 and so on, then re-adds the directory so the
    // manager sees the file. Other override files written just before the call become visible with
    // it. A failed ASSERT in here leaves only this helper; the calling test goes on.
    void WriteFilter(const std::vector<std::string>& names) {
        qeltest::TwoDATable filter;
        filter.columns = {"Name"};
        for (size_t i = 0; i < names.size(); ++i) {
            filter.rowLabels.push_back(std::to_string(i));
            filter.cells.push_back({names[i]});
        }
        Write("override/namefilter.2da", qeltest::WriteTwoDAText(filter));
        m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
    std::string Name(CQVNameGen& gen, uint8_t maximum) { return gen.GetRandomName(maximum).CStr(); }
};

TEST_F(CQVNameGenTest, LetterTablesAreCheckedWhenLoaded) {
    const qeltest::LtrTable even = qeltest::MakeEvenLtr(5);
    const std::string exact = qeltest::WriteLtr(even);
    struct Case {
        const char* name;
        std::string bytes;
        int loads;
    };
    // The bad tag and version replace 4 and 8 leading bytes with as many others, so the size stays
    // right and only the header can cause the refusal. Extra bytes at the end are tolerated, a
    // missing one is not. In "noletters" the explicit length 9 keeps the NUL, which serves as a
    // letter count of zero; without it the string would stop after "LTR V1.0" and equal the
    // failing "headeronly" case.
    const Case cases[] = {
        {"exact", exact, 1},
        {"onebyteshort", qeltest::WriteLtr(even, 1), 0},
        {"longer", exact + "xyz", 1},
        {"badtag", "LTX " + exact.substr(4), 0},
        {"badversion", "LTR V2.0" + exact.substr(8), 0},
        {"headeronly", "LTR V1.0", 0},
        {"noletters", std::string("LTR V1.0\0", 9), 1},
    };
    for (const Case& c : cases) {
        Write(std::string("override/") + c.name + ".ltr", c.bytes);
    }
    m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    for (const Case& c : cases) {
        CQVNameGen gen;
        EXPECT_EQ(gen.LoadNameTable(CQelString(c.name)), c.loads) << c.name;
        EXPECT_EQ(gen.m_bLoaded, c.loads) << c.name;
        if (c.loads) {
            // A successful load holds one demand on the resource, and unloading must give it back.
            EXPECT_EQ(gen.m_pRes->GetDemands(), 1) << c.name;
            gen.UnloadNameTable();
            EXPECT_EQ(gen.m_pRes->GetDemands(), 0) << c.name;
        }
    }
    // A table with no letters can never start a name.
    CQVNameGen gen;
    ASSERT_EQ(gen.LoadNameTable(CQelString("noletters")), 1);
    EXPECT_EQ(Name(gen, 0), "");
}

TEST_F(CQVNameGenTest, NamesFollowTheTableAndTheLengthLimit) {
    CQVNameGen gen;
    ASSERT_EQ(gen.LoadNameTable(CQelString("humanm")), 1);
    srand_wincompatible(7);
    // These names belong to seed 7 and the 28-letter even table. They hold only while each name
    // takes the same draws in the same order, so one extra random call in the generator breaks
    // them even if its names still look right.
    const std::string golden[] = {"Aongfkr", "Yvpkanc", "Yitlq", "Juoai", "Eik'"};
    for (const std::string& expected : golden) {
        EXPECT_EQ(Name(gen, 0), expected);
    }
    // At maximum 4 both bounds meet, so every name must have exactly four characters.
    for (uint8_t maximum : {4, 5, 8}) {
        for (int i = 0; i < 50; ++i) {
            std::string name = Name(gen, maximum);
            EXPECT_GE(name.size(), 4u) << name;
            EXPECT_LE(name.size(), maximum) << name;
        }
    }
    // A maximum of 0 lifts the caller's limit, but names still stop at 12 characters.
    for (int i = 0; i < 50; ++i) {
        EXPECT_LE(Name(gen, 0).size(), 12u);
    }
}

TEST_F(CQVNameGenTest, TablesThatCannotEndGiveNoName) {
    qeltest::LtrTable table = qeltest::MakeEvenLtr(6);
    // With this group of triples all zero, no sequence of letters can close a name. The generator
    // has to give up and return an empty string instead of trying for ever.
    for (float& value : table.triples[2]) {
        value = 0.0f;
    }
    Write("override/noend.ltr", qeltest::WriteLtr(table));
    m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    CQVNameGen gen;
    ASSERT_EQ(gen.LoadNameTable(CQelString("noend")), 1);
    srand_wincompatible(3);
    EXPECT_EQ(Name(gen, 0), "");
}

TEST_F(CQVNameGenTest, FilteredNamesAreNeverReturned) {
    CQVNameGen gen;
    ASSERT_EQ(gen.LoadNameTable(CQelString("humanm")), 1);
    srand_wincompatible(7);
    const std::string first = Name(gen, 0);
    std::string shouted = first;
    // The filter entry differs from the name in case only, so a match proves that the comparison
    // ignores case. The cast to unsigned char keeps toupper defined for negative char values.
    for (char& c : shouted) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    // The match stands in the second row, so the lookup must go past "other". The generator loaded
    // its letter table before this file existed, so the filter cannot be something read only at
    // that load.
    WriteFilter({"other", shouted});
    // The same seed makes the first attempt repeat the filtered name; a different, non-empty
    // result shows that the generator rejected it and drew again.
    srand_wincompatible(7);
    const std::string again = Name(gen, 0);
    EXPECT_FALSE(again.empty());
    EXPECT_NE(again, first);

    // A filter holding every name the table can make gives no name.
    Write("override/onlya.ltr", qeltest::WriteLtr(qeltest::MakeSingleLetterLtr(28, 0)));
    std::vector<std::string> all;
    // A single-letter table can only make runs of 'a'. Names end at 12 characters at the latest,
    // so lengths 3 to 13 reach past the longest.
    for (int length = 3; length <= 13; ++length) {
        all.push_back(std::string(length, 'a'));
    }
    // This call also makes onlya.ltr visible, so it must come before the load below.
    WriteFilter(all);
    CQVNameGen only;
    ASSERT_EQ(only.LoadNameTable(CQelString("onlya")), 1);
    EXPECT_EQ(Name(only, 0), "");
}

TEST_F(CQVNameGenTest, RacesAndPartsChooseTheTables) {
    struct Case {
        uint16_t race;
        uint32_t parts;
        bool named;
        bool twoWords;
    };
    // Parts act as bits: 1 and 2 each select a first-name table and 4 the last name. So 5 and 6
    // give two words, while 3 and 7 ask for two first names at once and give nothing. Race 0 has
    // only its table for part 1, so part 2 finds no file and 5 fails as a whole for want of a last
    // name.
    const Case cases[] = {
        {6, 1, true, false},  {6, 2, true, false},       {6, 4, true, false},  {6, 5, true, true},
        {6, 6, true, true},   {6, 3, false, false},      {6, 7, false, false}, {6, 0, false, false},
        {6, 8, false, false}, {0, 1, true, false},       {0, 2, false, false}, {0, 5, false, false},
        {7, 1, false, false}, {0xFFFF, 1, false, false},
    };
    srand_wincompatible(11);
    for (const Case& c : cases) {
        CQVNameGen gen;
        std::string name = gen.GetRandomName(c.race, c.parts, 0).CStr();
        EXPECT_EQ(!name.empty(), c.named) << c.race << "/" << c.parts;
        EXPECT_EQ(name.find(' ') != std::string::npos, c.twoWords) << c.race << "/" << c.parts << " " << name;
    }
}

// Without a length limit both names are made, each from its own table in
// turn, and the full name is empty when either comes back empty: the last
// name is drawn even after the first one failed.
TEST_F(CQVNameGenTest, FullNamesWithoutALimitMakeBothNames) {
    qeltest::LtrTable noEnd = qeltest::MakeEvenLtr(28);
    for (float& value : noEnd.triples[2]) {
        value = 0.0f;
    }
    Write("override/elfm.ltr", qeltest::WriteLtr(noEnd));
    Write("override/elfl.ltr", qeltest::WriteLtr(qeltest::MakeEvenLtr(28)));
    m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    for (unsigned seed : {5u, 6u, 7u}) {
        srand_wincompatible(seed);
        CQVNameGen gen;
        EXPECT_EQ(std::string(gen.GetRandomName(1, 5, 0).CStr()), "");
        // The next number marks how far the call above moved the random stream.
        const int next = rand_wincompatible();

        // Replays the same seed with the two tables loaded by hand, first name then last. If the
        // full-name call had skipped the last name, it would have used fewer draws and its next
        // number would come from an earlier place in the stream.
        srand_wincompatible(seed);
        CQVNameGen first;
        ASSERT_EQ(first.LoadNameTable(CQelString("elfm")), 1);
        EXPECT_EQ(Name(first, 0), "");
        CQVNameGen last;
        ASSERT_EQ(last.LoadNameTable(CQelString("elfl")), 1);
        EXPECT_NE(Name(last, 0), "");
        EXPECT_EQ(rand_wincompatible(), next) << seed;
    }
}

TEST_F(CQVNameGenTest, FullNamesShareTheLengthBudget) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        srand_wincompatible(seed);
        // Predicts the generator's own first draw, then reseeds so that the generator makes it
        // again. The result splits a total of 15: a remainder of 2 gives the first name up to 7
        // characters and the last name up to 8. The space is not counted, so the whole string may
        // reach 16.
        const int firstMaximum = rand_wincompatible() % 5 + 5;
        ASSERT_GE(firstMaximum, 5);
        ASSERT_LE(firstMaximum, 9);
        srand_wincompatible(seed);
        CQVNameGen gen;
        std::string name = gen.GetRandomName(6, 5, 15).CStr();
        size_t space = name.find(' ');
        ASSERT_NE(space, std::string::npos) << name;
        EXPECT_LE(space, static_cast<size_t>(firstMaximum)) << seed << " " << name;
        EXPECT_LE(name.size() - space - 1, static_cast<size_t>(15 - firstMaximum)) << seed << " " << name;
    }
    CQVNameGen gen;
    // A total too small to split gives an empty string, not a name over the limit.
    EXPECT_EQ(std::string(gen.GetRandomName(6, 5, 2).CStr()), "");
}

// The demo data's tables, as character generation's Random uses them: each
// word of a full name starts and ends with a letter (an apostrophe or a
// hyphen stands only inside a word).
TEST_F(CQVNameGenTest, DemoNamesBeginAndEndWithALetter) {
    for (const demodata::DemoModuleFile& file : demodata::NameGeneratorFiles())
        Write(file.path, file.bytes);
    m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (unsigned seed = 1; seed <= 60; ++seed) {
        srand_wincompatible(seed);
        CQVNameGen gen;
        // Even seeds ask for parts 5 and odd ones for 6, so both first-name tables get 30 names
        // each.
        const std::string name = gen.GetRandomName(6, seed % 2 == 0 ? 5 : 6, 0).CStr();
        ASSERT_FALSE(name.empty()) << seed;
        for (size_t start = 0; start < name.size();) {
            // For the last word find returns npos, which min turns into the string's end; start
            // then lands past the end and stops the loop. The ASSERT below catches an empty word
            // before name[end - 1] is read.
            const size_t end = std::min(name.find(' ', start), name.size());
            ASSERT_LT(start, end) << seed << " '" << name << "'";
            EXPECT_TRUE(letter(name[start]) && letter(name[end - 1])) << seed << " '" << name << "'";
            start = end + 1;
        }
    }
}

}  // namespace

namespace {

// A word a reader can say: letters alone, a vowel in it, and no more than
// two consonants or two vowels in a row ("y" counts as both).
bool Sayable(const std::string& word) {
    const auto vowel = [](char c) { return std::string("aeiouy").find(c) != std::string::npos; };
    int consonants = 0, vowels = 0;
    bool any = false;
    for (char c : word) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l < 'a' || l > 'z')
            return false;
        const bool v = vowel(l), y = l == 'y';
        any |= v;
        // A "y" adds to both runs and resets neither. "Eyra" passes: after "y" the counts are 1
        // consonant and 2 vowels, "r" makes them 2 and 0, "a" 0 and 1. "Myrt" fails at "r", the
        // third consonant in a row after "m" and "y".
        consonants = v && !y ? 0 : consonants + 1;
        vowels = v ? vowels + 1 : 0;
        if (consonants > 2 || vowels > 2)
            return false;
    }
    // An empty word has no vowel, so it fails here too.
    return any;
}

}  // namespace

// The demo's random full names read as names: every word can be said
// (the even tables drew "Zads 'rtvo-").
TEST_F(CQVNameGenTest, DemoNamesCanBeSaid) {
    for (const demodata::DemoModuleFile& file : demodata::NameGeneratorFiles())
        Write(file.path, file.bytes);
    m_man->RemoveResourceDirectory(CQelString("OVERRIDE:"));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        srand_wincompatible(seed);
        CQVNameGen gen;
        const std::string name = gen.GetRandomName(6, seed % 2 == 0 ? 5 : 6, 0).CStr();
        ASSERT_FALSE(name.empty()) << seed;
        for (size_t start = 0; start < name.size();) {
            const size_t end = std::min(name.find(' ', start), name.size());
            // An empty word between two spaces also fails here, since Sayable refuses it, and the
            // loop still moves on.
            EXPECT_TRUE(Sayable(name.substr(start, end - start))) << seed << " '" << name << "'";
            start = end + 1;
        }
    }
}
