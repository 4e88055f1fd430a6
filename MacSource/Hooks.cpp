/*
 * Supplies the runtime's two callbacks: one sets the OpenGL profile, the other watches for
 * controller changes through a global flag.
 */
#include "Hooks.h"

#include <SDL_events.h>

#include "PVXRuntime.h"
#include "PVXStartupSeams.h"

void Hooks::BeforeWinMain(std::string&) {
    PVX::Seams::SetUseCoreProfile(false);
}

bool Hooks::PreProcessEvent(SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED)
        gResetController_Mac = 1;
    return true;
}
