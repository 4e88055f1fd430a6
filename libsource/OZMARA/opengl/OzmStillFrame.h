#pragma once
// A frame that would draw what the window already shows is not drawn again.
// The renderer's GL tables, once loaded from a context, are wrapped with
// entries that fold each call and its arguments into the frame's hash: the
// states and binds, the matrices and parameters (their values), the
// immediate vertices, the client vertex and index data each draw reads, the
// buffer data handed over, and the programs built. Texel uploads, mapped
// buffers and display lists cannot be compared and make the frame differ.
// The frame loop adds what the picture depends on outside the calls (the
// window size, the brightness exponent).
//
// The frame loop asks at each frame's start whether the shown frame was
// still (a drawn frame hashed as the one before it, or a probe that
// matched). Then the frame runs as a probe: the game's update runs as
// always and every call reaches GL except the ones that draw into the
// window (draws, clears, copies out of it), and no swap follows. A probe
// that hashes as the shown frame is skipped (the window keeps its
// picture); one that differs makes the next frame draw. Drawing into a
// texture (a framebuffer other than the window's or the frame target's) is
// held back while the probe's calls so far hash as the shown frame's did at
// the same draw (the texture then holds what the probe would draw: shadows,
// blurs and glow are not drawn again); from the first draw that differs on,
// the probe draws into textures, so what it makes for later frames is
// made (the next frame draws whole in any case). A swap
// outside the frame loop, data handed to GL between frames, or Invalidate
// (the window exposed or resized, a mode change, a movie), makes the next
// frame draw. What a frame reads back from GL goes through Recall and
// Remember.
// A region (BeginRegion .. EndRegion, in window pixels) is a part of the
// frame that changes on its own, such as a control whose border throbs:
// the colours and vertices its calls hand over are hashed apart from the
// rest of the frame (its calls themselves and their other arguments are
// not). A frame whose hash outside its regions is the shown frame's, with
// only regions changed, makes the next frame partial: it draws into the
// frame target only within the changed regions' bounds (the scissor on,
// the rest of the target kept from the shown frame), the brightness pass
// runs there too into a kept picture of the window, which is then copied
// to the window whole. A partial frame that turns out to change more than
// its bounds (outside its regions, or a region outside them) or that sets
// a scissor of its own is not shown, and the next frame draws whole.
// However still, a frame is drawn whole and shown again once the frames in
// a row that were skipped or partial come to kMostFramesNotWhole (a skipped
// frame counts kSkippedFrameWeight: the loop probes a still picture at a
// third of the display's rate), about two seconds: what the calls cannot
// show (a picture that depends on more than they hand over) then reaches
// the window within them.
// Game thread only.
#include <cstddef>
#include <cstdint>

class OzmStillFrame {
public:
    // Wraps the tables the context just filled (again after each load)
    // while the switch is on; a frame's start follows the switch.
    static void Install();
    // True while the tables hold the wrapping entries for the skip (tests
    // that fill the tables with recorders replace them, and no frame is
    // then skipped).
    static bool Installed();

    // Starts a loop frame's hash. True when the frame runs as a probe:
    // mayProbe, the shown frame still, nothing invalidated it and no other
    // swap since.
    static bool BeginFrame(bool mayProbe);
    // A value the frame reads back from GL (a query's count, whether a
    // target is black). A probe would read what its held-back drawing left,
    // so it takes the value the shown frame read at the same place: true
    // when it did (the read is not needed). Remember records the value a
    // frame read itself.
    static bool Recall(unsigned& value);
    static void Remember(unsigned value);
    // Folds bytes the picture depends on into the frame's hash.
    static void Mix(const void* data, size_t bytes);
    // Before the swap: the hash ends and the held-back calls reach GL again.
    // True for a probe that drew what the window shows.
    static bool EndDrawing();
    // After the frame: presented when the loop swapped the frame it drew.
    static void EndFrame(bool presented);

    static bool Probing() { return s_bProbe; }
    // After EndFrame: the window's picture is still (the frame skipped, or
    // drawn as the one shown before it).
    static bool Still() { return s_bStill; }
    // The frame draws only within the damage (Damage) into a kept target.
    static bool Partial() { return s_bPartial; }
    // After EndFrame: the frame (drawn or a probe) differed from the shown
    // one only within its regions, and the next frame is partial.
    static bool PartialNext() { return s_bPartialNext; }
    // After EndDrawing: a partial frame that changed more than it drew; it
    // is not shown (the window keeps its picture) and the next frame draws
    // whole.
    static bool Withheld() { return s_bWithheld; }
    // The partial frame's bounds, window pixels from the bottom left.
    static void Damage(int rect[4]);
    // Turns the scissor to the damage on (at a partial frame's start) or off
    // again (before its picture is copied to the window), outside the hash.
    static void ScissorDamage(bool on);
    // A part of the frame that changes on its own (x, y from the window's
    // bottom left); regions do not nest and a frame keeps up to kRegions.
    static void BeginRegion(int x, int y, int width, int height);
    static void EndRegion();
    static const int kRegions = 16;
    // Colour and vertex bytes of the calls: hashed with the region open.
    static void MixData(const void* data, size_t bytes);
    static void MixColour(const void* data, size_t bytes);
    // A draw that takes GL's current colour (a vertex of a begun draw, an
    // array draw with no colours): after a region that set one it depends
    // on the region.
    static void UsesColour();
    // A scissor set by the frame's own calls (a partial frame cannot keep
    // its damage then).
    static void OwnScissor(unsigned cap);
    // While one stands, the calls go to GL outside the frame's hash and
    // never count as the frame's own scissor: a pass's scissor that only
    // narrows where its work runs (what it cuts is hashed in the draws),
    // kept within a partial frame's damage by the pass itself.
    class Unhashed {
    public:
        Unhashed() : m_bHashing(s_bHashing), m_bOwnCalls(s_bOwnCalls) {
            s_bHashing = false;
            s_bOwnCalls = true;
        }
        ~Unhashed() {
            s_bHashing = m_bHashing;
            s_bOwnCalls = m_bOwnCalls;
        }
        Unhashed(const Unhashed&) = delete;
        Unhashed& operator=(const Unhashed&) = delete;

