#include "OzmStillFrame.h"


#include "OzmFrameTarget.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "OzmGlArrays.h"
#include "OzmGlWrap.h"
#include "OzmGlWrapHooks.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <vector>

bool OzmStillFrame::s_bEnabled = true;
bool OzmStillFrame::s_bProbe = false;
bool OzmStillFrame::s_bInstalled = false;
bool OzmStillFrame::s_bHashing = false;
bool OzmStillFrame::s_bProbed = false;
bool OzmStillFrame::s_bStill = false;
bool OzmStillFrame::s_bShownValid = false;
bool OzmStillFrame::s_bDirty = true;
bool OzmStillFrame::s_bPresenting = false;
uint64_t OzmStillFrame::s_nHash = 0;
uint64_t OzmStillFrame::s_nShown = 0;
unsigned long OzmStillFrame::s_nSkipped = 0;
unsigned long OzmStillFrame::s_nFramesNotWhole = 0;
unsigned long OzmStillFrame::s_nSwaps = 0;
unsigned long OzmStillFrame::s_nSwapsSeen = 0;
unsigned long OzmStillFrame::s_nChanges = 0;
unsigned long OzmStillFrame::s_nHeldTextureDraws = 0;
bool OzmStillFrame::s_bTexturesSame = false;
bool OzmStillFrame::s_bHeldDraw = false;
size_t OzmStillFrame::s_nTextureDraw = 0;
unsigned OzmStillFrame::s_aReads[kReads] = {};
unsigned OzmStillFrame::s_aShownReads[kReads] = {};
int OzmStillFrame::s_nReads = 0;
int OzmStillFrame::s_nShownReads = 0;
int OzmStillFrame::s_nRecalled = 0;
bool OzmStillFrame::s_bPartial = false;
bool OzmStillFrame::s_bPartialNext = false;
bool OzmStillFrame::s_bBroken = false;
bool OzmStillFrame::s_bWithheld = false;
bool OzmStillFrame::s_bInRegion = false;
bool OzmStillFrame::s_bRegionColour = false;
bool OzmStillFrame::s_bColourLeft = false;
bool OzmStillFrame::s_bOwnCalls = false;
bool OzmStillFrame::s_bShownKept = false;
int OzmStillFrame::s_aDamage[4] = {};
int OzmStillFrame::s_aNextDamage[4] = {};
uint64_t OzmStillFrame::s_nRegionHash = 0;
OzmStillFrame::Region OzmStillFrame::s_aRegions[kRegions] = {};
OzmStillFrame::Region OzmStillFrame::s_aShownRegions[kRegions] = {};
int OzmStillFrame::s_nRegions = 0;
int OzmStillFrame::s_nShownRegions = 0;
unsigned long OzmStillFrame::s_nPartial = 0;

namespace {

const uint64_t kFnvOffset = 14695981039346656037ull;
const uint64_t kFnvPrime = 1099511628211ull;

// The scissor is on for a partial frame's damage.
bool s_bScissorOn = false;
// The hash of the region whose colour GL keeps.
uint64_t s_nLeftColourHash = 0;

uint64_t Fold(uint64_t hash, const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * kFnvPrime;
    return hash;
}

// rect grown to hold other (x, y, width, height); an empty rect holds
// nothing.
void Unite(int rect[4], const int other[4]) {
    if (other[2] <= 0 || other[3] <= 0)
        return;
    if (rect[2] <= 0 || rect[3] <= 0) {
        for (int i = 0; i < 4; ++i)
            rect[i] = other[i];
        return;
    }
    const int left = rect[0] < other[0] ? rect[0] : other[0];
    const int bottom = rect[1] < other[1] ? rect[1] : other[1];
    const int right = rect[0] + rect[2] > other[0] + other[2] ? rect[0] + rect[2] : other[0] + other[2];
    const int top = rect[1] + rect[3] > other[1] + other[3] ? rect[1] + rect[3] : other[1] + other[3];
    rect[0] = left;
    rect[1] = bottom;
    rect[2] = right - left;
    rect[3] = top - bottom;
}

bool Inside(const int inner[4], const int outer[4]) {
    if (inner[2] <= 0 || inner[3] <= 0)
        return true;
    return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2] &&
           inner[1] + inner[3] <= outer[1] + outer[3];
}

