/*
 * Finds a localised string by table and key, trying the user's language and then English. Lookup
 * asks Language for the folder name and LoadTable for the parsed file, which is read on first use
 * and kept in a cache guarded by a mutex. Parse drives StringsReader, a cursor that moves forward
 * over the raw bytes, and accepts a table as a whole or not at all. Failed loads are cached too,
 * so a missing translation costs one file access until the cache is emptied.
 */
#include "AppStrings.h"

#include "AppFolders.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace appservices {

namespace {

// A bounded cursor over the bytes of one table.
class StringsReader {
public:
    // The reader borrows the bytes, so the buffer must outlive it.
    StringsReader(const char* data, size_t size) : m_pos(data), m_end(data + size) {}

    // Skips blanks and comments; false on an unterminated block comment.
    bool SkipSpace() {
        while (m_pos < m_end) {
            char c = *m_pos;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++m_pos;
            } else if (c == '/' && m_end - m_pos >= 2 && m_pos[1] == '/') {
                // The newline is left in place; the next pass takes it as a blank.
                while (m_pos < m_end && *m_pos != '\n')
                    ++m_pos;
            } else if (c == '/' && m_end - m_pos >= 2 && m_pos[1] == '*') {
                m_pos += 2;
                while (m_end - m_pos >= 2 && !(m_pos[0] == '*' && m_pos[1] == '/'))
                    ++m_pos;
                if (m_end - m_pos < 2)
                    return false;
                m_pos += 2;
            } else {
                return true;
            }
        }
        return true;
    }

    bool AtEnd() const { return m_pos >= m_end; }
    // The cursor moves only on a match, so a failed Take consumes nothing.
    bool Take(char c) {
        if (m_pos < m_end && *m_pos == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool ReadString(std::string& out) {
        out.clear();
        if (Take('"'))
            return ReadQuoted(out);
        // '/' belongs to bare words, so "a//b" is one word; a comment is seen only where SkipSpace
        // runs.
        while (m_pos < m_end && IsBare(*m_pos) && out.size() < AppStrings::kMaxStringBytes)
            out.push_back(*m_pos++);
        // An empty bare word is an error, though an empty quoted string is not. The second test
        // catches a word cut off by the size limit.
        return !out.empty() && (m_pos >= m_end || !IsBare(*m_pos));
    }

private:
    static bool IsBare(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == '-' || c == '$' || c == ':' || c == '/';
    }

    // Four hex digits reach at most 0xFFFF, so three bytes are enough. 0xE9 becomes 0xC3 0xA9.
    // Surrogates are not paired: each half turns into the replacement character U+FFFD.
    static void AppendUtf8(unsigned cp, std::string& out) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool ReadHex4(unsigned& cp) {
        if (m_end - m_pos < 4)
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            char c = *m_pos++;
            unsigned d;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            cp = cp * 16 + d;
        }
        return true;
    }

    bool ReadQuoted(std::string& out) {
        while (m_pos < m_end) {
            // Tested before each character, so a string of exactly the limit may still be closed.
            // One pass adds at most three bytes, which bounds the overshoot.
            if (out.size() > AppStrings::kMaxStringBytes)
                return false;
            char c = *m_pos++;
            if (c == '"')
                return true;
            // Line breaks inside the quotes are taken as they are.
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_pos >= m_end)
                return false;
            char e = *m_pos++;
            unsigned cp = 0;
            switch (e) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case '0':
                    // This puts a real zero byte into the string, so its size, not a terminator,
                    // marks its end.
                    out.push_back('\0');
                    break;
                case '"':
                case '\\':
                case '\'':
                    out.push_back(e);
                    break;
                case 'U':
                case 'u':
                    if (!ReadHex4(cp))
                        return false;
                    AppendUtf8(cp, out);
                    break;
                default:
                    // An unknown escape fails the string and with it the whole table.
                    return false;
            }
        }
        return false;
    }

    const char* m_pos;
    const char* m_end;
};

bool ReadBounded(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.resize(AppStrings::kMaxFileBytes + 1);
    size_t got = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    if (got > AppStrings::kMaxFileBytes)
        return false;
    out.resize(got);
    return true;
}

std::mutex g_cacheMutex;
// Path -> parsed table; a null entry remembers a missing or bad file.
std::unordered_map<std::string, std::shared_ptr<const AppStrings::Table>> g_cache;
constexpr size_t kMaxCachedTables = 256;

