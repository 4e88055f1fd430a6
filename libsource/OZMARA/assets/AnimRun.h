#pragma once
// One animation playing on a scene object, owned by the object's run list.
// Playback sets the trace fields around the run whose keys are reported;
// outside a traced step no run is traced.
class Animation;

class AnimRun {
public:
    // Flags of a run.
    static constexpr int kOnce = 0x1;
    static constexpr int kNoFadeIn = 0x2;
    static constexpr int kLoopEvents = 0x4;
    static constexpr int kBackground = 0x8;
    static constexpr int kSynchronise = 0x10;
    static constexpr int kQueued = 0x20;
    static constexpr int kAlwaysNew = 0x40;
    static constexpr int kStop = 0x80;
    static constexpr int kTrace = 0x100;
    static constexpr int kOutOfOrder = 0x200;
    static constexpr int kFinish = 0x400;

    AnimRun() = default;
    virtual ~AnimRun() = default;
    AnimRun(const AnimRun&) = delete;
    AnimRun& operator=(const AnimRun&) = delete;

    Animation* m_pAnimation = nullptr;
    // Animation seconds per real second; negative plays backwards.
    float m_fSpeed = 1.0f;
    int m_nFlags = 0;
    float m_fPreviousTime = 0.0f;
    float m_fTime = 0.0f;
    float m_fWeight = 1.0f;
    // Seconds of fade-in and of fade-out.
    float m_fTransitionTime = 0.0f;
    // Product of the model animation scales on the way to the animation.
    float m_fPositionScale = 1.0f;
    // Set when the fade-out has finished.
    int m_bDone = 0;

    static AnimRun* m_pTraceRun;
    // Bit 0: the traced run plays backwards.
    static int m_AnimFlags;
    static float m_AnimLength;
};

// A run that plays its animation through a list of sample times, each
// shown at its playback fraction of the duration.
class OOAnimRun : public AnimRun {
public:
    ~OOAnimRun() override {
        delete[] m_pSamples;
        delete[] m_pFractions;
    }
    // Real seconds of the whole play.
    float m_fDuration = 0.0f;
    // Animation times, already multiplied by the animation's length.
    float* m_pSamples = nullptr;
    // Ascending, 0 to 1.
    float* m_pFractions = nullptr;
    int m_nCount = 0;
    // Set once the duration is over and the run fades out.
    int m_bEnding = 0;
};
