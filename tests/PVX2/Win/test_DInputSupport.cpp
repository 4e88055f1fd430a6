/*
 * Brings SDL up and down for the device tests, makes the 8-bit factory and works a virtual
 * controller. StartSDL has to run before a VirtualPad is made. Input is set on the raw joystick
 * and reaches the device under test through SDL.
 */
#include "test_DInputSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KeyMap.h"

namespace dinputtest {

void StartSDL() {
    // Set before SDL_Init, which reads the driver name; the 1 replaces a value already in the
    // environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    PVX::KeyMap::BuildScanMaps();
}

void StopSDL() {
    SDL_Quit();
}

VirtualPad::VirtualPad(const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each button, all set; for the six axes the same sum gives 63.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = name;
    mIndex = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(mIndex, 0) << SDL_GetError();
    // Kept open so the values set below have a joystick to land on.
    mJoystick = SDL_JoystickOpen(mIndex);
    EXPECT_NE(mJoystick, nullptr) << SDL_GetError();
    // Triggers at rest: the bottom of the raw range.
    SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
}

VirtualPad::~VirtualPad() {
    if (mJoystick != nullptr)
        SDL_JoystickClose(mJoystick);
    SDL_JoystickDetachVirtual(mIndex);
}

void VirtualPad::SetButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(mJoystick, button, down ? 1 : 0);
    // Virtual values reach SDL's joystick state in an update, so a read straight afterwards sees
    // the change.
    SDL_JoystickUpdate();
}

void VirtualPad::SetAxis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(mJoystick, axis, value);
    SDL_JoystickUpdate();
}

LPDIRECTINPUT8A MakeFactory() {
    LPVOID out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
    return static_cast<LPDIRECTINPUT8A>(out);
}

}  // namespace dinputtest
