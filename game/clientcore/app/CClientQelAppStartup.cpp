// The start-up steps that turn settings and tables into running services:
// the sound engine, the display mode, the texture pack, downloaded content,
// the item drop sounds, two mouse and tool-tip settings and the movie player.
#include <cstdio>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "COzmInternal.h"
#include "COzmTexture.h"
#include "COzmara.h"
#include "COzmaraInterface.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelMoviePlayer.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "OzmGlobals.h"
#include "QelNumbers.h"

// The code below takes a nonzero result from the two read functions to mean that the key was
// found, and falls back to a default otherwise.
int ReadClientSetting(const char* section, const char* key, int* value);
int ReadClientSettingText(const char* section, const char* key, CQelString* text);
int WriteClientSetting(const char* section, const char* key, const char* value);

namespace {

const char kStartupSound[] = "Sound Options";
const char kStartupGraphics[] = "Graphics Options";
const int kDefaultVoices = 64;
const int kDefaultEAX = 3;
// This size is the last resort twice: when the stored or listed size is refused, and when no exact
// display mode matches the settings.
const unsigned kFallbackWidth = 1024;
const unsigned kFallbackHeight = 768;
// Below this width a refresh rate under 60 Hz is raised to 60.
const unsigned kLowRefreshMinWidth = 2000;
// The drop-sound list is indexed by an 8-bit item category.
const int kMaxItemDropSounds = 256;
const unsigned short kKeyFileType = 9999;
const unsigned short kStartupTalkTableType = 2018;
const unsigned short kStartupResourceImageType = 3002;
const unsigned short kModuleType = 2011;

// Sixteen characters hold the longest 32-bit value, -2147483648, which needs twelve with its
// terminator.
CQelString StartupIntText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return CQelString(text);
}

// Returns 0 and writes nothing while the base object or its ini reader does not exist.
int WriteStartupSettings(const CQelIniEntry* entries, int count) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return 0;
    return g_pQelBase->m_pcIni->WriteIniEntries(CQelString(CClientOptions::kSettingsFile), entries, count);
}

// A missing key leaves value untouched, so the caller can tell by the result whether to apply it.
int ReadFloatSetting(const char* section, const char* key, float* value) {
    CQelString text;
    if (!ReadClientSettingText(section, key, &text)) {
        return 0;
    }
    *value = QelParseFloat(text.CStr());
    return 1;
}

// Without a resource manager nothing counts as known. The kind that Exists reports is not used.
bool Known(const char* name, unsigned short type) {
    unsigned kind = 0;
    return g_pQelResMan != nullptr && g_pQelResMan->Exists(CResRef(name), type, &kind) != 0;
}

bool EnumDisplayMode(unsigned index, DEVMODEA* mode) {
    *mode = DEVMODEA{};
    // The Windows display mode call expects dmSize to hold the structure's size beforehand, so it
    // is set again after the structure is cleared for each query.
    mode->dmSize = static_cast<WORD>(sizeof(*mode));
    return COzmInternal::DisplayModes().Enum(nullptr, index, mode) != 0;
}

// The largest listed mode within the desktop, with the highest refresh of
// that size; 0 x 0 at 0 Hz when none counts.
void LargestDesktopMode(unsigned* width, unsigned* height, unsigned* refresh) {
    unsigned bestWidth = 0;
    unsigned bestHeight = 0;
    unsigned bestRefresh = 0;
    DEVMODEA mode;
    for (unsigned index = 0; EnumDisplayMode(index, &mode); ++index) {
        // A mode that is smaller than the best so far in either direction is passed over, so
        // neither dimension can shrink during the walk. With 1920 x 1080 as the best, 2560 x 1024
        // is skipped for its height.
        if (!COzmaraInterface::IsWithinDesktopResolution(mode.dmPelsWidth, mode.dmPelsHeight) ||
            mode.dmPelsWidth < bestWidth || mode.dmPelsHeight < bestHeight) {
            continue;
        }
        if (mode.dmPelsWidth == bestWidth && mode.dmPelsHeight == bestHeight) {
            if (mode.dmDisplayFrequency > bestRefresh)
                bestRefresh = mode.dmDisplayFrequency;
        } else {
            // Here the mode is larger in at least one direction and smaller in none, so its
            // refresh rate replaces the old one instead of competing with it. After 1920 x 1080 at
            // 144 Hz, 2560 x 1440 at 60 Hz leaves 60.
            bestWidth = mode.dmPelsWidth;
            bestHeight = mode.dmPelsHeight;
            bestRefresh = mode.dmDisplayFrequency;
        }
    }
    *width = bestWidth;
    *height = bestHeight;
    *refresh = bestRefresh;
}

}  // namespace

