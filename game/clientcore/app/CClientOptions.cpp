/*
 * Keeps the player's option values and moves them between the settings file, the running game and
 * the renderer. A load applies the defaults first and then walks tables that pair a key with a
 * function, so a key absent from the file leaves its default standing; some of those functions go
 * through setters that also reach the renderer, the fonts or the party. A save walks a separate
 * table and hands the collected entries to the ini writer in one call. A few options live in
 * globals rather than in the object, and a running server can replace some stored values in what
 * is saved.
 */
#include "CClientOptions.h"

#include <cstring>
#include <vector>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiManager.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"
#include "QelNumbers.h"

// The defaults compare this with 0 only, so the initial -1 counts like a capable level and turns
// shadows, soft shadows and anti aliasing on.
int CClientOptions::s_nGpuQualityLevel = -1;

namespace {

const char kGame[] = "Game Options";
const char kAutopause[] = "Autopause Options";
const char kGraphics[] = "Graphics Options";
const char kSound[] = "Sound Options";
const char kMovies[] = "Movies Shown";

// Renderer re-initialisation requests (see g_nReInitializing).
const int kReInitWindowed = 1;
const int kReInitFullScreen = 2;

// The keys of the movie bytes: "Movie 0" to "Movie10".
CQelString MovieKey(int byte) {
    // The width of 2 pads single digits with a space: 3 gives "Movie 3" and 10 gives "Movie10".
    // Load and save both build their keys here, so another format would lose the flags in existing
    // settings files.
    CQelString key;
    key.Format("Movie%2d", byte);
    return key;
}

// Limits a stored byte when it is used, not when it is loaded: a volume of 200 plays as 100 but is
// saved back as 200.
uint8_t Percent(uint8_t value) {
    return value > 100 ? 100 : value;
}

// Null while no server runs; callers test the result before they use it.
CServerQelApp* CurrentServer() {
    CServerQelAppInternal* internal = CServerQelAppInternal::s_pInternal;
    return internal != nullptr ? internal->m_pFacade : nullptr;
}

// The player's character on the running server; null without one.
CQVSCreature* PlayerCharacter(CServerQelApp* server) {
    // The server must not be null: CollectSaveSources returns before this call when there is none.
    CQVSPlayer* player = static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(0, 1));
    if (player == nullptr) {
        return nullptr;
    }
    return server->GetCreatureByGameObjectID(player->m_oidPCObject);
}

// Keys read from the file onto the options, in the order the file is read.
struct LoadKey {
    const char* section;
    const char* key;
    // Lambdas without captures convert to plain function pointers, which keeps the tables constant
    // data. The function receives the parsed integer and does its own masking or narrowing.
    void (*apply)(CClientOptions& options, int value);
};

// Only the lowest bit of the file's number counts: 3 switches the option on, 2 switches it off.
void SetFeedback(CClientOptions& o, int bit, int value) {
    o.SetFeedbackFlag(bit, value & 1);
}

// Byte fields take the low 8 bits of the number, so 300 is stored as 44. Rows that call a setter
// act at once: "Auto Level Up NPCs" can level the party of a running server while the file is
// still being read.
const LoadKey kGameKeys[] = {
    {kGame, "Difficulty Level", [](CClientOptions& o, int v) { o.m_nDifficultyLevel = static_cast<uint8_t>(v); }},
    {kGame, "Auto Level Up NPCs", [](CClientOptions& o, int v) { o.SetAutoLevelUpNPCs(v & 1); }},
    {kGame, "Mouse Look", [](CClientOptions& o, int v) { o.SetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK, v & 1); }},
    {kGame, "AutoSave", [](CClientOptions& o, int v) { o.SetGameplayFlag(CClientOptions::GAMEPLAY_AUTOSAVE, v & 1); }},
    {kGame, "Reverse Minigame YAxis",
     [](CClientOptions& o, int v) { o.SetGameplayFlag(CClientOptions::GAMEPLAY_REVERSE_MINIGAME_Y, v & 1); }},
    {kGame, "Reverse Ingame YAxis",
     [](CClientOptions& o, int v) { o.SetGameplayFlag(CClientOptions::GAMEPLAY_REVERSE_INGAME_Y, v & 1); }},
    {kGame, "Combat Movement",
     [](CClientOptions& o, int v) { o.SetGameplayFlag(CClientOptions::GAMEPLAY_COMBAT_MOVEMENT, v & 1); }},
    {kGame, "Mouse Sensitivity", [](CClientOptions& o, int v) { o.m_nMouseSensitivity = static_cast<uint8_t>(v); }},
    {kGame, "Enable Mouse Teleporting To Buttons", [](CClientOptions& o, int v) { o.m_nMouseTeleportingToButtons = v; }},
    {kGame, "Hide Unequippable", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE, v); }},
    {kGame, "Tutorial Popups", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_TUTORIAL_POPUPS, v); }},
    {kGame, "Subtitles", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_SUBTITLES, v); }},
    {kGame, "Mini Map", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_MINI_MAP, v); }},
    {kGame, "Floating Numbers", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_FLOATING_NUMBERS, v); }},
    {kGame, "Status Summary", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_STATUS_SUMMARY, v); }},
    {kGame, "Use Small Fonts", [](CClientOptions& o, int v) { o.SetUseSmallFonts(v); }},
    {kGame, "Hide InGame GUI", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_HIDE_INGAME_GUI, v); }},
    {kGame, "CurVornLord", [](CClientOptions& o, int v) { o.m_nCurVornLord = static_cast<uint8_t>(v); }},
    {kGame, "GameCompleted", [](CClientOptions& o, int v) { o.m_nGameCompleted = static_cast<uint8_t>(v); }},
    {kGame, "PCGender", [](CClientOptions& o, int v) { o.m_nPCGender = static_cast<uint8_t>(v); }},
    {kGame, "AppearanceType", [](CClientOptions& o, int v) { o.m_nPCAppearanceType = static_cast<uint16_t>(v); }},
    {kGame, "BodyVariation", [](CClientOptions& o, int v) { o.m_nPCBodyVariation = static_cast<uint8_t>(v); }},
    {kGame, "TextureVariation", [](CClientOptions& o, int v) { o.m_nPCTextureVariation = static_cast<uint8_t>(v); }},
    {kAutopause, "End Of Combat Round",
     [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::AUTOPAUSE_END_OF_COMBAT_ROUND, v); }},
    {kAutopause, "Enemy Sighted", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::AUTOPAUSE_ENEMY_SIGHTED, v); }},
    {kAutopause, "Mine Sighted", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::AUTOPAUSE_MINE_SIGHTED, v); }},
    {kAutopause, "Party Killed", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::AUTOPAUSE_PARTY_KILLED, v); }},
    {kAutopause, "Action Menu", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::AUTOPAUSE_ACTION_MENU, v); }},
    {kAutopause, "New Target Selected",
     [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::AUTOPAUSE_NEW_TARGET_SELECTED, v); }},
};

