/*
 * Checks how pixel format requests turn into format numbers on a device context, and how contexts
 * and p-buffers answer good and null arguments. The fixture gives each test a new window and
 * device context, so numbering starts afresh. Two fixed formats hold -1 and -2, and window
 * requests are appended from -3 downwards. Tests that rely on a number therefore depend on the
 * order of their own requests.
 */
#include <gtest/gtest.h>

#include "HWND_Mac.h"
#include "MacWGL.h"
#include "WinDeviceContext.h"

namespace {

// A registered window without an SDL window: the format bookkeeping needs
// no display.
class MacWGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWindow = new HWND_Mac(nullptr, nullptr, false);
        mDC = GetDC(mWindow);
    }
    // The device context is given back before the window it came from is deleted.
    void TearDown() override {
        ReleaseDC(mWindow, mDC);
        ReleaseWindowDC(mWindow);
        delete mWindow;
    }

    // The number a request names, with the count reported.
    int Choose(const int* attributes, UINT* count = nullptr) {
        // No test expects 99, so a call that leaves the output unwritten shows up in the caller's
        // comparison.
        int format = 99;
        UINT reported = 0;
        EXPECT_EQ(wglChoosePixelFormatARB(mDC, attributes, nullptr, 1, &format, &reported), 1);
        EXPECT_EQ(reported, 1u);
        if (count != nullptr)
            *count = reported;
        return format;
    }

    HWND mWindow = nullptr;
    HDC mDC = nullptr;
};

// Attribute and value pairs, ended by a zero attribute.
const int kWindowRequest[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_DEPTH_BITS_ARB, 24, WGL_STENCIL_BITS_ARB, 8,
                              WGL_SAMPLES_ARB, 4, 0, 0};

TEST_F(MacWGLTest, WindowRequestsAppendAndPBufferRequestsNameTheFixedFormats) {
    EXPECT_EQ(Choose(kWindowRequest), -3);
    EXPECT_EQ(Choose(kWindowRequest), -4);  // equal requests append again
    // The two fixed formats plus the two requests just appended.
    EXPECT_EQ(MacWGLFormatCount(mDC), 4);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -3, WGL_SAMPLES_ARB), 4);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -4, WGL_DEPTH_BITS_ARB), 24);

    struct PBufferCase {
        const char* what;
        int rgba;
        int depth;
        int number;
    };
    // RGBA is decisive when both bindings are asked for, giving -1, and a request for neither gets
    // 0, which names no format.
    const PBufferCase cases[] = {
        {"rgba", 1, 0, -1}, {"depth", 0, 1, -2}, {"both", 1, 1, -1}, {"neither", 0, 0, 0}};
    for (const PBufferCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int request[] = {WGL_DRAW_TO_PBUFFER_ARB,      1,       WGL_BIND_TO_TEXTURE_RGBA_ARB, c.rgba,
                               WGL_BIND_TO_TEXTURE_DEPTH_NV, c.depth, 0,                            0};
        EXPECT_EQ(Choose(request), c.number);
    }
    EXPECT_EQ(MacWGLFormatCount(mDC), 4);  // p-buffer requests add nothing
    // The fixed formats as listed.
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -1, WGL_BIND_TO_TEXTURE_RGBA_ARB), 1);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -1, WGL_COLOR_BITS_ARB), 32);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -2, WGL_BIND_TO_TEXTURE_DEPTH_NV), 1);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -2, WGL_DEPTH_BITS_ARB), 24);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -2, WGL_STENCIL_BITS_ARB), 8);
    // With four formats the list ends at -4, so -5 is past its end and reads as 0 instead of
    // failing.
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -5, WGL_DEPTH_BITS_ARB), 0);

    // The negative number is what the device sets on the device context.
    EXPECT_TRUE(SetPixelFormat(mDC, -3, nullptr));
    EXPECT_EQ(GetPixelFormat(mDC), -3);
}

