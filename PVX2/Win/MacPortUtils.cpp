/*
 * Wraps the process's open-file limit and looks up the display controller's PCI ids in small text
 * files under a sysfs tree. A lookup lists the cards, filters them by PCI class and reads their
 * ids, with nothing cached between calls. The tree's root is the shared state: it is guarded by a
 * mutex and copied out, so a new root takes effect at the next lookup.
 */
#include "MacPortUtils.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kMaxOpenFiles = 10240;

std::mutex g_sysfsLock;
std::string g_sysfsRoot = "/sys";

size_t FromRlim(rlim_t value) {
    return value == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(value);
}

std::string SysfsRoot() {
    std::lock_guard<std::mutex> lock(g_sysfsLock);
    return g_sysfsRoot;
}

// The first line of a small attribute file, at most 63 bytes.
bool ReadAttribute(const std::filesystem::path& file, std::string& text) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[64];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    text.assign(buffer, n);
    // Without a newline find gives npos, and substr then keeps the whole text.
    text = text.substr(0, text.find('\n'));
    return true;
}

bool ReadHex(const std::filesystem::path& file, DWORD& value) {
    std::string text;
    if (!ReadAttribute(file, text) || text.empty()) {
        return false;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    // The whole line must be a number. Base 16 accepts a 0x prefix, so "0x10de" gives 0x10DE,
    // while "10de x" is refused. On failure value keeps what it held.
    if (end == text.c_str() || *end != 0 || parsed > UINT32_MAX) {
        return false;
    }
    value = static_cast<DWORD>(parsed);
    return true;
}

// The device folders of the display controllers ("cardN" entries whose PCI
// class is 0x03xxxx), the boot display first.
std::vector<std::filesystem::path> DisplayDevices() {
    std::vector<std::filesystem::path> boot;
    std::vector<std::filesystem::path> others;
    std::error_code ec;
    std::vector<std::filesystem::path> cards;
    // Passing ec makes a folder that cannot be opened an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(SysfsRoot() + "/class/drm", ec)) {
        const std::string name = entry.path().filename().string();
        // Accepts "card0" but not the connector entry "card0-HDMI-A-1" or a bare "card".
        if (name.size() > 4 && name.compare(0, 4, "card") == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos) {
            cards.push_back(entry.path() / "device");
        }
    }
    // Directory order is unspecified, so sorting makes the choice repeatable. The order is
    // textual: card10 comes before card2.
    std::sort(cards.begin(), cards.end());
    for (const auto& device : cards) {
        DWORD pciClass = 0;
        // The base class is the third byte: 0x030200 >> 16 is 3.
        if (!ReadHex(device / "class", pciClass) || ((pciClass >> 16) & 0xFF) != 3) {
            continue;
        }
        std::string bootFlag;
        (ReadAttribute(device / "boot_vga", bootFlag) && bootFlag == "1" ? boot : others).push_back(device);
    }
    boot.insert(boot.end(), others.begin(), others.end());
    return boot;
}

}  // namespace

int GetOSXOpenFileLimits(size_t* current, size_t* maximum) {
    rlimit limit{};
    const bool ok = getrlimit(RLIMIT_NOFILE, &limit) == 0;
    if (current != nullptr) {
        *current = ok ? FromRlim(limit.rlim_cur) : 0;
    }
    if (maximum != nullptr) {
        *maximum = ok ? FromRlim(limit.rlim_max) : 0;
    }
    return ok ? 1 : 0;
}

int SetOSXOpenFileLimit(size_t limit) {
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0) {
        return 0;
    }
    // Only the soft limit changes. The hard limit goes back as it was read, and setrlimit refuses
    // a soft limit above it.
    current.rlim_cur = static_cast<rlim_t>(std::min(limit, kMaxOpenFiles));
    return setrlimit(RLIMIT_NOFILE, &current) == 0 ? 1 : 0;
}

int GetPCIDisplayInfo(unsigned, PCIDisplayInfo* record) {
    if (record == nullptr) {
        return kPCIDisplayInfoError;
    }
    for (const auto& device : DisplayDevices()) {
        PCIDisplayInfo info{};
        // Both ids are required; a controller lacking either is passed over for the next one.
        if (!ReadHex(device / "vendor", info.vendorId) || !ReadHex(device / "device", info.deviceId)) {
            continue;
        }
        // These two are optional: a failed read leaves the 0 set by info's initialisation.
        ReadHex(device / "revision", info.revisionId);
        ReadHex(device / "subsystem_device", info.subsystemId);
        *record = info;
        return 0;
    }
    return kPCIDisplayInfoError;
}

namespace PVX {

void SetSysfsRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_sysfsLock);
    g_sysfsRoot = root.empty() ? "/sys" : root;
}

}  // namespace PVX
