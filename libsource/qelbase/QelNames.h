#pragma once

#include "CQelString.h"

// Checks and clean-up for names that arrive from outside the program.

// The longest resource name, in characters.
constexpr int kQelMaxResourceName = 16;

// 1 when text is a resource name that may be looked up: 1 to 16 characters of
// [a-z0-9_]. Upper-case letters count as their lower-case forms, since every
// lookup folds names to lower case; anything else (path separators, dots,
// blanks, control or non-ASCII bytes) gives 0. A null text gives 0.
int QelIsResourceName(const char* text);
inline int QelIsResourceName(const CQelString& text) { return QelIsResourceName(text.CStr()); }

// A save, vault or player name made safe to use as one file or folder name:
// control characters, DEL, '\\', '/' and ':' are dropped, then every ".." is
// removed until none is left (removing one can join two dots into another).
CQelString QelSanitizeName(const CQelString& name);

// The file name of a player character made from its full name: lower case,
// only the letters, digits and the few marks a name may keep (no separator,
// dot, colon or blank), cut to 16 characters, "0" when nothing is left.
// While taken answers 1 for the name, the name becomes the base cut short
// enough to take a counter (1, 2, ...) behind it within 16 characters.
CQelString QelCharacterFileName(const CQelString& fullName, int (*taken)(const CQelString& name, void* context),
                                void* context);
