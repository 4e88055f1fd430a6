/*
 * Runs the 2D layer as a stack of viewports over the GL one. Starting the layer copies the GL
 * viewport into entry 0 and sets a projection that maps the unit square onto whatever viewport is
 * current, so opening or closing a nested one only has to push or pop an entry and apply it.
 * Alphas sit in a parallel stack and are multiplied on demand. Start and stop must pair, since
 * stopping pops the projection matrix that starting pushed.
 */
#include "COzmGUIDraw.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLGui.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"

#include <GL/gl.h>

short COzmGUIDraw::cm_nViewportStack[COzmGUIDraw::kStackEntries][5] = {};
float COzmGUIDraw::cm_fViewportAlpha[COzmGUIDraw::kAlphaEntries] = {1.0f};
short COzmGUIDraw::cm_nCurrentViewport = -1;
float s_currentResolutionTextScalar = 1.0f;

namespace {

enum { kX = 0, kY = 1, kW = 2, kH = 3, kDepth = 4 };

void Cap(int index, bool on) {
    if (on)
        OzmGlEnable(enableTranslationTable[index]);
    else
        OzmGlDisable(enableTranslationTable[index]);
}

void MatrixMode(unsigned mode) {
    if (g_OzmGlBackEnd.MatrixMode != nullptr)
        g_OzmGlBackEnd.MatrixMode(mode);
}

// glViewport of a stack entry, y flipped against the base viewport.
void ApplyViewport(const short* entry) {
    // Entries measure y down from the top while GL measures it up from the bottom. With a base
    // height of 600, an entry at y 100 and 200 high starts at 600 - 300 = 300.
    const int baseHeight = COzmGUIDraw::cm_nViewportStack[0][kH];
    OzmGlViewport(entry[kX], baseHeight - (entry[kY] + entry[kH]), entry[kW], entry[kH]);
}

int CurrentEntry() {
    // Outside the layer the index is -1, which would read before the array, so entry 0 stands in.
    const int current = COzmGUIDraw::cm_nCurrentViewport;
    return current < 0 ? 0 : current;
}

void FillViewport(const unsigned char rgba[4]) {
    Cap(OZM_TEXTURE_2D, false);
    Cap(OZM_LIGHTING, false);
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(GL_QUADS);
    if (g_OzmGlData.Color4ubv != nullptr)
        g_OzmGlData.Color4ubv(rgba);
    // The unit square fills the current GL viewport under the layer's projection, so the viewport
    // has to be applied before this is called.
    static const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const float* corner : corners)
        if (g_OzmGlData.Vertex3fv != nullptr)
            g_OzmGlData.Vertex3fv(corner);
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
    // Both states are switched on whatever they were before the fill; nothing is saved.
    Cap(OZM_TEXTURE_2D, true);
    Cap(OZM_LIGHTING, true);
}

}  // namespace

int OzmGUIToInt(float value) {
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(value))
        return 0;
    // As a float this limit rounds to 2147483648, the first value an int cannot hold, so >=
    // catches exactly the values that would overflow.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

float COzmGUIDraw::GetViewportAlpha() {
    // Entry 0 counts too, but holds 1. Nested alphas of 0.5 and 0.5 give 0.25; at index -1 the
    // loop does not run and 1 is returned.
    float alpha = 1.0f;
    for (int i = 0; i <= cm_nCurrentViewport && i < kAlphaEntries; ++i)
        alpha *= cm_fViewportAlpha[i];
    return alpha;
}

int COzmGUIDraw::GetViewportWidth() {
    const int w = cm_nViewportStack[CurrentEntry()][kW];
    return w < 1 ? 1 : w;
}

int COzmGUIDraw::GetViewportHeight() {
    const int h = cm_nViewportStack[CurrentEntry()][kH];
    return h < 1 ? 1 : h;
}

void OzmGUIStartLayer() {
    int viewport[4] = {0, 0, 0, 0};
    if (g_OzmGlBackEnd.GetIntegerv != nullptr)
        g_OzmGlBackEnd.GetIntegerv(GL_VIEWPORT, viewport);
    short* base = COzmGUIDraw::cm_nViewportStack[0];
    for (int i = 0; i < 4; ++i)
        base[i] = static_cast<short>(viewport[i]);
    // A clear flag here makes closing back to the base viewport leave depth testing off.
    base[kDepth] = 0;
    COzmGUIDraw::cm_fViewportAlpha[0] = 1.0f;
    COzmGUIDraw::cm_nCurrentViewport = 0;
    Cap(OZM_LIGHTING, false);
    Cap(OZM_DEPTH_TEST, false);
    MatrixMode(GL_PROJECTION);
    // Only the projection is saved for OzmGUIStopLayer; the modelview matrix is overwritten with
    // identity and not put back.
    if (g_OzmGlData.PushMatrix != nullptr)
        g_OzmGlData.PushMatrix();
    if (g_OzmGlBackEnd.LoadIdentity != nullptr)
        g_OzmGlBackEnd.LoadIdentity();
    if (g_OzmGlGui.Ortho != nullptr)
        g_OzmGlGui.Ortho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    MatrixMode(GL_MODELVIEW);
    if (g_OzmGlBackEnd.LoadIdentity != nullptr)
        g_OzmGlBackEnd.LoadIdentity();
    Cap(OZM_BLEND, true);
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
}

void OzmGUIStopLayer() {
    COzmGUIDraw::cm_nCurrentViewport = -1;
    MatrixMode(GL_PROJECTION);
    if (g_OzmGlData.PopMatrix != nullptr)
        g_OzmGlData.PopMatrix();
    MatrixMode(GL_MODELVIEW);
    Cap(OZM_LIGHTING, true);
    Cap(OZM_DEPTH_TEST, true);
}

