/*
 * Puts a recording entry in front of each listed slot of the renderer's GL tables and takes it out
 * again. Use changes the set of users and then has each listed slot wrapped or given back; Loaded
 * wraps again after a table load has overwritten the slots. A wrapped call passes through the
 * counter, the still frame and the checking mode, in that order, before it reaches the loaded
 * entry. The set of users is shared by all entries, while each slot keeps its loaded entry in a
 * static of its own template instance.
 */
#include "OzmGlWrap.h"

#include <cstdint>
#include <type_traits>

#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLDebug.h"
#include "OzmGLEffects.h"
#include "OzmGLGui.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmGlWrapHooks.h"
#include "OzmStillFrame.h"

// A set of OzmGlWrapUser bits: 3 means the still frame and the checking mode are both on.
unsigned OzmGlWrap::s_nUsers = 0;
// While this is null nothing is counted, even with the counter's bit on.
void (*OzmGlWrap::s_pfnCount)(int callClass) = nullptr;

namespace {

// What the still frame makes of a call.
enum StillKind {
    kUnseen,  // nothing: not part of the frame's hash
    kState,   // hashed and passed on
    kDraw,    // hashed, and held back in a probe
    kDrawPart,  // a vertex or end of a begun draw: held back as its begin was
    kChange,  // passed on; the frame differs
    kColour,  // hashed (its arguments as a colour: a region's own) and passed on
};

// Arguments by value; pointers are the hooks' (their contents, or an
// offset into a buffer).
template <class T>
void MixArgument(const T& value) {
    // A pointer argument adds nothing here: its address says nothing of the data behind it, so a
    // slot with a pointer needs a hook, or the kind kChange, for that data to matter.
    if constexpr (std::is_arithmetic_v<T>)
        OzmStillFrame::Mix(&value, sizeof(value));
}

// A vertex's or a colour's values: a region's own while one is open.
template <class T>
void MixRegionArgument(const T& value, bool colour) {
    if constexpr (std::is_arithmetic_v<T>) {
        if (colour)
            OzmStillFrame::MixColour(&value, sizeof(value));
        else
            OzmStillFrame::MixData(&value, sizeof(value));
    }
}

// A hook given as nullptr has the type nullptr_t, so its branch in Call is dropped at compile time
// and costs the call nothing.
template <auto Hook>
constexpr bool kHas = !std::is_same_v<decltype(Hook), std::nullptr_t>;

// One wrapping entry per table slot: the counter counts the slot's class;
// the still frame folds the slot and its arguments into the frame's hash
// and runs its hook; the checking mode runs its hook; then the loaded entry
// is called (unless the call draws and the still frame holds it back), and
// after it the checking mode's hook that reads the call's output.
template <auto& Table, auto Slot, int Still, int Count, auto StillHook, auto CheckHook, auto CheckAfter>
struct Wrapped {
    using Entry = std::remove_reference_t<decltype(Table.*Slot)>;
    // One for each set of template arguments. Two tables that both have a BindTexture slot
    // therefore keep two loaded entries, and the address of this static can stand for the slot in
    // the hash.
    static inline Entry s_pfnOriginal = nullptr;

