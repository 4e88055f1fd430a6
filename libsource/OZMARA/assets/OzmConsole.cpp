#include "OzmConsole.h"

namespace {
char sNoResult[1] = {0};
}

void dofile(char*) {}

char* FuncInterp(char*) {
    return sNoResult;
}

void OzmSaveGameSnapshot(char*, int, bool) {}
