#pragma once
// The frame drawn off the window. When the frame ends with the brightness
// setting's pass (which reads the finished frame and draws it back through
// its ramp), the frame is drawn into a texture of the window's size with
// its own depth and stencil instead: every copy of the frame (the
// frame-buffer effects') is then a straight copy between textures, where a
// copy out of the window is a turned-over read of it. The brightness pass
// reads the texture itself, with no copy, and draws the window whole.
// A partial frame (OzmStillFrame) redraws only its damage into the target,
// which keeps the rest; its brightness pass draws into a kept picture of
// the window (whole the first time, the damage after that), copied to the
// window whole, as a window's buffers keep nothing across a swap. Game
// thread only.

class OzmFrameTarget {
public:
    // Before the frame's clear: binds the target when the brightness pass
    // will run (its exponent is not 1), the frame-buffer calls are there
    // and the window draws one sample a pixel. True when the frame goes to
    // the target.
    static bool Begin(int width, int height);
    // Before the brightness pass: the frame is read from the target and the
    // pass draws into the window.
    static void ReadToWindow();
    // After the brightness pass: where the pass drew nothing (its exponent
    // came to 1 during the frame, or the pass could not run) the frame is
    // copied to the window as it is. The window is bound again.
    static void End();
    // Back to the window without showing the frame (a frame with no swap).
    static void Release();
    static bool Active() { return s_bActive; }
    // The last frame begun was drawn into the target.
    static bool DrewLastFrame() { return s_bDrew; }
    // True for the target's own framebuffer name.
    static bool IsFramebuffer(unsigned name) { return name != 0 && name == s_nFramebuffer; }
    // The rectangle texture that holds the frame, once ReadToWindow has
    // made it the one read, when it is width x height; 0 otherwise (the
    // frame is then read from the window).
    static unsigned FrameTexture(int width, int height);
    // The rectangle texture the frame is being drawn into, when it is
    // width x height and not yet the one read; 0 otherwise. A pass that
    // draws into textures of its own reads the frame there with no copy
    // (its binding takes the texture's filter and wrap as its own).
    static unsigned DrawnTexture(int width, int height);
    // A new context: the names went with the old one.
    static void Forget();

    // On by default; off, every frame is drawn straight into the window.
    static bool s_bEnabled;

private:
    static bool Make(int width, int height);
    static bool MakeKept();
    static void Delete();

    static bool s_bActive;
    static bool s_bReading;
    static bool s_bUnusable;
    static bool s_bDrew;
    // The brightness pass draws into the kept picture; it holds the window's
    // last picture whole.
    static bool s_bToKept;
    static bool s_bKeptValid;
    static unsigned s_nKeptFramebuffer;
    static unsigned s_nKeptTexture;
    static unsigned s_nFramebuffer;
    static unsigned s_nTexture;
    static unsigned s_nDepthStencil;
    static int s_nWidth;
    static int s_nHeight;
};
