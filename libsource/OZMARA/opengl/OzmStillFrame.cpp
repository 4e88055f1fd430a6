#include "OzmStillFrame.h"

#include <type_traits>

#include "OzmFrameTarget.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLDebug.h"
#include "OzmGLEffects.h"
#include "OzmGLGui.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"

#include <GL/gl.h>
#include <GL/glext.h>

bool OzmStillFrame::s_bEnabled = true;
bool OzmStillFrame::s_bProbe = false;
bool OzmStillFrame::s_bHashing = false;
bool OzmStillFrame::s_bProbed = false;
bool OzmStillFrame::s_bStill = false;
bool OzmStillFrame::s_bShownValid = false;
bool OzmStillFrame::s_bDirty = true;
bool OzmStillFrame::s_bPresenting = false;
uint64_t OzmStillFrame::s_nHash = 0;
uint64_t OzmStillFrame::s_nShown = 0;
unsigned long OzmStillFrame::s_nSkipped = 0;
unsigned long OzmStillFrame::s_nSwaps = 0;
unsigned long OzmStillFrame::s_nSwapsSeen = 0;
unsigned long OzmStillFrame::s_nChanges = 0;
unsigned OzmStillFrame::s_aReads[kReads] = {};
unsigned OzmStillFrame::s_aShownReads[kReads] = {};
int OzmStillFrame::s_nReads = 0;
int OzmStillFrame::s_nShownReads = 0;
int OzmStillFrame::s_nRecalled = 0;

namespace {

const uint64_t kFnvOffset = 14695981039346656037ull;
const uint64_t kFnvPrime = 1099511628211ull;
const int kTexCoordUnits = 8;
const int kAttributes = 16;

// One client array as GL reads it: from client memory, or at an offset
// into the buffer bound when it was set (whose data the uploads hashed).
struct ClientArray {
    uintptr_t pointer = 0;
    size_t stride = 0;
    size_t bytes = 0;
    bool inBuffer = false;
    bool enabled = false;
};

// The array and binding state the draws read, followed across every call
// (in loop frames or not).
struct DrawState {
    ClientArray vertex;
    ClientArray normal;
    ClientArray colour;
    ClientArray texCoord[kTexCoordUnits];
    ClientArray attribute[kAttributes];
    unsigned clientUnit = 0;
    unsigned arrayBuffer = 0;
    unsigned elementBuffer = 0;
    unsigned drawFramebuffer = 0;
};

DrawState s_draw;

size_t TypeBytes(unsigned type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_DOUBLE:
            return 8;
        default:
            return 4;
    }
}

template <class T>
void MixValue(const T& value) {
    if (OzmStillFrame::Hashing())
        OzmStillFrame::Mix(&value, sizeof(value));
}

// Arguments by value; pointers are the hooks' (their contents, or an
// offset into a buffer).
template <class T>
void MixArgument(const T& value) {
    if constexpr (std::is_arithmetic_v<T>)
        OzmStillFrame::Mix(&value, sizeof(value));
}

void MixFloats(const float* values, size_t count) {
    if (values != nullptr && OzmStillFrame::Hashing())
        OzmStillFrame::Mix(values, count * sizeof(float));
}

void SetArray(ClientArray& array, int size, unsigned type, int stride, const void* pointer) {
    array.pointer = reinterpret_cast<uintptr_t>(pointer);
    array.bytes = size > 0 ? static_cast<size_t>(size) * TypeBytes(type) : 0;
    array.stride = stride > 0 ? static_cast<size_t>(stride) : array.bytes;
    array.inBuffer = s_draw.arrayBuffer != 0;
    if (array.inBuffer)
        MixValue(array.pointer);
}

ClientArray* ArrayOf(unsigned kind) {
    switch (kind) {
        case GL_VERTEX_ARRAY:
            return &s_draw.vertex;
        case GL_NORMAL_ARRAY:
            return &s_draw.normal;
        case GL_COLOR_ARRAY:
            return &s_draw.colour;
        case GL_TEXTURE_COORD_ARRAY:
            return s_draw.clientUnit < kTexCoordUnits ? &s_draw.texCoord[s_draw.clientUnit] : nullptr;
        default:
            return nullptr;
    }
}

