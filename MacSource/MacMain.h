#pragma once
// What the program's main does: reads the start-up user defaults, registers
// the program's string table and hands over to the runtime with the
// program's hooks. Does not return.
#include "PVXMain.h"

int MacMain(int argc, char** argv, PVX::WinMainFunction winMain);
