/*
 * Turns key and character messages into edits of one command line, and passes them to the GUI when
 * the console is closed. Both message handlers first write to the event capture if one is running,
 * then route the input: DoConsoleHist gets arrow keys and DoConsole gets characters while the
 * console is open. All editing works on g_cConsole, a fixed buffer plus a cursor, with the
 * interpreter, text output and input mode reached through g_ConsoleServices. Return only closes
 * the console and sets m_bEntered; the text must stay in the buffer until the line has run and
 * ConsoleClearEntry empties it.
 */
#include "Console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelIni.h"
#include "CQelString.h"
#include "CWorldTimer.h"
#include "ConsoleFunc.h"
#include "ConsoleServices.h"
#include "OzmConsole.h"
#include "WinMain.h"

CConsole g_cConsole{};
int g_bGoToKeyboardModeOff = 0;

namespace {

const char kBackspace = 8;
const char kTab = 9;
const char kLineFeed = 10;
const char kReturn = 13;
const char kEscape = 27;
const WPARAM kKeyReturn = 13;
const WPARAM kKeyEscape = 27;
const WPARAM kKeyLeft = 37;
const WPARAM kKeyUp = 38;
const WPARAM kKeyRight = 39;
const WPARAM kKeyDown = 40;
const WPARAM kKeyF10 = 121;
// Arrow keys outside the console reach the GUI as characters 28 to 31.
const WPARAM kArrowToCharacter = kKeyLeft - 28;
const float kLineSeconds = 5.0f;
const float kPreInterpSeconds = 1.0f;
const int kMaxShownCandidates = 15;
const int kCandidateColumn = 4;
const int kCandidateFirstRow = 6;
const unsigned kCandidatePage = 5;

// The first completion candidate shown at the next Tab. Unsigned so that
// paging through a list forever wraps instead of overflowing.
unsigned sCompletionOffset = 0;

CClientQelApp* Client() {
    return g_pAppManager != nullptr ? g_pAppManager->m_pClient : nullptr;
}

char* Line() {
    return g_cConsole.m_szLine;
}

// The bound keeps the scan inside the buffer, so the result is at most 511 even without a
// terminator.
int LineLength() {
    return static_cast<int>(strnlen(g_cConsole.m_szLine, CConsole::kLineBytes - 1));
}

// Copies at most maxLength characters of text into the line.
void SetLine(const char* text, int maxLength) {
    // Copying first lets text point into the line itself, which memcpy alone would not allow. Null
    // text becomes an empty line.
    const std::string copy(text != nullptr ? text : "");
    const size_t length = std::min(copy.size(), static_cast<size_t>(maxLength));
    std::memcpy(g_cConsole.m_szLine, copy.data(), length);
    g_cConsole.m_szLine[length] = '\0';
}

void Post(const char* text, int column, int row, float seconds) {
    if (text != nullptr)
        g_ConsoleServices.PostString(text, column, row, seconds);
}

// Writes one line of time in milliseconds, letter and value. A snapshot time of 2500000 and key 38
// give "2500 K 38"; without a timer the time is 0. Nothing is written unless a capture is on and
// its file is open.
void WriteCaptureLine(CClientQelApp* client, char letter, unsigned value) {
    if (client == nullptr || !client->GetCaptureEvents())
        return;
    CQelFile* file = client->GetCaptureEventFile();
    if (file == nullptr || !file->FileOpened())
        return;
    CWorldTimer* timer = client->GetWorldTimer();
    const int ms = timer != nullptr ? static_cast<int>(timer->GetSnapshotTime() / 1000) : 0;
    CQelString text;
    text.Format("%d %c %d\n", ms, letter, static_cast<int>(value));
    file->Write(text);
}

// The character that toggles the console depends on the client's language. Without a client the
// language counts as 0, which selects the backquote.
unsigned short ConsoleKey(CClientQelApp* client) {
    const int language = client != nullptr ? client->GetClientLanguage() : 0;
    if (language == 5)
        return 3;
    if (language == 2)
        return 0xB0;
    return '`';
}

// Read at every press, so that editing the settings takes effect at once.
bool CheatsEnabled() {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return false;
    CQelString value;
    if (!g_pQelBase->m_pcIni->ReadIniEntry(value, kSettingsIniName, "Game Options", "EnableCheats"))
        return false;
    // Text that does not start with a number reads as 0 and so leaves cheats disabled.
    return std::strtol(value.CStr(), nullptr, 10) == 1;
}

// Switches keyboard mode off only if opening the console had switched it on. The text is left
// alone: Return still needs it, Escape clears it afterwards, and the console key keeps it for the
// next opening.
void CloseConsole() {
    if (g_bGoToKeyboardModeOff)
        g_ConsoleServices.KeyboardModeOff();
    g_cConsole.m_bOpen = 0;
}

// The console key is taken whether or not cheats are enabled.
int ToggleConsole(CClientQelApp* client, unsigned short character) {
    if (character == 3)
        EnableMouseCameraRotateToggle(false);
    if (!CheatsEnabled())
        return 1;
    if (g_cConsole.m_bOpen) {
        CloseConsole();
        return 1;
    }
    // Must be read before KeyboardModeOn below. If the mode was already on, the flag becomes 0 and
    // closing leaves the mode as it was found.
    g_bGoToKeyboardModeOff = g_ConsoleServices.GetKeyboardMode() ? 0 : 1;
    g_ConsoleServices.KeyboardModeOn();
    g_ConsoleServices.ClearInputEvents();
    if (client != nullptr)
        client->TurnOffKeyboardModal();
    g_cConsole.m_bOpen = 1;
    return 1;
}

void Backspace() {
    const int length = LineLength();
    if (length == 0 || g_cConsole.m_nCursor <= 0)
        return;
    if (g_cConsole.m_nCursor > length)
        g_cConsole.m_nCursor = length;
    const int cursor = g_cConsole.m_nCursor;
    // The count includes the terminator. With "abc" and the cursor at 2, 3 - 2 + 1 = 2 bytes move
    // down by one, leaving "ac" and the cursor at 1.
    std::memmove(Line() + cursor - 1, Line() + cursor, static_cast<size_t>(length - cursor + 1));
    --g_cConsole.m_nCursor;
}

// Shows up to 15 candidates from the remembered offset; each Tab pages on
// by 5, wrapping round the list.
void ShowCandidates(const std::vector<const char*>& candidates) {
    const unsigned count = static_cast<unsigned>(candidates.size());
    // A list this short fits on the screen whole, so it starts from its first name at each Tab.
    if (count <= 14)
        sCompletionOffset = 0;
    const float seconds = count > kMaxShownCandidates ? 4.0f : 1.0f;
    const unsigned shown = std::min(count, static_cast<unsigned>(kMaxShownCandidates));
    for (unsigned i = 0; i < shown; ++i) {
        // The modulo wraps the page round the list. With 20 candidates the first Tab shows 0 to
        // 14, the second 5 to 19, and the third 10 to 19 followed by 0 to 4.
        const char* name = candidates[(sCompletionOffset + i) % count];
        Post(name, kCandidateColumn, kCandidateFirstRow + static_cast<int>(i), seconds);
    }
    sCompletionOffset += kCandidatePage;
}

void Complete() {
    std::vector<const char*> candidates;
    const char* completed = g_ConsoleServices.Completion(Line(), candidates);
    if (completed != nullptr)
        SetLine(completed, CConsole::kMaxLineLength);
    // Runs after SetLine so that the interpreter looks up the completed name, not the typed
    // fragment. Post ignores a null answer.
    Post(g_ConsoleServices.PreInterp(Line()), 0, 1, kPreInterpSeconds);
    // A single match needs no list, since it has no alternatives to show.
    if (candidates.size() >= 2)
        ShowCandidates(candidates);
    g_cConsole.m_nCursor = LineLength();
}

void Insert(char character) {
    const int length = LineLength();
    if (g_cConsole.m_nCursor > length)
        g_cConsole.m_nCursor = length;
    if (g_cConsole.m_nCursor < 0)
        g_cConsole.m_nCursor = 0;
    const int cursor = g_cConsole.m_nCursor;
    // length is at most 501, so the moved terminator lands at 502 at most.
    std::memmove(Line() + cursor + 1, Line() + cursor, static_cast<size_t>(length - cursor + 1));
    // The memmove above has opened a gap of one character at the cursor and carried the terminator
    // along.
    Line()[cursor] = character;
    ++g_cConsole.m_nCursor;
    // Holds the line to 501 characters. Inserting into a full line pushes its last character out;
    // typing at its end drops the new character and leaves the cursor at 502, which the next edit
    // brings back into range.
    Line()[CConsole::kMaxLineLength] = '\0';
}

// An index outside the history yields null, which SetLine turns into an empty line.
void Recall(int index) {
    SetLine(g_ConsoleServices.HistoryEntry(index), CConsole::kMaxRecallLength);
    g_cConsole.m_nCursor = LineLength();
}

// The client's event capture: 1 starts a new capture file, 0 ends it.
void captureevents(int on) {
    CClientQelApp* client = Client();
    if (client == nullptr)
        return;
    if (on)
        client->StartEventCapture();
    else
        client->StopEventCapture();
}

// Replays the capture file; the client allows it only behind its
// developer switch.
void playbackevents() {
    if (CClientQelApp* client = Client())
        client->StartEventPlayBack();
}

// Constructed during static initialisation, so these two commands need no install call.
ConsoleFunc sCaptureEvents("captureevents", captureevents);
ConsoleFunc sPlayBackEvents("playbackevents", playbackevents);

}  // namespace

