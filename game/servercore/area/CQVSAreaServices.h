#pragma once
// What the area asks of the parts of the program that do not offer it yet:
// the object kinds' own readers, a few object fields, the explored-area map,
// the ambient sound, the in-game GUI's placeable cameras, the party table and
// script event parameters. Whoever provides a call installs it at start-up; a
// call left null acts as absent, with the neutral answer given beside it.
// Game thread only.
#include <cstdint>

#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CQVCArea;
class CQVSArea;
class CQVSCreature;
class CQVSDoor;
class CQVSEncounter;
class CQVSObject;
class CQVSPlaceable;
class CQVSTrigger;
class CResGFF;
class CScriptEvent;
struct CResStruct;

struct CQVSAreaServices {
    // Object readers: 1 when the object loaded; null: 0 (the element is
    // dropped). A template name is never empty here.
    int (*CreatureLoadFromTemplate)(CQVSCreature* creature, const CResRef& name) = nullptr;
    int (*CreatureLoad)(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int savedGame) = nullptr;
    int (*DoorLoadExternal)(CQVSDoor* door, CResGFF* gff, CResStruct* s, int useTemplates) = nullptr;
    int (*TriggerLoadFromTemplate)(CQVSTrigger* trigger, const CResRef& name) = nullptr;
    int (*TriggerLoad)(CQVSTrigger* trigger, CResGFF* gff, CResStruct* s) = nullptr;
    // Reads the template instance fields ("LinkedTo" and the others) and the
    // optional "Geometry" list; 1. Null: 1.
    int (*TriggerLoadInstance)(CQVSTrigger* trigger, CResGFF* gff, CResStruct* s) = nullptr;
    int (*EncounterLoadFromTemplate)(CQVSEncounter* encounter, const CResRef& name) = nullptr;
    int (*EncounterLoad)(CQVSEncounter* encounter, CResGFF* gff, CResStruct* s) = nullptr;
    // The optional "Geometry" and "SpawnPointList" lists; 0 drops the
    // encounter. Null: 1.
    int (*EncounterLoadInstance)(CQVSEncounter* encounter, CResGFF* gff, CResStruct* s) = nullptr;
    // Waypoints: a new waypoint with the id (null: the list is skipped) and
    // its reader (null: 1).
    CQVSObject* (*NewWaypoint)(uint64_t id) = nullptr;
    int (*WaypointLoad)(CQVSObject* waypoint, CResGFF* gff, CResStruct* s) = nullptr;
    int (*PlaceableLoadFromTemplate)(CQVSPlaceable* placeable, const CResRef& name) = nullptr;
    int (*PlaceableLoad)(CQVSPlaceable* placeable, CResGFF* gff, CResStruct* s) = nullptr;
    // "UseTweakColor" and "TweakColor" of a templated placeable; nothing.
    void (*PlaceableSetTweakColor)(CQVSPlaceable* placeable, uint8_t use, uint32_t color) = nullptr;
    // The bearing of a door or placeable; nothing.
    void (*SetBearing)(CQVSObject* object, float bearing) = nullptr;

    // Object fields. Trap flag of a door, trigger or placeable: 0.
    int (*GetTrapFlag)(CQVSObject* object) = nullptr;
    // A door with a heartbeat script that is not static: 0.
    int (*DoorRunsHeartbeat)(CQVSDoor* door) = nullptr;
    // A static placeable: 0.
    int (*PlaceableIsStatic)(CQVSPlaceable* placeable) = nullptr;

    // Explored-area map of the module: set up present (with resolution,
    // north axis, the two map points in pixels, the two world points and the
    // zoom) or absent (present 0, resolution 88, zoom 1, the rest 0); nothing.
    void (*InitializeAreaMap)(int present, int32_t resolutionX, int32_t northAxis, int32_t mapPt1X,
                              int32_t mapPt1Y, int32_t mapPt2X, int32_t mapPt2Y, float worldPt1X,
                              float worldPt1Y, float worldPt2X, float worldPt2Y, int32_t zoom) = nullptr;
    // A saved map: words of 32 bits, the data stays the caller's; nothing.
    void (*LoadSavedAreaMapData)(const uint32_t* words, uint32_t wordCount, int32_t resolutionX,
                                 int32_t resolutionY) = nullptr;
    // The ambient sound's fields of "AreaProperties"; 0.
    int (*LoadAmbientSound)(CQVSArea* area, CResGFF* gff, CResStruct* s) = nullptr;
    // In-game GUI: the camera count, then each camera; nothing.
    void (*InitializePlaceableCameras)(int count) = nullptr;
    void (*SetPlaceableCamera)(int index, int32_t cameraId, const Vector& position,
                               const Quaternion& orientation, float pitch, float height, float fieldOfView,
                               float micRange) = nullptr;
    // Client twin: the client's area of this area's client id, attached
    // to it (null); detaching it when the area goes (nothing).
    CQVCArea* (*FindClientArea)(CQVSArea* area) = nullptr;
    void (*DetachClientArea)(CQVCArea* twin) = nullptr;
    // Party table follow state: 0; setting it: nothing.
    int (*GetPartyFollowState)() = nullptr;
    void (*SetPartyFollowState)(int state) = nullptr;
    // Script event integer parameter; nothing.
    void (*SetEventInteger)(CScriptEvent* event, int index, int32_t value) = nullptr;
};

extern CQVSAreaServices g_cQVSAreaServices;
