#pragma once
// What the mini-game asks of the client around it: the client application's
// object table, the area's scene, name, rooms and area file, the party
// table's racing-vehicle upgrades, the story globals and the sound engine's
// one-shot sounds. The client application installs them when it starts its
// object services; a call left null acts as absent, with the neutral answer
// beside it. Game thread only.
#include <cstdint>

#include "CResRef.h"
#include "Vector.h"

class CQVMGModel;
class CQVMGScene;
class CQVCArea;
class CQVMiniGameObjectArray;
class CResGFF;

struct CQVMiniGameServices {
    // The one table of the client application; null (objects get id 255).
    CQVMiniGameObjectArray* (*GetObjectArray)() = nullptr;
    // The scene the area's models are shown in; null.
    CQVMGScene* (*GetAreaScene)(CQVCArea* area) = nullptr;
    // The area's resource name; an empty name.
    CResRef (*GetAreaResRef)(CQVCArea* area) = nullptr;
    // The scene's index of the area room at the position; -1 outside every
    // room.
    int (*GetSceneRoomAt)(CQVCArea* area, const Vector& position) = nullptr;
    // The demanded area file of that name with a handle for ReleaseArea;
    // null when it cannot be had.
    CResGFF* (*DemandArea)(const CResRef& name, void** handle) = nullptr;
    void (*ReleaseArea)(void* handle) = nullptr;  // nothing
    // 1 with the "skimmerupgrade" row the party chose for the slot; 0.
    int (*GetSkimmerUpgradeRow)(int slot, int* row) = nullptr;
    // Sets a global boolean of the story state; nothing.
    void (*SetGlobalBoolean)(const char* name, int value) = nullptr;
    // One-shot sounds (volume 0 keeps the default); nothing.
    void (*PlaySound)(const CResRef& name, uint8_t group, uint8_t volume) = nullptr;
    void (*PlaySound3D)(const CResRef& name, const Vector& position, uint8_t group) = nullptr;

    // The current module's name; empty.
    CResRef (*GetModuleName)() = nullptr;
    // The segment against the area's scene geometry: 1 on a hit; 0.
    int (*SceneHitCheck)(CQVCArea* area, const Vector& start, const Vector& end) = nullptr;
    // The segment against the area's creatures out of the party and its
    // placeables: 1 after the one hit got its user-defined event carrying
    // the damage; 0.
    int (*HitCheckAreaObjects)(CQVMGModel* bullet, const Vector& start, const Vector& end,
                               int32_t damage) = nullptr;
};

extern CQVMiniGameServices g_cQVMiniGameServices;
