#pragma once
// The renderer's 2D layer as the GUI draws through it: the layer, nested
// viewports, and the factories of images and strings. Bound to the OpenGL
// back end's GUI layer; tests bind a recording layer in its place. Game
// thread only.
#include "Vector.h"

class COzmGUIImage;
class COzmGUIString;

struct CQVGuiLayer {
    void (*StartLayer)();
    void (*StopLayer)();
    bool (*SetupViewport)(int x, int y, int w, int h, Vector const& colour, bool clearDepth, float alpha);
    void (*CloseViewport)();
    // A new image of the texture (null name: none); the caller deletes it.
    COzmGUIImage* (*NewImage)(char* texture);
    // A new string of the text in the font; the caller deletes it.
    COzmGUIString* (*NewString)(char* text, char* font, Vector const& colour, float alpha);
    // Draws the buffered image quads.
    void (*FlushBuffer)(float alpha);
    // The text scale of the current screen width.
    float (*GetTextScalar)();
    // The buffered image quads flushed from the first to the second call
    // are drawn as one picture, kept while the same quads come again (may
    // be null: the quads are drawn one by one).
    void (*BeginQuadGroup)();
    void (*EndQuadGroup)();
    // Draws the last such picture again where it was; false when there is
    // none (may be null).
    bool (*RepeatQuadGroup)();
    // What is drawn from the first to the second call changes on its own,
    // within x, y, w, h of the current viewport (may be null).
    void (*BeginRegion)(int x, int y, int w, int h);
    void (*EndRegion)();
};

// The renderer's own GUI layer.
const CQVGuiLayer& QVGuiRendererLayer();
// The layer the GUI draws through; the renderer's unless a test bound
// another.
extern CQVGuiLayer g_cQVGuiLayer;
// Binds layer (the renderer's again with null).
void QVGuiBindLayer(const CQVGuiLayer* layer);
