/*
 * Loads plain-text string tables and picks a line by index and language. The constructor reads the
 * whole file into memory, ReadBytes cuts it into pieces and AddLine turns each piece into one
 * entry, so an entry's number is simply its position in the file. GetString combines index, block
 * size and language into that number. The two tables at the end are loaded on first request and
 * kept, while the language is looked up again at each request.
 */
#include "OrvekLocalizedStrings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CClientShellServices.h"

namespace {

// These counts set where a language's block begins, so they must match the files: one line too
// many or too few in a block shifts the languages after it.
constexpr int kCustomStringsPerLanguage = 11;
constexpr int kGamepadStringsPerLanguage = 8;

}  // namespace

OrvekLocalizedStringsImpl::OrvekLocalizedStringsImpl(const char* path, bool convert) {
    FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return;
    std::vector<char> data;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        data.insert(data.end(), chunk, chunk + got);
    std::fclose(file);
    ReadBytes(data.data(), data.size(), convert);
}

void OrvekLocalizedStringsImpl::ReadBytes(const char* data, size_t size, bool convert) {
    // As a line reader with a kLineBuffer-byte buffer: a piece ends after a
    // line feed or after kLineBuffer - 1 bytes, and ends its text at a
    // zero byte.
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        // A line of 600 bytes, its line feed included, gives pieces of 511 and 89 bytes and so two
        // entries, which moves the later entries up by one. A blank line still gives an entry, an
        // empty one, and keeps the numbering.
        while (end < size && end - at < kLineBuffer - 1) {
            if (data[end++] == '\n')
                break;
        }
        const size_t length = strnlen(data + at, end - at);
        AddLine(data + at, length, convert);
        at = end;
    }
}

void OrvekLocalizedStringsImpl::AddLine(const char* line, size_t length, bool convert) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
    size_t i = 0;
    // The byte-order mark, each byte when present.
    if (i < length && bytes[i] == 0xEF)
        ++i;
    if (i < length && bytes[i] == 0xBB)
        ++i;
    if (i < length && bytes[i] == 0xBF)
        ++i;
    std::string text;
    if (!convert) {
        text.assign(line + i, length - i);
    } else {
        std::string latin;
        latin.reserve(length - i);
        for (; i < length; ++i) {
            const unsigned char b = bytes[i];
            // A two-byte sequence becomes one Latin-1 byte; a lead byte that
            // ends the line is kept as it is.
            if (b >= 0xC0 && i + 1 < length) {
                // The lead byte's marker bits fall away in the cut to 8 bits: 0xC3 0xA9 gives 195
                // * 64 + 41 = 12521, whose low byte is 0xE9.
                latin.push_back(static_cast<char>((b * 64 + (bytes[i + 1] & 0x3F)) & 0xFF));
                ++i;
            } else {
                latin.push_back(static_cast<char>(b));
            }
        }
        // A backslash followed by n becomes a real line feed, which is how a one-line entry can
        // hold several lines of text.
        for (size_t k = 0; k < latin.size(); ++k) {
            if (latin[k] == '\\' && k + 1 < latin.size() && latin[k + 1] == 'n') {
                text.push_back('\n');
                ++k;
            } else {
                text.push_back(latin[k]);
            }
        }
        // This runs after the escapes are replaced, so a written line feed at the end of an entry
        // is trimmed along with the file's own line ending.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
    }
    // Conversion can itself produce a zero byte (0xC4 0x80 gives 12544, low byte 0), and the entry
    // then ends there.
    m_lStrings.Add(CQelString(text.c_str(), static_cast<int>(strnlen(text.c_str(), text.size()))));
}

const char* OrvekLocalizedStringsImpl::GetEntry(int index) const {
    return index >= 0 && index < m_lStrings.m_nCount ? m_lStrings[index].CStr() : nullptr;
}

OrvekLocalizedStrings::OrvekLocalizedStrings(const char* path, bool convert)
    : m_pImpl(new OrvekLocalizedStringsImpl(path, convert)) {}

OrvekLocalizedStrings::~OrvekLocalizedStrings() {
    delete m_pImpl;
}

const char* OrvekLocalizedStrings::GetString(int index, int stringsPerLanguage) const {
    return GetString(index, stringsPerLanguage, OrvekCurrentLanguage());
}

const char* OrvekLocalizedStrings::GetString(int index, int stringsPerLanguage, int language) const {
    const long long entry =
        static_cast<long long>(index) + static_cast<long long>(stringsPerLanguage) * language;
    if (entry < 0 || entry >= m_pImpl->GetCount())
        return "";
    return m_pImpl->GetEntry(static_cast<int>(entry));
}

int OrvekLanguageFromFolder(const char* folder) {
    if (folder == nullptr)
        return 0;
    // The search is case-sensitive; leaving out the first letter lets it match both "French" and
    // "french".
    if (std::strstr(folder, "rench") != nullptr)
        return 1;
    if (std::strstr(folder, "talian") != nullptr)
        return 2;
    if (std::strstr(folder, "erman") != nullptr)
        return 3;
    if (std::strstr(folder, "panish") != nullptr)
        return 4;
    return 0;
}

int OrvekCurrentLanguage() {
    const auto folder = g_cClientShellServices.GetLocalizationFolderName;
    return OrvekLanguageFromFolder(folder != nullptr ? folder() : nullptr);
}

const char* GetLocalizedCustomString(int index) {
    static const std::unique_ptr<OrvekLocalizedStrings> table =
        std::make_unique<OrvekLocalizedStrings>("override/custom.txt", true);
    return table->GetString(index, kCustomStringsPerLanguage);
}

const char* GetLocalizedGamepadString(int index) {
    static const std::unique_ptr<OrvekLocalizedStrings> table =
        std::make_unique<OrvekLocalizedStrings>("override/gamepad.txt", true);
    return table->GetString(index, kGamepadStringsPerLanguage);
}
