#include "PVXStartupSeams.h"

#include "MacPortUtils.h"
#include "PVXGPUProbe.h"
#include "PVXSDL.h"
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

void InitEventTranslation() {}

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
