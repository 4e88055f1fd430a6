#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "CQelModuleLoader.h"
#include "PVXRuntime.h"
#include "RimWriter.h"
#include "test_CQelResManFixture.h"

namespace {

using Loader = CQelModuleLoader;

const unsigned short kResManThreadsTxt = 10;
const int kRounds = 20;

// A manager created while threads can be started, so that its module loads
// run on its own loader thread.
class ResManThreadsTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        PVX::Internal::SetInitialized(true);
        qeltest::ResManTest::SetUp();
        ASSERT_NE(m_man->m_cModuleLoader.m_hThread, nullptr);
        Write("rims/hello.txt", "hello");
        Write("rims/m01_a.rim", qeltest::WriteRimFile({{"area", kResManThreadsTxt, "a"}}));
        Write("modules/m01_s.rim",
              qeltest::WriteRimFile({{"static", kResManThreadsTxt, "s"}, {"other", kResManThreadsTxt, "o"}}));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("RIMS:")), 1);
    }
    void TearDown() override {
        qeltest::ResManTest::TearDown();
        PVX::Internal::SetInitialized(false);
    }
};

// The game thread keeps looking resources up and demanding its own while the
// loader thread adds and removes the module's sources; run under
// ThreadSanitizer this shows whether any list walk goes unguarded.
TEST_F(ResManThreadsTest, GameThreadLooksUpWhileAModuleLoads) {
    qeltest::TestRes* hello = qeltest::Attach("hello", kResManThreadsTxt);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        m_man->AddResourceImageFilesAsync(CQelString("m01"), 1, 0);
        int polls = 0;
        int seenStatic = 0;
        do {
            uint8_t state = m_man->m_nAsyncLoadState.load();
            unsigned kind = 0;
            ASSERT_EQ(m_man->Exists(CResRef("hello"), kResManThreadsTxt, &kind), 1);
            EXPECT_EQ(kind, kQelSourceDirectory);
            // Once the image is in, it stays in for the rest of the load.
            int hasStatic = m_man->Exists(CResRef("static"), kResManThreadsTxt, &kind);
            EXPECT_TRUE(hasStatic || !seenStatic);
            if (hasStatic) {
                EXPECT_EQ(kind, kQelSourceImage);
            }
            seenStatic |= hasStatic;
            ASSERT_NE(hello->Demand(), nullptr);
            EXPECT_EQ(hello->Bytes(), "hello");
            EXPECT_EQ(hello->Release(), 0u);
            m_man->Update();
            ++polls;
            if (state != Loader::kStateLoading) {
                break;
            }
        } while (true);
        EXPECT_GE(polls, 1);
        EXPECT_EQ(m_man->m_nAsyncLoadState.load(), Loader::kStateDoneWithStaticImage);
        EXPECT_EQ(m_man->m_nAsyncLoadFound.load(), Loader::kFoundArea | Loader::kFoundStatic);
        unsigned kind = 0;
        EXPECT_EQ(m_man->Exists(CResRef("area"), kResManThreadsTxt, &kind), 1);
        EXPECT_EQ(kind, kQelSourceImage);
        EXPECT_EQ(m_man->Exists(CResRef("static"), kResManThreadsTxt, kQelSourceImage), 1);
        // The module folder was searched only during the load.
        EXPECT_EQ(m_man->Exists(CResRef("m01_s"), 3002, kQelSourceDirectory), 0);
        // The module is left as the world server leaves it.
        EXPECT_EQ(m_man->RemoveResourceImageFile(CQelString("MODULES:m01_s")), 1);
        EXPECT_EQ(m_man->RemoveResourceImageFile(CQelString("RIMS:m01_a")), 1);
    }
    delete hello;
}

// The manager waits for a load in flight before it takes its sources down
// (under AddressSanitizer a loader still running afterwards shows as a use
// after free), and the cut-short load leaves nothing behind: a new manager
// loads the same module whole.
TEST_F(ResManThreadsTest, DestroyedWhileALoadRuns) {
    m_man->AddResourceImageFilesAsync(CQelString("m01"), 1, 0);
    delete m_man;
    EXPECT_EQ(g_pQelResMan, nullptr);
    m_man = new CQelResMan();
    g_pQelResMan = m_man;
    ASSERT_NE(m_man->m_cModuleLoader.m_hThread, nullptr);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("RIMS:")), 1);
    m_man->AddResourceImageFilesAsync(CQelString("m01"), 1, 0);
    while (m_man->m_nAsyncLoadState.load() == Loader::kStateLoading) {
        std::this_thread::yield();
    }
    EXPECT_EQ(m_man->m_nAsyncLoadState.load(), Loader::kStateDoneWithStaticImage);
    EXPECT_EQ(m_man->m_nAsyncLoadFound.load(), Loader::kFoundArea | Loader::kFoundStatic);
    unsigned kind = 0;
    EXPECT_EQ(m_man->Exists(CResRef("area"), kResManThreadsTxt, &kind), 1);
    EXPECT_EQ(kind, kQelSourceImage);
    EXPECT_EQ(m_man->Exists(CResRef("static"), kResManThreadsTxt, kQelSourceImage), 1);
    EXPECT_EQ(m_man->Exists(CResRef("m01_s"), 3002, kQelSourceDirectory), 0);
}

}  // namespace