// Rows with a setter reach the renderer or the texture pack right away. The volumes are just
// stored, because LoadGraphicsAndSoundOptions calls ApplySoundOptions once after the last row.
const LoadKey kGraphicsKeys[] = {
    {kGraphics, "Brightness", [](CClientOptions& o, int v) { o.m_nBrightness = static_cast<uint8_t>(v); }},
    {kGraphics, "Shadows", [](CClientOptions& o, int v) { o.SetShadows(static_cast<unsigned>(v)); }},
    {kGraphics, "AllowSoftShadows",
     [](CClientOptions&, int v) {
         // Nothing is stored for this key; an exact 1 makes the call and other values are ignored.
         // The row stands before "Soft Shadows" so that the call comes ahead of that setter.
         if (v == 1) {
             OzmATIUnlockSoftShadowsForHotFix();
         }
     }},
    {kGraphics, "Soft Shadows", [](CClientOptions& o, int v) { o.SetSoftShadows(static_cast<unsigned>(v)); }},
    {kGraphics, "Grass", [](CClientOptions& o, int v) { o.SetGrass(v); }},
    {kGraphics, "PsiSpeed", [](CClientOptions&, int v) { g_allowPsiSpeedEffect = v != 0 ? 1 : 0; }},
    // Only rows 0 to 3 are texture packs; anything else (a negative value
    // would wrap to 255, which unloads the pack) loads as the default.
    {kGraphics, "Texture Quality",
     [](CClientOptions& o, int v) { o.SetTexQual(static_cast<uint8_t>(v >= 0 && v <= 3 ? v : 2)); }},
    {kGraphics, "Anti Aliasing", [](CClientOptions& o, int v) { o.SetAntiAlias(static_cast<uint8_t>(v)); }},
    {kGraphics, "Frame Buffer", [](CClientOptions& o, int v) { o.SetFrameBuffer(static_cast<unsigned>(v)); }},
    {kGraphics, "Anisotropy", [](CClientOptions& o, int v) { o.SetAnisotropy(static_cast<unsigned>(v)); }},
    {kGraphics, "V-Sync", [](CClientOptions& o, int v) { o.SetVSync(static_cast<unsigned>(v)); }},
    {kSound, "Music Volume", [](CClientOptions& o, int v) { o.m_nMusicVolume = static_cast<uint8_t>(v); }},
    {kSound, "Voiceover Volume", [](CClientOptions& o, int v) { o.m_nVoiceOverVolume = static_cast<uint8_t>(v); }},
    {kSound, "Sound Effects Volume", [](CClientOptions& o, int v) { o.m_nSoundEffectsVolume = static_cast<uint8_t>(v); }},
    {kSound, "Movie Volume", [](CClientOptions& o, int v) { o.m_nMovieVolume = static_cast<uint8_t>(v); }},
};

// Read after the movies and cheats. Tooltips are on by default, so a file without that key leaves
// them on; SaveOptions appends the key itself instead of listing it in kSaveKeys.
const LoadKey kLateGameKeys[] = {
    {kGame, "Enable Tooltips", [](CClientOptions& o, int v) { SetFeedback(o, CClientOptions::FEEDBACK_TOOLTIPS, v); }},
    {kGame, "Reverse Mouse Buttons", [](CClientOptions& o, int v) { o.m_bReverseMouseButtons = v; }},
    {kGame, "EnableScreenShot", [](CClientOptions& o, int v) { o.m_nEnableScreenShot = static_cast<uint8_t>(v); }},
};

// What a save writes instead of the stored record: the story's choice of
// dark lord and the look of the player's character on the running server.
struct SaveSources {
    int curVornLord;
    int gender;
    int appearance;
    // The two variations stay as the record has them; CollectSaveSources replaces just the dark
    // lord, gender and appearance.
    int bodyVariation;
    int textureVariation;
};

