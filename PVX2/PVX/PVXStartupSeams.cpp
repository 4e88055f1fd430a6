#include "PVXStartupSeams.h"

#include "MacPortUtils.h"
#include "PVXGPUProbe.h"
#include "PVXMain.h"
#include "PVXSDL.h"
#include "WinEventTranslation.h"
#include "PVXPrefs.h"
#include "WinReg_Mac.h"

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
    MSG_Mac::Init();
}

void InitGameControllers() {}

void ShutdownGameControllers() {}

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
