// Feeds arbitrary key and character sequences to the open console: the line
// must stay terminated within its buffer whatever is typed, recalled or
// completed. Byte pairs: (kind, value); an odd kind is a key press.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Console.h"
#include "ConsoleServices.h"
#include "WinMainFrameLoop.h"

namespace {

const std::string kLongText(700, 'q');
const char* const kHistory[] = {"one", "", "three", kLongText.c_str()};
int sKeyboardMode = 1;

ConsoleServices Services() {
    ConsoleServices s{};
    s.Interp = [](char* line) -> char* { return line; };
    s.PreInterp = [](const char* line) -> const char* { return line; };
    s.Completion = [](const char* line, std::vector<const char*>& out) -> const char* {
        out.assign(20, kLongText.c_str());
        out.resize(std::strlen(line) % 21);
        return std::strlen(line) % 2 ? kLongText.c_str() : nullptr;
    };
    s.HistoryCount = [] { return 4; };
    s.HistoryEntry = [](int i) { return kHistory[i]; };
    s.PostString = [](const char*, int, int, float) {};
    s.GetKeyboardMode = [] { return sKeyboardMode; };
    s.KeyboardModeOn = [] { sKeyboardMode = 1; };
    s.KeyboardModeOff = [] { sKeyboardMode = 0; };
    s.ClearInputEvents = [] {};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_ConsoleServices = Services();
    ResetConsole();
    for (size_t i = 0; i + 1 < size; i += 2) {
        g_cConsole.m_bOpen = 1;
        sKeyboardMode = 1;
        if (data[i] & 1)
            HandleWMKeyDownMessage(nullptr, data[i + 1], 0);
        else
            HandleWMCharMessage(data[i + 1]);
        if (data[i] & 2) {
            PostConsoleLine();
            RunEnteredConsoleLine();
        }
        if (std::memchr(g_cConsole.m_szLine, 0, CConsole::kMaxLineLength + 1) == nullptr)
            __builtin_trap();
    }
    return 0;
}