    private:
        bool m_bHashing;
        bool m_bOwnCalls;
    };
    // Partial frames shown since the process began.
    static unsigned long PartialFrames() { return s_nPartial; }
    // The next frame draws whatever its hash.
    static void Invalidate();
    // The rest of the frame reaches GL whole: a picture drawn to be read
    // back at once (a save's) is drawn also in a probe, and the next frame
    // draws whole.
    static void DrawNow();
    // Every swap of the window tells it here.
    static void Swapped() { ++s_nSwaps; }
    static unsigned long SwapCount() { return s_nSwaps; }
    // Frames skipped since the process began.
    static unsigned long SkippedFrames() { return s_nSkipped; }
    // Frames in a row skipped (each counting kSkippedFrameWeight) or shown
    // partial since the last one drawn whole; from kMostFramesNotWhole on,
    // the next frame draws whole.
    static unsigned long FramesNotWhole() { return s_nFramesNotWhole; }
    static constexpr unsigned long kMostFramesNotWhole = 120;
    static constexpr unsigned long kSkippedFrameWeight = 3;
    // The skip's state in one line, for a report on a picture that does not
    // change: "still <on> <installed> <still> <shown> <dirty> <kept>
    // <partial next> skipped <n> partial <n> swaps <n> notwhole <n> shown
    // <hash> last <hash>" (the flags 0 or 1; FramesNotWhole; the hashes of
    // the shown frame and of the last frame hashed, in hex). The length
    // written (snprintf's).
    static int Describe(char* text, size_t size);

    // On by default; off, every frame draws and nothing is hashed.
    static bool s_bEnabled;

    // The calls' hook (the wrapping entries, OzmGlWrap).
    static void MixCall(int slot);
    static bool Hashing() { return s_bHashing; }
    // A call whose effect cannot be compared: the frame differs.
    static void Changed();
    // Data handed to GL between loop frames (texels, buffer bytes, a
    // program; a load's, an input handler's, a frame drawn outside the
    // loop): the calls of the frames that use it hash as before, so the
    // next frame draws. The frame's own presentation (between EndDrawing
    // and EndFrame: the brightness pass's copy and ramp) does not count.
    static void ChangedBetweenFrames();
    // True when a drawing call is held back now. part: a vertex or the end
    // of a begun draw, held back as its begin was.
    static bool HoldBack(bool part = false);
    // Draws into textures held back since the process began.
    static unsigned long HeldTextureDraws() { return s_nHeldTextureDraws; }

private:
    struct Region {
        int rect[4];
        uint64_t hash;
    };
    // Compares this frame's regions with the shown frame's: false when
    // their number differs; else the union of the changed ones' rectangles
    // in damage and whether any changed.
    static bool CompareRegions(int damage[4], bool& changed);
    static void TakeRegions();

    static bool s_bProbe;
    static bool s_bPartial;
    static bool s_bPartialNext;
    static bool s_bBroken;
    static bool s_bWithheld;
    static bool s_bInRegion;
    static bool s_bRegionColour;
    static bool s_bColourLeft;
    static bool s_bOwnCalls;
    static bool s_bShownKept;
    static int s_aDamage[4];
    static int s_aNextDamage[4];
    static uint64_t s_nRegionHash;
    static Region s_aRegions[kRegions];
    static Region s_aShownRegions[kRegions];
    static int s_nRegions;
    static int s_nShownRegions;
    static unsigned long s_nPartial;
    // Install ran: the switch decides whether the tables are wrapped.
    static bool s_bInstalled;
    static bool s_bHashing;
    static bool s_bProbed;
    static bool s_bStill;
    static bool s_bShownValid;
    static bool s_bDirty;
    static bool s_bPresenting;
    static uint64_t s_nHash;
    static uint64_t s_nShown;
    static unsigned long s_nSkipped;
    static unsigned long s_nFramesNotWhole;
    static unsigned long s_nSwaps;
    static unsigned long s_nSwapsSeen;
    static unsigned long s_nChanges;
    static unsigned long s_nHeldTextureDraws;
    // The probe's draws into textures still follow the shown frame's.
    static bool s_bTexturesSame;
    // The last begun draw was held back (its vertices and end follow it).
    static bool s_bHeldDraw;
    static size_t s_nTextureDraw;
    static const int kReads = 16;
    static unsigned s_aReads[kReads];
    static unsigned s_aShownReads[kReads];
    static int s_nReads;
    static int s_nShownReads;
    static int s_nRecalled;
};
