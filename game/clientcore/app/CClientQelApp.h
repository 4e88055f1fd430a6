#pragma once
// The client application: the presentation half of the game, alive for the
// whole run (CAppManager creates it). Every operation forwards to the
// implementation object it owns.
//
// StartServices starts the client's services in their fixed order (the
// administrator channel, timers, object table, resource manager, renderer
// device, net layer, message object, talk table, resource bridge, sound,
// texture pack, options and display mode, GUI manager, in-game GUI and
// movie player); Initialize makes the rules object; StopServices releases
// all of it in order. A client frame drains the net layer, takes the
// timers' snapshots and runs the object updater.
// Game thread only.
#include "CBaseQelApp.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CClientAIMaster;
class CClientOptions;
class CGameObjectArray;
class CGuiInGame;
class CClientQelAppInternal;
class CNetLayer;
class CQVGuiManager;
class CQelFile;
class CWorldTimer;
class CServerInfo;
class CQVCMessage;
class CQVMiniGameObjectArray;
class CSoundSetList;
class CQVCJournal;
class CQVCWorldJournal;
class CQVParty;
class CQVGuiPanel;
class CGameObject;
class COzmObject;
class CQVCModule;
class CQVCCreature;
class CQVCItem;
class CQVCArea;
class CQVCTrigger;
class CQVCProjectile;
class CQVCPlaceable;
class CQVCCMessageData;
class CQVCDoor;
class CQVCObject;
class CQelStreamingSoundSource;
class CQVCAreaOfEffectObject;
class CQVCSoundObject;
class CQVCPlayer;
template <class T>
class CQelLinkedList;

class CClientQelApp : public CBaseQelApp {
public:
    CClientQelApp();
    virtual ~CClientQelApp();
    CClientQelApp(const CClientQelApp&) = delete;
    CClientQelApp& operator=(const CClientQelApp&) = delete;

    // Starts the client's services in order; 0 in every case (a missing
    // setting keeps its default).
    virtual int StartServices(int flags, const CQelString& a, const CQelString& b, const CQelString& c,
                              int d);
    virtual void Initialize();
    virtual void Uninitialize();
    virtual void StopServices();
    // One client frame; non-zero when the program is to end.
    virtual int MainLoop();

    // Input on or off; off also ends held keyboard modes. clearEvents drops
    // the buffered input events.
    virtual void SetInputActive(int active, int clearEvents);
    // Load-bar share of load step 0 to 4.
    virtual void SetLoadStep(int step, unsigned char share);
    virtual void BeginIntro();
    virtual void DisplayMainMenu(int first);

    virtual int IsMoviePlaying();
    virtual void CancelMovie();
    virtual void RestartMoviesIfNecessary();
    virtual void EnableMouseAtEndOfLoadModuleMovie();

    // Mouse-hide reason bits.
    virtual void HideMouse(int reasons);
    virtual void ShowMouse(int reasons);

    virtual int IsClientInitialized();
    // Rebuilds the input layer's events from the key map and the user's
    // bindings (again after the bindings change).
    virtual void SetEventDescriptions();

