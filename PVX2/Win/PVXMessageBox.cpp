/*
 * Turns a Windows message-box type into a button layout, then shows it through SDL or answers it
 * without a display. The ANSI and wide entry points convert to UTF-8 and forward to MessageBoxU,
 * which picks the mode, gets a button id and maps it to the Windows result. Button ids double as
 * indexes into the button table and as the ids handed to SDL. The place in the answer script is
 * kept between calls and shared by all threads under a lock.
 */
#include "PVXMessageBox.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "HWND_Mac.h"
#include "MacUtils.h"
#include "PVXGPUProbe.h"
#include "PVXSDL.h"
#include "PVXStrings.h"
#include "PVXUITasks.h"

using namespace PVX;

namespace {

// The table below is indexed directly by MessageBoxButtonId, so its rows must keep the order of
// that enum; a row out of place would show one button and return another's result.
struct ButtonInfo {
    const char* key;          // string-table key and script word
    const char* defaultText;  // shown when no string table has the key
    int result;
};

// Indexed by button id.
const ButtonInfo kPVXMessageBoxButtons[] = {
    {"Abort", "Abort", IDABORT},
    {"Retry", "Retry", IDRETRY},
    {"Ignore", "Ignore", IDIGNORE},
    {"Cancel", "Cancel", IDCANCEL},
    {"TryAgain", "Try Again", IDTRYAGAIN},
    {"Continue", "Continue", IDCONTINUE},
    {"OK", "OK", IDOK},
    {"Yes", "Yes", IDYES},
    {"No", "No", IDNO},
};
constexpr int kButtonCount = sizeof(kPVXMessageBoxButtons) / sizeof(kPVXMessageBoxButtons[0]);

struct ButtonSet {
    int count;
    // Unused entries are zero-initialised, and 0 is the id of Abort, so count must be respected
    // when reading them.
    int ids[3];  // SDL array order: the last is the first in Windows order
    // An index into ids, not a button id. In the last set below it is 2, because Cancel stands
    // last there; -1 means that Escape presses no button.
    int escapeIndex;
};

// Indexed by type AND 0x7 (the help flag shows no box).
const ButtonSet kButtonSets[] = {
    {1, {kMsgBtnOK}, -1},                                       // OK
    {2, {kMsgBtnCancel, kMsgBtnOK}, 0},                         // OK, Cancel
    {3, {kMsgBtnIgnore, kMsgBtnRetry, kMsgBtnAbort}, -1},       // Abort, Retry, Ignore
    {3, {kMsgBtnCancel, kMsgBtnNo, kMsgBtnYes}, 0},             // Yes, No, Cancel
    {2, {kMsgBtnNo, kMsgBtnYes}, -1},                           // Yes, No
    {2, {kMsgBtnCancel, kMsgBtnRetry}, 0},                      // Retry, Cancel
    {3, {kMsgBtnContinue, kMsgBtnTryAgain, kMsgBtnCancel}, 2},  // Cancel, Try Again, Continue
};
constexpr UINT kButtonSetCount = sizeof(kButtonSets) / sizeof(kButtonSets[0]);

enum class Mode { kShow, kAuto, kScript };

// An answer script is a short hand-written file; anything past this is ignored.
constexpr size_t kMaxScriptBytes = 64 * 1024;

// The environment variable wins over the headless check, so a box can be answered automatically on
// a machine with a display. Any non-empty value without the script prefix means automatic, not
// just "auto". scriptPath is set only for kScript.
Mode GetMode(std::string& scriptPath) {
    const char* env = std::getenv("PVX_MSGBOX");
    if (env != nullptr && *env != '\0') {
        if (std::strncmp(env, "script:", 7) == 0) {
            scriptPath = env + 7;
            return Mode::kScript;
        }
        return Mode::kAuto;
    }
    return GPU::IsHeadless() ? Mode::kAuto : Mode::kShow;
}

std::vector<std::string> ReadAnswers(const std::string& path) {
    std::vector<std::string> answers;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "[message box] cannot read the answer script %s\n", path.c_str());
        return answers;
    }
    // The buffer starts at the full limit and is then cut to the bytes actually read.
    std::string bytes(kMaxScriptBytes, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // For a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        // For "  Yes " followed by a carriage return, first is 2 and last is 4, so three
        // characters remain: "Yes". Scripts with Windows line ends therefore work.
        answers.push_back(line.substr(first, last - first + 1));
    }
    return answers;
}

