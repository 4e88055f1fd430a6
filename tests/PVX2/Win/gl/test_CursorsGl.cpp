#include <gtest/gtest.h>

#include <cstdlib>

#include "CurWriter.h"
#include "PVXPaths.h"
#include "PVXSDL.h"
#include "TempDir.h"
#include "WinCursors.h"

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(uintptr_t{0x1000});

LPCSTR Id(int id) {
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id));
}

// Needs a display (Xvfb): the dummy driver makes no cursors at all. The
// cursor state is per thread, and every test here runs on the main thread,
// so each leaves the counter at 0 and the arrow current.
class CursorsGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        unsetenv("SDL_VIDEODRIVER");
        PVX::SDL::Init();
        ASSERT_TRUE(mResources.WriteFile("Win32 Resource Overrides.ini", "[Cursors]\n128=pointer.cur\n"));
        ASSERT_TRUE(mResources.WriteFile("Cursors/pointer.cur", qeltest::WriteCur({{32, 32, 5, 6, 0}})));
        ASSERT_TRUE(mResources.WriteFile("Cursors/outside.cur", qeltest::WriteCur({{16, 16, 40, 40, 0}})));
        const std::string frame = qeltest::WriteCur({{16, 16, 1, 2, 0}});
        ASSERT_TRUE(mResources.WriteFile("Cursors/busy.ani", qeltest::WriteAni({frame, frame})));
        PVX::SetResourcesFolder(mResources.Path());
        mArrow = LoadCursorA(nullptr, Id(32512));
        ASSERT_NE(mArrow, nullptr) << SDL_GetError();
        SetCursor_Win32(mArrow);
    }
    void TearDown() override { PVX::SetResourcesFolder(""); }

    qeltest::TempDir mResources;
    HCURSOR mArrow = nullptr;
};

TEST_F(CursorsGlTest, SystemIdsBundleCursorsAndTheArrowFallback) {
    EXPECT_EQ(LoadCursorA(nullptr, Id(32512)), mArrow);
    EXPECT_EQ(LoadCursorA(kInstance, Id(32512)), mArrow);  // no bundle entry: the fallback
    HCURSOR hand = LoadCursorA(nullptr, Id(32649));
    EXPECT_NE(hand, nullptr);
    EXPECT_NE(hand, mArrow);
    EXPECT_EQ(LoadCursorA(nullptr, Id(4242)), mArrow);

    HCURSOR numbered = LoadCursorA(kInstance, Id(128));
    EXPECT_NE(numbered, mArrow);
    EXPECT_EQ(reinterpret_cast<PVX::Cursor*>(numbered)->GetID(), 128);
    EXPECT_EQ(LoadCursorA(kInstance, Id(128)), numbered);
    EXPECT_EQ(DestroyCursor(numbered), 1);  // kept for the run
    EXPECT_TRUE(PVX::Cursor::IsLive(reinterpret_cast<PVX::Cursor*>(numbered)));

    // SDL refuses a hot spot outside the image, so the file's own hot spot
    // is the one handed over.
    EXPECT_EQ(LoadCursorA(nullptr, "outside.cur"), mArrow);
    EXPECT_EQ(LoadCursorA(nullptr, "missing.cur"), mArrow);
}

TEST_F(CursorsGlTest, CounterAndCurrentCursorDriveVisibility) {
    struct Step {
        int show;  // 1 ShowCursor(true), 0 ShowCursor(false), -1 SetCursor(null), -2 SetCursor(arrow)
        int counter;
        bool visible;
    };
    const Step steps[] = {
        {0, -1, false}, {0, -2, false}, {1, -1, false}, {1, 0, true}, {-1, 0, false}, {-2, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.show);
        if (step.show >= 0) {
            EXPECT_EQ(ShowCursor_Win32(step.show), step.counter);
        } else {
            SetCursor_Win32(step.show == -1 ? nullptr : mArrow);
        }
        EXPECT_EQ(PVX::Cursor::Visible(), step.visible);
    }
}

TEST_F(CursorsGlTest, FileCursorsAndAnimatedFirstFrame) {
    HCURSOR busy = LoadCursorA(nullptr, "busy.ani");
    ASSERT_NE(busy, mArrow);
    EXPECT_EQ(reinterpret_cast<PVX::Cursor*>(busy)->GetID(), 0);
    HCURSOR again = LoadCursorA(nullptr, "busy.ani");
    EXPECT_NE(again, busy);  // a new cursor per file load
    EXPECT_EQ(DestroyCursor(again), 1);

    EXPECT_EQ(SetCursor_Win32(busy), mArrow);
    EXPECT_TRUE(PVX::Cursor::Visible());
    // Destroying the current cursor leaves the thread without one.
    EXPECT_EQ(DestroyCursor(busy), 1);
    EXPECT_FALSE(PVX::Cursor::IsLive(reinterpret_cast<PVX::Cursor*>(busy)));
    EXPECT_FALSE(PVX::Cursor::Visible());
    EXPECT_EQ(SetCursor_Win32(mArrow), nullptr);
    EXPECT_TRUE(PVX::Cursor::Visible());
}

}  // namespace
