/*
 * Sets up and tears down the renderer bridge, keeps texture packs in their slots and picks display
 * modes. Pack names and the desktop size are static, so they outlive a bridge object and its
 * destructor leaves them alone. A slot's name is what its encapsulated file is later removed by,
 * so loading and unloading must keep the two in step. The mode functions share EnumMode; the two
 * choosers walk its list until a read fails and return an index into it.
 */
#include "COzmaraInterface.h"

#include <cstdlib>
#include <cstring>

#include "COzmInternal.h"
#include "COzmaraModels.h"
#include "CQelResMan.h"
#include "COzmTexture.h"
#include "OzmGlobals.h"
#include "WinWindows.h"

COzmaraInterface* g_pOzmaraInterface = nullptr;
CQelString COzmaraInterface::s_aTexturePacks[kNumTexturePackSlots];
unsigned COzmaraInterface::s_nDesktopWidth = 0;
unsigned COzmaraInterface::s_nDesktopHeight = 0;

namespace {

// A cleared record of the size the mode list expects.
bool EnumMode(DWORD index, DEVMODEA* mode) {
    std::memset(mode, 0, sizeof(*mode));
    mode->dmSize = static_cast<WORD>(sizeof(*mode));
    return COzmInternal::DisplayModes().Enum(nullptr, index, mode) != 0;
}

bool ReadDesktopMode(unsigned* width, unsigned* height) {
    DEVMODEA mode;
    if (!EnumMode(ENUM_CURRENT_SETTINGS, &mode))
        return false;
    *width = mode.dmPelsWidth;
    *height = mode.dmPelsHeight;
    return true;
}

unsigned Distance(unsigned a, unsigned b) {
    return a > b ? a - b : b - a;
}

}  // namespace

COzmaraInterface::COzmaraInterface() {
    InstallCallbacks();
    OzmTextureSetMem(kInitialTextureMemory);
}

COzmaraInterface::~COzmaraInterface() {
    while (!m_lstRequestedModel.empty()) {
        COzmaraModel* holder = m_lstRequestedModel.front();
        // The holder leaves the static list before it is deleted, so the list keeps no pointer to
        // a dead model.
        m_lstRequestedModel.erase(m_lstRequestedModel.begin());
        holder->Unload();
        delete holder;
    }
    OzmClearPalette();
    if (g_pOzmaraInterface == this)
        g_pOzmaraInterface = nullptr;
}

int COzmaraInterface::LoadTexturePack(unsigned slot, const CQelString& name) {
    if (slot >= kNumTexturePackSlots || name.CStr()[0] == '\0' || g_pQelResMan == nullptr)
        return 0;
    if (!g_pQelResMan->AddEncapsulatedResourceFile(name, 2))
        return 0;
    // The slot must be empty before this call: overwriting a name would leave its file in the
    // resource manager with no slot to remove it by.
    s_aTexturePacks[slot] = name;
    return 1;
}

bool COzmaraInterface::UnloadTexturePack(unsigned slot) {
    if (slot >= kNumTexturePackSlots)
        return false;
    if (s_aTexturePacks[slot].CStr()[0] == '\0')
        return true;
    // On failure the name stays, so a later call can try the removal again.
    if (g_pQelResMan == nullptr || !g_pQelResMan->RemoveEncapsulatedResourceFile(s_aTexturePacks[slot]))
        return false;
    s_aTexturePacks[slot] = CQelString();
    return true;
}

int COzmaraInterface::SetTexturePack(unsigned slot, const CQelString& name) {
    if (slot >= kNumTexturePackSlots)
        return 0;
    if (std::strcmp(s_aTexturePacks[slot].CStr(), name.CStr()) == 0)
        return 1;
    // The old pack goes first, so if the new one cannot be loaded the slot ends up empty. An empty
    // name on a used slot likewise clears it and returns 0.
    if (!UnloadTexturePack(slot))
        return 0;
    return LoadTexturePack(slot, name);
}

CQelString COzmaraInterface::GetCurrentTexturePack(unsigned slot) {
    return slot < kNumTexturePackSlots ? s_aTexturePacks[slot] : CQelString();
}

void COzmaraInterface::UnloadTexturePacks() {
    for (unsigned slot = 0; slot < kNumTexturePackSlots; ++slot)
        if (!UnloadTexturePack(slot))
            s_aTexturePacks[slot] = CQelString();
}