// True when an enabled array reads client memory.
bool ClientMemoryRead() {
    const ClientArray* fixed[3] = {&s_draw.vertex, &s_draw.normal, &s_draw.colour};
    for (const ClientArray* array : fixed)
        if (array->enabled && !array->inBuffer)
            return true;
    for (const ClientArray& array : s_draw.texCoord)
        if (array.enabled && !array.inBuffer)
            return true;
    for (const ClientArray& array : s_draw.attribute)
        if (array.enabled && !array.inBuffer)
            return true;
    return false;
}

// The client bytes of vertices first to first + count - 1 of one array:
// exactly what GL reads for them.
void MixVertices(const ClientArray& array, size_t first, size_t count) {
    if (!array.enabled || array.inBuffer || array.pointer == 0 || array.bytes == 0 || count == 0)
        return;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(array.pointer) + first * array.stride;
    OzmStillFrame::Mix(start, (count - 1) * array.stride + array.bytes);
}

void MixAllVertices(size_t first, size_t count) {
    MixVertices(s_draw.vertex, first, count);
    MixVertices(s_draw.normal, first, count);
    MixVertices(s_draw.colour, first, count);
    for (const ClientArray& array : s_draw.texCoord)
        MixVertices(array, first, count);
    for (const ClientArray& array : s_draw.attribute)
        MixVertices(array, first, count);
}

size_t HighestIndex(const void* indices, size_t count, unsigned type) {
    size_t highest = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t index = 0;
        if (type == GL_UNSIGNED_BYTE)
            index = static_cast<const unsigned char*>(indices)[i];
        else if (type == GL_UNSIGNED_SHORT)
            index = static_cast<const unsigned short*>(indices)[i];
        else
            index = static_cast<const unsigned*>(indices)[i];
        highest = index > highest ? index : highest;
    }
    return highest;
}

// The hooks: each runs with its call's arguments, in loop frames or not;
// what they fold in goes to the hash only while a frame hashes.
void OnBindBuffer(unsigned target, unsigned name) {
    if (target == GL_ARRAY_BUFFER_ARB)
        s_draw.arrayBuffer = name;
    else if (target == GL_ELEMENT_ARRAY_BUFFER_ARB)
        s_draw.elementBuffer = name;
}

void OnBufferData(unsigned, std::ptrdiff_t size, const void* data, unsigned) {
    if (!OzmStillFrame::Hashing())
        OzmStillFrame::ChangedBetweenFrames();
    else if (data != nullptr && size > 0)
        OzmStillFrame::Mix(data, static_cast<size_t>(size));
}

void OnBufferSubData(unsigned, std::ptrdiff_t, std::ptrdiff_t size, const void* data) {
    OnBufferData(0, size, data, 0);
}

void OnVertexPointer(int size, unsigned type, int stride, const void* pointer) {
    SetArray(s_draw.vertex, size, type, stride, pointer);
}

void OnNormalPointer(unsigned type, int stride, const void* pointer) {
    SetArray(s_draw.normal, 3, type, stride, pointer);
}

void OnColorPointer(int size, unsigned type, int stride, const void* pointer) {
    SetArray(s_draw.colour, size, type, stride, pointer);
}

void OnTexCoordPointer(int size, unsigned type, int stride, const void* pointer) {
    if (s_draw.clientUnit < kTexCoordUnits)
        SetArray(s_draw.texCoord[s_draw.clientUnit], size, type, stride, pointer);
}

void OnAttributePointer(unsigned index, int size, unsigned type, unsigned char, int stride,
                        const void* pointer) {
    if (index < kAttributes)
        SetArray(s_draw.attribute[index], size, type, stride, pointer);
}

void OnClientActiveTexture(unsigned unit) {
    s_draw.clientUnit = unit - GL_TEXTURE0_ARB;
}

