#pragma once
// The bits of GLRender::existingextensions. Several bits stand for another
// extension than their names say (see the detection table in
// GLRenderExtensions.cpp).

constexpr unsigned EXT_BGRA_BIT = 0x1;
constexpr unsigned ARB_MULTITEXTURE_BIT = 0x2;
constexpr unsigned EXT_TEXTURE_ENV_COMBINE_BIT = 0x4;
constexpr unsigned NV_REGISTER_COMBINERS_BIT = 0x8;
constexpr unsigned EXT_TEXTURE_CUBE_MAP_BIT = 0x10;
constexpr unsigned EXT_FOG_COORD_BIT = 0x20;
constexpr unsigned EXT_SECONDARY_COLOR_BIT = 0x40;
constexpr unsigned NV_VERTEX_PROGRAMS_BIT = 0x80;
constexpr unsigned EXT_TEXTURE_FILTER_ANISOTROPIC_BIT = 0x100;
constexpr unsigned NV_PIXEL_SHADERS_BIT = 0x400;
constexpr unsigned NV_VERTEX_ARRAY_RANGE_BIT = 0x800;
constexpr unsigned NV_VERTEX_ARRAY_RANGE2_BIT = 0x1000;
constexpr unsigned NV_FENCE_BIT = 0x2000;
constexpr unsigned ARB_TEXTURE_COMPRESSION_BIT = 0x4000;
constexpr unsigned EXT_TEXTURE_COMPRESSION_S3TC_BIT = 0x8000;
constexpr unsigned ATIX_PN_TRIANGLES_BIT = 0x10000;
constexpr unsigned EXT_COMPILED_VERTEX_ARRAY_BIT = 0x20000;
constexpr unsigned WGL_ARB_RENDER_TO_TEXTURE_BIT = 0x40000;
constexpr unsigned EXT_SGIS_MIPMAP_BIT = 0x80000;
constexpr unsigned ATI_FRAGMENT_SHADER_BIT = 0x100000;
constexpr unsigned GL_ARB_VERTEX_PROGRAM_BIT = 0x200000;
constexpr unsigned GL_ARB_VERTEX_BUFFER_OBJECT_BIT = 0x400000;
constexpr unsigned NV_REGISTER_COMBINERS2_BIT = 0x800000;
constexpr unsigned GL_STENCIL_TWO_SIDED_BIT = 0x1000000;
constexpr unsigned WGL_NV_RENDER_TO_TEXTURE_RECTANGLE_BIT = 0x2000000;
constexpr unsigned WGL_ARB_BUFFER_REGION_BIT = 0x4000000;
constexpr unsigned WGL_ARB_MULTISAMPLE_BIT = 0x8000000;
constexpr unsigned EXT_SWAP_CONTROL_BIT = 0x10000000;
constexpr unsigned GL_ARB_DEPTH_TEXTURE_BIT = 0x20000000;
constexpr unsigned GL_ARB_FRAGMENT_PROGRAM_BIT = 0x40000000;

// Lists that detection reads in place of the current context's: the GL
// extension list, the window-system list and the renderer name (each may
// be null).
struct GLExtensionLists {
    const char* gl;
    const char* wgl;
    const char* renderer;
};

// The window-system extensions this platform offers.
extern const char* const kOzmWGLExtensions;
// The two tails of the generated bumpy-shiny vertex programs.
extern const char* const szBumpyShinyVPARB_ATI;
extern const char* const szBumpyShinyVPARB_NV;
