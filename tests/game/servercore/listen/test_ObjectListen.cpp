/*
 * Checks the listen patterns an object holds: setting them by id, and writing them to a GFF
 * structure and reading them back. SetListenExpression passes on the code of the pattern's parse,
 * and SaveListenData and LoadListenData carry id and pattern text through the file. The round trip
 * goes through bytes in memory, so the copy shares nothing with the saved object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CQVSExpression.h"
#include "CQVSObject.h"
#include "CResGFF.h"

namespace {

// The overrides are empty because these tests call the listen methods directly and need neither
// updates nor events.
class Listener : public CQVSObject {
public:
    Listener() : CQVSObject(9, 1) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

TEST(ObjectListen, SetReplacesThePatternOfAnIdOrAppends) {
    Listener object;
    EXPECT_EQ(object.SetListenExpression("hello**", 7), 0);
    EXPECT_EQ(object.SetListenExpression("(bye", 3), CQVSExpression::ERROR_UNCLOSED_GROUP);
    // Id 7 already holds this pattern apart from case, so its entry is found again and answers
    // "unchanged". The failed "(bye" for id 3 does not stop a good pattern from taking that id
    // afterwards.
    EXPECT_EQ(object.SetListenExpression("HELLO**", 7), CQVSExpression::PARSE_UNCHANGED);
    EXPECT_EQ(object.SetListenExpression("bye", 3), 0);
    ASSERT_EQ(object.m_lstListenExpressions.m_nCount, 2);
    // Entries stand in the order their ids were first set, not in the order of the numbers.
    EXPECT_EQ(object.m_lstListenExpressions[0]->m_nId, 7);
    EXPECT_EQ(object.m_lstListenExpressions[1]->m_nId, 3);
    EXPECT_EQ(object.m_lstListenExpressions[1]->TestString("Bye", 0), 1);
}

// Returns the bytes by value, so they outlast the CResGFF that wrote them. The checks are EXPECTs
// because the function returns a value.
std::vector<uint8_t> SaveListen(Listener& object) {
    CResGFF gff;
    CResStruct top;
    EXPECT_TRUE(gff.CreateGFFFile(&top, "UTP ", "V2.0"));
    EXPECT_EQ(object.SaveListenData(&gff, &top), 1);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    EXPECT_TRUE(gff.WriteGFFData(bytes, size));
    return bytes;
}

TEST(ObjectListen, PatternsSurviveSaveAndLoad) {
    Listener object;
    object.SetListenExpression("(yes|no)**", 2);
    object.SetListenExpression("*n gold", 5);
    std::vector<uint8_t> bytes = SaveListen(object);

    CResGFF gff;
    ASSERT_TRUE(gff.LoadGFFFromMemory("UTP ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    Listener copy;
    EXPECT_EQ(copy.LoadListenData(&gff, &top), 1);
    ASSERT_EQ(copy.m_lstListenExpressions.m_nCount, 2);
    EXPECT_EQ(copy.m_lstListenExpressions[0]->m_nId, 2);
    EXPECT_STREQ(copy.m_lstListenExpressions[0]->m_sPattern.CStr(), "(yes|no)**");
    EXPECT_EQ(copy.m_lstListenExpressions[1]->m_nId, 5);
    // A match on the copy shows that loading also parses the pattern, not just restores its text.
    EXPECT_EQ(copy.m_lstListenExpressions[1]->TestString("12 Gold", 0), 1);
}

TEST(ObjectListen, NoPatternsWriteNoList) {
    Listener object;
    std::vector<uint8_t> bytes = SaveListen(object);
    CResGFF gff;
    ASSERT_TRUE(gff.LoadGFFFromMemory("UTP ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    CResList list;
    // With no patterns the field is left out altogether, so GetList finds nothing, not an empty
    // list.
    EXPECT_FALSE(gff.GetList(&list, &top, "ExpressionList"));
}

}  // namespace
