/*
 * Works out the program's names and where its files lie, once per process. Build starts from the
 * built-in names, finds the install folder from the executable's path, lets appinfo.ini in that
 * folder replace names, and then searches for the game data. That order matters: the ini can't be
 * found before the install folder is known, and the name it sets takes part in the data search.
 * Get keeps the one shared record.
 */
#include "AppInfo.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace appservices {

namespace {

const char kDefaultDisplayName[] = "QV Engine";
const char kDefaultName[] = "qvengine";
const char kDefaultNameForFiles[] = "QVEngine";

// appinfo.ini is a few lines; anything larger is not ours.
const size_t kMaxIniBytes = 64 * 1024;
const size_t kMaxValueBytes = 255;

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// When the path can't be resolved it comes back unchanged, so callers get a path but no proof that
// it exists.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (path.empty() || realpath(path.c_str(), buffer) == nullptr)
        return path;
    return buffer;
}

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// "/opt/app/run" gives "/opt/app", "/run" gives "/", and a path without a slash gives the current
// folder.
std::string ParentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool ReadSmallFile(const std::string& path, std::string& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // The extra byte carries the size check over to ApplyIni: a file above the limit arrives
    // longer than kMaxIniBytes and is refused there.
    out.assign(kMaxIniBytes + 1, '\0');
    file.read(&out[0], static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<size_t>(file.gcount()));
    return true;
}

}  // namespace

int AppInfo::ApplyIni(const std::string& text) {
    if (text.size() > kMaxIniBytes)
        return 0;
    bool inSection = true;  // keys before any section header count
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        // On a last line without a newline this moves pos past the end, which stops the loop.
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The header must match exactly, including case; any other header switches the keys
            // off until the next match.
            inSection = line == "[AppInfo]";
            continue;
        }
        size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, equals));
        std::string value = Trim(line.substr(equals + 1));
        // A refused value leaves the field as it was. An empty value passes and blanks the field.
        if (value.size() > kMaxValueBytes || value.find('\0') != std::string::npos)
            continue;
        if (key == "DisplayName")
            displayName = value;
        else if (key == "Name")
            name = value;
        else if (key == "NameForFiles")
            nameForFiles = value;
    }
    return 1;
}

std::string AppInfo::FindGameData(const std::string& installPath, const std::string& app) {
    const char* env = std::getenv("PVX_GAMEDATA");
    // The override wins without a check that it is a folder.
    if (env != nullptr && env[0] != '\0')
        return RealPath(env);
    std::string beside = installPath + "/GameData";
    if (IsDirectory(beside))
        return RealPath(beside);
    // The name may come from the ini, so it must be a single path component before it is joined.
    // With /opt/x/bin and "demo" the folder tried is /opt/x/share/demo/GameData.
    if (!app.empty() && app.find('/') == std::string::npos && app != "." && app != "..") {
        std::string shared = installPath + "/../share/" + app + "/GameData";
        if (IsDirectory(shared))
            return RealPath(shared);
    }
    return installPath;
}

std::string AppInfo::ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

AppInfo AppInfo::Build(const std::string& exePath) {
    AppInfo info;
    info.displayName = kDefaultDisplayName;
    info.name = kDefaultName;
    info.nameForFiles = kDefaultNameForFiles;
    info.executablePath = exePath;
    info.installPath = RealPath(ParentFolder(exePath));
    std::string text;
    if (ReadSmallFile(info.installPath + "/appinfo.ini", text))
        info.ApplyIni(text);
    // An ini that blanks Name makes the file name stand in for it in the search.
    std::string app = info.name.empty() ? info.nameForFiles : info.name;
    info.gameDataPath = FindGameData(info.installPath, app);
    return info;
}

const AppInfo& AppInfo::Get() {
    static std::once_flag once;
    static AppInfo info;
    // Threads that arrive during the first call wait for it to finish. The record is not rebuilt
    // afterwards, so later changes to the environment or the ini have no effect.
    std::call_once(once, [] { info = Build(ExecutablePath()); });
    return info;
}

}  // namespace appservices
