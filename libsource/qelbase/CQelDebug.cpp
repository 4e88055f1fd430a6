#include "CQelDebug.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "CQelDebugInternal.h"
#include "CQelString.h"
#include "PVXFiles.h"

CQelDebug::CQelDebug() : m_pInternal(new CQelDebugInternal), m_bEnableReleaseLogging(0) {}

CQelDebug::~CQelDebug() {
    delete m_pInternal;
}

namespace {

// This file's own place in the source tree; what comes before it in
// __FILE__ is the folder the program was built from.
constexpr const char kOwnPath[] = "libsource/qelbase/CQelDebug.cpp";

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The source tree's top folders: an absolute path of another tree than this
// file's (a build cache shared by two checkouts hands out objects compiled in
// either) is named from the first of them on.
constexpr const char* kTopFolders[] = {"/libsource/", "/game/", "/PVX2/", "/platform/", "/MacSource/",
                                       "/miles/", "/tools/", "/tests/", "/fuzz/", "/bench/"};

}  // namespace

std::string CQelDebug::SourcePath(const char* file) {
    if (file == nullptr || *file == '\0')
        return std::string();
    std::string path = file;
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    const std::string own = __FILE__;
    const size_t ownAt = own.size() >= sizeof kOwnPath - 1 ? own.size() - (sizeof kOwnPath - 1) : 0;
    const std::string root = own.compare(ownAt, std::string::npos, kOwnPath) == 0 ? own.substr(0, ownAt) : "";
    if (!root.empty() && StartsWith(path, root))
        return path.substr(root.size());
    // A path relative to the build folder ("../../libsource/...") or taken
    // from another tree: what follows its last "../" or "./", or else the
    // file name alone when it is absolute.
    for (const char* up : {"../", "./"}) {
        const size_t at = path.rfind(up);
        if (at != std::string::npos && (at == 0 || path[at - 1] == '/' || path[at - 1] == '.'))
            return path.substr(at + std::char_traits<char>::length(up));
    }
    if (path[0] == '/') {
        size_t first = std::string::npos;
        for (const char* top : kTopFolders)
            first = std::min(first, path.find(top));
        return first != std::string::npos ? path.substr(first + 1) : path.substr(path.rfind('/') + 1);
    }
    return path;
}

std::string CQelDebug::FormatWarning(int line, const char* file, const char* message) {
    std::string text = message != nullptr ? message : "";
    // Line breaks and blanks at its end would stand before the source.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    std::string entry = "Warning: ";
    entry += text.empty() ? "an internal check failed" : text;
    const std::string source = SourcePath(file);
    entry += " (" + (source.empty() ? std::string("unknown source") : source) + ", line " + std::to_string(line) + ")";
    return entry;
}

void CQelDebug::Warning(int line, const char* file, const char* message) {
    // Opening creates the Logs folder when it is missing; a log that cannot
    // be opened loses the warning.
    PVX::AppendWarningsLog(FormatWarning(line, file, message));
}

std::string CQelDebug::FormatDataWarning(const char* dataFile, const char* place, const char* reason) {
    std::string text = "In the game data file \"";
    text += dataFile != nullptr && *dataFile != '\0' ? dataFile : "(unnamed)";
    text += '"';
    if (place != nullptr && *place != '\0') {
        text += " at ";
        text += place;
    }
    text += ": ";
    text += reason != nullptr && *reason != '\0' ? reason : "it could not be read";
    return text;
}

void CQelDebug::DataWarning(int line, const char* source, const char* dataFile, const char* place,
                            const char* reason) {
    std::string key = "data file ";
    for (const char* c = dataFile != nullptr ? dataFile : ""; *c != '\0'; ++c)
        key += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    PVX::AppendWarningsLog(FormatWarning(line, source, FormatDataWarning(dataFile, place, reason).c_str()), key);
}

void CQelDebug::GetCurrentTimestamp(CQelString& out) {
    std::time_t now = std::time(nullptr);
    char text[26];
    if (ctime_r(&now, text) == nullptr) {
        out = "";
        return;
    }
    out = CQelString(text, 19);
}

void CQelDebug::OpenLogFiles(const CQelString&) {}

void CQelDebug::WriteToScriptLogFile(const CQelString&) {}

void CQelDebug::FlushScriptLogFile() {}
