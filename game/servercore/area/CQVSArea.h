#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CGameObject.h"
#include "CQVSScriptVarTable.h"
#include "CQVVarTable.h"
#include "CQelArrayList.h"
#include "CQelLinkedList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResARE.h"
#include "CResHelper.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CLYT;
class CQVCArea;
class CQVSAmbientSound;
class CQVSAreaMap;
class CQVSPlayer;
class CQVSStore;
class CERFFile;
class CQVSObject;
class CQVSRoom;
class CGameEffect;
class CQVSCreature;
class CQVSDoor;
class CWalkHitInfo;
class CPathfindInformation;
class CScriptEvent;
class CServerAIBodyBagInfo;
class CResGFF;
struct CResList;
struct CResStruct;

struct VQAreaExpansion_st {
    CQelLocString m_lsName;
    int32_t m_nId = 0;
};

// The ARE header values "ID", "Creator_ID" and "Version", held as read.
struct CQVSAreaHeader {
    int32_t m_nId = 0;
    int32_t m_nCreatorId = 0;
    uint32_t m_nVersion = 0;
};

// A path point: its place and its run of entries in the connection array.
struct CQVSPathPoint {
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    uint32_t m_nConnections = 0;
    uint32_t m_nFirstConnection = 0;
};

// One playable area of the module on the server (object type 4): its placed
// objects, kept in a list of ids sorted by ascending x, its layout rooms with
// their walkmeshes, path points, weather and header values. The module makes
// and destroys it; objects register when they enter and leave. Owns its rooms,
// path points, ARE room table, header record and expansion list; the client
// twin is not owned. Game thread only.
class CQVSArea : public CGameObject, public CResHelper<CResARE, CResARE::RESOURCE_TYPE> {
public:
    static constexpr int kScriptHeartbeat = 0;
    static constexpr int kScriptUserDefined = 1;
    static constexpr int kScriptEnter = 2;
    static constexpr int kScriptExit = 3;
    static constexpr uint8_t kNoAreRoom = 0xFF;
    static constexpr int kGridWidth = 40;
    static constexpr int kGridHeight = 40;
    static constexpr int kMaxPlaceableCameras = 70;
    // Seeing and hearing distances in metres; in range at most this far.
    static constexpr float MAX_OBJECT_VISIBLE_DISTANCE = 250.0f;
    static constexpr float MAX_OBJECT_CHATTALK_DISTANCE = 1000.0f;
    static constexpr float MAX_OBJECT_CHATWHISPER_DISTANCE = 3.0f;
    static constexpr float MAX_OBJECT_CHATTALKSILENT_DISTANCE = 35.0f;
    static constexpr float MAX_OBJECT_CHATSHOUTSILENT_DISTANCE = 1000.0f;

    // An area without a resource name that the caller enters into the
    // object table itself; it loads as an empty area.
    explicit CQVSArea(uint64_t id = INVALID_OBJECT_ID);
    // Binds the name and enters the area into the server's object table:
    // the invalid id takes a new id from the table's internal range, any
    // other id is entered as given (a saved game).
    CQVSArea(const CResRef& name, int request, uint64_t id);
    ~CQVSArea() override;
    CQVSArea(const CQVSArea&) = delete;
    CQVSArea& operator=(const CQVSArea&) = delete;

    CQVSArea* AsQVSArea() override { return this; }