int ConsoleCheatsEnabled() {
    return CheatsEnabled() ? 1 : 0;
}

int HandleWMKeyDownMessage(HWND window, WPARAM key, LPARAM) {
    CClientQelApp* client = Client();
    // Playback ignores the live keys of the window but replays its own
    // recorded keys, which come with no window.
    const bool playBack = client != nullptr && client->GetCaptureEventPlayBack();
    if (window != nullptr && playBack)
        return 0;
    WriteCaptureLine(client, 'K', static_cast<unsigned>(key));
    // The characters a key stands for were recorded as character lines of
    // their own, which playback replays: a replayed key does not make them
    // a second time.
    if (key >= kKeyLeft && key <= kKeyDown) {
        // Without keyboard mode an arrow key goes no further than the capture line written above.
        if (g_ConsoleServices.GetKeyboardMode()) {
            // History keys are also handled during playback, because they produce no character
            // line that could replay them. With the console closed, Up (38) goes on as character
            // 38 - 9 = 29, and HandleWMCharMessage records it.
            if (g_cConsole.m_bOpen)
                DoConsoleHist(static_cast<unsigned short>(key));
            else if (!playBack)
                HandleWMCharMessage(static_cast<unsigned short>(key - kArrowToCharacter));
        }
    } else if ((key == kKeyReturn || key == kKeyEscape) && !playBack) {
        HandleWMCharMessage(static_cast<unsigned short>(key));
    }
    return key == kKeyF10 ? 1 : 0;
}

