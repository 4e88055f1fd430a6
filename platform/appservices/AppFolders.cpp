/*
 * Maps a kind of user folder to a path and makes sure the folder exists. GetAppFolder checks the
 * application name, picks a base folder from the environment, appends the name and a suffix, and
 * creates the result through MakeFolders. Temporary folders take their own route, because they may
 * lie in a directory shared with other users and must pass an ownership and mode check. The output
 * string is written only on success.
 */
#include "AppFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace appservices {

namespace {

// A private folder of ours: a real folder (not a link), owned by this user,
// with no access for group or others (tightened when only the mode is off).
bool CheckPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat reports a symbolic link as a link, so S_ISDIR fails even when the link leads to a
    // folder. The owner is compared before the mode is touched.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // A folder with mode 0755 leaves 055 after the mask and is tightened to 0700.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

bool TemporaryFolder(const std::string& appName, std::string& out) {
    std::string base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        base = std::string(runtime) + "/" + appName;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string root = (tmp && tmp[0] == '/') ? tmp : "/tmp";
        // The user id keeps users apart in a shared directory: user 1000 and "demo" give
        // /tmp/demo-1000.
        base = root + "/" + appName + "-" + std::to_string(static_cast<unsigned long>(geteuid()));
    }
    // EEXIST is accepted because CheckPrivateFolder judges whatever is already there. Any other
    // error leads to one more try after the parent has been created.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        std::string parent = base.substr(0, base.rfind('/'));
        if (!AppFolders::MakeFolders(parent, 0700) || (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST))
            return false;
    }
    if (!CheckPrivateFolder(base))
        return false;
    out = base;
    return true;
}

}  // namespace

bool AppFolders::IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == ".." || name[0] == '{')
        return false;
    // The bytes must be unsigned: as signed values, UTF-8 bytes from 0x80 up would be negative and
    // fail the 0x20 test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

bool AppFolders::BaseFolder(const char* variable, const char* homeFallback, std::string& out) {
    const char* value = std::getenv(variable);
    // A relative path is treated like an unset variable. The folder itself is neither checked nor
    // created here.
    if (value && value[0] == '/') {
        out = value;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return false;
    out = std::string(home) + "/" + homeFallback;
    return true;
}

bool AppFolders::MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty())
        return false;
    struct stat st;
    // stat follows links, so a link to a folder is accepted. An existing folder keeps its mode.
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Starting at index 1 skips the root slash. For "/a/b/c" the loop makes "/a" and "/a/b", and
    // the mkdir after it makes the last part.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    // EEXIST is also what mkdir gives for a plain file, so the result is checked once more.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AppFolders::GetAppFolder(AppFolderKind kind, const std::string& appName, std::string& out) {
    if (!IsSafeName(appName))
        return false;
    std::string base;
    std::string suffix;
    switch (kind) {
        case AppFolderKind::kTemporary:
            return TemporaryFolder(appName, out);
        case AppFolderKind::kApplicationSupport:
        case AppFolderKind::kDocuments:
            if (!BaseFolder("XDG_DATA_HOME", ".local/share", base))
                return false;
            break;
        case AppFolderKind::kSharedUserData:
            if (!BaseFolder("XDG_DATA_HOME", ".local/share", base))
                return false;
            suffix = "/shared";
            break;
        case AppFolderKind::kPreferences:
            if (!BaseFolder("XDG_CONFIG_HOME", ".config", base))
                return false;
            break;
        case AppFolderKind::kCaches:
            if (!BaseFolder("XDG_CACHE_HOME", ".cache", base))
                return false;
            break;
        case AppFolderKind::kLogs:
            if (!BaseFolder("XDG_STATE_HOME", ".local/state", base))
                return false;
            suffix = "/logs";
            break;
        default:
            return false;
    }
    // With kLogs, HOME=/home/u, no XDG_STATE_HOME and the name "demo", this gives
    // /home/u/.local/state/demo/logs.
    std::string folder = base + "/" + appName + suffix;
    if (!MakeFolders(folder, 0700))
        return false;
    out = folder;
    return true;
}

}  // namespace appservices
