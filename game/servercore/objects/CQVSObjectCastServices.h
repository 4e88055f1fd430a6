#pragma once
// What waypoints, sound objects, power casts and body bags ask of the parts
// of the program that do not offer it yet: the module, the sound objects'
// client twins, the senders of the server messages involved, the creature
// and placeable fields a cast or a body bag reads, and the rule tables.
// Whoever provides a call installs it at start-up; a call left null acts as
// absent, with the neutral answer given beside it. Game thread only.
#include <cstdint>

#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class C2DA;
class CQVSModule;
class CQVSObject;
class CQVSPlaceable;
class CQVSpell;

// The cast message a player character's player receives (feedback type 8).
struct CQVSCastMessageData {
    uint64_t m_oidObjects[3];  // caster, item, target
    int32_t m_nInts[6];        // power, table cost, paid, psi points, paid in hit points, hit points
};

// What a new body bag is told about itself beyond the base object's fields.
struct CQVSBodyBagSetup {
    int32_t m_bIsBodyBag = 1;
    uint64_t m_oidBodyBagCreature = 0x7F000000;  // the invalid id for a placeable's bag
    int32_t m_bIsBodyBagVisible = 1;
    int32_t m_bIsCorpse = 0;
    int32_t m_bDieWhenEmpty = 1;
    int32_t m_bHasInventory = 1;
    Quaternion m_qOrientation;
};

struct CQVSObjectCastServices {
    // The running module; null: the server application's.
    CQVSModule* (*GetModule)() = nullptr;

    // Sound objects' client twins, found by the server id: 1 when a twin took
    // the call; 0.
    int (*SoundTwinFadeAndStop)(uint64_t serverId, uint32_t ms) = nullptr;
    int (*SoundTwinChangeVolume)(uint64_t serverId, uint8_t volume) = nullptr;
    int (*SoundTwinChangePitchVariation)(uint64_t serverId, float value) = nullptr;
    int (*SoundTwinChangeFixedVariance)(uint64_t serverId, float value) = nullptr;

    // Server messages to the player controlling the creature given; nothing.
    void (*SendSoundObjectPlay)(uint64_t playerCreatureId, uint64_t soundId) = nullptr;
    void (*SendSoundObjectStop)(uint64_t playerCreatureId, uint64_t soundId) = nullptr;
    void (*SendSoundObjectChangePosition)(uint64_t playerCreatureId, uint64_t soundId,
                                          const Vector& position) = nullptr;
    void (*SendCCMessage)(uint64_t playerCreatureId, int type, const CQVSCastMessageData& data) = nullptr;
    void (*SendSafeProjectileProjectile)(uint64_t playerCreatureId, uint64_t shooterId, uint64_t targetId,
                                         const Vector& start, const Vector& end, uint32_t time, uint8_t kind,
                                         uint32_t a, uint32_t b, uint32_t c, uint32_t d) = nullptr;
    void (*SendSafeProjectileSpell)(uint64_t playerCreatureId, uint64_t shooterId, uint64_t targetId,
                                    const Vector& start, const Vector& end, uint32_t time, uint8_t kind,
                                    int32_t powerId, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                    uint32_t weaponBaseItem) = nullptr;
    void (*SendStripEquippedItems)(uint64_t objectId) = nullptr;

    // The power of that id; null: the rules' power table.
    CQVSpell* (*GetSpell)(int32_t powerId) = nullptr;
    // "Appearance" or "bodybag"; null: the rules' table.
    C2DA* (*GetTable)(const char* name) = nullptr;
    // The first player character's id and whether its player exists; the invalid id.
    uint64_t (*GetFirstPCObject)() = nullptr;
    // The base item of an existing item; 0 when there is no such item.
    int (*GetItemBaseItem)(uint64_t itemId, int32_t* baseItem) = nullptr;

    // Creatures. The inputs of a power's adjusted cost; 0 (no creature data).
    int (*GetCastCostInputs)(CQVSObject* creature, uint32_t* goodEvil, int* applyAlignment, int* form,
                             int8_t* reduction) = nullptr;
    // Current plus temporary psi points; 0.
    int32_t (*GetPsiPointsTotal)(CQVSObject* creature) = nullptr;
    // Base item of the main-hand weapon (slot 0x10); 255.
    uint32_t (*GetMainHandBaseItem)(CQVSObject* creature) = nullptr;
    // The appearance row; 0 when unknown.
    int (*GetAppearanceType)(CQVSObject* creature, uint16_t* appearance) = nullptr;
    // The psi rating of the room at the position; 0.
    int (*GetRoomPsiRating)(uint64_t areaId, const Vector& position) = nullptr;

    // Body bags. Bag appearance of a creature or placeable; 0.
    uint16_t (*GetBodyBagAppearance)(CQVSObject* object) = nullptr;
    // A creature's body-bag number or a placeable's "BodyBag" row; 0.
    uint8_t (*GetBodyBagRow)(CQVSObject* object) = nullptr;
    // Items held (a creature's counted as GetItemCount(1, 0, 0)); 0.
    int (*GetItemCount)(CQVSObject* object) = nullptr;
    // A creature's gold; 0.
    uint32_t (*GetGold)(CQVSObject* object) = nullptr;
    // Loads the body-bag template of the appearance; 0.
    int (*LoadBodyBag)(CQVSPlaceable* bag, uint16_t appearance) = nullptr;
    // Moves every item of the object into the bag; nothing.
    void (*AcquireItemsFromObject)(CQVSPlaceable* bag, uint64_t objectId, int flag) = nullptr;
    // Stores the bag's own fields; nothing.
    void (*SetBodyBagFields)(CQVSPlaceable* bag, const CQVSBodyBagSetup& setup) = nullptr;
};

extern CQVSObjectCastServices g_cQVSObjectCastServices;

// The running module through GetModule, else the server application's; null.
CQVSModule* QVSObjectCastModule();
