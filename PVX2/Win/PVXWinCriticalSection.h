#pragma once
// Windows-style critical sections: recursive mutexes that try the lock
// SpinCount (150) times before they block. The owning thread may enter
// again and must leave as often.
#include "PVXWinTypes.h"

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
