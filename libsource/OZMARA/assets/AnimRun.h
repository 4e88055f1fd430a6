#pragma once
// One animation playing on a scene object. Playback sets the trace fields
// around the run whose keys are reported; until then no run is traced.
class AnimRun {
public:
    static AnimRun* m_pTraceRun;
    // Bit 0: the traced run plays backwards.
    static int m_AnimFlags;
    static float m_AnimLength;
};
