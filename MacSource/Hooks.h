#pragma once
// The program's start-up hooks.
#include "PVXAppHooks.h"

class Hooks : public PVX::AppHooks {
public:
    // Turns the OpenGL core profile off; adds no arguments.
    void BeforeWinMain(std::string& extra) override;
    // Flags a game controller being added or removed for the input system;
    // keeps every event.
    bool PreProcessEvent(SDL_Event& event) override;
};
