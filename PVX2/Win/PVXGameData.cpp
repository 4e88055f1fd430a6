/*
 * Checks the game-data folder, makes it the working directory and turns failures into messages for
 * the player. EnterGameDataFolder checks the path before calling chdir, and either failure goes to
 * ReportGameDataFailure, which does not return. Code after EnterGameDataFolder can therefore rely
 * on relative paths starting in that folder.
 */
#include "PVXGameData.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PVXAlert.h"
#include "PVXFiles.h"
#include "PVXMessageBox.h"

namespace PVX {

namespace {

const char kTitle[] = "Cannot start the game";
const char kFolderAdvice[] =
    "\n\nSet PVX_GAMEDATA to the folder that holds the game's data, or unset it to use the "
    "GameData folder beside the program.";
const char kFileAdvice[] =
    "\n\nThe game-data folder is incomplete or damaged. Install the game's data again, or set "
    "PVX_GAMEDATA to another game-data folder.";

void AppendToLog(const std::string& title, const std::string& text) {
    PVX::AppendWarningsLog(title + ": " + text);
}

}  // namespace

GameDataFailure CheckGameDataFolder(const std::string& path) {
    struct stat st;
    // Any stat error counts as missing, including a parent folder that may not be searched. stat
    // follows symbolic links, so a link to a folder passes the check below.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return GameDataFailure::kFolderMissing;
    return S_ISDIR(st.st_mode) ? GameDataFailure::kNone : GameDataFailure::kNotAFolder;
}

void GameDataFailureTexts(GameDataFailure failure, const std::string& path, int error, std::string& title,
                          std::string& text) {
    title = kTitle;
    const std::string quoted = "\"" + path + "\"";
    // Built ready to append: EACCES gives ": Permission denied", and 0 gives nothing. Only the
    // unusable-folder and unreadable-key-file messages use it.
    const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
    switch (failure) {
        case GameDataFailure::kNone:
            text.clear();
            return;
        case GameDataFailure::kFolderMissing:
            text = "The game-data folder " + quoted + " does not exist." + kFolderAdvice;
            return;
        case GameDataFailure::kNotAFolder:
            text = "The game-data folder " + quoted + " is not a folder." + kFolderAdvice;
            return;
        case GameDataFailure::kFolderUnusable:
            text = "The game-data folder " + quoted + " cannot be opened" + reason + "." + kFolderAdvice;
            return;
        case GameDataFailure::kKeyFileMissing:
            text = "The key file " + quoted + " is missing." + kFileAdvice;
            return;
        case GameDataFailure::kKeyFileUnreadable:
            // An error of 0 means that no system call is to blame, so the message points at the
            // file's contents instead.
            text = "The key file " + quoted + " cannot be loaded" +
                   (error != 0 ? reason : std::string(": it is damaged or not a key file")) + "." +
                   kFileAdvice;
            return;
        case GameDataFailure::kAliasLeavesFolder:
            text = "The alias " + quoted +
                   " in the [Alias] section of the game data's qvMirel2.ini names a folder outside the game-data "
                   "folder; the game reads its content from inside that folder only.\n\nName a folder inside the "
                   "game-data folder (such as .\\override), or remove the alias to use its default.";
            return;
    }
    // Every enumerator returns above, so this is reached only by a value outside the enum.
    text.clear();
}

void ReportGameDataFailure(GameDataFailure failure, const std::string& path, int error) {
    std::string title;
    std::string text;
    GameDataFailureTexts(failure, path, error, title, text);
    // Logged before the box is shown, because the box can wait for the player; the entry is there
    // even if the process is killed meanwhile.
    AppendToLog(title, text);
    MessageBoxU(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    FatalExit(1);
}

void EnterGameDataFolder(const std::string& path) {
    const GameDataFailure failure = CheckGameDataFolder(path);
    if (failure != GameDataFailure::kNone)
        ReportGameDataFailure(failure, path);
    // Entering can still fail after the check, for example when the folder lacks search permission
    // or was removed in between; errno carries the cause into the message.
    if (::chdir(path.c_str()) != 0)
        ReportGameDataFailure(GameDataFailure::kFolderUnusable, path, errno);
}

}  // namespace PVX
