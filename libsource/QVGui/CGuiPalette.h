#pragma once
// The GUI library's copy of the in-game palette colours its own controls
// use (the in-game GUI, in the client, keeps the whole palette).
#include "Vector.h"

struct CGuiPalette {
    static const Vector COLOR_NEW_HIGHLIGHT;
};
