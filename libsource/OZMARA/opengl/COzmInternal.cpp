/*
 * Searches the display's modes, switches between the desktop's mode and a saved one, and keeps the
 * gamma value. Enumeration and switching go through one replaceable source shared by all
 * instances. A caller first finds a mode, which fills the saved mode, and then switches to it; the
 * two restore methods later move between desktop and saved mode only while the mode-changed flag
 * is set.
 */
#include "COzmInternal.h"

#include <cstring>

#include "OzmGlobals.h"
#include "WinDeviceContext.h"

COzmInternal* COzmInternal::OzmaraInstance = nullptr;
int COzmInternal::OzmaraCount = 0;
unsigned short COzmInternal::m_nColorDepth = 0;
unsigned short COzmInternal::m_nDepthBits = 0;
short COzmInternal::m_nHeadLightEnabled = -1;

namespace {

const OzmDisplayModeSource kPlatformModes = {EnumDisplaySettingsA, ChangeDisplaySettingsA};
const OzmDisplayModeSource* sModes = &kPlatformModes;

bool SameSize(const DEVMODEA& a, const DEVMODEA& b) {
    return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight &&
           a.dmBitsPerPel == b.dmBitsPerPel;
}

// Each mode, index 0 up, until the enumeration fails.
template <class Visit>
void ForEachMode(Visit visit) {
    DEVMODEA mode;
    for (DWORD i = 0;; ++i) {
        std::memset(&mode, 0, sizeof(mode));
        mode.dmSize = sizeof(mode);
        if (!sModes->Enum(nullptr, i, &mode))
            return;
        if (!visit(mode))
            return;
    }
}

}  // namespace

COzmInternal::COzmInternal() {
    std::memset(&m_sSavedMode, 0, sizeof(m_sSavedMode));
}

// Only the pointer is kept, so the source must outlive its use here.
void COzmInternal::SetDisplayModeSource(const OzmDisplayModeSource* source) {
    sModes = source != nullptr ? source : &kPlatformModes;
}

const OzmDisplayModeSource& COzmInternal::DisplayModes() {
    return *sModes;
}

// The saved mode is written only on a match. After a failed search it still holds the mode found
// earlier, which RestoreOzmaraDisplayMode may yet switch to.
bool COzmInternal::FindMode(unsigned width, unsigned height, unsigned char bits, unsigned refresh) {
    bool found = false;
    ForEachMode([&](const DEVMODEA& mode) {
        if (mode.dmPelsWidth == width && mode.dmPelsHeight == height && mode.dmBitsPerPel == bits &&
            mode.dmDisplayFrequency == refresh) {
            m_sSavedMode = mode;
            found = true;
        }
        return !found;
    });
    return found;
}

void COzmInternal::SwitchToSavedMode() {
    sModes->Change(&m_sSavedMode, CDS_FULLSCREEN);
}

void COzmInternal::RestoreDesktop() {
    sModes->Change(nullptr, 0);
}

bool COzmInternal::GetValidMode(unsigned* width, unsigned* height, unsigned char* bitsPerPixel,
                                unsigned* refresh, bool adjust) {
    DEVMODEA best;
    std::memset(&best, 0, sizeof(best));
    bool found = false;
    ForEachMode([&](const DEVMODEA& mode) {
        const bool fits = mode.dmPelsWidth <= *width && mode.dmPelsHeight <= *height &&
                          mode.dmBitsPerPel <= *bitsPerPixel &&
                          (*refresh == 0 || mode.dmDisplayFrequency <= *refresh);
        // No dimension may shrink, so the order of the list matters: once 1280x1024 is held,
        // 1600x900 cannot replace it. At equal size a lower refresh rate loses, so 75 Hz stays
        // when 60 Hz follows.
        const bool notSmaller = mode.dmPelsWidth >= best.dmPelsWidth &&
                                mode.dmPelsHeight >= best.dmPelsHeight && mode.dmBitsPerPel >= best.dmBitsPerPel;
        if (fits && notSmaller && !(SameSize(mode, best) && mode.dmDisplayFrequency < best.dmDisplayFrequency)) {
            best = mode;
            found = true;
        }
        return true;
    });
    if (!found)
        return false;
    if (adjust) {
        *width = best.dmPelsWidth;
        *height = best.dmPelsHeight;
        *bitsPerPixel = static_cast<unsigned char>(best.dmBitsPerPel);
        *refresh = best.dmDisplayFrequency;
        return true;
    }
    return best.dmPelsWidth == *width && best.dmPelsHeight == *height && best.dmBitsPerPel == *bitsPerPixel &&
           best.dmDisplayFrequency == *refresh;
}

void COzmInternal::RestoreDesktopDisplayMode() {
    // Passing temporary leaves m_fGamma alone, and the mode-changed flag also stays set, so
    // RestoreOzmaraDisplayMode can bring both back.
    ResetGammaRamp(1.0f, 1);
    if (m_bDisplayModeChanged)
        RestoreDesktop();
}

void COzmInternal::RestoreOzmaraDisplayMode() {
    ResetGammaRamp(m_fGamma, 1);
    if (m_bDisplayModeChanged)
        SwitchToSavedMode();
}

int COzmInternal::ResetGammaRamp(float gamma, int temporary) {
    if (!temporary)
        m_fGamma = gamma;
    // The device context is only a test that the window can supply one; the gamma takes effect
    // through g_fGammaExponent. A lasting value has already been stored in m_fGamma even if this
    // fails.
    HDC dc = GetDC(g_hRenderWnd);
    if (dc == nullptr)
        return 0;
    g_fGammaExponent = gamma;
    ReleaseDC(g_hRenderWnd, dc);
    return 1;
}
