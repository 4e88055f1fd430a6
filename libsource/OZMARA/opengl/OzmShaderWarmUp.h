#pragma once
// The passes whose draws do not depend on what an area holds, drawn once
// before any frame needs them. A driver that builds its programs at their
// first draw (Mesa's software renderer compiles every program again for
// each state it meets) then builds them while a still screen shows, not in
// the first frames of an area. Each step draws into the frame's own target
// under an empty scissor rectangle: the driver builds all it would for the
// draws, and no pixel of any target changes. A step at a time, so that a
// caller with time to spare (the legal screen's wait) runs steps only while
// it has time. Game thread only.

class OzmShaderWarmUp {
public:
    // Runs the next step; false when none is left (or there is no GL).
    static bool Step();
    // The steps run again (a new context keeps nothing of the old one's).
    static void Reset();
    // The steps run since the start or the last reset.
    static int StepsRun() { return s_nNext; }
    // The steps there are.
    static int StepCount();

private:
    static int s_nNext;
};