void OnEnableClientState(unsigned kind) {
    if (ClientArray* array = ArrayOf(kind))
        array->enabled = true;
}

void OnDisableClientState(unsigned kind) {
    if (ClientArray* array = ArrayOf(kind))
        array->enabled = false;
}

void OnEnableAttribute(unsigned index) {
    if (index < kAttributes)
        s_draw.attribute[index].enabled = true;
}

void OnDisableAttribute(unsigned index) {
    if (index < kAttributes)
        s_draw.attribute[index].enabled = false;
}

void OnBindFramebuffer(unsigned target, unsigned name) {
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER)
        s_draw.drawFramebuffer = name;
}

void OnDrawArrays(unsigned, int first, int count) {
    if (OzmStillFrame::Hashing() && first >= 0 && count > 0)
        MixAllVertices(static_cast<size_t>(first), static_cast<size_t>(count));
}

void OnDrawElements(unsigned, int count, unsigned type, const void* indices) {
    if (!OzmStillFrame::Hashing() || count <= 0)
        return;
    if (s_draw.elementBuffer != 0) {
        MixValue(reinterpret_cast<uintptr_t>(indices));
        // Which client vertices the buffer's indices reach is not known here.
        if (ClientMemoryRead())
            OzmStillFrame::Changed();
        return;
    }
    if (indices == nullptr)
        return;
    const size_t n = static_cast<size_t>(count);
    OzmStillFrame::Mix(indices, n * TypeBytes(type));
    MixAllVertices(0, HighestIndex(indices, n, type) + 1);
}

void OnProgramString(unsigned, unsigned, int length, const void* text) {
    if (!OzmStillFrame::Hashing())
        OzmStillFrame::ChangedBetweenFrames();
    else if (text != nullptr && length > 0)
        OzmStillFrame::Mix(text, static_cast<size_t>(length));
}

void OnVertex3fv(const float* xyz) {
    MixFloats(xyz, 3);
}

void OnColor4ubv(const unsigned char* rgba) {
    if (rgba != nullptr && OzmStillFrame::Hashing())
        OzmStillFrame::Mix(rgba, 4);
}

void OnMultMatrix(const float* matrix) {
    MixFloats(matrix, 16);
}

void OnLightModel(unsigned name, const float* values) {
    MixFloats(values, name == GL_LIGHT_MODEL_AMBIENT ? 4 : 1);
}

void OnFog(unsigned name, const float* values) {
    MixFloats(values, name == GL_FOG_COLOR ? 4 : 1);
}

void OnLight(unsigned, unsigned name, const float* values) {
    const bool four = name == GL_AMBIENT || name == GL_DIFFUSE || name == GL_SPECULAR || name == GL_POSITION;
    MixFloats(values, four ? 4 : (name == GL_SPOT_DIRECTION ? 3 : 1));
}

void OnMaterial(unsigned, unsigned name, const float* values) {
    const bool one = name == GL_SHININESS;
    MixFloats(values, one ? 1 : (name == GL_COLOR_INDEXES ? 3 : 4));
}

enum WrapKind {
    kState,   // hashed and passed on
    kDraw,    // hashed, and held back in a probe
    kChange,  // passed on; the frame differs
};

// One wrapping entry per table slot: it folds the slot and its arguments
// into the frame's hash, runs the slot's hook, then calls the former entry
// (unless the call draws and is held back).
template <auto& Table, auto Slot, int Kind, auto Hook>
struct StillWrapped {
    using Entry = std::remove_reference_t<decltype(Table.*Slot)>;
    static inline Entry s_pfnOriginal = nullptr;

