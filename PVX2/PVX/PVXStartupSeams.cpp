#include "PVXStartupSeams.h"

#include "MacPortUtils.h"

namespace PVX {
namespace Seams {

void ChoosePreferenceDomain() {}

void StartSDL() {}

void StopSDL() {}

void RaiseOpenFileLimit() {
    size_t current = 0, maximum = 0;
    if (GetOSXOpenFileLimits(&current, &maximum) && maximum > current)
        SetOSXOpenFileLimit(maximum);  // at most 10240; a refusal leaves the limit as it was
}

void InitEventTranslation() {}

void InitGameControllers() {}

void ShutdownGameControllers() {}

void TriggerGpuSwitch() {}

void PumpEvents() {}

void CloseRegistry() {}

void SetUseCoreProfile(bool) {}

}  // namespace Seams
}  // namespace PVX
