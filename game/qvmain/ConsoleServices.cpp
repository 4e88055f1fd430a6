/*
 * Connects the console's service table to the interpreter, the text output and the input system.
 * Small adapters bridge the differences: they copy const text into writable buffers, turn the
 * interpreter's lists into plain values, and check g_pQelInput at each call, since it may be null.
 */
#include "ConsoleServices.h"

#include <string>

#include "CQelInput.h"
#include "OzmBackEnd.h"
#include "OzmConsole.h"

namespace {

// The interpreter works on its own copy of the line.
const char* PreInterp(const char* line) {
    std::string copy(line != nullptr ? line : "");
    return FuncPreInterp(copy.data());
}

const char* Completion(const char* line, std::vector<const char*>& candidates) {
    candidates.clear();
    std::string copy(line != nullptr ? line : "");
    List<char*> matches;
    const char* completed = CommandCompletion(copy.data(), matches);
    // Only the pointers are copied, so the names still belong to the interpreter.
    for (int i = 0; i < matches.count; ++i)
        candidates.push_back(matches[i]);
    return completed;
}

int HistoryCount() {
    return ConsoleHistory().count;
}

const char* HistoryEntry(int index) {
    List<char*>& history = ConsoleHistory();
    // Any index outside the list gives null, so callers need no bounds check but must accept null.
    return index >= 0 && index < history.count ? history[index] : nullptr;
}

void PostString(const char* text, int column, int row, float seconds) {
    // text must not be null, because std::string cannot be built from a null pointer.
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
    // Goes in without an adapter, so the interpreter works on the caller's own buffer.
    services.Interp = FuncInterp;
    services.PreInterp = PreInterp;
    services.Completion = Completion;
    services.HistoryCount = HistoryCount;
    services.HistoryEntry = HistoryEntry;
    services.PostString = PostString;
    services.GetKeyboardMode = GetKeyboardMode;
    services.KeyboardModeOn = KeyboardModeOn;
    services.KeyboardModeOff = KeyboardModeOff;
    services.ClearInputEvents = ClearInputEvents;
    return services;
}

// Filled during static initialisation; initialisers in other source files cannot count on it being
// ready.
ConsoleServices g_ConsoleServices = DefaultConsoleServices();
