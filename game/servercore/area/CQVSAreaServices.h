#pragma once
// What the area asks of the parts of the program that do not offer it yet:
// the creature's readers, the in-game GUI's placeable cameras, the client
// twin, the party table and script event parameters; and two calls through
// which the explored-area map can be replaced. Whoever provides a call installs it at start-up; a
// call left null acts as absent, with the neutral answer given beside it.
// Game thread only.
#include <cstdint>

#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CQVCArea;
class CQVSArea;
class CQVSCreature;
class CQVSEncounter;
class CResGFF;
class CScriptEvent;
struct CResStruct;

struct CQVSAreaServices {
    // Creature readers: 1 when the creature loaded; null: 0 (the element is
    // dropped).
    int (*CreatureLoadFromTemplate)(CQVSCreature* creature, const CResRef& name) = nullptr;
    int (*CreatureLoad)(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int savedGame) = nullptr;
    // Encounter readers in place of the encounter's own (null: its own):
    // the template, the instance fields of a templated encounter (its place,
    // outline and spawn points; 0 drops it) and the full record.
    int (*EncounterLoadFromTemplate)(CQVSEncounter* encounter, const CResRef& name) = nullptr;
    int (*EncounterLoadInstance)(CQVSEncounter* encounter, CResGFF* gff, CResStruct* s) = nullptr;
    int (*EncounterLoad)(CQVSEncounter* encounter, CResGFF* gff, CResStruct* s) = nullptr;
    // Explored-area map: set up present (with resolution, north axis, the two
    // map points in pixels, the two world points and the zoom) or absent
    // (present 0, resolution 88, zoom 1, the rest 0); null: the module's
    // explored-area map is set up.
    void (*InitializeAreaMap)(int present, int32_t resolutionX, int32_t northAxis, int32_t mapPt1X,
                              int32_t mapPt1Y, int32_t mapPt2X, int32_t mapPt2Y, float worldPt1X,
                              float worldPt1Y, float worldPt2X, float worldPt2Y, int32_t zoom) = nullptr;
    // A saved map: words of 32 bits, the data stays the caller's; null: the
    // module's explored-area map takes them.
    void (*LoadSavedAreaMapData)(const uint32_t* words, uint32_t wordCount, int32_t resolutionX,
                                 int32_t resolutionY) = nullptr;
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