// The next scripted answer, or "" when none is left. The script is read
// again whenever PVX_MSGBOX names another file.
std::string NextAnswer(const std::string& path) {
    static std::mutex lock;
    static std::string loadedPath;
    static std::vector<std::string> answers;
    static size_t next = 0;
    std::lock_guard<std::mutex> guard(lock);
    // Asking for the same path again continues at the next answer without rereading the file. A
    // path that could not be read is remembered too, so its warning is not repeated at each box.
    if (path != loadedPath) {
        loadedPath = path;
        answers = ReadAnswers(path);
        next = 0;
    }
    return next < answers.size() ? answers[next++] : std::string();
}

// The button id a headless box takes: the answer's button when it names one
// of the box, else the Return button; -1 for none.
int ChooseWithoutDisplay(const MessageBoxLayout& layout, const std::string& answer) {
    // An empty answer and "default" go straight to the Return button. Words are compared without
    // regard to case and against the table's keys, so "tryagain" matches but the label "Try Again"
    // does not.
    if (!answer.empty() && strcasecmp(answer.c_str(), "default") != 0) {
        for (int i = 0; i < layout.count; ++i)
            if (strcasecmp(answer.c_str(), kPVXMessageBoxButtons[layout.ids[i]].key) == 0)
                return layout.ids[i];
        // The unmatched answer is already used up, so the next box takes the following line.
        std::fprintf(stderr, "[message box] scripted answer \"%s\" is not a button of the box\n",
                     answer.c_str());
    }
    return layout.returnIndex >= 0 ? layout.ids[layout.returnIndex] : -1;
}

Uint32 SDLIconFlags(MessageBoxIcon icon) {
    switch (icon) {
        case kMsgIconError:
            return SDL_MESSAGEBOX_ERROR;
        case kMsgIconWarning:
            return SDL_MESSAGEBOX_WARNING;
        case kMsgIconInformation:
            return SDL_MESSAGEBOX_INFORMATION;
        default:
            return 0;
    }
}

// Shows the box on the UI thread over the main window; the id of the button
// pressed, or -1 when SDL failed or the box was closed without one.
int ShowWithSDL(const MessageBoxLayout& layout, const char* text, const char* caption) {
    // These strings own the label text that the button data points to, so they must outlive the
    // box.
    std::string texts[3];
    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < layout.count; ++i) {
        const ButtonInfo& info = kPVXMessageBoxButtons[layout.ids[i]];
        texts[i] = GetResString(info.key, info.defaultText);
        Uint32 flags = 0;
        if (i == layout.returnIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == layout.escapeIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i] = {flags, layout.ids[i], texts[i].c_str()};
    }
    // The lambda writes both variables by reference in this stack frame, so CallOnUIThread must
    // not return before it has run.
    int chosen = -1;
    int shown = -1;
    Internal::CallOnUIThread([&] {
        HWND main = HWND_Mac::GetMain();
        // Without a main window the parent stays null and SDL shows the box unparented.
        SDL_Window* parent = main != nullptr ? main->GetSDLWindow() : nullptr;
        SDL_MessageBoxData data{};
        data.flags = SDLIconFlags(layout.icon);
        data.window = parent;
        data.title = caption;
        data.message = text;
        data.numbuttons = layout.count;
        data.buttons = buttons;
        shown = SDL::ShowMessageBox(&data, &chosen);
        // Brings the main window back to the front once the box has closed.
        if (parent != nullptr)
            SDL::RaiseWindow(parent);
    });
    return shown == 0 ? chosen : -1;
}

}  // namespace

