#pragma once
// Every user option of the client: gameplay, feedback, auto-pause, graphics,
// sound, mouse and keyboard-camera settings, the movies seen and a handful
// of fixed presentation switches. The client application owns one; both
// halves of the game read it. The options are loaded from and saved to the
// settings file; setting an option through its setter also applies it to
// the renderer, the sound engine, the GUI or the server. Game thread only.
#include <cstdint>

#include "CQelString.h"

class CClientQelApp;
class CResRef;
struct CQelIniEntry;

class CClientOptions {
public:
    // The settings file.
    static constexpr const char* kSettingsFile = "{kApplicationSupportFolderType}\\qvmirel2.ini";
    static const int kNumMovieBytes = 11;
    static const int kNumMovieFlags = kNumMovieBytes * 8;

    // General flags (bits of m_nGeneralFlags).
    enum {
        GENERAL_HARDWARE_MOUSE = 1 << 1,
        GENERAL_CAMERA_BUMP = 1 << 2,
        GENERAL_FULL_SCREEN = 1 << 3,
        GENERAL_GUI_TIMING = 1 << 4,
        GENERAL_NO_LOW_QUALITY_EFFECTS = 1 << 7,
    };
    // Gameplay flags (bit numbers of m_nGameplayFlags).
    enum {
        GAMEPLAY_AUTO_LEVEL_UP_NPCS = 0,
        GAMEPLAY_MOUSE_LOOK = 1,
        GAMEPLAY_AUTOSAVE = 2,
        GAMEPLAY_REVERSE_MINIGAME_Y = 3,
        GAMEPLAY_REVERSE_INGAME_Y = 4,
        GAMEPLAY_COMBAT_MOVEMENT = 5,
    };
    // Feedback and auto-pause flags (bit numbers of m_nFeedbackFlags).
    enum {
        FEEDBACK_HIDE_UNEQUIPPABLE = 0,
        FEEDBACK_TUTORIAL_POPUPS = 1,
        FEEDBACK_SUBTITLES = 2,
        FEEDBACK_MINI_MAP = 3,
        FEEDBACK_FLOATING_NUMBERS = 4,
        FEEDBACK_STATUS_SUMMARY = 5,
        FEEDBACK_SMALL_FONTS = 8,
        FEEDBACK_HIDE_INGAME_GUI = 9,
        FEEDBACK_TOOLTIPS = 10,
        AUTOPAUSE_END_OF_COMBAT_ROUND = 11,
        AUTOPAUSE_ENEMY_SIGHTED = 12,
        AUTOPAUSE_MINE_SIGHTED = 13,
        AUTOPAUSE_PARTY_KILLED = 14,
        AUTOPAUSE_ACTION_MENU = 15,
        AUTOPAUSE_NEW_TARGET_SELECTED = 16,
    };

    // The GPU quality level the graphics defaults start from (0 is a
    // low-end device); the shell sets it once the card is known.
    static int s_nGpuQualityLevel;

    // owner: the client application that owns the options, or null.
    explicit CClientOptions(CClientQelApp* owner = nullptr);
    ~CClientOptions();
    CClientOptions(const CClientOptions&) = delete;
    CClientOptions& operator=(const CClientOptions&) = delete;

    void SetDefaultOptions();
    void SetDefaultGameplayOptions();
    void SetDefaultFeedbackOptions();
    void SetDefaultAutopauseOptions();
    void SetDefaultGraphicsOptions();
    void SetDefaultAdvancedGraphicsOptions();
    void SetDefaultSoundOptions();
    void SetDefaultMouseOptions();
    void SetDefaultAdvancedSoundOptions();

    // Flags.
    int GetGeneralFlag(int mask) const { return (m_nGeneralFlags & mask) != 0; }
    void SetGeneralFlag(int mask, int on);
    int GetGameplayFlag(int bit) const { return (m_nGameplayFlags >> bit) & 1; }
    void SetGameplayFlag(int bit, int on);
    int GetFeedbackFlag(int bit) const { return static_cast<int>((m_nFeedbackFlags >> bit) & 1u); }
    void SetFeedbackFlag(int bit, int on);

    // Setters that apply the option.
    void SetCameraMode(uint8_t mode);
    void SetFullScreenEnabled(int on);
    void SetAutoLevelUpNPCs(int on);
    void SetUseSmallFonts(int on);
    void SetShadows(unsigned value);
    // Gives the renderer the shadow, soft-shadow and grass values held here.
    void ApplyRendererSwitches();
    void SetSoftShadows(unsigned value);
    void SetGrass(int value);
    void SetTexQual(uint8_t quality);
    void SetAntiAlias(uint8_t mode);
    void SetAnisotropy(unsigned level);
    void SetVSync(unsigned on);
    void SetFrameBuffer(unsigned on);
    void SetEnableHardwareMouseCursor(int on);
    // Music, voice-over and effects volumes to the sound engine, when it exists.
    void ApplySoundOptions();

