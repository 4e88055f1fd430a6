#pragma once
// The application's user defaults: a read-only key/value store per domain.
// Backed by $XDG_CONFIG_HOME/<domain>/defaults.ini, section [Defaults]; an
// environment variable PVX_PREF_<Key> overrides that one key.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace appservices {

class AppDefaults {
public:
    // Largest defaults file read; a larger file counts as having no keys.
    static constexpr size_t kMaxFileBytes = 256 * 1024;
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxEntries = 4096;

    // The value of key in domain (a folder name under $XDG_CONFIG_HOME).
    // False when neither the environment nor the file holds the key, or the
    // domain is not a safe folder name.
    static bool Lookup(const std::string& domain, const std::string& key, std::string& value);

    // Parses ini text: "[Section]" headers, "Key = Value" lines, ';' and '#'
    // comments, surrounding blanks trimmed, the last of repeated keys kept.
    // Only the [Defaults] section (name compared ignoring case) is taken.
    // False (and out left empty) when the text breaks a limit above.
    static bool Parse(const char* data, size_t size, std::map<std::string, std::string>& out);

    // "1", "true", "yes" (any case) and "0", "false", "no"; false otherwise.
    static bool ParseBool(const std::string& text, bool& value);
    // Decimal, or hexadecimal after "0x", within 32 bits; false otherwise.
    static bool ParseUInt32(const std::string& text, uint32_t& value);
};

}  // namespace appservices
