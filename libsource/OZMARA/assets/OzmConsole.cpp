/*
 * Runs console lines by copying each into a private buffer, replacing bracketed commands with
 * their results, then handing the remaining text to the command its first word names. Substitution
 * and interpretation call each other, one level per nested bracket, and share the depth counter,
 * the too-deep flag and returnvalue, which the next interpreted line overwrites. Completion
 * matches the last word against the command table, and file execution feeds its lines to the same
 * interpreter.
 */
#include "OzmConsole.h"

#include <cstdio>
#include <cstring>

#include "OzmResource.h"

int g_nHistoryPosition = 0;
bool g_bKeepHistory = false;

// Never deleted, so it stays usable until the process ends.
List<char*>& ConsoleHistory() {
    static List<char*>* history = new List<char*>;
    return *history;
}

namespace {

const int kNameBytes = 128;
const int kFileNameChars = 63;
const int kExtensionChars = 15;
const char kMissingBracket[] = "missing ']'";

// Nesting level of the running FuncInterp calls, and whether one of them
// went past the deepest level (the whole outer line then fails).
int sBracketDepth = 0;
bool sTooDeep = false;
// The rebuilt line after a substitution; used only between an inner call's
// return and the copy back, so nested calls never share it.
char sRebuilt[kConsoleLineBytes];

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char* OzmConsoleSkipBlanks(char* text) {
    while (IsBlank(*text))
        ++text;
    return text;
}

void TrimTrailing(char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        const char c = text[length - 1];
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            break;
        text[--length] = '\0';
    }
}

void CopyCut(char* to, const char* from, size_t bytes) {
    std::snprintf(to, bytes, "%s", from);
}

// A line equal to the newest entry is not stored twice, yet the position still moves to one past
// the newest.
void Remember(const char* line) {
    List<char*>& history = ConsoleHistory();
    if (history.count > 0 && std::strcmp(history[history.count - 1], line) == 0) {
        g_nHistoryPosition = history.count;
        return;
    }
    const size_t length = std::strlen(line);
    char* copy = new char[length + 1];
    std::memcpy(copy, line, length + 1);
    history.Add(copy);
    g_nHistoryPosition = history.count;
}

// The position of the ']' matching the '[' at open, or -1.
int MatchingBracket(const char* line, int open) {
    int depth = 0;
    for (int i = open; line[i] != '\0'; ++i) {
        if (line[i] == '[')
            ++depth;
        else if (line[i] == ']' && --depth == 0)
            return i;
    }
    return -1;
}

// Replaces every bracketed command of work by its result. False when a
// bracket is unbalanced or nested too deep.
bool Substitute(char* work) {
    int i = 0;
    while (work[i] != '\0') {
        // Quoted text is stepped over unsubstituted; an unclosed quote shields the rest of the
        // line.
        if (work[i] == '"') {
            const char* close = std::strchr(work + i + 1, '"');
            if (close == nullptr)
                return true;
            i = static_cast<int>(close - work) + 1;
            continue;
        }
        if (work[i] != '[') {
            ++i;
            continue;
        }
        const int close = MatchingBracket(work, i);
        if (close < 0)
            return false;
        if (sBracketDepth >= kConsoleMaxBracketDepth) {
            sTooDeep = true;
            return false;
        }
        // Cuts work into the text before, the command and the text after, so that the inner call
        // sees only its own command.
        work[i] = '\0';
        work[close] = '\0';
        ++sBracketDepth;
        FuncInterp(work + i + 1);
        --sBracketDepth;
        if (sTooDeep)
            return false;
        // Built aside because two of the pieces lie in work itself. "set x [get y]" with result 5
        // becomes "set x 5".
        std::snprintf(sRebuilt, sizeof(sRebuilt), "%s%s%s", work, returnvalue, work + close + 1);
        std::memcpy(work, sRebuilt, std::strlen(sRebuilt) + 1);
        // Going back to index 1 lets brackets inside the result be run as well.
        i = work[0] != '\0' ? 1 : 0;
    }
    return true;
}

// Copies the command name at text (up to a NUL, space or '=', cut to fit
// name) and returns the argument text after the spaces and '=' that follow.
char* SplitCommand(char* text, char (&name)[kNameBytes]) {
    // The rest is found from the full length before the name is cut, so an overlong name does not
    // spill into the arguments. "speed = 5" gives "speed" and "5".
    size_t length = std::strcspn(text, " =");
    char* rest = text + length;
    if (length >= sizeof(name))
        length = sizeof(name) - 1;
    std::memcpy(name, text, length);
    name[length] = '\0';
    while (*rest == ' ' || *rest == '=')
        ++rest;
    return rest;
}

}  // namespace