    // Has the slot's own signature, so callers of the table notice no difference. The steps are
    // ordered: a draw is hashed and checked before it may be held back, so a held-back draw still
    // counts in the frame's hash and still gets its check.
    template <class R, class... A>
    static R Call(A... args) {
        // Read once, so that the whole call goes by one set of users even if a hook or the
        // listener turns one on or off.
        const unsigned users = OzmGlWrap::s_nUsers;
        if constexpr (Count != kOzmCallUncounted)
            if ((users & kOzmWrapCount) != 0 && OzmGlWrap::s_pfnCount != nullptr)
                OzmGlWrap::s_pfnCount(Count);
        if ((users & kOzmWrapStillFrame) != 0) {
            if constexpr (Still != kUnseen) {
                if (OzmStillFrame::Hashing()) {
                    // The static's address serves as the slot's number. The shift drops low bits
                    // that alignment leaves zero: with eight-byte pointers, statics at 0x1000 and
                    // 0x1008 give 0x200 and 0x201. Addresses can differ between runs, so the
                    // number is good within one process only.
                    OzmStillFrame::MixCall(static_cast<int>(reinterpret_cast<uintptr_t>(&s_pfnOriginal) >> 3));
                    if constexpr (Still == kDrawPart)
                        OzmStillFrame::UsesColour();
                    // The comma folds run left to right, so the arguments enter the hash in call
                    // order and swapped values are not mixed in the same sequence.
                    if constexpr (Still == kColour || Still == kDrawPart)
                        (MixRegionArgument(args, Still == kColour), ...);
                    else
                        (MixArgument(args), ...);
                    if constexpr (Still == kChange)
                        OzmStillFrame::Changed();
                } else if constexpr (Still == kChange) {
                    // An upload outside the hashed part of a frame leaves no trace in a hash, so
                    // it is reported separately.
                    OzmStillFrame::ChangedBetweenFrames();
                }
            }
            // Runs for a kUnseen slot too, and whether or not a frame is being hashed; a hook that
            // should act only while hashing has to find that out itself.
            if constexpr (kHas<StillHook>)
                StillHook(args...);
        }
        if constexpr (kHas<CheckHook>)
            if ((users & kOzmWrapCheck) != 0)
                CheckHook(args...);
        // Comes after the hashing and the check on purpose. HoldBack is asked only while the still
        // frame is on, and is told whether the call belongs to a draw already begun. A held-back
        // call returns a zero value where the slot returns one.
        if constexpr (Still == kDraw || Still == kDrawPart) {
            if ((users & kOzmWrapStillFrame) != 0 && OzmStillFrame::HoldBack(Still == kDrawPart)) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R{};
            }
        }
        // For calls such as GenTextures, whose names exist only once the driver has written them.
        // The set read at the start decides here as well.
        if constexpr (kHas<CheckAfter>) {
            if constexpr (std::is_void_v<R>) {
                s_pfnOriginal(args...);
                if ((users & kOzmWrapCheck) != 0)
                    CheckAfter(args...);
                return;
            } else {
                // Kept in a local so that the hook can run between the loaded entry and the
                // return.
                R result = s_pfnOriginal(args...);
                if ((users & kOzmWrapCheck) != 0)
                    CheckAfter(args...);
                return result;
            }
        }
        return s_pfnOriginal(args...);
    }
    // The argument's value is not used; it only lets the compiler deduce R and A from the slot's
    // type. The result is the same address each time, which is what lets Install and Holds
    // recognise their own entry.
    template <class R, class... A>
    static Entry Make(R (*)(A...)) {
        return &Call<R, A...>;
    }
    // Wraps the slot's entry, or (wrap false) puts the loaded one back.
    static void Install(bool wrap) {
        Entry entry = Table.*Slot;
        // An entry the context did not supply stays null, so a caller's null test keeps its
        // meaning and no wrapper is left with nothing to call.
        if (entry == nullptr)
            return;
        const bool holds = entry == Make(entry);
        // Only our own entry is replaced. If something else was stored in the slot since, it
        // stays.
        if (!wrap) {
            if (holds)
                Table.*Slot = s_pfnOriginal;
            return;
        }
        // Without this, a second Install would save the wrapper as its own original, and the next
        // call would recurse without end.
        if (holds)
            return;
        // Taken afresh at each wrapping, so after a new context's load the wrapper calls the new
        // entry and not the old one.
        s_pfnOriginal = entry;
        Table.*Slot = Make(entry);
    }
    static bool Holds() {
        Entry entry = Table.*Slot;
        return entry != nullptr && entry == Make(entry);
    }
};

// Expands to two template arguments, the table and the pointer to its member, so it can stand only
// inside a template argument list.
#define QEL_SLOT(table, slot) table, &std::remove_reference_t<decltype(table)>::slot
// A slot: the still frame's kind, the counter's class, the still frame's
// hook, the checking mode's hook before the call and after it.
#define QEL_WRAP(table, slot, still, count, stillHook, checkHook, checkAfter) \
    Wrapped<QEL_SLOT(table, slot), still, count, stillHook, checkHook, checkAfter>::Install(wrap)