// Keys written by a save, in the order they are written.
struct SaveKey {
    const char* section;
    const char* key;
    // Both arguments go to every row, although a row may read only the options, only the sources,
    // or a global and neither of them.
    int (*value)(const CClientOptions& options, const SaveSources& sources);
};

using O = const CClientOptions&;
using S = const SaveSources&;

// A key must be spelled exactly as in the load tables, or the saved value is not found at the next
// load. "Use Steam Cloud" is written from its global and has no row in those tables.
const SaveKey kSaveKeys[] = {
    {kGame, "Use Steam Cloud", [](O, S) { return g_useSteamCloud; }},
    {kGame, "Combat Movement", [](O o, S) { return o.GetGameplayFlag(CClientOptions::GAMEPLAY_COMBAT_MOVEMENT); }},
    {kGame, "Reverse Minigame YAxis", [](O o, S) { return o.GetGameplayFlag(CClientOptions::GAMEPLAY_REVERSE_MINIGAME_Y); }},
    {kGame, "Reverse Ingame YAxis", [](O o, S) { return o.GetGameplayFlag(CClientOptions::GAMEPLAY_REVERSE_INGAME_Y); }},
    {kGame, "Reverse Mouse Buttons", [](O o, S) { return static_cast<int>(o.m_bReverseMouseButtons); }},
    {kGame, "EnableScreenShot", [](O o, S) { return static_cast<int>(o.m_nEnableScreenShot); }},
    {kGame, "AutoSave", [](O o, S) { return o.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTOSAVE); }},
    {kGame, "Mouse Look", [](O o, S) { return o.GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK); }},
    {kGame, "Auto Level Up NPCs", [](O o, S) { return o.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS); }},
    {kGame, "Difficulty Level", [](O o, S) { return static_cast<int>(o.m_nDifficultyLevel); }},
    {kGame, "Mouse Sensitivity", [](O o, S) { return static_cast<int>(o.m_nMouseSensitivity); }},
    {kGame, "Enable Mouse Teleporting To Buttons", [](O o, S) { return static_cast<int>(o.m_nMouseTeleportingToButtons); }},
    {kGame, "Status Summary", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_STATUS_SUMMARY); }},
    {kGame, "Floating Numbers", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_FLOATING_NUMBERS); }},
    {kGame, "Mini Map", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_MINI_MAP); }},
    {kGame, "Subtitles", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_SUBTITLES); }},
    {kGame, "Tutorial Popups", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS); }},
    {kGame, "Hide Unequippable", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE); }},
    {kGame, "Use Small Fonts", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_SMALL_FONTS); }},
    {kGame, "Hide InGame GUI", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_INGAME_GUI); }},
    {kGame, "CurVornLord", [](O, S s) { return s.curVornLord; }},
    {kGame, "GameCompleted", [](O o, S) { return static_cast<int>(o.m_nGameCompleted); }},
    {kGame, "PCGender", [](O, S s) { return s.gender; }},
    {kGame, "AppearanceType", [](O, S s) { return s.appearance; }},
    {kGame, "BodyVariation", [](O, S s) { return s.bodyVariation; }},
    {kGame, "TextureVariation", [](O, S s) { return s.textureVariation; }},
    {kAutopause, "New Target Selected", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::AUTOPAUSE_NEW_TARGET_SELECTED); }},
    {kAutopause, "Action Menu", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::AUTOPAUSE_ACTION_MENU); }},
    {kAutopause, "Party Killed", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::AUTOPAUSE_PARTY_KILLED); }},
    {kAutopause, "Enemy Sighted", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::AUTOPAUSE_ENEMY_SIGHTED); }},
    {kAutopause, "Mine Sighted", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::AUTOPAUSE_MINE_SIGHTED); }},
    {kAutopause, "End Of Combat Round", [](O o, S) { return o.GetFeedbackFlag(CClientOptions::AUTOPAUSE_END_OF_COMBAT_ROUND); }},
    {kGraphics, "Brightness", [](O o, S) { return static_cast<int>(o.m_nBrightness); }},
    {kGraphics, "Shadows", [](O o, S) { return static_cast<int>(o.m_nShadows); }},
    {kGraphics, "Soft Shadows", [](O o, S) { return static_cast<int>(o.m_nSoftShadows); }},
    {kGraphics, "Grass", [](O o, S) { return static_cast<int>(o.m_nGrass); }},
    {kGraphics, "PsiSpeed", [](O, S) { return static_cast<int>(g_allowPsiSpeedEffect); }},
    {kGraphics, "Texture Quality", [](O o, S) { return static_cast<int>(o.m_nTexQual); }},
    {kGraphics, "Anti Aliasing", [](O o, S) { return static_cast<int>(o.m_nAntiAlias); }},
    {kGraphics, "Frame Buffer", [](O o, S) { return static_cast<int>(o.m_nFrameBuffer); }},
    {kGraphics, "Anisotropy", [](O o, S) { return static_cast<int>(o.m_nAnisotropy); }},
    {kGraphics, "V-Sync", [](O o, S) { return static_cast<int>(o.m_nVSync); }},
    {kSound, "Movie Volume", [](O o, S) { return static_cast<int>(o.m_nMovieVolume); }},
    {kSound, "Sound Effects Volume", [](O o, S) { return static_cast<int>(o.m_nSoundEffectsVolume); }},
    {kSound, "Voiceover Volume", [](O o, S) { return static_cast<int>(o.m_nVoiceOverVolume); }},
    {kSound, "Music Volume", [](O o, S) { return static_cast<int>(o.m_nMusicVolume); }},
};

