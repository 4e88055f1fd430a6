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

class CHitInfo;
class COzmObject;
class COzmScene;
struct CQVMGBullet;
struct QVMGGunSettings;
struct QVMGGunState;
class CQVCArea;
class CQVMiniGameObjectArray;
class CResGFF;

struct CQVMiniGameServices {
    // A new renderer object showing the model; null (none can be made).
    COzmObject* (*NewModel)(const char* model) = nullptr;
    // The one table of the client application; null (objects get id 255).
    CQVMiniGameObjectArray* (*GetObjectArray)() = nullptr;
    // The area's render scene; null.
    COzmScene* (*GetAreaScene)(CQVCArea* area) = nullptr;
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

    // The renderer's side of the guns and bullets (InstallMiniGameBehaviors).
    // Gives the gun a firing behaviour of the settings, gluing it to the
    // part of the object and, aiming, turning it toward target: 1, or 0
    // (no behaviour: no part, no gun).
    int (*SetGunBehavior)(COzmObject* gun, COzmObject* object, const char* part, COzmObject* target,
                          const QVMGGunSettings& settings) = nullptr;
    // The gun's firing behaviour: 1 with its state; 0 without one.
    int (*GetGunBehavior)(COzmObject* gun, QVMGGunState* state) = nullptr;
    // A new rate of fire for the gun's firing behaviour; nothing.
    void (*SetGunRateOfFire)(COzmObject* gun, float rate) = nullptr;
    // A gun that fires when asked fires (one that aims fires by itself);
    // nothing.
    void (*FireGun)(COzmObject* gun) = nullptr;
    // An aiming gun stops aiming and stays glued to its part: 1; 0 when it
    // does not aim or its part is gone.
    int (*StopAiming)(COzmObject* gun) = nullptr;
    // The bullet flies by the record, fired by the follower of the id;
    // nothing (the bullet stays where it is).
    void (*SetBulletFlight)(COzmObject* bullet, uint32_t shooter, const CQVMGBullet& record) = nullptr;
    // A bullet in flight: 1 with the shooter's id and the record; 0.
    int (*GetBulletFlight)(COzmObject* bullet, uint32_t* shooter, CQVMGBullet* record) = nullptr;
    // The record every hit test given none writes; null.
    CHitInfo* (*GetHitInfo)() = nullptr;
    // The current module's name; empty.
    CResRef (*GetModuleName)() = nullptr;
    // The segment against the area's scene geometry: 1 on a hit; 0.
    int (*SceneHitCheck)(CQVCArea* area, const Vector& start, const Vector& end) = nullptr;
    // The segment against the area's creatures out of the party and its
    // placeables: 1 after the one hit got its user-defined event carrying
    // the damage; 0.
    int (*HitCheckAreaObjects)(COzmObject* bullet, const Vector& start, const Vector& end, int32_t damage) = nullptr;
};

extern CQVMiniGameServices g_cQVMiniGameServices;
