#pragma once
// The tool's files: whole files read and written by path, and the folder
// aliases through which the engine's readers open them.
#include <cstdint>
#include <string>
#include <vector>

#include "CQelString.h"

class CQelBase;

namespace modtool {

// The biggest file the tool reads whole: the readers' offsets are 32 bits.
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;

// 0 with error set ("cannot read <path>: why") when the file cannot be read.
int ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
int WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);
inline int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return WriteWholeFile(path, std::string(bytes.begin(), bytes.end()), error);
}

// The extension of the path's name, lower case and without the dot; "" for none.
std::string ExtensionOf(const std::string& path);

// The engine names files by a folder alias and a name ("MODTOOL1:demo.mod"):
// a base object serving the aliases stands in for any other while this
// lives (one at a time).
class ModAliases {
public:
    ModAliases();
    ~ModAliases();
    ModAliases(const ModAliases&) = delete;
    ModAliases& operator=(const ModAliases&) = delete;

    // The alias name of the folder holding path followed by its file name
    // (with its extension); of a folder itself with "folder" set, the alias
    // with nothing after the colon.
    CQelString Name(const std::string& path, bool folder = false);

private:
    CQelBase* m_pOuter;
    int m_nCount = 0;
};

}  // namespace modtool
