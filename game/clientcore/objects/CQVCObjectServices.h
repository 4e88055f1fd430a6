#pragma once
// What the client objects and their updater ask of the parts of the program
// above them: the client application (its object table, timers, in-game GUI,
// updater, module and hit-check list) and the in-process world server (the
// server twin of an object and the creature state the animation rules
// read). The client application installs the client half when it starts
// its services (CClientQelAppInternal::StartObjectServices), the server
// link installs the server half (InstallClientObjectServerLink). A call left
// null acts as absent, with the neutral answer given beside it. Game thread
// only.
#include <cstdint>

#include "Vector.h"

class CClientAIMaster;
class CGameObjectArray;
class CGuiInGame;
class CQVCArea;
class CQVCCreature;
class CQVCModule;
class CQVCObject;
class CQVGuiManager;
class CQVSObject;
class CQelString;
class CWorldTimer;

struct CQVCObjectServices {
    // Client application; each null while it has none.
    CGameObjectArray* (*GetGameObjectArray)() = nullptr;
    CWorldTimer* (*GetWorldTimer)() = nullptr;
    CWorldTimer* (*GetPauseTimer)() = nullptr;
    // The timer the area's animations run on.
    CWorldTimer* (*GetAnimationTimer)() = nullptr;
    CGuiInGame* (*GetInGameGui)() = nullptr;
    // What the objects ask of the in-game GUI GetInGameGui returned (its
    // code is the client library's): installed beside GetInGameGui
    // (CGuiInGame::InstallObjectCalls). The player may click in the world;
    // 0.
    int (*GuiGetCanClick)(const CGuiInGame* gui) = nullptr;
    // Asks whether to leave solo mode (1 for the stealth action); nothing.
    void (*GuiShowSoloModeQuery)(CGuiInGame* gui, int queryKind) = nullptr;
    // Shows the speaker's bark bubble; nothing.
    void (*GuiShowBarkBubble)(CGuiInGame* gui, uint64_t speaker, const CQelString& text,
                              const CQelString& sound, int flag) = nullptr;
    // 1 for one of the conversation's fire-and-forget or looping
    // animations; 0.
    int (*GuiIsDialogAnimation)(CGuiInGame* gui, uint16_t animation) = nullptr;
    CClientAIMaster* (*GetClientAIMaster)() = nullptr;
    CQVCModule* (*GetModule)() = nullptr;
    // Nothing.
    void (*RemoveObjectFromHitcheckIgnoreList)(uint64_t id) = nullptr;
    // The talk table lets go of the object as its current one; nothing.
    void (*ForgetTalkTableObject)(CQVCObject* object) = nullptr;

    // World server. 0: no server runs (the main menu).
    int (*ServerExists)() = nullptr;
    // Finds the server object of the twin's id and links the two both ways
    // (an earlier partner of either side is let go first); null when there
    // is none.
    CQVSObject* (*AttachServerObject)(CQVCObject* twin) = nullptr;
    // Undoes the link from the server object's side; nothing.
    void (*DetachServerObject)(CQVCObject* twin, CQVSObject* object) = nullptr;
    // 1 when the server creature is dead, or a party member below 1 hit
    // point; 0.
    int (*IsCreatureDown)(CQVSObject* object) = nullptr;
    // 1 for a body-bag placeable not yet made visible; 0.
    int (*IsInvisibleBodyBag)(CQVSObject* object) = nullptr;
    // Clear the object's queued actions or queued combat actions (server
    // id); nothing.
    void (*ClearAllActions)(uint64_t id) = nullptr;
    void (*ClearAllQueuedCombatActions)(uint64_t id) = nullptr;

    // Client application, for the objects' appearance. The player's
    // creature; null.
    CQVCCreature* (*GetPlayerCreature)() = nullptr;
    // The options' creature shadow mode: 0 shadow blobs only, 1 real shadows
    // for the player's creature, 2 real shadows for all; 0.
    int (*GetCreatureShadowMode)() = nullptr;
    // The area's own darkness (only-when-dark effects); 0.
    int (*GetIsDark)(CQVCArea* area) = nullptr;
    // The client's active pause state (2 the player's pause); 0.
    int (*GetActivePauseState)() = nullptr;
    // The options' gore setting (0 off); 2.
    int (*GetGoreLevel)() = nullptr;
    // The GUI manager, whose screen size the screen points are in; null.
    CQVGuiManager* (*GetGuiManager)() = nullptr;
    // Sends the player's order to unlock the target with the item (client
    // ids; the item 0x7F000000 for none); 0 and nothing sent.
    int (*SendUnlockObject)(uint64_t targetId, uint64_t itemId) = nullptr;

    // Visual effects on objects. The options' high-quality-effects flag
    // (clear: effects take their low-quality models); 1.
    int (*GetHighQualityEffects)() = nullptr;
    // Plays the rumble pattern of the row (table 1 "visualeffects", 0
    // "FootstepSounds") when the position is close enough to the player;
    // nothing.
    void (*PerformRumbleWithCutOff)(int row, int table, const Vector& position) = nullptr;
    // The server creature's energy-blade throw rate; 37.
    float (*GetGlowBladeThrowRate)(CQVSObject* creature) = nullptr;
    // The client module's camera shake and bump (ms); nothing.
    void (*ShakeCamera)(uint32_t delayMs, uint32_t durationMs) = nullptr;
    void (*BumpCamera)(uint32_t delayMs) = nullptr;
    // The area updates its shadow-casting lights; nothing.
    void (*UpdateShadowingLights)(CQVCArea* area) = nullptr;
    // The server creature moves silently (its silent-move count is not 0);
    // 0.
    int (*GetSilentMove)(CQVSObject* creature) = nullptr;
    // The client's hit-check material mask, the surfaces a ground test
    // may hit; every surface.
    uint32_t (*GetHitCheckMaterialMask)() = nullptr;
};

extern CQVCObjectServices g_cQVCObjectServices;
