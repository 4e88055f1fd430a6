/*
 * Answers null for every index, so a caller must handle null.
 */
#include "LocalizedCustomStrings.h"

const char* GetLocalizedCustomString(int) {
    return nullptr;
}
