#pragma once
#include <cstdint>

// Mouse movement since the last read and four button bytes (0x80 down), in
// the layout of DirectInput's DIMOUSESTATE.
struct CQelMouseState {
    int32_t lX;
    int32_t lY;
    int32_t lZ;
    uint8_t rgbButtons[4];
};
