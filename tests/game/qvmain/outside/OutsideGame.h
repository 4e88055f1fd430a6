#pragma once
// The game as a player starts it, watched from outside: an X server of its
// own (Xvfb), a copy of scripts/play run in a fresh folder (its demo data
// and user folders there, default settings) on that display with the build
// tree's programs, and the GUI state file the game writes for a watcher.
// Input goes to the window through XTest, its pixels are read back from the
// X server, its sound from the file OpenAL Soft's wave output writes.
// Every wait has a time limit and ends early when the game ends. Every wait
// also watches the picture (PictureWatch): a window whose world moves and
// whose picture stays the same past the watchdog's limit, or a load past
// its limit, fails the test with the game's thread stacks and its
// still-frame skip's state, and ends the wait.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GuiState.h"
#include "LayoutCheck.h"
#include "PictureWatch.h"
#include "XDriver.h"

namespace outside {

class OutsideGame {
public:
    OutsideGame() = default;
    ~OutsideGame();
    OutsideGame(const OutsideGame&) = delete;
    OutsideGame& operator=(const OutsideGame&) = delete;

    // Symbols the X server's keyboard lacks that the test types: bound to
    // spare keys when the server starts (before the game reads the
    // keyboard). Set before Start.
    void SetExtraKeys(const std::vector<std::string>& keysymNames) { m_vExtraKeys = keysymNames; }
    // More variables of the game's environment (each run's), over the
    // ones the run sets. Set before Start.
    void SetEnvironment(const std::vector<std::pair<std::string, std::string>>& variables) { m_vEnv = variables; }
    // Starts the X server and the script; "" on success, else what failed.
    std::string Start(const std::string& playScript, const std::string& buildDir);
    // Once the game has ended: starts the script again in the same folder,
    // on the same X server (the user folder as the last run left it, its
    // output added to play.log); "" on success.
    std::string StartAgain();
    // Polls (state file, window, process) every 50 ms until the condition
    // holds; false at the time limit or when the game ended first.
    bool WaitUntil(const std::function<bool()>& condition, double seconds);
    bool WaitForTop(const std::string& layout, double seconds = 60.0);
    // Presses the key once and waits until the panel is no longer on top;
    // false when the key is unknown or the panel stays. A second press
    // before the game shows what the first did counts again (a pause key
    // pressed twice pauses again).
    bool PressUntilGone(const std::string& key, const std::string& layout, double seconds);
    // Reads the state file again; the state last read.
    const GuiState& State();
    // The watchdog's fault ("" while none): the first stays, and every
    // wait after it fails at once.
    const std::string& PictureFault() const { return m_cPicture.Fault(); }
    // The window's pixels now; false without them.
    bool Read(Screen& screen);
    bool Running();
    // The game's exit: its code, or 128 + the signal that ended it; -1
    // while it runs.
    int ExitCode() const { return m_nExitCode; }
    // The loudest sample of the game's sound so far (its 16-bit output
    // written to a file); -1 before any.
    int SoundPeak() const;
    XDriver& X() { return m_cX; }
    const std::string& Folder() const { return m_sFolder; }
    std::string Log() const;
    // Ends the game (killed, if it still runs) and removes the run's folder:
    // a game still writing its state file would refill it under the removal.
    void RemoveFolder();
    // A game still running that did not get where a test waited for it:
    // the stacks of its threads go to standard output (beside its log,
    // Log()), before the game is killed.
    void PrintStacksIfRunning(const std::string& why);

private:
    std::string StartServer();
    // The watchdog's look at the world and, when due, at the window.
    bool Watch();
    std::string m_sFolder;
    std::string m_sDisplay;
    std::string m_sBuildDir;
    std::vector<std::string> m_vExtraKeys;
    std::vector<std::pair<std::string, std::string>> m_vEnv;
    pid_t m_nServer = -1;
    pid_t m_nGame = -1;
    int m_nExitCode = -1;
    bool m_bWindow = false;
    XDriver m_cX;
    GuiState m_cState;
    // A load under the sanitizers on a loaded machine takes up to a minute
    // or two.
    PictureWatch m_cPicture{PictureWatch::kFrozenSeconds, 150.0};
    bool m_bReported = false;
};

}  // namespace outside