// For slots whose arguments tell all that is needed, or whose kind is kChange. Like QEL_WRAP it
// uses the caller's parameter named wrap.
#define QEL_PLAIN(table, slot, still, count) QEL_WRAP(table, slot, still, count, nullptr, nullptr, nullptr)

// In this and the next four functions, list each slot of a table once. Listed twice with different
// arguments, the second wrapper would wrap the first, and giving back in the same order would
// leave the first one in the table.
void WrapMain(bool wrap) {
    QEL_PLAIN(g_OzmGl, Clear, kDraw, kOzmCallClear);
    QEL_PLAIN(g_OzmGl, ClearColor, kState, kOzmCallState);
    // Enable and Disable share a hook that sees only the capability; the slot's number is what
    // tells them apart in the hash.
    QEL_WRAP(g_OzmGl, Enable, kState, kOzmCallState, &ozmstill::OnEnable, nullptr, nullptr);
    QEL_WRAP(g_OzmGl, Disable, kState, kOzmCallState, &ozmstill::OnEnable, nullptr, nullptr);
    QEL_PLAIN(g_OzmGl, BlendFunc, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGl, Viewport, kState, kOzmCallState);
    QEL_WRAP(g_OzmGl, GenProgramsARB, kUnseen, kOzmCallUncounted, nullptr, nullptr, &ozmcheck::AfterGenPrograms);
    QEL_WRAP(g_OzmGl, BindProgramARB, kState, kOzmCallProgramBind, nullptr, &ozmcheck::OnBindProgram, nullptr);
    QEL_WRAP(g_OzmGl, ProgramStringARB, kState, kOzmCallProgramBuild, &ozmstill::OnProgramString, nullptr,
             nullptr);
    // Begin, its vertices and End must be held back together: a vertex or End sent on without its
    // Begin would be outside a primitive, which GL rejects for End.
    QEL_WRAP(g_OzmGl, Begin, kDraw, kOzmCallDraw, nullptr, &ozmcheck::OnBegin, nullptr);
    QEL_PLAIN(g_OzmGl, End, kDrawPart, kOzmCallUncounted);
    // Passed on even in a probe, because the current colour is state that outlasts the draw.
    QEL_PLAIN(g_OzmGl, Color4f, kColour, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGl, Vertex3f, kDrawPart, kOzmCallUncounted);
    QEL_WRAP(g_OzmGl, GenTextures, kUnseen, kOzmCallUncounted, nullptr, nullptr, &ozmcheck::AfterGenTextures);
    // The checking hook runs before the delete, while the names still exist in GL.
    QEL_WRAP(g_OzmGl, DeleteTextures, kUnseen, kOzmCallUncounted, nullptr, &ozmcheck::OnDeleteTextures, nullptr);
    QEL_WRAP(g_OzmGl, BindTexture, kState, kOzmCallTextureBind, nullptr, &ozmcheck::OnBindTexture, nullptr);
    QEL_PLAIN(g_OzmGl, TexParameteri, kState, kOzmCallState);
    QEL_WRAP(g_OzmGl, ActiveTextureARB, kState, kOzmCallState, nullptr, &ozmcheck::OnActiveTexture, nullptr);
}

