#pragma once
// The user's client options. Loading and saving them comes with the client
// application; until then every option keeps its default.

class CClientOptions {
public:
    CClientOptions();

    float GetGammaSetting() const { return m_fGamma; }

    // Non-zero when the left and right mouse buttons are swapped.
    int m_bReverseMouseButtons;
    // 0 to 100.
    unsigned char m_nMovieVolume;
    float m_fGamma;
};
