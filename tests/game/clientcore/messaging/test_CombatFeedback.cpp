// Major-18 feedback frames and feedback codes as lines of the message and
// combat logs, over a talk table whose texts show their tokens.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "AreaMessageWriter.h"
#include "CGuiInGame.h"
#include "CQVCCMessageData.h"
#include "CQVTlkTable.h"
#include "MessagingWorld.h"
#include "TlkWriter.h"

namespace messagingtest {
namespace {

constexpr uint8_t kFeedbackMajor = 18;
// The client has no object with this id, so lines that name it mostly show entry 649, "someone".
constexpr uint64_t kUnknownObject = 0x8000002Aull;

// The talk table's texts spell out their own reference numbers and tokens, so a log line shows
// which entries the client chose and what it put in each token.
class CombatFeedbackTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        qeltest::TlkFile file;
        // Entries are set by index, so the list must first be long enough for the highest
        // reference used, 42421. Entries left unset stay blank.
        file.entries.resize(42500);
        auto set = [&](uint32_t ref, const std::string& text) { file.entries[ref] = qeltest::TlkEntry(text); };
        // Lines show the tokens they take; pieces show only their number.
        set(0, "L0 <CUSTOM0>/<CUSTOM1>");
        set(649, "someone");
        for (uint32_t piece : {1437u, 1439u, 1441u, 215u, 214u, 41921u, 41922u, 41923u, 41924u, 41925u, 1536u,
                               32296u})
            set(piece, "t" + std::to_string(piece));
        set(1435, "L1435");
        set(1424, "L1424 <CUSTOM0>");
        set(1436, "L1436 <CUSTOM0>");
        set(1458, "L1458 <CUSTOM0>/<CUSTOM1>");
        set(1471, "L1471 <CUSTOM0>/<CUSTOM1>");
        set(1479, "L1479 <CUSTOM0>");
        set(1496, "L1496 <CUSTOM0>/<CUSTOM1>");
        set(42408, "L42408 <CUSTOM0>/<CUSTOM1>/<CUSTOM2>/<CUSTOM3>");
        set(42149, "L42149 <CUSTOM0>");
        for (uint32_t piece : {42338u, 42339u})
            set(piece, " + <CUSTOM0>");
        set(42154, " + <CUSTOM0> (bonus)");
        // The attack, damage and check lines: "L<reference>" and the tokens
        // the line takes; pieces with a token show it after a colon.
        auto line = [&](uint32_t ref, int tokens) {
            // For example, line(1402, 2) stores "L1402 <CUSTOM0>|<CUSTOM1>", so the bars in a
            // result separate its tokens.
            std::string text = "L" + std::to_string(ref) + " ";
            for (int t = 0; t < tokens; ++t)
                text += (t > 0 ? "|<CUSTOM" : "<CUSTOM") + std::to_string(t) + ">";
            set(ref, text);
        };
        for (auto [ref, tokens] : {std::pair{1405u, 9}, {42042u, 3}, {42119u, 4}, {42030u, 2}, {42146u, 2},
                                   {42316u, 1}, {42160u, 1}, {42158u, 1}, {1402u, 2}, {1403u, 3}, {42150u, 2},
                                   {1406u, 7}, {38023u, 4}, {42123u, 4}, {42122u, 4}, {1408u, 9}, {1419u, 1}})
            line(ref, tokens);
        for (uint32_t piece : {1423u, 1440u, 1448u, 42387u, 42388u, 42125u})
            set(piece, "P" + std::to_string(piece) + ":<CUSTOM0>");
        for (uint32_t word : {1410u, 1411u, 42043u, 42044u, 42133u, 42134u, 42421u, 42072u, 42390u, 42157u, 1392u,
                              1393u, 1529u, 42006u, 42008u})
            set(word, "t" + std::to_string(word));
        Write("dialog.tlk", qeltest::WriteTlk(file));
        m_pTalk = new CQVTlkTable();
        ASSERT_EQ(m_pTalk->AddFile(CQelString("HD0:dialog"), 0), 1);
        // Both globals and the app's string service must point to the same table, as the token
        // values set on it are expanded in the texts the app fetches.
        g_pTlkTable = m_pTalk;
        g_pQVTlkTable = m_pTalk;
        App()->InstallGUIStringService(m_pTalk);
        // Nine tokens are the most a line here takes. Blank starting values make a token that no
        // message has filled print as nothing.
        for (int token = 0; token <= 8; ++token)
            m_pTalk->SetCustomToken(token, CQelString(""));
    }
    void TearDown() override {
        // The globals are cleared before the table they point to is deleted.
        g_pTlkTable = nullptr;
        g_pQVTlkTable = nullptr;
        delete m_pTalk;
        MessagingTest::TearDown();
    }
    std::vector<CGuiInGameMessage> MsgLog() {
        const CGuiInGame* gui = App()->m_pInGameGui;
        return {gui->GetMessageBuffer(), gui->GetMessageBuffer() + gui->GetMessageBufferSize()};
    }
    std::vector<CGuiInGameMessage> CombatLog() {
        const CGuiInGame* gui = App()->m_pInGameGui;
        return {gui->GetCombatBuffer(), gui->GetCombatBuffer() + gui->GetCombatBufferSize()};
    }
    // "msg:" or "combat:" and the text of the one line a call added; "none"
    // when it added none.
    template <typename Call>
    std::string NewLine(Call call) {
        // The logs are compared by size before and after the call. This works only while they hold
        // fewer than 64 lines: a full log drops a line for each new one, its size stays the same,
        // and the answer would be "none".
        const size_t messages = MsgLog().size(), combat = CombatLog().size();
        call();
        if (MsgLog().size() == messages + 1 && CombatLog().size() == combat)
            return "msg:" + std::string(MsgLog().back().m_sText.CStr());
        if (CombatLog().size() == combat + 1 && MsgLog().size() == messages)
            return "combat:" + std::string(CombatLog().back().m_sText.CStr());
        // "several" covers more than one new line in a log as well as new lines in both logs.
        return MsgLog().size() == messages && CombatLog().size() == combat ? "none" : "several";
    }

