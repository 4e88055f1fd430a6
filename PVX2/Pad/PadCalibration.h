#pragma once
// The pads' calibration cache: each pad axis's observed report range, kept
// per USB location so that a pad plugged into the same port starts with the
// range it had last time.
//
// File: "$XDG_CACHE_HOME/<app>/PadCalibration.txt", text, one header line
// "PVXPadCalibration 1" then one line per axis "<location> <cookie>
// <minReport> <maxReport>" (decimal; location unsigned, the rest signed
// 32-bit), each pad's axes in axis order. A file that breaks any of this is
// ignored as a whole.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PadAxisCalibration {
    int32_t cookie;
    int32_t minReport;
    int32_t maxReport;
};

typedef std::map<uint32_t, std::vector<PadAxisCalibration>> PadCalibrationTable;

class PadCalibration {
public:
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // True when text is a whole, well-formed cache; out then holds it.
    static bool Parse(const char* text, size_t length, PadCalibrationTable& out);
    static std::string Format(const PadCalibrationTable& table);

    // A missing or unreadable file gives false and an empty table.
    static bool Load(const std::string& path, PadCalibrationTable& out);
    // Writes a temporary file beside path and renames it over path.
    static bool Save(const std::string& path, const PadCalibrationTable& table);

    // Replaces location's axes in the file at path (starting from an empty
    // table when the file is missing or unreadable); failures are skipped.
    static void Store(const std::string& path, uint32_t location,
                      const std::vector<PadAxisCalibration>& axes);
};

// The cache file's path; false when the caches folder cannot be had.
bool CopyXnputCalibrationCacheURL(std::string& path);

// The first entry for cookie among axes sets min and max; false (both left
// as they were) when there is none.
bool GetMinMax(const std::vector<PadAxisCalibration>& axes, int32_t cookie, int32_t* min, int32_t* max);
