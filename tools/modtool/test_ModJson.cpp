/*
 * Exercises the JSON parser, the string quoting and the writer on short texts held in memory. The
 * cases cover the wording and position of refusals, the nesting limit, a round trip of all byte
 * values and the exact layout of written text. ParseJson answers 1 or 0 and puts its message in
 * the error string, which most checks print when they fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ModJson.h"

namespace {

using modtool::JsonValue;

TEST(ModJson, RefusedTextNamesLineColumnAndWhat) {
    // Lines and columns count from 1 and point at the character that could not be taken. In the
    // second case the 2 stands sixth on its line, where the colon was due. In "01" the number ends
    // after the 0, so the 1 is reported as text after the value.
    const struct {
        const char* text;
        const char* error;
    } kCases[] = {
        {"", "line 1, column 1: the text ends where a value was due"},
        {"{\"a\": 1,\n \"b\" 2}", "line 2, column 6: expected ':' after the member name"},
        {"[1, 2", "line 1, column 6: expected ',' or ']' after the element"},
        {"{\"a\": tru}", "line 1, column 7: expected a value"},
        {"\"abc", "line 1, column 5: the text ends inside a string"},
        {"\"a\nb\"", "line 1, column 3: a control character inside a string"},
        {"\"\\u0100\"", "line 1, column 2: \\u escapes stand for single bytes"},
        {"\"\\x\"", "line 1, column 3: unknown escape"},
        {"01", "line 1, column 2: text follows the end of the value"},
        {"-", "line 1, column 2: expected a digit"},
        {"1.", "line 1, column 3: expected a digit"},
        {"{} {}", "line 1, column 4: text follows the end of the value"},
        {"{1: 2}", "line 1, column 2: expected a member name in quotes"},
    };
    for (const auto& c : kCases) {
        JsonValue v;
        std::string error;
        EXPECT_EQ(modtool::ParseJson(c.text, &v, &error), 0) << c.text;
        // Compares just the beginning, so a message may go on after the expected words.
        EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << c.text << " gave " << error;
    }
}

// A parser that recursed once for each bracket without a limit could run out of stack here; the
// refusal has to come first.
TEST(ModJson, DeepNestingIsRefusedNotRecursedInto) {
    const std::string deep(100000, '[');
    JsonValue v;
    std::string error;
    EXPECT_EQ(modtool::ParseJson(deep, &v, &error), 0);
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

// Every byte, printable or not, comes back from its quoted form; bytes of
// 0x80 and above written raw (UTF-8 typed by a modder) are kept as they are.
TEST(ModJson, StringsCarryEveryByte) {
    std::string bytes;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        bytes.push_back(static_cast<char>(c));
    }
    JsonValue v;
    std::string error;
    ASSERT_EQ(modtool::ParseJson(modtool::QuoteJson(bytes), &v, &error), 1) << error;
    EXPECT_EQ(v.GetText(), bytes);
    ASSERT_EQ(modtool::ParseJson("\"caf\xc3\xa9\"", &v, &error), 1) << error;
    EXPECT_EQ(v.GetText(), "caf\xc3\xa9");
}

// The second write must equal the first. The expected text also shows that numbers keep their
// spelling: -2.5e3 is not turned into -2500.
TEST(ModJson, WritingIsStableAndReadsBack) {
    const std::string text =
        "{\"a\": [1, -2.5e3, \"x\"], \"b\": {\"c\": {\"d\": []}, \"e\": {}}, \"f\": null, \"g\": "
        "18446744073709551615}";
    JsonValue v;
    std::string error;
    ASSERT_EQ(modtool::ParseJson(text, &v, &error), 1) << error;
    const std::string once = modtool::WriteJson(v);
    JsonValue again;
    ASSERT_EQ(modtool::ParseJson(once, &again, &error), 1) << error;
    EXPECT_EQ(modtool::WriteJson(again), once);
    EXPECT_EQ(once,
              "{\n  \"a\": [1, -2.5e3, \"x\"],\n  \"b\": {\n    \"c\": {\"d\": []},\n    \"e\": {}\n  },\n"
              "  \"f\": null,\n  \"g\": 18446744073709551615\n}\n");
    uint64_t big = 0;
    ASSERT_NE(v.Find("g"), nullptr);
    // This number is the largest unsigned 64-bit value. A double would round it up, and the signed
    // read below must refuse it, as it lies above INT64_MAX.
    EXPECT_EQ(v.Find("g")->ToUInt64(UINT64_MAX, &big), 1);
    EXPECT_EQ(big, UINT64_MAX);
    int64_t small = 0;
    EXPECT_EQ(v.Find("g")->ToInt64(INT64_MIN, INT64_MAX, &small), 0);
}

}  // namespace
