#pragma once
// The user's standard folders on Linux, from the XDG base-directory variables.
// Each folder returned here already ends in the application's own folder.
#include <string>
#include <sys/types.h>

namespace appservices {

enum class AppFolderKind {
    kApplicationSupport,  // $XDG_DATA_HOME/<app>
    kDocuments,           // same as application support
    kPreferences,         // $XDG_CONFIG_HOME/<app>
    kTemporary,           // $XDG_RUNTIME_DIR/<app>, else $TMPDIR/<app>-<uid>; private, owner checked
    kSharedUserData,      // $XDG_DATA_HOME/<app>/shared
    kCaches,              // $XDG_CACHE_HOME/<app>
    kLogs,                // $XDG_STATE_HOME/<app>/logs
};

class AppFolders {
public:
    // The folder of that kind for the application named appName, created
    // (mode 0700) when missing. False when it cannot be supplied: no usable
    // base folder, an unsafe appName, a creation failure, or a temporary
    // folder that is not a private folder owned by this user.
    static bool GetAppFolder(AppFolderKind kind, const std::string& appName, std::string& out);

    // The XDG base folder for a variable such as "XDG_DATA_HOME": the
    // variable when it holds an absolute path, else $HOME + fallback.
    static bool BaseFolder(const char* variable, const char* homeFallback, std::string& out);

    // Creates path and every missing parent with the given mode; true when
    // the path exists as a folder afterwards.
    static bool MakeFolders(const std::string& path, mode_t mode);

    // True for one path component that cannot climb, name a drive, start a
    // folder token or hide control characters: 1 to 255 bytes, not "." or
    // "..", none of '/', '\\', ':', bytes below 0x20 or 0x7F, no leading '{'.
    static bool IsSafeName(const std::string& name);
};

}  // namespace appservices
