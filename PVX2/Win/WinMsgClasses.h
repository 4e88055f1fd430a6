#pragma once
// Window classes: ANSI names (exact bytes) and 16-bit atoms lead to class
// records that live for the whole run. Registering a name again updates the
// same record and hands out a new atom.
#include "PVXWinTypes.h"
#include "WinMessages.h"

struct PVXWindowClassAtom {
    bool wide;
    WNDCLASSEXA* windowClass;
};

// Null record: last error 87 and 0. Otherwise the new atom (1, 2, ...).
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
ATOM RegisterClassA(const WNDCLASSA* windowClass);

// The class registered under a name; null for null, for an atom value and
// for an unknown name. No call registers wide names.
WNDCLASSEXA* _FindWindowClassExA(const char* name);
WNDCLASSEXA* _FindWindowClassExW(const wchar_t* name);
// The entry of an atom; null for 0, for values above 0xFFFF and for unknown
// atoms.
const PVXWindowClassAtom* PVXFindWindowClassAtom(uintptr_t atom);