    // Input: one event as a game action (1 when the mouse position moved),
    // the input class (0 play, 1 mini-game, 2 GUI, 3 dialog, 4 free look, 5
    // movie), the input switch and the closing of an in-game screen.
    int HandleInputEvent(int eventId, int value);
    void SetInputClass(int inputClass, int flag);
    int GetInputClass();
    void DisableInput();
    void EnableInput();
    int DismissInGameGUI();
    // The target, the combat mode and the sightings.
    uint64_t GetLastTarget();
    void SetLastTarget(uint64_t id, int explicitChoice);
    void SetLastClickedOnTarget(uint64_t id);
    int GetTargetChanging();
    int GetCombatMode();
    void SetCombatMode(int on);
    void ClearEnemySighted();
    void UpdateRoom(const Vector& position);
    // The window's close request: asks the player to confirm quitting and
    // pauses meanwhile; nothing without the in-game GUI or during an
    // animated cut scene. OK ends the program, Cancel leaves it paused.
    virtual void QueryExitProgram();
    virtual int GetCaptureEventPlayBack();
    virtual int GetCaptureEvents();
    // The capture file; null while none is open.
    virtual CQelFile* GetCaptureEventFile();
    // The developer's capture and playback switches (the console's
    // "captureevents" and "playbackevents"): see CClientQelAppInternal.
    int StartEventCapture();
    void StopEventCapture();
    int StartEventPlayBack();
    // The client's world timer; null while there is none.
    virtual CWorldTimer* GetWorldTimer();
    // The time base of the module's frame time; null while there is none.
    virtual CWorldTimer* GetPauseTimer();
    // The client object table, the object updater and the in-game GUI;
    // each null while the client's services are not started.
    virtual CGameObjectArray* GetGameObjectArray();
    virtual CClientAIMaster* GetClientAIMaster();
    virtual CGuiInGame* GetInGameGui();
    // The objects the client's hit checks ignore.
    virtual void AddObjectToHitcheckIgnoreList(uint64_t id);
    virtual void RemoveObjectFromHitcheckIgnoreList(uint64_t id);
    virtual int GetClientLanguage();
    // Releases held keyboard modes: held movement ends with one abort-drive
    // message to the server; the area's highlighting goes off.
    virtual void TurnOffKeyboardModal();
    // Controller rumble (CClientQelAppRumble.cpp). A pattern of the pattern
    // table starts as a new instance (1), but a looping pattern only once;
    // 0 for an index outside the table. Stop removes the pattern's first
    // instance (1; 0 when none plays).
    virtual int PlayRumblePattern(int pattern);
    virtual int StopRumblePattern(int pattern);
    // Once a frame: advances the instances, drops the finished ones and
    // drives the pad's motors with the strongest magnitude of each; 0 and 0
    // for a time of 0 or less, while the area is not ready, under a fade or
    // a load screen.
    void UpdateRumble(float dt);
    // Plays the "RumblePattern" of the row (table 1: the "visualeffects"
    // row labelled row; 0: the "FootstepSounds" row) when a player creature
    // exists and the position lies within the row's "RumbleCutOff" (10 when
    // unreadable) of the listener during a conversation, else of the
    // player creature.
    void LookUpAndPerformRumbleWithCutOff(int row, int table, const Vector& position);

    // ---- Video effects, exit query, input switches, quick save and
    // screenshots (CClientQelAppSwitches.cpp) ----
    // Turns off every effect, then on those the "VideoEffects" row sets; a
    // negative row only turns them off.
    void EnableVideoEffect(int row);
    void DisableVideoEffect();
    // The row in force; -2 when none.
    int GetVideoEffectType();
    // Where the mouse returns to, for the input step.
    void RestoreMousePositionTo(int x, int y);
    void SetToolTipInstantMode(int on);
    // The talk-table text 48724 for key codes below 6 or from 110 on; the
    // input layer's name of the key otherwise.
    CQelString GetDisplayCharacterForKey(int key);
    // Asks the server for a save in slot 0 named "QUICKSAVE".
    void DoQuickSave();
    // Picks the next free screenshot name; the frame writes the picture. 0
    // (nothing asked) when every name is taken.
    int DoScreenShot();