    template <class R, class... A>
    static R Call(A... args) {
        if (OzmStillFrame::Hashing()) {
            OzmStillFrame::MixCall(static_cast<int>(reinterpret_cast<uintptr_t>(&s_pfnOriginal) >> 3));
            (MixArgument(args), ...);
            if constexpr (Kind == kChange)
                OzmStillFrame::Changed();
        } else if constexpr (Kind == kChange) {
            OzmStillFrame::ChangedBetweenFrames();
        }
        if constexpr (!std::is_same_v<decltype(Hook), std::nullptr_t>)
            Hook(args...);
        if constexpr (Kind == kDraw) {
            if (OzmStillFrame::HoldBack()) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R{};
            }
        }
        return s_pfnOriginal(args...);
    }
    template <class R, class... A>
    static Entry Make(R (*)(A...)) {
        return &Call<R, A...>;
    }
    static void Install() {
        Entry entry = Table.*Slot;
        if (entry == nullptr || entry == Make(entry))
            return;
        s_pfnOriginal = entry;
        Table.*Slot = Make(entry);
    }
    static bool Holds() {
        Entry entry = Table.*Slot;
        return entry != nullptr && entry == Make(entry);
    }
};

#define QEL_SLOT(table, slot) table, &std::remove_reference_t<decltype(table)>::slot
#define QEL_WRAP(table, slot, kind) StillWrapped<QEL_SLOT(table, slot), kind, nullptr>::Install()
#define QEL_HOOK(table, slot, kind, hook) StillWrapped<QEL_SLOT(table, slot), kind, hook>::Install()

void WrapMain() {
    QEL_WRAP(g_OzmGl, Clear, kDraw);
    QEL_WRAP(g_OzmGl, ClearColor, kState);
    QEL_WRAP(g_OzmGl, Enable, kState);
    QEL_WRAP(g_OzmGl, Disable, kState);
    QEL_WRAP(g_OzmGl, BlendFunc, kState);
    QEL_WRAP(g_OzmGl, Viewport, kState);
    QEL_WRAP(g_OzmGl, BindProgramARB, kState);
    QEL_HOOK(g_OzmGl, ProgramStringARB, kState, &OnProgramString);
    QEL_WRAP(g_OzmGl, Begin, kDraw);
    QEL_WRAP(g_OzmGl, End, kDraw);
    QEL_WRAP(g_OzmGl, Color4f, kState);
    QEL_WRAP(g_OzmGl, Vertex3f, kDraw);
    QEL_WRAP(g_OzmGl, BindTexture, kState);
    QEL_WRAP(g_OzmGl, TexParameteri, kState);
    QEL_WRAP(g_OzmGl, ActiveTextureARB, kState);
}

void WrapData() {
    QEL_HOOK(g_OzmGlData, BindBufferARB, kState, &OnBindBuffer);
    QEL_HOOK(g_OzmGlData, BufferDataARB, kState, &OnBufferData);
    QEL_HOOK(g_OzmGlData, BufferSubDataARB, kState, &OnBufferSubData);
    QEL_WRAP(g_OzmGlData, MapBufferARB, kChange);
    QEL_HOOK(g_OzmGlData, VertexPointer, kState, &OnVertexPointer);
    QEL_HOOK(g_OzmGlData, NormalPointer, kState, &OnNormalPointer);
    QEL_HOOK(g_OzmGlData, ColorPointer, kState, &OnColorPointer);
    QEL_HOOK(g_OzmGlData, TexCoordPointer, kState, &OnTexCoordPointer);
    QEL_HOOK(g_OzmGlData, VertexAttribPointerARB, kState, &OnAttributePointer);
    QEL_HOOK(g_OzmGlData, DrawArrays, kDraw, &OnDrawArrays);
    QEL_HOOK(g_OzmGlData, DrawElements, kDraw, &OnDrawElements);
    QEL_HOOK(g_OzmGlData, Color4ubv, kState, &OnColor4ubv);
    QEL_WRAP(g_OzmGlData, Color3f, kState);
    QEL_WRAP(g_OzmGlData, TexCoord2f, kState);
    QEL_HOOK(g_OzmGlData, Vertex3fv, kDraw, &OnVertex3fv);
    QEL_WRAP(g_OzmGlData, PushMatrix, kState);
    QEL_WRAP(g_OzmGlData, PopMatrix, kState);
    QEL_WRAP(g_OzmGlData, PixelStorei, kState);
    QEL_WRAP(g_OzmGlData, TexParameterf, kState);
    QEL_WRAP(g_OzmGlData, TexImage2D, kChange);
    QEL_WRAP(g_OzmGlData, TexSubImage2D, kChange);
    QEL_WRAP(g_OzmGlData, TexImage3D, kChange);
    QEL_WRAP(g_OzmGlData, TexSubImage3D, kChange);
    QEL_WRAP(g_OzmGlData, CompressedTexImage2DARB, kChange);
    QEL_WRAP(g_OzmGlData, Build2DMipmaps, kChange);
}

