#pragma once
// What the client creature asks of the parts of the program around it: the
// client application (its timers, options, capture file, party and sound
// sets) and the in-process world server (the server creature's state, its
// walk queries and the writes a player-driven step makes). The client
// application installs the client half when it starts its object services,
// the server link installs the server half (InstallClientObjectServerLink).
// A call left null acts as absent, with the neutral answer beside it. Game
// thread only.
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CQVCCreature;
class CQVSCreature;
class CQVSObject;
class CWorldTimer;

struct CQVCCreatureServices {
    // ---- Client application ----
    // The timer that runs for the object (the pause may hold others); null:
    // the client world timer of the object services.
    CWorldTimer* (*GetActiveTimer)(uint64_t id) = nullptr;
    // The game is paused by combat; 0.
    int (*GetPausedByCombat)() = nullptr;
    // Events are being captured; 0. WriteCaptureLine appends the text to
    // the capture file; nothing.
    int (*GetCaptureEvents)() = nullptr;
    void (*WriteCaptureLine)(const char* line) = nullptr;
    // The options' creature-wind setting: 0 none, 1 the player's creature,
    // 2 every creature; 1.
    int (*GetCreatureWindMode)() = nullptr;
    // The in-game GUI runs a conversation with the creature; 0.
    int (*IsInDialogWith)(CQVCCreature* creature) = nullptr;
    // The in-game GUI's shot camera is active; 0.
    int (*IsShotCameraActive)() = nullptr;
    // Milliseconds of the low-resolution clock; 0.
    uint32_t (*GetLowResolutionTimer)() = nullptr;
    // The client forgets the creature wherever it caches it; nothing.
    void (*ClearCachedCreatures)(CQVCCreature* creature) = nullptr;
    // The client party: a member joins or leaves, the leader is reset
    // (-3), the leader's step enters the follow trail; nothing.
    void (*PartyAddCharacter)(uint64_t id) = nullptr;
    void (*PartyRemoveCharacter)(uint64_t id) = nullptr;
    void (*PartySetLeader)(int slot) = nullptr;
    void (*PartyProcessPoint)(const Vector& point, float yaw, float radius) = nullptr;
    // The player's orders to the server through the client's message
    // object; each 0 and nothing sent without one.
    int (*SendUseSkill)(uint8_t skill, uint8_t subSkill, uint64_t target, const Vector& position) = nullptr;
    int (*SendUseItem)(uint64_t item, uint8_t property, uint8_t subProperty, uint64_t target,
                       const Vector& position) = nullptr;
    int (*SendGiveItem)(uint64_t giver, uint64_t item, uint64_t receiver, int32_t count) = nullptr;
    int (*SendAttack)(uint64_t target, uint16_t feat) = nullptr;
    int (*SendCastSpell)(uint32_t power, uint8_t classIndex, uint8_t metaMagic, uint8_t third, int flag,
                         const Vector& position, uint64_t target) = nullptr;
    // The sound set's resource of a row of the client's sound-set list;
    // empty.
    CResRef (*GetSoundSetResRef)(uint16_t index) = nullptr;
    // The options' camera mode (5 free look); 0.
    int (*GetCameraMode)() = nullptr;
    // The options' frame-buffer effects switch; 0.
    int (*GetFrameBufferOption)() = nullptr;
    // The player gives movement input; 0.
    int (*GetPlayerMovementInput)() = nullptr;
    // Switches the client's input class (the play class 0 when free look
    // ends); nothing.
    void (*SetInputClass)(int inputClass, int flag) = nullptr;
    // The client party: the creature's slot (0 the leader, -1 none); the
    // party's player character (0x7F000000 none); the follow record of a
    // slot, 1 with its speed and facing (0 without one).
    int (*GetPartyIndex)(uint64_t id) = nullptr;
    uint64_t (*GetPartyPlayerCharacter)() = nullptr;
    int (*GetFollowRecord)(int index, float* speed, Vector* facing) = nullptr;

