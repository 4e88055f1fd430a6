#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "CGameObject.h"
#include "CQVSScriptVarTable.h"
#include "CQVVarTable.h"
#include "CQelArrayList.h"
#include "CQelLinkedList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResHelper.h"
#include "CResIFO.h"
#include "CResRef.h"
#include "CResStruct.h"

// Add and remove "<override path>\\modules" of every override path as a
// resource directory.
void AddModuleOverrideResourceDirectories();
void RemoveModuleOverrideResourceDirectories();

class CPathfindInformation;
class CQVSArea;
class CQVSAreaMap;
class CQVSPlayer;
class CResGFF;
class CScriptEvent;

struct VQModuleExpansion_st {
    CQelLocString m_lsName;
    int32_t m_nId = 0;
};

struct VQModuleCutScene_st {
    CResRef m_cName;
    uint32_t m_nId = 0;
};

struct VQPlayerListItem_st {
    CQelString m_sCommunityName;
    CQelLocString m_lsFirstName;
    CQelLocString m_lsLastName;
    uint8_t m_bPrimaryPlayer = 0;
};

// One entry of the module's character list message.
struct VQPlayerCharacterList_st {
    CQelLocString m_lsFirstName;
    CQelLocString m_lsLastName;
    uint8_t m_nType = 14;
    CResRef m_cResRef;
    uint16_t m_nPortraitId = 0xFFFF;
    CResRef m_cPortrait;
    // Class id ("Class", -1 when absent) and level, one per class.
    std::vector<std::pair<int32_t, uint8_t>> m_lstClasses;
    // Compares the first and last names only.
    bool operator==(const VQPlayerCharacterList_st& other) const {
        return m_lsFirstName == other.m_lsFirstName && m_lsLastName == other.m_lsLastName;
    }
};

struct CQVSTagNode {
    // At most 39 characters (CQVSModule::CutTag).
    char m_szTag[40];
    uint64_t m_id;
};

struct CWorldJournalEntry {
    static const uint32_t FLAG_STRREF = 1;
    CQelString m_sFirst;
    CQelString m_sSecond;
    uint32_t m_nCalendarDay = 0;
    uint32_t m_nTimeOfDay = 0;
    uint32_t m_nSecondStrref = 0;
    // The id, or the first string reference when FLAG_STRREF is set.
    int32_t m_nId = 0;
    uint32_t m_nFlags = 0;
};

// The one loaded module (object type 3): its module information, its single
// area, the game calendar with the day and night state, the module scripts,
// the tag lookup table through which every tagged server object is found,
// the limbo creatures and the world journal. The server application makes
// it for a staged load and enters it in its object table itself. Game thread
// only.
class CQVSModule : public CResHelper<CResIFO, CResIFO::RESOURCE_TYPE>, public CGameObject {
public:
    enum DayState : uint8_t {
        DAY_STATE_DAY = 1,
        DAY_STATE_NIGHT = 2,
        DAY_STATE_DAWN = 3,
        DAY_STATE_DUSK = 4
    };
    enum Script {
        SCRIPT_HEARTBEAT,
        SCRIPT_USER_DEFINED,
        SCRIPT_MODULE_LOAD,
        SCRIPT_MODULE_START,
        SCRIPT_CLIENT_ENTER,
        SCRIPT_CLIENT_LEAVE,
        SCRIPT_ACTIVATE_ITEM,
        SCRIPT_ACQUIRE_ITEM,
        SCRIPT_UNACQUIRE_ITEM,
        SCRIPT_PLAYER_DEATH,
        SCRIPT_PLAYER_DYING,
        SCRIPT_SPAWN_BUTTON_DOWN,
        SCRIPT_PLAYER_REST,
        SCRIPT_PLAYER_LEVEL_UP,
        SCRIPT_EQUIP_ITEM,
        SCRIPT_COUNT
    };
    // Load errors of the staged load.
    static constexpr int LOAD_ERROR_NO_MODULE_INFORMATION = 1;
    static constexpr int LOAD_ERROR_AREA = 4;
    static constexpr int MAX_TAG_LENGTH = 39;
    static constexpr uint64_t HEARTBEAT_INTERVAL = 6000;  // ms

    // fromSavedGame: the module comes from a saved game (resource type 2057
    // or 3009). Adds the module's resource sources at once.
    CQVSModule(const CQelString& name, int fromSavedGame, uint64_t id = INVALID_OBJECT_ID);
    ~CQVSModule() override;
    CQVSModule(const CQVSModule&) = delete;
    CQVSModule& operator=(const CQVSModule&) = delete;

    CQVSModule* AsQVSModule() override { return this; }

