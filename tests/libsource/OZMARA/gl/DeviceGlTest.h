/*
 * Gives each GL test a device running on a real window, plus helpers that look GL functions up by
 * name. SetUp only registers the window class; a test calls Start itself, so it can change globals
 * such as g_nAliasingMode first. Start creates the device, then the window, then initializes the
 * one on the other, and TearDown removes both.
 */
#pragma once
// A render window on the real display (Xvfb) and the device started on it
// the way the client starts it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "COzmInternalGL.h"
#include "MacWGL.h"
#include "OzmAntiAliasing.h"
#include "OzmGlobals.h"
#include "PVXSDL.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

#include <SDL2/SDL_opengl.h>

template <class T>
T GlEntry(const char* name) {
    return reinterpret_cast<T>(wglGetProcAddress(name));
}

inline GLint GlInteger(GLenum what) {
    // Stays -1 if GL rejects the query. There is room for one value only, so GL_VIEWPORT, which
    // returns four, must not be asked here.
    GLint value = -1;
    GlEntry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv")(what, &value);
    return value;
}

class DeviceGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        unsetenv("SDL_VIDEODRIVER");
        PVX::SDL::Init();
        WNDCLASSEXA cls{};
        cls.lpfnWndProc = DefWindowProcA;
        cls.lpszClassName = "DeviceGlWindow";
        RegisterClassExA(&cls);
    }
    void TearDown() override {
        // The device goes before the window it was initialized on.
        while (COzmInternal::OzmaraInstance != nullptr)
            DestroyCOzmara();
        if (g_hRenderWnd != nullptr) {
            DestroyWindow(g_hRenderWnd);
            g_hRenderWnd = nullptr;
        }
        g_nAliasingMode = 0;
        g_nOldAliasingMode = -1;
        PVX::SDL::SetWindowSamples(0);
    }

    // A new render window made with the anti-aliasing mode's samples, as
    // the shell makes it.
    HWND MakeRenderWindow(int width = 640, int height = 480) {
        // Must come before CreateWindowExA, since the samples are chosen as the window is made.
        PVX::SDL::SetWindowSamples(g_nAliasingMode);
        g_hRenderWnd = CreateWindowExA(0, "DeviceGlWindow", "Device", 0, 0, 0, width, height, nullptr,
                                       nullptr, nullptr, nullptr);
        return g_hRenderWnd;
    }

    COzmInternalGL* Start(int fullScreen = 0) {
        COzmInternalGL* device = static_cast<COzmInternalGL*>(NewCOzmara());
        if (MakeRenderWindow() == nullptr)
            return nullptr;
        if (!device->Initialize(nullptr, g_hRenderWnd, 640, 480, 32, 60, fullScreen, 32, 32))
            return nullptr;
        return device;
    }
};
