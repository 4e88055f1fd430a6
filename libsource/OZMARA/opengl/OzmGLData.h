#pragma once
// The GL entry points that move vertex and texel data: buffer objects,
// client arrays and draw calls, immediate-mode vertices, matrices and the
// texture images (with the GLU mip-chain builder). Fetched with the
// renderer's table (OzmGlLoad); null without a context, and each caller
// then skips the call. Tests may fill the table with recorders. Game
// thread only.
#include <cstddef>

struct OzmGlDataApi {
    // Buffer objects.
    void (*GenBuffersARB)(int count, unsigned* names);
    void (*DeleteBuffersARB)(int count, const unsigned* names);
    void (*BindBufferARB)(unsigned target, unsigned name);
    void (*BufferDataARB)(unsigned target, std::ptrdiff_t size, const void* data, unsigned usage);
    void (*BufferSubDataARB)(unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data);
    void (*GetBufferParameterivARB)(unsigned target, unsigned name, int* value);
    void (*GetBufferSubDataARB)(unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, void* data);
    void* (*MapBufferARB)(unsigned target, unsigned access);
    unsigned char (*UnmapBufferARB)(unsigned target);
    // Client arrays and drawing.
    void (*VertexPointer)(int size, unsigned type, int stride, const void* pointer);
    void (*NormalPointer)(unsigned type, int stride, const void* pointer);
    void (*ColorPointer)(int size, unsigned type, int stride, const void* pointer);
    void (*TexCoordPointer)(int size, unsigned type, int stride, const void* pointer);
    void (*VertexAttribPointerARB)(unsigned index, int size, unsigned type, unsigned char normalized, int stride,
                                   const void* pointer);
    void (*DrawArrays)(unsigned mode, int first, int count);
    void (*DrawElements)(unsigned mode, int count, unsigned type, const void* indices);
    // Immediate mode and matrices.
    void (*Color4ubv)(const unsigned char* rgba);
    void (*Color3f)(float red, float green, float blue);
    void (*TexCoord2f)(float s, float t);
    void (*Vertex3fv)(const float* xyz);
    void (*PushMatrix)();
    void (*PopMatrix)();
    // Texture images.
    void (*PixelStorei)(unsigned name, int value);
    void (*TexParameterf)(unsigned target, unsigned name, float value);
    void (*TexImage2D)(unsigned target, int level, int components, int width, int height, int border,
                       unsigned format, unsigned type, const void* pixels);
    void (*TexSubImage2D)(unsigned target, int level, int x, int y, int width, int height, unsigned format,
                          unsigned type, const void* pixels);
    void (*TexImage3D)(unsigned target, int level, int components, int width, int height, int depth, int border,
                       unsigned format, unsigned type, const void* pixels);
    void (*TexSubImage3D)(unsigned target, int level, int x, int y, int z, int width, int height, int depth,
                          unsigned format, unsigned type, const void* pixels);
    void (*CompressedTexImage2DARB)(unsigned target, int level, unsigned format, int width, int height, int border,
                                    int size, const void* data);
    // The GLU builder (scales to powers of two and filters every level).
    int (*Build2DMipmaps)(unsigned target, int components, int width, int height, unsigned format, unsigned type,
                          const void* data);
};

extern OzmGlDataApi g_OzmGlData;

// Fills the table through getProc (GLU's builder from the library itself);
// a null getProc empties it.
void OzmGlDataLoad(void* (*getProc)(const char* name));