// "Sound Init" works as a start marker. It is set to 1 before the engine is built and back to 0
// with the last write, so a run that ends in between leaves 1 behind. The next start reads that 1
// and runs with EAX 0 and with the last constructor argument at 0.
void CClientQelAppInternal::InitializeSoundOptions() {
    int crashed = 0;
    ReadClientSetting(kStartupSound, "Sound Init", &crashed);
    WriteClientSetting(kStartupSound, "Sound Init", "1");
    int voices2D = kDefaultVoices;
    int voices3D = kDefaultVoices;
    // The constructor takes the voice counts as 8-bit values, so only the low byte is kept and the
    // stored fields agree with what the engine gets: 300 becomes 44, and 256 becomes 0.
    if (ReadClientSetting(kStartupSound, "Number 2D Voices", &voices2D))
        voices2D &= 0xFF;
    if (ReadClientSetting(kStartupSound, "Number 3D Voices", &voices3D))
        voices3D &= 0xFF;
    int eax = 0;
    const int forceSoftware = crashed != 0 ? 1 : 0;
    // The EAX setting is read only when software mode is not forced. Its default is put in place
    // first because the result of the read is not tested.
    if (!forceSoftware) {
        eax = kDefaultEAX;
        ReadClientSetting(kStartupSound, "EAX", &eax);
        m_cOptions.m_bForceSoftware = 0;
    }
    m_nSoundEnvironmentLevel = eax;
    m_bSoundSoftwareForced = forceSoftware;
    m_nSoundVoices[0] = voices2D;
    m_nSoundVoices[1] = voices3D;
    // The old engine is destroyed before the new one is built, so the two do not exist side by
    // side. Deleting a null pointer on the first start does nothing.
    delete g_pQelSound;
    g_pQelSound = new CQelSound(static_cast<uint8_t>(voices2D), static_cast<uint8_t>(voices3D), eax,
                                forceSoftware ? 0 : 1);
    int value = 0;
    // These settings have no default here: when a key is missing, the new engine keeps the state
    // it was built with.
    if (ReadClientSetting(kStartupSound, "Environment Effects Nonstreaming", &value))
        g_pQelSound->EnableNonStreamingEnvironmentEffects(value);
    if (ReadClientSetting(kStartupSound, "Environment Effects Streaming", &value))
        g_pQelSound->EnableStreamingEnvironmentEffects(value);
    float bias = 0.0f;
    if (ReadFloatSetting(kStartupSound, "2D3D Bias", &bias))
        g_pQelSound->Set2D3DBias(bias);

    // The values saved below are the ones the engine reports, not the ones requested. After a
    // forced software start the stored EAX level is therefore replaced as well.
    const int eaxInUse = g_pQelSound->GetEAX();
    m_cOptions.m_nEAXLevel = static_cast<uint8_t>(eaxInUse);
    char biasText[32];
    std::snprintf(biasText, sizeof biasText, "%.2f", static_cast<double>(g_pQelSound->Get2D3DBias()));
    // The settings in use and the cleared start marker, in one rewrite of
    // the file: they land on disk together.
    const CQelIniEntry used[] = {
        {kStartupSound, "EAX", StartupIntText(eaxInUse)},
        {kStartupSound, "Force Software", StartupIntText(forceSoftware)},
        {kStartupSound, "2D3D Bias", CQelString(biasText)},
        {kStartupSound, "Number 2D Voices", StartupIntText(g_pQelSound->GetNumber2DVoices())},
        {kStartupSound, "Number 3D Voices", StartupIntText(g_pQelSound->GetNumber3DVoices())},
        {kStartupSound, "Sound Init", CQelString("0")},
    };
    // The count is taken from the array itself, so an entry can be added above without changing
    // this call.
    WriteStartupSettings(used, static_cast<int>(sizeof used / sizeof used[0]));
}

