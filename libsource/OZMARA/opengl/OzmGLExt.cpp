/*
 * Turns the detected extension bits and a few switches into yes-or-no answers about what the
 * renderer may use. Detection fills GLRender::existingextensions; Has tests bits in it, and Cached
 * keeps most answers in sCache until OzmResetCapabilityQueries. Higher-level queries combine lower
 * ones, so a cached combination also freezes the switches it read. Stencil bits and sample counts
 * are asked of GL itself through g_OzmGlBackEnd. Detection has to come before the first query, or
 * answers taken from empty bits would be kept.
 */
#include "OzmGLExt.h"

#include "GLRender.h"
#include "OzmGLBackEnd.h"
#include "OzmGLEffects.h"
#include "OzmGLScene.h"
#include "OzmSwitches.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Read afresh by the two level queries, but OzmOnePassEnvMapAvailable caches a result built on it.
int renderlevel = 2;
int useatifragmentshaders = 1;

namespace {

// The cached answers, -1 until first asked.
enum CachedQuery {
    kMultiTexture,
    kCubeMap,
    kAnisotropic,
    kSGIMipmap,
    kTextureCompression,
    kTwoSidedStencil,
    kSeparateStencil,
    kAAliasing,
    kVertexProgramsNV,
    kARBVertexProgramBit,
    kVertexBufferObjectBit,
    kATIValidate,
    kBumpMapCardValidate,
    kNonRadeon8500,
    kBumpyShiny,
    kOnePassEnvMap,
    kPixelShaders,
    kSoftShadows,
    kFrameBufferModifications,
    kATISoftShadows,
    kATIFrameBufferModifications,
    kStencilBits,
    kMaxSamples,
    kCachedQueryCount
};

// Sized by the last enumerator, so new queries go before kCachedQueryCount.
int sCache[kCachedQueryCount];
bool sCacheReady = false;

// Hands out the entry by reference so callers can store into it. The first use after a reset sets
// all entries to -1; without that, the zero-filled array would read as a cached "no" for every
// query.
int& Slot(CachedQuery query) {
    if (!sCacheReady) {
        for (int& value : sCache)
            value = -1;
        sCacheReady = true;
    }
    return sCache[query];
}

// Runs answer only while the entry is -1. An answer must therefore not be -1 itself, or it would
// be worked out again on each call.
template <class F>
int Cached(CachedQuery query, F answer) {
    int& value = Slot(query);
    if (value == -1)
        value = answer();
    return value;
}

// Needs all bits of mask: with two bits asked and one present, the result is 0.
int Has(unsigned mask) {
    return (GLRender::existingextensions & mask) == mask ? 1 : 0;
}

// The fragment-shader bit (set also by ARB fragment programs) while the
// fragment-shader path may be used.
int OzmGLExtAti() {
    return Has(ATI_FRAGMENT_SHADER_BIT) && useatifragmentshaders ? 1 : 0;
}

int ArbVertexProgramBit() {
    return Cached(kARBVertexProgramBit, [] { return Has(GL_ARB_VERTEX_PROGRAM_BIT); });
}

}  // namespace

// Only lowers the flag; the next Slot call does the refill.
void OzmResetCapabilityQueries() {
    sCacheReady = false;
}

void OzmInitExtensions() {
    GLRender::InitExtensions();
}

// Compares whole tokens, so "GL_EXT_texture" is not found in a list that holds only
// "GL_EXT_texture3D". A name containing a blank cannot match, since tokens end at blanks.
int CheckExtension(const char* name, const unsigned char* list) {
    if (name == nullptr || list == nullptr || *name == '\0')
        return 0;
    size_t length = 0;
    while (name[length] != '\0')
        ++length;
    const unsigned char* at = list;
    while (*at != '\0') {
        while (*at == ' ')
            ++at;
        const unsigned char* start = at;
        while (*at != '\0' && *at != ' ')
            ++at;
        const size_t token = static_cast<size_t>(at - start);
        // Lengths are compared first, which rules out prefixes and keeps the loop inside the
        // token. Trailing blanks give a token of length 0, which cannot equal the non-empty name.
        if (token == length) {
            size_t i = 0;
            while (i < length && start[i] == static_cast<unsigned char>(name[i]))
                ++i;
            if (i == length)
                return 1;
        }
    }
    return 0;
}

int OzmMultiTextureAvailable() {
    return Cached(kMultiTexture, [] { return Has(ARB_MULTITEXTURE_BIT); });
}

int OzmCubeMapAvailable() {
    return Cached(kCubeMap, [] { return Has(ARB_MULTITEXTURE_BIT | EXT_TEXTURE_CUBE_MAP_BIT); });
}

int OzmAnisotropicFilterAvailable() {
    return Cached(kAnisotropic, [] { return Has(EXT_TEXTURE_FILTER_ANISOTROPIC_BIT); });
}

