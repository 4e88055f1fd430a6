#include "GraphicsSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "MacPortUtils.h"
#include "PVXFiles.h"
#include "PVXGPUProbe.h"

DWORD GraphicsSettings::sVendorId = 0;
DWORD GraphicsSettings::sDeviceId = 0;
int GraphicsSettings::sQualityLevel = -1;
std::string GraphicsSettings::sModel;

namespace {

const char kTableName[] = "devicedefaults.ini";
// The shipped table is a few kilobytes; a larger file is read this far.
constexpr size_t kMaxTableBytes = 1 << 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The hexadecimal number at the start of text (after blanks, with an
// optional "0x"), as strtoul reads it; 0 when there is none. Values past 32
// bits saturate, so they match no id.
uint64_t ParseHex(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x' && HexDigit(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i)
        value = value > 0xFFFFFFFFull ? value : value * 16 + static_cast<uint64_t>(HexDigit(text[i]));
    return value;
}

// The decimal number at the start of text, as atoi reads it, clamped to int.
int ParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > 0x7FFFFFFFLL ? value : value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFLL - 1)
        return -0x7FFFFFFF - 1;
    return static_cast<int>(value);
}

}  // namespace

int GraphicsSettings::FindQualityLevel(const char* text, size_t size, DWORD vendor, DWORD device) {
    static const std::string_view kVendorTag = "[vendor=";
    const std::string_view table(text != nullptr ? text : "", text != nullptr ? size : 0);
    uint64_t currentVendor = 0;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos)
            end = table.size();
        const std::string_view line = table.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == ';')
            continue;
        const size_t tag = line.find(kVendorTag);
        if (tag != std::string_view::npos) {
            currentVendor = ParseHex(line.substr(tag + kVendorTag.size()));
            continue;
        }
        if (currentVendor != vendor || ParseHex(line) != device)
            continue;
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            return ParseDecimal(line.substr(equals + 1));
    }
    return -1;
}

void GraphicsSettings::Initialize() {
    sVendorId = 0;
    sDeviceId = 0;
    sQualityLevel = -1;
    GetDeviceFromGL();
    LoadCardQualitySettings();
}

void GraphicsSettings::GetDeviceFromGL() {
    // The PCI ids come from the system, not from the context; without a
    // display there is no context to make, and the ids are read all the same.
    if (!PVX::GPU::IsHeadless() && !PVX::GPU::GetRendererName(sModel))
        return;
    PCIDisplayInfo info{};
    if (GetPCIDisplayInfo(0, &info) != 0)
        return;
    sVendorId = info.vendorId;
    sDeviceId = info.deviceId;
}

void GraphicsSettings::LoadCardQualitySettings() {
    FILE* file = PVX_fopen(kTableName, "rb");
    if (file == nullptr)
        return;
    // Read as far as the file goes (at most the cap), so a small table
    // costs a small buffer.
    std::string bytes;
    char chunk[4096];
    size_t got = 0;
    while (bytes.size() < kMaxTableBytes &&
           (got = std::fread(chunk, 1, std::min(sizeof chunk, kMaxTableBytes - bytes.size()), file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);
    const int level = FindQualityLevel(bytes.data(), bytes.size(), sVendorId, sDeviceId);
    if (level != -1)
        sQualityLevel = level;
}
