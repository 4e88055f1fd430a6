#pragma once
#include <string>
#include <vector>

// A small ini reader for the store's own files: "[Section]" lines and
// "Key=Value" lines, ";" or "#" comments, surrounding blanks trimmed. Entries
// keep file order. Files, lines and entry counts are bounded; a file over a
// bound is refused as a whole.
class CStoreIni {
public:
    static const size_t kMaxFileBytes = 256 * 1024;
    static const size_t kMaxLineBytes = 1024;
    static const size_t kMaxEntries = 4096;

    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };

    // 1 when read (a missing file reads as empty and gives 0).
    int Load(const std::string& path);
    int Parse(const std::string& text);
    void Clear() {
        m_entries.clear();
        m_sections.clear();
    }

    // Last value of key in section (case-insensitive names), or null.
    const char* Get(const char* section, const char* key) const;
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Section names in the order they first appear.
    const std::vector<std::string>& Sections() const { return m_sections; }

private:
    std::vector<Entry> m_entries;
    std::vector<std::string> m_sections;
};