CQelString IntText(int value) {
    CQelString text;
    text.Format("%d", value);
    return text;
}

// Six decimals are written, so 200 becomes "200.000000". The cast spells out the double that %f
// expects.
CQelString FloatText(float value) {
    CQelString text;
    text.Format("%f", static_cast<double>(value));
    return text;
}

// The values a save takes from the running game instead of the record.
SaveSources CollectSaveSources(const CClientOptions& options) {
    // The record is the fallback for every field. Replacements go into this copy and the options
    // are const here, so a save can write values that the object itself does not hold until the
    // next load.
    SaveSources sources{options.m_nCurVornLord, options.m_nPCGender, options.m_nPCAppearanceType,
                        options.m_nPCBodyVariation, options.m_nPCTextureVariation};
    CServerQelApp* server = CurrentServer();
    if (server == nullptr) {
        return sources;
    }
    if (CQVGlobalVariableTable* globals = server->GetGlobalVariableTable()) {
        // Starts at 0, so if the lookup leaves it untouched, 0 is saved and not the record's
        // value.
        char value = 0;
        globals->GetValueNumber(CQelString("GBL_MAIN_VORN_LORD"), value);
        // Plain char is signed on some platforms and unsigned on others; the cast makes a byte of
        // 0xFF come out as -1 on both.
        sources.curVornLord = static_cast<signed char>(value);
    }
    CQVSCreature* character = PlayerCharacter(server);
    // The look is taken from the live character if it is marked as player created or the
    // completion count is above 2. With a count of 2 and a character not so marked, the record's
    // gender and appearance are saved again.
    if (character != nullptr && (options.m_nGameCompleted > 2 || character->m_bPlayerCreated != 0)) {
        sources.gender = character->GetGender();
        sources.appearance = character->m_nAppearance;
    }
    return sources;
}

}  // namespace

// SetDefaultOptions at the end overwrites many of these values, for instance shadows and anti
// aliasing. The list is still needed: the general flags, tooltip delay, EAX level and camera modes
// are set nowhere else on this path, and the gameplay and feedback defaults keep some of the bits
// they find, which must not be indeterminate.
CClientOptions::CClientOptions(CClientQelApp* owner)
    : m_pOwner(owner),
      m_nGeneralFlags(GENERAL_CAMERA_BUMP | GENERAL_GUI_TIMING),
      m_nDifficultyLevel(1),
      m_nGameplayFlags(0),
      m_fToolTipDelay(1.0f),
      m_nMouseTeleportingToButtons(1),
      m_nCurVornLord(0),
      m_nGameCompleted(0),
      m_nPCGender(0),
      m_nPCAppearanceType(0),
      m_nPCBodyVariation(0),
      m_nPCTextureVariation(0),
      m_nFeedbackFlags(1u << FEEDBACK_TOOLTIPS),
      m_nBrightness(57),
      m_fGammaFullBrightness(0.23f),
      m_fGammaZeroBrightness(2.0f),
      m_nShadows(0),
      m_nSoftShadows(0),
      m_nGrass(1),
      m_nFrameBuffer(1),
      m_nAnisotropy(4),
      m_nTexQual(2),
      m_nVSync(1),
      m_nAntiAlias(0),
      m_nMusicVolume(85),
      m_nVoiceOverVolume(85),
      m_nSoundEffectsVolume(85),
      m_nMovieVolume(85),
      m_nEAXLevel(0),
      m_bForceSoftware(0),
      m_nMouseSensitivity(44),
      m_bReverseMouseButtons(0),
      m_nEnableScreenShot(0),
      m_aMoviesShown{},
      m_nSceneFadeMode(0),
      m_nCreatureShadowMode(2),
      m_nCameraMode(3),
      m_nLastCameraMode(1),
      m_nCreatureWindMode(1),
      m_nGoreLevel(2),
      m_nAmbientSoundMode(16),
      m_nFontSize(2),
      m_bTurbo(0),
      m_bInfiniteUses(0),
      m_bCheatsEnabled(0),
      m_fCameraKeyboardDPS(200.0f),
      m_fCameraKeyboardAcceleration(500.0f),
      m_fCameraKeyboardDeceleration(2000.0f) {
    // The GUI manager has its own tooltip delay, which gets the same 1.0 as the member. An options
    // object without an owner is allowed, here and in the setters.
    CQVGuiManager* gui = m_pOwner != nullptr ? m_pOwner->GetQVGuiManager() : nullptr;
    if (gui != nullptr) {
        gui->m_fToolTipDelay = 1.0f;
    }
    // This already reaches the owner's GUI manager through SetUseSmallFonts, so the owner must be
    // able to answer GetQVGuiManager, if only with null, while this constructor runs.
    SetDefaultOptions();
}

CClientOptions::~CClientOptions() = default;

// Takes a ready mask, unlike the two setters below, which take a bit number.
void CClientOptions::SetGeneralFlag(int mask, int on) {
    m_nGeneralFlags = static_cast<uint8_t>(on ? (m_nGeneralFlags | mask) : (m_nGeneralFlags & ~mask));
}