bool OzmGUISetupViewport(int x, int y, int w, int h, Vector const& colour, bool clearDepth, float alpha) {
    const int current = COzmGUIDraw::cm_nCurrentViewport;
    // The last index accepted here is 8, so the new viewport gets at most 9, the last slot of the
    // alpha stack.
    if (current < 0 || current >= COzmGUIDraw::kDeepestViewport)
        return false;
    if (x + w < 0 || y + h < 0 || w < 1 || h < 1 || x >= static_cast<int>(g_nScreenWidth) ||
        y >= static_cast<int>(g_nScreenHeight))
        return false;
    const short* parent = COzmGUIDraw::cm_nViewportStack[current];
    const int index = current + 1;
    short* entry = COzmGUIDraw::cm_nViewportStack[index];
    // Origins accumulate down the stack: a child at x 20 inside a parent at 100 stores 120, so
    // applying or closing a viewport needs no walk through its ancestors.
    entry[kX] = static_cast<short>(parent[kX] + x);
    entry[kY] = static_cast<short>(parent[kY] + y);
    entry[kW] = static_cast<short>(w);
    entry[kH] = static_cast<short>(h);
    entry[kDepth] = clearDepth ? 1 : 0;
    COzmGUIDraw::cm_fViewportAlpha[index] = alpha;
    COzmGUIDraw::cm_nCurrentViewport = static_cast<short>(index);
    // Must come before the fill, which covers whatever viewport GL has at that moment.
    ApplyViewport(entry);
    const bool none = colour.x == -1.0f && colour.y == -1.0f && colour.z == -1.0f;
    // The fill uses this viewport's own alpha, not the product of the stack. An alpha that
    // truncates to 0 skips the fill, even for translucent black, whose own alpha byte is the fixed
    // 150.
    const int alphaByte = OzmGUIToInt(alpha * 255.0f);
    if (!none && alphaByte > 0) {
        unsigned char rgba[4] = {0, 0, 0, 150};
        if (!(colour.x == -2.0f && colour.y == -2.0f && colour.z == -2.0f)) {
            rgba[0] = static_cast<unsigned char>(OzmGUIToInt(colour.x * 255.0f));
            rgba[1] = static_cast<unsigned char>(OzmGUIToInt(colour.y * 255.0f));
            rgba[2] = static_cast<unsigned char>(OzmGUIToInt(colour.z * 255.0f));
            rgba[3] = static_cast<unsigned char>(alphaByte);
        }
        FillViewport(rgba);
    }
    if (clearDepth) {
        OzmGlClear(kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
        Cap(OZM_DEPTH_TEST, true);
    }
    return true;
}

void OzmGUIBeginRegion(int x, int y, int w, int h) {
    const int current = COzmGUIDraw::cm_nCurrentViewport;
    if (current < 0 || w < 1 || h < 1)
        return;
    // The viewport's pixels from the base viewport's top left, then the
    // window's from its bottom left; a pixel more around for the quads'
    // rounding.
    const short* base = COzmGUIDraw::cm_nViewportStack[0];
    const short* entry = COzmGUIDraw::cm_nViewportStack[current];
    long left = (current == 0 ? base[kX] : entry[kX]) + static_cast<long>(x) - 1;
    const long top = (current == 0 ? 0 : entry[kY]) + static_cast<long>(y) - 1;
    // Flips the region to GL's upward y. With a base at y 0 and 600 high, a region at y 100 and 50
    // high has top 99, so bottom is 600 - 151 = 449 and upper is 501: rows 450 to 500 with a pixel
    // to spare on each side.
    long bottom = static_cast<long>(base[kY]) + base[kH] - (top + h + 2);
    // Worked out before the clamps below, since a clamped left or bottom edge would otherwise push
    // the opposite edge outward.
    long right = left + static_cast<long>(w) + 2, upper = bottom + static_cast<long>(h) + 2;
    // Within the base viewport.
    left = std::max<long>(left, base[kX]);
    bottom = std::max<long>(bottom, base[kY]);
    right = std::min<long>(right, static_cast<long>(base[kX]) + base[kW]);
    upper = std::min<long>(upper, static_cast<long>(base[kY]) + base[kH]);
    if (right <= left || upper <= bottom)
        return;
    OzmStillFrame::BeginRegion(static_cast<int>(left), static_cast<int>(bottom),
                               static_cast<int>(right - left), static_cast<int>(upper - bottom));
}

void OzmGUIEndRegion() {
    OzmStillFrame::EndRegion();
}

void OzmGUICloseViewport() {
    if (COzmGUIDraw::cm_nCurrentViewport <= 0)
        return;
    // Decremented first, so the entry read is the parent's, whose viewport and depth setting come
    // back into force. The depth values themselves are not restored.
    const int index = --COzmGUIDraw::cm_nCurrentViewport;
    const short* entry = COzmGUIDraw::cm_nViewportStack[index];
    ApplyViewport(entry);
    Cap(OZM_DEPTH_TEST, entry[kDepth] != 0);
}

float GetResolutionTextScalar() {
    // The integer division makes the scale move in steps: 2045 gives 1023 / 1024 = 0 and a scale
    // of 1.0, 2046 gives 1.5 and 3070 gives 2.0.
    const int d = static_cast<int>(g_nScreenWidth) - 1022;
    s_currentResolutionTextScalar = d <= 0 ? 1.0f : 1.0f + 0.5f * static_cast<float>(d / 1024);
    return s_currentResolutionTextScalar;
}
