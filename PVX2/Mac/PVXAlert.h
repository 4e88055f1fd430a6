#pragma once
// Alerts of a string-table key: the title is the string of key + "_err", the
// message the string of key + "_explain", both formatted with the alert's
// arguments by the checked formatter (PVXFormat.h, since the formats come
// from the tables) and with every "<<<kGameName>>>" replaced by the
// application name.
//
// With a display the alert is an SDL message box shown on the UI thread over
// the window the parent provider names. Without one (PVX_MSGBOX set, no
// DISPLAY or WAYLAND_DISPLAY, or SDL's dummy or offscreen video driver) the
// title and message go to stderr and the default button is taken.
#include <string>
#include <vector>

#include "PVXFormat.h"

struct SDL_Window;

namespace PVX {

// isError picks the error style. Without yesNo: one "OK" button. With it:
// "No" and "Yes"; Return chooses "Yes" when defaultYes, else both Return and
// Escape choose "No". True for "Yes" or "OK".
bool AlertWithArgs(bool isError, bool yesNo, bool defaultYes, const std::string& key,
                   const std::vector<FormatArg>& args);

template <class... Args>
bool Alert(bool isError, bool yesNo, bool defaultYes, const std::string& key, const Args&... args) {
    return AlertWithArgs(isError, yesNo, defaultYes, key, std::vector<FormatArg>{FormatArg(args)...});
}

// Shows the error alert of key with one "OK" button and ends the program
// with exit code 1 through the fatal-exit handler.
[[noreturn]] void ErrorDieWithArgs(const std::string& key, const std::vector<FormatArg>& args);

template <class... Args>
[[noreturn]] void ErrorDie(const std::string& key, const Args&... args) {
    ErrorDieWithArgs(key, std::vector<FormatArg>{FormatArg(args)...});
}

// The alert title and message of key with the arguments (for tests and
// logs): what the alert shows.
void FormatAlertTexts(const std::string& key, const std::vector<FormatArg>& args, std::string& title,
                      std::string& message);

// Installed by the window layer: the SDL window alerts are parented to (the
// main emulated window), or null. Called on the UI thread.
void SetAlertParentProvider(SDL_Window* (*provider)());

// Ends the program with exitCode through the fatal-exit handler (or
// std::exit when none is installed).
[[noreturn]] void FatalExit(int exitCode);

// Installed by the runtime so a fatal error shuts it down in order (it must
// not return); by default the process exits with the code.
void SetFatalExitHandler(void (*handler)(int exitCode));

}  // namespace PVX
