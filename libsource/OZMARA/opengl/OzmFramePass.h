#pragma once
// The passes a frame is drawn in, named for the tools that measure what
// each one costs. The frame marks each pass while it runs (a scoped mark;
// an inner mark hands back to the outer one when it ends). Without a
// listener a mark costs a compare. Game thread only.

enum OzmFramePassKind {
    kOzmPassOther = 0,  // clears, set-up, the swap and what no pass below claims
    kOzmPassRooms,      // the rooms' static meshes
    kOzmPassGrass,      // the grass blades
    kOzmPassObjects,    // creatures, placeables, blades and the motion blur
    kOzmPassShadows,    // the stencil set-up and the shadow volumes
    kOzmPassEmitters,   // the particle emitters
    kOzmPassEffects,    // the frame-buffer effects, distortion and flares
    kOzmPassGamma,      // the brightness setting's pass before the swap
    kOzmPassGui,        // the GUI's panels and the posted strings
    kOzmPassUpdate,     // the client's and the server's frame steps outside the passes above
    kOzmPassCount
};

class OzmFramePass {
public:
    explicit OzmFramePass(int pass) : m_nOuter(s_nCurrent) { Switch(pass); }
    ~OzmFramePass() { Switch(m_nOuter); }
    OzmFramePass(const OzmFramePass&) = delete;
    OzmFramePass& operator=(const OzmFramePass&) = delete;

    static int Current() { return s_nCurrent; }
    // "other", "rooms", "grass", ... ("?" outside the kinds).
    static const char* Name(int pass);
    // Called with each pass as it begins (and with the outer pass again as
    // an inner one ends); null when nobody listens.
    static void (*s_pfnListener)(int pass);

private:
    static void Switch(int pass) {
        if (pass == s_nCurrent)
            return;
        s_nCurrent = pass;
        if (s_pfnListener != nullptr)
            s_pfnListener(pass);
    }
    static int s_nCurrent;
    int m_nOuter;
};