// The framebuffer the draws go to, followed across every call (in loop
// frames or not); the arrays they read are the renderer's record
// (OzmGlArrays).
unsigned s_nDrawFramebuffer = 0;

// The frame's hash at each draw into a texture, in order: this frame's, and
// the shown frame's (which drew them all).
std::vector<uint64_t> s_aTextureDraws;
std::vector<uint64_t> s_aShownTextureDraws;
// A frame drawing more into textures than this keeps no record (the
// probe's then draw them).
const size_t kMaxTextureDraws = 1u << 16;
bool s_bTextureDrawsKept = false;

template <class T>
void MixValue(const T& value) {
    if (OzmStillFrame::Hashing())
        OzmStillFrame::Mix(&value, sizeof(value));
}

void MixFloats(const float* values, size_t count) {
    if (values != nullptr && OzmStillFrame::Hashing())
        OzmStillFrame::Mix(values, count * sizeof(float));
}

// An array pointer set into a buffer is an offset, hashed as a value
// (the buffer's bytes were hashed as they were handed over).
void MixBufferOffset(const void* pointer) {
    if (OzmGlArrays::ArrayBuffer() != 0)
        MixValue(reinterpret_cast<uintptr_t>(pointer));
}

bool ReadsClientMemory(const OzmGlArray& array) {
    return array.enabled && array.buffer == 0;
}

// True when an enabled array reads client memory.
bool ClientMemoryRead() {
    for (int kind = 0; kind < kOzmArrayCount; ++kind)
        if (ReadsClientMemory(OzmGlArrays::Array(kind)))
            return true;
    return false;
}

// The client bytes of vertices first to first + count - 1 of one array:
// exactly what GL reads for them.
void MixVertices(const OzmGlArray& array, size_t first, size_t count) {
    if (!ReadsClientMemory(array) || array.pointer == 0 || array.bytes == 0 || count == 0)
        return;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(array.pointer) + first * array.stride;
    OzmStillFrame::MixData(start, (count - 1) * array.stride + array.bytes);
}

void MixAllVertices(size_t first, size_t count) {
    for (int kind = 0; kind < kOzmArrayCount; ++kind)
        MixVertices(OzmGlArrays::Array(kind), first, count);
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

}  // namespace

// The hooks: each runs with its call's arguments, in loop frames or not;
// what they fold in goes to the hash only while a frame hashes.
namespace ozmstill {

void OnBufferData(unsigned, std::ptrdiff_t size, const void* data, unsigned) {
    if (!OzmStillFrame::Hashing())
        OzmStillFrame::ChangedBetweenFrames();
    else if (data != nullptr && size > 0)
        OzmStillFrame::Mix(data, static_cast<size_t>(size));
}

void OnBufferSubData(unsigned, std::ptrdiff_t, std::ptrdiff_t size, const void* data) {
    OnBufferData(0, size, data, 0);
}

void OnVertexPointer(int, unsigned, int, const void* pointer) {
    MixBufferOffset(pointer);
}

void OnNormalPointer(unsigned, int, const void* pointer) {
    MixBufferOffset(pointer);
}

void OnColorPointer(int, unsigned, int, const void* pointer) {
    MixBufferOffset(pointer);
}

void OnTexCoordPointer(int, unsigned, int, const void* pointer) {
    MixBufferOffset(pointer);
}

void OnAttributePointer(unsigned, int, unsigned, unsigned char, int, const void* pointer) {
    MixBufferOffset(pointer);
}

void OnBindFramebuffer(unsigned target, unsigned name) {
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER)
        s_nDrawFramebuffer = name;
}

// A draw with no colour array takes GL's current colour.
void TakesCurrentColour() {
    if (!OzmGlArrays::Array(kOzmArrayColour).enabled)
        OzmStillFrame::UsesColour();
}

void OnDrawArrays(unsigned, int first, int count) {
    TakesCurrentColour();
    if (OzmStillFrame::Hashing() && first >= 0 && count > 0)
        MixAllVertices(static_cast<size_t>(first), static_cast<size_t>(count));
}

