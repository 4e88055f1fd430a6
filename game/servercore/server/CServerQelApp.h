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
class CPathfindInformation;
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
class CWalkHitInfo;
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
    // The walk height and the room under the point in the current module's
    // current area (the area name is not used); 0.0 and -1 without one.
    float ComputeHeight(const CQelString& area, const Vector& point, int flag);
    int GetRoomIndex(const CQelString& area, const Vector& point, int flag);
    // The rules' difficulty setting of the option for the server options'
    // difficulty level; 0 without rules.
    int GetDifficultyOption(int option);
    // The creature of the client id moves there (keeping its area's object
    // order) and then faces the orientation; nothing without the creature.
    void UpDatePlayerPosition(uint64_t clientId, const Vector& position, const Vector& orientation);
    // Clears the creature's action queue and its combat round's queued
    // actions, and forgets the round's target and the attack it attempted;
    // nothing for other objects.
    void ClearAllActions(uint64_t id);
    // Clears the queued actions of the creature's combat round.
    void ClearAllQueuedCombatActions(uint64_t id);

    // Module entry of a player (CServerQelAppCreatures.cpp): the module's
    // area announced to the player's client, then the creature placed.
    int InitiateModuleForPlayer(CQVSPlayer* player);
    int MovePlayerToArea(CQVSPlayer* player);
    // The current area's straight-line walk test for the creature of the
    // client id (the area name is not used; flag is passed on unused): 1
    // clear, 0 or a negative blocker code otherwise (see CQVSArea); 0
    // without the creature or the area. While a mini-game runs the test
    // needs no creature.
    int TestDirectLine(uint64_t clientId, const CQelString& area, const Vector& from, const Vector& to,
                       float radius, float height, int flag, CWalkHitInfo* hit);
    // The path-search state of the client id's creature; null without one.
    CPathfindInformation* GetCreaturePathfindInformation(uint64_t clientId);
    // 1 when the creature fits at the point of its area; 0 otherwise or
    // without the creature or its area.
    int TestSafeLocation(uint64_t creatureId, const Vector& point);
    // 1 when the client id's creature is injured.
    int IsInjured(uint64_t clientId);
    // The object's running conversation moves past its current line.
    void SkipPastDialog(uint64_t id);
    // Gives the creature a new item made from the template; 1 when given,
    // 0 when the object is not a creature or the template makes no item.
    int CreatureAcquireItem(uint64_t id, const CQelString& templateName);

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
