#pragma once
// The world server's state and work behind the CServerQelApp facade: its
// services, the server frame with stall events, timers and shutdown, the
// routing of received frames, and the lookups by object id. There is one at
// a time, reachable through s_pInternal while it lives. Game thread only;
// the server takes no locks.
#include <cstdint>

#include "CQVGlobalVariableTable.h"
#include "CQVPartyTable.h"
#include "CQelArrayList.h"
#include "CQelLinkedList.h"
#include "CQelString.h"
#include "CQelTimers.h"
#include "Vector.h"

class CFactionManager;
class CGameObject;
class CGameObjectArray;
class CNetLayer;
class CQelLocString;
class CResRef;
class CQVReentrantServerStats;
class CQVSArea;
class CQVSAreaOfEffectObject;
class CQVSCreature;
class CQVSDoor;
class CQVSEncounter;
class CQVSItem;
class CQVSMessage;
class CQVSModule;
class CQVSObject;
class CQVSPlaceable;
class CQVSPlayer;
class CQVSSoundObject;
class CQVSStore;
class CQVSSysAdmin;
class CQVSTrigger;
class CQVSWaypoint;
class CQVVirtualMachineCommands;
class CServerAIMaster;
class CServerInfo;
class CServerQelApp;
class CWorldTimer;

class CServerQelAppInternal {
public:
    enum ServerMode : int16_t { SERVER_MODE_NONE = 0, SERVER_MODE_LOADED = 1, SERVER_MODE_RUNNING = 2 };
    enum PauseBits : uint8_t { PAUSE_TIME_STOP = 1, PAUSE_PAUSE = 2 };

    static const uint64_t kGracefulNoticeWait = 180000000;   // µs
    static const uint64_t kImmediateShutdownWait = 1000000;  // µs
    static const uint32_t kAutoSaveInterval = 900001;        // ms
    static const uint64_t kObjectUpdateInterval = 200000;    // µs
    static const uint32_t kDeathCheckInterval = 1000;        // ms
    static const uint32_t kDeathSafeTime = 5000;             // ms
    static const int kHostileReputation = 10;

    explicit CServerQelAppInternal(CServerQelApp* facade);
    ~CServerQelAppInternal();
    CServerQelAppInternal(const CServerQelAppInternal&) = delete;
    CServerQelAppInternal& operator=(const CServerQelAppInternal&) = delete;

    // Life cycle, in the order the application manager calls it.
    void StartServices();
    // Reads the global-variable catalogue; 1.
    int Initialize();
    // One server frame; 0.
    int MainLoop();
    void Uninitialize() {}
    void StopServices();

