// The legal screen on a clock that moves 25 ms at each reading: the first
// image does not wait, each fade takes about a quarter second, the display
// time is waited out across a wrap of the millisecond timer, and an empty
// name leaves the panel transparent; the renderer warms up while the image
// stands, as long as the display time lasts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CClientShellServices.h"
#include "CQVGuiLegalScreen.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "PVXPerformanceCounter.h"

namespace {

// Because time moves on with each reading, a loop that polls the clock ends without any real
// waiting; a quarter second is ten readings.
constexpr uint64_t kLegalStepMs = 25;
uint64_t g_legalNowMs = 0;
CQVGuiLegalScreen* g_legalScreen = nullptr;
// The screen's alpha at each UpdateScreen call, in order, or -1 when no screen is registered.
std::vector<float> g_legalFrames;

// Steps before it returns, so the first reading after a start of 1000000 gives 1000025. The source
// is installed at 1000 counts a second, which makes one count a millisecond.
uint64_t LegalClock() {
    g_legalNowMs += kLegalStepMs;
    return g_legalNowMs;
}

class LegalScreen : public testing::Test {
protected:
    void SetUp() override {
        g_pQelBase = &m_base;
        m_man.SetSize(800, 600);
        PVX::SetPerformanceCounterSource(LegalClock, 1000);
        m_savedUpdate = g_cClientShellServices.UpdateScreen;
        // A lambda without captures converts to the plain function pointer the services hold, so
        // the screen and the frame list have to be globals.
        g_cClientShellServices.UpdateScreen = [](float) {
            g_legalFrames.push_back(g_legalScreen != nullptr ? g_legalScreen->m_fAlpha : -1.0f);
        };
        g_legalFrames.clear();
    }
    void TearDown() override {
        // The services and the clock source outlive the fixture, so both are undone here before
        // the next test runs.
        g_cClientShellServices.UpdateScreen = m_savedUpdate;
        PVX::SetPerformanceCounterSource(nullptr, 0);
        g_legalScreen = nullptr;
        g_pQelBase = nullptr;
    }
    // Looks at the time without advancing it. It is cut to 32 bits so that differences wrap as a
    // 32-bit millisecond timer's do.
    uint32_t Now() const { return static_cast<uint32_t>(g_legalNowMs); }

    CQelBase m_base;
    CQVGuiManager m_man;
    void (*m_savedUpdate)(float) = nullptr;
};

TEST_F(LegalScreen, ShowsAtOnceFadesInAndOutOverAQuarterSecondAndWaitsTheDisplayTime) {
    const struct {
        const char* what;
        uint64_t start;
    } clocks[] = {{"mid-range", 1000000}, {"timer wraps while shown", (uint64_t{1} << 32) - 120}};
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.what);
        g_legalNowMs = c.start;
        g_legalFrames.clear();
        CQVGuiLegalScreen legal(&m_man, 200);
        g_legalScreen = &legal;
        EXPECT_EQ(legal.GetExtent().m_nWidth, 800);
        EXPECT_EQ(legal.GetExtent().m_nHeight, 600);
        const uint32_t before = Now();
        legal.SetImage(CQelString("legal"));
        // Unsigned subtraction stays right across the wrap: from 2^32 - 120 to 130 is 250 ms.
        const uint32_t fadeIn = static_cast<uint32_t>(Now() - before);
        EXPECT_GE(fadeIn, 225u) << "no wait before the first image, a quarter second of fade";
        EXPECT_LE(fadeIn, 325u);
        EXPECT_GE(legal.m_fAlpha, 0.99f);
        ASSERT_GE(g_legalFrames.size(), 9u);
        for (size_t i = 1; i < g_legalFrames.size(); ++i)
            EXPECT_GE(g_legalFrames[i], g_legalFrames[i - 1]);
        // Taken before the next SetImage, since the display time is counted from this moment.
        const uint32_t shown = legal.GetShownTime();
        g_legalFrames.clear();
        // The empty name still has to wait out the old image and fade it before returning, so both
        // durations fall inside this one call.
        legal.SetImage(CQelString(""));
        const uint32_t waited = static_cast<uint32_t>(Now() - shown);
        EXPECT_GE(waited, 200u + 225u) << "the display time, then the fade out";
        EXPECT_LE(waited, 200u + 350u);
        EXPECT_LE(legal.m_fAlpha, 0.01f);
        ASSERT_GE(g_legalFrames.size(), 9u);
        EXPECT_LE(g_legalFrames.back(), 0.01f);
        // The screen dies at the end of this round, and the UpdateScreen hook must not read a
        // pointer to it afterwards.
        g_legalScreen = nullptr;
    }
}