    // The staged load: start, one step per area (step: the stall record's
    // progress count), finish. Each returns 0 or a load error.
    virtual int LoadModuleStart(const CQelString& name, int loadingFromSavedGame);
    virtual int LoadModuleInProgress(int step);
    virtual int LoadModuleFinish();
    // Reads the module information from the struct; 1 when it holds exactly
    // one area element, else 0 (nothing after the area list is read then).
    int ReadModuleInformation(CResGFF* gff, CResStruct* top, int loadingFromSavedGame);
    int LoadLimboCreatures(CResGFF* gff, CResStruct* s, int restore);
    // Appends the module description to the server message being written:
    // the module name (the resource path after its first ':'), "Mod_Name",
    // the minutes per hour, the hak name (always empty) and the start movie.
    // The player id is not used. 0 without a server message.
    int PackModuleIntoMessage(uint32_t playerId);
    void PackPlayerCharacterListIntoMessage(CQVSPlayer* player,
                                            CQelArrayList<VQPlayerCharacterList_st>& list);

    // The module's own update and its area's, on alternate calls.
    virtual void DoUpdate();
    // 1 when the heartbeat script ran in this call.
    int AIUpdate();
    void UpdateTime(uint32_t calendarDay, uint32_t timeOfDay, uint32_t elapsed);
    static uint8_t ComputeDayState(uint32_t hour, uint32_t dawnHour, uint32_t duskHour);
    void TimeStopSanityCheck();
    // Owns eventData from the call on.
    virtual void EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t day, uint32_t time);

    CQVSArea* GetArea();
    void ClearAreaCache();
    // The server object with this id, null when there is none.
    static CGameObject* LookUpObject(uint64_t id);

    // Path planning for a walker's search state, one call per AI update
    // within timeSlice microseconds: 1 in progress, 2 way points ready,
    // 3 failed.
    int PlotPath(CPathfindInformation* state, int32_t timeSlice);
    int PlotInterAreaPath(CPathfindInformation* state, int32_t timeSlice);
    int PlotPathInArea(CPathfindInformation* state, int32_t timeSlice);
    // 1 when a route of areas to the end area was found and the first leg's
    // goal set.
    int ComputeInterAreaPath(CPathfindInformation* state);
    int InterAreaDFS(int depth, int limit, CPathfindInformation* state);
    // The transitions out of route area [depth]; the caller frees *out.
    int GenerateInterAreaDFSSuccessors(int depth, CPathfindInformation* state, uint64_t** out);
    // Points the end at the route's first transition, parking the final
    // destination.
    void SetIntraAreaGoal(CPathfindInformation* state);
    virtual CQVSAreaMap* GetAreaMap() { return m_pAreaMap; }

    // Tags: the tag text is cut to MAX_TAG_LENGTH characters wherever it is
    // stored or compared.
    static void CutTag(const char* tag, char out[MAX_TAG_LENGTH + 1]);
    uint64_t GetWaypoint(const CQelString& tag);
    uint64_t FindObjectByTagTypeOrdinal(const CQelString& tag, int objectType, int n);
    uint64_t FindObjectByTagOrdinal(const CQelString& tag, int n);
    int AddObjectToLookupTable(const CQelString& tag, uint64_t id);
    int RemoveObjectFromLookupTable(const CQelString& tag, uint64_t id);
    int FindTagPositionInTable(const char* text);

    void AddObjectToLimbo(uint64_t id);
    void RemoveObjectFromLimbo(uint64_t id);
    int IsObjectInLimbo(uint64_t id);

    void AddWorldJournalEntry(int32_t id, const CQelString& first, const CQelString& second, uint32_t day,
                              uint32_t time);
    void AddWorldJournalEntryStrref(uint32_t first, uint32_t second, uint32_t day, uint32_t time);
    void DeleteWorldJournalEntry(int32_t id);
    void DeleteWorldJournalEntryStrref(uint32_t first);
    void DeleteWorldJournalAllEntries();
    int32_t GetWorldJournalIndexUnique();

    void GetTime(uint32_t* year, uint32_t* month, uint32_t* day, uint32_t* hour, uint8_t* dayState,
                 uint32_t* transition);
    CQelString GetModuleResourceName();
    int GetPrimaryPlayerIndex();
    // The first entry with these community, first and last names; -1.
    int GetPlayerIndexInPlayerList(const CQelString& communityName, const CQelLocString& firstName,
                                   const CQelLocString& lastName);

    void AddModuleResources(const CQelString& path);
    void RemoveModuleResources(const CQelString& path);

    // Makes the area of an area step; tests put doubles here.
    static CQVSArea* (*s_pfnNewArea)(const CResRef& name, uint64_t id);

    CQelString m_sModuleName;
    int32_t m_bFromSavedGame;
    // Set for a saved module of resource type 3009, with its name.
    int32_t m_bSavedModuleImage;
    CQelString m_sSavedModuleImageName;

    CQelLinkedList<VQModuleExpansion_st> m_lExpansionList;
    CQelLinkedList<VQModuleCutScene_st> m_lCutSceneList;
    CResRef m_cAreaName;
    uint64_t m_oidArea;
    int32_t m_bUpdateModuleNext;
    CQelLinkedList<VQPlayerListItem_st> m_lPlayerList;
    CQelLocString m_lsModuleDescription;
    CQelLocString m_lsModuleName;
    uint8_t m_pModuleId[32];
    int32_t m_nCreatorId;
    uint32_t m_nVersion;
    CResRef m_cEntryArea;
    float m_fEntryX, m_fEntryY, m_fEntryZ;
    float m_fEntryDirX, m_fEntryDirY;
    CQelString m_sResourcePath;
    CResRef m_cHakName;
    CResRef m_cStartMovie;
    CQVSScriptVarTable m_cScriptVarTable;
    CQVVarTable m_cVarTable;
    CQelString m_sScripts[SCRIPT_COUNT];
    uint32_t m_nLastHeartbeatDay;
    uint32_t m_nLastHeartbeatTime;
    CQelArrayList<CQVSTagNode> m_aTagLookupTable;

    // Last-event values.
    int32_t m_nLastUserDefinedEventNumber;
    uint64_t m_oidLastEnter;
    uint64_t m_oidLastExit;
    uint64_t m_oidLastItemAcquired;
    uint64_t m_oidLastItemAcquiredBy;
    uint64_t m_oidLastItemUnacquired;
    uint64_t m_oidLastItemUnacquiredFrom;
    uint64_t m_oidLastRested;
    uint8_t m_nLastRestEventType;
    uint64_t m_oidLastPlayerDied;
    uint64_t m_oidLastPlayerDying;
    uint64_t m_oidLastSpawnButtonPresser;
    uint64_t m_oidItemActivation[4];
    float m_fItemActivation[3];
    uint64_t m_oidLastLevelledUp;
    uint64_t m_oidLastEquipped;

    // Calendar.
    uint8_t m_nMinutesPerHour;
    uint8_t m_nDawnHour;
    uint8_t m_nDuskHour;
    uint8_t m_nStartMonth;
    uint8_t m_nStartDay;
    uint8_t m_nStartHour;
    uint8_t m_nXPScale;
    // The rest of the start time and the paused world time, from a saved
    // game or carried over from the module being left.
    uint16_t m_nStartMinute;
    uint16_t m_nStartSecond;
    uint16_t m_nStartMillisecond;
    uint32_t m_nPausedTimeOfDay;
    uint32_t m_nPausedCalendarDay;
    uint32_t m_nCurrentYear;
    uint32_t m_nCurrentMonth;
    uint32_t m_nCurrentDay;
    uint32_t m_nCurrentHour;
    uint32_t m_nTransitionTime;  // ms
    uint8_t m_nDayState;
    uint32_t m_nLastTimeUpdateDay;
    uint32_t m_nLastTimeUpdateTime;

    int32_t m_bIsSaveGame;
    CQelArrayList<CWorldJournalEntry> m_aWorldJournal;
    int32_t m_bReleased;
    CQelArrayList<uint64_t> m_aLimboCreatures;
    // Creatures holding an invisibility or sanctuary effect, each once.
    CQelArrayList<uint64_t> m_aInvisibleCreatures;
    CQelString m_sTag;
    int32_t m_bIsVQMFile;
    CQelString m_sVQMResName;
    CQVSAreaMap* m_pAreaMap;
    // The byte the developer command "module value" last stored; 0 at start.
    uint8_t m_nDeveloperValue = 0;
    uint64_t m_oidAreaCache;
    CQVSArea* m_pAreaCache;

private:
    // Areas whose route mark the running route search set.
    CQelArrayList<uint64_t> m_aRouteMarkedAreas;
    void ClearRouteMarks();

    void ReadIdentity(CResGFF* gff, CResStruct* top);
    void ReadCalendar(CResGFF* gff, CResStruct* top, int loadingFromSavedGame);
    void ReadLists(CResGFF* gff, CResStruct* top);
    int ReadAreaList(CResGFF* gff, CResStruct* top, int* count);
    void ReadSavedGameState(CResGFF* gff, CResStruct* top);
    void ReadPlayerList(CResGFF* gff, CResStruct* top);
    void ApplyCalendar();
    void LoadFactions();
    void BindModuleInformation();
    void ReleaseModuleInformation();
    void RunModuleScript(int script);
    void HandleScriptEvent(CScriptEvent* event, uint64_t callerId, uint32_t day, uint32_t time);
    void AddOverrideLips(CQelArrayList<CQelString>& added, const CQelString& name);
    void DrawLoadBar(int value);
};

// The index of the module's saved player list that an entry name holds in
// decimal; -1 for an empty name, anything but digits, or over nine digits.
int32_t ModuleEntryIndex(const CResRef& name);