// A bit number from 0 to 7: bit 3 gives the mask 8. The flags are a single byte, so a mask from
// bit 8 upwards is lost in the cast.
void CClientOptions::SetGameplayFlag(int bit, int on) {
    const int mask = 1 << bit;
    m_nGameplayFlags = static_cast<uint8_t>(on ? (m_nGameplayFlags | mask) : (m_nGameplayFlags & ~mask));
}

// Feedback and autopause options share this word. Only 24 bits are kept, so bits 24 to 31 come out
// as 0 after every call.
void CClientOptions::SetFeedbackFlag(int bit, int on) {
    const uint32_t mask = 1u << bit;
    m_nFeedbackFlags = (on ? (m_nFeedbackFlags | mask) : (m_nFeedbackFlags & ~mask)) & 0xFFFFFFu;
}

// Covers what its parts set and no more: the general flags, camera modes, EAX level and mouse
// teleporting keep their values. The advanced sound defaults are not included and need their own
// call.
void CClientOptions::SetDefaultOptions() {
    SetDefaultGameplayOptions();
    SetDefaultFeedbackOptions();
    SetDefaultAutopauseOptions();
    SetDefaultGraphicsOptions();
    SetDefaultAdvancedGraphicsOptions();
    SetDefaultSoundOptions();
    SetDefaultMouseOptions();
    m_nEnableScreenShot = 0;
    m_fCameraKeyboardDPS = 200.0f;
    m_fCameraKeyboardAcceleration = 500.0f;
    m_fCameraKeyboardDeceleration = 2000.0f;
    // Until LoadMoviesAndCheats has read the file again, a save would write these cleared bytes
    // over the movies already marked as shown.
    std::memset(m_aMoviesShown, 0, sizeof m_aMoviesShown);
    m_bCheatsEnabled = 0;
    m_bTurbo = 0;
    m_bInfiniteUses = 0;
}

void CClientOptions::SetDefaultGameplayOptions() {
    m_nDifficultyLevel = 1;
    // Bits 6 and 7 belong to other options and are kept.
    m_nGameplayFlags = static_cast<uint8_t>((m_nGameplayFlags & 0xC0) | (1 << GAMEPLAY_AUTOSAVE) |
                                            (1 << GAMEPLAY_COMBAT_MOVEMENT));
    // The story and character values are cleared with the options, so after a reset they have to
    // come from the file again.
    m_nCurVornLord = 0;
    m_nGameCompleted = 0;
    m_nPCGender = 0;
    m_nPCAppearanceType = 0;
    m_nPCBodyVariation = 0;
    m_nPCTextureVariation = 0;
}

void CClientOptions::SetDefaultFeedbackOptions() {
    const uint32_t defaults = (1u << FEEDBACK_TUTORIAL_POPUPS) | (1u << FEEDBACK_SUBTITLES) |
                              (1u << FEEDBACK_MINI_MAP) | (1u << FEEDBACK_FLOATING_NUMBERS) |
                              (1u << FEEDBACK_STATUS_SUMMARY) | (1u << 7) | (1u << FEEDBACK_TOOLTIPS);
    // Clears bits 0 to 10 before the defaults go in, while bits from 11 upwards pass through. With
    // bit 12 set beforehand, for example, it is still set afterwards.
    m_nFeedbackFlags = (m_nFeedbackFlags & ~0x7FFu) | defaults;
    // The setter is used and not just the bit, so that the font size returns to 2 and the GUI
    // updates its fonts as well.
    SetUseSmallFonts(0);
}

void CClientOptions::SetDefaultAutopauseOptions() {
    // Relies on the autopause constants being consecutive, with these two as the lowest and the
    // highest. An option added between them starts switched off unless it is named in the
    // condition.
    for (int bit = AUTOPAUSE_END_OF_COMBAT_ROUND; bit <= AUTOPAUSE_NEW_TARGET_SELECTED; ++bit) {
        SetFeedbackFlag(bit, bit == AUTOPAUSE_ENEMY_SIGHTED || bit == AUTOPAUSE_PARTY_KILLED ||
                                 bit == AUTOPAUSE_NEW_TARGET_SELECTED);
    }
}

void CClientOptions::SetDefaultGraphicsOptions() {
    m_nBrightness = 57;
    m_fGammaFullBrightness = 0.23f;
    m_fGammaZeroBrightness = 2.0f;
    // Stored without telling the renderer. Level 0 turns shadows off; other levels, including the
    // unset -1, turn them on.
    m_nShadows = s_nGpuQualityLevel != 0 ? 1 : 0;
    m_nGrass = 1;
    // This one is a global, so the reset takes effect outside this object at once.
    g_allowPsiSpeedEffect = 1;
}

// Plain stores: neither the texture pack nor the renderer is told. Code that needs them to follow
// has to go through the setters.
void CClientOptions::SetDefaultAdvancedGraphicsOptions() {
    m_nFrameBuffer = 1;
    m_nAnisotropy = 4;
    m_nTexQual = 2;
    m_nVSync = 1;
    m_nAntiAlias = s_nGpuQualityLevel != 0 ? 4 : 0;
    m_nSoftShadows = s_nGpuQualityLevel != 0 ? 1 : 0;
}

