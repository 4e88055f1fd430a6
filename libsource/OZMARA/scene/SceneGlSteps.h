#pragma once
// Small GL steps the frame's passes share: switches by their index in the
// back end's table, the alpha test and depth writes.
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGlobals.h"

namespace scenegl {

// Client arrays by their index in the back end's table.
constexpr int kTexCoordArray = 0;
constexpr int kNormalArray = 1;
constexpr int kColorArray = 2;
constexpr int kVertexArray = 3;

inline void Enable(int index) {
    OzmGlEnable(enableTranslationTable[index]);
}

inline void Disable(int index) {
    OzmGlDisable(enableTranslationTable[index]);
}

inline void AlphaGreater(float reference) {
    if (g_OzmGlAssets.AlphaFunc)
        g_OzmGlAssets.AlphaFunc(kOzmGlGreater, reference);
}

inline void DepthWrites(bool on) {
    if (g_OzmGlAssets.DepthMask)
        g_OzmGlAssets.DepthMask(on ? 1 : 0);
}

}  // namespace scenegl
