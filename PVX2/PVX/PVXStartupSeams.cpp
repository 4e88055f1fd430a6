#include "PVXStartupSeams.h"

#include <sys/resource.h>

namespace PVX {
namespace Seams {

void ChoosePreferenceDomain() {}

void StartSDL() {}

void StopSDL() {}

void RaiseOpenFileLimit() {
    const rlim_t kMaxOpenFiles = 10240;
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    rlim_t wanted = limit.rlim_max < kMaxOpenFiles ? limit.rlim_max : kMaxOpenFiles;
    if (wanted > limit.rlim_cur) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);  // a failure leaves the limit as it was
    }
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
