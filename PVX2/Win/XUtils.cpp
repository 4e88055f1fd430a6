/*
 * Finds the files that replace numbered resources, and the paths of cursor files. A lookup by
 * number reads the whole list from disk, parses out the section for its type and searches that.
 * Nothing is cached between calls, so an edited list takes effect at the next lookup, and each
 * lookup costs a file read. Cursor paths bypass the list and are checked against the disk instead.
 */
#include "XUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "PVXPaths.h"

namespace {

constexpr size_t kMaxListBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 1024;
const char kListName[] = "Win32 Resource Overrides.ini";

// Carriage returns are stripped so that lists with Windows line ends parse the same; the newline
// is already gone by then.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool ReadList(std::string& text) {
    const std::string path = PVX::GetResourcesFolder() + "/" + kListName;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    // Asks for one byte over the limit: reading 1,048,577 bytes proves the file too large, without
    // asking for its size first.
    text.resize(kMaxListBytes + 1);
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(n);
    return n <= kMaxListBytes;
}

}  // namespace

namespace PVX {

bool ParseResourceOverrides(const std::string& text, const std::string& typeName, Win32ResDict& out) {
    if (text.size() > kMaxListBytes || text.find('\0') != std::string::npos) {
        return false;
    }
    // A refusal further down can leave entries behind in out, so its contents count only when the
    // result is true.
    out.clear();
    bool inType = false;
    bool found = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Measured before trimming, and in every section: one line of 1,025 bytes refuses the
        // whole text, even inside a comment.
        if (end - pos > kMaxLineBytes) {
            return false;
        }
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // The match is exact, including case and inner spaces. A section may occur more than
            // once; its entries are merged, and the later one wins for a repeated key.
            inType = line.compare(1, line.size() - 2, typeName) == 0 && line.size() - 2 == typeName.size();
            found = found || inType;
            continue;
        }
        // Only the first equals sign splits the line, so "12 = a=b.cur" gives key "12" and value
        // "a=b.cur".
        const size_t eq = line.find('=');
        if (inType && eq != std::string::npos) {
            const std::string key = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            if (!key.empty() && !value.empty()) {
                out[key] = value;
            }
        }
    }
    return found;
}

}  // namespace PVX

std::unique_ptr<Win32ResDict> Win32Res_CopyDictForResourceType(const char* typeName) {
    std::string text;
    if (typeName == nullptr || !ReadList(text)) {
        return nullptr;
    }
    auto dict = std::make_unique<Win32ResDict>();
    if (!PVX::ParseResourceOverrides(text, typeName, *dict)) {
        return nullptr;
    }
    return dict;
}

int Win32Res_GetFileNameForResourceNum(const char* typeName, int number, char* buffer, size_t size) {
    if (typeName == nullptr || buffer == nullptr) {
        return kWin32ResParamErr;
    }
    std::unique_ptr<Win32ResDict> dict = Win32Res_CopyDictForResourceType(typeName);
    if (!dict) {
        return kWin32ResNotFound;
    }
    // Keys are compared as text, so number 7 finds "7" but not "007".
    const auto it = dict->find(std::to_string(number));
    // The extra byte is for the terminator: "arrow.cur" has 9 characters and needs a size of 10.
    if (it == dict->end() || it->second.size() + 1 > size) {
        return kWin32ResNotFound;
    }
    std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
    return 0;
}

int Win32Res_GetCursorPath(const char* name, char* buffer) {
    if (name == nullptr || *name == 0 || buffer == nullptr) {
        return kWin32ResParamErr;
    }
    // Checked before the name joins the path, since one containing separators could lead out of
    // the Cursors folder.
    if (!IsSafePathComponent(name)) {
        return kWin32ResNotFound;
    }
    const std::string path = PVX::GetResourcesFolder() + "/Cursors/" + name;
    struct stat st {};
    // The limit includes the terminator, so the longest path accepted is 1,023 bytes. The buffer's
    // size is not passed in; the caller must provide kWin32ResPathSize bytes.
    if (path.size() + 1 > kWin32ResPathSize || stat(path.c_str(), &st) != 0) {
        return kWin32ResNotFound;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}