int OzmSGIMipmapAvailable() {
    // Tests the raw bit, so turning useatifragmentshaders off does not bring this answer back to
    // 1.
    return Cached(kSGIMipmap, [] { return Has(EXT_SGIS_MIPMAP_BIT) && !Has(ATI_FRAGMENT_SHADER_BIT) ? 1 : 0; });
}

int OzmTextureCompressionAvailable() {
    return Cached(kTextureCompression,
                  [] { return Has(EXT_TEXTURE_COMPRESSION_S3TC_BIT | ARB_TEXTURE_COMPRESSION_BIT); });
}

int OzmTwoSidedStencilAvailable() {
    return Cached(kTwoSidedStencil, [] { return Has(GL_STENCIL_TWO_SIDED_BIT); });
}

// glStencilOpSeparate: core from GL 2.0, fetched with the scene's entries.
int OzmSeparateStencilAvailable() {
    return Cached(kSeparateStencil, [] {
        // A non-null pointer is not proof of support, as some loaders return one for any name; the
        // version is checked too.
        if (g_OzmGlScene.StencilOpSeparate == nullptr || g_OzmGlBackEnd.GetString == nullptr)
            return 0;
        const unsigned char* version = g_OzmGlBackEnd.GetString(GL_VERSION);
        // Looks at the first character alone: "2.1" gives 1, "1.5" gives 0.
        return version != nullptr && version[0] >= '2' && version[0] <= '9' ? 1 : 0;
    });
}

int OzmSwapControlAvailable() {
    return Has(EXT_SWAP_CONTROL_BIT);
}

int OzmaraUseARBShaders() {
    return Has(GL_ARB_FRAGMENT_PROGRAM_BIT);
}

int OzmIsAAliasingAvailable() {
    return Cached(kAAliasing, [] { return Has(WGL_ARB_MULTISAMPLE_BIT); });
}

int OzmVertexProgramsNVAvailable() {
    return Cached(kVertexProgramsNV, [] { return Has(NV_VERTEX_PROGRAMS_BIT); });
}

int OzmVertexProgramsAvailable() {
    // Only the extension bit is cached; the switch is read on each call.
    return ArbVertexProgramBit() && usearbvertexprograms ? 1 : 0;
}

int OzmVertexBufferObjectARBAvailable() {
    // Tested ahead of the cache, so changing the switch takes effect at once.
    if (g_bDisableVertexBufferObjects)
        return 0;
    return Cached(kVertexBufferObjectBit, [] { return Has(GL_ARB_VERTEX_BUFFER_OBJECT_BIT); });
}

int OzmATIFragmentShaderAvailable() {
    // Uncached, so it follows useatifragmentshaders immediately, while OzmATIValidate and
    // OzmPixelShadersAvailable keep their first answer to the same test.
    return OzmGLExtAti();
}

int OzmATIValidate() {
    return Cached(kATIValidate, [] { return OzmGLExtAti(); });
}

int OzmBumpMapCardValidate() {
    return Cached(kBumpMapCardValidate, [] { return OzmGLExtAti() ? 0 : 1; });
}

int OzmNonRadeon8500Validate() {
    // 0 only when the fragment-shader path is in use and depth textures are absent.
    return Cached(kNonRadeon8500, [] { return !OzmGLExtAti() || Has(GL_ARB_DEPTH_TEXTURE_BIT) ? 1 : 0; });
}

// Two routes lead to 1: register combiners with their companion extensions, or the fragment-shader
// path with ARB vertex programs switched on. The first route does not read the switches.
int OzmBumpMapAvailable() {
    if (Has(ARB_MULTITEXTURE_BIT | EXT_BGRA_BIT | NV_REGISTER_COMBINERS_BIT | EXT_TEXTURE_CUBE_MAP_BIT |
            GL_ARB_VERTEX_PROGRAM_BIT))
        return 1;
    return ArbVertexProgramBit() && usearbvertexprograms && OzmGLExtAti() ? 1 : 0;
}

int OzmNV1xLevelShadersAvailable() {
    // Level 1 is enough for the register-combiner route only; with the fragment-shader path
    // active, level 2 is needed.
    if (renderlevel < 1 || (OzmGLExtAti() && renderlevel == 1))
        return 0;
    return OzmBumpMapAvailable();
}

// Like OzmBumpMapAvailable it accepts either route, but the first also requires
// NV_PIXEL_SHADERS_BIT. Both switches are read inside the cached answer, so later changes wait for
// a reset.
int OzmBumpyShinyAvailable() {
    return Cached(kBumpyShiny, [] {
        if (Has(ARB_MULTITEXTURE_BIT | EXT_BGRA_BIT | NV_REGISTER_COMBINERS_BIT | EXT_TEXTURE_CUBE_MAP_BIT |
                NV_PIXEL_SHADERS_BIT | GL_ARB_VERTEX_PROGRAM_BIT))
            return 1;
        return useatifragmentshaders && usearbvertexprograms &&
                       Has(ARB_MULTITEXTURE_BIT | EXT_BGRA_BIT | EXT_TEXTURE_CUBE_MAP_BIT |
                           ATI_FRAGMENT_SHADER_BIT | GL_ARB_VERTEX_PROGRAM_BIT)
                   ? 1
                   : 0;
    });
}