void CClientOptions::SetDefaultSoundOptions() {
    m_nMusicVolume = 85;
    m_nVoiceOverVolume = 85;
    m_nSoundEffectsVolume = 85;
    m_nMovieVolume = 85;
}

void CClientOptions::SetDefaultMouseOptions() {
    m_bReverseMouseButtons = 0;
    m_nMouseSensitivity = 44;
}

void CClientOptions::SetDefaultAdvancedSoundOptions() {
    // The result is held within 0 to 3: -1 becomes 0 and 5 becomes 3. Without a sound system the
    // level is 0.
    const int best = g_pQelSound != nullptr ? g_pQelSound->GetBestEAXAvailable() : 0;
    m_nEAXLevel = static_cast<uint8_t>(best < 0 ? 0 : (best > 3 ? 3 : best));
    m_bForceSoftware = 0;
}

void CClientOptions::SetCameraMode(uint8_t mode) {
    m_nCameraMode = mode;
    // Entering mode 4 also clears the global g_PsiSight.
    if (mode == 4) {
        g_PsiSight = 0;
    }
    // Only modes 0 and 1 are remembered. Going from 1 to 3 leaves 1 as the last mode, so there is
    // a mode to return to.
    if (mode == 0 || mode == 1) {
        m_nLastCameraMode = mode;
    }
}

void CClientOptions::SetFullScreenEnabled(int on) {
    const int wanted = on & 1;
    // The comparison has to come before the flag is stored, or a change would never be noticed.
    // Setting the same mode again requests no re-initialisation.
    if (wanted != GetGeneralFlag(GENERAL_FULL_SCREEN)) {
        g_nReInitializing = wanted ? kReInitFullScreen : kReInitWindowed;
    }
    SetGeneralFlag(GENERAL_FULL_SCREEN, wanted);
}

void CClientOptions::SetAutoLevelUpNPCs(int on) {
    SetGameplayFlag(GAMEPLAY_AUTO_LEVEL_UP_NPCS, on & 1);
    CServerQelApp* server = CurrentServer();
    // Switching the option on with a server running levels the party immediately, even if the
    // option was on already. Switching it off undoes nothing.
    if ((on & 1) && server != nullptr && server->GetPartyTable() != nullptr) {
        server->GetPartyTable()->AutoLevelUpNPCs();
    }
}

void CClientOptions::SetUseSmallFonts(int on) {
    // Any non-zero value is small fonts, so the bit saved is what was applied.
    SetFeedbackFlag(FEEDBACK_SMALL_FONTS, on != 0);
    // Size 1 is the small font and 2 the normal one. It is set before UpdateAllFonts so that the
    // new size is in place when the fonts are updated.
    m_nFontSize = on != 0 ? 1 : 2;
    CQVGuiManager* gui = m_pOwner != nullptr ? m_pOwner->GetQVGuiManager() : nullptr;
    if (gui != nullptr) {
        gui->UpdateAllFonts();
    }
}

void CClientOptions::SetShadows(unsigned value) {
    m_nShadows = static_cast<int32_t>(value);
    // Any non-zero value enables the effect, while the member keeps the number as given for the
    // next save. Soft shadows and grass below work the same way.
    value != 0 ? OzmEnableShadows() : OzmDisableShadows();
}

void CClientOptions::SetSoftShadows(unsigned value) {
    m_nSoftShadows = static_cast<int32_t>(value);
    value != 0 ? OzmEnableSoftShadows() : OzmDisableSoftShadows();
}

void CClientOptions::SetGrass(int value) {
    m_nGrass = value;
    value != 0 ? OzmEnableGrass() : OzmDisableGrass();
}

// There is no range test here. The load table limits its value to 0 to 3 first, and other callers
// have to do the same.
void CClientOptions::SetTexQual(uint8_t quality) {
    m_nTexQual = quality;
    if (m_pOwner != nullptr) {
        m_pOwner->SetTexturePack(quality);
    }
}

void CClientOptions::SetAntiAlias(uint8_t mode) {
    m_nAntiAlias = mode;
    OzmSetAntiAliasingMode(mode);
}

void CClientOptions::SetAnisotropy(unsigned level) {
    m_nAnisotropy = static_cast<int32_t>(level);
    OzmSetAnisotropy(static_cast<int>(level));
}

void CClientOptions::SetVSync(unsigned on) {
    m_nVSync = static_cast<int32_t>(on);
    // The renderer is told just on or off; the member keeps the original number.
    OzmSetVSyncState(on != 0);
}

void CClientOptions::SetFrameBuffer(unsigned on) {
    // The party members' frame-buffer visual effects are swapped by the
    // client party once its visual effects exist.
    m_nFrameBuffer = static_cast<int32_t>(on);
    on != 0 ? OzmEnableFrameBufferEffects() : OzmDisableFrameBufferEffects();
}

void CClientOptions::SetEnableHardwareMouseCursor(int on) {
    // Without an owner there is no mouse mode to switch, so the flag stays unchanged too and does
    // not claim a cursor that was never set.
    if (m_pOwner == nullptr) {
        return;
    }
    // The sense is inverted: mouse mode 0 goes with the hardware cursor, 1 without it.
    m_pOwner->SetMouseMode(on != 0 ? 0 : 1);
    SetGeneralFlag(GENERAL_HARDWARE_MOUSE, on & 1);
}

