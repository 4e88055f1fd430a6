/*
 * Clears the GUI table, then looks up its single entry, the orthographic projection.
 */
#include "OzmGLGui.h"

#include "OzmGL.h"

OzmGlGuiApi g_OzmGlGui = {};

void OzmGlGuiLoad(void* (*getProc)(const char* name)) {
    g_OzmGlGui = OzmGlGuiApi{};
    if (getProc == nullptr)
        return;
    OzmGlFetch(g_OzmGlGui.Ortho, getProc, "glOrtho");
}