    // ---- World server (each takes the creature's server object) ----
    // The server object as a server creature; null.
    CQVSCreature* (*AsServerCreature)(CQVSObject* object) = nullptr;
    // Helpless (IsDebilitated); 0.
    int (*IsDebilitated)(CQVSObject* creature) = nullptr;
    // Helpless or deep in meditation (IsDebilitated with the meditation
    // stance); 0.
    int (*IsDebilitatedOrMeditating)(CQVSObject* creature) = nullptr;
    // Effect n of the list, sorted by type: 1 with its type and integer 0;
    // 0 past the end.
    int (*GetEffect)(CQVSObject* creature, int index, int* type, int* value) = nullptr;
    // Below the injured share of its hit points; 0.
    int (*IsInjured)(CQVSObject* creature) = nullptr;
    // The AI state word; 0.
    uint32_t (*GetAIState)(CQVSObject* creature) = nullptr;
    // The current action follows the party leader; 0.
    int (*IsFollowingLeader)(CQVSObject* creature) = nullptr;
    // 1 when the creature fights and faces its target (in combat, no action
    // of type 1 queued, an attack target of reputation below 11 or a second
    // target of at most 10), with the server orientation; 0.
    int (*GetCombatFacing)(CQVSObject* creature, Vector* orientation) = nullptr;
    void (*SetServerOrientation)(CQVSObject* creature, const Vector& orientation) = nullptr;
    // The personal radius of the path-search state, whose blocking object
    // is cleared for the step; 0.5.
    float (*BeginPlayerStep)(CQVSObject* creature) = nullptr;
    // The blocking creature (server or client id) exists on the server and
    // was pushed out of the segment: 1; 0.
    int (*BumpFriends)(CQVSObject* creature, uint64_t blocker, const Vector& from, const Vector& to) = nullptr;
    // The creature fits at the point; 1.
    int (*TestSafeLocationPoint)(CQVSObject* creature, const Vector& point) = nullptr;
    // 1 with a free point near the given one; 0 and out unchanged.
    int (*ComputeSafeLocation)(CQVSObject* creature, const Vector& point, float radius, Vector* out) = nullptr;
    // The walkmesh height at the point of the area named; 0.
    float (*ComputeHeight)(const CQelString& area, const Vector& point) = nullptr;
    // The walkmesh normal under the point in the current area; up.
    Vector (*GetNormalOfPoint)(const Vector& point) = nullptr;
    // Triggers and area-of-effect objects see the move; nothing.
    void (*UpdateSubareasOnMoveTo)(CQVSObject* creature, const Vector& from, const Vector& to) = nullptr;
    // The player creature's server position and orientation; nothing.
    void (*UpDatePlayerPosition)(uint64_t clientId, const Vector& position, const Vector& orientation) = nullptr;
    // The movement rate factor; 1.
    float (*GetMovementRateFactor)(CQVSObject* creature) = nullptr;
    // The tag; empty.
    CQelString (*GetTag)(CQVSObject* creature) = nullptr;
    // The appearance row and a disguise as another row; 0xFFFF, nothing.
    uint16_t (*GetAppearanceRow)(CQVSObject* creature) = nullptr;
    void (*Disguise)(CQVSObject* creature, int row) = nullptr;
    // Alive with an inventory: the items in both hands are powered on;
    // nothing.
    void (*PowerWieldedItems)(CQVSObject* creature) = nullptr;
    // The segment against the walkmeshes of the current server area's
    // rooms: 1 with the nearest hit point; 0.
    int (*CheckRooms)(const Vector& start, const Vector& end, Vector* hit) = nullptr;
    // The server item is a Glowblade; 0.
    int (*IsGlowblade)(CQVSObject* item) = nullptr;
    // The creature's statistics have the feat; 0.
    int (*HasFeat)(CQVSObject* creature, uint16_t feat) = nullptr;
    // 1 with the creature's hologram and will-not-render values and its
    // maximum psi points; 0.
    int (*GetModelState)(CQVSObject* creature, int* hologram, int* willNotRender, int* maxPsi) = nullptr;
    // The server has actions pending for the creature; 0.
    int (*IsActionsPending)(CQVSObject* creature) = nullptr;
    // The server creature's quick-walk state: 0 while a walk it moves
    // itself frame by frame runs; -1 (none).
    int (*GetWalkState)(CQVSObject* creature) = nullptr;
    // The client twin of the creature's party puppet; null.
    CQVCCreature* (*GetPuppetCreature)(CQVSObject* creature) = nullptr;

};

extern CQVCCreatureServices g_cQVCCreatureServices;

// Gives the wrappers the client items' models, owners and base items
// through the client object table (g_cQVCAnimItems).
void InstallClientItemAnimCalls();
