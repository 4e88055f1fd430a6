/*
 * Gives the debug text and font calls empty bodies; untrace refills and returns one static buffer.
 */
#include "OzmBackEnd.h"

#include <cstdio>

void OzmPostString(char*, int, int, float) {}

void OzmRenderStrings() {}

void OzmPrintString(char*, int, int) {}

char* untrace(char*) {
    static char text[48];
    std::snprintf(text, sizeof(text), "deleted %d trace commands", 0);
    return text;
}

void OzmStringsFree() {}

void OzmFreeFont() {}

