#pragma once
// What the world server asks of the parts of the program around it that it
// cannot link: the application shell (the application manager and its
// stall-event record, achievements, mods), the client application with its
// party and in-game GUI, and the creature state that the creature subsystem
// keeps. The shell and the client install the calls when they start; the
// server reads them at the moment of use, except the twin sync handlers,
// which it hands to its AI master when it starts its services. A call left
// null acts as absent, with the neutral answer given beside it. Game thread
// only.
#include <cstdint>

#include "CQelLinkedList.h"
#include "Vector.h"

class CQVCObject;
class Quaternion;
class CQVReentrantServerStats;
class CQVSCreature;
class CQVSObject;
class CServerFollowTrail;
struct CServerFollowSlot;

// One slot of the client party as the server sees it.
struct CServerPartySlot {
    // 0 when the slot has no client creature (the slot is then skipped).
    int32_t m_bHasClientCreature = 0;
    // The client creature's server twin; null when it has none.
    CQVSCreature* m_pServerCreature = nullptr;
    // The client creature's position and orientation.
    Vector m_vPosition{0.0f, 0.0f, 0.0f};
    Vector m_vOrientation{1.0f, 0.0f, 0.0f};
    // The position the client party keeps for the slot.
    Vector m_vPartyPosition{0.0f, 0.0f, 0.0f};
    // The client creature's current speed in metres a second.
    float m_fSpeed = 0.0f;
};

struct CServerQelAppServices {
    // Application shell.
    // The application manager's stall-event record; null: no stall event ever runs.
    CQVReentrantServerStats* (*GetReentrantServerStats)() = nullptr;
    // Asks the application manager to destroy the server. It is called as the
    // very last thing of a server frame and may delete the server at once.
    void (*DestroyServer)() = nullptr;
    // The application manager's id (its creation tick count); 0.
    uint32_t (*GetApplicationId)() = nullptr;
    // Empties the server side's object-table manager; nothing.
    void (*ClearServerObjectTables)() = nullptr;
    // Per-load achievement tracking is reset; nothing.
    void (*ResetAchievementsOnLoad)() = nullptr;
    // 1 when mods are in use; 0.
    int (*IsGameModded)() = nullptr;
    // Unlocks the numbered platform achievement; nothing.
    void (*UnlockAchievement)(int id) = nullptr;

    // Client application.
    int (*GetGameOver)() = nullptr;               // 0
    // The difficulty the rules use: the client options' "Difficulty Level";
    // null: the server information's start value.
    int (*GetDifficultyLevel)() = nullptr;
    int (*GetAreaNotReadyToDisplay)() = nullptr;  // 0
    int (*GetModalPanelCount)() = nullptr;        // 0
    void (*RunDeathSequence)() = nullptr;         // nothing
    // Number of client party slots; 0 (no client party).
    int (*GetPartySlotCount)() = nullptr;
    // Fills out for slot 0 .. count - 1; 0 when the slot cannot be read.
    int (*GetPartySlot)(int slot, CServerPartySlot* out) = nullptr;
    // The client party's follow data (CServerPartyFollow.h): a slot's
    // record and the leader's trail; null (no following).
    CServerFollowSlot* (*GetFollowSlot)(int slot) = nullptr;
    CServerFollowTrail* (*GetFollowTrail)() = nullptr;
    // The party recomputes every slot's follow target point; nothing.
    void (*RecalculateFollowPoint)() = nullptr;
    // The client party's formation anchor and its orientation; 0 when the
    // party keeps none (followers then form up around whom they follow).
    int (*GetFormationAnchor)(Vector* position, Quaternion* orientation) = nullptr;
    // How far the party lets its followers lag before they close up, in
    // metres; 5.0.
    float (*GetFollowRange)() = nullptr;
    // The language the client shows texts in; 0.
    int (*GetClientLanguage)() = nullptr;
    // The in-game GUI's second dialog flag (a conversation is being set up); 0.
    int (*GetSecondDialogFlag)() = nullptr;
    // The party index of the member whose in-game menus the client shows
    // instead of the player's own creature; -1 (the own creature, also
    // without an in-game GUI).
    int (*GetTopMenuOverrideCharacter)() = nullptr;
    // The in-game GUI's controller-pause state (main input device lost); 0.
    int (*GetControllerPauseState)() = nullptr;
    // Sets the in-game GUI's fade-until-script flag, which holds the screen's
    // fade as it is until a fade-in or a module move clears it; nothing.
    void (*SetFadeUntilScript)() = nullptr;
    // Clears the in-game GUI's fade-until-script flag; nothing.
    void (*ClearFadeUntilScript)() = nullptr;
    // The in-game GUI records a status event (2 plot experience, 4 an
    // alignment shift, 9 and 10 influence gained and lost); nothing.
    void (*UpdateStatus)(uint8_t code, int value) = nullptr;
    // The number of the sub-screen the in-game GUI shows; -1 (none).
    int (*GetSubScreenID)() = nullptr;
    // The client options' automatic companion level-up switch; 0.
    int (*GetAutoLevelUpNPCs)() = nullptr;
    // The client party hears that the party table's follow state changed;
    // nothing (the client party has no follow-state reaction yet).
    void (*PartyFollowStateChanged)() = nullptr;
    // The client mirrors a change of the server's pause bits (1 time stop,
    // 2 pause); list holds the client ids of the objects that keep moving
    // (null for none) and passes to the client; nothing (the list is freed).
    void (*SetClientPauseState)(uint8_t bits, int on, CQelLinkedList<uint64_t>* list) = nullptr;
    // Ends the module-entry presentation: a fade-in after the running
    // conversation or at once, dialog sending allowed, key binding ended,
    // unpauseable state cleared, area sounds started; nothing.
    void (*EndModuleEntryPresentation)() = nullptr;
    // The client twins' sync handlers; null leaves the AI pass's dirty bits set.
    void (*ClientServerSyncHandler_Animation)(CQVCObject* twin, int32_t animation, float speed) = nullptr;
    void (*ClientServerSyncHandler_Position)(CQVCObject* twin, const Vector& position, int32_t animation,
                                             float walkSpeedFactor) = nullptr;
    void (*ClientServerSyncHandler_Orientation)(CQVCObject* twin, const Vector& orientation) = nullptr;

    // Creature state.
    int (*GetIsInParty)(CQVSCreature* creature) = nullptr;         // 0
    int (*GetCurrentHitPoints)(CQVSCreature* creature) = nullptr;  // 1 (alive)
    int (*IsPartyVisible)(CQVSCreature* creature) = nullptr;       // 0
    // The statistics' faction id; 0 (and no faction is found).
    int (*GetCreatureFaction)(CQVSCreature* creature, int32_t* faction) = nullptr;
    // The area the object is in; 0x7F000000.
    uint64_t (*GetAreaId)(CQVSObject* object) = nullptr;
    // The area a creature is on its way into; 0x7F000000.
    uint64_t (*GetPendingAreaId)(CQVSCreature* creature) = nullptr;
    // Moves the object and keeps its area's object list in order; nothing.
    void (*SetPosition)(CQVSObject* object, const Vector& position, int a, int b, int c) = nullptr;
    // An instantaneous resurrection effect, then the raiseable flag; nothing.
    void (*Resurrect)(CQVSCreature* creature) = nullptr;
};

extern CServerQelAppServices g_cServerQelAppServices;