    // ---- Load screens, movies, music, the death sequence, the controlled
    // character, conversations and the card game (CClientQelAppPresentation.cpp):
    // each forwards to the implementation object. ----
    void ShowLoadScreen(int fade, int startMusic, int saving);
    void HideLoadScreen(int fade, int unused, int redraw);
    int GetLoadScreenVisible();
    void SetLoadScreenByModuleName(const CQelString& module);
    CQelString GetLoadMusicByModuleName(const CQelString& module);
    void SetLoadMusic(const CQelString& name);
    void SetLoadScreenHint(unsigned long stringRef);
    void SetLoadScreenHintUpdateTimer(uint32_t ms);
    void SetLoadBarProgress(int value, int updateHint);
    unsigned long GetNextLoadScreenHintSTRREF(const CQelString& module, uint8_t kind);
    uint8_t GetGamePlayHint();
    void SetGamePlayHint(uint8_t row);
    // Planet 0 to 10; 0 past them.
    uint8_t GetStoryHint(int planet);
    void SetStoryHint(uint8_t row, int planet);
    void StopLoadMusic();
    CQelStreamingSoundSource* AquireLoadMusic(const CResRef& name);
    void ShutDownLoadGameLoadBar();
    int GetLoadBarState();
    // A movie by name: 0 when movies are off or it is found nowhere. With b
    // 0 the movie also counts toward the achievements.
    int PlayMovie(const CQelString& name, int& result, int a, int b, int soundFlag);
    // Counts toward the achievements; the last movies of the game count a
    // completed game first.
    int AddMovieToMovieQueue(const CQelString& name, int flag);
    int PlayMovieQueue(int mode);
    int AddMoveToModuleMovie(const CQelString& name);
    int PlayLoadModuleMovies();
    void StartMenuMusic(int first, int volume, int group);
    void StopMenuMusic();
    void BusyWaitMenuMusic();
    void BusyWaitMuteSound();
    void SetStartMenuMusicOnMovieEnd(int on);
    void StartCreditSequence(const Vector& colour, const CQelString& text);
    void StopCreditSequence();
    int GetCreditSequenceInProgress();
    void SetEvilEndingHackInProgress(int on);
    void RunDeathSequence();
    void HurryDeathSequence();
    void SetGameOver(int value);
    int GetGameOver();
    int GetControlledCharacterDead();
    void SetLastPartyMemberTempKilled(uint64_t serverId);
    void ChangeCharacter(int slot, int playSound);
    int ChangeCharacterToNextLivingPartyMember(int first, int playSound, uint8_t count);
    void TogglePartyFollow();
    void SetFutureLeader(uint64_t id);
    uint64_t GetFutureLeader();
    void AddFloatyText(uint64_t id, uint8_t kind, int value);
    void BarkString(uint64_t id, const CQelString& text, const CResRef& sound, int flag);
    void SetDialogSent(int on);
    void SetDialogModelsSent(int on);
    int ShowTutorialWindow(uint8_t reason, uint64_t first, uint64_t second, uint32_t value);
    void IndicateObject(CQVCObject* object);
    void PlayerFlourishWeapons();
    // The card game: a start while a game runs is ignored; a positive wager
    // is capped at the player's credits. The end settles the wager (credits
    // never below 0 nor above the counter's cap) and, unless a rematch
    // starts at once, runs the end script without a caller.
    void StartDorvinGame(int opponent, const CQelString& endScript, int wager, int flag, uint64_t object);
    void EndDorvinGame(int won, int wager, int rematch, uint64_t object);
    void GetDorvinResults(int* result, int* wager);
    int IsDorvinGameRunning();

    virtual CClientOptions* GetClientOptions();
    // Loads the options from the settings file (the defaults when that
    // fails) and sets the renderer's gamma ramp from them; 1.
    virtual int LoadOptions(int fromMainMenu);
    // Saves the options to the settings file; 1.
    virtual int SaveOptions();
    // Switches to a texture pack (a row of the "texpacks" table): 1 on
    // success or when the row is in use; 255 unloads the pack.
    virtual int SetTexturePack(uint8_t pack);
    // The drop sound of an item category; empty without a list or past it.
    CResRef GetItemDropSound(uint8_t category);
    // 0 hardware mouse cursor, 1 software: the input layer's cursor and
    // the GUI's software mouse.
    virtual void SetMouseMode(int mode);
    virtual CQVGuiManager* GetQVGuiManager();
    // The client's end of the net layer; null while there is none. Made and
    // initialised by StartServices, before any server's, so every server's
    // layer pairs with it.
    CNetLayer* GetNetLayer() override;

