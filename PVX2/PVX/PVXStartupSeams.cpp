#include "PVXStartupSeams.h"

#include "DInput_Mac.h"
#include "MacPortUtils.h"
#include "PVXGPUProbe.h"
#include "PVXMain.h"
#include "PVXSDL.h"
#include "PVXUITasks.h"
#include "WinEventTranslation.h"
#include "PVXPrefs.h"
#include "SDL_sysjoystick.h"
#include "WinReg_Mac.h"
#include "XInput_Mac.h"

#include <cstdio>
#include <string>

namespace PVX {
namespace Seams {

void ChoosePreferenceDomain() {
    // A child application reads its launcher's defaults.
    std::string parent = GetParentAppBundleId();
    if (!parent.empty())
        SetPrefsAppId(parent);
}

void StartSDL() {
    PVX::SDL::Init();
}

void StopSDL() {
    PVX::SDL::Quit();
}

void RaiseOpenFileLimit() {
    size_t current = 0, maximum = 0;
    if (GetOSXOpenFileLimits(&current, &maximum) && maximum > current)
        SetOSXOpenFileLimit(maximum);  // at most 10240; a refusal leaves the limit as it was
}

void InitEventTranslation() {
    MSG_Mac::SetQuitHandler([](int code) { PVX::Exit(code, false); });
    PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, MSG_Mac::ProcessEvent);
    PVX::SDL::SetEventHandler(PVX::SDL::kStageDirectInput, DInputMac_ProcessEvent);
    MSG_Mac::Init();
}

void InitGameControllers() {
    // PVX_PAD_DRIVER=usb: our USB pad driver takes the pads and presents them
    // to SDL; otherwise SDL's own joystick support serves them.
    if (PadJoystick_UsbDriverRequested() && SDL_SYS_JoystickInit() < 0)
        std::fprintf(stderr, "USB pad driver not started: %s\n", SDL_GetError());
    PVX::XInput::Init();
    PVX::SDL::SetEventHandler(PVX::SDL::kStageGameControllers, [](SDL_Event& event) {
        if (!PadJoystick_ProcessEvent(event))
            PVX::XInput::ProcessEvent(event);
    });
}

void ShutdownGameControllers() {
    PVX::SDL::SetEventHandler(PVX::SDL::kStageGameControllers, nullptr);
    PVX::XInput::Quit();
    PVX::Internal::CallOnUIThread([] { SDL_SYS_JoystickQuit(); });
}

void TriggerGpuSwitch() {
    PVX_TriggerGPUSwitch();
}

void PumpEvents() {
    PVX::SDL::ProcessEvents();
}

void CloseRegistry() {
    CloseMacRegistry();
}

void SetUseCoreProfile(bool on) {
    PVX::SDL::SetUseCoreProfile(on);
}

}  // namespace Seams
}  // namespace PVX
