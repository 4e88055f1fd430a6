/*
 * Turns the table of axis ranges into text and back, and keeps that text in a cache file. Reading
 * is all or nothing: Load hands the bytes to Parse, which checks the header and each line and
 * fills the caller's table only at the end. Store reads, changes and rewrites the whole file
 * through Load and Save, so the entries of other locations survive when the old file could be
 * read.
 */
#include "PadCalibration.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <unistd.h>

#include "AppFolders.h"
#include "PVXRuntime.h"

namespace {

const char kHeader[] = "PVXPadCalibration 1";
const char kFileName[] = "PadCalibration.txt";
// Bounds what one location can collect while parsing: its 65th line fails the file.
constexpr size_t kMaxAxesPerPad = 64;

// Bounded reader of one line of decimal fields.
class LineCursor {
public:
    LineCursor(const char* text, size_t length) : mText(text), mEnd(text + length) {}
    bool AtEnd() const { return mText == mEnd; }

    // One line without its '\n' (the last line may lack it).
    bool NextLine(const char*& begin, const char*& end) {
        // A text ending in '\n' gives no extra empty line, but a blank line in between comes back
        // as an empty range, which ParseEntry refuses.
        if (AtEnd())
            return false;
        begin = mText;
        while (mText != mEnd && *mText != '\n')
            ++mText;
        end = mText;
        if (mText != mEnd)
            ++mText;
        return true;
    }

private:
    const char* mText;
    const char* mEnd;
};

// Reads one decimal number within [lowest, highest], after one space
// unless it is the first field.
bool ReadNumber(const char*& p, const char* end, bool first, int64_t lowest, int64_t highest, int64_t& out) {
    if (!first) {
        if (p == end || *p != ' ')
            return false;
        ++p;
    }
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    int64_t value = 0;
    // Ten digits are enough for UINT32_MAX (4294967295) and keep value far below the int64_t
    // limit, so the range check below sees the true number.
    while (p != end && *p >= '0' && *p <= '9' && p - digits < 10)
        value = value * 10 + (*p++ - '0');
    if (p == digits || (p != end && *p >= '0' && *p <= '9'))
        return false;  // no digits, or more than ten
    // Negated in 64 bits, so -2147483648 passes as INT32_MIN while 2147483648 is over INT32_MAX
    // and refused.
    value = negative ? -value : value;
    if (value < lowest || value > highest)
        return false;
    out = value;
    return true;
}

bool ParseEntry(const char* p, const char* end, uint32_t& location, PadAxisCalibration& axis) {
    int64_t fields[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t lowest = i == 0 ? 0 : INT32_MIN;
        const int64_t highest = i == 0 ? int64_t(UINT32_MAX) : INT32_MAX;
        if (!ReadNumber(p, end, i == 0, lowest, highest, fields[i]))
            return false;
    }
    // Anything after the fourth number fails the line, a trailing space or '\r' included.
    if (p != end)
        return false;
    location = static_cast<uint32_t>(fields[0]);
    axis = PadAxisCalibration{static_cast<int32_t>(fields[1]), static_cast<int32_t>(fields[2]),
                              static_cast<int32_t>(fields[3])};
    return true;
}

}  // namespace

bool PadCalibration::Parse(const char* text, size_t length, PadCalibrationTable& out) {
    out.clear();
    if (text == nullptr || length > kMaxFileBytes)
        return false;
    LineCursor lines(text, length);
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!lines.NextLine(begin, end) || std::string(begin, end) != kHeader)
        return false;
    // Filled apart from out, so a bad line late in the text leaves out empty, not half full.
    PadCalibrationTable table;
    while (lines.NextLine(begin, end)) {
        uint32_t location = 0;
        PadAxisCalibration axis{};
        if (!ParseEntry(begin, end, location, axis))
            return false;
        std::vector<PadAxisCalibration>& axes = table[location];
        if (axes.size() >= kMaxAxesPerPad)
            return false;
        axes.push_back(axis);
    }
    out.swap(table);
    return true;
}

std::string PadCalibration::Format(const PadCalibrationTable& table) {
    std::string text = std::string(kHeader) + "\n";
    // The longest line needs 10 + 3 * 11 digits and signs, 3 spaces, a newline and the null: 48
    // bytes.
    char line[64];
    for (const auto& [location, axes] : table) {
        // A location with no axes writes no line, so it is gone after the next Load.
        for (const PadAxisCalibration& axis : axes) {
            std::snprintf(line, sizeof line, "%" PRIu32 " %" PRId32 " %" PRId32 " %" PRId32 "\n", location,
                          axis.cookie, axis.minReport, axis.maxReport);
            text += line;
        }
    }
    return text;
}

bool PadCalibration::Load(const std::string& path, PadCalibrationTable& out) {
    out.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // One byte over the limit, so a larger file reads as 65537 bytes and Parse refuses it by
    // length instead of taking a cut-off part as whole.
    std::string text(kMaxFileBytes + 1, '\0');
    const size_t length = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    return Parse(text.data(), length, out);  // a file over the limit fails the parse
}

bool PadCalibration::Save(const std::string& path, const PadCalibrationTable& table) {
    const std::string text = Format(table);
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even when the write fell short; its result
    // counts because buffered data may only be written there. The rename runs only if both
    // succeeded, so after a failure the file at path keeps its old content.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void PadCalibration::Store(const std::string& path, uint32_t location,
                           const std::vector<PadAxisCalibration>& axes) {
    PadCalibrationTable table;
    Load(path, table);
    table[location] = axes;
    Save(path, table);
}

bool CopyXnputCalibrationCacheURL(std::string& path) {
    std::string folder;
    if (!appservices::AppFolders::GetAppFolder(appservices::AppFolderKind::kCaches, PVX::GetAppNameForFiles(),
                                               folder))
        return false;
    path = folder + "/" + kFileName;
    return true;
}

bool GetMinMax(const std::vector<PadAxisCalibration>& axes, int32_t cookie, int32_t* min, int32_t* max) {
    for (const PadAxisCalibration& axis : axes) {
        if (axis.cookie == cookie) {
            *min = axis.minReport;
            *max = axis.maxReport;
            return true;
        }
    }
    return false;
}
