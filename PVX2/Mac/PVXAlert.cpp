/*
 * Turns a string-table key into a title and message, shows them in an SDL message box and reduces
 * the answer to a bool. AlertWithArgs formats the texts, then either ShowBox runs the box on the
 * UI thread or the texts go to stderr and the default answer stands. Fatal errors take the same
 * route and then leave through FatalExit. The parent provider and the exit handler are atomic
 * pointers, so they can be installed from one thread and read from another.
 */
#include "PVXAlert.h"

#include "PVXRuntime.h"
#include "PVXStrings.h"
#include "PVXUITasks.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PVX {

namespace {

std::atomic<SDL_Window* (*)()> g_parentProvider{nullptr};
std::atomic<void (*)(int)> g_fatalExit{nullptr};

constexpr int kButtonNo = 0;
constexpr int kButtonYes = 1;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Continues after the inserted text, so a replacement that contains `from` cannot loop
    // forever.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

bool IsHeadless() {
    const char* mode = std::getenv("PVX_MSGBOX");
    // Any non-empty value counts, even "0".
    if (mode && *mode)
        return true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return true;
    // Before SDL's video is initialised there is no current driver to ask, so the environment
    // variable decides. No driver name at all counts as having a display.
    const char* driver =
        SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Button words: the localised strings, or the words themselves when a table
// lacks them (a box of blank buttons could not be answered).
std::string ButtonText(const char* key) {
    std::string text = GetResString(key, "");
    return text.empty() ? key : text;
}

// Shows the box on the UI thread; false when SDL could not show it.
bool ShowBox(bool isError, bool yesNo, bool defaultYes, const std::string& title, const std::string& message,
             int& chosen) {
    // These strings own the text that the button entries point to, so they must outlive the
    // message box call.
    const std::string ok = ButtonText("OK");
    const std::string yes = ButtonText("Yes");
    const std::string no = ButtonText("No");
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if (!yesNo) {
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            kButtonYes, ok.c_str()};
    } else {
        Uint32 noFlags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // With defaultYes false, "No" gets both Return and Escape and "Yes" gets no key; otherwise
        // Return moves to "Yes".
        if (!defaultYes)
            noFlags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons[count++] = {noFlags, kButtonNo, no.c_str()};
        buttons[count++] = {defaultYes ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : Uint32(0),
                            kButtonYes, yes.c_str()};
    }
    bool shown = false;
    // The lambda uses this frame by reference and `shown` is read right after, so the call must
    // not return before the lambda has run.
    Internal::CallOnUIThread([&] {
        SDL_Window* parent = nullptr;
        if (auto provider = g_parentProvider.load())
            parent = provider();
        SDL_MessageBoxData data{};
        data.flags = isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
        data.window = parent;
        data.title = title.c_str();
        data.message = message.c_str();
        data.numbuttons = count;
        data.buttons = buttons;
        shown = SDL_ShowMessageBox(&data, &chosen) == 0;
        if (parent)
            SDL_RaiseWindow(parent);
    });
    return shown;
}

}  // namespace

void FormatAlertTexts(const std::string& key, const std::vector<FormatArg>& args, std::string& title,
                      std::string& message) {
    // The name is put in after formatting, so a percent sign in it is not taken as a format
    // directive.
    title = FormatChecked(GetResString(key + "_err", ""), args);
    message = FormatChecked(GetResString(key + "_explain", ""), args);
    const char* app = GetAppName();
    const std::string name = app ? app : "";
    ReplaceAll(title, "<<<kGameName>>>", name);
    ReplaceAll(message, "<<<kGameName>>>", name);
}

bool AlertWithArgs(bool isError, bool yesNo, bool defaultYes, const std::string& key,
                   const std::vector<FormatArg>& args) {
    std::string title;
    std::string message;
    FormatAlertTexts(key, args, title, message);
    int chosen = (!yesNo || defaultYes) ? kButtonYes : kButtonNo;
    if (IsHeadless() || !ShowBox(isError, yesNo, defaultYes, title, message, chosen)) {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
        // Set again because a failed ShowBox may have changed `chosen`.
        chosen = (!yesNo || defaultYes) ? kButtonYes : kButtonNo;
    }
    // "OK" carries the id kButtonYes too, so one comparison serves both kinds of box.
    return chosen == kButtonYes;
}

void ErrorDieWithArgs(const std::string& key, const std::vector<FormatArg>& args) {
    AlertWithArgs(true, false, false, key, args);
    FatalExit(1);
}

void FatalExit(int exitCode) {
    if (auto handler = g_fatalExit.load())
        handler(exitCode);
    // Also reached if a handler returns, which keeps the [[noreturn]] promise.
    std::exit(exitCode);
}

void SetAlertParentProvider(SDL_Window* (*provider)()) {
    g_parentProvider.store(provider);
}

void SetFatalExitHandler(void (*handler)(int)) {
    g_fatalExit.store(handler);
}

}  // namespace PVX