char* FuncInterp(char* line) {
    returnvalue[0] = '\0';
    if (line == nullptr)
        return returnvalue;
    line = OzmConsoleSkipBlanks(line);
    if (g_bKeepHistory)
        Remember(line);
    // A copy, since substitution writes into the text. It takes stack once per level: 33 levels of
    // 16384 bytes at the deepest, about 540 KB, to be weighed before raising
    // kConsoleMaxBracketDepth.
    char work[kConsoleLineBytes];
    CopyCut(work, line, sizeof(work));
    // Otherwise Substitute would step over everything up to the next quote.
    if (work[0] == '"')
        work[0] = ' ';
    // Only the outermost call clears the flag; cleared deeper, a failure would not reach the outer
    // line.
    if (sBracketDepth == 0)
        sTooDeep = false;
    if (!Substitute(work)) {
        CopyCut(returnvalue, kMissingBracket, sizeof(returnvalue));
        return returnvalue;
    }
    char name[kNameBytes];
    char* rest = SplitCommand(OzmConsoleSkipBlanks(work), name);
    funcholderbase* holder = FindConCallBack(name);
    if (holder == nullptr) {
        std::snprintf(returnvalue, sizeof(returnvalue), "Function %s not found", name);
        return returnvalue;
    }
    TrimTrailing(rest);
    holder->Engage(rest);
    return returnvalue;
}

char* FuncPreInterp(char* line) {
    returnvalue[0] = '\0';
    if (line == nullptr)
        return returnvalue;
    char work[kConsoleLineBytes];
    CopyCut(work, line, sizeof(work));
    char name[kNameBytes];
    char* rest = SplitCommand(work, name);
    if (funcholderbase* holder = FindConCallBack(name))
        holder->PreEngage(rest);
    // Anything the hook wrote is dropped.
    returnvalue[0] = '\0';
    return returnvalue;
}

char* CommandCompletion(char* line, List<char*>& matches) {
    matches.Reset();
    returnvalue[0] = '\0';
    if (line == nullptr)
        return returnvalue;
    CopyCut(returnvalue, line, sizeof(returnvalue));
    char* space = std::strrchr(returnvalue, ' ');
    char* word = space != nullptr ? space + 1 : returnvalue;
    const size_t wordLength = std::strlen(word);
    ConsoleFuncTable& table = ConsoleFuncs();
    for (int i = 0; i < table.m_nNum; ++i) {
        if (std::strncmp(table.m_pFuncs[i]->m_szName, word, wordLength) == 0)
            matches.Add(table.m_pFuncs[i]->m_szName);
    }
    if (matches.count == 0)
        return returnvalue;
    // The longest prefix all matches share (at least the word).
    size_t common = std::strlen(matches[0]);
    // With get and getall matching, the shared prefix has length 3, so typing g completes to get.
    for (int i = 1; i < matches.count; ++i) {
        size_t same = 0;
        while (same < common && matches[i][same] == matches[0][same])
            ++same;
        common = same;
    }
    // Space from the start of the word, less one byte for the NUL. A single match also gets a
    // trailing space if it fits; with several the word may still go on.
    const size_t room = sizeof(returnvalue) - 1 - static_cast<size_t>(word - returnvalue);
    const bool single = matches.count == 1;
    size_t written = common < room ? common : room;
    std::memcpy(word, matches[0], written);
    if (single && written < room)
        word[written++] = ' ';
    word[written] = '\0';
    return returnvalue;
}

const char* dofile(char* fileName) {
    // Shared by all calls, so a later dofile overwrites the text returned earlier.
    static char result[kConsoleLineBytes];
    const char* given = fileName != nullptr ? fileName : "";
    char name[kFileNameChars + 1];
    char extension[kExtensionChars + 1];
    const char* dot = std::strchr(given, '.');
    const size_t nameLength = dot != nullptr ? static_cast<size_t>(dot - given) : std::strlen(given);
    // The bound is one more than the characters wanted, for the NUL. "init.txt" splits at its
    // first dot into "init" and ".txt", the dot kept.
    CopyCut(name, given, (nameLength < kFileNameChars ? nameLength : kFileNameChars) + 1);
    CopyCut(extension, dot != nullptr ? dot : "", sizeof(extension));
    OpenResource* stream = OzmResGet(name, extension, nullptr, false);
    if (stream == nullptr) {
        std::snprintf(result, sizeof(result), "ERROR:  file '%s' doesn't exist", given);
        return result;
    }
    while (char* line = OzmResGetNextLine(stream)) {
        line = OzmConsoleSkipBlanks(line);
        if (*line == '\0' || *line == '#')
            continue;
        TrimTrailing(line);
        if (*line != '\0')
            FuncInterp(line);
    }
    OzmResFree(stream, 0);
    std::snprintf(result, sizeof(result), "Done executing file '%s'", given);
    return result;
}
