#pragma once
// The server application: the authoritative half of the game, which exists
// only while a game is played (the application manager creates and
// destroys it). The facade through which the rest of the program reaches
// the world server; everything forwards to CServerQelAppInternal. Game
// thread only.
#include <cstdint>

#include "CBaseQelApp.h"
#include "CQelLinkedList.h"
#include "CQelString.h"
#include "Vector.h"

class CFactionManager;
class CGameObject;
class CGameObjectArray;
class CQVGlobalVariableTable;
class CQVPartyTable;
class CQVSArea;
class CQVSAreaOfEffectObject;
class CQVSCreature;
class CQVSDoor;
class CQVSEncounter;
class CQVSItem;
class CQVSMessage;
class CQVSModule;
class CQVSPlaceable;
class CQVSPlayer;
class CQVSSoundObject;
class CQVSStore;
class CQVSTrigger;
class CQVSWaypoint;
class CServerAIMaster;
class CServerInfo;
class CServerQelAppInternal;
class CWorldTimer;

class CServerQelApp : public CBaseQelApp {
public:
    CServerQelApp();
    virtual ~CServerQelApp();
    CServerQelApp(const CServerQelApp&) = delete;
    CServerQelApp& operator=(const CServerQelApp&) = delete;

    // Called once right after construction.
    virtual void StartServices();
    // 1 on success.
    virtual int Initialize();
    // One server frame; non-zero asks the program to exit.
    virtual int MainLoop();
    virtual void Uninitialize();
    virtual void StopServices();

    // Pause bits: 1 time stop, 2 pause (the window losing focus pauses).
    // 1 when any of the bits is set.
    virtual int GetPauseState(unsigned char bits);
    virtual void SetPauseState(unsigned char bits, int on);
    virtual int GetActivePauseState();
    virtual void TogglePauseState(unsigned char bits);
    virtual void AddToExclusionList(uint64_t id, unsigned char bits);
    virtual void RemoveFromExclusionList(uint64_t id, unsigned char bits);
    virtual CQelLinkedList<uint64_t>* GetActiveExclusionList();
    virtual CWorldTimer* GetActiveTimer(uint64_t id);
    // Arms a save of the game in progress; it runs in the next server frame.
    virtual int SaveGame(uint32_t number, const CQelString& name, CQVSPlayer* player, int flag);
    virtual int LoadGame(uint32_t number, const CQelString& saveName, const CQelString& module,
                         CQVSPlayer* player);

    // CBaseQelApp.
    void PlayerListChange(uint32_t playerId, int change, int flag) override;
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) override;
    // Always 100.
    float GetFPS() override { return 100.0f; }
    int ContinueMessageProcessing() override;
    CNetLayer* GetNetLayer() override;
    void ShutDownToMainMenu() override {}
    // There is never a connection library.
    void* GetConnectionLib() override { return nullptr; }
    CQelLocString* GetModuleDescription() override;
    uint32_t GetApplicationId() override;
    void SetApplicationIdsMatch(int) override {}

    void Shutdown(int graceful, int collect);

    // Any object of the server's object-id table; null when absent.
    CGameObject* GetGameObject(uint64_t id);
    // The typed lookups: null when the id is absent or of another type.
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
    int GetModuleLanguage();
    CQVSPlayer* GetClientObjectByObjectId(uint64_t id);
    void* GetClientObjectByPlayerId(uint32_t playerId, int selector);
    int GetPlayerLanguage(uint32_t playerId);
    uint64_t GetFirstPCObject();
    uint64_t GetPlayerCreatureId();
    uint64_t ClientToServerObjectId(uint64_t id);
    int GetFactionOfObject(uint64_t id, int32_t* faction);
    int IsActionsPending(uint64_t id);
    int ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag, Vector* out);
    uint64_t GetSystemTimeAsDWORD64();
    void UpdateClientGameObjects(int updateNow);

    // Owned services.
    CServerInfo* GetServerInfo();
    CServerAIMaster* GetServerAIMaster();
    CQVSMessage* GetQVSMessage();
    CGameObjectArray* GetObjectArray();
    CWorldTimer* GetWorldTimer();
    CWorldTimer* GetTimestopTimer();
    CWorldTimer* GetPauseTimer();
    CFactionManager* GetFactionManager();
    CQVGlobalVariableTable* GetGlobalVariableTable();
    CQVPartyTable* GetPartyTable();

    // Fields.
    int GetServerMode();
    void SetDebugMode(int mode);
    int GetDebugMode();
    void SetMoveToModulePending(int pending);
    int GetMoveToModulePending();
    void SetMoveToModuleString(const CQelString& name);
    void SetMoveToModuleStartWaypoint(const CQelString& tag);
    CQelString GetMoveToModuleStartWaypoint();
    void SetExportAllCharactersPending(int pending);
    void SetLoadingModule(int loading);
    int GetLoadingModule();
    void SetAutoSavePending(int pending);
    int GetAutoSavePending();
    void SetLoadFromSaveGame(int fromSave);
    int GetLoadFromSaveGame();
    void SetButtonMashCheck(int value);
    int GetButtonMashCheck();
    void SetDoingStartNewModule(int doing);
    void SetLastConversation(const CQelString& name);
    CQelString GetLastConversation();
    void SetActionConversation(int on);
    int GetActionConversation();
    void SetIgnoreConversationStartRange(int on);
    void SetMoveToPausedCalendarDay(uint32_t day);
    uint32_t GetMoveToPausedCalendarDay();
    void SetMoveToPausedTimeOfDay(uint32_t time);
    uint32_t GetMoveToPausedTimeOfDay();
    void SetSaveGameName(const CQelString& name);

    // Owned.
    CServerQelAppInternal* m_pcInternal;
};
