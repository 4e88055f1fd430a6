/*
 * Keeps a record of GL's client arrays and buffer bindings while passing the calls on. The pointer
 * calls meet in SetPointer, which stores the array buffer bound at that moment, so BindBuffer has
 * to come before them. Deleting or resizing a buffer, or giving back client memory, searches the
 * records and turns the readers off through SetEnabled. That goes back through the public enable
 * and disable calls, so the record and GL change together.
 */
#include "OzmGlArrays.h"

#include <cstdio>
#include <unordered_map>

#include "OzmGLBackEnd.h"
#include "OzmGLData.h"

#include <GL/gl.h>
#include <GL/glext.h>

OzmGlArray OzmGlArrays::s_aArrays[kOzmArrayCount];
unsigned OzmGlArrays::s_nArrayBuffer = 0;
unsigned OzmGlArrays::s_nElementBuffer = 0;
unsigned OzmGlArrays::s_nClientUnit = 0;

namespace {

// Storage bytes by buffer name, for the names given storage and not deleted.
std::unordered_map<unsigned, long long>& BufferSizes() {
    // Allocated on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* sizes = new std::unordered_map<unsigned, long long>;
    return *sizes;
}

// The fixed-function array a GL array name stands for (-1 untracked).
int KindOf(unsigned array, unsigned clientUnit) {
    switch (array) {
        case GL_VERTEX_ARRAY:
            return kOzmArrayVertex;
        case GL_NORMAL_ARRAY:
            return kOzmArrayNormal;
        case GL_COLOR_ARRAY:
            return kOzmArrayColour;
        case GL_TEXTURE_COORD_ARRAY:
            // Unit 3 gives kOzmArrayTexCoord0 + 3; unit 8 and above gives -1, and the call is
            // passed on without a record.
            return clientUnit < OzmGlArrays::kTexCoordUnits ? kOzmArrayTexCoord0 + static_cast<int>(clientUnit)
                                                            : -1;
        default:
            return -1;
    }
}

// Goes back from kind to GL name but loses the texture unit, which the caller must select.
// Attribute kinds have no name here and must not be passed.
unsigned GlArrayOf(int kind) {
    switch (kind) {
        case kOzmArrayVertex:
            return GL_VERTEX_ARRAY;
        case kOzmArrayNormal:
            return GL_NORMAL_ARRAY;
        case kOzmArrayColour:
            return GL_COLOR_ARRAY;
        default:
            return GL_TEXTURE_COORD_ARRAY;
    }
}

}  // namespace

void OzmGlArrays::BindBuffer(unsigned target, unsigned name) {
    // The binding is recorded even when GL's entry is null. Other targets are passed on without a
    // record.
    if (target == GL_ARRAY_BUFFER_ARB)
        s_nArrayBuffer = name;
    else if (target == GL_ELEMENT_ARRAY_BUFFER_ARB)
        s_nElementBuffer = name;
    if (g_OzmGlData.BindBufferARB != nullptr)
        g_OzmGlData.BindBufferARB(target, name);
}

void OzmGlArrays::BufferData(unsigned target, std::ptrdiff_t size, const void* data, unsigned usage) {
    // Storage goes to the buffer bound to the target, so its name comes from the recorded binding;
    // 0 means none is bound or the target is untracked.
    const unsigned name = target == GL_ELEMENT_ARRAY_BUFFER_ARB ? s_nElementBuffer
                          : target == GL_ARRAY_BUFFER_ARB      ? s_nArrayBuffer
                                                               : 0;
    if (name != 0) {
        // A first allocation turns nothing off. Going from 4096 to 2048 bytes turns the readers
        // off; 4096 again leaves them on.
        auto found = BufferSizes().find(name);
        // The same size keeps every byte an array reads where it was.
        if (found != BufferSizes().end() && found->second != size)
            DisableReaders(name);
        BufferSizes()[name] = size;
    }
    if (g_OzmGlData.BufferDataARB != nullptr)
        g_OzmGlData.BufferDataARB(target, size, data, usage);
}

void OzmGlArrays::DeleteBuffer(unsigned name) {
    if (name == 0)
        return;
    // This must run before the loop below clears array.buffer, which is what finds the readers.
    // GL's own delete comes last, when those arrays are already off.
    DisableReaders(name);
    // GL unbinds the name everywhere it is bound: the arrays keep their
    // offsets as client pointers.
    for (OzmGlArray& array : s_aArrays)
        if (array.buffer == name)
            array.buffer = 0;
    if (s_nArrayBuffer == name)
        s_nArrayBuffer = 0;
    if (s_nElementBuffer == name)
        s_nElementBuffer = 0;
    BufferSizes().erase(name);
    if (g_OzmGlData.DeleteBuffersARB != nullptr)
        g_OzmGlData.DeleteBuffersARB(1, &name);
}