    // What the net layer sees of the client.
    void PlayerListChange(uint32_t playerId, int change, int flag) override;
    // 1; a frame with a non-zero flag or no bytes is not read. 'P' frames
    // go to the message object and 'S' frames to the administrator channel;
    // any other is ignored. While event capture is on, every frame is first
    // written to the capture file.
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) override;
    float GetFPS() override;
    int ContinueMessageProcessing() override;
    void ShutDownToMainMenu() override;
    void* GetConnectionLib() override;
    CQelLocString* GetModuleDescription() override;
    uint32_t GetApplicationId() override;
    void SetApplicationIdsMatch(int match) override;

    // The usual weights of the five module-load stages on the load bar, set
    // at start-up and before an autosave loads.
    static constexpr unsigned char kDefaultLoadSteps[5] = {10, 20, 23, 23, 23};
    // The weight of a load stage; 0 past the fifth.
    unsigned char GetLoadStep(int step);

    // Service access: each null while the client's services are not started.
    CServerInfo* GetServerInfo();
    CQVCMessage* GetQVCMessage();
    CQVMiniGameObjectArray* GetMGOArray();
    CSoundSetList* GetSoundSetList();
    CQVCJournal* GetQuestJournal();
    CQVCWorldJournal* GetWorldJournal();
    CQVParty* GetQVParty();
    // Talk-table string 0, set when the services start.
    CQelString GetClientName();
    // Bit r set when surface material r (mod 32) is walkable.
    uint32_t GetHitCheckMaterialMask();
    // Always null: the client has no play-module panel.
    CQVGuiPanel* GetPlayModulePanel();
    // Initialises the in-game GUI's panels; its result, 0 without one.
    int InitializeInGameGUI();
    // Tells the quest journal, when there is one.
    void JournalUpdated(int a, int b, const CQelString& text);
    void SetDebugMode(int mode);
    // Posts the quit message; the frame loop ends when it takes it.
    void ExitProgram();

    // Pause model: the pause levels (mask 1
    // level one, mask 2 level two, the player's pause) mirror the server's;
    // the timer that drives an object follows the level and the exclusion
    // list. The player's pause is raised and lowered through one toggle at
    // the end of the frame.
    int GetPauseState(uint8_t bits);
    int GetActivePauseState();
    // Takes ownership of list (and its ids) and deletes it; null empties the
    // exclusion list.
    void SetPauseState(uint8_t level, int on, CQelLinkedList<uint64_t>* list);
    CWorldTimer* GetActiveTimer(uint64_t id);
    CWorldTimer* GetLevelOneTimer();
    CWorldTimer* GetAnimationTimer();
    int IsOnExclusionList(uint64_t id);
    void AddToPauseExclusionList(uint64_t id);
    void ClearPauseExclusionList();
    int GetPausedByCombat();
    void SetPausedByCombat(int on, uint8_t reason, int force);
    void SetAutoPaused(int on, uint8_t reason);
    int GetAutoPaused();
    void DelayNextEnemyAutoPause();
    int GetTogglePauseAtEndOfFrame();
    int GetSoundPausedByCombat();

    // The frame's follow-up of a server stall, and the game speed: the
    // client's world, pause and animation timers and the server's world and
    // pause timers run at speed (1.0 real time); the level-one timer keeps
    // real time.
    void StallServerCode();
    void SetGameSpeed(float speed);
    // 0.25 speed while set.
    void SetGuiGameSlow(int on);
    void SetAreaNotReadyToDisplay(int on);
    int GetAreaNotReadyToDisplay();
    void SetEndGamePending(int on, float delay, int showDeathMessage);

    // Module control and players.
    CQVCModule* GetModule();
    COzmObject* GetModuleCamera();
    // A new module replaces the current one.
    CQVCModule* CreateModule();
    void UnloadModule();
    void CleanUpModuleServices();
    // The new-game start of character generation (the class selection's
    // BeginPlayGame, through CClientQelAppInternal::StartNewGame) for a
    // first-level character of the first class made by character
    // generation's rules: a fresh server, the story globals, the character
    // file, the connection and the administrator frame that loads the
    // module. 0 and no server left when the module name is not a resource
    // name or a step fails.
    int StartNewGame(const CQelString& module);
    int SetPlayerCreature(uint64_t id);
    uint64_t GetPlayerCreatureId();
    CQVCCreature* GetPlayerCreature();
    // The in-process server gives the creature (a client id) an item made
    // from the template; 0 without a server or when it could not.
    int CreatureAcquireItem(uint64_t id, const CQelString& templateName);
    int IsPlayerCreature(CQVCCreature* creature);
    void ClearCachedCreatures(CQVCCreature* creature);
    CQVCPlayer* GetPlayerByPlayerID(uint32_t playerId);
    CQVCPlayer* GetPlayerByGameObjectID(uint64_t id);
    // Takes the record: 1 when the player list holds it now; 0 when the
    // list is full or holds its id already (the record is then deleted).
    int AddPlayer(CQVCPlayer* player);
    // Forward to the message object's save and load senders; 0 without one.
    int SendSaveGameRequest(uint32_t number, const CQelString& first, const CQelString& second);
    int SendLoadGameRequest(uint32_t number, const CQelString& first, const CQelString& second);
    void SetCanSendDialog(int on);
    int GetCanSendDialog();
    void ServerModeChange(uint8_t mode);
    // Storing a name sets the name-set flag; reading the name clears it.
    void SetPlayerCharacterName(const CQelString& name);
    CQelString GetPlayerCharacterName();
    int GetPlayerCharacterSet();
    // Set while a game starts from a module's own player character: the
    // server's running status then logs no character in.
    int GetLoadFromIFO();
    void SetLoadFromIFO(int on);
    // Set while the server starts a new module.
    void SetInStartNewModule(int on);
    int GetInStartNewModule();
    // The character file the server handed down: a copy of length bytes
    // (null keeps none) and the flag; replaces the one kept before.
    void SetCharacterFile(uint32_t length, const uint8_t* bytes, int flag);
    // The client's player list; it owns its records. Read only: records
    // come and go through AddPlayer and the player-list messages.
    CQelLinkedList<CQVCPlayer>* GetPlayerList();
    void EmptyHitcheckIgnoreList();
    // Ends the load bar. The load screens come with the front-end screens;
    // until then there is no bar to end.
    void EndLoadBar();
    // The error code of the last server stall that ended; non-zero returns
    // the frame to the main menu.
    void SetStallError(int32_t error);

    // Typed lookups by client id: null when the id is not in the client
    // object table or names an object of another kind.
    CQVCItem* GetItemByGameObjectID(uint64_t id);
    CQVCCreature* GetCreatureByGameObjectID(uint64_t id);
    CQVCArea* GetAreaByGameObjectID(uint64_t id);
    CQVCTrigger* GetTriggerByGameObjectID(uint64_t id);
    CQVCProjectile* GetProjectileByGameObjectID(uint64_t id);
    CQVCPlaceable* GetPlaceableByGameObjectID(uint64_t id);
    CQVCDoor* GetDoorByGameObjectID(uint64_t id);
    CQVCAreaOfEffectObject* GetAreaOfEffectByGameObjectID(uint64_t id);
    CQVCSoundObject* GetSoundObjectByGameObjectID(uint64_t id);
    // 1 and the object's display name; 0 and an empty text.
    int GetObjectName(uint64_t id, CQelString& out);
    // The cached talk-table text of a reference, tokens expanded; the reset
    // fetch first clears the talk table's current object, so gendered words
    // take their first form.
    CQelString GetGUIString(unsigned long stringRef);
    CQelString GetGUIStringReset(unsigned long stringRef);
    // The object's display name, or the text of 649 for an unknown or
    // nameless object.
    CQelString GetFeedbackName(uint64_t id);
    // A feedback notice of a type as a line of the message or combat log;
    // takes and frees the payload (null reads as empty).
    void AddFeedbackMessage(uint16_t type, CQVCCMessageData* data, const CQelString& prefix);

    // ---- What the object stream asks of the client (CClientQelAppObjectStream.cpp) ----
    // Set by a completed change of the controlled character.
    void SetCharacterChangeInProgress(int on);
    int GetCharacterChangeInProgress();
    // Attaches the player creature to the area's scene; while its model is
    // still on its way the creature re-attaches the camera once it arrives.
    void AttachPlayerGameObjectToArea();
    // 1 unless the creature was taken out of the scene on purpose.
    int ReattachCreatureToScene(uint64_t id);

    CClientQelAppInternal* m_pcInternal;
};