void WrapData(bool wrap) {
    QEL_PLAIN(g_OzmGlData, BindBufferARB, kState, kOzmCallState);
    QEL_WRAP(g_OzmGlData, BufferDataARB, kState, kOzmCallUpload, &ozmstill::OnBufferData, nullptr, nullptr);
    QEL_WRAP(g_OzmGlData, BufferSubDataARB, kState, kOzmCallUpload, &ozmstill::OnBufferSubData, nullptr, nullptr);
    // The caller writes through the returned pointer after this call is over, so no hook could
    // read the data here; the frame simply counts as different.
    QEL_PLAIN(g_OzmGlData, MapBufferARB, kChange, kOzmCallUpload);
    QEL_WRAP(g_OzmGlData, VertexPointer, kState, kOzmCallUncounted, &ozmstill::OnVertexPointer, nullptr, nullptr);
    QEL_WRAP(g_OzmGlData, NormalPointer, kState, kOzmCallUncounted, &ozmstill::OnNormalPointer, nullptr, nullptr);
    QEL_WRAP(g_OzmGlData, ColorPointer, kState, kOzmCallUncounted, &ozmstill::OnColorPointer, nullptr, nullptr);
    QEL_WRAP(g_OzmGlData, TexCoordPointer, kState, kOzmCallUncounted, &ozmstill::OnTexCoordPointer, nullptr,
             nullptr);
    QEL_WRAP(g_OzmGlData, VertexAttribPointerARB, kState, kOzmCallUncounted, &ozmstill::OnAttributePointer,
             nullptr, nullptr);
    // The still frame's hook and the checking hook both run before the draw, whether or not it is
    // then held back.
    QEL_WRAP(g_OzmGlData, DrawArrays, kDraw, kOzmCallDraw, &ozmstill::OnDrawArrays, &ozmcheck::OnDrawArrays,
             nullptr);
    QEL_WRAP(g_OzmGlData, DrawElements, kDraw, kOzmCallDraw, &ozmstill::OnDrawElements, &ozmcheck::OnDrawElements,
             nullptr);
    QEL_WRAP(g_OzmGlData, Color4ubv, kState, kOzmCallUncounted, &ozmstill::OnColor4ubv, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlData, Color3f, kColour, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlData, TexCoord2f, kState, kOzmCallUncounted);
    // The coordinates are behind a pointer, so the hook mixes them in place of the argument fold.
    QEL_WRAP(g_OzmGlData, Vertex3fv, kDrawPart, kOzmCallUncounted, &ozmstill::OnVertex3fv, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlData, PushMatrix, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlData, PopMatrix, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlData, PixelStorei, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlData, TexParameterf, kState, kOzmCallState);
    // The texel uploads from here on have no hook for their pixels. Each marks the frame as
    // changed, even if the same image is sent again.
    QEL_PLAIN(g_OzmGlData, TexImage2D, kChange, kOzmCallUpload);
    QEL_PLAIN(g_OzmGlData, TexSubImage2D, kChange, kOzmCallUpload);
    QEL_PLAIN(g_OzmGlData, TexImage3D, kChange, kOzmCallUpload);
    QEL_PLAIN(g_OzmGlData, TexSubImage3D, kChange, kOzmCallUpload);
    QEL_PLAIN(g_OzmGlData, CompressedTexImage2DARB, kChange, kOzmCallUpload);
    QEL_PLAIN(g_OzmGlData, Build2DMipmaps, kChange, kOzmCallUpload);
}

void WrapBackEnd(bool wrap) {
    QEL_PLAIN(g_OzmGlBackEnd, MatrixMode, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlBackEnd, LoadIdentity, kState, kOzmCallUncounted);
    QEL_WRAP(g_OzmGlBackEnd, MultMatrixf, kState, kOzmCallUncounted, &ozmstill::OnMultMatrix, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlBackEnd, Rotatef, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlBackEnd, Translatef, kState, kOzmCallUncounted);
    // The same hook as on the main table's slot: the checking mode has to follow the active unit
    // whichever table the call goes through.
    QEL_WRAP(g_OzmGlBackEnd, ActiveTextureARB, kState, kOzmCallState, nullptr, &ozmcheck::OnActiveTexture,
             nullptr);
    QEL_PLAIN(g_OzmGlBackEnd, ClientActiveTextureARB, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlBackEnd, EnableClientState, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlBackEnd, DisableClientState, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlBackEnd, EnableVertexAttribArrayARB, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlBackEnd, DisableVertexAttribArrayARB, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlBackEnd, PushMatrix, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlBackEnd, PopMatrix, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlBackEnd, PolygonMode, kState, kOzmCallState);
}