std::shared_ptr<const AppStrings::Table> LoadTable(const std::string& path) {
    // The lock is held during reading and parsing, so a table isn't loaded twice at once; lookups
    // of other tables wait meanwhile.
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = g_cache.find(path);
    if (it != g_cache.end())
        return it->second;
    std::shared_ptr<AppStrings::Table> table;
    std::string bytes;
    if (ReadBounded(path, bytes)) {
        table = std::make_shared<AppStrings::Table>();
        // On a parse error the pointer goes back to null, and that null is cached below like a
        // missing file.
        if (!AppStrings::Parse(bytes.data(), bytes.size(), *table))
            table.reset();
    }
    // A full cache is emptied rather than trimmed. Tables still in use survive through the shared
    // pointers their readers hold.
    if (g_cache.size() >= kMaxCachedTables)
        g_cache.clear();
    g_cache.emplace(path, table);
    return table;
}

// Stops at the territory, encoding or modifier: "sr@latin" gives "sr". Longer names are cut at 16
// bytes.
std::string LanguageFromLocale(const char* locale) {
    std::string lang;
    for (const char* p = locale; *p && *p != '_' && *p != '.' && *p != '@' && lang.size() < 16; ++p)
        lang.push_back(*p);
    return lang;
}

}  // namespace

bool AppStrings::Parse(const char* data, size_t size, Table& out) {
    out.clear();
    if (size > kMaxFileBytes || (size > 0 && !data))
        return false;
    // Skips a UTF-8 byte order mark, which would otherwise be an illegal first character of the
    // first key.
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
        static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
        data += 3;
        size -= 3;
    }
    StringsReader reader(data, size);
    std::string key;
    std::string value;
    while (true) {
        if (!reader.SkipSpace())
            break;
        // The one successful exit: the input must end between entries. Every break leads to the
        // clearing below.
        if (reader.AtEnd())
            return true;
        // The short-circuit chain is the grammar: key, '=', value, ';', with blanks or comments
        // allowed between them. The final ';' is required even on the last entry.
        if (!reader.ReadString(key) || !reader.SkipSpace() || !reader.Take('=') || !reader.SkipSpace() ||
            !reader.ReadString(value) || !reader.SkipSpace() || !reader.Take(';'))
            break;
        if (out.size() >= kMaxEntries && out.find(key) == out.end())
            break;
        out[key] = value;
    }
    out.clear();
    return false;
}

std::string AppStrings::Language() {
    const char* chosen = std::getenv("PVX_LANGUAGE");
    // Used whole, unlike the locale variables: "pt_BR" names a folder pt_BR, not pt.
    if (chosen && AppFolders::IsSafeName(chosen))
        return chosen;
    static const char* const kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* var : kVars) {
        const char* locale = std::getenv(var);
        if (!locale || !*locale)
            continue;
        std::string lang = LanguageFromLocale(locale);
        // An unusable locale ends the search instead of passing to the next variable, so LC_ALL=C
        // with LANG=de_DE gives "en". Only unset or empty variables are skipped.
        if (lang == "C" || lang == "POSIX" || !AppFolders::IsSafeName(lang))
            break;
        return lang;
    }
    return "en";
}

bool AppStrings::Lookup(const std::string& resourcesDir, const std::string& table, const std::string& key,
                        std::string& value) {
    if (resourcesDir.empty() || !AppFolders::IsSafeName(table))
        return false;
    std::string lang = Language();
    const std::string* langs[2] = {&lang, nullptr};
    static const std::string kEnglish = "en";
    // The second slot stays null when the language is already English, so the same table isn't
    // searched twice.
    if (lang != kEnglish)
        langs[1] = &kEnglish;
    for (const std::string* l : langs) {
        if (!l)
            continue;
        // The local shared pointer keeps the table alive after the lock is released, even if
        // another thread empties the cache.
        auto parsed = LoadTable(resourcesDir + "/" + *l + "/" + table + ".strings");
        if (!parsed)
            continue;
        auto it = parsed->find(key);
        // The fallback works per key: a key absent from the translated table is still looked for
        // in the English one.
        if (it != parsed->end()) {
            value = it->second;
            return true;
        }
    }
    return false;
}

}  // namespace appservices