void OnDrawElements(unsigned, int count, unsigned type, const void* indices) {
    TakesCurrentColour();
    if (!OzmStillFrame::Hashing() || count <= 0)
        return;
    if (OzmGlArrays::ElementBuffer() != 0) {
        MixValue(reinterpret_cast<uintptr_t>(indices));
        // Which client vertices the buffer's indices reach is not known here.
        if (ClientMemoryRead())
            OzmStillFrame::Changed();
        return;
    }
    if (indices == nullptr)
        return;
    const size_t n = static_cast<size_t>(count);
    OzmStillFrame::MixData(indices, n * OzmGlArrays::TypeBytes(type));
    MixAllVertices(0, HighestIndex(indices, n, type) + 1);
}

void OnProgramString(unsigned, unsigned, int length, const void* text) {
    if (!OzmStillFrame::Hashing())
        OzmStillFrame::ChangedBetweenFrames();
    else if (text != nullptr && length > 0)
        OzmStillFrame::Mix(text, static_cast<size_t>(length));
}

void OnVertex3fv(const float* xyz) {
    if (xyz != nullptr && OzmStillFrame::Hashing())
        OzmStillFrame::MixData(xyz, 3 * sizeof(float));
}

void OnColor4ubv(const unsigned char* rgba) {
    if (rgba != nullptr && OzmStillFrame::Hashing())
        OzmStillFrame::MixColour(rgba, 4);
}

void OnEnable(unsigned cap) {
    OzmStillFrame::OwnScissor(cap);
}

void OnScissor(int, int, int, int) {
    OzmStillFrame::OwnScissor(GL_SCISSOR_TEST);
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

}  // namespace ozmstill

void OzmStillFrame::Install() {
    s_nDrawFramebuffer = 0;
    s_bInstalled = true;
    OzmGlWrap::Use(kOzmWrapStillFrame, s_bEnabled);
    Invalidate();
}

bool OzmStillFrame::Installed() {
    return OzmGlWrap::Uses(kOzmWrapStillFrame) && OzmGlWrap::Installed();
}

bool OzmStillFrame::BeginFrame(bool mayProbe) {
    // The switch turned since the last frame: the tables are wrapped for
    // the skip only while it is on.
    if (s_bInstalled && s_bEnabled != OzmGlWrap::Uses(kOzmWrapStillFrame)) {
        OzmGlWrap::Use(kOzmWrapStillFrame, s_bEnabled);
        Invalidate();
    }
    if (s_nSwaps != s_nSwapsSeen)
        s_bDirty = true;
    s_bPresenting = false;
    // A still picture is drawn whole again now and then.
    const bool verify = s_nFramesNotWhole >= kMostFramesNotWhole;
    s_bPartial = !verify && mayProbe && s_bEnabled && s_bPartialNext && s_bShownValid && s_bShownKept && !s_bDirty &&
                 Installed();
    s_bPartialNext = false;
    for (int i = 0; i < 4; ++i)
        s_aDamage[i] = s_bPartial ? s_aNextDamage[i] : 0;
    s_bBroken = false;
    s_bWithheld = false;
    s_bInRegion = false;
    s_bColourLeft = false;
    s_nRegions = 0;
    s_bProbe = !verify && !s_bPartial && mayProbe && s_bEnabled && s_bStill && !s_bDirty && Installed();
    s_bHashing = s_bEnabled;
    s_nHash = kFnvOffset;
    s_nReads = 0;
    s_nRecalled = 0;
    s_aTextureDraws.clear();
    s_bTextureDrawsKept = true;
    s_bTexturesSame = s_bProbe || s_bPartial;
    s_bHeldDraw = false;
    s_nTextureDraw = 0;
    return s_bProbe;
}

void OzmStillFrame::Damage(int rect[4]) {
    for (int i = 0; i < 4; ++i)
        rect[i] = s_aDamage[i];
}

void OzmStillFrame::ScissorDamage(bool on) {
    if (on == s_bScissorOn || (on && (!s_bPartial || s_bBroken)))
        return;
    // A partial frame keeps the rest of the target's picture: one drawn
    // into the window would lose it.
    if (on && !OzmFrameTarget::Active()) {
        s_bBroken = true;
        return;
    }
    const bool hashing = s_bHashing;
    s_bHashing = false;
    s_bOwnCalls = true;
    if (on) {
        OzmGlScissor(s_aDamage[0], s_aDamage[1], s_aDamage[2], s_aDamage[3]);
        OzmGlEnable(GL_SCISSOR_TEST);
    } else {
        OzmGlDisable(GL_SCISSOR_TEST);
    }
    s_bOwnCalls = false;
    s_bHashing = hashing;
    s_bScissorOn = on;
}

