#pragma once
// COM start-up and shut-down: nothing here uses COM, so both do nothing.
#include "PVXWinTypes.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
