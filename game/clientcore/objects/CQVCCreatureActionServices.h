#pragma once
// What the creature's action menus, their handlers and the creature's
// speech and preview ask of the parts of the program around them: the
// client application (HUD messages, combat mode, the attack tutorial timer,
// the client party) and the in-process world server (the server creature's
// statistics, items and story globals). The client application installs the
// client half when it starts its object services, the server link installs
// the server half (InstallClientObjectServerLink). A call left null acts as
// absent, with the neutral answer beside it. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class CQVCCreature;
class CQVParty;
class CQVSObject;

struct CQVCCreatureActionServices {
    // ---- Client application ----
    // Shows the talk-table string on the HUD for the seconds; nothing.
    void (*ShowHudMessage)(uint32_t stringRef, float seconds) = nullptr;
    // The client's target is changing; 0.
    int (*GetTargetChanging)() = nullptr;
    // The attack-mash tutorial timer (milliseconds); 0, and nothing kept.
    uint32_t (*GetAttackMashTimer)() = nullptr;
    void (*SetAttackMashTimer)(uint32_t ms) = nullptr;
    // The client's combat mode of the player's creature; nothing.
    void (*SetClientCombatMode)(int on) = nullptr;
    // The running action was started from a game controller; 0.
    int (*GetInitiatedByController)() = nullptr;
    // The text with its talk-table tokens expanded for the subject (client
    // id); the text as it is.
    CQelString (*ExpandTokens)(const CQelString& text, uint64_t subject) = nullptr;
    // Orders through the client's message object; 0 and nothing sent
    // without one.
    int (*SendSwitchWeapons)(uint64_t creature, int flag) = nullptr;
    int (*SendDialog)(uint64_t object) = nullptr;
    // The client runs a mini-game; 0.
    int (*IsMiniGameRunning)() = nullptr;
    // The client party; null. PartyHasRace: a member of the race; 0.
    CQVParty* (*GetParty)() = nullptr;
    int (*PartyHasRace)(uint16_t race) = nullptr;

    // ---- World server (creatures are server objects) ----
    // The creature's force item mask; 0.
    int (*GetPsiItemMask)(CQVSObject* creature) = nullptr;
    // The item (client id) is a plot item; 0.
    int (*IsPlotItem)(uint64_t item) = nullptr;
    // The creature may use the item (client id); 0.
    int (*CanUseItem)(CQVSObject* creature, uint64_t item, int ignoreLevel, int flag) = nullptr;
    // The server statistics allow the skill; 0.
    int (*GetCanUseSkill)(CQVSObject* creature, uint8_t skill) = nullptr;
    // The server statistics know the power; 0.
    int (*HasSpell)(CQVSObject* creature, uint32_t power) = nullptr;
    // The statistics' AI state; 1 with it, 0 without statistics.
    int (*GetAIState)(CQVSObject* creature, uint16_t* state) = nullptr;
    void (*SetAIState)(CQVSObject* creature, uint16_t state) = nullptr;
    // Sets the creature's current form; nothing.
    void (*SetCurrentForm)(CQVSObject* creature, int form) = nullptr;
    // The story's global numbers; 0 and nothing kept.
    int (*GetGlobalNumber)(const char* name) = nullptr;
    void (*SetGlobalNumber)(const char* name, int value) = nullptr;
    // Runs the script with the object as its caller; nothing.
    void (*RunScript)(const char* script, CQVSObject* caller) = nullptr;
    // The party table's solo mode; 0.
    int (*GetSoloMode)() = nullptr;
    // The object turns toward a clicking creature: its orient-on-click and
    // commandable flags are both set; 0.
    int (*GetOrientOnClick)(CQVSObject* object) = nullptr;
    // Turns the object toward the creature (client id); nothing.
    void (*FaceObject)(CQVSObject* object, uint64_t creature) = nullptr;
    // The creature's Glowblade throw rate; 37.
    float (*GetGlowBladeThrowRate)(CQVSObject* creature) = nullptr;
    // The creature is dead; 0.
    int (*GetDead)(CQVSObject* creature) = nullptr;
    // The object's reputation toward the creature; 50.
    int (*GetReputation)(CQVSObject* object, CQVSObject* creature) = nullptr;
    // The door's open state (0 closed); 1.
    int (*GetDoorOpenState)(CQVSObject* door) = nullptr;
    // The two items (client ids) are the same item kind: same base item and
    // model variation, and equal by the server's item comparison; 0.
    int (*ItemsMatch)(uint64_t first, uint64_t second) = nullptr;
    // The creature's tag; empty.
    CQelString (*GetTag)(CQVSObject* object) = nullptr;
};

extern CQVCCreatureActionServices g_cQVCCreatureActionServices;
