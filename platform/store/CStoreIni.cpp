/*
 * Reads a small text file into memory and splits it into section names and section/key/value
 * entries for lookup. Load reads the bytes and passes them to Parse, which scans line by line and
 * replaces whatever the object held; Get then searches the entries. Going over a bound or hitting
 * a read error leaves the object empty.
 */
#include "CStoreIni.h"

#include <strings.h>

#include <cstdio>

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

int CStoreIni::Load(const std::string& path) {
    Clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::string text;
    char buf[4096];
    size_t n;
    bool tooBig = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked before appending, so text never grows past the bound.
        if (text.size() + n > kMaxFileBytes) {
            tooBig = true;
            break;
        }
        text.append(buf, n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart, so half a file is
    // not parsed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooBig || failed)
        return 0;
    return Parse(text);
}

int CStoreIni::Parse(const std::string& text) {
    Clear();
    if (text.size() > kMaxFileBytes)
        return 0;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        if (end - pos > kMaxLineBytes) {
            Clear();
            return 0;
        }
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // A header without ']' is skipped, and the lines after it still count toward the
            // previous section.
            if (close == std::string::npos)
                continue;
            section = Trim(line.substr(1, close - 1));
            bool seen = false;
            for (const auto& s : m_sections)
                seen = seen || strcasecmp(s.c_str(), section.c_str()) == 0;
            if (!seen && m_sections.size() >= kMaxEntries) {
                Clear();
                return 0;
            }
            if (!seen)
                m_sections.push_back(section);
            continue;
        }
        // Only the first '=' splits: "Title=a=b" gives key "Title" and value "a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (m_entries.size() >= kMaxEntries) {
            Clear();
            return 0;
        }
        m_entries.push_back(Entry{section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return 1;
}

// There is no early exit, so a repeated key yields its last value. The pointer aims into m_entries
// and dies with the next Load, Parse or Clear.
const char* CStoreIni::Get(const char* section, const char* key) const {
    const char* found = nullptr;
    for (const auto& e : m_entries)
        if (strcasecmp(e.section.c_str(), section) == 0 && strcasecmp(e.key.c_str(), key) == 0)
            found = e.value.c_str();
    return found;
}
