#pragma once
#include <cstdint>

class CQVCObject;
class CQVCCreature;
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
    static const uint8_t OBJECT_TYPE_AREA_OF_EFFECT = 11;
    static const uint8_t OBJECT_TYPE_WAYPOINT = 12;
    static const uint8_t OBJECT_TYPE_ENCOUNTER = 13;
    static const uint8_t OBJECT_TYPE_STORE = 14;
    static const uint8_t OBJECT_TYPE_SOUND = 16;
    // The id that names no object.
    static const uint64_t INVALID_OBJECT_ID = 0x7F000000;

    explicit CGameObject(uint8_t objectType = 0, uint64_t id = INVALID_OBJECT_ID);
    virtual ~CGameObject();

    virtual CQVCObject* AsQVCObject() { return nullptr; }
    virtual CQVCCreature* AsQVCCreature() { return nullptr; }

    virtual CQVSObject* AsQVSObject() { return nullptr; }
    virtual CQVSModule* AsQVSModule() { return nullptr; }
    virtual CQVSArea* AsQVSArea() { return nullptr; }
    virtual CQVSCreature* AsQVSCreature() { return nullptr; }
    virtual CQVSItem* AsQVSItem() { return nullptr; }
    virtual CQVSTrigger* AsQVSTrigger() { return nullptr; }
    virtual CQVSPlaceable* AsQVSPlaceable() { return nullptr; }
    virtual CQVSDoor* AsQVSDoor() { return nullptr; }
    virtual CQVSAreaOfEffectObject* AsQVSAreaOfEffectObject() { return nullptr; }
    virtual CQVSWaypoint* AsQVSWaypoint() { return nullptr; }
    virtual CQVSEncounter* AsQVSEncounter() { return nullptr; }
    virtual CQVSStore* AsQVSStore() { return nullptr; }
    virtual CQVSSoundObject* AsQVSSoundObject() { return nullptr; }

    uint8_t m_nObjectType;
    uint64_t m_idSelf;
};