// The stored settings are turned into a mode index, with the mode nearest to 1024 x 768 at 32 bits
// and 60 Hz as the substitute when no listed mode matches exactly. SetVideoMode then gets kind 2
// for full screen or 1 for a window. The first parameter is not used.
void CClientQelAppInternal::ReadAndSetVideoMode(int, int fullScreen) {
    g_fullScreenDesired = fullScreen != 0;
    unsigned width = 0;
    unsigned height = 0;
    uint8_t depth = 32;
    unsigned refresh = 0;
    ReadVideoModeSettings(&width, &height, &depth, &refresh);
    m_cOptions.SetFullScreenEnabled(fullScreen);
    int index = COzmaraInterface::GetExactVideoMode(width, height, depth, refresh);
    if (index == -1)
        index = GetNearestVideoMode(kFallbackWidth, kFallbackHeight, 32, 60);
    SetVideoMode(static_cast<unsigned>(index), fullScreen ? 2 : 1);
}

// The size passes through stages: the stored values, a replacement when they are missing or
// unsupported, then a last check against the desktop. The depth is 32 throughout, and the result
// is always 1.
int CClientQelAppInternal::ReadVideoModeSettings(unsigned* width, unsigned* height, uint8_t* depth,
                                                 unsigned* refresh) {
    int value = 0;
    *width = ReadClientSetting(kStartupGraphics, "Width", &value) ? static_cast<unsigned>(value) : 0;
    *height = ReadClientSetting(kStartupGraphics, "Height", &value) ? static_cast<unsigned>(value) : 0;
    *depth = 32;
    // The rate lives in a global, so a missing key leaves the value set earlier in force, and
    // GetNearestVideoMode can use it later.
    if (ReadClientSetting(kStartupGraphics, "RefreshRate", &value))
        g_nDesiredFullScreenRefreshRate = static_cast<unsigned>(value);
    *refresh = g_nDesiredFullScreenRefreshRate;
    // One missing dimension discards both: a stored width of 800 without a height does not
    // survive. LargestDesktopMode also replaces the refresh rate just read, while the fixed size
    // leaves it alone.
    if (*width == 0 || *height == 0 || !COzmaraInterface::IsSupportedResolution(*width, *height)) {
        if (CClientOptions::s_nGpuQualityLevel != 0) {
            LargestDesktopMode(width, height, refresh);
        } else {
            *width = kFallbackWidth;
            *height = kFallbackHeight;
        }
    }
    // This test runs on whichever size the steps above have left, so a stored size and a listed
    // one must meet the same conditions. The refresh rate is not changed with the size.
    if (!COzmaraInterface::IsWithinDesktopResolution(*width, *height) ||
        !COzmaraInterface::IsValidResolution(*width, *height)) {
        *width = kFallbackWidth;
        *height = kFallbackHeight;
    }
    *depth = 32;
    // At 1920 wide a rate of 0 or 50 becomes 60, while at 2560 wide a rate of 30 is kept.
    if (*refresh < 60 && *width < kLowRefreshMinWidth)
        *refresh = 60;
    return 1;
}

// A zero argument means "as now" and is filled from the current screen globals or the desired
// refresh rate.
int CClientQelAppInternal::GetNearestVideoMode(unsigned width, unsigned height, uint8_t depth, unsigned refresh) {
    if (width == 0)
        width = g_nScreenWidth;
    if (height == 0)
        height = g_nScreenHeight;
    if (depth == 0)
        depth = g_nBitsPerPixel;
    if (refresh == 0)
        refresh = g_nDesiredFullScreenRefreshRate;
    const int index = COzmaraInterface::GetNearestVideoMode(width, height, depth, refresh);
    DEVMODEA mode;
    // The nearest mode may have another colour depth, so the mode is read back and refused unless
    // its depth is the one asked for. A request for 32 bits answered by a 16-bit mode gives -1.
    if (index < 0 || !EnumDisplayMode(static_cast<unsigned>(index), &mode) || mode.dmBitsPerPel != depth)
        return -1;
    return index;
}