// Custom token 0 to 8 of the talk table for the next feedback text; a
// number as its signed decimal text. Nothing without a talk table.
void SetFeedbackToken(int token, const CQelString& text);
void SetFeedbackToken(int token, int64_t value);

// A completed game: the options' count grows by one (wrapping after 255),
// the server's "GBL_GAME_COMPLETE" takes it and the options are saved.
void OnGameComplete(CClientQelApp* client);

// The client form of a server id (bit 31 set); the id none (0x7F000000)
// stays as it is.
uint64_t ServerToClientObjectId(uint64_t id);

// A game controller is connected.
bool IsJoystickConnected();
// A connected controller shows PlayStation button icons; false without input.
bool IsPsButtonIcons();

// The mouse camera-rotate toggle: held or toggled right button.
extern bool g_bMouseCameraRotateToggle;
// Sets the toggle; capture 0 or 1 releases or captures the mouse, a
// negative capture captures it when the toggle differs from "Mouse Look".
void EnableMouseCameraRotateToggle(bool on, int capture);
void EnableMouseCameraRotateToggle(bool on);
// The world has the mouse: no modal panel is up.
bool AllowMouseLookToggle();
class CClientQelAppInternal;
// The client whose options and GUI the free mouse functions use: on 1
// makes it the one, on 0 forgets it when it is the one.
void SetMouseActionsOwner(CClientQelAppInternal* client, int on);
