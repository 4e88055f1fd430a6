#pragma once
// What the HUD asks of the client while it updates and draws: the party
// members' numbers and states, the player creature's switches, the pause,
// the client's strings and options, and where objects are on screen. The
// client installs the table at its service start
// (CClientQelAppInternal::InstallMainInterfaceServices); a null field
// answers a neutral value (no member, no player, nothing paused). Game
// thread only.
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

// One party member as a portrait shows it, read fresh each frame.
struct CQVGuiHudMember {
    // The member has a client and a server creature.
    int32_t m_bPresent = 0;
    // Names from the client statistics; valid until the next call.
    const char* m_szFirstName = "";
    const char* m_szLastName = "";
    CResRef m_cPortrait;
    int32_t m_nCurrentHitPoints = 0;
    int32_t m_nMaxHitPoints = 0;
    int32_t m_bPoisoned = 0;
    int32_t m_nCurrentPsi = 0;
    int32_t m_nMaxPsi = 0;
    int32_t m_nLevel = 0;
    int32_t m_nExperienceToLevel = 0;
    // Dead, or in the party with no hit points left.
    int32_t m_bDisabled = 0;
    int32_t m_bCanLevelUp = 0;
    int32_t m_bIsPlayerCreature = 0;
    // The creature was made by the player ("PlayerCreated").
    int32_t m_bPlayerCreated = 0;
    // The client creature's level-up sound is still to be played.
    int32_t m_bLevelUpSound = 0;
    int32_t m_bDebilitated = 0;
    // Effect icons with a "good" entry that is set, and the others.
    int32_t m_nGoodEffects = 0;
    int32_t m_nBadEffects = 0;
};

// The player creature as the HUD's small buttons see it.
struct CQVGuiHudPlayer {
    int32_t m_bStealthCapable = 0;
    int32_t m_bStealthOn = 0;
    int32_t m_bCanSwapWeapons = 0;
};

// Where a floating text's object is: its reticle point (GUI pixels) and,
// for a creature with a model, its model's screen point (0 to 1 of the
// screen) and whether it lies in front of the camera.
struct CQVGuiHudAnchor {
    float m_fReticleX = 0.0f;
    float m_fReticleY = 0.0f;
    int32_t m_bHasModel = 0;
    int32_t m_bInFront = 0;
    float m_fScreenX = 0.0f;
    float m_fScreenY = 0.0f;
};

struct CQVGuiMainInterfaceServices {
    // ---- Party ----
    // The client party's member count (0 to 3).
    int (*GetPartyCount)() = nullptr;
    // Fills the member's record; 0 (record untouched) without the member.
    int (*GetMember)(int member, CQVGuiHudMember* out) = nullptr;
    // Levels the member's statistics up automatically, with floating text.
    void (*AutoLevelUp)(int member) = nullptr;
    void (*ClearLevelUpSound)(int member) = nullptr;
    // The client option: companions level up on their own.
    int (*GetAutoLevelCompanions)() = nullptr;
    // The client option that hides the screen bar.
    int (*GetHideScreenBar)() = nullptr;
    // The client controls the member (ChangeCharacter(member, 1)).
    void (*ChangeCharacter)(int member) = nullptr;
    // The party table's member count and solo flag.
    int (*GetPartyTableCount)() = nullptr;
    int (*GetSoloMode)() = nullptr;
    // The party table's party-item list holds items; the quest journal has
    // new entries.
    int (*HasPartyItems)() = nullptr;
    int (*HasNewJournalEntries)() = nullptr;

    // ---- The player ----
    // The player character's id; 0x7F000000 without one.
    uint64_t (*GetPlayerCharacterId)() = nullptr;
    // 0 without a player creature.
    int (*GetPlayer)(CQVGuiHudPlayer* out) = nullptr;
    void (*RunStealthAction)() = nullptr;
    void (*SwapWeapons)() = nullptr;
    // Combat mode off and the client actions cleared.
    void (*ClearPlayerActions)() = nullptr;
    // On the server creature: the last action of its combat round goes, or
    // all its actions when there was none.
    void (*RemoveLastCombatAction)() = nullptr;
    // The leader cannot give an item: debilitated, dead or out of hit points.
    int (*IsLeaderIncapacitated)() = nullptr;
    // The member's server creature can use the item (a client id).
    int (*CanMemberUseItem)(int member, uint64_t item) = nullptr;
    // Completes a party item use: the leader's PartyMenuUseItemSelect with
    // the item id (bit 30 set) and no creature; 0 without a leader.
    int (*UseItemOnChosenMember)(uint64_t item) = nullptr;

    // ---- Client state ----
    int (*GetAutoPaused)() = nullptr;
    int (*GetPausedByCombat)() = nullptr;
    // The client's combat mode (the action queue shows while it is on).
    int (*GetCombatMode)() = nullptr;
    // The pause button: flips the combat pause (reason 4) and clears an
    // auto-pause.
    void (*TogglePause)() = nullptr;
    // 1 when the tutorial window showed.
    int (*ShowTutorialWindow)(int window) = nullptr;
    void (*SetInputClass)(int inputClass, int flag) = nullptr;
    // The player's party member data takes the combat message.
    void (*ResetPartyCombatMessage)(uint64_t message) = nullptr;
    CQelString (*GetGUIString)(uint32_t id) = nullptr;
    // The mouse camera-rotate toggle.
    void (*EnableMouseCameraRotateToggle)(int on) = nullptr;

    // ---- Objects on screen ----
    // 0 when the client has no such object.
    int (*GetAnchor)(uint64_t object, CQVGuiHudAnchor* out) = nullptr;
};

extern CQVGuiMainInterfaceServices g_cQVGuiMainInterfaceServices;

// Layout extents may be anywhere in the int range: the HUD's own sums and
// differences of them are made wide and clamped back.
inline int HudClampInt(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}
// A float pixel value (a point from the renderer) as an int, clamped; 0 for
// NaN.
inline int HudFloatToInt(float v) {
    if (!(v == v))
        return 0;
    return v <= -2147483648.0f ? INT32_MIN : v >= 2147483647.0f ? INT32_MAX : static_cast<int>(v);
}

// 0 keeps the HUD from drawing its controls, the target menu, the floating
// texts and the effect stacks (it still updates them); 1 at start.
extern int g_bShowIndicator;
