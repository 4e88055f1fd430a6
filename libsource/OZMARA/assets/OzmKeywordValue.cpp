/*
 * Splits a keyword line into its first word and the argument after it, and turns argument text
 * into typed values. OzmKeywordArgument gives back a pointer into the caller's own line, which the
 * readers then parse. The numeric readers scan into locals first, so the caller's value changes
 * only after a successful read.
 */
#include "OzmKeywordValue.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

bool OzmKeywordValueIsWordEnd(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

}  // namespace

char* OzmKeywordArgument(char* line, const char* keyword) {
    if (line == nullptr)
        return nullptr;
    const size_t length = std::strlen(keyword);
    // The word-end test keeps a keyword from matching the start of a longer word: "scale" accepts
    // "Scale 2" and yields " 2", but refuses "scaled 2".
    if (strncasecmp(line, keyword, length) != 0 || !OzmKeywordValueIsWordEnd(line[length]))
        return nullptr;
    return line + length;
}

void OzmReadFloatValue(const char* argument, float& value) {
    float read = 0.0f;
    if (std::sscanf(argument, "%f", &read) == 1)
        value = read;
}

void OzmReadIntValue(const char* argument, int& value) {
    int read = 0;
    if (std::sscanf(argument, "%d", &read) == 1) {
        value = read;
        return;
    }
    // Seven characters are enough to tell the two words from longer ones: "FALSEHOOD" is cut to
    // "FALSEHO" and matches neither.
    char word[8];
    OzmReadWordValue(argument, word, sizeof word);
    if (strcasecmp(word, "TRUE") == 0)
        value = 1;
    else if (strcasecmp(word, "FALSE") == 0)
        value = 0;
}

void OzmReadShortValue(const char* argument, short& value) {
    int read = 0;
    if (std::sscanf(argument, "%d", &read) == 1)
        value = static_cast<short>(read);
}

void OzmReadFlagValue(const char* argument, bool& value) {
    char word[8];
    OzmReadWordValue(argument, word, sizeof word);
    if (strcasecmp(word, "true") == 0 || std::strcmp(word, "1") == 0)
        value = true;
    else if (strcasecmp(word, "false") == 0 || std::strcmp(word, "0") == 0)
        value = false;
}

void OzmReadVectorValue(const char* argument, Vector& value) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (std::sscanf(argument, "%f %f %f", &x, &y, &z) == 3)
        value = Vector{x, y, z};
}

void OzmReadWordValue(const char* argument, char* word, int size) {
    const char* at = SkipBlanks(argument);
    int n = 0;
    // size must be at least 1, because the closing NUL is written even when no character fits.
    while (!OzmKeywordValueIsWordEnd(at[n]) && n < size - 1) {
        word[n] = at[n];
        ++n;
    }
    word[n] = '\0';
}