int HandleWMCharMessage(unsigned short character) {
    CClientQelApp* client = Client();
    WriteCaptureLine(client, 'C', character);
    // Tested before keyboard mode, because the console key must work while that mode is still off.
    // It also means this character never enters the line.
    if (character == ConsoleKey(client))
        return ToggleConsole(client, character);
    if (!g_ConsoleServices.GetKeyboardMode())
        return 0;
    if (g_cConsole.m_bOpen) {
        // An open console takes every remaining character, so the GUI sees none until it closes.
        DoConsole(static_cast<char>(character));
        return 1;
    }
    CQVGuiManager* gui = client != nullptr ? client->GetQVGuiManager() : nullptr;
    return gui != nullptr && gui->HandleKeyPress(character) ? 1 : 0;
}

void DoConsole(char character) {
    switch (character) {
        case kEscape:
            CloseConsole();
            Line()[0] = '\0';
            g_cConsole.m_nCursor = 0;
            break;
        case kReturn:
        case kLineFeed:
            // Closing does not touch the buffer, so the line can still be echoed here, after a "*
            // " two columns wide, and run later.
            CloseConsole();
            Post("* ", 0, 0, kLineSeconds);
            Post(Line(), 2, 0, kLineSeconds);
            g_cConsole.m_bEntered = 1;
            break;
        case kBackspace:
            Backspace();
            break;
        case kTab:
            Complete();
            break;
        default:
            Insert(character);
            break;
    }
}

// Left and Right keep the cursor between 0 and the line length; Up and Down walk the history. With
// 3 entries and the position at 3, Up recalls entry 2, the newest, and Up again entry 1. Down then
// returns to 2, and one more Down reaches 3, which is past the newest and empties the line.
void DoConsoleHist(unsigned short key) {
    if (!g_cConsole.m_bOpen)
        return;
    const int length = LineLength();
    if (key == kKeyLeft)
        g_cConsole.m_nCursor = std::max(g_cConsole.m_nCursor - 1, 0);
    if (key == kKeyRight)
        g_cConsole.m_nCursor = std::min(g_cConsole.m_nCursor + 1, length);
    const int count = g_ConsoleServices.HistoryCount();
    if (count <= 0)
        return;
    // The interpreter may have dropped entries since the last recall.
    g_nHistoryPosition = std::clamp(g_nHistoryPosition, 0, count);
    if (key == kKeyUp) {
        g_nHistoryPosition = std::max(g_nHistoryPosition - 1, 0);
        Recall(g_nHistoryPosition);
    } else if (key == kKeyRight && length == 0) {
        // On an empty line Right has nothing to move over, so it recalls the entry at the current
        // position instead. The position past the newest entry has no text and steps back to the
        // last one.
        if (g_nHistoryPosition >= count)
            g_nHistoryPosition = count - 1;
        Recall(g_nHistoryPosition);
    } else if (key == kKeyDown) {
        g_nHistoryPosition = std::min(g_nHistoryPosition + 1, count);
        if (g_nHistoryPosition == count) {
            Line()[0] = '\0';
            g_cConsole.m_nCursor = 0;
        } else {
            Recall(g_nHistoryPosition);
        }
    }
}

void ConsoleClearEntry() {
    Line()[0] = '\0';
    g_cConsole.m_nCursor = 0;
    g_cConsole.m_bEntered = 0;
}

// Resets only the stored state; no service is called, so the input system's keyboard mode stays as
// it is.
void ResetConsole() {
    g_cConsole = CConsole{};
    g_bGoToKeyboardModeOff = 0;
    g_nHistoryPosition = 0;
    sCompletionOffset = 0;
}
