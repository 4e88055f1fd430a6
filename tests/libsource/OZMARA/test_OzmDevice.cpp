/*
 * Drives the render device through mode selection, shared use, a start that gets no context, gamma
 * and the head light, without touching a real display. Two fake functions replace the display-mode
 * source: one serves the modes in sModes, the other logs in sChanges which switches were asked
 * for. The fixture installs them before each test and removes them only after the devices are
 * destroyed, because the source, the device and its use count are shared by the whole process. The
 * head light test stands apart and swaps the table of GL functions instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "COzmInternalGL.h"
#include "HWND_Mac.h"
#include "MacWGL.h"
#include "OzmAntiAliasing.h"
#include "OzmBackEnd.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmScene.h"
#include "WinDeviceContext.h"

namespace {

// Serves for listed modes, requests and expected results alike. In a request, a refresh of 0
// accepts any rate.
struct Mode {
    unsigned width, height, bits, refresh;
};

// A fixed display-mode list and the switches asked of it.
std::vector<Mode> sModes;
std::vector<int> sChanges;  // the mode's width, or 0 for the desktop

// A zero return past the last index ends the caller's enumeration, so an empty list means no modes
// at all. Naming a device fails too, since only the default display is served.
BOOL FakeEnum(LPCSTR device, DWORD index, DEVMODEA* mode) {
    if (device != nullptr || index >= sModes.size())
        return 0;
    mode->dmPelsWidth = sModes[index].width;
    mode->dmPelsHeight = sModes[index].height;
    mode->dmBitsPerPel = sModes[index].bits;
    mode->dmDisplayFrequency = sModes[index].refresh;
    return 1;
}

// Only a full-screen request with a mode logs its width; everything else counts as a return to the
// desktop. Zero is the Win32 answer for success.
LONG FakeChange(DEVMODEA* mode, DWORD flags) {
    sChanges.push_back(mode != nullptr && flags == CDS_FULLSCREEN ? static_cast<int>(mode->dmPelsWidth) : 0);
    return 0;
}

// The device code is given the address of this table, so it has static lifetime. The enumerator
// comes first, then the switch.
const OzmDisplayModeSource kFakeModes = {FakeEnum, FakeChange};

class OzmDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        sModes.clear();
        sChanges.clear();
        COzmInternal::SetDisplayModeSource(&kFakeModes);
    }
    void TearDown() override {
        // Each call gives up one use, so the loop also clears up after a test that stopped early
        // with several uses open. The fake source is still installed here, so a switch made during
        // destruction cannot reach the display.
        while (COzmInternal::OzmaraInstance != nullptr)
            DestroyCOzmara();
        COzmInternal::SetDisplayModeSource(nullptr);
        g_nAliasingMode = 0;
        g_nOldAliasingMode = -1;
    }
};

TEST_F(OzmDeviceTest, GetValidModeRoundsDownToTheListedModes) {
    struct Case {
        const char* what;
        std::vector<Mode> modes;
        Mode request;
        bool adjust;
        bool answer;
        Mode result;
    };
    // The order matters: the largest fitting mode is followed by one that is wider but less tall,
    // so taking the last or the widest mode would fail.
    const std::vector<Mode> standard = {{1024, 768, 32, 60}, {1280, 1024, 32, 60}, {1600, 900, 32, 60}};
    // Without adjustment only an exact listing is accepted. With it, a rate of 0 picks the highest
    // one, 85, although 75 is listed after it, while a request for 75 rules out 85 and falls back
    // to 60.
    const Case cases[] = {
        // 1600 x 900 is less tall than the best so far.
        {"largest fitting", standard, {2560, 1600, 32, 0}, true, true, {1280, 1024, 32, 60}},
        {"not listed", standard, {2560, 1600, 32, 0}, false, false, {2560, 1600, 32, 0}},
        {"exact", standard, {1280, 1024, 32, 60}, false, true, {1280, 1024, 32, 60}},
        {"refresh differs", standard, {1280, 1024, 32, 75}, false, false, {1280, 1024, 32, 75}},
        {"refresh 0 takes any rate",
         {{800, 600, 32, 60}, {800, 600, 32, 85}, {800, 600, 32, 75}},
         {800, 600, 32, 0},
         true,
         true,
         {800, 600, 32, 85}},
        {"refresh caps the rate",
         {{800, 600, 32, 60}, {800, 600, 32, 85}},
         {800, 600, 32, 75},
         true,
         true,
         {800, 600, 32, 60}},
        {"no candidate", standard, {640, 480, 32, 0}, true, false, {640, 480, 32, 0}},
        {"no modes", {}, {640, 480, 32, 0}, true, false, {640, 480, 32, 0}},
    };
    COzmara* device = NewCOzmara();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sModes = c.modes;
        // GetValidMode writes its answer through these pointers, so each case works on copies.
        // When it answers false, the values must still equal the request.
        unsigned width = c.request.width, height = c.request.height, refresh = c.request.refresh;
        unsigned char bits = static_cast<unsigned char>(c.request.bits);
        EXPECT_EQ(device->GetValidMode(&width, &height, &bits, &refresh, c.adjust), c.answer);
        EXPECT_EQ(width, c.result.width);
        EXPECT_EQ(height, c.result.height);
        EXPECT_EQ(bits, c.result.bits);
        EXPECT_EQ(refresh, c.result.refresh);
    }
}

TEST_F(OzmDeviceTest, OneSharedDeviceGoesWithItsLastUser) {
    COzmara* first = NewCOzmara();
    COzmara* second = NewCOzmara();
    EXPECT_EQ(first, second);
    // The second call adds a use and returns the same device; the first destroy lowers the count
    // to 1 and the second deletes the device.
    EXPECT_EQ(COzmInternal::OzmaraCount, 2);
    DestroyCOzmara();
    EXPECT_EQ(COzmInternal::OzmaraInstance, first);
    DestroyCOzmara();
    EXPECT_EQ(COzmInternal::OzmaraInstance, nullptr);
    DestroyCOzmara();  // no device: nothing
    EXPECT_EQ(COzmInternal::OzmaraCount, 0);
}

// A render window without an SDL window: everything up to the context runs,
// and the context cannot be made.
TEST_F(OzmDeviceTest, FailedFullScreenStartGivesTheDesktopBack) {
    // The request below has to match this entry exactly, or the start would end before the display
    // is switched and there would be nothing to give back.
    sModes = {{640, 480, 32, 60}};
    g_nAliasingMode = 4;
    HWND window = new HWND_Mac(nullptr, nullptr, false);
    g_hRenderWnd = window;
    COzmInternalGL* device = static_cast<COzmInternalGL*>(NewCOzmara());
    EXPECT_EQ(device->Initialize(nullptr, window, 640, 480, 32, 60, 1, 32, 32), 0);
    // 640 is the switch to full screen, and 0 is the return to the desktop once the context could
    // not be made.
    EXPECT_EQ(sChanges, (std::vector<int>{640, 0}));
    EXPECT_EQ(device->IsDisplayModeChanged(), 0);
    EXPECT_EQ(device->FullScreen(), 0);
    EXPECT_EQ(device->GetGLContext(), nullptr);
    EXPECT_EQ(COzmInternal::m_nHeadLightEnabled, -1);
    // Both formats were tried: the multisampled one asked 24 depth bits of
    // a 32-bit request, then the plain descriptor.
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixelFormat(dc), 1);
    EXPECT_EQ(MacWGLFormatAttribute(dc, -3, WGL_DEPTH_BITS_ARB), 24);
    EXPECT_EQ(MacWGLFormatAttribute(dc, -3, WGL_SAMPLES_ARB), 4);
    EXPECT_EQ(MacWGLFormatAttribute(dc, -3, WGL_COLOR_BITS_ARB), 32);
    // The mode that was tried is remembered even though the start failed.
    EXPECT_EQ(g_nOldAliasingMode, 4);
    ReleaseDC(window, dc);

    // A windowed start switches nothing; a mode that is not listed neither.
    sChanges.clear();
    // Full screen is asked for, but 640 x 480 is listed at 60 and not at 75, so the start fails
    // before any switch.
    EXPECT_EQ(device->Initialize(nullptr, window, 640, 480, 32, 75, 1, 32, 32), 0);
    EXPECT_EQ(device->Initialize(nullptr, window, 640, 480, 32, 60, 0, 32, 32), 0);
    EXPECT_TRUE(sChanges.empty());
    // The device's shut-down destroys the render window.
    device->ShutDown(0, 1);
    EXPECT_EQ(g_hRenderWnd, nullptr);
}

TEST_F(OzmDeviceTest, GammaIsRememberedUnlessTemporaryAndReshapeNeedsAContext) {
    COzmInternalGL* device = static_cast<COzmInternalGL*>(NewCOzmara());
    // The flag 1 makes the change temporary: the exponent in force becomes 1.8 while the device
    // still remembers 1.0.
    EXPECT_EQ(device->ResetGammaRamp(1.8f, 1), 1);  // the screen's device context
    EXPECT_FLOAT_EQ(g_fGammaExponent, 1.8f);
    EXPECT_FLOAT_EQ(device->GetGamma(), 1.0f);
    EXPECT_EQ(device->ResetGammaRamp(2.2f, 0), 1);
    EXPECT_FLOAT_EQ(device->GetGamma(), 2.2f);
    // The desktop gets an exponent of 1.0, but the remembered 2.2 is kept, so the next call can
    // put it back.
    device->RestoreDesktopDisplayMode();
    EXPECT_FLOAT_EQ(g_fGammaExponent, 1.0f);
    device->RestoreOzmaraDisplayMode();
    EXPECT_FLOAT_EQ(g_fGammaExponent, 2.2f);
    EXPECT_TRUE(sChanges.empty());  // no display mode was switched

    const unsigned width = g_nScreenWidth;
    // Without a context neither the device's width nor the global screen width may change.
    device->Reshape(320, 200);
    EXPECT_EQ(device->GetWidth(), 0);
    EXPECT_EQ(g_nScreenWidth, width);
    device->MakeCurrentGLContext(nullptr, nullptr);
    EXPECT_EQ(OzmMakeCurrent(), 1);
    EXPECT_FLOAT_EQ(memoryfree, 0.0f);  // the platform reports no sizes
    DestroyCOzmara();
    // The fixture does not reset the exponent, so the test puts it back itself.
    g_fGammaExponent = 1.0f;
}

std::vector<int> sLightCalls;  // +light enabled, -light disabled

TEST(OzmHeadLightTest, SwitchCallsGlOnlyWhenItsStateChanges) {
    const OzmGlApi saved = g_OzmGl;
    // Every entry starts out null, so if the switch called any GL function besides the two set
    // below, the test would crash.
    g_OzmGl = OzmGlApi{};
    g_OzmGl.Enable = [](unsigned cap) { sLightCalls.push_back(static_cast<int>(cap)); };
    g_OzmGl.Disable = [](unsigned cap) { sLightCalls.push_back(-static_cast<int>(cap)); };
    const int light = static_cast<int>(kOzmGlLight0);
    COzmInternal::m_nHeadLightEnabled = -1;  // undetermined, as after a device start
    // From the undetermined state the first call must reach GL; the second finds the light already
    // off and does not.
    OzmDisableHeadLight();
    OzmDisableHeadLight();
    // The return value is the state before the call: 0 for off, 1 for on, and -1 for undetermined
    // further down. Five calls therefore make three GL calls.
    EXPECT_EQ(OzmEnableHeadLight(), 0);
    EXPECT_EQ(OzmEnableHeadLight(), 1);
    COzmInternal::m_nHeadLightEnabled = -1;
    EXPECT_EQ(OzmEnableHeadLight(), -1);
    EXPECT_EQ(sLightCalls, (std::vector<int>{-light, light, light}));
    g_OzmGl = saved;
}

}  // namespace