void WrapBackEnd() {
    QEL_WRAP(g_OzmGlBackEnd, MatrixMode, kState);
    QEL_WRAP(g_OzmGlBackEnd, LoadIdentity, kState);
    QEL_HOOK(g_OzmGlBackEnd, MultMatrixf, kState, &OnMultMatrix);
    QEL_WRAP(g_OzmGlBackEnd, Rotatef, kState);
    QEL_WRAP(g_OzmGlBackEnd, Translatef, kState);
    QEL_WRAP(g_OzmGlBackEnd, ActiveTextureARB, kState);
    QEL_HOOK(g_OzmGlBackEnd, ClientActiveTextureARB, kState, &OnClientActiveTexture);
    QEL_HOOK(g_OzmGlBackEnd, EnableClientState, kState, &OnEnableClientState);
    QEL_HOOK(g_OzmGlBackEnd, DisableClientState, kState, &OnDisableClientState);
    QEL_HOOK(g_OzmGlBackEnd, EnableVertexAttribArrayARB, kState, &OnEnableAttribute);
    QEL_HOOK(g_OzmGlBackEnd, DisableVertexAttribArrayARB, kState, &OnDisableAttribute);
    QEL_WRAP(g_OzmGlBackEnd, PushMatrix, kState);
    QEL_WRAP(g_OzmGlBackEnd, PopMatrix, kState);
    QEL_WRAP(g_OzmGlBackEnd, PolygonMode, kState);
}

void WrapSceneAndAssets() {
    QEL_WRAP(g_OzmGlAssets, DepthMask, kState);
    QEL_WRAP(g_OzmGlAssets, AlphaFunc, kState);
    QEL_HOOK(g_OzmGlAssets, Materialfv, kState, &OnMaterial);
    QEL_WRAP(g_OzmGlAssets, PixelStorei, kState);
    QEL_WRAP(g_OzmGlGui, Ortho, kState);
    QEL_WRAP(g_OzmGlScene, PushAttrib, kState);
    QEL_WRAP(g_OzmGlScene, PopAttrib, kState);
    QEL_WRAP(g_OzmGlScene, DepthFunc, kState);
    QEL_HOOK(g_OzmGlScene, LightModelfv, kState, &OnLightModel);
    QEL_WRAP(g_OzmGlScene, StencilFunc, kState);
    QEL_WRAP(g_OzmGlScene, StencilOp, kState);
    QEL_WRAP(g_OzmGlScene, StencilMask, kState);
    QEL_WRAP(g_OzmGlScene, ClearStencil, kState);
    QEL_WRAP(g_OzmGlScene, ColorMask, kState);
    QEL_WRAP(g_OzmGlScene, ProgramEnvParameter4fARB, kState);
    QEL_WRAP(g_OzmGlScene, Color3f, kState);
    QEL_HOOK(g_OzmGlScene, Fogfv, kState, &OnFog);
    QEL_WRAP(g_OzmGlScene, Fogf, kState);
    QEL_HOOK(g_OzmGlScene, Lightfv, kState, &OnLight);
    QEL_WRAP(g_OzmGlScene, Lightf, kState);
    QEL_WRAP(g_OzmGlScene, TexEnvi, kState);
    QEL_WRAP(g_OzmGlScene, FrontFace, kState);
    QEL_WRAP(g_OzmGlScene, Fogi, kState);
    QEL_WRAP(g_OzmGlScene, Scissor, kState);
    QEL_WRAP(g_OzmGlScene, StencilOpSeparate, kState);
    QEL_WRAP(g_OzmGlMesh, Scalef, kState);
    QEL_WRAP(g_OzmGlMesh, TexGeni, kState);
    QEL_WRAP(g_OzmGlMesh, Normal3f, kState);
    QEL_WRAP(g_OzmGlMesh, FrontFace, kState);
    QEL_WRAP(g_OzmGlDebug, NewList, kChange);
    QEL_WRAP(g_OzmGlDebug, EndList, kState);
    QEL_WRAP(g_OzmGlDebug, Bitmap, kChange);
}