void OzmStillFrame::OwnScissor(unsigned cap) {
    if (cap == GL_SCISSOR_TEST && s_bPartial && s_bHashing && !s_bOwnCalls)
        s_bBroken = true;
}

void OzmStillFrame::BeginRegion(int x, int y, int width, int height) {
    if (!s_bHashing || s_bInRegion || s_nRegions >= kRegions)
        return;
    Region& region = s_aRegions[s_nRegions];
    region.rect[0] = x;
    region.rect[1] = y;
    region.rect[2] = width;
    region.rect[3] = height;
    Mix(region.rect, sizeof(region.rect));
    s_nRegionHash = kFnvOffset;
    s_bInRegion = true;
    s_bRegionColour = false;
}

void OzmStillFrame::EndRegion() {
    if (!s_bInRegion)
        return;
    s_aRegions[s_nRegions++].hash = s_nRegionHash;
    s_bInRegion = false;
    // The colour the region set last stays GL's current one: a draw after
    // it that sets none would draw in it.
    if (s_bRegionColour) {
        s_bColourLeft = true;
        s_nLeftColourHash = s_nRegionHash;
    }
}

void OzmStillFrame::MixData(const void* data, size_t bytes) {
    if (s_bInRegion)
        s_nRegionHash = Fold(s_nRegionHash, data, bytes);
    else
        Mix(data, bytes);
}

void OzmStillFrame::UsesColour() {
    // The draw may take the colour a region left: it depends on the region.
    if (s_bColourLeft && !s_bInRegion && s_bHashing) {
        s_bColourLeft = false;
        Mix(&s_nLeftColourHash, sizeof(s_nLeftColourHash));
    }
}

void OzmStillFrame::MixColour(const void* data, size_t bytes) {
    if (s_bInRegion) {
        s_bRegionColour = true;
    } else {
        s_bColourLeft = false;
    }
    MixData(data, bytes);
}

bool OzmStillFrame::CompareRegions(int damage[4], bool& changed) {
    changed = false;
    for (int i = 0; i < 4; ++i)
        damage[i] = 0;
    if (s_nRegions != s_nShownRegions)
        return false;
    for (int i = 0; i < s_nRegions; ++i) {
        const Region& now = s_aRegions[i];
        const Region& shown = s_aShownRegions[i];
        for (int k = 0; k < 4; ++k)
            if (now.rect[k] != shown.rect[k])
                return false;
        if (now.hash != shown.hash) {
            Unite(damage, now.rect);
            changed = true;
        }
    }
    return true;
}

void OzmStillFrame::TakeRegions() {
    for (int i = 0; i < s_nRegions; ++i)
        s_aShownRegions[i] = s_aRegions[i];
    s_nShownRegions = s_nRegions;
}

