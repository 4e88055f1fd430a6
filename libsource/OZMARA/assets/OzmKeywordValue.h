#pragma once
// Reading keyword lines of texture parameter text and material text: the
// first word of a line is its keyword (compared ignoring case), the text
// right after it its argument. Values that do not read as their form leave
// the field as it was.
#include "Vector.h"

// The argument of line when its first word is keyword, else null.
char* OzmKeywordArgument(char* line, const char* keyword);

// "%f"; no number leaves the value.
void OzmReadFloatValue(const char* argument, float& value);
// "%d", else "TRUE" 1 or "FALSE" 0 in any case, else unchanged.
void OzmReadIntValue(const char* argument, int& value);
// "%d", else unchanged.
void OzmReadShortValue(const char* argument, short& value);
// "true" or "1" sets, "false" or "0" clears (any case); else unchanged.
void OzmReadFlagValue(const char* argument, bool& value);
// Three floats; fewer leave the vector.
void OzmReadVectorValue(const char* argument, Vector& value);
// The first word, cut to size - 1 characters; empty when none.
void OzmReadWordValue(const char* argument, char* word, int size);