TEST_F(MacWGLTest, RepeatedAttributeKeepsItsLastValueAndOutputsAreOptional) {
    // The sample count comes twice around the depth: the later 16 must replace the 4 without
    // disturbing the depth between them.
    const int request[] = {WGL_SAMPLES_ARB, 4, WGL_DEPTH_BITS_ARB, 16, WGL_SAMPLES_ARB, 16, 0, 0};
    // No formats array and no count: only the list changes.
    EXPECT_EQ(wglChoosePixelFormatARB(mDC, request, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -3, WGL_SAMPLES_ARB), 16);
    EXPECT_EQ(MacWGLFormatAttribute(mDC, -3, WGL_DEPTH_BITS_ARB), 16);
    // A formats array of no room is left alone.
    int format = 7;
    // The room is given as 0 here, so the value 7 must survive even though the call succeeds.
    EXPECT_EQ(wglChoosePixelFormatARB(mDC, request, nullptr, 0, &format, nullptr), 1);
    EXPECT_EQ(format, 7);
}

TEST_F(MacWGLTest, NullHandlesAndListsFailCleanly) {
    EXPECT_EQ(wglChoosePixelFormatARB(mDC, nullptr, nullptr, 1, nullptr, nullptr), 0);
    EXPECT_EQ(MacWGLFormatCount(mDC), 2);  // the fixed formats are there even so
    EXPECT_EQ(wglChoosePixelFormatARB(nullptr, kWindowRequest, nullptr, 1, nullptr, nullptr), 0);
    EXPECT_EQ(wglDeleteContext(nullptr), 0);
    EXPECT_EQ(wglDestroyPBufferARB(nullptr), 0);
    // Unlike the calls around it, binding a null p-buffer reports 1.
    EXPECT_EQ(wglBindTexImageARB(nullptr, 0), 1);
    EXPECT_EQ(wglGetPBufferDCARB(nullptr), nullptr);
    EXPECT_EQ(wglReleasePBufferDCARB(nullptr, nullptr), 0);
    EXPECT_FALSE(wglShareLists(nullptr, nullptr));
    EXPECT_EQ(wglCreateContext(nullptr), nullptr);
    // No SDL window: no context, and nothing becomes current.
    EXPECT_EQ(wglCreateContext(mDC), nullptr);
    // A context without a device context is refused, while the two nulls on the next line are a
    // valid way to have nothing current.
    EXPECT_EQ(wglMakeCurrent(nullptr, reinterpret_cast<HGLRC>(&mDC)), 0);
    EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), 1);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(wglMakeContextCurrentARB(nullptr, nullptr, nullptr), 1);
}

TEST_F(MacWGLTest, PBufferTakesTheListAndItsFormatOnItsOwnDeviceContext) {
    // Puts a third format on the window's list, so that the p-buffer's list can be told from one
    // that holds just the fixed formats.
    EXPECT_EQ(Choose(kWindowRequest), -3);
    const int rgba[] = {WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1, 0, 0};
    // An RGBA p-buffer request yields the fixed format -1, which the p-buffer's own device context
    // must report below.
    const int format = Choose(rgba);
    // A null attribute list reads as empty.
    for (const int* attributes : {static_cast<const int*>(nullptr), rgba}) {
        HPBUFFERARB pbuffer = wglCreatePBufferARB(mDC, format, 64, 32, attributes);
        ASSERT_NE(pbuffer, nullptr);
        HDC own = wglGetPBufferDCARB(pbuffer);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, mDC);
        EXPECT_EQ(GetPixelFormat(own), -1);
        // Two fixed formats plus the window request; the next check finds that request's 4 samples
        // under the same number, -3.
        EXPECT_EQ(MacWGLFormatCount(own), 3);
        EXPECT_EQ(MacWGLFormatAttribute(own, -3, WGL_SAMPLES_ARB), 4);
        EXPECT_EQ(HDC_Mac::FromHDC(own)->GetWindow(), mWindow);
        EXPECT_EQ(wglReleasePBufferDCARB(pbuffer, nullptr), 1);
        // After the release the p-buffer no longer hands out a device context, yet it must still
        // be destroyed separately.
        EXPECT_EQ(wglGetPBufferDCARB(pbuffer), nullptr);
        EXPECT_EQ(wglReleasePBufferDCARB(pbuffer, nullptr), 0);  // already released
        EXPECT_EQ(wglDestroyPBufferARB(pbuffer), 1);
    }
    EXPECT_EQ(wglCreatePBufferARB(nullptr, format, 64, 32, rgba), nullptr);
}

}  // namespace