bool OzmStillFrame::Recall(unsigned& value) {
    if (!s_bProbe && !s_bPartial)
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
    s_nHash = Fold(s_nHash, data, bytes);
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

bool OzmStillFrame::HoldBack(bool part) {
    if (part)
        return s_bHeldDraw;
    // A partial frame that cannot be shown draws nothing more.
    if (s_bHashing && s_bBroken)
        return s_bHeldDraw = true;
    if (s_nDrawFramebuffer == 0 || OzmFrameTarget::IsFramebuffer(s_nDrawFramebuffer))
        return s_bHeldDraw = s_bProbe;
    s_bHeldDraw = false;
    if (!s_bHashing)
        return false;
    // Into a texture: the hash so far covers every call of the frame up to
    // and with this draw.
    if (!s_bProbe && !s_bPartial) {
        if (s_aTextureDraws.size() < kMaxTextureDraws)
            s_aTextureDraws.push_back(s_nHash);
        else
            s_bTextureDrawsKept = false;
        return false;
    }
    if (s_bTexturesSame && s_nTextureDraw < s_aShownTextureDraws.size() &&
        s_aShownTextureDraws[s_nTextureDraw] == s_nHash) {
        ++s_nTextureDraw;
        ++s_nHeldTextureDraws;
        return s_bHeldDraw = true;
    }
    s_bTexturesSame = false;
    // A partial frame's scissor would cut the texture's drawing short.
    if (s_bPartial) {
        s_bBroken = true;
        return s_bHeldDraw = true;
    }
    return false;
}

bool OzmStillFrame::EndDrawing() {
    EndRegion();
    const bool probe = s_bProbe;
    s_bPresenting = s_bHashing;
    s_bHashing = false;
    s_bProbe = false;
    s_bProbed = probe;
    int damage[4] = {};
    bool changed = false;
    const bool same = s_bShownValid && !s_bDirty && s_nHash == s_nShown && CompareRegions(damage, changed);
    if (s_bPartial) {
        s_bWithheld = s_bBroken || !same || !Inside(damage, s_aDamage);
        return false;
    }
    if (!probe)
        return false;
    if (same && changed) {
        // Only regions changed: the next frame draws them.
        s_bPartialNext = true;
        for (int i = 0; i < 4; ++i)
            s_aNextDamage[i] = damage[i];
    }
    s_bStill = same && !changed;
    if (s_bStill)
        ++s_nSkipped;
    return s_bStill;
}

void OzmStillFrame::EndFrame(bool presented) {
    s_bPresenting = false;
    s_nSwapsSeen = s_nSwaps;
    const bool partial = s_bPartial;
    s_bPartial = false;
    ScissorDamage(false);
    if (s_bProbed) {
        if (s_bStill)
            s_nFramesNotWhole += kSkippedFrameWeight;
        return;
    }
    // A frame shown unhashed, or a picture from elsewhere (a movie's), or a
    // partial frame withheld.
    if (presented && !partial)
        s_nFramesNotWhole = 0;
    if (!presented || !s_bEnabled || (partial && s_bWithheld)) {
        s_bStill = false;
        s_bShownValid = false;
        s_bShownKept = false;
        s_bWithheld = false;
        s_nShownRegions = 0;
        s_aShownTextureDraws.clear();
        return;
    }
    int damage[4] = {};
    bool changed = false;
    const bool same = s_bShownValid && !s_bDirty && s_nHash == s_nShown && CompareRegions(damage, changed);
    s_bPartialNext = same && changed;
    for (int i = 0; i < 4; ++i)
        s_aNextDamage[i] = damage[i];
    TakeRegions();
    if (partial) {
        // The rest of the frame is the shown one's: its texture draws and
        // reads stay.
        ++s_nPartial;
        ++s_nFramesNotWhole;
        s_bStill = same && !changed;
        return;
    }
    s_bShownKept = OzmFrameTarget::DrewLastFrame();
    s_aShownTextureDraws.swap(s_aTextureDraws);
    if (!s_bTextureDrawsKept)
        s_aShownTextureDraws.clear();
    s_bStill = same && !changed;
    s_nShown = s_nHash;
    s_nShownReads = s_nReads < kReads ? s_nReads : 0;
    for (int i = 0; i < s_nShownReads; ++i)
        s_aShownReads[i] = s_aReads[i];
    s_bShownValid = true;
    s_bDirty = false;
}

void OzmStillFrame::DrawNow() {
    // A probe's or a partial frame's rest is drawn as a frame shown
    // unhashed: nothing held back, nothing cut to the changed regions.
    s_bProbe = false;
    s_bHashing = false;
    s_bHeldDraw = false;
    if (s_bPartial) {
        ScissorDamage(false);
        s_bPartial = false;
    }
    Invalidate();
}

int OzmStillFrame::Describe(char* text, size_t size) {
    return std::snprintf(text, size,
                         "still %d %d %d %d %d %d %d skipped %lu partial %lu swaps %lu notwhole %lu shown %016llx "
                         "last %016llx",
                         s_bEnabled ? 1 : 0, Installed() ? 1 : 0, s_bStill ? 1 : 0, s_bShownValid ? 1 : 0,
                         s_bDirty ? 1 : 0, s_bShownKept ? 1 : 0, s_bPartialNext ? 1 : 0, s_nSkipped, s_nPartial,
                         s_nSwaps, s_nFramesNotWhole, static_cast<unsigned long long>(s_nShown),
                         static_cast<unsigned long long>(s_nHash));
}

void OzmStillFrame::Invalidate() {
    s_bDirty = true;
    s_bStill = false;
    s_bPartialNext = false;
}
