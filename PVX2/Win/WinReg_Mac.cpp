/*
 * Has an empty body, so calling it repeatedly changes nothing.
 */
#include "WinReg_Mac.h"

void CloseMacRegistry() {}
