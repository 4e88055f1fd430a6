/*
 * Tests, cleans and builds names by plain byte rules, without touching the file system; whether a
 * file name is in use is left to the caller's callback.
 */
#include "QelNames.h"

#include <cstdio>
#include <string>

int QelIsResourceName(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int length = 0;
    for (; text[length] != '\0'; ++length) {
        const char c = text[length];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // The 17th character already fails, so an overlong text is not read to its end.
        if (length >= kQelMaxResourceName || !allowed) {
            return 0;
        }
    }
    return length > 0;
}

CQelString QelSanitizeName(const CQelString& name) {
    std::string kept;
    for (const char* p = name.CStr(); p != nullptr && *p != '\0'; ++p) {
        // Unsigned, so that bytes from 0x80 up do not compare below 0x20 and get dropped.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') {
            continue;
        }
        kept.push_back(static_cast<char>(c));
    }
    // Runs after the character filter because dropping a separator can create a pair: "./."
    // becomes "..".
    for (size_t at = kept.find(".."); at != std::string::npos; at = kept.find("..")) {
        kept.erase(at, 2);
    }
    return CQelString(kept.c_str());
}

CQelString QelCharacterFileName(const CQelString& fullName, int (*taken)(const CQelString& name, void* context),
                                void* context) {
    CQelString stripped = fullName;
    stripped.StripNonAlphaNumeric(1, 0, 0);
    char base[kQelMaxResourceName + 1] = "0";
    const char* text = stripped.CStr();
    if (text[0] != '\0') {
        std::snprintf(base, sizeof(base), "%s", text);
    }
    CQelString name(base);
    // A counter that wraps to 0 ends the search, and the last candidate is returned even if taken.
    for (unsigned counter = 1; taken != nullptr && taken(name, context) && counter != 0; ++counter) {
        char digits[12];
        const int n = std::snprintf(digits, sizeof(digits), "%u", counter);
        // A 16-character base with counter 10 keeps 14 characters; "bob" is shorter than the limit
        // and becomes "bob10".
        const int keep = kQelMaxResourceName - n < 0 ? 0 : kQelMaxResourceName - n;
        char candidate[kQelMaxResourceName + 1];
        std::snprintf(candidate, sizeof(candidate), "%.*s%s", keep, base, digits);
        name = CQelString(candidate);
    }
    return name;
}
