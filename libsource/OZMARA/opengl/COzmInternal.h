#pragma once
// The renderer device's display-mode and gamma half. The display modes are
// read and switched through a source that is the platform layer's unless
// another is set (a fixed list in tests).
#include "COzmara.h"
#include "WinWindows.h"

struct OzmDisplayModeSource {
    // The index-th mode of the main display (null device); 0 past the last.
    BOOL (*Enum)(LPCSTR device, DWORD index, DEVMODEA* mode);
    // Full screen at the mode (CDS_FULLSCREEN) or back to the desktop (null,
    // 0); 0 on success.
    LONG (*Change)(DEVMODEA* mode, DWORD flags);
};

class COzmInternal : public COzmara {
public:
    COzmInternal();

    int FullScreen() override { return m_bFullScreen; }
    bool GetValidMode(unsigned* width, unsigned* height, unsigned char* bitsPerPixel, unsigned* refresh,
                      bool adjust) override;
    void RestoreDesktopDisplayMode() override;
    void RestoreOzmaraDisplayMode() override;
    int ResetGammaRamp(float gamma, int temporary) override;

    // Null restores the platform layer's.
    static void SetDisplayModeSource(const OzmDisplayModeSource* source);
    static const OzmDisplayModeSource& DisplayModes();

    // The size given to the last Reshape.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int IsDisplayModeChanged() const { return m_bDisplayModeChanged; }
    float GetGamma() const { return m_fGamma; }

    static COzmInternal* OzmaraInstance;
    static int OzmaraCount;
    // Colour and depth bits of the pixel format in use.
    static unsigned short m_nColorDepth;
    static unsigned short m_nDepthBits;
    // The head light (GL light 0): 1 on, 0 off, -1 (0xFFFF) undetermined,
    // which counts as on; the next switch issues its GL call whatever the
    // old state.
    static short m_nHeadLightEnabled;

protected:
    // The first listed mode equal to the request (refresh included) into
    // the saved mode; false when none.
    bool FindMode(unsigned width, unsigned height, unsigned char bits, unsigned refresh);
    void SwitchToSavedMode();
    void RestoreDesktop();

    DEVMODEA m_sSavedMode;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bDisplayModeChanged = 0;
    int m_bFullScreen = 0;
    float m_fGamma = 1.0f;
};