// Has to be called after the volume members change, since they are plain fields. 85 is passed on
// as 0.85. The movie volume is not sent here; it is fetched through GetMovieVolume.
void CClientOptions::ApplySoundOptions() {
    if (g_pQelSound == nullptr) {
        return;
    }
    g_pQelSound->SetMusicVolume(Percent(m_nMusicVolume) / 100.0f, 0);
    g_pQelSound->SetDialogVolume(Percent(m_nVoiceOverVolume) / 100.0f);
    g_pQelSound->SetSoundEffectVolume(Percent(m_nSoundEffectsVolume) / 100.0f);
}

float CClientOptions::GetGammaSetting() const {
    // Brightness is shifted up by 15 and cut off at 100, so values from 85 upwards all give the
    // full-brightness gamma.
    int share = Percent(m_nBrightness) + 15;
    if (share > 100) {
        share = 100;
    }
    // Interpolates from the zero gamma down to the full one, so more brightness means a smaller
    // result. The default 57 gives a share of 72, and 2.0 - 1.77 * 0.72 is about 0.73.
    return m_fGammaZeroBrightness - (m_fGammaZeroBrightness - m_fGammaFullBrightness) * share / 100.0f;
}

float CClientOptions::GetMouseSenSetting() const {
    // Maps 0 to 100 onto 10 to 55: the default 44 gives 0.44 * 45 + 10 = 29.8.
    return Percent(m_nMouseSensitivity) / 100.0f * 45.0f + 10.0f;
}

float CClientOptions::GetMovieVolume() const {
    return Percent(m_nMovieVolume) / 100.0f;
}

// Gives -1 when the rules or the movie table are not loaded; callers treat any negative row as not
// found.
int CClientOptions::FindMovieRow(const CQelString& name) {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return -1;
    }
    C2DA* movies = g_pRules->m_p2DArrays->m_pMoviesTable;
    return movies != nullptr ? movies->GetRowIndex(name) : -1;
}

int CClientOptions::GetMovieShown(const CResRef& name) const {
    CQelString text;
    name.CopyToString(text);
    return GetMovieShown(text);
}

int CClientOptions::GetMovieShown(const CQelString& name) const {
    // An empty name counts as already shown, whereas a name without a row in the table counts as
    // not shown.
    if (name.CStr()[0] == '\0') {
        return 1;
    }
    const int row = FindMovieRow(name);
    if (row < 0 || row / 8 >= kNumMovieBytes) {
        return 0;
    }
    // The result is the masked bit and not 1: row 10 is bit 2 of byte 1 and gives 4 when set. Test
    // it for non-zero instead of comparing it with 1.
    return m_aMoviesShown[row / 8] & (1 << (row % 8));
}

void CClientOptions::SetMovieShown(const CQelString& name, int shown) {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return;
    }
    // The name is tried as given first; only if no row matches is it taken apart as a path.
    int row = FindMovieRow(name);
    if (row < 0) {
        // A path: the movie's name is the part after the last '\' and
        // before the last '.'.
        const char* text = name.CStr();
        const char* slash = std::strrchr(text, '\\');
        const char* dot = std::strrchr(text, '.');
        // Both marks are needed, with the dot behind the slash. A dot in a folder name alone, as
        // in "a.b\c", does not mark an extension, so nothing is recorded.
        if (slash == nullptr || dot == nullptr || dot <= slash) {
            return;
        }
        // For "movies\intro.bik" the slash is at 6 and the dot at 12, so 12 - 6 - 1 = 5 characters
        // are taken: "intro".
        row = FindMovieRow(CQelString(slash + 1, static_cast<int>(dot - slash - 1)));
    }
    // Unlike a query, this would write to the array, so rows without a flag of their own are
    // dropped before the index is used.
    if (row < 0 || row >= kNumMovieFlags) {
        return;
    }
    // Eight movies share a byte: row 10 is mask 4 in byte 1.
    const uint8_t mask = static_cast<uint8_t>(1 << (row % 8));
    m_aMoviesShown[row / 8] = static_cast<uint8_t>(shown ? (m_aMoviesShown[row / 8] | mask)
                                                         : (m_aMoviesShown[row / 8] & ~mask));
    // Saved at once, so the flag does not wait for the options to be saved by someone else. This
    // requests a save of the full option set, through the owner if there is one.
    if (m_pOwner != nullptr) {
        m_pOwner->SaveOptions();
    } else {
        SaveOptions();
    }
}

bool CClientOptions::ReadKey(const char* section, const char* key, CQelString& value) const {
    // With no base object or ini reader each key counts as absent, so a load then leaves the
    // defaults in place.
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr) {
        return false;
    }
    return g_pQelBase->m_pcIni->ReadIniEntry(value, CQelString(kSettingsFile), CQelString(section),
                                             CQelString(key)) != 0;
}

// Writes value only when the key was read; on false the caller's number is untouched.
bool CClientOptions::ReadInt(const char* section, const char* key, int& value) const {
    CQelString text;
    if (!ReadKey(section, key, text)) {
        return false;
    }
    value = QelParseInt(text.CStr());
    return true;
}

void CClientOptions::LoadGameOptions() {
    for (const LoadKey& entry : kGameKeys) {
        int value = 0;
        // An absent key skips apply altogether, so the setter behind it does not run and the
        // default from SetDefaultOptions stays.
        if (ReadInt(entry.section, entry.key, value)) {
            entry.apply(*this, value);
        }
    }
}