void WrapSceneAndAssets(bool wrap) {
    QEL_PLAIN(g_OzmGlAssets, DepthMask, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlAssets, AlphaFunc, kState, kOzmCallState);
    QEL_WRAP(g_OzmGlAssets, Materialfv, kState, kOzmCallState, &ozmstill::OnMaterial, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlAssets, PixelStorei, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlGui, Ortho, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlScene, PushAttrib, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, PopAttrib, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, DepthFunc, kState, kOzmCallState);
    QEL_WRAP(g_OzmGlScene, LightModelfv, kState, kOzmCallState, &ozmstill::OnLightModel, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlScene, StencilFunc, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, StencilOp, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, StencilMask, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, ClearStencil, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, ColorMask, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, ProgramEnvParameter4fARB, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, Color3f, kColour, kOzmCallUncounted);
    QEL_WRAP(g_OzmGlScene, Fogfv, kState, kOzmCallState, &ozmstill::OnFog, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlScene, Fogf, kState, kOzmCallState);
    QEL_WRAP(g_OzmGlScene, Lightfv, kState, kOzmCallState, &ozmstill::OnLight, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlScene, Lightf, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, TexEnvi, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, FrontFace, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlScene, Fogi, kState, kOzmCallState);
    // The four numbers are mixed as arguments, and the hook is run with them as well.
    QEL_WRAP(g_OzmGlScene, Scissor, kState, kOzmCallState, &ozmstill::OnScissor, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlScene, StencilOpSeparate, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlMesh, Scalef, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlMesh, TexGeni, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlMesh, Normal3f, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlMesh, FrontFace, kState, kOzmCallState);
    QEL_WRAP(g_OzmGlMesh, DeleteProgramsARB, kUnseen, kOzmCallUncounted, nullptr, &ozmcheck::OnDeletePrograms,
             nullptr);
    QEL_PLAIN(g_OzmGlDebug, NewList, kChange, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlDebug, EndList, kState, kOzmCallUncounted);
    // Draws, but is never held back; its bits are behind a pointer and are not hashed, so the
    // frame counts as changed.
    QEL_PLAIN(g_OzmGlDebug, Bitmap, kChange, kOzmCallUncounted);
}

// Many slots repeat names of the other tables. They need their own lines, with the same kinds and
// hooks, or calls through this table would go unwatched.
void WrapEffects(bool wrap) {
    QEL_WRAP(g_OzmGlEffects, Enable, kState, kOzmCallState, &ozmstill::OnEnable, nullptr, nullptr);
    QEL_WRAP(g_OzmGlEffects, Disable, kState, kOzmCallState, &ozmstill::OnEnable, nullptr, nullptr);
    QEL_PLAIN(g_OzmGlEffects, BlendFunc, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, DepthMask, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, MatrixMode, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, PushMatrix, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, PopMatrix, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, LoadIdentity, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, Ortho, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, Viewport, kState, kOzmCallState);
    QEL_WRAP(g_OzmGlEffects, Begin, kDraw, kOzmCallDraw, nullptr, &ozmcheck::OnBegin, nullptr);
    QEL_PLAIN(g_OzmGlEffects, End, kDrawPart, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, Color4f, kColour, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, Vertex2f, kDrawPart, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, MultiTexCoord2fARB, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, MultiTexCoord3fARB, kState, kOzmCallUncounted);
    QEL_WRAP(g_OzmGlEffects, GenTextures, kUnseen, kOzmCallUncounted, nullptr, nullptr,
             &ozmcheck::AfterGenTextures);
    QEL_WRAP(g_OzmGlEffects, DeleteTextures, kUnseen, kOzmCallUncounted, nullptr, &ozmcheck::OnDeleteTextures,
             nullptr);
    QEL_WRAP(g_OzmGlEffects, BindTexture, kState, kOzmCallTextureBind, nullptr, &ozmcheck::OnBindTexture, nullptr);
    QEL_PLAIN(g_OzmGlEffects, TexParameteri, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, TexImage1D, kChange, kOzmCallUpload);
    QEL_PLAIN(g_OzmGlEffects, TexImage2D, kChange, kOzmCallUpload);
    // Defines the texture's storage as well: never held back.
    QEL_PLAIN(g_OzmGlEffects, CopyTexImage2D, kChange, kOzmCallUpload);
    // Writes into storage that already exists, so it can be held back like a draw and the texture
    // stays defined.
    QEL_PLAIN(g_OzmGlEffects, CopyTexSubImage2D, kDraw, kOzmCallUpload);
    QEL_WRAP(g_OzmGlEffects, BindFramebuffer, kState, kOzmCallState, &ozmstill::OnBindFramebuffer, nullptr,
             nullptr);
    QEL_PLAIN(g_OzmGlEffects, FramebufferTexture2D, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, BindRenderbuffer, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, DrawBuffer, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, ReadBuffer, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, ClearColor, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, Clear, kDraw, kOzmCallClear);
    QEL_WRAP(g_OzmGlEffects, GenProgramsARB, kUnseen, kOzmCallUncounted, nullptr, nullptr,
             &ozmcheck::AfterGenPrograms);
    QEL_WRAP(g_OzmGlEffects, DeleteProgramsARB, kUnseen, kOzmCallUncounted, nullptr, &ozmcheck::OnDeletePrograms,
             nullptr);
    QEL_WRAP(g_OzmGlEffects, BindProgramARB, kState, kOzmCallProgramBind, nullptr, &ozmcheck::OnBindProgram,
             nullptr);
    QEL_WRAP(g_OzmGlEffects, ProgramStringARB, kState, kOzmCallProgramBuild, &ozmstill::OnProgramString, nullptr,
             nullptr);
    QEL_PLAIN(g_OzmGlEffects, ProgramEnvParameter4fARB, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, StencilFunc, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, StencilOp, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, StencilMask, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, PushAttrib, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, PopAttrib, kState, kOzmCallState);
    QEL_PLAIN(g_OzmGlEffects, BlendFuncSeparate, kState, kOzmCallState);
    // Gives the renderbuffer new storage with undefined contents, so it is passed on and the frame
    // counts as changed.
    QEL_PLAIN(g_OzmGlEffects, RenderbufferStorage, kChange, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, FramebufferRenderbuffer, kState, kOzmCallUncounted);
    QEL_PLAIN(g_OzmGlEffects, BlitFramebuffer, kDraw, kOzmCallUncounted);
}

}  // namespace

