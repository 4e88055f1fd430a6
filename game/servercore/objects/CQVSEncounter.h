#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CQVSArea;
class CResGFF;
class CScriptEvent;
struct CResList;
struct CResStruct;

// A creature the encounter may spawn.
struct CEncounterListEntry {
    CResRef m_cResRef;
    float m_fCR = 0.0f;
    int32_t m_bSingleSpawn = 0;  // 1: exactly once per spawn list
    int32_t m_nGuaranteedCount = 0;
};

// One creature still to be spawned.
struct CEncounterSpawnEntry {
    CResRef m_cResRef;
    float m_fCR = 0.0f;
};

// A place to spawn at, in world space; orientation in radians.
struct CEncounterSpawnPoint {
    Vector m_vPosition;
    float m_fOrientation = 0.0f;
};

// An encounter (object type 13): an invisible polygon on the ground that,
// when a creature hostile to its faction walks in, spawns creatures from its
// creature list one per AI pass, counts them down as they go, reports
// itself exhausted and may respawn after its reset time. Owns its lists and
// spawn entries. Game thread only.
class CQVSEncounter : public CQVSObject {
public:
    enum ScriptSlot {
        SCRIPT_ON_ENTERED,
        SCRIPT_ON_EXIT,
        SCRIPT_ON_HEARTBEAT,
        SCRIPT_ON_EXHAUSTED,
        SCRIPT_ON_USER_DEFINED,
        NUM_SCRIPTS
    };
    static const uint16_t RESOURCE_TYPE_UTE = 2040;

    // What an encounter reaches outside the object base. The owners install
    // them; a null call acts as absent: no script runs, events carry their
    // type only and read 0, no tag table, every creature is neutral, nobody
    // is a player character, no out-of-sight place is found.
    struct Calls {
        void (*RunScript)(const CQelString& name, uint64_t callerId);
        int32_t (*GetEventInteger)(CScriptEvent* event, int index);
        uint64_t (*GetEventObject)(CScriptEvent* event, int index);
        CScriptEvent* (*MakeScriptEvent)(uint16_t type, uint64_t object0);
        void (*AddObjectToLookupTable)(const CQelString& tag, uint64_t id);
        void (*RemoveObjectFromLookupTable)(const CQelString& tag, uint64_t id);
        // The creature's AI state toward the object; 2 is hostile.
        int (*GetAIStateReputation)(CQVSObject* creature, uint64_t objectId);
        int (*IsPlayerCharacter)(CQVSObject* creature);
        // Writes a place out of the players' sight near position; 1 found.
        // out (-1, -1, -1) means no place at all.
        int (*ComputeNonVisibleLocation)(CQVSArea* area, const Vector& position, CQVSObject* creature,
                                         float range, Vector* out);
    };
    static void SetCalls(const Calls& calls) { s_cCalls = calls; }
    static const Calls& GetCalls() { return s_cCalls; }

    explicit CQVSEncounter(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSEncounter() override;

    CQVSEncounter* AsQVSEncounter() override { return this; }
    void AIUpdate() override;
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    CQelLocString GetFirstName() override { return m_sLocalizedName; }

    // Puts this kind's readers behind the area's object-list loader.
    static void InstallAreaLoaders();

    int LoadFromTemplate(const CResRef& resref, int flag, const Vector* position);
    // The instance fields of a templated object-list struct: position,
    // "Geometry" (an empty list fails) and "SpawnPointList".
    int LoadEncounterInstance(CResGFF* gff, CResStruct* s);
    int LoadEncounter(CResGFF* gff, CResStruct* s);
    int ReadEncounterFromGff(CResGFF* gff, CResStruct* s);
    int ReadEncounterScriptsFromGff(CResGFF* gff, CResStruct* s);
    int LoadEncounterGeometry(CResGFF* gff, CResList* list);
    int LoadEncounterSpawnPoints(CResGFF* gff, CResList* list);
    int SaveEncounter(CResGFF* gff, CResStruct* s);

    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);
    void RemoveFromArea();

    void SetActive(int32_t active);
    int32_t SetDifficulty(int32_t index);

    void SpawnIfAppropriate(uint64_t objectId);
    // 1 when a qualifying creature was found.
    int UpdateActivateAreaList(uint64_t objectId);
    void BuildSpawnList();
    // Fills entries (room for MaxCreatures) with pointers into the creature
    // list; the number filled.
    int BuildInitialSpawnList(CEncounterListEntry** entries, int count);
    void SpawnCreatureFromSpawnList();
    void ClearSpawnList();

    int GetInActivateArea(const Vector& point);
    int LineSegmentIntersectActivateArea(const Vector& from, const Vector& to);
    void AddToActivateAreaList(uint64_t id);
    void RemoveFromActivateAreaList(uint64_t id);
    void RemoveFromActiveCreatureCount(float challengeRating, int noExhaust);

    void SortCreatureList();
    void RunEncounterScript(int slot);

    int32_t m_nFactionId;
    CQelLocString m_sLocalizedName;
    int32_t m_bActive;
    int32_t m_bReset;
    int32_t m_nResetTime;  // s
    int32_t m_nSpawnOption;
    int32_t m_nDifficulty;
    int32_t m_nDifficultyIndex;
    int32_t m_nRecCreatures;
    int32_t m_nMaxCreatures;
    CQelArrayList<CEncounterSpawnEntry*> m_aSpawnList;  // owned, head first
    int32_t m_nNumberSpawned;
    uint32_t m_nHeartbeatDay;
    uint32_t m_nHeartbeatTime;
    uint32_t m_nLastSpawnDay;
    uint32_t m_nLastSpawnTime;
    int32_t m_bStarted;
    int32_t m_bExhausted;
    int32_t m_nAreaListMaxSize;
    CQelArrayList<uint64_t> m_aActivateAreaList;
    CQelArrayList<Vector> m_aVertices;  // world space
    CQelArrayList<int32_t> m_aIndices;
    float m_fMinX, m_fMaxX, m_fMinY, m_fMaxY;
    CQelArrayList<CEncounterListEntry> m_aCreatureList;  // largest CR first
    CQelArrayList<CEncounterSpawnPoint> m_aSpawnPoints;
    int32_t m_nRespawns;  // -1 unlimited
    int32_t m_nCurrentSpawns;
    float m_fAreaPoints;
    float m_fSpawnPoolActive;
    uint64_t m_oidLastEntered;
    uint64_t m_oidLastLeft;
    CQelString m_sScripts[NUM_SCRIPTS];
    int32_t m_nCustomScriptId;
    int32_t m_bPlayerOnly;
    int32_t m_nSpawnsAtPoint;
    int32_t m_nSpawnsPerPoint;
    int32_t m_nCurrentSpawnPoint;
    // Where a script's walk over the objects inside this one goes on: one
    // past the index of the last one handed out. Shared, not saved.
    uint16_t m_nInObjectCursor = 0;

private:
    CQVSObject* CreatureOf(uint64_t id);
    int Qualifies(CQVSObject* creature, uint64_t objectId);
    void ReadCreatureList(CResGFF* gff, CResStruct* s);
    void ReadSavedState(CResGFF* gff, CResStruct* s);
    void WriteLists(CResGFF* gff, CResStruct* s);
    int PlaceCreature(CQVSObject* creature, const Vector& target, int hasTarget, Vector* out);
    void CheckRespawn(uint32_t day, uint32_t time);

    static Calls s_cCalls;
};
