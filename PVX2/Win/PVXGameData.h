#pragma once
// The game-data folder and the files the start-up cannot run without. A
// failure ends the start before anything else happens: its message names
// the folder or file and is shown in a message box, or, without a display,
// written to standard error (PVXMessageBox.h); it is also appended to the
// warnings log. The program then exits with code 1.
#include <string>

namespace PVX {

enum class GameDataFailure {
    kNone = 0,
    kFolderMissing,      // no folder at the path
    kNotAFolder,         // the path names a file or another non-folder
    kFolderUnusable,     // a folder that cannot be entered
    kKeyFileMissing,     // the key file is not in the game-data folder
    kKeyFileUnreadable,  // a key file that does not load
    kAliasLeavesFolder,  // an alias of the game data's ini names a folder outside it ("NAME=path")
};

// kNone for a folder, else what is wrong with path (an empty path counts
// as missing).
GameDataFailure CheckGameDataFolder(const std::string& path);

// The title and text of the message for failure at path (the folder or the
// file); error is an errno value worth naming, or 0.
void GameDataFailureTexts(GameDataFailure failure, const std::string& path, int error, std::string& title,
                          std::string& text);

// Reports the failure and ends the program with exit code 1 through the
// fatal-exit handler. Any thread.
[[noreturn]] void ReportGameDataFailure(GameDataFailure failure, const std::string& path, int error = 0);

// Makes the folder the working folder; a folder that is missing, not a
// folder or cannot be entered is reported and ends the program.
void EnterGameDataFolder(const std::string& path);

}  // namespace PVX