void COzmaraInterface::GetDesktopResolution(unsigned* width, unsigned* height) {
    // Width 0 marks a size not yet read, so a failed read is tried again on the next call.
    if (s_nDesktopWidth == 0 && !ReadDesktopMode(&s_nDesktopWidth, &s_nDesktopHeight)) {
        s_nDesktopWidth = 0;
        s_nDesktopHeight = 0;
    }
    *width = s_nDesktopWidth;
    *height = s_nDesktopHeight;
}

void COzmaraInterface::ForgetDesktopResolution() {
    s_nDesktopWidth = 0;
    s_nDesktopHeight = 0;
}

int COzmaraInterface::IsWithinDesktopResolution(unsigned width, unsigned height) {
    unsigned desktopWidth = 0;
    unsigned desktopHeight = 0;
    GetDesktopResolution(&desktopWidth, &desktopHeight);
    // On a 1440 x 900 desktop a full-screen HiDPI mode of 2880 x 1800 passes here, while the plain
    // comparison below would refuse it.
    if (g_fullScreenDesired &&
        PVXIsResolutionHiDPI(0, static_cast<int>(width), static_cast<int>(height), false)) {
        return width <= 2 * desktopWidth && height <= 2 * desktopHeight;
    }
    return width <= desktopWidth && height <= desktopHeight;
}

int COzmaraInterface::IsSupportedResolution(unsigned width, unsigned height) {
    return width >= 1024 && height >= 720;
}

int COzmaraInterface::IsValidResolution(unsigned width, unsigned height) {
    if (g_fullScreenDesired)
        return 1;
    unsigned desktopWidth = 0;
    unsigned desktopHeight = 0;
    if (!ReadDesktopMode(&desktopWidth, &desktopHeight))
        return 1;
    return width <= desktopWidth && height <= desktopHeight;
}

int COzmaraInterface::GetNearestVideoMode(unsigned width, unsigned height, unsigned depth, unsigned refresh) {
    // The depth is cut to its low byte, so 288 would count as 32.
    const unsigned wanted[4] = {static_cast<unsigned char>(depth), width, height, refresh};
    unsigned best[4] = {0, 0, 0, 0};
    int bestIndex = -1;
    DEVMODEA mode;
    for (DWORD index = 0; EnumMode(index, &mode); ++index) {
        const unsigned rate = mode.dmDisplayFrequency;
        if (!IsValidResolution(mode.dmPelsWidth, mode.dmPelsHeight) || mode.dmBitsPerPel < 16)
            continue;
        // Rates 0 and 1 stand for the hardware default and pass. 1920 x 1080 at 50 Hz is skipped;
        // 3840 x 2160 is kept at 30 Hz and skipped at 24 Hz.
        if (rate >= 2 && rate <= 59 && !(mode.dmPelsWidth >= 2000 && rate >= 30))
            continue;
        const unsigned candidate[4] = {mode.dmBitsPerPel, mode.dmPelsWidth, mode.dmPelsHeight, rate};
        // The first key whose distances differ decides, and later keys are not looked at. For a
        // wanted width of 1920 at equal depth, a 1920 x 1200 mode beats a 1600 x 900 one (0
        // against 320), whatever their rates. A full tie keeps the earlier mode.
        for (int key = 0; key < 4; ++key) {
            const unsigned mine = Distance(candidate[key], wanted[key]);
            const unsigned theirs = Distance(best[key], wanted[key]);
            if (mine == theirs)
                continue;
            if (mine < theirs) {
                std::memcpy(best, candidate, sizeof(best));
                bestIndex = static_cast<int>(index);
            }
            break;
        }
    }
    return bestIndex;
}

int COzmaraInterface::GetExactVideoMode(unsigned width, unsigned height, unsigned depth, unsigned refresh) {
    DEVMODEA mode;
    // The first match in list order wins; the desktop and rate filters of GetNearestVideoMode do
    // not apply here.
    for (DWORD index = 0; EnumMode(index, &mode); ++index) {
        if (mode.dmPelsWidth == width && mode.dmPelsHeight == height &&
            mode.dmBitsPerPel == static_cast<unsigned char>(depth) &&
            (mode.dmDisplayFrequency == refresh || mode.dmDisplayFrequency < 2)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}