// A switch goes in a fixed order: the globals, the renderer, then the interface, which takes its
// size from those globals. Returns 1 as well when the mode is already the current one.
int CClientQelAppInternal::SetVideoMode(unsigned index, uint8_t kind) {
    if (index == m_nVideoMode)
        return 1;
    DEVMODEA mode;
    // The mode is looked up before any global is changed, so an index that cannot be listed leaves
    // the current mode as it was.
    if (!EnumDisplayMode(index, &mode))
        return 0;
    g_nScreenWidth = mode.dmPelsWidth;
    g_nScreenHeight = mode.dmPelsHeight;
    g_nBitsPerPixel = static_cast<unsigned char>(mode.dmBitsPerPel);
    // Kind 2 asks for full screen and 1 for a window. Any other kind keeps the renderer's present
    // state, or a window when there is no renderer.
    int fullScreen = 0;
    if (kind == 2)
        fullScreen = 1;
    else if (kind != 1)
        fullScreen = g_pOzmara != nullptr ? g_pOzmara->FullScreen() : 0;
    if (g_nReInitializing == 1 && g_pOzmara != nullptr)
        g_pOzmara->RestoreDesktopDisplayMode();
    g_bAllowWindowedMode = 1;
    if (g_cClientShellServices.ReInitOzmara != nullptr)
        g_cClientShellServices.ReInitOzmara(g_nScreenWidth, g_nScreenHeight, g_nBitsPerPixel, fullScreen, 1);
    m_nVideoMode = index;
    if (m_pGuiManager != nullptr) {
        // The manager gets its new size first, because the load screen built below is created on
        // that manager. The load screen is replaced by a new one, while the in-game interface is
        // kept and only reset.
        m_pGuiManager->SetSize(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
        if (m_pLoadScreen != nullptr) {
            ReleasePanel(m_pLoadScreen);
            m_pLoadScreen = new CQVGuiLoadScreen(m_pGuiManager);
        }
        if (m_pInGameGui != nullptr)
            m_pInGameGui->ResetInterfaceForSize();
    }
    return 1;
}

// The row is looked up in the shared rules table when there is one, and otherwise in a copy loaded
// for this call. The second parameter is not used.
int CClientQelAppInternal::SetTexturePack(uint8_t row, int) {
    if (row == m_nTexturePack)
        return 1;
    m_nTexturePack = row;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pTexPacksTable
                                                                          : nullptr;
    // This copy lives on the stack, so the table pointer may refer to it only until the function
    // returns.
    C2DA temporary{CResRef("texpacks")};
    if (table == nullptr) {
        if (!temporary.Load2DArray())
            return 0;
        table = &temporary;
    }
    // Rows count from 0, so row 4 of a four-row table is refused. Up to here no texture state has
    // been touched.
    if (table->GetNumRows() == 0 || row >= table->GetNumRows())
        return 0;
    CQelString texture;
    CQelString gui;
    float ratio = 0.0f;
    int memory = 0;
    table->GetCQelStringEntry(row, CQelString("Texture"), &texture);
    table->GetCQelStringEntry(row, CQelString("Gui"), &gui);
    table->GetFLOATEntry(row, CQelString("DynMemRatio"), &ratio);
    table->GetINTEntry(row, CQelString("Mem"), &memory);
    // The row has been read in full by now. The textures are reset before the new packs are named:
    // slot 1 takes the "Texture" column and slot 2 the "Gui" column.
    OzmTextureResetAll();
    COzmaraInterface::SetTexturePack(1, CQelString("TEXTUREPACKS:") + texture);
    COzmaraInterface::SetTexturePack(2, CQelString("TEXTUREPACKS:") + gui);
    OzmTextureSetDynamicMemoryRatio(ratio);
    OzmTextureSetMem(memory);
    return 1;
}

// Six numbered slots are tried in turn. For n = 2 the alias is LIVE2, the content name live2 and
// the source LIVE2:live2. Most kinds of file are added only if the resource manager already knows
// the content name with that type.
void CClientQelAppInternal::AddDownloadedResources() {
    if (g_pQelResMan == nullptr || g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr)
        return;
    for (int n = 1; n <= 6; ++n) {
        char alias[16];
        char content[16];
        std::snprintf(alias, sizeof alias, "LIVE%d", n);
        std::snprintf(content, sizeof content, "live%d", n);
        // An alias without a path marks an unused slot, and the later slots are still tried.
        if (g_pQelBase->m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr()[0] == '\0')
            continue;
        char source[64];
        std::snprintf(source, sizeof source, "%s:%s", alias, content);
        // The slot number goes along with the file, so the talk table gets a different number, 1
        // to 6, for each slot.
        if (Known(content, kStartupTalkTableType) && g_pTlkTable != nullptr)
            g_pTlkTable->AddFile(CQelString(source), n);
        if (Known(content, kKeyFileType))
            g_pQelResMan->AddFixedKeyTableFile(CQelString(source));
        char image[64];
        if (Known(content, kStartupResourceImageType)) {
            std::snprintf(image, sizeof image, "%s:RIMSXBOX\\%s", alias, content);
            g_pQelResMan->AddResourceImageFile(CQelString(image));
        }
        if (Known(content, kModuleType))
            g_pQelResMan->AddEncapsulatedResourceFile(CQelString(source), 2);
        // A slot can bring a second resource image. For slot 2 the probe asks for live2DX, and the
        // path added is LIVE2:RIMSXBOX\live2dx.
        char extra[24];
        std::snprintf(extra, sizeof extra, "%sDX", content);
        if (Known(extra, kStartupResourceImageType)) {
            std::snprintf(image, sizeof image, "%s:RIMSXBOX\\%sdx", alias, content);
            g_pQelResMan->AddResourceImageFile(CQelString(image));
        }
        char textures[64];
        std::snprintf(textures, sizeof textures, "%s:OVERRIDE\\textures", alias);
        // No probe guards the textures file: it is added for every slot whose alias has a path.
        g_pQelResMan->AddEncapsulatedResourceFile(CQelString(textures), 1);
    }
}

// The list is loaded once, and the pointer itself is the guard. When the table cannot be loaded or
// has no rows the pointer stays null, so a later call tries again.
void CClientQelAppInternal::LoadItemDropSoundList() {
    if (m_pItemDropSounds != nullptr)
        return;
    C2DA table{CResRef("inventorysnds")};
    if (!table.Load2DArray())
        return;
    int rows = table.GetNumRows();
    // An 8-bit category cannot reach past entry 255, so a table of 300 rows is cut to 256.
    if (rows > kMaxItemDropSounds)
        rows = kMaxItemDropSounds;
    if (rows <= 0)
        return;
    m_pItemDropSounds = new CResRef[rows];
    m_nNumItemDropSounds = static_cast<uint16_t>(rows);
    for (int row = 0; row < rows; ++row) {
        CQelString name;
        // A row without an entry keeps its default CResRef, so the row numbers still match the
        // categories.
        if (table.GetCQelStringEntry(row, CQelString("InventorySound"), &name))
            m_pItemDropSounds[row] = CResRef(name.CStr());
    }
}

// With 40 sounds loaded, categories 0 to 39 give a sound, and 40 or more give a default CResRef,
// as does every category before the list is loaded.
CResRef CClientQelAppInternal::GetItemDropSound(uint8_t category) const {
    if (m_pItemDropSounds == nullptr || category >= m_nNumItemDropSounds)
        return CResRef();
    return m_pItemDropSounds[category];
}

void CClientQelAppInternal::InitializeClientOptions() {
    int delay = 0;
    // The delay is a whole number of seconds. A missing, zero or negative value becomes 1, which
    // is also written back, so the next start finds a usable setting.
    if (!ReadClientSetting("Game Options", "TooltipDelay Sec", &delay) || delay <= 0) {
        WriteClientSetting("Game Options", "TooltipDelay Sec", "1");
        delay = 1;
    }
    // The GUI manager made next takes its tool-tip delay from the options.
    m_cOptions.m_fToolTipDelay = static_cast<float>(delay);
    int hardware = 1;
    // The result of the read separates a missing key from a stored 0: a stored 0 turns the
    // hardware cursor off, while a missing key turns it on and is written as 1.
    if (ReadClientSetting(kStartupGraphics, "EnableHardwareMouse", &hardware)) {
        m_cOptions.SetEnableHardwareMouseCursor(hardware != 0);
    } else {
        m_cOptions.SetEnableHardwareMouseCursor(1);
        WriteClientSetting(kStartupGraphics, "EnableHardwareMouse", "1");
    }
}

// The player is created once and kept, but Initialize runs on every call and its result is passed
// on.
int CClientQelAppInternal::InitializeMoviePlayer() {
    if (m_pMoviePlayer == nullptr)
        m_pMoviePlayer = new CQelMoviePlayer();
    return m_pMoviePlayer->Initialize(nullptr);
}