    // Frame routing.
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag);
    int ContinueMessageProcessing();

    // Timers and shutdown.
    int UpdateAutoSaveTimer();
    void Shutdown(int graceful, int collect);
    int UpdateShutdownTimer(uint64_t now);
    void TempDeathUpdate();
    void UpdateMapData();
    void UpdateClientGameObjects(int updateNow);
    void UpdateClientGameObjectsForPlayer(CQVSPlayer* player, int updateNow, uint64_t now);
    // Ends a failed staged load with the code; the result of sending the load-bar end.
    int DealWithLoadGameError(int code);

    // Pause bits (1 time stop, 2 pause): during a time stop the world timer
    // stands still, during a pause the time-stop timer too. The objects on
    // the exclusion list of the active kind run on that kind's own timer.
    int GetPauseState(uint8_t bits) const { return (m_nPauseState & bits) != 0; }
    // 2 while the pause bit is set, else 1 while the time-stop bit is set, else 0.
    int GetActivePauseState() const;
    // Sets or clears the bits and moves the three timers along; nothing
    // when whether any of the bits is set already matches on.
    void SetPauseState(uint8_t bits, int on);
    void TogglePauseState(uint8_t bits);
    // With the pause bit the pause list, else with the time-stop bit the
    // time-stop list; an id is listed once, at the tail.
    void AddToExclusionList(uint64_t id, uint8_t bits);
    // With the time-stop bit the time-stop list, else with the pause bit the
    // pause list.
    void RemoveFromExclusionList(uint64_t id, uint8_t bits);
    // The list of the active kind; null when nothing is frozen.
    CQelLinkedList<uint64_t>* GetActiveExclusionList();
    // 1 when nothing is frozen or the id is on the active list.
    int IsOnActiveExclusionList(uint64_t id);
    // The timer the object runs on: the world timer for the invalid id, when
    // nothing is frozen and for objects not on the active list.
    CWorldTimer* GetActiveTimer(uint64_t id);
    // Restarts the update clocks of the listed objects (kind 2 the pause
    // list, any other the time-stop list) at their active timer's world time.
    void ReprocessExclusionListActions(int kind);

    // Players and logins. change 1: the connection joined, 0: it left; the
    // flag is not used.
    void PlayerListChange(uint32_t playerId, int change, int flag);
    // Gives the player a character by request kind (2 server vault, 14 the
    // module's saved player list, 15 the last module move, 17 the player's
    // vault folder, else the bytes the client sent); 0 when those bytes
    // cannot be stored, else 1.
    int LoadCharacterStart(uint8_t kind, CQVSPlayer* player, const CResRef& file, const void* data,
                           uint32_t size);
    int SendCharacterQuery(CQVSPlayer* player);
    // A resumed autosave's stored characters ("TEMP:pifo") go to the
    // players of this new server in the order they ask for them: a player
    // without a stored character takes the next one.
    void ResumeStoredCharacters();
    void TakeResumedCharacter(CQVSPlayer* player);
    // Queues the enter event (and the death event of a dead creature) for
    // the module; 1.
    int LoadCharacterFinish(CQVSPlayer* player, int restore);
    int ValidatePlayerLogin(CQVSPlayer* player);
    // 0 when the module's saved player list has no primary player.
    int LoadPrimaryPlayer(CQVSPlayer* player);
    int ExportAllPlayers();
    // Answered when a staged module load finishes; an id is listed once.
    void AddCharListRequest(uint32_t playerId);
    // The first player whose creature's first name in the player's language
    // is the name; 0x7F000000 when none.
    uint32_t ResolvePlayerByFirstName(const CQelString& name);
    CQelString GetPlayerListString();
    // Lets a saved game's module load the primary player and create the
    // party through this server; called once the server's services exist.
    static void InstallPlayerCalls();
    // Every call through which the server's objects, module, area and saves
    // reach this server, installed once its services exist. Fields whose
    // provider is not built yet stay as they are.
    static void InstallServerHooks();

    // Lookups by object id.
    CGameObject* GetGameObject(uint64_t id);
    // The running server's object of the id when it is a server object;
    // null without a server.
    static CQVSObject* GetServerObject(uint64_t id);
    CQVSArea* GetAreaByGameObjectID(uint64_t id);
    CQVSCreature* GetCreatureByGameObjectID(uint64_t id);
    CQVSItem* GetItemByGameObjectID(uint64_t id);
    CQVSTrigger* GetTriggerByGameObjectID(uint64_t id);
    CQVSPlaceable* GetPlaceableByGameObjectID(uint64_t id);
    CQVSDoor* GetDoorByGameObjectID(uint64_t id);
    CQVSAreaOfEffectObject* GetAreaOfEffectByGameObjectID(uint64_t id);
    CQVSWaypoint* GetWaypointByGameObjectID(uint64_t id);
    CQVSEncounter* GetEncounterByGameObjectID(uint64_t id);
    CQVSStore* GetStoreByGameObjectID(uint64_t id);
    CQVSSoundObject* GetSoundObjectByGameObjectID(uint64_t id);
    void ClearAreaCache();
    CQVSModule* GetModule();
    void ClearLastModuleFound();
    CQelString GetModuleName();
    int GetModuleLanguage() { return 0; }
    CQelLocString* GetModuleDescription();
    // The module's current area; null without one.
    CQVSArea* GetCurrentArea();
    CQVSPlayer* GetClientObjectByObjectId(uint64_t id);
    // selector 0 players then administrators, 1 players, 2 administrators;
    // any other value null.
    void* GetClientObjectByPlayerId(uint32_t playerId, int selector);
    int GetPlayerLanguage(uint32_t playerId);
    uint64_t GetFirstPCObject();
    uint64_t GetPlayerCreatureId();
    static uint64_t ClientToServerObjectId(uint64_t id) { return id & 0x7FFFFFFF; }
    int GetFactionOfObject(uint64_t id, int32_t* faction);
    int IsActionsPending(uint64_t id);
    int ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag, Vector* out);
    uint64_t GetSystemTimeAsDWORD64();

    // Makes the module object of a staged load; tests put doubles here.
    static CQVSModule* (*s_pfnNewModule)(const CQelString& name, int fromSavedGame);
    // Restarts an object's update clocks at (day, time of day in ms); the
    // creature subsystem installs it. Null: objects keep their clocks.
    static void (*s_pfnResetUpdateTimes)(CGameObject* object, uint32_t day, uint32_t time);
    static CServerQelAppInternal* s_pInternal;

    CServerQelApp* m_pFacade;
    CServerInfo* m_pServerInfo;
    int16_t m_nServerMode;
    CQVVirtualMachineCommands* m_pVirtualMachineCommands;
    CQVSMessage* m_pQVSMessage;
    // Players to warn of the shutdown.
    CQelArrayList<uint64_t> m_aShutdownNotices;
    uint64_t m_nShutdownWait;        // µs; 0: no shutdown pending
    uint64_t m_nShutdownWaitStart;   // high-resolution time
    uint64_t m_nGracefulNoticeWait;  // µs
    CNetLayer* m_pNetLayer;
    CServerAIMaster* m_pServerAIMaster;
    CWorldTimer* m_pWorldTimer;
    CWorldTimer* m_pTimestopTimer;
    CWorldTimer* m_pPauseTimer;
    CFactionManager* m_pFactionManager;
    CGameObjectArray* m_pGameObjectArray;
    uint64_t m_oidModule;
    // Both own their records.
    CQelLinkedList<CQVSPlayer> m_lPlayerList;
    CQelLinkedList<CQVSSysAdmin> m_lSysAdminList;
    int32_t m_nDebugMode;
    // Both own their ids (allocated with new).
    CQelLinkedList<uint64_t> m_lPauseExclusionList;
    CQelLinkedList<uint64_t> m_lTimestopExclusionList;
    uint8_t m_nPauseState;
    int32_t m_bDoingStartNewModule;
    int32_t m_bMoveToModulePending;
    CQelString m_sMoveToModuleName;
    CQelString m_sMoveToModuleStartWaypoint;
    uint32_t m_nMoveToYear;
    uint8_t m_nMoveToMonth;
    uint8_t m_nMoveToDay;
    uint8_t m_nMoveToHour;
    uint16_t m_nMoveToMinute;
    uint16_t m_nMoveToSecond;
    uint16_t m_nMoveToMillisecond;
    uint32_t m_nMoveToPausedTimeOfDay;
    uint32_t m_nMoveToPausedCalendarDay;
    int32_t m_bLoadingModule;
    int32_t m_bAutoSavePending;
    int32_t m_bExportAllCharactersPending;
    int32_t m_bNeedCharacterPending;
    int32_t m_bLoadFromSaveGame;
    // The next stored character a player of a resumed autosave takes; -1
    // when the characters are not from a resumed autosave.
    int32_t m_nResumedCharacterNext;
    uint32_t m_nEstimatedSaveSize;
    // Party-defeat check, milliseconds.
    uint32_t m_nLastDeathCheckTime;
    uint32_t m_nDeathCheckAccumulator;
    uint32_t m_nDeathSafeTimeAccumulator;
    int32_t m_nButtonMashCheck;
    CQelArrayList<uint32_t> m_aCharListRequests;
    CQelLinkedListNode* m_pPlayerIterator;
    CQVGlobalVariableTable m_cGlobalVariableTable;
    CQVPartyTable m_cPartyTable;
    CQelString m_sLastConversation;
    int32_t m_bActionConversation;
    int32_t m_bIgnoreConversationStartRange;
    uint64_t m_oidLastModuleFound;
    CQVSModule* m_pLastModuleFound;
    uint64_t m_oidAreaCache;
    CQVSArea* m_pAreaCache;
    // Autosave timer.
    uint32_t m_nAutoSaveAccumulated;  // ms
    uint32_t m_nAutoSaveLastStamp;    // low-resolution time
    int32_t m_bAutoSaveElapsed;
    CQelString m_sSaveGameName;