TEST_F(LegalScreen, AnEmptyOrInvalidNameSkipsTheFadeAndAShortDisplayTimeDoesNotWait) {
    g_legalNowMs = 5000;
    CQVGuiLegalScreen legal(&m_man, 0);
    g_legalScreen = &legal;
    const int shown = CQVGuiLegalScreen::s_nImagesShown;
    // The second name has 27 characters, too long for a resource name, and is treated like the
    // empty one.
    for (const char* name : {"", "a name of more than sixteen"}) {
        legal.SetImage(CQelString(name));
        EXPECT_EQ(legal.m_fAlpha, 0.0f) << name;
    }
    EXPECT_TRUE(g_legalFrames.empty()) << "nothing to fade";
    EXPECT_EQ(CQVGuiLegalScreen::s_nImagesShown, shown);
    const uint32_t before = Now();
    legal.SetImage(CQelString("legal"));
    EXPECT_LE(static_cast<uint32_t>(Now() - before), 400u) << "a transparent image needs no fade out";
}

// A warm-up step costs 150 ms of the clock; the renderer has some left.
int g_warmUpSteps = 0;
int g_warmUpStepsLeft = 0;
int g_warmUpFrames = 0;

// Stands in for the renderer: returns 1 after a step and 0 once none are left, which tells the
// caller to stop asking.
int WarmUpStep() {
    if (g_warmUpStepsLeft == 0)
        return 0;
    --g_warmUpStepsLeft;
    ++g_warmUpSteps;
    // Noting how many frames existed at the latest step lets the test show that no frame was drawn
    // between the end of the fade in and that step.
    g_warmUpFrames = static_cast<int>(g_legalFrames.size());
    g_legalNowMs += 150;
    return 1;
}

TEST_F(LegalScreen, TheRendererWarmsUpWhileTheImageStandsForTheDisplayTimeOnly) {
    int (*saved)() = g_cClientShellServices.WarmUpRenderer;
    g_cClientShellServices.WarmUpRenderer = WarmUpStep;
    const struct {
        const char* what;
        int steps;     // the renderer's steps left
        // With a 600 ms display time and steps of 150 ms, plus one 25 ms reading a round, the
        // fourth step starts near 525 ms and a fifth would start too late.
        int expected;  // steps run in the display time
    } cases[] = {{"fewer steps than the time", 3, 3}, {"more steps than the time", 40, 4}, {"none", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_legalNowMs = 1000000;
        g_warmUpSteps = 0;
        g_warmUpStepsLeft = c.steps;
        // No frame count is -1, so a step that never ran cannot pass the comparison below.
        g_warmUpFrames = -1;
        CQVGuiLegalScreen legal(&m_man, 600);
        g_legalScreen = &legal;
        legal.SetImage(CQelString("legal"));
        EXPECT_EQ(g_warmUpSteps, 0) << "nothing during the fade in";
        // The frame list is not cleared between cases; comparing running totals makes that
        // harmless.
        const size_t fadeInFrames = g_legalFrames.size();
        const uint32_t shown = legal.GetShownTime();
        legal.SetImage(CQelString(""));
        const uint32_t waited = static_cast<uint32_t>(Now() - shown);
        EXPECT_EQ(g_warmUpSteps, c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(g_warmUpFrames, static_cast<int>(fadeInFrames)) << "the steps run while the image stands";
        }
        EXPECT_GE(waited, 600u + 225u) << "the display time, then the fade out";
        EXPECT_LE(waited, 600u + 150u + 350u) << "a step begun in the display time may end after it";
        g_legalScreen = nullptr;
    }
    // TearDown puts back UpdateScreen but not this hook, so the test must reach this line.
    g_cClientShellServices.WarmUpRenderer = saved;
}

}  // namespace
