/*
 * Checks CTlkTable, which looks up numbered texts in talk files and replaces tokens in them. The
 * fixture writes a male, a female and an extra talk file and a token table; tests then open them
 * into slots and fetch by number, or pass text to ParseStr. Tokens named in the table are answered
 * by the virtual GetTokenValue, which RecordingTlkTable overrides to show the name and kind it was
 * given. The custom tokens, the fetch report and the hooks used by CQelLocString are covered at
 * the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CQelLocString.h"
#include "CTlkTable.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"
#include "WarningsLog.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::TlkEntry;
using qeltest::TlkFile;

// Answers every named token with its name and kind.
class RecordingTlkTable : public CTlkTable {
public:
    void GetTokenValue(const CTlkTableToken& token, CQelString& value) override {
        if (token.m_nKind == 99) {
            // Expands to a text holding itself.
            CQelString inner("(<SELF>)");
            // ParseStr meets the token again and calls this method once more, so only the table's
            // own depth limit ends the recursion.
            ParseStr(inner);
            value = inner;
            return;
        }
        value.Format("%s/%d", token.m_sName.CStr(), token.m_nKind);
    }
};

class CTlkTableTest : public qeltest::ResManTest {
protected:
    // The base set-up has to come first because Write and m_man belong to it. An entry's position
    // in a list is the number it is fetched by.
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        TlkFile male;
        male.language = 3;
        // Entries 2 to 4 and 6 are special: 2 is passed over because of its flags, 3 has its text
        // far beyond the file, 4 has no flags set and so no text, and 6 claims a length of 1 <<
        // 30. Entry 6 is last, so cutting it at the end of the file leaves just its own word.
        male.entries = {
            {"zero"},
            {"male one", "m_one", 1.5f},
            {"hidden", "", 0.0f, 0x8001},
            {"past the end", "snd", 0.0f, 3, 1u << 30},
            {"no text", "", 0.0f, 0},
            {"five"},
            {"cut", "", 0.0f, -1, -1, 1u << 30},
        };
        Write("dialog.tlk", qeltest::WriteTlk(male));
        TlkFile female;
        // With only two entries here, a female fetch of number 2 or above has to fall back on the
        // male file.
        female.entries = {{"zero F"}, {"female one"}};
        Write("dialogf.tlk", qeltest::WriteTlk(female));
        TlkFile extra;
        extra.entries = {{"extra zero"}, {"extra one"}, {"extra two"}};
        Write("extra.tlk", qeltest::WriteTlk(extra));

        // The CUSTOM, UEJGTCUO and SELF rows leave out the later columns, so loading must cope
        // with missing cells. Kind 99 is the one RecordingTlkTable expands to itself.
        qeltest::TwoDATable tokens;
        tokens.columns = {"Token", "Kind", "Last", "V0", "V1", "V2", "V3"};
        tokens.rowLabels = {"0", "1", "2", "3", "4"};
        tokens.cells = {{"FirstName", "3", "7", "10", "11", "12", "13"},
                        {"CUSTOM", "5"},
                        {"UEJGTCUO", "6"},
                        {"SELF", "99"},
                        {"Year", "15", "1", "2", "3", "4", "5"}};
        Write("override/stringtokens.2da", qeltest::WriteTwoDAText(tokens));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }

    RecordingTlkTable m_table;
};

TEST_F(CTlkTableTest, FetchWalksSlotsGendersAndBounds) {
    ASSERT_EQ(m_table.OpenFile(CQelString("HD0:dialog")), 1);
    // Slot 1 is asked only when slot 0 has nothing to give: number 0 reads "zero" and not "extra
    // zero", while the hidden number 2 comes from here.
    ASSERT_EQ(m_table.AddFile(CQelString("HD0:extra"), 1), 1);
    EXPECT_EQ(m_table.GetLanguageVersion(), 3u);
    struct Case {
        uint32_t ref;
        unsigned char gender;
        const char* text;
        int result;
    };
    // The result and the text are separate answers. 0xFFFFFFFF succeeds with an empty text, 7 is
    // past the last entry and fails with an empty text, and 3 exists but cannot be read, so it
    // fails and shows its number. The top byte in 0x01000005 does not take part in the lookup.
    const Case cases[] = {
        {0, CTlkTable::GENDER_MALE, "zero", 1},
        {0, CTlkTable::GENDER_FEMALE, "zero F", 1},
        {1, CTlkTable::GENDER_FEMALE, "female one", 1},
        {5, CTlkTable::GENDER_FEMALE, "five", 1},  // only the male file holds it
        {0x01000005, CTlkTable::GENDER_MALE, "five", 1},
        {2, CTlkTable::GENDER_MALE, "extra two", 1},  // passed over in slot 0
        {3, CTlkTable::GENDER_MALE, "3", 0},          // text past the end of the file
        {6, CTlkTable::GENDER_MALE, "cut", 1},        // length cut at the end of the file
        {7, CTlkTable::GENDER_MALE, "", 0},
        {0xFFFFFFFF, CTlkTable::GENDER_MALE, "", 1},
        {0, 7, "zero", 1},  // an unknown gender counts as male
    };
    for (const Case& c : cases) {
        STR_RES result;
        EXPECT_EQ(m_table.Fetch(c.ref, result, c.gender), c.result) << c.ref;
        EXPECT_STREQ(result.szText.CStr(), c.text) << c.ref;
    }
    STR_RES one;
    ASSERT_EQ(m_table.Fetch(1, one, CTlkTable::GENDER_MALE), 1);
    EXPECT_TRUE(one.sSound == "m_one");
    EXPECT_FLOAT_EQ(one.fSoundLength, 1.5f);
    STR_RES noText;
    // A successful fetch of an entry without text does not clear szText, so a caller that reuses a
    // result has to empty it first.
    noText.szText = "kept";
    EXPECT_EQ(m_table.Fetch(4, noText, CTlkTable::GENDER_MALE), 1);
    EXPECT_STREQ(noText.szText.CStr(), "kept");
    EXPECT_STREQ(m_table.GetSimpleString(5).CStr(), "five");

    m_table.m_bShowReferences = 1;
    // The reference is printed whole, top byte included: 0x01000005 is 16777216 + 5. It also
    // appears when no text is found.
    EXPECT_STREQ(m_table.GetSimpleString(0x01000005).CStr(), "[16777221]five");
    EXPECT_STREQ(m_table.GetSimpleString(7).CStr(), "[7]");
}

// A table of several 64 KiB blocks: every entry reads its own text, also
// the texts that run across a block boundary; and entries once read are
// served from memory, so new bytes written over the open file are not seen.
TEST_F(CTlkTableTest, LargeTablesReadAcrossBlocksAndServeReadEntriesFromMemory) {
    TlkFile big;
    std::vector<std::string> texts;
    for (int i = 0; i < 4000; ++i) {
        // The lengths vary with i % 97, so the texts meet the block boundaries at different
        // points.
        texts.push_back("Entry " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x') + ".");
        big.entries.emplace_back(texts.back());
    }
    std::string bytes = qeltest::WriteTlk(big);
    ASSERT_GT(bytes.size(), 4u * 65536u);
    Write("big.tlk", bytes);
    ASSERT_EQ(m_table.AddFile(CQelString("HD0:big"), 0), 1);
    for (uint32_t i = 0; i < texts.size(); ++i) {
        STR_RES result;
        ASSERT_EQ(m_table.Fetch(i, result, CTlkTable::GENDER_MALE), 1) << i;
        ASSERT_EQ(result.szText.CStr(), texts[i]) << i;
    }
    // One letter is replaced by another, so the lengths stay and a table reading the file again
    // would find valid but different text.
    for (char& c : bytes) {
        c = c == 'x' ? 'y' : c;
    }
    Write("big.tlk", bytes);
    STR_RES result;
    // Entry 96 has 96 x's, the most possible, so a second read from the file could not go
    // unnoticed.
    ASSERT_EQ(m_table.Fetch(96, result, CTlkTable::GENDER_MALE), 1);
    EXPECT_EQ(result.szText.CStr(), texts[96]);
}

TEST_F(CTlkTableTest, OldVersionsHaveShortEntriesWithoutSoundLengths) {
    TlkFile old;
    old.version = "V2.9";
    old.entries = {{"first", "snd", 2.0f}, {"second"}};
    Write("old.tlk", qeltest::WriteTlk(old));
    ASSERT_EQ(m_table.AddFile(CQelString("HD0:old"), 0), 1);
    STR_RES result;
    // Number 1 is fetched first because it depends on the entry size: with the longer entries of
    // V3.0 the second one would be looked for in the wrong place.
    EXPECT_EQ(m_table.Fetch(1, result, CTlkTable::GENDER_MALE), 1);
    EXPECT_STREQ(result.szText.CStr(), "second");
    EXPECT_EQ(m_table.Fetch(0, result, CTlkTable::GENDER_MALE), 1);
    EXPECT_STREQ(result.szText.CStr(), "first");
    EXPECT_TRUE(result.sSound == "snd");
    // The writer was given 2.0, but this version has no field for it, so the length reads as 0.
    EXPECT_EQ(result.fSoundLength, 0.0f);
}

TEST_F(CTlkTableTest, BadFilesLeaveTheirSlotEmpty) {
    TlkFile huge;
    huge.entries = {{"only"}};
    // The count is wrong but the one entry is whole, so the file is still accepted and serves what
    // it holds.
    huge.countOverride = 1 << 30;
    TlkFile farData;
    farData.entries = {{"far"}};
    farData.stringDataOffsetOverride = 0x7FFFFFF0;
    const std::string good = qeltest::WriteTlk(TlkFile{"V3.0", 0, {{"good"}}});
    struct Case {
        const char* file;
        std::string bytes;
        std::string femaleBytes;
        int added;
        const char* text0;
        const char* text5;
        // How the file's line in the warnings log begins after "Warning: In
        // the game data file ", or "" for none.
        std::string logged;
    };
    // The badtag bytes make up a full 20-byte header, so only the tag can be at fault. A bad
    // female file makes the whole slot fail, and number 0 stays empty although the male file is
    // good.
    const Case cases[] = {
        {"badtag", "TLX V3.0" + std::string(12, '\0'), "", 0, "", "",
         "\"badtag.tlk\" at byte 0: it does not begin with \"TLK \" (a talk table), so none of its texts is shown"},
        {"short", "TLK V3.0", "", 0, "", "",
         "\"short.tlk\" at byte 8: the file ends inside its 20-byte header (it may be cut short)"},
        {"badfemale", good, "TLK ", 0, "", "", "\"badfemalef.tlk\" at byte 4: the file ends inside its"},
        {"huge", qeltest::WriteTlk(huge), "", 1, "only", "",
         "\"huge.tlk\" at byte 12: the header counts 1073741824 texts but the file holds the entries of 1 (it may "
         "be cut short); the others show as their numbers"},
        {"fardata", qeltest::WriteTlk(farData), "", 1, "0", "",
         "\"fardata.tlk\" at byte 16: the header puts the texts at byte 2147483632, past the end of the file"},
        {"nosuch", "", "", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        std::string name = c.file;
        // Empty bytes mean that no file is written, which is how the nosuch case comes to be
        // missing.
        if (!c.bytes.empty()) {
            Write(name + ".tlk", c.bytes);
        }
        if (!c.femaleBytes.empty()) {
            Write(name + "F.tlk", c.femaleBytes);
        }
        const std::string before = qeltest::ReadWarningsLog();
        // A new table for each case keeps texts from an earlier file from answering the fetches.
        CTlkTable table;
        EXPECT_EQ(table.AddFile(CQelString(("HD0:" + name).c_str()), 0), c.added) << c.file;
        EXPECT_STREQ(table.GetSimpleString(0).CStr(), c.text0) << c.file;
        EXPECT_STREQ(table.GetSimpleString(5).CStr(), c.text5) << c.file;
        const std::string added = qeltest::ReadWarningsLog().substr(before.size());
        // A file that does not exist is no damaged file: AddFile returns 0 but nothing is logged.
        if (c.logged.empty()) {
            EXPECT_EQ(added, "") << c.file;
            continue;
        }
        EXPECT_EQ(added.rfind("Warning: In the game data file " + c.logged, 0), 0u) << c.file << ": " << added;
        // There is one line for a bad file, although two texts are asked for after it was added.
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << c.file << ": " << added;
    }
    CTlkTable table;
    // Slot 7 does not exist, so even a good file is refused there.
    EXPECT_EQ(table.AddFile(CQelString("HD0:dialog"), 7), 0);
    EXPECT_EQ(table.AddFile(CQelString(""), 0), 0);
    EXPECT_EQ(table.OpenFile(CQelString("HD0:nosuch")), 0);
}

TEST_F(CTlkTableTest, ParseStrExpandsTokensAndDropsComments) {
    ASSERT_EQ(m_table.OpenFile(CQelString("HD0:dialog")), 1);
    ASSERT_EQ(m_table.SetCustomToken(12, CQelString("twelve")), 1);
    struct Case {
        const char* in;
        const char* out;
    };
    // Doubled < and { stand for one, and a comment in braces is dropped, up to the end of the text
    // if it is not closed. CUSTOM with a number is looked up among the custom tokens, while CUSTOM
    // alone is a row of the token table. Names are matched with case and compared in full after
    // the hash, as IIWUCOUP shows.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"a<<b{comment}c{{d", "a<bc{d"},
        {"x<CUSTOM12>y", "xtwelvey"},
        {"<CUSTOM13>", "<UNRECOGNIZED TOKEN>"},
        {"<CUSTOM1a>", "<UNRECOGNIZED TOKEN>"},
        {"<CUSTOM>", "CUSTOM/5"},
        {"Hi <FirstName>!", "Hi FirstName/3!"},
        {"<firstname>", "<UNRECOGNIZED TOKEN>"},
        {"<UEJGTCUO>", "UEJGTCUO/6"},
        {"<IIWUCOUP>", "<UNRECOGNIZED TOKEN>"},  // same hash, other name
        {"<>", "<UNRECOGNIZED TOKEN>"},
        {"end<open", "end<UNRECOGNIZED TOKEN>"},
        {"x<CUSTOM12", "x<UNRECOGNIZED TOKEN>"},  // unclosed: names nothing
        {"x<FirstName", "x<UNRECOGNIZED TOKEN>"},
        {"end{open", "end"},
        {"<", "<UNRECOGNIZED TOKEN>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // ParseStr rewrites its argument in place, so each case works on its own string.
        CQelString text(c.in);
        m_table.ParseStr(text);
        EXPECT_STREQ(text.CStr(), c.out) << c.in;
    }
}

TEST_F(CTlkTableTest, SelfReferringTokensStopAtTheDepthLimit) {
    ASSERT_EQ(m_table.OpenFile(CQelString("HD0:dialog")), 1);
    CQelString text("<SELF>");
    m_table.ParseStr(text);
    std::string out = text.CStr();
    // Every nested expansion adds one pair of brackets, so their number equals the depth limit.
    // The token at the innermost level is no longer expanded and gets the text for unknown tokens.
    std::string expected(CTlkTable::kMaxParseDepth, '(');
    expected += "<UNRECOGNIZED TOKEN>";
    expected.append(CTlkTable::kMaxParseDepth, ')');
    EXPECT_EQ(out, expected);
    // The counter has to return to 0, or each later call would start closer to the limit.
    EXPECT_EQ(m_table.m_nParseDepth, 0);
}

TEST_F(CTlkTableTest, StringTokensAreSortedByHashWithTheirColumns) {
    ASSERT_EQ(m_table.OpenFile(CQelString("HD0:dialog")), 1);
    ASSERT_EQ(m_table.m_lstTokens.size(), 5u);
    for (size_t i = 1; i < m_table.m_lstTokens.size(); ++i) {
        // Equal neighbours are allowed because different names can have the same hash.
        EXPECT_LE(m_table.m_lstTokens[i - 1].m_nHash, m_table.m_lstTokens[i].m_nHash);
    }
    for (const CTlkTableToken& token : m_table.m_lstTokens) {
        // The order follows the hashes and not the rows, so the entry is searched by name.
        if (token.m_sName == "FirstName") {
            EXPECT_EQ(token.m_nKind, 3);
            EXPECT_EQ(token.m_nLastValue, 7);
            EXPECT_EQ(token.m_nValues[0], 10);
            EXPECT_EQ(token.m_nValues[3], 13);
        }
    }
    // Without the table the named tokens are gone.
    ASSERT_EQ(m_man->RemoveResourceDirectory(CQelString("OVERRIDE:")), 1);
    // dialog.tlk is still in place, so the 0 comes from the missing token table, and the tokens of
    // the earlier open are cleared too.
    EXPECT_EQ(m_table.OpenFile(CQelString("HD0:dialog")), 0);
    EXPECT_TRUE(m_table.m_lstTokens.empty());
}

TEST_F(CTlkTableTest, CustomTokensStaySorted) {
    EXPECT_EQ(m_table.SetCustomToken(-1, CQelString("no")), 0);
    // The second 1 replaces the first one's text and adds no entry, so four calls leave three
    // tokens in the order 1, 3, 5.
    for (int id : {5, 1, 3, 1}) {
        EXPECT_NE(m_table.SetCustomToken(id, CQelString(id)), 0);
    }
    ASSERT_EQ(m_table.m_lstCustomTokens.size(), 3u);
    const int sorted[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_table.m_lstCustomTokens[i].m_nId, sorted[i]);
    }
    m_table.ClearCustomTokens();
    EXPECT_TRUE(m_table.m_lstCustomTokens.empty());
}

// Scripts choose the ids: a full table refuses new ones and still updates
// the ones it holds.
TEST_F(CTlkTableTest, CustomTokensAreBounded) {
    for (int id = 0; id < static_cast<int>(CTlkTable::kMaxCustomTokens); ++id) {
        // Steps of 7 leave gaps, so that 3 is a new id that would have to go between 0 and 7.
        ASSERT_EQ(m_table.SetCustomToken(id * 7, CQelString("v")), 1);
    }
    EXPECT_EQ(m_table.SetCustomToken(3, CQelString("new")), 0);
    EXPECT_EQ(m_table.SetCustomToken(1 << 30, CQelString("new")), 0);
    EXPECT_EQ(m_table.m_lstCustomTokens.size(), CTlkTable::kMaxCustomTokens);
    // 14 is 2 * 7 and therefore stands at index 2; changing it needs no new place, so the full
    // table accepts it.
    EXPECT_EQ(m_table.SetCustomToken(14, CQelString("changed")), 1);
    EXPECT_STREQ(m_table.m_lstCustomTokens[2].m_sText.CStr(), "changed");
}

// The report hook is a plain function without a context argument, so what it sees has to be kept
// in a global.
std::vector<unsigned long> g_reported;
void Record(unsigned long ref) {
    g_reported.push_back(ref);
}

TEST_F(CTlkTableTest, FetchesAreReportedAndServeLocalisedStrings) {
    ASSERT_EQ(m_table.AddFile(CQelString("HD0:dialog"), 0), 1);
    g_reported.clear();
    CTlkTable::SetFetchReport(&Record);
    // A fetch is reported whether or not it yields a text. The fetch of 1 comes after the hook is
    // removed and must not appear in the list.
    m_table.GetSimpleString(5);
    m_table.GetSimpleString(0xFFFFFFFF);
    CTlkTable::SetFetchReport(nullptr);
    m_table.GetSimpleString(1);
    EXPECT_EQ(g_reported, (std::vector<unsigned long>{5, 0xFFFFFFFF}));

    const CQelLocString loc = [] {
        CQelLocString made;
        made.m_dwStrRef = 5;
        return made;
    }();
    CQelString text;
    // The localised string is given no table; it reaches m_table through hooks shared by the whole
    // process.
    EXPECT_NE(loc.GetString(0, &text), 0);
    EXPECT_STREQ(text.CStr(), "five");
    {
        // m_table is still alive and still holds number 5, but the lookup after this fails because
        // deleting any later table clears the shared hooks.
        CTlkTable* later = new CTlkTable();
        delete later;
    }
    // The table that went took the hooks with it.
    EXPECT_EQ(loc.GetString(0, &text), 0);
}

}  // namespace
