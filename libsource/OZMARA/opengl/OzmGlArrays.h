#pragma once
// The client arrays GL draws from, as the renderer set them: for each
// fixed-function array (vertex, normal, colour, the texture coordinates of
// eight client units) and each generic vertex attribute, whether it is
// enabled, the buffer it reads (0: client memory), where (an offset into
// the buffer, or a client address), its stride and element size; the array
// and element buffer bindings, and the storage size of every buffer. Each
// call that sets any of these goes through here, and on to the renderer's
// GL tables (a null entry is skipped).
//
// A buffer deleted, or given storage of another size, first has every
// enabled array that reads it turned off: GL would make such an array a
// client pointer on a null base (the offset), which a later draw reads.
// Client memory given back (a system-memory pool freed or moved) turns off
// the client arrays that point into it, for the same reason.
// Game thread only.
#include <cstddef>
#include <cstdint>

enum OzmGlArrayKind {
    kOzmArrayVertex = 0,
    kOzmArrayNormal,
    kOzmArrayColour,
    kOzmArrayTexCoord0,                       // + client unit (0 to 7)
    kOzmArrayAttribute0 = kOzmArrayTexCoord0 + 8,  // + generic attribute (0 to 15)
    kOzmArrayCount = kOzmArrayAttribute0 + 16
};

struct OzmGlArray {
    uintptr_t pointer = 0;  // offset into buffer, or a client address when buffer is 0
    unsigned buffer = 0;
    size_t stride = 0;  // bytes from one element to the next
    size_t bytes = 0;   // bytes of one element
    bool enabled = false;
};

class OzmGlArrays {
public:
    static constexpr int kTexCoordUnits = 8;
    static constexpr int kAttributes = 16;

    // Buffer objects.
    static void BindBuffer(unsigned target, unsigned name);
    static void BufferData(unsigned target, std::ptrdiff_t size, const void* data, unsigned usage);
    static void DeleteBuffer(unsigned name);
    // The size bytes at memory are about to be freed.
    static void ForgetClientMemory(const void* memory, size_t size);
    // Array pointers (texture coordinates on the client unit).
    static void VertexPointer(int size, unsigned type, int stride, const void* pointer);
    static void NormalPointer(unsigned type, int stride, const void* pointer);
    static void ColorPointer(int size, unsigned type, int stride, const void* pointer);
    static void TexCoordPointer(int size, unsigned type, int stride, const void* pointer);
    static void AttributePointer(unsigned index, int size, unsigned type, bool normalized, int stride,
                                 const void* pointer);
    // The client unit (0 to 7) of the texture-coordinate calls.
    static void SelectClientUnit(unsigned unit);
    // Fixed-function arrays by their GL name (an untracked one is passed on).
    static void EnableClientState(unsigned array);
    static void DisableClientState(unsigned array);
    static void EnableAttribute(unsigned index);
    static void DisableAttribute(unsigned index);
    // Turns off every generic attribute array that is on: the draws that
    // read none of them start with it.
    static void DisableAttributes();

    // What is set.
    static const OzmGlArray& Array(int kind) { return s_aArrays[kind]; }
    static unsigned ArrayBuffer() { return s_nArrayBuffer; }
    static unsigned ElementBuffer() { return s_nElementBuffer; }
    static unsigned ClientUnit() { return s_nClientUnit; }
    // A buffer's storage in bytes; -1 for a name never given storage or
    // deleted.
    static long long BufferSize(unsigned name);
    // Bytes of one value of a GL data type (GL_FLOAT, GL_UNSIGNED_SHORT...).
    static size_t TypeBytes(unsigned type);
    // "vertex", "normal", "colour", "texcoord 2", "attribute 4".
    static void Describe(int kind, char* out, size_t size);
    // A new context, or none: nothing set, no buffers.
    static void Reset();

private:
    static void SetPointer(int kind, int size, unsigned type, int stride, const void* pointer);
    static void SetEnabled(int kind, bool on);
    // Turns off the enabled arrays that read name.
    static void DisableReaders(unsigned name);
    static OzmGlArray s_aArrays[kOzmArrayCount];
    static unsigned s_nArrayBuffer;
    static unsigned s_nElementBuffer;
    static unsigned s_nClientUnit;
};