int OzmNV2xLevelShadersAvailable() {
    // The level is tested outside the cache, so lowering renderlevel below 2 turns this off at
    // once.
    return renderlevel >= 2 && OzmBumpyShinyAvailable() ? 1 : 0;
}

int OzmOnePassEnvMapAvailable() {
    return Cached(kOnePassEnvMap, [] {
        // Needs the fragment-shader path, and with that path OzmNV1xLevelShadersAvailable is 0 at
        // level 1, so in effect this requires level 2.
        return OzmNV1xLevelShadersAvailable() && OzmGLExtAti() && OzmNonRadeon8500Validate() ? 1 : 0;
    });
}

int OzmPixelShadersAvailable() {
    return Cached(kPixelShaders, [] { return OzmGLExtAti(); });
}

int OzmSoftShadowsAvailable() {
    // Fixed at 0, which leaves OzmCheckSoftShadowsAvailable to the ATI query alone.
    return Cached(kSoftShadows, [] { return 0; });
}

int OzmFrameBufferModificationsAvailable() {
    return Cached(kFrameBufferModifications, [] { return 0; });
}

int OzmATISoftShadowsAvailable() {
    return Cached(kATISoftShadows, [] {
        // Read once, inside the cached answer: the switch has to be set before the first query
        // after a reset.
        if (g_nUnlockATISoftShadowsForHotFix == 0)
            return 0;
        return Has(WGL_ARB_RENDER_TO_TEXTURE_BIT | ATI_FRAGMENT_SHADER_BIT);
    });
}

int OzmATIFrameBufferModificationsAvailable() {
    return Cached(kATIFrameBufferModifications, [] {
        return Has(ATI_FRAGMENT_SHADER_BIT | WGL_ARB_RENDER_TO_TEXTURE_BIT | GL_ARB_VERTEX_PROGRAM_BIT) &&
                       OzmNonRadeon8500Validate()
                   ? 1
                   : 0;
    });
}

int OzmCheckSoftShadowsAvailable() {
    return OzmSoftShadowsAvailable() || OzmATISoftShadowsAvailable() ? 1 : 0;
}

int OzmCheckFrameBufferModificationsAvailable() {
    return OzmFrameBufferModificationsAvailable() || OzmATIFrameBufferModificationsAvailable() ? 1 : 0;
}

// The stencil of the framebuffer drawn into: the window's and an
// off-window target's may differ (the frame's target carries a stencil of
// its own), so the answer is kept with the framebuffer it came from and
// asked again when another one is bound.
int OzmGetAvailableStencilBits() {
    // Starts at -1, which no framebuffer name equals.
    static int sAskedOf = -1;
    // Without framebuffer objects only the window is ever drawn into.
    int framebuffer = 0;
    if (g_OzmGlBackEnd.GetIntegerv != nullptr && g_OzmGlEffects.BindFramebuffer != nullptr)
        g_OzmGlBackEnd.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    int& cached = Slot(kStencilBits);
    // Dropping the entry makes Cached ask again below. Moving from the window (0) to a target
    // named 3 and back therefore asks GL three times, while repeated calls on one binding ask
    // once.
    if (cached != -1 && framebuffer != sAskedOf)
        cached = -1;
    sAskedOf = framebuffer;
    return Cached(kStencilBits, [] {
        int bits = 0;
        if (g_OzmGlBackEnd.GetIntegerv != nullptr)
            g_OzmGlBackEnd.GetIntegerv(GL_STENCIL_BITS, &bits);
        // Counts of 32 and more are turned into 0, which keeps the shift in
        // OzmGetStencilClearValue within an int.
        return bits > 0 && bits < 32 ? bits : 0;
    });
}

int OzmGetStencilClearValue() {
    const int bits = OzmGetAvailableStencilBits();
    // For 4 bits: 1 << 3 is 8, less 1 gives 7, binary 0111. A single bit gives 0, the same as no
    // stencil.
    return bits == 0 ? 0 : (1 << (bits - 1)) - 1;
}

// The largest supported count is cached rather than the answer, so one GL query serves all values
// of samples: with a maximum of 8, 4 gives 1 and 16 gives 0.
int OzmQueryAntiAliasingMode(int samples) {
    if (samples < 0)
        return 0;
    if (samples == 0)
        return 1;
    if (!OzmIsAAliasingAvailable())
        return 0;
    int& maxSamples = Slot(kMaxSamples);
    if (maxSamples == -1) {
        // No context to ask: no samples, and the next call asks again.
        if (g_OzmGlBackEnd.GetIntegerv == nullptr)
            return 0;
        int count = 0;
        g_OzmGlBackEnd.GetIntegerv(GL_MAX_SAMPLES, &count);
        // Storing 0 rather than -1 marks the question as answered, and any positive request then
        // fails.
        maxSamples = count > 0 ? count : 0;
    }
    return maxSamples >= samples ? 1 : 0;
}
