/*
 * Answers a preference query from the process environment first and from an ini file second.
 * Lookup gets the configuration folder from AppFolders, reads the domain's file into memory under
 * a size cap and has Parse turn the bytes into a map, from which one value is taken. Nothing is
 * kept between calls, so a lookup that reaches the file reads and parses it again. ParseBool and
 * ParseUInt32 are a separate step for callers that want the found text as a typed value.
 */
#include "AppDefaults.h"

#include "AppFolders.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace appservices {

namespace {

// An all-blank range shrinks until both ends meet and gives an empty string. '\r' is dropped only
// at the end, which takes the CR off a CRLF line.
std::string Trim(const char* begin, const char* end) {
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        --end;
    return std::string(begin, end);
}

// Decides whether a key may be tried as part of an environment variable name. A key such as "a.b"
// fails here, and Lookup then goes straight to the file.
bool IsEnvKey(const std::string& key) {
    if (key.empty() || key.size() > 200)
        return false;
    for (unsigned char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Reads at most limit bytes; false when the file is missing or larger.
bool ReadBounded(const std::string& path, size_t limit, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Asking for one byte more than the limit lets an oversized file show itself as got > limit,
    // with no separate size query.
    out.resize(limit + 1);
    size_t got = std::fread(out.data(), 1, limit + 1, f);
    std::fclose(f);
    if (got > limit)
        return false;
    out.resize(got);
    return true;
}

}  // namespace

bool AppDefaults::Parse(const char* data, size_t size, std::map<std::string, std::string>& out) {
    out.clear();
    if (size > kMaxFileBytes || (size > 0 && !data))
        return false;
    bool inDefaults = false;
    const char* end = data + size;
    for (const char* line = data; line < end;) {
        const char* eol = line;
        while (eol < end && *eol != '\n')
            ++eol;
        // The length is measured before trimming, so blanks and a CR count towards it. One
        // overlong line rejects the whole text, even outside [Defaults].
        if (static_cast<size_t>(eol - line) > kMaxLineBytes) {
            out.clear();
            return false;
        }
        std::string text = Trim(line, eol);
        line = eol < end ? eol + 1 : end;
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            // For "[Defaults]" close is 9, so the 8 characters from index 1 are compared. A header
            // without ']' ends the current section.
            inDefaults =
                close != std::string::npos && strcasecmp(text.substr(1, close - 1).c_str(), "Defaults") == 0;
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        size_t eq = text.find('=');
        if (!inDefaults || eq == std::string::npos)
            continue;
        std::string key = Trim(text.data(), text.data() + eq);
        if (key.empty())
            continue;
        // A key already in the map may still be overwritten when the map is full; only a new key
        // beyond the limit fails the parse.
        if (out.size() >= kMaxEntries && out.find(key) == out.end()) {
            out.clear();
            return false;
        }
        out[key] = Trim(text.data() + eq + 1, text.data() + text.size());
    }
    return true;
}

bool AppDefaults::Lookup(const std::string& domain, const std::string& key, std::string& value) {
    if (IsEnvKey(key)) {
        // A variable that is set but empty still counts as found. The domain plays no part here,
        // so the override holds for each domain.
        if (const char* env = std::getenv(("PVX_PREF_" + key).c_str())) {
            value = env;
            return true;
        }
    }
    std::string config;
    if (!AppFolders::IsSafeName(domain) || !AppFolders::BaseFolder("XDG_CONFIG_HOME", ".config", config))
        return false;
    std::string bytes;
    std::map<std::string, std::string> entries;
    if (!ReadBounded(config + "/" + domain + "/defaults.ini", kMaxFileBytes, bytes) ||
        !Parse(bytes.data(), bytes.size(), entries))
        return false;
    auto it = entries.find(key);
    if (it == entries.end())
        return false;
    value = it->second;
    return true;
}

bool AppDefaults::ParseBool(const std::string& text, bool& value) {
    static const char* const kTrue[] = {"1", "true", "yes"};
    static const char* const kFalse[] = {"0", "false", "no"};
    for (const char* word : kTrue) {
        if (strcasecmp(text.c_str(), word) == 0) {
            value = true;
            return true;
        }
    }
    for (const char* word : kFalse) {
        if (strcasecmp(text.c_str(), word) == 0) {
            value = false;
            return true;
        }
    }
    return false;
}

bool AppDefaults::ParseUInt32(const std::string& text, uint32_t& value) {
    size_t pos = 0;
    unsigned base = 10;
    // The size test demands a digit after the prefix. A bare "0x" is therefore read as decimal and
    // refused at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        pos = 2;
        base = 16;
    }
    if (pos >= text.size())
        return false;
    uint64_t result = 0;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        result = result * base + digit;
        // Checking after each digit keeps the 64-bit result from wrapping. "4294967296" is refused
        // at its last digit, where 429496729 * 10 + 6 passes 0xFFFFFFFF.
        if (result > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<uint32_t>(result);
    return true;
}

}  // namespace appservices
