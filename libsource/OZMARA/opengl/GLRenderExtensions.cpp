// Extension detection: which GL features the context offers, and what the
// back end prepares from that.

#include <cstdlib>
#include <cstring>

#include "GLRender.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "OzmNormalMap.h"
#include "OzmSwitches.h"
#include "PVXPrefs.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Turns the extension lists of the context, or lists set in their place, into capability bits, and
// prepares the renderer from those bits. Two tables map extension names to bits; preferences can
// switch some rows off, and the capability mask filters the result. InitExtensions runs the steps
// in a fixed order: find the bits, settle the anisotropy limits, pick the pixel shading functions
// with the matching vertex program texts, then start a vertex pool. Replacement lists must be set
// before it runs.
unsigned GLRender::existingextensions = 0;
// Bits cleared here before InitExtensions hide a feature the driver offers; all ones let each
// found bit through.
unsigned GLRender::cm_uiCapabilityMask = 0xFFFFFFFFu;
// Stays at 16 when the filter is unavailable or the back end has no GetFloatv, as detection
// overwrites it only when it can ask.
float GLRender::largest_supported_anisotropy = 16.0f;
int GLRender::cm_nAnisotropy = 1;
bool GLRender::cm_bAnisotropyUnbounded = false;
int GLRender::multmatrix = 1;
RequestPoolManager* GLRender::manRef = nullptr;
// These three are null until InitExtensions has chosen a path. One branch sets them together, so
// they stay matched to one another and to the vertex program tail.
void (*GLRender::pfuncEnablePixelShaders)(int, COzmTexture*, COzmTexture*, COzmTexture*, COzmTexture*) = nullptr;
void (*GLRender::pfuncSetPixelShaderAmbientColor)(Vector&, float) = nullptr;
void (*GLRender::pfuncSetBumpLightColor)(Vector&, float) = nullptr;

const char* const kOzmWGLExtensions = "WGL_EXT_swap_control";

// Puts the three products into one coordinate set, number 4, from which the bumpy-shiny fragment
// programs fetch their vector E. The combiner tail spreads the same products over the w of sets 1
// to 3 instead.
const char* const szBumpyShinyVPARB_ATI =
    "DP3   result.texcoord[4].x, vReg10, program.env[92];\n"
    "DP3   result.texcoord[4].y, vReg10, program.env[91];\n"
    "DP3   result.texcoord[4].z, vReg10, program.env[90];\n";
const char* const szBumpyShinyVPARB_NV =
    "DP3   result.texcoord[1].w, vReg10, program.env[92];\n"
    "DP3   result.texcoord[2].w, vReg10, program.env[91];\n"
    "DP3   result.texcoord[3].w, vReg10, program.env[90];\n";

