#pragma once
#include <cstdint>

class CQVCObject;
class CQVCDoor;
class CQVCModule;
class CQVCArea;
class CQVCCreature;
class CQVCItem;
class CQVCTrigger;
class CQVCProjectile;
class CQVCPlaceable;
class CQVCAreaOfEffectObject;
class CQVCStore;
class CQVCSoundObject;
class CQVSObject;
class CQVSModule;
class CQVSArea;
class CQVSCreature;
class CQVSItem;
class CQVSTrigger;
class CQVSPlaceable;
class CQVSDoor;
class CQVSAreaOfEffectObject;
class CQVSWaypoint;
class CQVSEncounter;
class CQVSStore;
class CQVSSoundObject;

// Base of every client and server world object: its type byte and id, and
// the typed casts, which give null for other kinds.
class CGameObject {
public:
    static const uint8_t OBJECT_TYPE_MODULE = 3;
    static const uint8_t OBJECT_TYPE_AREA = 4;
    static const uint8_t OBJECT_TYPE_CREATURE = 5;
    static const uint8_t OBJECT_TYPE_ITEM = 6;
    static const uint8_t OBJECT_TYPE_TRIGGER = 7;
    static const uint8_t OBJECT_TYPE_PROJECTILE = 8;
    static const uint8_t OBJECT_TYPE_PLACEABLE = 9;
    static const uint8_t OBJECT_TYPE_DOOR = 10;
    static const uint8_t OBJECT_TYPE_AREAOFEFFECTOBJECT = 11;
    static const uint8_t OBJECT_TYPE_AREA_OF_EFFECT = OBJECT_TYPE_AREAOFEFFECTOBJECT;
    static const uint8_t OBJECT_TYPE_WAYPOINT = 12;
    static const uint8_t OBJECT_TYPE_ENCOUNTER = 13;
    static const uint8_t OBJECT_TYPE_STORE = 14;
    static const uint8_t OBJECT_TYPE_SOUND = 16;
    // The id that names no object.
    static const uint64_t INVALID_OBJECT_ID = 0x7F000000;

    // Stores both; entering the object into a table is the derived
    // constructor's duty, as leaving it is the derived destructor's.
    explicit CGameObject(uint8_t objectType = 0, uint64_t id = INVALID_OBJECT_ID);
    virtual ~CGameObject();

    virtual void SetId(uint64_t) {}
    virtual void ResetUpdateTimes(uint32_t, uint32_t) {}

    virtual CQVCObject* AsQVCObject() { return nullptr; }
    virtual CQVSObject* AsQVSObject() { return nullptr; }
    virtual CQVCDoor* AsQVCDoor() { return nullptr; }
    virtual CQVSDoor* AsQVSDoor() { return nullptr; }
    virtual CQVCModule* AsQVCModule() { return nullptr; }
    virtual CQVSModule* AsQVSModule() { return nullptr; }
    virtual CQVCArea* AsQVCArea() { return nullptr; }
    virtual CQVSArea* AsQVSArea() { return nullptr; }
    virtual CQVCCreature* AsQVCCreature() { return nullptr; }
    virtual CQVSCreature* AsQVSCreature() { return nullptr; }
    virtual CQVCItem* AsQVCItem() { return nullptr; }
    virtual CQVSItem* AsQVSItem() { return nullptr; }
    virtual CQVCTrigger* AsQVCTrigger() { return nullptr; }
    virtual CQVSTrigger* AsQVSTrigger() { return nullptr; }
    virtual CQVCProjectile* AsQVCProjectile() { return nullptr; }
    virtual CQVSPlaceable* AsQVSPlaceable() { return nullptr; }
    virtual CQVCPlaceable* AsQVCPlaceable() { return nullptr; }
    virtual CQVSAreaOfEffectObject* AsQVSAreaOfEffectObject() { return nullptr; }
    virtual CQVCAreaOfEffectObject* AsQVCAreaOfEffectObject() { return nullptr; }
    virtual CQVSWaypoint* AsQVSWaypoint() { return nullptr; }
    virtual CQVSEncounter* AsQVSEncounter() { return nullptr; }
    virtual CQVCStore* AsQVCStore() { return nullptr; }
    virtual CQVSStore* AsQVSStore() { return nullptr; }
    virtual CQVSSoundObject* AsQVSSoundObject() { return nullptr; }
    virtual CQVCSoundObject* AsQVCSoundObject() { return nullptr; }

    // Only the low 32 bits carry meaning: bits 0 to 30 the id proper, bit 31
    // the client form.
    uint8_t m_nObjectType;
    uint64_t m_idSelf;
};
