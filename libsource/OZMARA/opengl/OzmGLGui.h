#pragma once
// The GL entry points only the 2D GUI layer needs beyond the renderer's
// other tables, fetched with them (OzmGlLoad). Null without a context; the
// layer then skips the call. Tests may fill the table with recorders. Game
// thread only.

struct OzmGlGuiApi {
    void (*Ortho)(double left, double right, double bottom, double top, double zNear, double zFar);
};

extern OzmGlGuiApi g_OzmGlGui;

// Fills the table through getProc; a null getProc empties it.
void OzmGlGuiLoad(void* (*getProc)(const char* name));
