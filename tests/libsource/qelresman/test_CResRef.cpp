/*
 * Checks CResRef, a name of up to 16 bytes padded with zeros. The tests look at the raw bytes
 * after construction, assignment and joining, then at comparison with other text types, and last
 * at the shared buffers behind GetResRefStr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CResRef.h"

namespace {

// The name has no terminator when it fills all 16 bytes, so the length is given; this also keeps
// the padding zeros in the comparison.
std::string Raw(const CResRef& r) {
    return std::string(r.GetResRef(), 16);
}
// The text must have at most 16 characters, or the unsigned subtraction wraps to a huge count.
std::string Padded(const std::string& text) {
    return text + std::string(16 - text.size(), '\0');
}

TEST(CResRef, AssignmentsFoldCaseCutAndPad) {
    // The zero after Door01 ends the name, and the bytes behind it must come out as padding.
    const unsigned char fromFile[16] = {'D', 'o', 'o', 'r', '0', '1', 0,   'x',
                                        'y', 'z', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q'};
    const unsigned char mixed[3] = {'A', 'b', 'C'};
    struct Case {
        const char* what;
        // Each temporary is built directly in this member, so the case made from bytes and a
        // length still shows its capitals. The assignment to copy further down lowers them.
        CResRef ref;
        std::string expected;
    } cases[] = {
        {"C string", CResRef("ABC"), Padded("abc")},
        {"20 characters", CResRef("ABCDEFGHIJKLMNOPQRST"), "abcdefghijklmnop"},
        {"CQelString", CResRef(CQelString("MiXeD")), Padded("mixed")},
        {"empty CQelString", CResRef(CQelString("")), Padded("")},
        {"null", CResRef(static_cast<const char*>(nullptr)), Padded("")},
        {"file bytes", CResRef(fromFile), Padded("door01")},
        {"bytes and length keep case", CResRef(mixed, 3), Padded("AbC")},
        {"bytes and length cut", CResRef(reinterpret_cast<const unsigned char*>("0123456789abcdefXY"), 18),
         "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raw(c.ref), c.expected) << c.what;
    }
    CResRef copy;
    copy = CResRef(mixed, 3);
    EXPECT_EQ(Raw(copy), Padded("abc"));

    // Ten and ten characters make 20, so only K to P of the second half fit.
    CResRef joined("ABCDEFGHIJ");
    joined += CQelString("KLMNOPQRST");
    EXPECT_EQ(Raw(joined), "abcdefghijklmnop");
    EXPECT_EQ(joined.GetLength(), 16);
    EXPECT_STREQ(joined.GetResRefStr(), "abcdefghijklmnop");
}

// A copy lowers a name made from raw bytes: the letters A to Z wherever
// they stand, and none of the bytes beside them.
TEST(CResRef, CopiesLowerTheLettersOfRawNamesOnly) {
    for (int at = 0; at < 16; ++at) {
        for (const char letter : {'A', 'Z', 'M'}) {
            std::string bytes(16, 'a');
            bytes[at] = letter;
            CResRef copy;
            copy = CResRef(reinterpret_cast<const unsigned char*>(bytes.data()), 16);
            std::string expected(16, 'a');
            expected[at] = static_cast<char>(letter + ('a' - 'A'));
            EXPECT_EQ(Raw(copy), expected) << at << letter;
        }
    }
    // These 16 bytes include the neighbours of the letter ranges, such as @ before A and [ after
    // Z. 0xC4 must also stay, although adding 32 would give 0xE4.
    const std::string beside = "@[`{\x7f_09 z~ \xC4\xE4\xFF!";
    CResRef copy;
    copy = CResRef(reinterpret_cast<const unsigned char*>(beside.data()), 16);
    EXPECT_EQ(Raw(copy), beside.substr(0, 16));
    const CResRef lowered("door01");
    copy = lowered;
    EXPECT_EQ(Raw(copy), Padded("door01"));
}

TEST(CResRef, ComparisonsWithEachTextForm) {
    CResRef door("door01");
    EXPECT_TRUE(door == "DOOR01");
    EXPECT_FALSE(door == "door0");
    EXPECT_FALSE(door == "door012");
    // Comparison with a CQelString is exact, while a C string has its case folded first.
    EXPECT_FALSE(door == CQelString("DOOR01"));
    EXPECT_TRUE(door == CQelString("door01"));
    EXPECT_TRUE(door == CResRef("DOOR01"));
    EXPECT_TRUE(door != CResRef("door02"));
    EXPECT_TRUE(CResRef() == CQelString(""));
    EXPECT_FALSE(door == CQelString(""));
    CResRef full("abcdefghijklmnop");
    EXPECT_TRUE(full == "ABCDEFGHIJKLMNOPQ");  // 16 characters matched
    EXPECT_TRUE(full == CQelString("abcdefghijklmnopq"));
    EXPECT_FALSE(CResRef().IsValid());
    EXPECT_TRUE(door.IsValid());
}

TEST(CResRef, FifthStringCallReusesTheFirstBuffer) {
    // The temporary is gone after this line, but the text stays readable because it lies in one of
    // four shared buffers used in turn. Three more calls leave it alone and the fourth writes over
    // it.
    const char* first = CResRef("one").GetResRefStr();
    CResRef("two").GetResRefStr();
    CResRef("three").GetResRefStr();
    CResRef("four").GetResRefStr();
    EXPECT_STREQ(first, "one");
    const char* fifth = CResRef("five").GetResRefStr();
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "five");

    // Sixteen characters and the terminator need 17 bytes.
    char out[17];
    CResRef("abcdefghijklmnop").CopyToString(out);
    EXPECT_STREQ(out, "abcdefghijklmnop");
    CQelString text;
    CResRef("Name").CopyToString(text);
    EXPECT_STREQ(text.CStr(), "name");
}

}  // namespace
