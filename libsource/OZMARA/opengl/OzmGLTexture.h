/*
 * Creates, deletes, binds and sets up textures through the table g_OzmGl. Parameters go to the
 * texture bound to the target on the active unit, so the order is active unit, bind, then
 * parameters.
 */
#pragma once
// The texture entries of the GL table; each does nothing while its entry is
// null (no context).
#include "OzmGL.h"

const unsigned kOzmGlTexture2D = 0x0DE1;
const unsigned kOzmGlTexture3D = 0x806F;
const unsigned kOzmGlTextureCubeMap = 0x8513;
const unsigned kOzmGlTexture0 = 0x84C0;
const unsigned kOzmGlTextureMagFilter = 0x2800;
const unsigned kOzmGlTextureMinFilter = 0x2801;
const unsigned kOzmGlTextureMaxAnisotropy = 0x84FE;
const int kOzmGlLinear = 0x2601;
const int kOzmGlLinearMipmapLinear = 0x2703;

// With a null entry the names are left unwritten, so set them to 0 beforehand.
inline void OzmGlGenTextures(int count, unsigned* names) {
    if (g_OzmGl.GenTextures && count > 0)
        g_OzmGl.GenTextures(count, names);
}
inline void OzmGlDeleteTextures(int count, const unsigned* names) {
    if (g_OzmGl.DeleteTextures && count > 0)
        g_OzmGl.DeleteTextures(count, names);
}
inline void OzmGlBindTexture(unsigned target, unsigned name) {
    if (g_OzmGl.BindTexture)
        g_OzmGl.BindTexture(target, name);
}
inline void OzmGlTexParameteri(unsigned target, unsigned name, int value) {
    if (g_OzmGl.TexParameteri)
        g_OzmGl.TexParameteri(target, name, value);
}
// Takes GL's enum, not an index: unit 3 is kOzmGlTexture0 + 3 = 0x84C3.
inline void OzmGlActiveTextureARB(unsigned stage) {
    if (g_OzmGl.ActiveTextureARB)
        g_OzmGl.ActiveTextureARB(stage);
}