void WrapEffects() {
    QEL_WRAP(g_OzmGlEffects, Enable, kState);
    QEL_WRAP(g_OzmGlEffects, Disable, kState);
    QEL_WRAP(g_OzmGlEffects, BlendFunc, kState);
    QEL_WRAP(g_OzmGlEffects, DepthMask, kState);
    QEL_WRAP(g_OzmGlEffects, MatrixMode, kState);
    QEL_WRAP(g_OzmGlEffects, PushMatrix, kState);
    QEL_WRAP(g_OzmGlEffects, PopMatrix, kState);
    QEL_WRAP(g_OzmGlEffects, LoadIdentity, kState);
    QEL_WRAP(g_OzmGlEffects, Ortho, kState);
    QEL_WRAP(g_OzmGlEffects, Viewport, kState);
    QEL_WRAP(g_OzmGlEffects, Begin, kDraw);
    QEL_WRAP(g_OzmGlEffects, End, kDraw);
    QEL_WRAP(g_OzmGlEffects, Color4f, kState);
    QEL_WRAP(g_OzmGlEffects, Vertex2f, kDraw);
    QEL_WRAP(g_OzmGlEffects, MultiTexCoord2fARB, kState);
    QEL_WRAP(g_OzmGlEffects, MultiTexCoord3fARB, kState);
    QEL_WRAP(g_OzmGlEffects, BindTexture, kState);
    QEL_WRAP(g_OzmGlEffects, TexParameteri, kState);
    QEL_WRAP(g_OzmGlEffects, TexImage1D, kChange);
    QEL_WRAP(g_OzmGlEffects, TexImage2D, kChange);
    // Defines the texture's storage as well: never held back.
    QEL_WRAP(g_OzmGlEffects, CopyTexImage2D, kChange);
    QEL_WRAP(g_OzmGlEffects, CopyTexSubImage2D, kDraw);
    QEL_HOOK(g_OzmGlEffects, BindFramebuffer, kState, &OnBindFramebuffer);
    QEL_WRAP(g_OzmGlEffects, FramebufferTexture2D, kState);
    QEL_WRAP(g_OzmGlEffects, BindRenderbuffer, kState);
    QEL_WRAP(g_OzmGlEffects, DrawBuffer, kState);
    QEL_WRAP(g_OzmGlEffects, ReadBuffer, kState);
    QEL_WRAP(g_OzmGlEffects, ClearColor, kState);
    QEL_WRAP(g_OzmGlEffects, Clear, kDraw);
    QEL_WRAP(g_OzmGlEffects, BindProgramARB, kState);
    QEL_HOOK(g_OzmGlEffects, ProgramStringARB, kState, &OnProgramString);
    QEL_WRAP(g_OzmGlEffects, ProgramEnvParameter4fARB, kState);
    QEL_WRAP(g_OzmGlEffects, StencilFunc, kState);
    QEL_WRAP(g_OzmGlEffects, StencilOp, kState);
    QEL_WRAP(g_OzmGlEffects, StencilMask, kState);
    QEL_WRAP(g_OzmGlEffects, PushAttrib, kState);
    QEL_WRAP(g_OzmGlEffects, PopAttrib, kState);
    QEL_WRAP(g_OzmGlEffects, BlendFuncSeparate, kState);
    QEL_WRAP(g_OzmGlEffects, RenderbufferStorage, kChange);
    QEL_WRAP(g_OzmGlEffects, FramebufferRenderbuffer, kState);
    QEL_WRAP(g_OzmGlEffects, BlitFramebuffer, kDraw);
}

}  // namespace