void CClientOptions::LoadGraphicsAndSoundOptions() {
    for (const LoadKey& entry : kGraphicsKeys) {
        int value = 0;
        if (ReadInt(entry.section, entry.key, value)) {
            entry.apply(*this, value);
        }
    }
    // Runs even if the file has no volume keys, so that the default volumes reach the sound system
    // as well.
    ApplySoundOptions();
}

void CClientOptions::LoadMoviesAndCheats() {
    for (int byte = 0; byte < kNumMovieBytes; ++byte) {
        int value = 0;
        // The temporary key text lives until ReadInt returns, which is long enough for its
        // pointer. SaveOptions collects its entries first and so must keep the key texts in an
        // array.
        if (ReadInt(kMovies, MovieKey(byte).CStr(), value)) {
            m_aMoviesShown[byte] = static_cast<uint8_t>(value);
        }
    }
    // Cleared here again so that this step does not depend on an earlier reset: without the key in
    // the file, cheats are off after it. SaveOptions does not write this key.
    m_bCheatsEnabled = 0;
    int cheats = 0;
    if (ReadInt(kGame, "EnableCheats", cheats)) {
        m_bCheatsEnabled = cheats;
    }
}

void CClientOptions::LoadLateGameOptions() {
    float* const floats[] = {&m_fCameraKeyboardDPS, &m_fCameraKeyboardAcceleration, &m_fCameraKeyboardDeceleration};
    // Pairs with the array above by position; a new camera value needs an entry in both and a
    // higher loop limit.
    const char* const floatKeys[] = {"Keyboard Camera DPS", "Keyboard Camera Acceleration",
                                     "Keyboard Camera Deceleration"};
    for (int i = 0; i < 3; ++i) {
        CQelString text;
        if (ReadKey(kGame, floatKeys[i], text)) {
            *floats[i] = QelParseFloat(text.CStr());
        }
    }
    for (const LoadKey& entry : kLateGameKeys) {
        int value = 0;
        if (ReadInt(entry.section, entry.key, value)) {
            entry.apply(*this, value);
        }
    }
}

// The argument is ignored and the result is 1 even if nothing could be read.
int CClientOptions::LoadOptions(int) {
    // Has to come first: the steps after it touch only what the file contains, so a later reset
    // would wipe out the loaded values.
    SetDefaultOptions();
    LoadGameOptions();
    LoadGraphicsAndSoundOptions();
    LoadMoviesAndCheats();
    LoadLateGameOptions();
    // Comes last because it combines the final shadow and soft shadow values, which the setters
    // handled one at a time.
    ApplyRendererSwitches();
    return 1;
}

// The defaults set the shadow and grass values without reaching the
// renderer, and a settings file may lack their keys: the renderer takes
// what the options screens will show. Soft shadows only go with shadows.
void CClientOptions::ApplyRendererSwitches() {
    // With shadows 0 and soft shadows 1, shadows are just disabled. The stored 1 remains and is
    // saved, so the player's choice survives.
    if (m_nShadows == 0) {
        OzmDisableShadows();
    } else if (m_nSoftShadows != 0) {
        OzmEnableSoftShadows();
    } else {
        OzmEnableShadows();
        OzmDisableSoftShadows();
    }
    m_nGrass != 0 ? OzmEnableGrass() : OzmDisableGrass();
}

int CClientOptions::SaveOptions() {
    // Without an ini writer nothing is saved, yet the result is still 1, so callers cannot tell
    // from it whether a file was written.
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr) {
        return 1;
    }
    // Collected once before the table is walked, so all rows are written from the same state of
    // the server.
    const SaveSources sources = CollectSaveSources(*this);
    std::vector<CQelIniEntry> entries;
    // The 4 stands for the three camera values and the tooltip flag appended after the tables.
    entries.reserve(sizeof kSaveKeys / sizeof kSaveKeys[0] + kNumMovieBytes + 4);
    for (const SaveKey& key : kSaveKeys) {
        entries.push_back(CQelIniEntry{key.section, key.key, IntText(key.value(*this, sources))});
    }
    // The movie keys point into texts that live until the write is done.
    CQelString movieKeys[kNumMovieBytes];
    for (int byte = 0; byte < kNumMovieBytes; ++byte) {
        movieKeys[byte] = MovieKey(byte);
        entries.push_back(CQelIniEntry{kMovies, movieKeys[byte].CStr(), IntText(m_aMoviesShown[byte])});
    }
    entries.push_back(CQelIniEntry{kGame, "Keyboard Camera DPS", FloatText(m_fCameraKeyboardDPS)});
    entries.push_back(CQelIniEntry{kGame, "Keyboard Camera Acceleration", FloatText(m_fCameraKeyboardAcceleration)});
    entries.push_back(CQelIniEntry{kGame, "Keyboard Camera Deceleration", FloatText(m_fCameraKeyboardDeceleration)});
    entries.push_back(CQelIniEntry{kGame, "Enable Tooltips", IntText(GetFeedbackFlag(FEEDBACK_TOOLTIPS))});
    // The entries go out in a single call, so they must all have been added by this point.
    g_pQelBase->m_pcIni->WriteIniEntries(CQelString(kSettingsFile), entries.data(),
                                         static_cast<int>(entries.size()));
    return 1;
}