void OzmGlArrays::ForgetClientMemory(const void* memory, size_t size) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
    if (begin == 0 || size == 0)
        return;
    for (int kind = 0; kind < kOzmArrayCount; ++kind) {
        const OzmGlArray& array = s_aArrays[kind];
        // Comparing the difference avoids begin + size, which could overflow. With begin 0x1000
        // and size 0x100, a pointer of 0x10FF matches and 0x1100 does not.
        if (array.enabled && array.pointer >= begin && array.pointer - begin < size)
            SetEnabled(kind, false);
    }
}

// kind indexes the record unchecked, so callers test the unit or attribute number first. The
// enabled flag is left as it was.
void OzmGlArrays::SetPointer(int kind, int size, unsigned type, int stride, const void* pointer) {
    OzmGlArray& array = s_aArrays[kind];
    array.pointer = reinterpret_cast<uintptr_t>(pointer);
    array.bytes = size > 0 ? static_cast<size_t>(size) * TypeBytes(type) : 0;
    // A stride of 0 means tightly packed to GL, so the real step is stored: three GL_FLOAT values
    // give 12 bytes for both element and stride.
    array.stride = stride > 0 ? static_cast<size_t>(stride) : array.bytes;
    // As in GL, the array keeps the buffer bound now; a later BindBuffer does not move it.
    array.buffer = s_nArrayBuffer;
}

void OzmGlArrays::VertexPointer(int size, unsigned type, int stride, const void* pointer) {
    SetPointer(kOzmArrayVertex, size, type, stride, pointer);
    if (g_OzmGlData.VertexPointer != nullptr)
        g_OzmGlData.VertexPointer(size, type, stride, pointer);
}

void OzmGlArrays::NormalPointer(unsigned type, int stride, const void* pointer) {
    // GL normals have three components, so the call carries no size and 3 is recorded.
    SetPointer(kOzmArrayNormal, 3, type, stride, pointer);
    if (g_OzmGlData.NormalPointer != nullptr)
        g_OzmGlData.NormalPointer(type, stride, pointer);
}

void OzmGlArrays::ColorPointer(int size, unsigned type, int stride, const void* pointer) {
    SetPointer(kOzmArrayColour, size, type, stride, pointer);
    if (g_OzmGlData.ColorPointer != nullptr)
        g_OzmGlData.ColorPointer(size, type, stride, pointer);
}

void OzmGlArrays::TexCoordPointer(int size, unsigned type, int stride, const void* pointer) {
    if (s_nClientUnit < kTexCoordUnits)
        SetPointer(kOzmArrayTexCoord0 + static_cast<int>(s_nClientUnit), size, type, stride, pointer);
    if (g_OzmGlData.TexCoordPointer != nullptr)
        g_OzmGlData.TexCoordPointer(size, type, stride, pointer);
}

