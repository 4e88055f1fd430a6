#include "ConsoleServices.h"

#include <string>

#include "CQelInput.h"
#include "OzmBackEnd.h"
#include "OzmConsole.h"

namespace {

// The interpreter offers no completion, function text or history yet.
const char* NoPreInterp(const char*) {
    return nullptr;
}

const char* NoCompletion(const char*, std::vector<const char*>& candidates) {
    candidates.clear();
    return nullptr;
}

int NoHistoryCount() {
    return 0;
}

const char* NoHistoryEntry(int) {
    return nullptr;
}

void PostString(const char* text, int column, int row, float seconds) {
    std::string copy(text);
    OzmPostString(copy.data(), column, row, seconds);
}

int GetKeyboardMode() {
    return g_pQelInput != nullptr ? g_pQelInput->GetKeyboardMode() : 0;
}

void KeyboardModeOn() {
    if (g_pQelInput != nullptr)
        g_pQelInput->KeyboardModeOn();
}

void KeyboardModeOff() {
    if (g_pQelInput != nullptr)
        g_pQelInput->KeyboardModeOff();
}

void ClearInputEvents() {
    if (g_pQelInput != nullptr)
        g_pQelInput->ClearEvents();
}

}  // namespace

ConsoleServices DefaultConsoleServices() {
    ConsoleServices services{};
    services.Interp = FuncInterp;
    services.PreInterp = NoPreInterp;
    services.Completion = NoCompletion;
    services.HistoryCount = NoHistoryCount;
    services.HistoryEntry = NoHistoryEntry;
    services.PostString = PostString;
    services.GetKeyboardMode = GetKeyboardMode;
    services.KeyboardModeOn = KeyboardModeOn;
    services.KeyboardModeOff = KeyboardModeOff;
    services.ClearInputEvents = ClearInputEvents;
    return services;
}

ConsoleServices g_ConsoleServices = DefaultConsoleServices();