    // Readers. Brightness, sensitivity and volumes count as at most 100.
    float GetGammaSetting() const;
    float GetMouseSenSetting() const;
    float GetCameraKeyboardDPS() const { return m_fCameraKeyboardDPS; }
    float GetCameraKeyboardAcceleration() const { return m_fCameraKeyboardAcceleration; }
    float GetCameraKeyboardDeceleration() const { return m_fCameraKeyboardDeceleration; }
    // The movie volume as a share, 0 to 1.
    float GetMovieVolume() const;

    // Non-zero when the movie has been seen; an empty name counts as seen.
    int GetMovieShown(const CResRef& name) const;
    int GetMovieShown(const CQelString& name) const;
    // Sets or clears the movie's flag and saves; a name the movies table
    // does not know changes nothing.
    void SetMovieShown(const CQelString& name, int shown);

    // 1. Reads every option present in the settings file over the defaults
    // and applies them.
    int LoadOptions(int fromMainMenu);
    // 1. Writes every option to the settings file in one rewrite.
    int SaveOptions();

    CClientQelApp* m_pOwner;

    uint8_t m_nGeneralFlags;
    uint8_t m_nDifficultyLevel;
    uint8_t m_nGameplayFlags;
    float m_fToolTipDelay;
    int32_t m_nMouseTeleportingToButtons;
    uint8_t m_nCurVornLord;
    // Games completed; the client adds 1 at each completion.
    uint8_t m_nGameCompleted;
    uint8_t m_nPCGender;
    uint16_t m_nPCAppearanceType;
    uint8_t m_nPCBodyVariation;
    uint8_t m_nPCTextureVariation;
    // 24 bits.
    uint32_t m_nFeedbackFlags;
    // 0 to 100.
    uint8_t m_nBrightness;
    float m_fGammaFullBrightness;
    float m_fGammaZeroBrightness;
    int32_t m_nShadows;
    int32_t m_nSoftShadows;
    int32_t m_nGrass;
    int32_t m_nFrameBuffer;
    int32_t m_nAnisotropy;
    // The texture pack row.
    uint8_t m_nTexQual;
    int32_t m_nVSync;
    uint8_t m_nAntiAlias;
    // 0 to 100 each.
    uint8_t m_nMusicVolume;
    uint8_t m_nVoiceOverVolume;
    uint8_t m_nSoundEffectsVolume;
    uint8_t m_nMovieVolume;
    // Environment-effect level, set when the sound engine starts.
    uint8_t m_nEAXLevel;
    int32_t m_bForceSoftware;
    // 0 to 100.
    uint8_t m_nMouseSensitivity;
    // Non-zero when the left and right mouse buttons are swapped.
    int32_t m_bReverseMouseButtons;
    uint8_t m_nEnableScreenShot;
    // Flag n is bit n % 8 of byte n / 8; n is the movie's row of the movies table.
    uint8_t m_aMoviesShown[kNumMovieBytes];
    // Fixed presentation switches: only the constructor writes them.
    // Scene fade: 1 disables and 2 forces object fading.
    int8_t m_nSceneFadeMode;
    // 0 blob shadows only, 1 a real shadow for the player's creature, 2 for every creature.
    int8_t m_nCreatureShadowMode;
    uint8_t m_nCameraMode;
    uint8_t m_nLastCameraMode;
    // 1 only the player's creature sways in the wind, 2 every faded-in creature.
    int8_t m_nCreatureWindMode;
    // 2 full; below 2 the low-violence effects, 0 also the low-gore models.
    uint8_t m_nGoreLevel;
    // Area ambient sound takes its low two bits.
    int8_t m_nAmbientSoundMode;
    // 2 normal, 1 small.
    int8_t m_nFontSize;
    int32_t m_bTurbo;
    int32_t m_bInfiniteUses;
    int32_t m_bCheatsEnabled;
    float m_fCameraKeyboardDPS;
    float m_fCameraKeyboardAcceleration;
    float m_fCameraKeyboardDeceleration;

private:
    // The value of a key of the settings file when present.
    bool ReadKey(const char* section, const char* key, CQelString& value) const;
    bool ReadInt(const char* section, const char* key, int& value) const;
    void LoadGameOptions();
    void LoadGraphicsAndSoundOptions();
    void LoadMoviesAndCheats();
    void LoadLateGameOptions();
    // The movies table's row of a movie name; -1 when it has none.
    static int FindMovieRow(const CQelString& name);
};