void OzmGlArrays::AttributePointer(unsigned index, int size, unsigned type, bool normalized, int stride,
                                   const void* pointer) {
    // Without GL's entry nothing is recorded, unlike the fixed-function pointers above, which are
    // recorded either way.
    if (g_OzmGlData.VertexAttribPointerARB == nullptr)
        return;
    if (index < kAttributes)
        SetPointer(kOzmArrayAttribute0 + static_cast<int>(index), size, type, stride, pointer);
    g_OzmGlData.VertexAttribPointerARB(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void OzmGlArrays::SelectClientUnit(unsigned unit) {
    // The recorded unit changes only when GL's does, or later texture-coordinate calls would be
    // filed under the wrong unit.
    if (g_OzmGlBackEnd.ClientActiveTextureARB == nullptr)
        return;
    s_nClientUnit = unit;
    g_OzmGlBackEnd.ClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void OzmGlArrays::EnableClientState(unsigned array) {
    if (g_OzmGlBackEnd.EnableClientState == nullptr)
        return;
    // The same GL name means another record on each client unit, so the unit must be selected
    // before this call.
    const int kind = KindOf(array, s_nClientUnit);
    if (kind >= 0)
        s_aArrays[kind].enabled = true;
    g_OzmGlBackEnd.EnableClientState(array);
}

// An array turned off is off in the record even without GL's entry (the
// tables put away at a shutdown): nothing reads it until it is turned on.
void OzmGlArrays::DisableClientState(unsigned array) {
    const int kind = KindOf(array, s_nClientUnit);
    if (kind >= 0)
        s_aArrays[kind].enabled = false;
    if (g_OzmGlBackEnd.DisableClientState == nullptr)
        return;
    g_OzmGlBackEnd.DisableClientState(array);
}

void OzmGlArrays::EnableAttribute(unsigned index) {
    if (g_OzmGlBackEnd.EnableVertexAttribArrayARB == nullptr)
        return;
    // Index 16 and above is passed on to GL but has no record.
    if (index < kAttributes)
        s_aArrays[kOzmArrayAttribute0 + index].enabled = true;
    g_OzmGlBackEnd.EnableVertexAttribArrayARB(index);
}

void OzmGlArrays::DisableAttribute(unsigned index) {
    // The record is cleared before the entry is tested, as in DisableClientState.
    if (index < kAttributes)
        s_aArrays[kOzmArrayAttribute0 + index].enabled = false;
    if (g_OzmGlBackEnd.DisableVertexAttribArrayARB == nullptr)
        return;
    g_OzmGlBackEnd.DisableVertexAttribArrayARB(index);
}

void OzmGlArrays::DisableAttributes() {
    for (unsigned index = 0; index < kAttributes; ++index)
        if (s_aArrays[kOzmArrayAttribute0 + index].enabled)
            DisableAttribute(index);
}

// A texture-coordinate array is turned off on its own client unit, which is
// selected again afterwards.
void OzmGlArrays::SetEnabled(int kind, bool on) {
    // Attribute kinds come last in the enum and texture coordinates just before them, so testing
    // from the top down needs no upper bounds.
    if (kind >= kOzmArrayAttribute0) {
        const unsigned index = static_cast<unsigned>(kind - kOzmArrayAttribute0);
        on ? EnableAttribute(index) : DisableAttribute(index);
        return;
    }
    const unsigned unit = s_nClientUnit;
    const bool coordinates = kind >= kOzmArrayTexCoord0;
    // Vertex, normal and colour arrays do not depend on the unit; taking the current one means no
    // switch is made for them.
    const unsigned own = coordinates ? static_cast<unsigned>(kind - kOzmArrayTexCoord0) : unit;
    if (own != unit)
        SelectClientUnit(own);
    on ? EnableClientState(GlArrayOf(kind)) : DisableClientState(GlArrayOf(kind));
    if (own != unit)
        SelectClientUnit(unit);
    // Without GL's client unit entry the unit was not selected.
    if (!on)
        s_aArrays[kind].enabled = false;
}

// Both callers rule out name 0 first; here it would match every enabled array in client memory.
void OzmGlArrays::DisableReaders(unsigned name) {
    for (int kind = 0; kind < kOzmArrayCount; ++kind)
        if (s_aArrays[kind].enabled && s_aArrays[kind].buffer == name)
            SetEnabled(kind, false);
}

long long OzmGlArrays::BufferSize(unsigned name) {
    auto found = BufferSizes().find(name);
    // Returns -1 rather than 0 because 0 is a valid size for storage.
    return found != BufferSizes().end() ? found->second : -1;
}

void OzmGlArrays::Describe(int kind, char* out, size_t size) {
    if (kind >= kOzmArrayAttribute0)
        std::snprintf(out, size, "attribute %d", kind - kOzmArrayAttribute0);
    else if (kind >= kOzmArrayTexCoord0)
        std::snprintf(out, size, "texcoord %d", kind - kOzmArrayTexCoord0);
    else
        std::snprintf(out, size, "%s", kind == kOzmArrayVertex ? "vertex" : kind == kOzmArrayNormal ? "normal" : "colour");
}

// Clears the record without any GL call, so it fits only where GL's own state is new or gone.
void OzmGlArrays::Reset() {
    for (OzmGlArray& array : s_aArrays)
        array = OzmGlArray{};
    s_nArrayBuffer = 0;
    s_nElementBuffer = 0;
    s_nClientUnit = 0;
    BufferSizes().clear();
}

size_t OzmGlArrays::TypeBytes(unsigned type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_DOUBLE:
            return 8;
        // GL_FLOAT and the 32-bit integer types end up here.
        default:
            return 4;
    }
}