    // Owns eventData from the call on; it is freed here.
    virtual void EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t day, uint32_t time);
    // A walkable point within radius of position, written to out; 0 when
    // there is none. Reads the creature's radii through
    // s_cSightCalls.GetSearchState; 0 without them.
    virtual int ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag,
                                    Vector* out);
    // 1 when the area loaded (savedGame: from a saved game's object list);
    // 0 when the area description cannot be had.
    virtual int LoadArea(int savedGame);
    // Destroys every object in the list, last first, and empties it.
    virtual void ClearObjects();
    // The area's share of an AI pass; its result.
    virtual int AIUpdate();
    // Records the exiting object and runs the area's on-exit script.
    virtual void RunOnExitScript(uint64_t exitingId);
    void UnloadArea();

    // Object list. 0 when the id is not a server object.
    int AddObjectToArea(uint64_t id, int fireEnterEvent);
    int RemoveObjectFromArea(uint64_t id);
    void UpdatePositionInObjectsArray(CQVSObject* object);
    // The first index whose object's x is at least x; 0 when there is none.
    // Ids no longer in the object table are dropped from the list on the way.
    int GetFirstObjectIndiceByX(int* index, float x);
    int GetFirstObjectInArea(uint64_t* id);
    int GetNextObjectInArea(uint64_t* id);
    // 1 when every object found in the table lies at or right of the one before.
    int IsObjectListOrdered();

    // Players and AI priority.
    int IncrementPlayersInArea();
    void DecrementPlayersInArea();
    void IncreaseAILevelPriority();
    void DecreaseAILevelPriority();
    void SetPlayerRestrictMode(int32_t mode);

    // Client twin.
    CQVCArea* GetClientArea();
    void AttachmentFromClientArea(CQVCArea* area) { m_pClientArea = area; }
    void DetachFromClientArea() { m_pClientArea = nullptr; }

    // Loading.
    int LoadAreaHeader(CResGFF* gff, CResStruct* top);
    void LoadRoomInfo();
    // Owned by the caller; null for no rooms.
    CQVSRoom* LoadRooms(CLYT* layout);
    void InitializeRoomAudioParams(int count);
    int LoadGIT(int savedGame);
    int LoadPathPoints();
    int LoadCreatures(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadDoors(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadTriggers(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadEncounters(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadWaypoints(CResGFF* gff, CResStruct* top, int savedGame);
    int LoadSounds(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadPlaceables(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    // Items lying in the area ("List"): from their templates in an authored
    // area, else as saved items.
    int LoadItems(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadStores(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates);
    int LoadAreaEffects(CResGFF* gff, CResStruct* top, int savedGame);
    int LoadProperties(CResGFF* gff, CResStruct* top);
    int LoadMaps(CResGFF* gff, CResStruct* top);
    int LoadPlaceableCameras(CResGFF* gff, CResStruct* top);

    // The room whose walkable triangles a vertical segment through p meets
    // (the hinted room first); null with triangle -1 when none.
    CQVSRoom* GetRoom(const Vector& p, int* triangle, int* roomIndex);
    // Ground height under p; 0.0 without a room. flag 1: the found triangle's
    // plane, 0: the room's own height query.
    float ComputeHeight(const Vector& p, int flag);

    // Iteration and object list.
    CQelArrayList<uint64_t> m_aGameObjects;
    int32_t m_nObjectIterator;
    // Triggers, area-of-effect objects, encounters and doors in the area.
    CQelArrayList<uint64_t> m_aSubAreas;
    CQelArrayList<uint64_t> m_aTrapObjects;
    int32_t m_nPlayersInArea;
    uint64_t m_oidLastEntered;
    uint64_t m_oidLastExited;
    uint32_t m_nLastUserDefinedEvent;
    int32_t m_nRouteVisited;
    uint32_t m_nLastHeartbeatDay;
    uint32_t m_nLastHeartbeatTime;
    CQVSAmbientSound* m_pAmbientSound;  // owned
    CQVSScriptVarTable m_ScriptVars;
    CQVVarTable m_LocalVars;

    // Header values.
    CQelLinkedList<VQAreaExpansion_st> m_lExpansionList;  // owned
    CQelString m_sComments;
    CQelLocString m_lsName;
    CQelString m_sTag;          // lower case
    CQVSAreaHeader* m_pHeader;  // owned
    CQelString m_sScripts[4];
    uint32_t m_nFlags;  // bit 0: interior
    int32_t m_nCameraStyle;
    CResRef m_cDefaultEnvMap;
    int32_t m_bUnescapable;
    int32_t m_bDisableTransit;
    int32_t m_nRestrictMode;
    uint8_t m_nChanceRain;
    uint8_t m_nChanceSnow;
    int32_t m_nChanceFog;
    uint8_t m_nChanceLightning;
    uint8_t m_nWindPower;
    uint32_t m_nMoonAmbientColor;
    uint32_t m_nMoonDiffuseColor;
    uint32_t m_nMoonFogColor;
    float m_fMoonFogNear;
    float m_fMoonFogFar;
    uint8_t m_bMoonFogOn;
    uint8_t m_bMoonShadows;
    uint32_t m_nSunAmbientColor;
    uint32_t m_nSunDiffuseColor;
    uint32_t m_nSunFogColor;
    float m_fSunFogNear;
    float m_fSunFogFar;
    uint8_t m_bSunFogOn;
    uint8_t m_bSunShadows;
    uint8_t m_bDayNightCycle;
    uint8_t m_bIsNight;
    uint32_t m_nDynAmbientColor;
    uint8_t m_bNoRest;
    uint8_t m_nShadowOpacity;
    uint8_t m_nLightingScheme;
    int32_t m_nModSpotCheck;
    int32_t m_nModListenCheck;
    int32_t m_bMiniGame;
    uint16_t m_nLoadScreenId;
    uint32_t m_nGrassDiffuse;
    uint32_t m_nGrassAmbient;
    uint32_t m_nGrassEmissive;
    float m_fGrassDensity;
    float m_fGrassQuadSize;
    CResRef m_cGrassTexture;
    float m_fGrassProb[4];  // LL, LR, UL, UR
    float m_fAlphaTest;
    uint32_t m_nStealthXPMax;
    uint32_t m_nStealthXPCurrent;  // never above the maximum
    uint32_t m_nStealthXPLoss;
    int32_t m_bStealthXPEnabled;
    int32_t m_bTransPending;
    uint8_t m_nTransPendNextID;
    uint8_t m_nTransPendCurrID;
    // Dirt layers One, Two, Three; the formula stored with 0 and 1 swapped.
    int32_t m_nDirtyARGB[3];
    int32_t m_nDirtySize[3];
    int32_t m_nDirtyFormula[3];
    int32_t m_nDirtyFunc[3];
    int32_t m_nGridWidth;
    int32_t m_nGridHeight;

    // Weather.
    uint8_t m_nWeatherKind;  // 1 rain, 2 snow, 0 and 255 none
    int32_t m_bWeatherStarted;
    uint32_t m_nWeatherTimer;  // ms until the next roll
    uint32_t m_nLastUpdateDay;
    uint32_t m_nLastUpdateTime;
    uint8_t m_nWeatherOverride;  // 255: none
    uint8_t m_nLastWeatherSent;

    // Layout rooms (owned).
    int32_t m_nRoomCount;
    CQVSRoom* m_pRooms;
    // ARE rooms (owned arrays of m_nAreRoomCount) and, per layout room, the
    // index of the ARE room of its name (kNoAreRoom for none).
    int32_t m_nAreRoomCount;
    CQelString* m_pAreRoomNames;
    int32_t* m_pAreRoomEnvAudio;
    float* m_pAreRoomAmbientScale;
    int32_t* m_pAreRoomPsiRating;
    uint8_t* m_pAreRoomDisableWeather;
    uint8_t* m_pLayoutToAreRoom;
    // Part sounds of every ARE room, in order.
    int32_t m_nPartSoundCount;
    CQelArrayList<CQelString*> m_aPartSoundRoom;  // owned
    CQelArrayList<int32_t> m_aPartSoundLooping;
    CQelArrayList<CQelString*> m_aPartSoundModelPart;  // owned
    CQelArrayList<CQelString*> m_aPartSoundOmenEvent;  // owned
    CQelArrayList<CResRef*> m_aPartSoundSound;         // owned

    // Path points (owned); every connection is below the point count.
    uint32_t m_nPathPointCount;
    CQVSPathPoint* m_pPathPoints;
    uint32_t m_nConnectionCount;
    uint32_t* m_pConnections;

    CQVCArea* m_pClientArea;  // not owned

    // The elements a list really holds within its file (never more than its
    // stored count).
    static uint32_t ListCount(CResGFF* gff, CResList* list);

    // ---- Saving and the client-area message ----
    // One placeable camera of the in-game GUI as it is saved.
    struct SavedCamera {
        int32_t m_nId = -1;
        Vector m_vPosition;
        Quaternion m_qOrientation;
        float m_fPitch = 0.0f;
        float m_fHeight = 0.0f;
        float m_fFieldOfView = 55.0f;
        float m_fMicRange = 0.0f;
    };
    // What saving and the area message ask of parts not offered here yet.
    // A null call acts as absent, with the neutral answer given beside it.
    struct SaveCalls {
        // The creature's statistics mark it as a player character; 0.
        int (*IsPlayerCharacter)(CQVSCreature* creature) = nullptr;
        // The record of an item lying in the area or of a store; 1 (nothing written).
        int (*SaveItem)(CQVSObject* item, CResGFF* gff, CResStruct* s) = nullptr;
        int (*SaveStore)(CQVSStore* store, CResGFF* gff, CResStruct* s) = nullptr;
        // In-game GUI cameras: the count (0), then each slot (0 for an empty one).
        int (*GetPlaceableCameraCount)() = nullptr;
        int (*GetPlaceableCamera)(int index, SavedCamera* out) = nullptr;
    };
    static SaveCalls s_cSaveCalls;
    // Hands the object list writer and the player's area name to the save
    // code unless they are installed.
    static void InstallSaveHooks();
    // Gives the kinds of object what they ask of their area (its x-sorted
    // object list, trap list, sub-areas, heights, budging, segment crossings),
    // unless installed. The server's start calls it.
    static void InstallObjectCalls();

    // Writes the object list as "GIT " under the area's own name (whatever
    // name says) and adds the ids of its player characters to playerIds.
    // 1 when written.
    int SaveGIT(CERFFile* capsule, const CQelString& name, CQelArrayList<uint64_t>* playerIds);
    int SaveCreatures(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveItems(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveDoors(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveTriggers(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveEncounters(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveWaypoints(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveSounds(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SavePlaceables(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveStores(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveAreaEffects(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids);
    int SaveProperties(CResGFF* gff, CResStruct* top);
    int SaveMaps(CResGFF* gff, CResStruct* top);
    int SavePlaceableCameras(CResGFF* gff, CResStruct* top);
    // Writes the client-area body into the server's message; 0 when the
    // server has no message object.
    int PackAreaIntoMessage(float entryX, float entryY, float entryZ, CQVSPlayer* player);
    // The body before and after the ambient sound block.
    void PackAreaHead(float entryX, float entryY, float entryZ, std::vector<uint8_t>& out, int language = 0);
    void PackAreaTail(CQVSPlayer* player, std::vector<uint8_t>& out);
    // ---- end of saving and the client-area message ----

private:
    // How far from its last index a moving object's entry is looked for
    // before the whole list is scanned.
    static constexpr int kHintReach = 8;
    // Object id to its index after its last move; may be stale.
    std::unordered_map<uint64_t, int32_t> m_mIndexHints;

    void SetDefaults();
    CGameObject* LookUp(uint64_t id) const;
    // The object's x, or 0 when the id is no server object.
    int GetObjectX(uint64_t id, float* x) const;
    int IsPlayerControlled(uint64_t id) const;
    // The index of id, -1 when absent.
    int FindObjectIndex(uint64_t id);
    void PostScriptEvent(uint16_t type, uint64_t creatureId);
    void FreeRoomAudioParams();
    void FreeAreRoomArrays();
    void FreePartSounds();
    void FreePathPoints();
    void ReadAreRooms(CResGFF* gff, CResStruct* top);
    void ReadMap(CResGFF* gff, CResStruct* top);
    void InitializeMap(int present, int32_t resolution, int32_t northAxis, const int32_t points[4],
                       const float world[4], int32_t zoom);
    void ReadDirt(CResGFF* gff, CResStruct* top);
    void ReadFog(CResGFF* gff, CResStruct* top);
    void ReadGrass(CResGFF* gff, CResStruct* top);
    void ReadStealth(CResGFF* gff, CResStruct* top);
    int ReadPathConnections(CResGFF* gff, CResStruct* top);
    void PlaceObject(CQVSObject* object, const Vector& position, int fireEnterEvent);
    // The module's explored-area map; null without a module.
    CQVSAreaMap* ModuleAreaMap() const;

    // ---- Run time: weather, events, transitions, stealth experience, mines,
    // fog, head cloning, effects at a location, visual effects and budging
    // (CQVSAreaUpdate*.cpp). ----
public:
    static constexpr uint32_t kWeatherRollInterval = 300000;  // ms
    static constexpr uint32_t kHeartbeatInterval = 6000;      // ms
    static constexpr uint32_t kTransitionDelay = 500;         // ms
    static constexpr int kMaxMinesByParty = 15;
    static constexpr float kVisualEffectReach = 250.0f;
    static constexpr uint8_t kWeatherNone = 255;

    // kind 1 rain, 2 snow, 255 none (the current weather ends).
    void SetCurrentWeather(uint8_t kind, int started);
    void SetTransitionPending(int pending, uint8_t id);
    // Advances the transition id: 255 wraps to 1, never 0.
    uint8_t GetNextTransitionPendingID();
    void SetMaxStealthXP(uint32_t x);
    void SetCurrentStealthXP(uint32_t x);
    void AwardStealthXP(uint64_t creatureId);
    uint8_t GetNumMinesSetByPlayerParty();
    int GetPlayerCanSetMines();
    // Components 0.0 to 1.0; packed as 0x00BBGGRR.
    void SetFogColor(const Vector& colour);
    void EnforceNoPCHeadCloning(int head);
    // Owns the effect from the call on, unless a creature takes it over.
    void ApplyEffect(CGameEffect* effect, const Vector& position, const Vector& orientation);
    void PlayVisualEffect(int row, const Vector& position);
    void BudgeCreatures(const Vector& centre, const Vector& boxMin, const Vector& boxMax, uint64_t objectId,
                        int useActionPoint);

private:
    void RollWeather(uint32_t elapsed);
    void RunAreaScript(int slot);
    void SendWeatherToPlayers(uint8_t kind, int started);
    void HandleSignalEvent(CScriptEvent* event, uint64_t callerId, uint32_t day, uint32_t time);
    void HandleAreaTransition(CScriptEvent* event);
    void SpawnBodyBag(CServerAIBodyBagInfo* info);
    void ApplyAreaOfEffect(CGameEffect* effect, const Vector& position, const Vector& orientation);
    // 1 when the creature stands at a safe place for its own radii.
    int StandsSafely(CQVSCreature* creature);
    int BudgeTarget(CQVSCreature* creature, const Vector& centre, uint64_t objectId, int useActionPoint,
                    Vector* target);
    // ---- end of run time ----

    // ---- In-area grid search and path smoothing (CQVSAreaPlanner*.cpp) ----
public:
    // One successor of a grid cell.
    struct CQVSAreaGridSuccessors {
        int32_t m_nCost;
        int32_t m_nX;
        int32_t m_nY;
        int32_t m_nZ;
    };
    static constexpr int kGridTableEntries = 512;
    static constexpr int kGridTableBytes = kGridTableEntries * 16;
    static constexpr int kGridMaxExpansions = 64;
    static constexpr int kGridExtraCells = 38;
    static constexpr int kGridMaxSuccessors = 9;
    // The planner's line test and clock. Production installs the area's own
    // direct-line test and the high-resolution counter (InstallSightHooks);
    // planner tests put synthetic worlds and clocks in their place.
    struct PlannerCalls {
        int (*LineTest)(CQVSArea* area, const Vector& from, const Vector& to, float radius,
                        float height) = nullptr;
        double (*NowUs)() = nullptr;
    };
    static PlannerCalls s_cPlannerCalls;
    // The direct-line test of the planner's search state (the production line test).
    static int DirectLineTest(CQVSArea* area, const Vector& from, const Vector& to, float radius, float height);
    // Microseconds of the planner's clock.
    static double PlannerNowUs();
    // Microseconds and milliseconds of the high-resolution counter, the
    // program's one clock (production's NowUs and NowMs).
    static double CounterNowUs();
    static double CounterNowMs();
    // Microseconds per planning call and per restartable smoothing call.
    static int32_t s_nAiTimeSlice;
    static int32_t s_nSmoothTime;

    // 1 in progress, 2 way points ready, 3 failed.
    int PlotGridPath(CPathfindInformation* state, int32_t timeSlice);
    int GridDFSearch(int depth, int g, int c, int x, int y, int z);
    int GridDFSGenerateSuccessors(int g, int c, int x, int y, int z, CQVSAreaGridSuccessors** out);
    void GridDFSTransTableInitialize();
    int GridDFSTransTableGet(int x, int y, int* g, int* c);
    void GridDFSTransTablePut(int x, int y, int g, int c);

    int SmoothPointsOnPath();
    // 1 unfinished (call again), 0 way points ready.
    int SmoothPointsOnPathRestartable();
    void SmoothSelection(int32_t count, const float* in, int32_t* outCount, float** out);
    int SmoothSelectionRestartable(int32_t count, const float* in, int32_t* outCount, float** out);
    void SmoothSelectNodes(int32_t count, const float* in, int32_t* outCount, float** out, int subdivide,
                           int select);
    int SmoothSelectNodesRestartable(int32_t count, const float* in, int32_t* outCount, float** out,
                                     int subdivide, int select, float threshold);
    void SmoothCornerOptimize(int32_t count, const float* in, int32_t* outCount, float** out);
    int ComputeBestCorner(const Vector& a, const Vector& b, const Vector& c, float radius, float height,
                          Vector* p1, Vector* p2);
    static float ComputePathDistance(int32_t count, const float* in);

    // The planner's state for the running call; not owned.
    CPathfindInformation* m_pPlannerState = nullptr;
    uint8_t* m_pGridTable = nullptr;  // in use by the running grid search
    int32_t m_bGridAbort = 0;
    int32_t m_nGridExpansions = 0;
    // When the running restartable smoothing call must yield; -1 outside one.
    double m_dSmoothDeadlineUs = -1.0;

    // The direct-line test from the planner's state, z 0 at both ends:
    // the raw result, or whether it was 1.
    int PlannerLineTest(const Vector& from, const Vector& to, float radius);
    int PlannerLineClear(const Vector& from, const Vector& to, float radius);

private:
    Vector GridCellPosition(int x, int y) const;
    int SmoothRestartableStep();
    int SelectNodesCore(int32_t count, const float* in, std::vector<float>& out, int subdivide, int select,
                        float threshold, float radius, int32_t& f, std::vector<float>& pending,
                        double deadline);
    // ---- end of in-area grid search and path smoothing ----

    // ---- Sight, walk tests, obstruction and spatial queries
    // (CQVSAreaSight*.cpp, CQVSAreaQueries*.cpp) ----
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kMaxDirectLineRooms = 100;
    static constexpr int kMaxObstructionHops = 16;
    static constexpr float kObstructionTimeMs = 100.0f;

    // The radii and ids a search reads, copied from the walker's path-search
    // state by the caller.
    struct SearchState {
        float m_fPersonalSpace = 0.5f;
        float m_fCreatureSpace = 0.5f;
        float m_fCameraSpace = 0.5f;
        float m_fHeight = 1.8f;
        uint64_t m_oidOwner = kNoObject;
        uint64_t m_oidTarget = kNoObject;
        uint64_t m_oidIgnoreStatic = kNoObject;
        uint64_t m_oidIgnored[2] = {kNoObject, kNoObject};
        int32_t m_bIgnoreCreatures = 0;
    };
    // The radii and ids of a path-search state as the spatial queries read them.
    static SearchState SearchStateFor(const CPathfindInformation* state);
    // A door or placeable walkmesh's world box, in registration order.
    struct StaticBox {
        uint64_t m_oid;
        Vector m_vMin;
        Vector m_vMax;
    };
    // What the queries ask of creatures, doors and the world that has no
    // field here yet. A null call gives the neutral answer beside it.
    struct SightCalls {
        float (*GetCreatureSpace)(CQVSCreature* c) = nullptr;       // 0.0
        float (*GetPersonalSpace)(CQVSCreature* c) = nullptr;       // 0.0
        float (*GetCameraSpace)(CQVSCreature* c) = nullptr;         // 0.0
        int (*CollidesWithOthers)(CQVSCreature* c) = nullptr;       // 1
        int (*IsDying)(CQVSCreature* c) = nullptr;                  // 0
        int (*MayBump)(uint64_t owner, CQVSCreature* c) = nullptr;  // 0
        // The segment test of a door's or placeable's walkmesh, 1 clear.
        // Production installs the object's own test (StaticObjectLineTest);
        // line-test tests record the calls in its place.
        int (*StaticObjectTest)(CQVSArea* area, uint64_t id, const Vector& from, const Vector& to, float lowZ,
                                float highZ, float radius, CWalkHitInfo* hit) = nullptr;
        // Milliseconds of the sight queries' clock (the obstruction budget).
        double (*NowMs)() = nullptr;
        // The creature's radii and ids for a search; 0 when it has none.
        int (*GetSearchState)(uint64_t creatureId, SearchState* out) = nullptr;
    };
    static SightCalls s_cSightCalls;
    // The walkmesh segment test of the door or placeable with the id; 1 clear.
    static int StaticObjectLineTest(CQVSArea* area, uint64_t id, const Vector& from, const Vector& to, float lowZ,
                                    float highZ, float radius, CWalkHitInfo* hit);

    // Lets doors and placeables register their boxes with their area and
    // doors test walkable points, unless installed. The server's start calls it.
    static void InstallSightHooks();
    // The running module's explored-area map set up, and given a saved
    // map's words: production's InitializeAreaMap and LoadSavedAreaMapData.
    static void InitializeModuleAreaMap(int present, int32_t resolutionX, int32_t northAxis, int32_t mapPt1X,
                                        int32_t mapPt1Y, int32_t mapPt2X, int32_t mapPt2Y, float worldPt1X,
                                        float worldPt1Y, float worldPt2X, float worldPt2Y, int32_t zoom);
    static void LoadModuleAreaMapData(const uint32_t* words, uint32_t wordCount, int32_t resolutionX,
                                      int32_t resolutionY);
    void AddStaticBoundingBox(uint64_t id, const Vector& boxMin, const Vector& boxMax);
    void RemoveStaticBoundingBox(uint64_t id);
    static int GetIsIDInExcludeList(uint64_t id, const CQelArrayList<CGameObject*>* list);
    int NoNonWalkPolysDetailed(const Vector& from, const Vector& to, float lowZ, float highZ, float radius,
                               uint64_t* blockingId, CQelArrayList<CGameObject*>* exclude,
                               int handleTransparent, CWalkHitInfo* hit, int closedDoorsOnly);
    int NoNonWalkPolys(const Vector& from, const Vector& to, float lowZ, float highZ, float radius,
                       CWalkHitInfo* hit, int closedDoorsOnly);
    int NoNonWalkPolysInDoors(const Vector& from, const Vector& to, float lowZ, float highZ, float radius,
                              uint64_t* blockingId, CQelArrayList<CGameObject*>* exclude,
                              int handleTransparent);
    virtual int HandleTransparentDoors(const Vector& from, const Vector& to, float lowZ, float highZ,
                                       float radius, uint64_t* blockingId,
                                       CQelArrayList<CGameObject*>* exclude);
    virtual int ClearLineOfSight(const Vector& from, const Vector& to, Vector* hitPoint, uint64_t* blockingId,
                                 uint64_t excluded1, uint64_t excluded2, int handleTransparent,
                                 int alwaysTestRooms);
    int GetSurfaceMaterial(const Vector& p);
    int PositionWalkable(const Vector& p);
    // 0 clear to 1 fully obstructed.
    float ComputeObstructionFactor(const Vector& first, const Vector& second);
    int NoNoneWalkPolysInStaticObject(uint64_t id, const Vector& from, const Vector& to, float lowZ,
                                      float highZ, float radius, CWalkHitInfo* hit);

    // 1 clear, 0 left the rooms, -1 not walkable, -2 door or placeable, -3 creature.
    int TestDirectLine(const Vector& from, const Vector& to, float radius, float height, CWalkHitInfo* hit);
    int TestSafeLocationPoint(const Vector& p, SearchState* state);
    int NoCreaturesOnLine(const Vector& from, const Vector& to, SearchState* state, int bump,
                          uint64_t* blocker, int targetOverlap, CWalkHitInfo* hit);
    int ComputeSafeLocation(const Vector& p, float radius, SearchState* state, int doorCheck, Vector* out);
    Vector ComputeAwayVector(const Vector& from, const Vector& away, float distance, SearchState* state);
    int ShrinkLineByCreatures(const Vector& from, const Vector& to, Vector* end);
    int ComputeSafeLocationInDirection(const Vector& p, const Vector& direction, float distance,
                                       SearchState* state, int doorCheck, Vector* out);
    // 1 when a point seen by no creature was found; out holds the least seen.
    int ComputeNonVisibleLocation(const Vector& p, SearchState* state, int unused, Vector* out,
                                  float unusedF);
    int CountVisibleToPlayers(const Vector& p, int maximum);
    CQVSRoom* GetRoom(int index);
    int GetRoomIndex(const Vector& p, int allTriangles);
    // 0 for a point in no room or an area without room entries.
    int32_t GetRoomPsiRating(const Vector& p);
    uint8_t GetRoomDisableWeather(const Vector& p);
    // The first door whose plane the segment crosses; kNoObject for none.
    uint64_t GetDoorCrossed(const Vector& from, const Vector& to);
    int IntersectingLineSegment(const Vector& from, const Vector& to, CQelArrayList<uint64_t>* ids);
    int InSubAreas(const Vector& p, CQelArrayList<uint64_t>* ids);
    // 1 when a sound finds a way from one point to the other; the area's
    // sound paths are not modelled, so a sound always has one. Asked only
    // in areas whose sound-path flags are set.
    virtual int PlotSoundPath(SearchState*, const Vector& /*from*/, const Vector& /*to*/) { return 1; }
    uint8_t m_nSoundPathFlags = 0;
    // The state the line tests read; not owned.
    SearchState* m_pCurrentSearchState = nullptr;
    std::vector<StaticBox> m_aStaticBoxes;

private:
    int CreatureBlocks(CQVSCreature* c, const Vector& from, const Vector& to, float r, SearchState* state,
                       int targetOverlap);
    int SafeCandidate(const Vector& p, const Vector& c, SearchState* state, int doorCheck);
    int DoorCheckHolds(const Vector& p, SearchState* state);
    // ---- end of sight, walk tests and spatial queries ----

    // ---- Path-point search (CQVSAreaPathPoints*.cpp) ----
public:
    // One successor of an expanded path point.
    struct CQVSPathPointSuccessors {
        uint32_t m_nPathPoint;
        float m_fCost;
        float m_fDistanceToEnd;
    };
    static constexpr int kPathPointTableEntries = 512;
    static constexpr int kPathPointMaxDepth = 51;
    static constexpr int kPathPointMaxExpansions = 4096;
    static constexpr int kPathPointRings = 50;
    static constexpr float kPathPointRingStep = 10.0f;
    static constexpr float kPathPointEmptyCost = 3.4028235e37f;

    // Found flag; index 0 and found when the area has no path points or no
    // current search state, -1 and 0 when no point within 50 rings is seen.
    int ClosestPathPoint(const Vector& p, int32_t* index);
    // 1 when end was reached below point; the chain is left in
    // m_aPathPointChain.
    int PathPointDFSearch(int depth, float g, float c, uint32_t point, uint32_t end);
    // The successors of point, nearest to end first; caller frees *out.
    int PathPointDFSGenerateSuccessors(uint32_t point, uint32_t end, CQVSPathPointSuccessors** out);
    void PathPointDFSTransTableInitialize();
    int PathPointDFSTransTableGet(float x, float y, float* g, float* c);
    void PathPointDFSTransTablePut(float x, float y, float g, float c);
    // Puts the path points in ascending x and renumbers their connections.
    void SortPathPoints();
    // The transitions of the object list into areas whose route mark is
    // clear, less the excluded ids. With out (room for capacity ids) they are
    // listed and their target areas marked.
    int CountAreaTransitionTriggers(uint64_t* out, int capacity, int excludedCount, const uint64_t* excluded);
    // The area a trigger or linked door leads to; null for anything else.
    CQVSArea* TransitionTargetArea(uint64_t id);
    // The first stages of a path-point search, reading the radii from
    // m_pCurrentSearchState; entryUs is when the search call began on the
    // planner clock. Each returns 1 in progress, 3 failed, or 0 to go on with
    // the next stage in the same call. Start: safe start and end and their
    // nearest path points.
    int PathPointStartStage(CPathfindInformation* state, int32_t slice, double entryUs);
    // Chain: deepening searches until a chain is found or the slice is used.
    int PathPointChainStage(CPathfindInformation* state, int32_t slice, double entryUs);
    // The whole staged search: 1 in progress, 2 way points ready, 3 failed.
    // Resumes at the stage parked in state. The slice (microseconds) is
    // checked after each stage and between deepening iterations; joining and
    // smoothing have s_nSmoothTime instead.
    int PlotPathPointPath(CPathfindInformation* state, int32_t timeSlice);

    // Four floats per entry: x, y, g, c; empty until first initialized.
    std::vector<float> m_aPathPointTable;
    int32_t m_nPathPointExpansions = 0;
    int32_t m_bPathPointAbort = 0;
    std::vector<int32_t> m_aPathPointChain;

private:
    static int PathPointBucket(float x, float y);
    static int PathPointSliceUsed(double entryUs, int32_t slice);
    void PathPointForgetSavedSearch(CPathfindInformation* state);
    void PathPointTakeChain(CPathfindInformation* state);
    // Runs the stages from the parked one until one returns 1, 2 or 3.
    int PathPointRunStages(CPathfindInformation* state, int32_t slice, double entryUs);
    // The legs from the start to the chain's first point and from its last
    // point to the end; the same results as the start and chain stages.
    int PathPointFirstLegStage(CPathfindInformation* state, int32_t slice, double entryUs);
    int PathPointLastLegStage(CPathfindInformation* state, int32_t slice, double entryUs);
    // Joins the legs and the chain into the raw path and smooths it: 1
    // unfinished, 2 way points ready, 3 failed.
    int PathPointJoinStage(CPathfindInformation* state, double entryUs);
    // Grid search of one leg from start to end with the request's own start
    // and end parked; on 2 the raw path moves into *leg (owned, floats).
    int PathPointGridLeg(CPathfindInformation* state, const Vector& start, const Vector& end, int32_t slice,
                         float** leg, int32_t* count);
    // The position (z 0) of chain entry i; 0 when the entry names no point.
    int PathPointChainPosition(const CPathfindInformation* state, int32_t i, Vector* out) const;
    // Sets the state's ignore-creatures flag and the search state read by the
    // line tests with it.
    void PathPointIgnoreCreatures(CPathfindInformation* state, int32_t flag);
    // ---- end of path-point search ----
};

// How much lies between a sound and the listener in the running server's
// current area: 0 clear to 1 fully obstructed; 0 for a second point at the
// origin or without an area.
float GetObstructionFactor(const Vector& first, const Vector& second);
float GetObstructionFactorIn(CQVSArea* area, const Vector& first, const Vector& second);