namespace {

// Borrowed, not copied: the struct and its strings must outlive each detection that reads them.
const GLExtensionLists* sInjectedLists = nullptr;

// A row can depend on a preference: the vertex array rows count only with VAREnable set, the
// buffer object row only while VBODisable is not.
enum Needs { kAlways, kWithVAREnable, kWithoutVBODisable };

struct ExtensionRow {
    const char* name;
    // May hold more than one bit: GL_ARB_fragment_program sets 0x40000000 and 0x100000, so either
    // fragment extension leads to the fragment path.
    unsigned bits;
    Needs needs;
};

// In the order detection checks them.
const ExtensionRow kGLExtensions[] = {
    {"GL_EXT_stencil_two_side", GL_STENCIL_TWO_SIDED_BIT, kAlways},
    {"GL_EXT_bgra", EXT_BGRA_BIT, kAlways},
    {"GL_ARB_multitexture", ARB_MULTITEXTURE_BIT, kAlways},
    {"GL_ARB_texture_env_combine", EXT_TEXTURE_ENV_COMBINE_BIT, kAlways},
    {"GL_NV_register_combiners", NV_REGISTER_COMBINERS_BIT, kAlways},
    {"GL_NV_register_combiners2", NV_REGISTER_COMBINERS2_BIT, kAlways},
    {"GL_ARB_texture_cube_map", EXT_TEXTURE_CUBE_MAP_BIT, kAlways},
    {"GL_EXT_fog_coord", EXT_FOG_COORD_BIT, kAlways},
    {"GL_EXT_secondary_color", EXT_SECONDARY_COLOR_BIT, kAlways},
    {"GL_NV_vertex_program", NV_VERTEX_PROGRAMS_BIT, kAlways},
    {"GL_EXT_texture_filter_anisotropic", EXT_TEXTURE_FILTER_ANISOTROPIC_BIT, kAlways},
    {"GL_NV_texture_shader", NV_PIXEL_SHADERS_BIT, kAlways},
    {"GL_APPLE_vertex_array_range", NV_VERTEX_ARRAY_RANGE_BIT, kWithVAREnable},
    {"GL_APPLE_vertex_array_object", NV_VERTEX_ARRAY_RANGE2_BIT, kWithVAREnable},
    {"GL_APPLE_fence", NV_FENCE_BIT, kWithVAREnable},
    {"GL_ARB_texture_compression", ARB_TEXTURE_COMPRESSION_BIT, kAlways},
    {"GL_EXT_texture_compression_s3tc", EXT_TEXTURE_COMPRESSION_S3TC_BIT, kAlways},
    {"GL_ATI_pn_triangles", ATIX_PN_TRIANGLES_BIT, kAlways},
    {"GL_EXT_compiled_vertex_array", EXT_COMPILED_VERTEX_ARRAY_BIT, kAlways},
    {"GL_ARB_framebuffer_object", WGL_ARB_RENDER_TO_TEXTURE_BIT, kAlways},
    {"GL_SGIS_generate_mipmap", EXT_SGIS_MIPMAP_BIT, kAlways},
    {"GL_ATI_text_fragment_shader", ATI_FRAGMENT_SHADER_BIT, kAlways},
    {"GL_ARB_vertex_program", GL_ARB_VERTEX_PROGRAM_BIT, kAlways},
    {"GL_ARB_fragment_program", GL_ARB_FRAGMENT_PROGRAM_BIT | ATI_FRAGMENT_SHADER_BIT, kAlways},
    {"GL_ARB_depth_texture", GL_ARB_DEPTH_TEXTURE_BIT, kAlways},
    {"GL_ARB_vertex_buffer_object", GL_ARB_VERTEX_BUFFER_OBJECT_BIT, kWithoutVBODisable},
    {"GL_EXT_texture_rectangle", WGL_NV_RENDER_TO_TEXTURE_RECTANGLE_BIT, kAlways},
    {"GL_ARB_multisample", WGL_ARB_MULTISAMPLE_BIT, kAlways},
};

// The platform's own list names only swap control, so the rectangle bit then has to come from
// GL_EXT_texture_rectangle in the other table.
const ExtensionRow kWGLExtensions[] = {
    {"WGL_NV_render_texture_rectangle", WGL_NV_RENDER_TO_TEXTURE_RECTANGLE_BIT, kAlways},
    {"WGL_ARB_buffer_region", WGL_ARB_BUFFER_REGION_BIT, kAlways},
    {"WGL_EXT_swap_control", EXT_SWAP_CONTROL_BIT, kAlways},
};

const char* ContextString(unsigned name) {
    if (g_OzmGlBackEnd.GetString == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(g_OzmGlBackEnd.GetString(name));
}

// A null member of the injected lists is returned as it is, without falling back to the context's
// string.
const char* GLList() {
    return sInjectedLists != nullptr ? sInjectedLists->gl : ContextString(GL_EXTENSIONS);
}

const char* WGLList() {
    return sInjectedLists != nullptr ? sInjectedLists->wgl : kOzmWGLExtensions;
}

const char* RendererName() {
    return sInjectedLists != nullptr ? sInjectedLists->renderer : ContextString(GL_RENDERER);
}

// A row switched off by its preference is skipped even when the list names the extension, so its
// bits stay clear.
unsigned Detect(const ExtensionRow* rows, size_t count, const char* list, bool varEnable, bool vboDisable) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(list);
    unsigned found = 0;
    for (size_t i = 0; i < count; ++i) {
        const ExtensionRow& row = rows[i];
        if (row.needs == kWithVAREnable && !varEnable)
            continue;
        if (row.needs == kWithoutVBODisable && vboDisable)
            continue;
        if (CheckExtension(row.name, text))
            found |= row.bits;
    }
    return found;
}

// setup followed by tail, newly allocated (null when out of memory).
char* Compose(const char* setup, const char* tail) {
    const size_t a = std::strlen(setup);
    const size_t b = std::strlen(tail);
    // The extra byte is for the terminator, which the second copy brings along from the tail:
    // lengths 5 and 3 take 9 bytes.
    char* text = static_cast<char*>(std::malloc(a + b + 1));
    if (text == nullptr)
        return nullptr;
    std::memcpy(text, setup, a);
    std::memcpy(text + a, tail, b + 1);
    return text;
}

// Reads existingextensions, so the bits must be final before the call. The tail has to come from
// the same branch as the functions, because the two paths expect the products in different
// coordinates.
void ChoosePixelShading() {
    const char* tail;
    const bool fragment = (GLRender::existingextensions & ATI_FRAGMENT_SHADER_BIT) == ATI_FRAGMENT_SHADER_BIT;
    if (fragment) {
        GLRender::pfuncEnablePixelShaders = GLRender::EnableFragmentShaders;
        GLRender::pfuncSetPixelShaderAmbientColor = GLRender::SetFragmentShaderConstant0;
        GLRender::pfuncSetBumpLightColor = GLRender::SetFragmentShaderConstant1;
        tail = szBumpyShinyVPARB_ATI;
    } else {
        GLRender::pfuncEnablePixelShaders = GLRender::EnableCombiners;
        GLRender::pfuncSetPixelShaderAmbientColor = GLRender::SetCombinerConstant0;
        GLRender::pfuncSetBumpLightColor = GLRender::SetCombinerConstant1;
        tail = szBumpyShinyVPARB_NV;
    }
    // Each detection composes the texts anew; the previous ones go.
    std::free(szBumpyShinyVPARB);
    // Both globals must be null or hold malloc memory at this point; free accepts null.
    std::free(szBumpyShinySkinVPARB);
    szBumpyShinyVPARB = Compose(szBumpyShinySetupVPARB, tail);
    szBumpyShinySkinVPARB = Compose(szBumpyShinySkinSetupVPARB, tail);
    if (fragment)
        GLRender::InitializeATIFragmentShaders();
}

}  // namespace