namespace PVX {

bool GetMessageBoxLayout(UINT type, MessageBoxLayout* layout) {
    // The help bit is kept in the mask so that it pushes the value past the last set: 0x4001 is
    // rejected by the range check, as is the undefined set 7.
    const UINT set = type & (MB_HELP | 0x7u);
    const int defaultButton = static_cast<int>((type & 0x300u) >> 8);
    if (set >= kButtonSetCount || defaultButton == 3 || layout == nullptr)
        return false;
    // For MB_YESNOCANCEL with MB_DEFBUTTON2 (0x103), the set is 3 and defaultButton is 1, so
    // returnIndex is 3 - 1 - 1 = 1, which is No. MB_OK with MB_DEFBUTTON2 asks for a button the
    // box lacks and gets -1.
    const ButtonSet& buttons = kButtonSets[set];
    layout->count = buttons.count;
    for (int i = 0; i < 3; ++i)
        layout->ids[i] = i < buttons.count ? buttons.ids[i] : -1;
    // Counted from the end of the array: Windows order is the reverse.
    layout->returnIndex = defaultButton < buttons.count ? buttons.count - 1 - defaultButton : -1;
    layout->escapeIndex = buttons.escapeIndex;
    // The question icon (0x20) has no case here and ends up as no icon.
    switch (type & 0x70u) {
        case MB_ICONHAND:
            layout->icon = kMsgIconError;
            break;
        case MB_ICONEXCLAMATION:
            layout->icon = kMsgIconWarning;
            break;
        case MB_ICONASTERISK:
            layout->icon = kMsgIconInformation;
            break;
        default:
            layout->icon = kMsgIconNone;
            break;
    }
    return true;
}

int MessageBoxResultOfButton(int id) {
    // The range check also turns the -1 of a box that ended without a button into 0.
    return id >= 0 && id < kButtonCount ? kPVXMessageBoxButtons[id].result : 0;
}

const char* MessageBoxButtonKey(int id) {
    return id >= 0 && id < kButtonCount ? kPVXMessageBoxButtons[id].key : nullptr;
}

}  // namespace PVX

int MessageBoxU(HWND, const char* text, const char* caption, UINT type) {
    MessageBoxLayout layout{};
    // A rejected type returns before the mode is read, so it uses up no scripted answer and logs
    // nothing.
    if (!GetMessageBoxLayout(type, &layout))
        return 0;
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    std::string scriptPath;
    const Mode mode = GetMode(scriptPath);
    if (mode == Mode::kShow)
        return MessageBoxResultOfButton(ShowWithSDL(layout, text, caption));
    const int id =
        ChooseWithoutDisplay(layout, mode == Mode::kScript ? NextAnswer(scriptPath) : std::string());
    const char* key = MessageBoxButtonKey(id);
    std::fprintf(stderr, "[message box] %s: %s -> %s\n", caption, text, key != nullptr ? key : "(none)");
    // Pushes the line out before the caller acts on the result, which may mean ending the process.
    std::fflush(stderr);
    return MessageBoxResultOfButton(id);
}

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    const StrConv conv = MakeStrConv(kStrEncWindowsANSI, kStrEncUTF8);
    std::string utf8Text;
    std::string utf8Caption;
    StrCopy(utf8Text, text, conv);
    StrCopy(utf8Caption, caption, conv);
    // A null caption is passed on as null, not as converted text, so that MessageBoxU puts in its
    // "Error" default.
    return MessageBoxU(window, utf8Text.c_str(), caption != nullptr ? utf8Caption.c_str() : nullptr, type);
}

int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT type) {
    // Wide strings are read as UTF-32: each unit is a whole code point, not half of a UTF-16
    // surrogate pair.
    const StrConv conv = MakeStrConv(kStrEncUTF32LE, kStrEncUTF8);
    std::string utf8Text;
    std::string utf8Caption;
    StrCopy(utf8Text, text, conv);
    StrCopy(utf8Caption, caption, conv);
    return MessageBoxU(window, utf8Text.c_str(), caption != nullptr ? utf8Caption.c_str() : nullptr, type);
}
