#pragma once
// What the HUD asks of the client while it updates and draws: the party
// members' numbers and states, the player creature's switches, the pause,
// the client's strings and options, and where objects are on screen. The
// client installs the table at its service start
// (CClientQelAppInternal::InstallMainInterfaceServices); a null field
// answers a neutral value (no member, no player, nothing paused). Game
// thread only.
#include <cstdint>

#include "CQVGuiInterfaceAction.h"
#include "CQelArrayList.h"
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

// An object as the target indicator and the hover reticle see it.
struct CQVGuiHudObjectView {
    // Object type: 5 creature, 7 trigger, 9 placeable, 10 door.
    int32_t m_nType = 0;
    // Reticle point (GUI pixels) and where it lies: 0 none, 1 in front of
    // the camera, 2 behind it.
    int32_t m_nReticleKind = 0;
    float m_fReticleX = 0.0f;
    float m_fReticleY = 0.0f;
    // The point the target menu floats over (a creature's menu point, else
    // the reticle point), with its kind.
    int32_t m_nMenuKind = 0;
    float m_fMenuX = 0.0f;
    float m_fMenuY = 0.0f;
    // Squared distance to the player character.
    float m_fDistanceSq = 0.0f;
    // The object reports itself hostile.
    int32_t m_bHostile = 0;
    // A door's or placeable's two hostility flags are both set.
    int32_t m_bHostilityFlags = 0;
    // A placeable's server object's reputation towards the player's.
    int32_t m_nReputation = 0;
    int32_t m_bPoisoned = 0;
};

// The target menu's name line: the feedback name (used when its flag is
// set), the object's name (with the empty-container mark of a placeable)
// and the health of its server object.
struct CQVGuiHudTargetInfo {
    int32_t m_bFeedback = 0;
    CQelString m_sFeedback;
    CQelString m_sName;
    int32_t m_bHasServerObject = 0;
    int32_t m_nCurrentHitPoints = 0;
    int32_t m_nMaxHitPoints = 0;
};

// The player's queued actions: the action nodes of its server creature and
// its combat round, copied without allocation.
struct CQVGuiHudQueue {
    static constexpr int kMaxNodes = 16;
    static constexpr int kMaxRoundActions = 16;
    struct Round {
        int32_t m_nType = 0;
        int32_t m_nPower = 0;
        uint64_t m_oidItem = 0x7F000000;
        int32_t m_nFeat = 0;
    };
    struct Node {
        int32_t m_nType = 0;
        // Node 15: the power; node 46: the item.
        int32_t m_nPower = 0;
        uint64_t m_oidItem = 0x7F000000;
    };
    int32_t m_bBusy = 0;
    int32_t m_bHasCurrent = 0;
    Round m_cCurrent;
    int32_t m_nRoundActions = 0;
    Round m_aRoundActions[kMaxRoundActions];
    int32_t m_nNodes = 0;
    Node m_aNodes[kMaxNodes];
    int32_t m_bTotalDefense = 0;
};

// The minimap's view of the current area's map.
struct CQVGuiHudMap {
    // The client option shows the minimap (bit 0x8).
    int32_t m_bOptionShown = 1;
    // The party table hides the map.
    int32_t m_bHidden = 0;
    // The area map exists and holds map data.
    int32_t m_bHasData = 0;
    float m_fZoom = 1.0f;
    // The party leader's map location (on the 588 x 294 authored map); 0
    // when unknown.
    int32_t m_bHasLeader = 0;
    float m_fLeaderX = 0.0f;
    float m_fLeaderY = 0.0f;
    // The arrow's rotation for the camera's forward direction (degrees).
    float m_fArrowRotation = 0.0f;
    // The module's resource name ("lbl_map<name>").
    const char* m_szModule = "";
    // Explored bits, one per grid point, row by row ((W + 1) per row), in
    // 32-bit words lowest bit first; null without data.
    const uint32_t* m_pExplored = nullptr;
    int32_t m_nWords = 0;
    int32_t m_nGridWidth = 0;
    int32_t m_nGridHeight = 0;
};

