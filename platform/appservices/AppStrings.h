#pragma once
// Localised runtime strings: UTF-8 tables <resources>/<lang>/<table>.strings
// holding lines such as  "key" = "value";  with C and C++ comments.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace appservices {

class AppStrings {
public:
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr size_t kMaxStringBytes = 64 * 1024;
    static constexpr size_t kMaxEntries = 65536;

    using Table = std::unordered_map<std::string, std::string>;

    // The language folder: PVX_LANGUAGE, else the language of LC_ALL,
    // LC_MESSAGES or LANG ("de_DE.UTF-8" gives "de"), else "en".
    static std::string Language();

    // The value of key in table, looked up in <resources>/<Language()> and
    // then in <resources>/en. Tables are read once and kept (thread-safe).
    // False when no table holds the key or a name is not a safe file name.
    static bool Lookup(const std::string& resourcesDir, const std::string& table, const std::string& key,
                       std::string& value);

    // Parses a table. Strings are quoted (escapes \" \\ \' \n \t \r \0 and
    // \Uhhhh, emitted as UTF-8) or bare words of letters, digits and "_.-$:/".
    // A malformed or oversized table yields false and an empty out.
    static bool Parse(const char* data, size_t size, Table& out);
};

}  // namespace appservices
