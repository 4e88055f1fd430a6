#pragma once
// Application identity and install layout: the display name, the name, the
// name used for the user's folders, the install folder and the game-data
// folder. Built-in defaults may be overridden by <exe-dir>/appinfo.ini:
//
//   [AppInfo]
//   DisplayName=...
//   Name=...
//   NameForFiles=...
//
// Plain C++; no SDL.
#include <string>

namespace appservices {

class AppInfo {
public:
    std::string displayName;  // empty when neither the defaults nor the ini give one
    std::string name;
    std::string nameForFiles;  // empty means "use the display name"
    std::string executablePath;
    std::string installPath;  // real path of the folder holding the executable
    std::string gameDataPath;

    // The running program's record, built once on first use (thread-safe).
    static const AppInfo& Get();

    // Builds a record for an executable at exePath (tests pass their own).
    static AppInfo Build(const std::string& exePath);

    // Applies appinfo.ini text to the record; unknown keys and malformed
    // lines are ignored. Returns 1 when the text was read, 0 when refused.
    int ApplyIni(const std::string& text);

    // PVX_GAMEDATA, else <installPath>/GameData, else
    // <installPath>/../share/<app>/GameData (app: the name), else installPath.
    static std::string FindGameData(const std::string& installPath, const std::string& app);

    // Absolute path of the running executable ("" when it can't be read).
    static std::string ExecutablePath();
};

}  // namespace appservices
