/*
 * Constant arrays that turn the renderer's small indices into GL enumerations. An entry's position
 * is its meaning, so reordering or inserting one changes what the indices select. The tables check
 * no range: a caller bounds its index first, as SetClientState does with kOzmClientStateCount. The
 * sizes come from the header, and an initialiser shorter than its count would compile and leave
 * zeros at the end.
 */
#include "GLRenderTables.h"

#include <GL/gl.h>
#include <GL/glext.h>

// The order is not GL's own: index 2 gives GL_LINE_STRIP, while the value 2 in GL is GL_LINE_LOOP,
// so an index cannot go to GL untranslated.
const unsigned primTypeTranslationTable[kOzmPrimTypeCount] = {
    GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
    GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP, GL_POLYGON, GL_LINE_LOOP};

const unsigned texParamTranslationTable[kOzmTexParamCount] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T,
                                                              GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER};

const unsigned textureFormatTranslationTable[kOzmTextureFormatCount] = {
    GL_RGBA,
    GL_RGB,
    GL_LUMINANCE_ALPHA,
    GL_LUMINANCE,
    GL_BGRA_EXT,
    GL_COMPRESSED_LUMINANCE_ARB,
    GL_COMPRESSED_LUMINANCE_ALPHA_ARB,
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};

// SetClientState reads only entries 0 to 3 and 12 from here; the eight between them keep the range
// array at index 12.
const unsigned clientStateTranslationTable[kOzmClientStateCount] = {
    GL_TEXTURE_COORD_ARRAY,     GL_NORMAL_ARRAY,            GL_COLOR_ARRAY,
    GL_VERTEX_ARRAY,            GL_VERTEX_ATTRIB_ARRAY1_NV, GL_VERTEX_ATTRIB_ARRAY3_NV,
    GL_VERTEX_ATTRIB_ARRAY4_NV, GL_VERTEX_ATTRIB_ARRAY5_NV, GL_VERTEX_ATTRIB_ARRAY12_NV,
    GL_VERTEX_ATTRIB_ARRAY13_NV, GL_VERTEX_ATTRIB_ARRAY14_NV, GL_VERTEX_ATTRIB_ARRAY15_NV,
    GL_VERTEX_ARRAY_RANGE_APPLE};

// The cube faces start at entry 2, which MakeNormalizationCubeMap relies on when it looks up 2 +
// i.
const unsigned texParamTargetTranslationTable[kOzmTexParamTargetCount] = {
    GL_TEXTURE_2D,
    GL_TEXTURE_CUBE_MAP,
    GL_TEXTURE_CUBE_MAP_POSITIVE_X,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

const unsigned fogModeTranslationTable[kOzmFogModeCount] = {GL_LINEAR, GL_EXP, GL_EXP2};

const unsigned queryTranslationTable[kOzmQueryCount] = {GL_FOG, 0, 0, 0, 0};

// Entries 1 and 2 are both GL_MODELVIEW, as GL keeps model and view in one matrix.
const unsigned transformTranslationTable[kOzmTransformCount] = {GL_PROJECTION, GL_MODELVIEW, GL_MODELVIEW,
                                                                GL_TEXTURE};

const unsigned cmpTranslationTable[kOzmCmpCount] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

const unsigned cullTranslationTable[kOzmCullCount] = {GL_CW, GL_CCW};

const unsigned stencilOpTranslationTable[kOzmStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE,
                                                                GL_INCR, GL_DECR, GL_INVERT};

const unsigned fillTranslationTable[kOzmFillCount] = {GL_POINT, GL_LINE, GL_FILL};

const unsigned facingTranslationTable[kOzmFacingCount] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};

const unsigned materialTranslationTable[kOzmMaterialCount] = {GL_SHININESS, GL_AMBIENT, GL_DIFFUSE,
                                                              GL_EMISSION, GL_SPECULAR};

// Not the order of materialTranslationTable: index 3 is GL_SPECULAR here and GL_EMISSION there.
const unsigned colorTrackingTranslationTable[kOzmColorTrackingCount] = {
    GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE};

const unsigned lightTranslationTable[kOzmLightCount] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION,
                                                        GL_QUADRATIC_ATTENUATION};
