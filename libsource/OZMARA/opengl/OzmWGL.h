#pragma once
// WGL-style OpenGL contexts over the platform layer's SDL contexts: a
// context is made for the window of a device context, made current on the
// calling thread, and presented by swapping that window. Game thread only.
#include "PVXWinTypes.h"

// A new context for the device context's window, current on return; null
// when the device context has no window or no context can be made.
HGLRC wglCreateContext(HDC dc);
// Makes context current for the device context's window; (null, null)
// releases the current one. Loads the renderer's GL entry points. 1 on
// success.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