void OzmStillFrame::Install() {
    s_draw = DrawState{};
    WrapMain();
    WrapData();
    WrapBackEnd();
    WrapSceneAndAssets();
    WrapEffects();
    Invalidate();
}

bool OzmStillFrame::Installed() {
    return StillWrapped<QEL_SLOT(g_OzmGl, Clear), kDraw, nullptr>::Holds() &&
           StillWrapped<QEL_SLOT(g_OzmGl, Begin), kDraw, nullptr>::Holds() &&
           StillWrapped<QEL_SLOT(g_OzmGlData, DrawArrays), kDraw, &OnDrawArrays>::Holds() &&
           StillWrapped<QEL_SLOT(g_OzmGlData, DrawElements), kDraw, &OnDrawElements>::Holds();
}

#undef QEL_HOOK
#undef QEL_WRAP
#undef QEL_SLOT

bool OzmStillFrame::BeginFrame(bool mayProbe) {
    if (s_nSwaps != s_nSwapsSeen)
        s_bDirty = true;
    s_bPresenting = false;
    s_bProbe = mayProbe && s_bEnabled && s_bStill && !s_bDirty && Installed();
    s_bHashing = s_bEnabled;
    s_nHash = kFnvOffset;
    s_nReads = 0;
    s_nRecalled = 0;
    return s_bProbe;
}

bool OzmStillFrame::Recall(unsigned& value) {
    if (!s_bProbe)
        return false;
    if (s_nRecalled >= s_nShownReads) {
        // The shown frame read less: this frame differs.
        Changed();
        return false;
    }
    value = s_aShownReads[s_nRecalled++];
    Mix(&value, sizeof(value));
    return true;
}

void OzmStillFrame::Remember(unsigned value) {
    if (!s_bHashing || s_bProbe)
        return;
    Mix(&value, sizeof(value));
    if (s_nReads < kReads)
        s_aReads[s_nReads] = value;
    // A frame that read more than is kept is never recalled whole.
    ++s_nReads;
}

void OzmStillFrame::Mix(const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t hash = s_nHash;
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * kFnvPrime;
    s_nHash = hash;
}

void OzmStillFrame::MixCall(int slot) {
    Mix(&slot, sizeof(slot));
}

void OzmStillFrame::Changed() {
    ++s_nChanges;
    Mix(&s_nChanges, sizeof(s_nChanges));
}

void OzmStillFrame::ChangedBetweenFrames() {
    if (!s_bPresenting)
        Invalidate();
}

bool OzmStillFrame::HoldBack() {
    return s_bProbe && (s_draw.drawFramebuffer == 0 || OzmFrameTarget::IsFramebuffer(s_draw.drawFramebuffer));
}

bool OzmStillFrame::EndDrawing() {
    const bool probe = s_bProbe;
    s_bPresenting = s_bHashing;
    s_bHashing = false;
    s_bProbe = false;
    s_bProbed = probe;
    if (!probe)
        return false;
    const bool same = s_bShownValid && !s_bDirty && s_nHash == s_nShown;
    s_bStill = same;
    if (same)
        ++s_nSkipped;
    return same;
}

void OzmStillFrame::EndFrame(bool presented) {
    s_bPresenting = false;
    s_nSwapsSeen = s_nSwaps;
    if (s_bProbed)
        return;
    // A frame shown unhashed, or a picture from elsewhere (a movie's).
    if (!presented || !s_bEnabled) {
        s_bStill = false;
        s_bShownValid = false;
        return;
    }
    s_bStill = s_bShownValid && !s_bDirty && s_nHash == s_nShown;
    s_nShown = s_nHash;
    s_nShownReads = s_nReads < kReads ? s_nReads : 0;
    for (int i = 0; i < s_nShownReads; ++i)
        s_aShownReads[i] = s_aReads[i];
    s_bShownValid = true;
    s_bDirty = false;
}

void OzmStillFrame::Invalidate() {
    s_bDirty = true;
    s_bStill = false;
}
