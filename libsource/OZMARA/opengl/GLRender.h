#pragma once
// The GL render system. Only the two frame-end steps the application shell
// calls exist so far.
#include "PVXWinTypes.h"

class GLRender {
public:
    // The gamma-correction pass over the finished frame. Draws nothing until
    // the frame-buffer effects exist (the exponent is kept in
    // g_fGammaExponent).
    static void RenderGammaCorrection();
    // The frame-end swap: gamma pass, buffer swap and the state-reset draw.
    // Defined by the application shell.
    static void SwapBuffers(HDC dc);
};
