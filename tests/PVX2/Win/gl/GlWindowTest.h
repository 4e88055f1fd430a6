#pragma once
// Shared by the tests that need a display (Xvfb): a real window of a
// registered class and an OpenGL context. Include after the other Windows
// headers: SDL_opengl.h must follow the Windows types, which define
// APIENTRY unguarded.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PVXSDL.h"
#include "WinMsgClasses.h"
#include "WinMsgWndProc.h"

#include <SDL2/SDL_opengl.h>

template <class T>
T Gl(const char* name) {
    return reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Brings SDL up on the real video driver and registers the window class
// className (default window procedure) for the test's windows.
class GlWindowTest : public ::testing::Test {
protected:
    explicit GlWindowTest(const char* className) : mClassName(className) {}

    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        unsetenv("SDL_VIDEODRIVER");
        PVX::SDL::Init();
        SDL_GL_LoadLibrary(nullptr);  // held, as SDL stays up for the run
        WNDCLASSEXA cls{};
        cls.lpfnWndProc = DefWindowProcA;
        cls.lpszClassName = mClassName;
        RegisterClassExA(&cls);
    }

    const char* mClassName;
};