// Walks the same lists in both directions, so a slot added to one of them is also given back.
void OzmGlWrap::Wrap(bool wrap) {
    WrapMain(wrap);
    WrapData(wrap);
    WrapBackEnd(wrap);
    WrapSceneAndAssets(wrap);
    WrapEffects(wrap);
}

// Slots that hold their wrapping entry already are left as they are, so
// this also wraps entries a test put into the tables since.
void OzmGlWrap::Use(unsigned user, bool on) {
    // Bits, not a count: a user turned on twice is off after one Use with false. From 1, adding 4
    // gives 5; removing 1 leaves 4 and the tables stay wrapped; removing 4 gives 0 and they are
    // given back.
    s_nUsers = on ? (s_nUsers | user) : (s_nUsers & ~user);
    Wrap(s_nUsers != 0);
}

// To be called after each load of the tables: the load overwrites the wrappers, and users that are
// still on would otherwise see no more calls.
void OzmGlWrap::Loaded() {
    if (s_nUsers != 0)
        Wrap(true);
}

// Samples four drawing slots, and is false if any is null or replaced. The arguments must match
// the lists above exactly: a different kind or hook names another instance, whose entry is never
// in the table.
bool OzmGlWrap::Installed() {
    return Wrapped<QEL_SLOT(g_OzmGl, Clear), kDraw, kOzmCallClear, nullptr, nullptr, nullptr>::Holds() &&
           Wrapped<QEL_SLOT(g_OzmGl, Begin), kDraw, kOzmCallDraw, nullptr, &ozmcheck::OnBegin, nullptr>::Holds() &&
           Wrapped<QEL_SLOT(g_OzmGlData, DrawArrays), kDraw, kOzmCallDraw, &ozmstill::OnDrawArrays,
                   &ozmcheck::OnDrawArrays, nullptr>::Holds() &&
           Wrapped<QEL_SLOT(g_OzmGlData, DrawElements), kDraw, kOzmCallDraw, &ozmstill::OnDrawElements,
                   &ozmcheck::OnDrawElements, nullptr>::Holds();
}

#undef QEL_PLAIN
#undef QEL_WRAP
#undef QEL_SLOT