void GLRender::SetExtensionLists(const GLExtensionLists* lists) {
    sInjectedLists = lists;
}

void GLRender::InitExtensions() {
    // Answers given before this context's extensions were known (as when
    // the first frames run before the device starts) are asked again.
    OzmResetCapabilityQueries();
    const bool varEnable = PVX::GetPrefAsBool("VAREnable", false);
    const bool vboDisable = PVX::GetPrefAsBool("VBODisable", false);
    unsigned found = Detect(kGLExtensions, sizeof(kGLExtensions) / sizeof(kGLExtensions[0]), GLList(),
                            varEnable, vboDisable);
    found |= Detect(kWGLExtensions, sizeof(kWGLExtensions) / sizeof(kWGLExtensions[0]), WGLList(), varEnable,
                    vboDisable);
    // The mask applies to the newly found bits only. Bits set by an earlier detection remain.
    existingextensions |= found & cm_uiCapabilityMask;

    if (existingextensions & NV_VERTEX_PROGRAMS_BIT) {
        const char* renderer = RendererName();
        if (renderer != nullptr && std::strstr(renderer, "GeForce3") != nullptr)
            g_bVertexBufferObjectsWriteOnly = false;
    }
    // Needs the bits merged above, and must come before any code that limits a level by this
    // value.
    if (OzmAnisotropicFilterAvailable() && g_OzmGlBackEnd.GetFloatv != nullptr)
        g_OzmGlBackEnd.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest_supported_anisotropy);
    // The software renderer's anisotropic filtering takes a sample for each
    // texel along the footprint's length, whatever the level asked: a surface
    // seen nearly edge-on holds a tile of the frame for seconds, edge-on for
    // minutes. Its textures are filtered without it.
    const char* renderer = RendererName();
    cm_bAnisotropyUnbounded = renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
    if (cm_bAnisotropyUnbounded)
        cm_nAnisotropy = 1;
    InitAttenuationTexture();
    // Bump-mapped textures become normal maps through the back end.
    g_pOzmNormalMapUploader = ConvertHeightFieldAndLoadNormalMapTexture;
    ChoosePixelShading();
    if (usearbvertexprograms)
        enableTranslationTable[OZM_VERTEX_PROGRAM] = GL_VERTEX_PROGRAM_ARB;
    // The buffer object answer depends on the bits and on VBODisable, so the pool can be chosen
    // only after detection.
    if (OzmVertexBufferObjectARBAvailable())
        InitializeVertexBufferObjectPoolManager();
    else
        InitializeSystemPoolManager();
    // manRef starts null, so the initialiser chosen above has to have set it by now.
    manRef->RestorePoolManager();
}
