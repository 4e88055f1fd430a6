#pragma once
// The renderer's checking mode. Before each draw (glDrawArrays,
// glDrawElements, glBegin through the renderer's tables) it checks that
// every enabled array reads a live buffer with enough bytes for the
// highest vertex the draw reads, or client memory (not an offset on a null
// base; not memory the address sanitizer marks freed); that every texture
// and program bound is a name made and not deleted; and that no GL error
// is pending. A failure names the draw, the frame's pass and the array:
// it is printed (with the stack where the sanitizers can print it) and
// counted, and in the abort mode the process then aborts, which fails the
// test or the run that drew it. The mode watches the calls through the
// wrapped tables (OzmGlWrap) from the device's start.
//
// The device's start takes the mode from the environment: QEL_GL_CHECK=1
// (abort), =report, =0 (off); unset, the mode is abort in a sanitizer
// build and off otherwise (the release game). Game thread only.

class OzmGlCheck {
public:
    enum Mode { kOff = 0, kReport, kAbort };
    static void SetMode(int mode);
    static int GetMode() { return s_nMode; }
    static int ModeFromEnvironment();
    // The device's start, before the context's tables are loaded: the
    // environment's mode, and no names known.
    static void Start();
    // A new context (or tables of stand-ins): no names made, none bound.
    static void Forget();

    // Failures since the process began, and the last one's text.
    static unsigned long Failures() { return s_nFailures; }
    static const char* LastFailure();
    // Where a failure's text goes instead of the standard error (tests of
    // the mode); the mode's abort still follows.
    static void (*s_pfnFailed)(const char* text);

    // The checks (the wrapped draws call them).
    static void BeforeDraw(const char* call, long first, long last);

private:
    static void Failed(const char* call, const char* text);
    static int s_nMode;
    static unsigned long s_nFailures;
};
