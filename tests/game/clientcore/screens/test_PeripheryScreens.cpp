// The credits, the demo screen and the developer load-module menu on the
// demo data's layouts: their tags, the credits' fades and scrolling, the
// demo screen's timing and the module list's merge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVDemoScreen.h"
#include "CQVGuiInGameCredits.h"
#include "CQVGuiLoadModuleDebugMenu.h"
#include "CQVGuiManager.h"
#include "CQelResMan.h"
#include "CQelStreamingSoundSource.h"
#include "CQelStreamingSoundSourceInternal.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "PVXPerformanceCounter.h"
#include "TwoDAWriter.h"

namespace {

uint64_t s_nPeripheryMicros = 0;
uint64_t PeripheryCounter() {
    return s_nPeripheryMicros;
}

class PeripheryScreens : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"credits_p", "demo_p", "debug_p"})
            ASSERT_TRUE(m_source.Put(name, demodata::DemoGuiLayoutBytes(name)));
        m_man.SetSize(800, 600);
        s_nPeripheryMicros = 1000000;
        PVX::SetPerformanceCounterSource(&PeripheryCounter, 1000000);
    }
    void TearDown() override { PVX::SetPerformanceCounterSource(nullptr, 0); }
    void PutCredits(int rows) {
        std::vector<std::vector<std::string>> table;
        for (int i = 0; i < rows; ++i)
            table.push_back({"row" + std::to_string(i), std::to_string(100 + i)});
        ASSERT_TRUE(m_source.PutFile("credits.2da",
                                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "Name"}, table))));
        g_pQelResMan->UpdateResourceDirectory(CQelString("GUITEST:"));
    }
    // Draws the credits frame by frame (0.25 s each) until the predicate
    // holds; the seconds it took, or -1 after the limit.
    template <class Pred>
    static float DrawUntil(CQVGuiInGameCredits& credits, Pred done, float limit) {
        float elapsed = 0.0f;
        while (!done()) {
            if (elapsed > limit)
                return -1.0f;
            credits.Draw(0.25f);
            elapsed += 0.25f;
        }
        return elapsed;
    }

    qeltest::GuiLayoutSource m_source;
    qeltest::GuiRecordingLayer m_layer;
    CQVGuiManager m_man;
};

TEST_F(PeripheryScreens, EveryTagIsInTheDemoLayouts) {
    PutCredits(1);
    CQVGuiInGameCredits credits(&m_man, CQelString("music"));
    EXPECT_STREQ(credits.m_cCredits.GetTag().CStr(), "LB_CREDITS");
    EXPECT_NE(credits.m_cCredits.m_pProtoItem, nullptr);
    CQVDemoScreen demo(&m_man, 1000, 0, 0, 0);
    EXPECT_STREQ(demo.m_cText.GetTag().CStr(), "LBL_DEMOTEXT");
    CQVGuiLoadModuleDebugMenu modules(&m_man);
    EXPECT_STREQ(modules.m_cOptions.GetTag().CStr(), "LB_OPTIONS");
    EXPECT_STREQ(modules.m_cBuild.GetTag().CStr(), "LBL_BUILD");
    EXPECT_EQ(std::string(modules.m_cBuild.GetText().CStr()).rfind("Build: ", 0), 0u);
}

TEST_F(PeripheryScreens, ThreeRowsFadeTwoTextsThenScrollTheLast) {
    PutCredits(3);
    CQVGuiInGameCredits credits(&m_man, CQelString("music"));
    ASSERT_EQ(credits.m_nNameCount, 3);
    EXPECT_EQ(credits.m_cText.m_cText.m_cParams.m_nStrRef, 100u);
    const float& alpha = credits.m_cText.m_cText.m_cParams.m_fAlpha;
    EXPECT_EQ(alpha, 0.0f);
    credits.Draw(0.5f);
    EXPECT_FLOAT_EQ(alpha, 0.5f) << "fading in";
    credits.Draw(2.0f);
    EXPECT_FLOAT_EQ(alpha, 1.0f) << "held";
    // Each fading text takes 5 s; the third row scrolls after 10 s.
    const float second = DrawUntil(credits, [&] { return credits.m_cText.m_cText.m_cParams.m_nStrRef == 101u; }, 20);
    EXPECT_FLOAT_EQ(second + 2.5f, 5.0f);
    const float scroll = DrawUntil(credits, [&] { return credits.m_bFadingMode == 0; }, 20);
    EXPECT_FLOAT_EQ(second + 2.5f + scroll, 10.0f);
    EXPECT_EQ(alpha, 1.0f);
    // Without music the credits go once the text has scrolled past.
    EXPECT_GE(DrawUntil(credits, [&] { return credits.GetFlag(CQVGuiPanel::kDeletePending) != 0; }, 600), 0.0f);
}

// A long frame is taken modulo the phase it ends: 7 s while a text is held
// leaves 1 s of fading out, so the blank second still follows before the
// next text.
TEST_F(PeripheryScreens, ALongFrameKeepsTheBlankBetweenCreditTexts) {
    PutCredits(3);
    CQVGuiInGameCredits credits(&m_man, CQelString("music"));
    const float& alpha = credits.m_cText.m_cText.m_cParams.m_fAlpha;
    credits.Draw(7.0f);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    credits.Draw(0.5f);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_EQ(credits.m_cText.m_cText.m_cParams.m_nStrRef, 100u) << "the blank comes before the next text";
    const float next = DrawUntil(credits, [&] { return credits.m_cText.m_cText.m_cParams.m_nStrRef == 101u; }, 20);
    EXPECT_FLOAT_EQ(next, 0.5f);
}