// The values RevertActionBarStates restores: -1 where none.
struct CQVGuiHudRemembered {
    int32_t m_nImplant = -1;
    int32_t m_nAIState = -1;
    int32_t m_nLastColumn = -1;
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
    // 0 when the client has no such object (or no player character).
    int (*GetObjectView)(uint64_t object, CQVGuiHudObjectView* out) = nullptr;
    // The client is changing targets.
    int (*GetTargetChanging)() = nullptr;
    // The mouse camera-rotate toggle is on (the inverting option applied).
    int (*GetCameraRotating)() = nullptr;

    // ---- Action bar and target menu ----
    // The player's server creature is missing, dead, or a party member
    // without hit points.
    int (*GetActionsDisabled)() = nullptr;
    void (*GetPersonalActions)(int column, CQelArrayList<CQVGuiInterfaceAction>& list) = nullptr;
    // -1 none, 0 door or usable placeable, 1 trigger, 2 creature or other
    // placeable, 3 hostile creature.
    int (*GetTargetKind)(uint64_t target) = nullptr;
    void (*GetTargetActions)(uint64_t target, int column, CQelArrayList<CQVGuiInterfaceAction>& list) = nullptr;
    // 0 without a target object; fills the name line's inputs.
    int (*GetTargetInfo)(uint64_t target, CQVGuiHudTargetInfo* out) = nullptr;
    // Talk-table tokens expanded with the player character as speaker.
    CQelString (*ExpandTokens)(const CQelString& text) = nullptr;
    // The entry's target object exists as a client object and there is a
    // player character.
    int (*HasActionTarget)(uint64_t target) = nullptr;
    // Runs the entry's handler on its target with its id and the player
    // character.
    void (*RunAction)(const CQVGuiInterfaceAction& entry) = nullptr;
    // The player character's combat mode, and switching it on.
    int (*GetPlayerCombatMode)() = nullptr;
    void (*SetPlayerCombatMode)(int on) = nullptr;
    // The player character's queued combat actions go.
    void (*ClearQueuedCombatActions)() = nullptr;
    // The player's server creature clears all its actions.
    void (*ServerClearAllActions)(int flag) = nullptr;
    // The client's shift-action state.
    int (*GetShiftActionState)() = nullptr;
    // The client option that pauses on the action menu (bit 0x8000), and
    // the client's auto-pause with a reason.
    int (*GetPauseOnActionMenu)() = nullptr;
    void (*AutoPause)(int reason) = nullptr;
    // What RevertActionBarStates restores; 0 without a server creature.
    int (*GetRemembered)(CQVGuiHudRemembered* out) = nullptr;
    // The client handles an input event (239: the controller's default
    // action).
    void (*HandleClientInput)(int event) = nullptr;
    // The number of actions of the player's combat round; removing its last
    // one; and cancelling everything (the last action goes, combat modes
    // off, all actions cleared).
    int (*GetRoundActionCount)() = nullptr;
    void (*RemoveLastRoundAction)() = nullptr;
    void (*CancelAllActions)() = nullptr;

    // ---- Action queue and minimap ----
    // 0 without a player server creature.
    int (*GetActionQueue)(CQVGuiHudQueue* out) = nullptr;
    // Icons of a power, an item and a feat; an empty name when missing.
    CResRef (*GetPowerIcon)(int power) = nullptr;
    CResRef (*GetItemIcon)(uint64_t item) = nullptr;
    CResRef (*GetFeatIcon)(int feat) = nullptr;
    // The resource names a texture that exists.
    int (*TextureExists)(const CResRef& name) = nullptr;
    // 0 without an area map.
    int (*GetMap)(CQVGuiHudMap* out) = nullptr;
};

// Set while the HUD performs a column for the controller's accept.
extern int g_initiatedByController;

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
