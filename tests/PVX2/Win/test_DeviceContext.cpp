/*
 * Checks the device contexts: how a window and its context hold on to each other, which context
 * stands for the screen, how pixel formats are stored and described, and what the default bitmap
 * says about the desktop. Every GetDC is paired with a ReleaseDC, while ReleaseWindowDC drops the
 * window's own hold and cuts the link between the two. The windows are built without an SDL
 * window, so swapping buffers on them fails.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "HWND_Mac.h"
#include "WinDeviceContext.h"
#include "WinWindows.h"

namespace {

PIXELFORMATDESCRIPTOR Descriptor(BYTE colorBits, BYTE depthBits) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = colorBits;
    pfd.cDepthBits = depthBits;
    // The last field of the structure, filled so that a whole-structure comparison notices a copy
    // that ends early.
    pfd.dwDamageMask = 0xA5A5A5A5u;
    return pfd;
}

// A registered window without an SDL window.
class DeviceContextTest : public ::testing::Test {
protected:
    void SetUp() override { mWindow = new HWND_Mac(nullptr, nullptr, false); }
    void TearDown() override {
        // Done while the window still exists, since the context points back to it. One test has
        // already called it by then, so a second call has to be harmless.
        ReleaseWindowDC(mWindow);
        delete mWindow;
    }
    HWND mWindow = nullptr;
};

TEST_F(DeviceContextTest, PixelFormatsAreStoredInCallOrder) {
    HDC dc = GetDC(mWindow);
    const PIXELFORMATDESCRIPTOR first = Descriptor(32, 24);
    const PIXELFORMATDESCRIPTOR second = Descriptor(16, 16);
    // Each call appends the descriptor and returns its number, counted from 1. Choosing does not
    // select: the current format is still 0 afterwards.
    EXPECT_EQ(ChoosePixelFormat(dc, &first), 1);
    EXPECT_EQ(ChoosePixelFormat(dc, &second), 2);
    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_TRUE(SetPixelFormat(dc, 1, &first));
    // With two formats stored, 3 is one past the end and 0 lies before the first. A refused call
    // leaves format 1 in force.
    for (int bad : {3, 0})
        EXPECT_FALSE(SetPixelFormat(dc, bad, &first)) << bad;
    EXPECT_EQ(GetPixelFormat(dc), 1);
    // The OpenGL binding's formats are negative; nothing here describes them.
    EXPECT_TRUE(SetPixelFormat(dc, -3, nullptr));
    EXPECT_EQ(GetPixelFormat(dc), -3);
    PIXELFORMATDESCRIPTOR none{};
    EXPECT_EQ(DescribePixelFormat(dc, -3, sizeof(none), &none), 0);
    EXPECT_TRUE(SetPixelFormat(dc, 1, &first));

    PIXELFORMATDESCRIPTOR out{};
    // The return value is the number of stored formats, not the index asked for, as the later
    // calls for format 1 show by also giving 2.
    EXPECT_EQ(DescribePixelFormat(dc, 2, sizeof(out), &out), 2);
    EXPECT_EQ(std::memcmp(&out, &second, sizeof(out)), 0);
    // A short buffer gets only its own bytes, with the size field set to the size.
    PIXELFORMATDESCRIPTOR partial;
    std::memset(&partial, 0xEE, sizeof(partial));
    // Nine bytes cover nSize (2), nVersion (2), dwFlags (4) and iPixelType (1). cColorBits is the
    // tenth byte and keeps its 0xEE.
    EXPECT_EQ(DescribePixelFormat(dc, 1, 9, &partial), 2);
    EXPECT_EQ(partial.nSize, 9);
    EXPECT_EQ(partial.dwFlags, first.dwFlags);
    EXPECT_EQ(partial.cColorBits, 0xEE);
    // No buffer and size 0 simply ask for the count.
    EXPECT_EQ(DescribePixelFormat(dc, 1, 0, nullptr), 2);
    for (int bad : {0, 3})
        EXPECT_EQ(DescribePixelFormat(dc, bad, sizeof(out), &out), 0) << bad;
    ReleaseDC(mWindow, dc);
}

TEST_F(DeviceContextTest, NullArgumentsGiveZero) {
    const PIXELFORMATDESCRIPTOR pfd = Descriptor(32, 24);
    PIXELFORMATDESCRIPTOR out{};
    HDC dc = GetDC(mWindow);
    EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
    EXPECT_FALSE(SetPixelFormat(nullptr, 1, &pfd));
    EXPECT_EQ(GetPixelFormat(nullptr), 0);
    EXPECT_EQ(DescribePixelFormat(nullptr, 1, sizeof(out), &out), 0);
    EXPECT_EQ(ReleaseDC(mWindow, nullptr), 0);
    EXPECT_EQ(GetStockObject(0), nullptr);
    EXPECT_FALSE(SwapBuffers(nullptr));
    EXPECT_FALSE(SwapBuffers(dc));  // no SDL window
    ReleaseDC(mWindow, dc);
}

TEST_F(DeviceContextTest, WindowKeepsItsContextUntilDestroyed) {
    HDC dc = GetDC(mWindow);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(mWindow), dc);
    EXPECT_EQ(ReleaseDC(mWindow, dc), 1);
    EXPECT_EQ(ReleaseDC(mWindow, dc), 1);
    // Still held by the window (a freed context would trip the sanitizers here).
    EXPECT_EQ(mWindow->GetDC(), dc);
    EXPECT_EQ(HDC_Mac::FromHDC(dc)->GetWindow(), mWindow);
    EXPECT_EQ(GetDC(mWindow), dc);

    // Destroyed while a caller still holds it: the context outlives the
    // window and forgets it.
    ReleaseWindowDC(mWindow);
    EXPECT_EQ(mWindow->GetDC(), nullptr);
    EXPECT_EQ(HDC_Mac::FromHDC(dc)->GetWindow(), nullptr);
    EXPECT_FALSE(SwapBuffers(dc));
    // Gives back the reference from the last GetDC; no window is named, as the context has none
    // any more.
    ReleaseDC(nullptr, dc);
}

TEST(DeviceContext, ScreenContextForNullOrUnknownWindows) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // An address that was never registered as a window. Nothing is there to read, so GetDC may
    // compare it but not follow it.
    HWND unlisted = reinterpret_cast<HWND>(uintptr_t{0x1000});
    EXPECT_EQ(GetDC(unlisted), screen);
    EXPECT_EQ(HDC_Mac::FromHDC(screen)->GetWindow(), nullptr);
    ReleaseDC(nullptr, screen);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetDC(nullptr), screen);  // the process keeps its own reference
    ReleaseDC(nullptr, screen);
}

TEST(DeviceContext, DefaultBitmapDescribesTheDesktop) {
    HDC dc = GetDC(nullptr);
    HBITMAP_Mac* bitmap = HDC_Mac::FromHDC(dc)->GetSelectedBitmap();
    ASSERT_NE(bitmap, nullptr);
    SDL_Rect desktop{};
    PVXGetDesktopBounds(&desktop);
    const BITMAPINFOHEADER& header = bitmap->GetHeader();
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, desktop.w);
    // A negative height means rows run from the top down. GetObjectA reports the height as
    // positive further on.
    EXPECT_EQ(header.biHeight, -desktop.h);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(bitmap->GetStride(), desktop.w * 4);
    EXPECT_FALSE(bitmap->HasPixels());
    EXPECT_EQ(bitmap->GetSelectionCount(), 1);

    BITMAP info{};
    EXPECT_EQ(bitmap->GetObjectA(sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, desktop.w);
    EXPECT_EQ(info.bmHeight, desktop.h);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // Four bytes cannot hold a BITMAP, so nothing is reported.
    EXPECT_EQ(bitmap->GetObjectW(4, &info), 0);

    // Selected already, and the other context is built: both refuse.
    HWND_Mac window(nullptr, nullptr, false);
    HDC other = GetDC(&window);
    EXPECT_EQ(bitmap->SelectObject(HDC_Mac::FromHDC(other)), 0);
    EXPECT_EQ(bitmap->UnselectObject(HDC_Mac::FromHDC(other)), 0);
    ReleaseDC(&window, other);
    // The window is a local object, so its context must be let go before the scope ends.
    ReleaseWindowDC(&window);
    ReleaseDC(nullptr, dc);
}

TEST(DeviceContext, RowStrideRoundsToFourBytes) {
    // A row is padded to whole 32-bit units: 33 one-bit pixels need 64 bits, or 8 bytes, and 3
    // pixels of 24 bits need 72 bits, padded to 96, or 12 bytes. A zero or negative width gives 0.
    struct Case {
        LONG width;
        WORD bits;
        int stride;
    } cases[] = {{1, 1, 4}, {33, 1, 8}, {5, 8, 8}, {3, 24, 12}, {640, 32, 2560}, {0, 32, 0}, {-4, 32, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HBITMAP_Mac::RowStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
}

}  // namespace