    CQVTlkTable* m_pTalk = nullptr;
};

// One feedback-code frame: the type word and the fields the writer adds.
template <typename Fields>
Bytes FeedbackCode(uint16_t type, Fields fields) {
    qeltest::BodyWriter w;
    w.Word(type);
    fields(w);
    return w.m_bytes;
}

// The cases share one client and their order matters, because tokens keep their text from one
// message to the next. Type 47 leaves "a rifle" in token 1; types 24 and 236 show nothing; type
// 222 then arrives without fields and still prints "L0 /a rifle". Moving or adding a case between
// them can change that line.
TEST_F(CombatFeedbackTest, FeedbackCodesBecomeLogLines) {
    auto none = [](qeltest::BodyWriter&) {};
    auto object = [](qeltest::BodyWriter& w) { w.Id(kUnknownObject); };
    struct Case {
        const char* what;
        Bytes body;
        // The expected text in the form NewLine returns, with the log's name in front.
        const char* line;
    } cases[] = {
        {"plain text", FeedbackCode(0, none), "msg:L1435"},
        {"a text of reference 0 to the combat log", FeedbackCode(223, none), "combat:L0 /"},
        {"name of an unknown object", FeedbackCode(44, object), "msg:L1424 someone"},
        {"name to the combat log", FeedbackCode(125, object), "combat:L1479 someone"},
        {"an integer", FeedbackCode(1, [](qeltest::BodyWriter& w) { w.Int(-12); }), "msg:L1436 -12"},
        {"integer then name", FeedbackCode(5, [](qeltest::BodyWriter& w) { w.Id(kUnknownObject); w.Int(7); }),
         "msg:L0 7/someone"},
        {"immunity: bits 4 and 5 give bit 4's word",
         FeedbackCode(62, [](qeltest::BodyWriter& w) { w.Id(kUnknownObject); w.Int(0); w.Int(0x30); }),
         "combat:L1458 someone/P1440:"},
        {"immunity without a bit",
         FeedbackCode(62, [](qeltest::BodyWriter& w) { w.Id(kUnknownObject); w.Int(0); w.Int(0); }),
         "combat:L1458 someone/"},
        {"alignment: 9 is the middle word, 2 the first side",
         FeedbackCode(108, [](qeltest::BodyWriter& w) { w.Int(2); w.Int(9); }), "msg:L1471 t41922/t41924"},
        {"alignment: 10 and another side", FeedbackCode(108, [](qeltest::BodyWriter& w) { w.Int(1); w.Int(10); }),
         "msg:L1471 t41921/t41925"},
        {"ability 3 is the fourth name, the float truncated",
         FeedbackCode(142,
                      [](qeltest::BodyWriter& w) {
                          w.Id(kUnknownObject);
                          // The ability counts from 0, so 3 picks reference 215, after 1437, 1439
                          // and 1441.
                          w.Int(3);
                          w.Int(5);
                          // Truncation goes towards zero: -2.7 becomes -2, where rounding down
                          // would give -3.
                          w.Float(-2.7f);
                      }),
         "msg:L42408 someone/t215/5/-2"},
        {"object description",
         FeedbackCode(160,
                      [](qeltest::BodyWriter& w) {
                          // The fields do not fill the tokens in wire order. The id in hex, the
                          // tag and the looked-up text 1437 are joined in token 0, while "said",
                          // which comes second in the frame, ends up in token 1. The %s in the tag
                          // must come through untouched, which shows that the tag is not used as a
                          // format string.
                          w.Id(kUnknownObject);
                          w.String("said");
                          w.String("tag_%s");
                          w.Int(1437);
                      }),
         "msg:L1496 OID: 8000002a, Tag: tag_%s, t1437/said"},
        {"a counter", FeedbackCode(182, [](qeltest::BodyWriter& w) { w.Int(5); }), "msg:t1536 5"},
        {"a journal entry", FeedbackCode(184, none), "msg:t32296 "},
        {"a text taken whole", FeedbackCode(204, [](qeltest::BodyWriter& w) { w.String("as <CUSTOM0> is"); }),
         "msg:as <CUSTOM0> is"},
        {"an empty text adds nothing", FeedbackCode(204, [](qeltest::BodyWriter& w) { w.String(""); }), "none"},
        {"a locked object the client does not have", FeedbackCode(13, object), "msg:t1437"},
        {"item name from the frame",
         FeedbackCode(47,
                      [](qeltest::BodyWriter& w) {
                          w.Id(kUnknownObject);
                          // Flag 1 announces that the item's name follows as text in the frame.
                          w.Bool(1);
                          w.LocString("a rifle");
                      }),
         "msg:L0 someone/a rifle"},
        {"a type that shows nothing", FeedbackCode(24, none), "none"},
        {"a type past the table", FeedbackCode(236, none), "none"},
        {"the spell name type reads no more than it has", FeedbackCode(222, none), "msg:L0 /a rifle"},
    };
    for (const Case& c : cases) {
        // Starting from -1, a handler that was never reached cannot pass for one that returned 0
        // or 1.
        int result = -1;
        EXPECT_EQ(NewLine([&] { result = Handle(Frame(kFeedbackMajor, 11, c.body)); }), c.line) << c.what;
        EXPECT_EQ(result, 1) << c.what;
    }
    // The last case writes to the message log, so back() is its line.
    ASSERT_FALSE(MsgLog().empty());
    EXPECT_EQ(MsgLog().back().m_nType, 128u);
    EXPECT_EQ(MsgLog().back().m_nColour, 0);
}

