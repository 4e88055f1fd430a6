#pragma once
// SDL started for the DirectInput-style device tests, and SDL virtual game
// controllers they drive.
#include <SDL2/SDL.h>

#include "DInput_Mac.h"

namespace dinputtest {

// Offscreen video, game controllers and events; the key maps built.
void StartSDL();
void StopSDL();

// A virtual pad SDL treats as a game controller with every standard button
// and axis. Detached on destruction.
class VirtualPad {
public:
    explicit VirtualPad(const char* name = "Test Pad");
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    int Index() const { return mIndex; }
    void SetButton(SDL_GameControllerButton button, bool down);
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value);

private:
    int mIndex = -1;
    SDL_Joystick* mJoystick = nullptr;
};

// A factory of the 8-bit width; released by the caller.
LPDIRECTINPUT8A MakeFactory();

}  // namespace dinputtest