TEST_F(PeripheryScreens, CreditsWithoutRowsGoAtOnceAndInputClosesThem) {
    {
        CQVGuiInGameCredits credits(&m_man, CQelString("music"));
        EXPECT_EQ(credits.m_nNameCount, 0);
        credits.Draw(0.1f);
        EXPECT_TRUE(credits.GetFlag(CQVGuiPanel::kDeletePending));
    }
    PutCredits(1);
    for (int event : {39, 40, 45, 46, 50}) {
        CQVGuiInGameCredits credits(&m_man, CQelString("music"));
        EXPECT_EQ(credits.m_bFadingMode, 0) << "one row scrolls at once";
        credits.HandleInputEvent(event, 0);
        EXPECT_FALSE(credits.GetFlag(CQVGuiPanel::kDeletePending));
        credits.HandleInputEvent(event, 1);
        EXPECT_EQ(credits.GetFlag(CQVGuiPanel::kDeletePending), event != 50 ? 1 : 0) << event;
    }
}

// A table of one row scrolls that row at once, in sight: top-centred at
// full alpha, as the last of several rows scrolls.
TEST_F(PeripheryScreens, ASingleCreditRowScrollsInSight) {
    PutCredits(1);
    CQVGuiInGameCredits credits(&m_man, CQelString("music"));
    ASSERT_EQ(credits.m_bFadingMode, 0);
    EXPECT_EQ(credits.m_cText.m_cText.m_cParams.m_fAlpha, 1.0f);
    EXPECT_EQ(credits.m_cText.m_cText.m_cParams.GetAlignment(), 10);
    PutCredits(2);
    CQVGuiInGameCredits two(&m_man, CQelString("music"));
    ASSERT_EQ(two.m_bFadingMode, 1);
    EXPECT_EQ(two.m_cText.m_cText.m_cParams.m_fAlpha, 0.0f) << "the first of two fades in";
    EXPECT_EQ(two.m_cText.m_cText.m_cParams.GetAlignment(), 18);
}

// The credits' music plays in group 4, with the conversations' ambient
// tracks, not in the default group of a stream.
TEST_F(PeripheryScreens, CreditsMusicPlaysInTheAmbientTrackGroup) {
    PutCredits(1);
    CQVGuiInGameCredits credits(&m_man, CQelString("music"));
    credits.OnPanelAdded();
    ASSERT_NE(credits.m_pMusic, nullptr);
    ASSERT_NE(credits.m_pMusic->m_pInternal, nullptr);
    EXPECT_EQ(credits.m_pMusic->m_pInternal->m_nPriorityGroup, 4);
}

TEST_F(PeripheryScreens, TheDemoScreenIgnoresInputForItsTimeAndGoesAtTwice) {
    {
        CQVDemoScreen demo(&m_man, 2000, 0, 0, 0);
        s_nPeripheryMicros += 1999000;
        demo.HandleInputEvent(39, 1);
        demo.Update(0.1f);
        EXPECT_EQ(demo.m_bActive, 1) << "input ignored for the duration";
        s_nPeripheryMicros += 2000;
        demo.HandleInputEvent(39, 1);
        EXPECT_EQ(demo.m_bActive, 0) << "the first event after it ends the screen";
    }
    CQVDemoScreen demo(&m_man, 2000, 0, 0, 0);
    s_nPeripheryMicros += 3999000;
    demo.Update(0.1f);
    EXPECT_FALSE(demo.GetFlag(CQVGuiPanel::kDeletePending));
    s_nPeripheryMicros += 1000;
    demo.Update(0.1f);
    EXPECT_TRUE(demo.GetFlag(CQVGuiPanel::kDeletePending));
    EXPECT_EQ(demo.m_bActive, 0);
}

TEST(LoadModuleMenu, ModulesAndImagesMergeOnce) {
    using Names = std::vector<std::string>;
    const struct {
        Names modules;
        Names images;
        Names merged;
    } cases[] = {
        {{"alpha.mod", "demo.mod"}, {"demo.rim", "demo_s.rim"}, {"alpha", "demo"}},
        {{}, {"a_s.rim", "b.rim"}, {"b"}},
        {{"b.mod"}, {"a.rim", "c.rim"}, {"a", "b", "c"}},
        // Names sorting after any placeholder name still end the merge.
        {{"~x.mod"}, {"zzzzzzzz.rim"}, {"zzzzzzzz", "~x"}},
        {{"~x.mod"}, {}, {"~x"}},
    };
    for (const auto& c : cases) {
        std::vector<CQelString> modules, images;
        for (const std::string& name : c.modules)
            modules.emplace_back(name.c_str());
        for (const std::string& name : c.images)
            images.emplace_back(name.c_str());
        Names merged;
        for (const CQelString& name : CQVGuiLoadModuleDebugMenu::MergeModuleNames(modules, images))
            merged.emplace_back(name.CStr());
        EXPECT_EQ(merged, c.merged);
    }
}

}  // namespace