private:
    void InstallAIServerCalls();
    void ApplyFixedServerOptions();
    void RunStallStep(CQVReentrantServerStats& stats);
    void StallModuleLoad(CQVReentrantServerStats& stats);
    int StartStagedModule(CQVReentrantServerStats& stats);
    void FinishStagedModule(CQVReentrantServerStats& stats);
    void TakeTimerSnapshots();
    // Advances the game clock that played time reads (CQVPartyTable) by the
    // real time since the last frame that ran the game.
    void AdvanceGameClock();
    void RunModuleMove();
    void RunPendingAutoSave();
    int ReviveIfSafe(uint32_t elapsed, CQVSCreature* lastMember);
    int PlaceIsUnsafe(CQVSCreature* member);
    void Revive(int slotCount);
    void MoveToSafeLocation(CQVSCreature* creature, const Vector& around);
    void NotifyShutdown(uint64_t remaining);
    void EndTimeStop();
    void EndPause();
    void RemoveSysAdmin(uint32_t playerId);
    void RemovePlayer(uint32_t playerId);
    // Server objects ask this server which timer they run on.
    static void InstallActiveTimerCall();

    CQelTimers m_cTimers;
    // The microsecond reading at the last frame that ran the game; 0 when
    // the last frame did not.
    uint64_t m_nGameClockReading = 0;
};
