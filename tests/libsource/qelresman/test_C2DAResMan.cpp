#include <gtest/gtest.h>

#include <string>

#include "C2DA.h"
#include "TwoDAWriter.h"
#include "test_CQelResManFixture.h"

namespace {

class C2DAResManTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        qeltest::TwoDATable table;
        table.columns = {"Label", "Cost"};
        table.rowLabels = {"0", "1"};
        table.cells = {{"Sword", "10"}, {"Axe", "017"}};
        Write("override/text.2da", qeltest::WriteTwoDAText(table));
        Write("override/bin.2da", qeltest::WriteTwoDABinary(table));
        Write("override/badversion.2da", "2DA V9.9\nA\nr 1\n");
        Write("override/short.2da", "2DA");
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
};

TEST_F(C2DAResManTest, TextTablesGiveTheirDemandBackAndBinaryTablesKeepIt) {
    struct Case {
        const char* name;
        int cost;
        uint16_t demandsWhileLoaded;
    };
    const Case cases[] = {{"TEXT", 17, 0}, {"bin", 15, 1}};
    for (const Case& c : cases) {
        C2DA table{CResRef(c.name)};
        ASSERT_EQ(table.Load2DArray(), 1) << c.name;
        CQelString label;
        EXPECT_EQ(table.GetCQelStringEntry("0", "label", &label), 1) << c.name;
        EXPECT_STREQ(label.CStr(), "Sword") << c.name;
        int cost = 0;
        EXPECT_EQ(table.GetINTEntry(1, "Cost", &cost), 1) << c.name;
        EXPECT_EQ(cost, c.cost) << c.name;
        EXPECT_EQ(table.m_pRes->GetDemands(), c.demandsWhileLoaded) << c.name;

        // A second table of the same name shares the resource object.
        C2DA again{CResRef(c.name)};
        EXPECT_EQ(again.m_pRes, table.m_pRes) << c.name;
        ASSERT_EQ(again.Load2DArray(), 1) << c.name;
        EXPECT_EQ(table.m_pRes->GetDemands(), 2 * c.demandsWhileLoaded) << c.name;
        again.Unload2DArray();
        table.Unload2DArray();
        EXPECT_EQ(table.m_pRes->GetDemands(), 0) << c.name;
        EXPECT_EQ(table.GetINTEntry(1, "Cost", &cost), 0) << c.name;
    }
}

TEST_F(C2DAResManTest, MissingOrRefusedResourcesDoNotLoad) {
    for (const char* name : {"nosuch", "badversion", "short"}) {
        C2DA table{CResRef(name)};
        EXPECT_EQ(table.Load2DArray(), 0) << name;
        EXPECT_EQ(table.IsLoaded(), 0) << name;
        EXPECT_EQ(table.m_pRes->GetDemands(), 0) << name;
        int value = -1;
        EXPECT_EQ(table.GetINTEntry(0, 0, &value), 0) << name;
        EXPECT_EQ(value, 0) << name;
    }
}

}  // namespace
