#pragma once
// Process limits and the display's PCI identity, from the system.
#include <cstddef>
#include <string>

#include "PVXWinTypes.h"

// The open-file limits: 1 on success, else both 0 and 0. An unlimited value
// is reported as SIZE_MAX.
int GetOSXOpenFileLimits(size_t* current, size_t* maximum);
// Sets the current open-file limit to min(limit, 10240), keeping the
// maximum; 1 on success, 0 when the system refuses.
int SetOSXOpenFileLimit(size_t limit);

struct PCIDisplayInfo {
    DWORD deviceId;
    DWORD vendorId;
    DWORD revisionId;
    DWORD subsystemId;
    char model[64];  // the system gives no model name here: left empty
};

constexpr int kPCIDisplayInfoError = static_cast<int>(0xE00002BC);

// The PCI identity of the boot display controller (display 0 and any other
// id alike): 0 on success, kPCIDisplayInfoError for a null record or when
// no display controller with vendor and device ids is found.
int GetPCIDisplayInfo(unsigned displayId, PCIDisplayInfo* record);

namespace PVX {

// The folder standing for /sys (tests point it at a fixture tree); an empty
// string restores the real one.
void SetSysfsRoot(const std::string& root);

}  // namespace PVX