// A body that ends too early must give result 0 and leave both logs as they were, with no
// half-filled line. The unhandled minors behave the same way.
TEST_F(CombatFeedbackTest, ShortAndUnhandledBodiesShowNothing) {
    struct Case {
        const char* what;
        uint8_t minor;
        Bytes body;
        int result;
    } cases[] = {
        {"a feedback code that ends inside its fields", 11,
         FeedbackCode(66, [](qeltest::BodyWriter& w) { w.Id(kUnknownObject); w.Int(1); }), 0},
        {"an item name without its text", 11,
         FeedbackCode(50, [](qeltest::BodyWriter& w) { w.Bool(1); }), 0},
        {"an item name flag other than 1 without its base-item byte", 11,
         FeedbackCode(50, [](qeltest::BodyWriter& w) { w.Dword(2); }), 0},
        {"no type word", 11, {0x01}, 0},
        {"the empty body the server sends for minor 5", 5, {}, 0},
        {"the empty body the server sends for minor 6", 6, {}, 0},
        {"minor 0", 0, {}, 0},
        {"minor 24", 24, {}, 0},
        {"minor 28", 28, {}, 0},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(NewLine([&] { result = Handle(Frame(kFeedbackMajor, c.minor, c.body)); }), "none") << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
    // A whole minor-5 body is read and accepted, still showing nothing.
    qeltest::BodyWriter w;
    // Unlike the empty minor-5 body above, which gives 0, this one holds every field the handler
    // reads, so the result is 1.
    w.Id(1);
    w.Id(2);
    w.Byte(0xFF);
    w.Byte(1);
    w.Byte(16);  // kind 16 carries one more byte
    w.Byte(0);
    for (int i = 0; i < 4; ++i)
        w.Bool(0);
    w.Bool(1);  // and so does the extra flag
    w.Byte(3);
    w.Byte(4);
    w.Bool(1);
    w.String("text");
    int result = -1;
    EXPECT_EQ(NewLine([&] { result = Handle(Frame(kFeedbackMajor, 5, w.m_bytes)); }), "none");
    EXPECT_EQ(result, 1);
}

TEST_F(CombatFeedbackTest, PrefixesPayloadsAndTheTextCache) {
    // The prefix goes before the text; a payload of no fields may be null.
    EXPECT_EQ(NewLine([&] { App()->AddFeedbackMessage(0, nullptr, CQelString("pre: ")); }), "msg:pre: L1435");
    auto* data = new CQVCCMessageData();
    // Only the object is given, so token 0 shows its name and token 1 stays blank.
    data->SetObjectID(0, kUnknownObject);
    EXPECT_EQ(NewLine([&] { App()->AddFeedbackMessage(127, data, CQelString()); }), "combat:L0 someone/");
    // One cache element per reference; tokens expand at every call.
    const int cached = App()->m_aGUIStrings.m_nCount;
    // The line for code 127 has already fetched reference 0, so the two calls below must not grow
    // the cache. The stored text still has its tokens in it: changing token 0 from "first" to
    // "second" changes the result without a new element.
    m_pTalk->SetCustomToken(0, CQelString("first"));
    EXPECT_STREQ(App()->GetGUIString(0).CStr(), "L0 first/");
    m_pTalk->SetCustomToken(0, CQelString("second"));
    EXPECT_STREQ(App()->GetGUIString(0).CStr(), "L0 second/");
    EXPECT_EQ(App()->m_aGUIStrings.m_nCount, cached);
    // This reference is fetched for the first time, which adds one element.
    EXPECT_STREQ(App()->GetGUIString(41923).CStr(), "t41923");
    EXPECT_EQ(App()->m_aGUIStrings.m_nCount, cached + 1);
    // Strictly rising references mean that the cache is sorted and holds no duplicates.
    for (int i = 1; i < App()->m_aGUIStrings.m_nCount; ++i)
        EXPECT_LT(App()->m_aGUIStrings[i - 1].m_nStrRef, App()->m_aGUIStrings[i].m_nStrRef);
    // The logs keep their last 64 lines.
    for (int i = 0; i < 70; ++i)
        App()->AddFeedbackMessage(1, nullptr, CQelString());
    // With the "pre: " line from the start of the test, 71 lines went to this log, so the oldest
    // seven are gone.
    EXPECT_EQ(MsgLog().size(), CGuiInGame::kLogLines);
}


// An optional damage entry on the wire.
void Entry(qeltest::BodyWriter& w, int amount) {
    // A negative amount means the entry is absent and only the flag is written. Zero is a present
    // entry, with its word.
    w.Bool(amount >= 0);
    if (amount >= 0)
        w.Word(static_cast<uint16_t>(amount));
}

template <typename Fields>
Bytes Body(Fields fields) {
    qeltest::BodyWriter w;
    fields(w);
    return w.m_bytes;
}

Bytes Ints(std::initializer_list<std::pair<int, int32_t>> set, int count) {
    qeltest::BodyWriter w;
    // Slots not named in the set are sent as 0. Ints({{0, 1}, {1, 2}, {3, 4}}, 7) writes 1, 2, 0,
    // 4, 0, 0, 0. An index must be below count, as nothing checks it here.
    std::vector<int32_t> values(static_cast<size_t>(count), 0);
    for (auto [index, value] : set)
        values[static_cast<size_t>(index)] = value;
    for (int32_t value : values)
        w.Int(value);
    return w.m_bytes;
}

// In the damage breakdown of minor 23, slot 14 holds the total. Slots 2, 4 and 12 with 5, 3 and 2
// show as pieces behind the 10 from slot 14; with slot 2 alone and no total, no line appears.
TEST_F(CombatFeedbackTest, AttackDamageAndCheckLines) {
    struct Case {
        const char* what;
        uint8_t minor;
        Bytes body;
        const char* line;
        // Checked apart from the line, because a result of 0 does not mean that nothing was shown:
        // minors 20, 22, 23 and 25 log a line here and still return 0.
        int result;
    } cases[] = {
        {"attack roll: kind 16 takes the extra byte before the attacker's name", 13, Body([](qeltest::BodyWriter& w) {
             w.Id(kUnknownObject);
             w.Id(kUnknownObject);
             // The signed value travels as one byte and is split for display: "-" in token 5 and 3
             // in token 6. Token 7 is the sum, 15 - 3 = 12.
             w.Byte(static_cast<uint8_t>(-3));
             w.Byte(15);
             w.Byte(16);
             w.Bool(1);
             w.Bool(1);
             w.Byte(5);
         }),
         "combat:L1405 someone|t1410|someone|L1419 5|15|-|3|12|", 1},
        {"attack summary: a miss by result 9, negative value 3, kind 16 in column B", 18,
         Body([](qeltest::BodyWriter& w) {
             // The texts of references 42042, 42119 and 42030 are joined into a single log line,
             // so NewLine sees one addition.
             w.Id(kUnknownObject);
             w.Id(kUnknownObject);
             w.Int(9);
             w.Word(0);
             w.Int(1);
             w.Int(2);
             w.Int(-3);
             for (int i = 0; i < 3; ++i)
                 w.Int(0);
             w.Int(16);
             w.Bool(1);
             w.Bool(0);
             w.Bool(0);
         }),
         "combat:L42042 someone|t42044|someone. L42119 t42134|1|2|0t42421 L42030 someone|t42072", 1},
        {"attack breakdown: the first flag hides the others", 20, Ints({{0, 4}, {1, 6}, {19, 1}, {20, 1}, {17, 9}}, 31),
         "combat:L42146 |4L42316 6 t42390", 0},
        {"threat breakdown without a threat shows nothing", 21, Ints({{0, 1}, {1, 2}, {3, 4}}, 7), "none", 0},
        {"defence breakdown: a negative piece reads with its own sign", 22, Ints({{0, 6}, {1, -4}, {2, 2}}, 9),
         "combat:L42149 6 - 4 + 2", 0},
        {"effect application outcome 2", 25,
         Body([](qeltest::BodyWriter& w) {
             w.Id(kUnknownObject);
             for (int i = 0; i < 8; ++i)
                 w.Int(0);
             w.Int(2);
         }),
         "combat:t42157L42160 someone", 0},
        {"party damage: entries 0 and 2 share one piece, no total", 2, Body([](qeltest::BodyWriter& w) {
             w.Id(kUnknownObject);
             // Entries 0 and 2 are added into one piece, 3 + 4 = 7 under P1423, and entry 12 has
             // its own, P1448. Entry 14 is the total; it is absent here, so the line shows -1 and
             // not the sum of the pieces.
             for (int k = 0; k < 15; ++k)
                 Entry(w, k == 0 ? 3 : k == 2 ? 4 : k == 12 ? 1 : -1);
         }),
         "combat:L1402 someone|-1 (P1423:7 P1448:1)", 1},
        {"damage breakdown: the slot-12 piece goes in front", 23, Ints({{2, 5}, {12, 2}, {4, 3}, {14, 10}}, 31),
         "combat:L42150 10|P1448:2 + P1423:5 + P1440:3", 0},
        {"damage breakdown: a piece with its own space after the joint's", 23,
         Ints({{2, 1}, {16, 1}, {14, 2}}, 31), "combat:L42150 2|P1423:1 + 1 (bonus)", 0},
        {"damage breakdown without a total", 23, Ints({{2, 5}}, 31), "none", 0},
        {"saving throw below the difficulty", 7, Body([](qeltest::BodyWriter& w) {
             w.Byte(2);
             w.Byte(0);
             // The roll of 12 with the modifiers 2 and -1 makes 13, one below the difficulty of
             // 14, so the line takes word 1393. The -1 is printed first although it is sent after
             // the 2.
             w.Byte(12);
             w.Byte(2);
             w.Byte(static_cast<uint8_t>(-1));
             w.Byte(14);
             w.Id(kUnknownObject);
         }),
         "combat:L1406 someone||t1393|13|12|P42387:-1P42388:2|14", 1},
        {"power cost below the base", 12, Body([](qeltest::BodyWriter& w) {
             w.String("");
             // Base 6 and cost 4 print as "4 (6 - 2": the difference is worked out by the client
             // and not sent.
             w.Int(6);
             w.Int(4);
             w.Int(0);
         }),
         "combat:t42006 4 (6 - 2 t42008)", 1},
        {"stealth detection totals wrap at 16 bits", 16, Body([](qeltest::BodyWriter& w) {
             w.Id(kUnknownObject);
             w.Id(kUnknownObject);
             w.Bool(1);
             // Words 1 and 3 are 30000, and their sum of 60000 does not fit a signed 16-bit value:
             // 60000 - 65536 = -5536. Word 6 alone makes the second total, 5.
             for (int k = 1; k <= 10; ++k)
                 w.Word(static_cast<uint16_t>(k == 1 || k == 3 ? 30000 : k == 6 ? 5 : 0));
         }),
         "several", 1},
        {"skill use success", 9, Body([](qeltest::BodyWriter& w) {
             w.Id(kUnknownObject);
             w.Id(kUnknownObject);
             // The frame carries a talk-table reference here, and the line shows its text, t1529.
             // Further on, 10 and -2 give 8, again with the sign and the size in separate tokens.
             w.Dword(1529);
             w.Byte(10);
             w.Byte(static_cast<uint8_t>(-2));
             w.Byte(8);
             w.Bool(0);
             w.Byte(1);
             w.Dword(1392);
         }),
         "msg:L1408 someone|t1392|t1529|8|10|-|t1392|2|8", 1},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(NewLine([&] { result = Handle(Frame(kFeedbackMajor, c.minor, c.body)); }), c.line) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
    // The three lines of the stealth detection: names without a fallback,
    // totals wrapped to 16 bits.
    ASSERT_GE(MsgLog().size(), 3u);
    // The skill use case ran after the stealth case and added the newest line, so the three
    // stealth lines sit at n - 4 to n - 2.
    const size_t n = MsgLog().size();
    EXPECT_STREQ(MsgLog()[n - 4].m_sText.CStr(), "L38023 ||-5536|5");
    EXPECT_EQ(MsgLog()[n - 4].m_nColour, 1);
    EXPECT_STREQ(MsgLog()[n - 3].m_sText.CStr(), "L42123 |-5536|30000|30000");
    EXPECT_STREQ(MsgLog()[n - 2].m_sText.CStr(), "L42122 |5|0|0 + P42125:5");
    // A damage line's own text follows it.
    Bytes damage = Body([](qeltest::BodyWriter& w) {
        w.Id(kUnknownObject);
        w.Id(kUnknownObject);
        // Only the total, entry 14, is present, so the line shows 12 and empty brackets.
        for (int k = 0; k < 15; ++k)
            Entry(w, k == 14 ? 12 : -1);
        w.Bool(1);
        w.String("abc");
    });
    // Handle is called directly because this frame adds two lines, which NewLine would report only
    // as "several".
    ASSERT_EQ(Handle(Frame(kFeedbackMajor, 3, damage)), 1);
    ASSERT_GE(CombatLog().size(), 2u);
    EXPECT_STREQ(CombatLog()[CombatLog().size() - 2].m_sText.CStr(), "L1403 someone|someone|12 ()");
    EXPECT_STREQ(CombatLog().back().m_sText.CStr(), "abc");
}

}  // namespace
}  // namespace messagingtest
