#pragma once
// The 2D GUI layer. The GUI framework draws its panels between
// OzmGUIStartLayer and OzmGUIStopLayer: an orthographic unit square over
// the GL viewport, with nested viewports that panels open and close. GUI
// coordinates are fractions of the current viewport, x to the right and y
// downward from its top-left corner. Images (COzmGUIImage.h) and strings
// (COzmGUIString.h) are its drawables. Game thread only.
#include "Vector.h"

class COzmGUIDraw {
public:
    virtual void Draw() = 0;
    virtual ~COzmGUIDraw() = default;

    static constexpr int kStackEntries = 11;
    static constexpr int kAlphaEntries = 10;
    // The deepest index a viewport may have: nine open inside the layer.
    static constexpr int kDeepestViewport = kAlphaEntries - 1;

    // Per entry: x, y (pixels from the base viewport's top-left), width,
    // height and a depth flag. Entry 0 is the base viewport.
    static short cm_nViewportStack[kStackEntries][5];
    static float cm_fViewportAlpha[kAlphaEntries];
    // Index of the innermost open viewport; -1 outside the layer.
    static short cm_nCurrentViewport;

    // The product of the open viewports' alphas (1 outside the layer).
    static float GetViewportAlpha();
    // The current viewport's size in pixels (entry 0's outside the layer),
    // at least 1 so that fractions of it stay finite.
    static int GetViewportWidth();
    static int GetViewportHeight();
};

// Opens the layer over the GL viewport and closes it again.
void OzmGUIStartLayer();
void OzmGUIStopLayer();
// Opens a viewport at (x, y) pixels inside the current one and fills it
// with colour ((-1, -1, -1) none, (-2, -2, -2) translucent black) at
// alpha; clearDepth clears depth and stencil and turns depth testing on
// inside it. False, with nothing opened, for a viewport wholly off the
// screen's top or left, an empty one, one outside the layer, or a tenth
// nested one.
bool OzmGUISetupViewport(int x, int y, int w, int h, Vector const& colour, bool clearDepth, float alpha);
// Closes the innermost viewport (the base viewport is never closed).
void OzmGUICloseViewport();
// A part of the picture that changes on its own (a throbbing border), at
// x, y, w, h pixels of the current viewport, for the still frame: its
// colours and vertices are hashed apart and only it is drawn again.
void OzmGUIBeginRegion(int x, int y, int w, int h);
void OzmGUIEndRegion();

// The GUI text scale for the screen width: 1.0 up to 2045 pixels, then 0.5
// more for each further 1024. Also stored in s_currentResolutionTextScalar.
float GetResolutionTextScalar();
extern float s_currentResolutionTextScalar;

// Truncates like a cast to int, saturating at the int range (0 for NaN),
// for values computed from outside data.
int OzmGUIToInt(float value);
