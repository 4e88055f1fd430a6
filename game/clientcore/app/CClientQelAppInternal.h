#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CClientOptions.h"
#include "CLoadWatch.h"
#include "CQelArrayList.h"
#include "CQelInputEvent.h"
#include "List.h"
#include "CQelLinkedList.h"
#include "CQelString.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVRumblePattern.h"
#include "Vector.h"

class CClientAIMaster;
class COzmObject;
class CQVCObject;
class CClientMsgSysAdmin;
class CClientQelApp;
class COzmaraInterface;
class CQVCJournal;
class CQVCMessage;
class CQVCWorldJournal;
class CQVGuiPanel;
class CQVGuiMessageBox;
class CQVGuiLoadScreen;
class CQVMiniGameObjectArray;
class CQVParty;
class CQVPlayerControlCamRelative;
class CQelFile;
class CPlayBackEventNode;
class CQelMoviePlayer;
class CQelStreamingSoundSource;
class CQVSDialog;
class Quaternion;
class CResRef;
class CServerInfo;
class CSoundSetList;
class CGameObjectArray;
class CGuiInGame;
class CNetLayer;
class CQVCModule;
class CQVGuiManager;
class CQVGuiControl;
class CWorldTimer;
class CGameObject;
class CQVCCreature;
class CQVGuiMainInterface;
class CQVCItem;
class CQVCArea;
class CQVCTrigger;
class CQVCProjectile;
class CQVCPlaceable;
class CQVCDoor;
class CQVCAreaOfEffectObject;
class CQVCSoundObject;
class CQVCPlayer;
class CQVReentrantServerStats;
class CServerQelApp;

class CQVCCMessageData;
class CQVTlkTable;

// One cached talk-table text of the GUI, tokens not yet expanded.
struct CGuiStringStruct {
    uint64_t m_nStrRef;
    CQelString m_sString;
};

// One object around the party leader that passive selection may pick: its
// client id, whether the leader sees it (255 not yet tested, 0 no) and bit 0
// of the flags set when it lies in the view cone ahead of the leader.
struct CNearestStruct {
    uint64_t m_oidObject;
    uint8_t m_nVisible;
    uint8_t m_nFlags;
    bool operator==(const CNearestStruct& other) const { return m_oidObject == other.m_oidObject; }
};

// A hostile creature highlighted in combat and the seconds its highlight
// has left.
struct CHostileHilite {
    uint64_t m_oidCreature;
    float m_fSeconds;
    bool operator==(const CHostileHilite& other) const { return m_oidCreature == other.m_oidCreature; }
};

// The client application's implementation object, owned by the facade.
class CClientQelAppInternal {
public:
    CClientQelAppInternal();
    ~CClientQelAppInternal();
    CClientQelAppInternal(const CClientQelAppInternal&) = delete;
    CClientQelAppInternal& operator=(const CClientQelAppInternal&) = delete;

    // The client's services, started in 24 steps and stopped in 12
    // (CClientQelAppServices.cpp). StartServices returns 0 in every case;
    // Initialize 1; Uninitialize the result of unloading the texture pack.
    int StartServices(CClientQelApp* facade);
    int Initialize();
    int Uninitialize();
    void StopServices();
    // A frame the net layer delivers; 1 for every frame.
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag);

    // Start-up settings (CClientQelAppStartup.cpp).
    void InitializeSoundOptions();
    void ReadAndSetVideoMode(int unused, int fullScreen);
    int ReadVideoModeSettings(unsigned* width, unsigned* height, uint8_t* depth, unsigned* refresh);
    int GetNearestVideoMode(unsigned width, unsigned height, uint8_t depth, unsigned refresh);
    // kind 1 windowed, 2 full screen, else the device's current state. 1 on
    // success or when the mode is in force; 0 when the index names no mode.
    int SetVideoMode(unsigned index, uint8_t kind);
    // 1 on success or when the row is in use; 0 otherwise. A failed row is
    // kept as the current one, so it is not tried again.
    int SetTexturePack(uint8_t row, int unused);
    void AddDownloadedResources();
    void LoadItemDropSoundList();
    void InitializeClientOptions();
    int InitializeMoviePlayer();
    // The drop sound of an item category; empty without a list or past it.
    CResRef GetItemDropSound(uint8_t category) const;

    // Pause model (CClientQelAppPause.cpp). Pause levels are bits: 1 level
    // one, 2 level two (the player's pause).
    int GetPauseState(uint8_t bits) const { return bits & m_nPauseLevels; }
    int GetActivePauseState() const { return (m_nPauseLevels & 2) != 0 ? 2 : (m_nPauseLevels & 1); }
    // Takes ownership of list (may be null) and deletes it.
    void SetPauseState(uint8_t level, int on, CQelLinkedList<uint64_t>* list);
    CWorldTimer* GetActiveTimer(uint64_t id);
    int IsOnExclusionList(uint64_t id);
    void AddToPauseExclusionList(uint64_t id);
    void ClearPauseExclusionList();
    // The server's pause level two; 0 without a server.
    int GetPausedByCombat();
    void SetPausedByCombat(int on, uint8_t reason, int force);
    void SetAutoPaused(int on, uint8_t reason);
    int GetAutoPaused() const { return m_nAutoPaused & 1; }
    void DelayNextEnemyAutoPause();
    int GetTogglePauseAtEndOfFrame() const { return (m_nFrameFlags & kFrameTogglePause) != 0; }
    // Stops or restarts the current area scene's animations, when there is one.
    void SetSceneAnimations(int on);

    // Module control, players and lookups (CClientQelAppModule.cpp).
    CQVCModule* CreateModule();
    void UnloadModule();
    void CleanUpModuleServices();
    void ShutDownToMainMenu(CClientQelApp* facade);
    // Ends the game in play: the server goes, then the client's area and
    // module with every twin of the old game.
    void LeaveGameInPlay();
    // The new game (CClientQelAppNewGame.cpp): with a candidate made by
    // character generation for a game started without its screens.
    int StartNewGame(const CQelString& module);
    // The new-game start in its steps 1 to 13 (each reported to
    // g_pfnNewGameStep before it runs): menu music, the un-pauseable
    // state, the candidate's Psi points, a fresh server, the story
    // globals, the character file "TEMP:temp", the connection, the status
    // request, the administrator frame that loads the module, the
    // placeholder character name, the requesting screen marked for
    // deletion (when given), play input and the module's load screen. 1
    // when started; 0 when the name is no resource name, there is no
    // candidate or a step fails: the failure is logged, a server made is
    // destroyed and what the steps changed on the client is undone.
    int StartNewGame(const CQelString& module, CQVCCreature* character, CQVGuiPanel* requester);
    int SetPlayerCreature(uint64_t id);
    // 1 while the player control has an axis off centre.
    int GetPlayerMovementInput();
    CQVCCreature* GetPlayerCreature();
    int IsPlayerCreature(CQVCCreature* creature);
    void ClearCachedCreatures(CQVCCreature* creature);
    CQVCPlayer* GetPlayerByPlayerID(uint32_t playerId);
    CQVCPlayer* GetPlayerByGameObjectID(uint64_t id);
    // The object of that client id when its type is the one asked; null.
    CGameObject* GetTypedObject(uint64_t id, uint8_t type);
    int GetObjectName(uint64_t id, CQelString& out);
    void SetCanSendDialog(int on);
    // The area is shown and play begins: its sounds start, the screen fades
    // in (after a running conversation when one runs; not under an in-game
    // screen), the player may talk, any key binding ends, the GUI may pause
    // again and the sound plays normally.
    void EndModuleEntryPresentation();
    // Frees every player record.
    void DeletePlayers();
    // Takes the record into the list (at its head or its tail): 1; 0 when
    // the list is full or holds the id already, the record then deleted.
    int AddPlayer(CQVCPlayer* player, int atHead);
    // Removes and deletes the record of that id; 0 when none is listed.
    int DeletePlayer(uint32_t playerId);
    // Takes a panel of the client back from the GUI manager and deletes it.
    void ReleasePanel(CQVGuiPanel*& panel);
    void ReleasePanel(CQVGuiLoadScreen*& panel);
    // Stops and frees the load, menu and ending music.
    void ReleaseMusicStreams();
    // Starts the load bar of a kind with a picture; the load screen it
    // shows, which this client does not have: null.
    void* StartLoadBar(int, const CQelString&, int) { return nullptr; }

    // Feedback notices and GUI texts (CClientQelAppFeedback.cpp).
    // The text of a reference with its tokens expanded; the plain text is
    // read from the talk table once and kept.
    CQelString GetGUIString(unsigned long stringRef);
    // The same after clearing the talk table's current object, so gendered
    // words take their first form.
    CQelString GetGUIStringReset(unsigned long stringRef);
    // Builds the line of a feedback type from the payload and appends the
    // prefix and the line to the message or combat log; frees the payload.
    void AddFeedbackMessage(uint16_t type, CQVCCMessageData* data, const CQelString& prefix);
    // The object's display name, or the text of 649 for an unknown or
    // nameless object.
    CQelString GetFeedbackName(uint64_t id);
    // The talk table's game tokens fetch their texts through this client's
    // GetGUIString.
    void InstallGUIStringService(CQVTlkTable* talk);
    // What the GUI library asks of the client (CQVGuiHostCalls.h): the key
    // bound to an action, the key names table and the font size; installed
    // with the GUI manager, taken away when it goes.
    void InstallGuiHostCalls();
    // The HUD's services table (CClientQelAppHud.cpp), and its removal.
    void InstallMainInterfaceServices();
    void UninstallMainInterfaceServices();
    // Makes the HUD, hands it to the in-game GUI and shows it; the one
    // already made when there is one. Null without the in-game GUI.
    CQVGuiMainInterface* CreateMainInterface();
    static void UninstallGuiHostCalls();
    // The client those calls serve (the in-game screens reach the client
    // through it); null before InstallGuiHostCalls.
    static CClientQelAppInternal* GetGuiHost();

    // The frame (CClientQelAppFrame.cpp).
    int MainLoop(CClientQelApp* facade);
    // The game camera's frame: shake, the follow update of the camera mode
    // (not in combat), the collision's zoom, then the moved flag cleared.
    void UpdateGameCamera(float dt);
    void StallServerCode(CClientQelApp* facade);
    // A load that failed left no game: the load screen goes, input comes
    // back and the title menu shows with the message.
    void LeaveFailedLoad(CClientQelApp* facade, const char* message);
    // A frame's look at the load in progress: true (and the load given up,
    // back to the title menu with the message) when it has stood still
    // past the watch's limit.
    bool EndStuckLoad(CClientQelApp* facade);
    void SetGameSpeed(float speed);
    // 1 when the server area of the module's area moves the party to
    // another area.
    int AreaTransitionPending();
    // The in-game GUI holds a status summary to show, and play is in a
    // state to show it: input class 0, the area shown, no conversation
    // (the GUI's dialog state), no global fade running or covering it.
    int StatusSummaryMayShow(int dialog);
    // The server and the stall record, through the shell; null without.
    static CServerQelApp* Server();
    static CQVReentrantServerStats* StallRecord();

    // The client objects' services: the world and pause timers, the client
    // object table, the object updater and the in-game GUI (over the GUI
    // manager when there is one); installs what the client objects ask of
    // the client and of the server. StopObjectServices destroys the objects
    // still in the table before the updater and the timers.
    void StartObjectServices();
    void StopObjectServices();
    // The client half of the creatures' services (CQVCCreatureServices).
    static void InstallClientCreatureServices();
    static void RemoveClientCreatureServices();
    // The client half of the doors', placeables', triggers' and items'
    // services (CQVCWorldObjectServices).
    static void InstallClientWorldObjectServices();
    static void RemoveClientWorldObjectServices();
    // The client half of the creatures' menu and handler services
    // (CQVCCreatureActionServices).
    static void InstallClientCreatureActionServices();
    static void RemoveClientCreatureActionServices();
    // The id list of objects the client's hit checks ignore.
    void AddObjectToHitcheckIgnoreList(uint64_t id);
    void RemoveObjectFromHitcheckIgnoreList(uint64_t id);

    // ---- Input (CClientQelAppInput.cpp, CClientQelAppInputEvents.cpp) ----
    // The frame's input step: the events of the input class to the game or
    // the GUI, the object under the mouse, the player's movement and a
    // running mini-game.
    void ProcessInput(float dt);
    // The frame's input of the area's mini-game, then its control step.
    void FeedMiniGame(float dt, int forced);
    // Pad buttons count once a frame (released ones stay); a D-pad up or
    // down press followed by a left or right press moves behind the last
    // of them.
    static void FilterInputEvents(CQelArrayList<CQelInputEvent>& events);
    // One event of the frame, live or played back: to the game's actions
    // or to the GUI, then the GUI follows the mouse. hudShown and rotating
    // are the frame's, taken before its first event.
    void DispatchInputEvent(int id, int value, int hudShown, int rotating);
    // The world object under the mouse, to the mouse-over handling and the
    // HUD's hover target.
    void UpdateMouseOver(int rotating);
    // The screen edges the cursor touches: 1 left, 2 right, 4 top, 8
    // bottom; with a pad connected the top and bottom do not count.
    static int ScreenEdges(int x, int y, int width, int height, int padConnected);
    // One input event as a game action; 1 only when a mouse axis moved the
    // stored mouse position.
    int HandleInputEvent(int eventId, int value);
    // 0 play, 1 mini-game, 2 GUI, 3 dialog, 4 free look, 5 movie.
    void SetInputClass(int inputClass, int flag);
    int GetInputClass() const { return m_nInputClass; }
    void DisableInput() { m_bInputDisabled = 1; }
    void EnableInput() { m_bInputDisabled = 0; }
    int DismissInGameGUI();
    // Builds the input layer's event descriptions from the built-in events,
    // the key-map table and the "Keymapping" settings (CClientQelAppKeyMap.cpp).
    void SetEventDescriptions();
    // The hit check under the mouse: the client object found (or none) with
    // the hit point; tried again behind see-through placeables a bounded
    // number of times.
    CQVCObject* HitCheckUnderMouse(Vector* hit);

    // ---- Camera, passive selection and combat mode (CClientQelAppSelection.cpp) ----
    void UpdateCamera(float dt);
    void UpdateRoom(const Vector& position);
    void DoPassiveSelection(float dt);
    // The selection from the leader's nearest objects (server ids): around
    // ordered by bearing, ahead the view cone's nearest first.
    void SelectFromNearest(int haveLeader, const CQelArrayList<uint64_t>& ahead,
                           const CQelArrayList<uint64_t>& around, float dt);
    void UpdateCombatMode();
    void UpdateHostileHilite(float seconds);
    void ClearEnemySighted() { m_bEnemySighted = 0; }
    void ShowObject(CQVCObject* object, int look, int lockCamera, int unused);
    void SelectNearestObject(int backwards, uint8_t filter);
    void SetLastTarget(uint64_t id, int explicitChoice);
    uint64_t GetLastTarget() const { return m_oidLastTarget; }
    void SetLastClickedOnTarget(uint64_t id) { m_oidLastClickedOnTarget = id; }
    int GetTargetChanging() const { return m_fTargetChangingTimer > 0.0f; }
    int GetCombatMode() const { return m_bCombatMode; }
    // Switching off also clears the attack-mash timer; a change repopulates
    // the HUD's menus and moves the camera to or from the combat camera.
    void SetCombatMode(int on);
    void EmptyHitcheckIgnoreList();
    // Appends the renderer objects of the listed ids and the area's
    // always-ignored objects.
    void SetHitcheckIgnoreList(List<COzmObject*>& out);
    void AddObjectModelDirectlyToIgnoreList(uint64_t id, List<COzmObject*>& out);
    // The index of the id in the passive selection list; -1.
    int FindPassiveEntry(uint64_t id) const;
    // The leader's line of sight to the object, cached in the list entry.
    int IsPassiveEntryVisible(CNearestStruct& entry);
    // The first hostile creature of the passive list, in sight and standing,
    // whose attack is aimed at the leader; null without one.
    CQVCObject* ListedAttackerOf(CQVCCreature* leader);

    // ---- Mouse actions and default actions (CClientQelAppMouse.cpp) ----
    void HandleMouseOver(uint64_t id, const Vector& point, int menuHover);
    void GetDefaultActions();
    void PerformLButtonDownAction(int doubleClick);
    void PerformLButtonUpAction();
    void PerformRButtonDownAction();
    void PerformRButtonUpAction();
    void HandleMouseClickInWorld();
    // A box holds the input over the world (the modal stack is not empty).
    int WorldBehindABox() const;
    void SetMouseCursor(int cursor, int flag, int pressed);
    void ShowMouse(int reasons);
    void HideMouse(int reasons);
    // The mouse-rotate state with the "Mouse Look" option applied.
    int IsRotating(int ignoreClass) const;

    int32_t m_nInputClass = 0;
    int32_t m_bInputDisabled = 0;
    int32_t m_nMouseX = 0;
    int32_t m_nMouseY = 0;
    // The axes of the pointer the input has given (1 across, 2 up): until
    // both came, m_nMouseX and m_nMouseY say nothing of where it is.
    int32_t m_nMouseAxesKnown = 0;
    int32_t m_nLastActionResult = 0;
    // -1 while no movement is attempted.
    float m_fMovementBreakTimer = -1.0f;
    float m_fLastTargetExpiry = 0.0f;
    // The creature that takes control once play resumes; none.
    uint64_t m_oidPendingPlayerCreature = 0x7F000000;
    // Set while a stall event of a module load runs.
    int32_t m_bModuleLoading = 0;
    CQelArrayList<CNearestStruct> m_aPassiveSelection;
    uint64_t m_oidLastTarget = 0x7F000000;
    // The target the player last picked (the next-target keys, a click).
    uint64_t m_oidChosenTarget = 0x7F000000;
    uint64_t m_oidLastClickedOnTarget = 0x7F000000;
    float m_fTargetChangingTimer = 0.0f;
    float m_fTargetLostTimer = 0.0f;
    CQelArrayList<CHostileHilite> m_aHostileHilites;
    uint64_t m_oidMouseOver = 0x7F000000;
    Vector m_vMouseOver;
    uint64_t m_oidLButtonDownTarget = 0x7F000000;
    CQelArrayList<CQVGuiInterfaceAction> m_aDefaultActions;

    // The ending sequence runs: the renderer re-initialises at 640 x 480 x 32
    // and movies play silent. Read directly by the shell and the movie queue.
    int m_bEvilEndingHackInProgress;
    int m_bInitialized;
    int m_bInputActive;
    unsigned m_nMouseHideReasons;
    unsigned char m_aLoadStepShares[5];
    CClientOptions m_cOptions;
    // The "texpacks" row in use; 255 before the first and after unloading.
    uint8_t m_nTexturePack;
    // 0 hardware mouse cursor, 1 software.
    int m_nMouseMode;
    CQVGuiManager* m_pGuiManager;
    CNetLayer* m_pNetLayer;
    CWorldTimer* m_pWorldTimer;
    CWorldTimer* m_pPauseTimer;
    CGameObjectArray* m_pGameObjectArray;
    CClientAIMaster* m_pClientAIMaster;
    CGuiInGame* m_pInGameGui;
    // The client module; null until a module loads.
    CQVCModule* m_pModule;
    CQelArrayList<uint64_t> m_aHitcheckIgnoreList;
    // When the main loop last ran (milliseconds of the tick clock); 0 before
    // the first pass.
    unsigned long m_nLastPassTime;

    // Sorted by reference, one element each; kept for the application's life.
    CQelArrayList<CGuiStringStruct> m_aGUIStrings;

    // Set by StartServices, cleared by StopServices.
    int m_bServicesStarted;
    CClientMsgSysAdmin* m_pSysAdmin;
    CWorldTimer* m_pLevelOneTimer;
    CWorldTimer* m_pAnimationTimer;
    CServerInfo* m_pServerInfo;
    CQVCMessage* m_pQVCMessage;
    COzmaraInterface* m_pOzmaraInterface;
    CQVCJournal* m_pQuestJournal;
    CQVCWorldJournal* m_pWorldJournal;
    CSoundSetList* m_pSoundSetList;
    CQVMiniGameObjectArray* m_pMGOArray;
    CQVParty* m_pParty;
    // Made when the player creature is first attached; steers it.
    CQVPlayerControlCamRelative* m_pPlayerControl = nullptr;
    CQelMoviePlayer* m_pMoviePlayer;
    CQVGuiLoadScreen* m_pLoadScreen;
    CQVGuiPanel* m_pLegalScreen;
    CQVGuiPanel* m_pMainMenuPanel;
    CQVGuiPanel* m_pSecondFrontEndPanel;
    // One drop sound per "inventorysnds" row (at most 256); null until
    // loaded.
    CResRef* m_pItemDropSounds;
    uint16_t m_nNumItemDropSounds;
    CQelString m_sClientName;
    int m_nClientLanguage;
    int m_bMoviesDisabled;
    // The display mode index last set; 0xFFFFFFFF before the first.
    uint32_t m_nVideoMode;
    // Bit r set when row r (mod 32) of the surface-material table is walkable.
    uint32_t m_nHitCheckMaterialMask;
    int m_nDebugMode;
    // What the sound start asked of the sound engine: the environment-effect
    // level, software sound, and the 2D and 3D voice counts.
    int m_nSoundEnvironmentLevel;
    int m_bSoundSoftwareForced;
    int m_nSoundVoices[2];
    // Pause model.
    static constexpr uint8_t kFrameTogglePause = 4;
    static constexpr uint8_t kNoPendingReason = 255;
    uint8_t m_nPauseLevels;
    CQelLinkedList<uint64_t> m_lPauseExclusionList;
    // Bit 0: the last target was chosen on purpose and the leader looks at
    // it; bit 2: toggle the pause at the end of the frame.
    static constexpr uint8_t kFrameLookAtTarget = 1;
    uint8_t m_nFrameFlags;
    int32_t m_nRequestedPauseState;
    uint8_t m_nPauseReason;
    int32_t m_bSoundPausedByCombat;
    uint8_t m_nAutoPaused;
    float m_fEnemyAutoPauseDelay;
    float m_fPendingAutoPauseCountdown;
    uint8_t m_nPendingAutoPauseReason;
    float m_fRepeatedReasonGuard;
    // Combat mode and the sighted holds the auto-pause reset clears.
    int32_t m_bCombatMode;
    int32_t m_bEnemySighted;
    int32_t m_bMineSighted;
    float m_fEnemySightedHold;
    float m_fMineSightedHold;
    // The sound mode last asked for (0 normal, 2 pause).
    int m_nSoundMode;

    // Module control and players.
    uint64_t m_oidPlayerCreature;
    int32_t m_bCharacterChangeInProgress = 0;
    uint64_t m_oidCachedCreature;
    CQVCCreature* m_pCachedCreature;
    // The player list (owning its records) and its index by player id,
    // changed only together through AddPlayer, DeletePlayer and
    // DeletePlayers. No session has more than kMaxPlayers players.
    static constexpr int kMaxPlayers = 64;
    CQelLinkedList<CQVCPlayer> m_lPlayers;
    std::unordered_map<uint32_t, CQVCPlayer*> m_mPlayersById;
    int32_t m_bCanSendDialog;
    uint64_t m_nCanSendDialogTime;
    uint16_t m_nServerMode;
    CQelString m_sPlayerCharacterName;
    int32_t m_bPlayerCharacterSet;
    int32_t m_bLoadFromIFO;
    // A saved game is loading (set by the save screen's load).
    int32_t m_bLoadingSaveGame = 0;
    // The downloaded content records 0 to 6 (none is filled: a save stores
    // their names empty).
    static constexpr int kLiveContentCount = 7;
    CQelString m_sLiveContentNames[kLiveContentCount];
    int32_t m_bInStartNewModule;
    // Set by the net layer when the server's application id is the client's.
    int32_t m_bApplicationIdsMatch = 0;
    // The stored character file (its bytes and a zero byte after them),
    // its length and flag.
    std::vector<uint8_t> m_lstCharacterFile;
    uint32_t m_nCharacterFileLength = 0;
    int32_t m_nCharacterFileFlag = 0;

    // The frame.
    int32_t m_bAreaNotReady;
    // The load in progress, watched for one that stands still.
    CLoadWatch m_cLoadWatch;
    uint64_t m_oidDetachedPlayerCreature;
    int32_t m_bEndGamePending;
    float m_fEndGameDelay;
    int32_t m_bShowDeathMessage;
    // Said (a fault message) once the pending end of the game has shown the
    // main menu: why a load went back there. Static text; null for none.
    const char* m_pEndGameMessage = nullptr;
    int32_t m_bGameOver;
    int32_t m_bSlowGame;
    int32_t m_bScreenshotPending;
    CQelString m_sScreenshotName;
    float m_fStatusSummaryDelay;
    float m_fMouseShowDelay;
    uint32_t m_nAttackMashTimer;
    uint8_t m_nPendingTutorialWindow;
    int32_t m_nStallError;
    // Set when the server refused a load the client waits for without a
    // game; the next frame leaves it.
    int32_t m_bLoadRefused = 0;
    int32_t m_bStartMenuMusicOnMovieEnd;
    // The stored scale of the last SetGameSpeed, percent.
    int32_t m_nGameSpeedPercent;

    // Movies scripts queued for PlayMovieQueue, with their flags.
    CQelArrayList<CQelString> m_lScriptMovieQueue;
    CQelArrayList<int> m_lScriptMovieFlags;
    // The card game: running switch, opponent deck, end script, wager,
    // flag, object and the result of the last game.
    int32_t m_bDorvinRunning = 0;
    int32_t m_nDorvinDeck = 0;
    CQelString m_sDorvinEndScript;
    int32_t m_nDorvinWager = 0;
    int32_t m_nDorvinFlag = 0;
    uint64_t m_oidDorvinObject = 0x7F000000;
    int32_t m_nDorvinResult = 0;

    // ---- Load screens, hints and load music (CClientQelAppLoadScreen.cpp) ----
    static constexpr int kPlanetCount = 11;
    static constexpr uint8_t kHintGameplay = 1;
    static constexpr uint8_t kHintStory = 2;
    // saving: the caption says saving and all sound pauses; otherwise the
    // sound pauses but for the load music when there is one.
    void ShowLoadScreen(int fade, int startMusic, int saving);
    void HideLoadScreen(int fade, int unused, int redraw);
    int GetLoadScreenVisible() const;
    void SetLoadScreenByModuleName(const CQelString& module);
    CQelString GetLoadMusicByModuleName(const CQelString& module);
    void SetLoadMusic(const CQelString& name) { m_sLoadMusic = name; }
    // 0 clears the hint.
    void SetLoadScreenHint(unsigned long stringRef);
    // 10000 or more forces a new hint at the next update.
    void SetLoadScreenHintUpdateTimer(uint32_t ms) { m_nHintUpdateTimer = ms; }
    void SetLoadBarProgress(int value, int updateHint);
    void UpdateLoadingScreenHint();
    // kind 1 a gameplay hint, 2 a story hint, any other the module decides;
    // 0 for none.
    unsigned long GetNextLoadScreenHintSTRREF(const CQelString& module, uint8_t kind);
    void StartLoadMusic();
    void StopLoadMusic();
    // The load music stream, handed over when it plays that name; null.
    CQelStreamingSoundSource* AquireLoadMusic(const CResRef& name);
    void ShutDownLoadGameLoadBar();
    // The planet of a module: its first character's distance from '0',
    // 0 to 10; -1 for anything else.
    static int PlanetNumber(const CQelString& module);
    // 1 when the texts are equal but for the letter case of ASCII letters
    // (an empty text equals the text none).
    static int SameNoCase(const CQelString& a, const CQelString& b);
    // A push of a sound mode, and the pop that belongs to it: 1 when the
    // engine's mode stack grew (a mode equal to the top is not pushed
    // again), so that only a push that happened is popped.
    static int PushSoundMode(int mode, int movie);
    static void PopSoundMode(int pushed);

    CQelString m_sLoadScreenImage;
    int32_t m_bLoadScreenChosen = 0;
    CQelString m_sLoadMusic;
    CQelStreamingSoundSource* m_pLoadMusic = nullptr;
    uint32_t m_nLastHintTime = 0;
    uint32_t m_nHintUpdateTimer = 0;
    uint8_t m_nGameplayHint = 0;
    uint8_t m_aStoryHints[kPlanetCount] = {};
    int32_t m_bLoadGameLoadBar = 0;
    // Sound modes pushed while the load screen shows, popped when it goes.
    int m_nLoadScreenSoundPushes = 0;

    // ---- Movies, menu music, credits and the listener (CClientQelAppMovies.cpp,
    // CClientQelAppSoundUpdate.cpp) ----
    // 1 when added. A plain name must be a resource name; a name with a
    // colon must be a movie of "MOVIES:", "LIVEn:movies\" or an override
    // folder's "movies" subfolder.
    int AddMovieToRezArrayList(const CQelString& name, CQelArrayList<CQelString>& list);
    static int IsAllowedMoviePath(const CQelString& path);
    int PlayMoviesInRezArrayList(CQelArrayList<CQelString>& list, int& result, int wait, int mode,
                                 CQelArrayList<int>* flags, int soundFlag);
    void WaitForMovie(int endOfModuleMovies);
    int IsMoviePlaying();
    void BeginIntro();
    int AddMovieToMovieQueue(const CQelString& name, int flag);
    int PlayMovieQueue(int mode);
    int PlayMovie(const CQelString& name, int& result, int soundFlag);
    int AddMoveToModuleMovie(const CQelString& name) { return AddMovieToRezArrayList(name, m_lModuleChangeMovies); }
    int PlayLoadModuleMovies();
    void EnableMouseAtEndOfLoadModuleMovie();
    void CancelMovie();
    void DisplayMainMenu();
    void StartMenuMusic(int unused, int volume, int group);
    // Fades the menu music out over half a second while the game goes on
    // (a load runs meanwhile); the stream is freed once its fade is over.
    void StopMenuMusic();
    // Frees the menu music that fades out once its fade is over, or at once
    // with now.
    void FinishMenuMusicFade(int now);
    void FadeAndStopStreamingSoundSource(CQelStreamingSoundSource* stream, uint32_t ms);
    void BusyWaitMenuMusic();
    void BusyWaitMuteSound();
    void StartCreditSequence(const Vector& colour, const CQelString& text);
    void StopCreditSequence();
    void SetEvilEndingHackInProgress(int on);
    // Places the listener at the camera (drawn toward what it follows) and
    // renders the sound engine; allocates nothing.
    void UpdateSoundEngine();
    // The listener's forward and up axes of a camera orientation.
    static void ListenerAxes(const Quaternion& orientation, Vector* forward, Vector* up);
    // Where the listener stands and looks: the camera's place moved three
    // quarters of the way to the raised point the follow or combat camera
    // keeps in view, or forward by the conversation shot's microphone range.
    // 0 without a module camera, or without a player creature or a
    // mini-game's player.
    int ListenerPlace(Vector* position, Vector* forward, Vector* up);
    int RenderWindowActive();
    // Pauses or resumes the client's and the server's world timers.
    void SetWorldTimersPaused(int paused);
    void StartEvilEndingMusic();
    void StopEvilEndingMusic();

    CQelArrayList<CQelString> m_lModuleChangeMovies;
    int32_t m_bLoadModuleMoviesRunning = 0;
    int32_t m_bMovieListSoundPushed = 0;
    int32_t m_bLoadModuleSoundPushed = 0;
    CQelStreamingSoundSource* m_pMenuMusic = nullptr;
    // The menu music fading out after StopMenuMusic, and when it began.
    CQelStreamingSoundSource* m_pFadingMenuMusic = nullptr;
    uint32_t m_nMenuMusicFadeStartMs = 0;
    CQelStreamingSoundSource* m_pEvilEndingMusic = nullptr;
    int32_t m_bCreditsRunning = 0;

    // ---- Death sequence and change of character (CClientQelAppDeath.cpp) ----
    void ChangeCharacter(int slot, int playSound);
    // 1 when control passed on to count living members.
    int ChangeCharacterToNextLivingPartyMember(int unused, int playSound, uint8_t count);
    int CrownFutureLeader();
    void TogglePartyFollow();
    void PlayCharacterSelectSound(CQVCCreature* creature);
    // Sound-set entry 7, 8 or 9 for a random value.
    static int SelectSoundEntry(int random);
    void RunDeathSequence();
    void SetGameOver(int value);
    void HurryDeathSequence();
    void UpdateDeathSequence();
    int GetControlledCharacterDead();
    void SetLastPartyMemberTempKilled(uint64_t serverId);
    // A member whose server twin is dead, or in the party at 0 hit points
    // or fewer.
    static int IsCreatureDown(CQVCCreature* creature);
    CQVCCreature* PartyCreature(int slot);

    uint64_t m_oidFutureLeader = 0x7F000000;
    uint64_t m_oidLastPartyMemberTempKilled = 0x7F000000;
    int32_t m_bGameOverOneShot = 0;
    uint64_t m_nDeathClockMs = 0;

    // ---- Conversation, combat presentation and card game (CClientQelAppConversation.cpp) ----
    int GetCanSendDialog(uint64_t owner, uint64_t other, CQVSDialog* dialog);
    int IsSoundPlayingInDialog();
    void StopSoundPlayingInDialog();
    void BarkString(uint64_t id, const CQelString& text, const CResRef& sound, int flag);
    void AddFloatyText(uint64_t id, uint8_t kind, int value);
    void StartDorvinGame(int opponent, const CQelString& endScript, int wager, int flag, uint64_t object);
    void EndDorvinGame(int won, int wager, int rematch, uint64_t object);
    // The attack animation the attacker (a server id) shows: the override
    // when set, else the attacker's choice for the attack; 0 without the
    // attacker's client twin.
    int GetClientMeleeAnimation(uint64_t attacker, uint64_t target, uint16_t animation, int attackType, int override,
                                int overrideAnimation);
    int GetClientRangedAnimation(uint64_t attacker, int weaponKind, int override, int overrideAnimation);
    void PlayerFlourishWeapons();
    int ShowTutorialWindow(uint8_t reason, uint64_t first, uint64_t second, uint32_t value);
    void IndicateObject(CQVCObject* object);
    int IsKnownClientObject(uint64_t id);
    uint32_t LocalPlayerId();

    // What the server, the script commands, the movie queue and the client
    // areas ask of these services (CClientQelAppPresentationServices.cpp).
    void InstallPresentationServices();
    void RemovePresentationServices();

    int32_t m_bDialogSent = 0;
    int32_t m_bDialogModelsSent = 0;
    int32_t m_bDorvinSoundPushed = 0;
    uint64_t m_oidPendingTutorialFirst = 0x7F000000;
    uint64_t m_oidPendingTutorialSecond = 0x7F000000;
    uint32_t m_nPendingTutorialValue = 0;

    // Event capture and playback (CClientQelAppCapture.cpp). While capture
    // is on and its file open, received frames, input events, keys, camera
    // moves and waypoint starts are written to it; the player position is
    // written whenever the file is open.
    // "LOGS:qvccapture.txt": the one capture file, in the user's logs folder.
    static const char* const kCaptureFileName;
    // Opens (emptying) the capture file and turns capture on; 0 when the
    // file does not open.
    int StartEventCapture();
    // Turns capture off and closes the file.
    void StopEventCapture();
    // The settings' developer switch for playback: "EnableEventPlayBack" of
    // "Game Options" reads 1, read afresh at each call.
    static int GetEventPlayBackAllowed();
    // Behind the developer switch: reads the capture file into the playback
    // list, its times counted from its first node, and turns playback on
    // with the world timer's snapshots fixed at 30 a second (from 0; a
    // recorded frame that came later is followed, see FollowRecordedTime),
    // frame by frame when the file has frame lines (StartRecordedFrame). 0
    // (nothing changed) without the switch or when the file is missing or
    // refused.
    int StartEventPlayBack();
    // Replays, in place of live input, every node whose time has passed
    // (from a file with frame lines, the rest of the frame opened); input
    // events go the way live ones go (to the game or the GUI), and the
    // object under the mouse follows as it does for live input.
    void PlayBackInputEvents();
    // The frame's recorded frame, at the point where the frame either
    // waits on a module load (loading 1) or runs on. With capture on, the
    // "F" line that starts the frame. During playback of a file with such
    // lines, the next recorded frame is opened: what is left of the frames
    // opened before replays first, and from then on the frame replays the
    // nodes up to the next "F" line, so that each frame replays one
    // recorded frame, never two and never a part. The two loads of a
    // module line up: a frame that waits on a load while the recorded load
    // has ended opens nothing (the recorded frames after the load wait for
    // the live load's end), and a frame that runs on while the recorded
    // load still went on replays the rest of the recorded load at once.
    void StartRecordedFrame(int loading);
    // Whether the playback list came from a file with "F" lines.
    int m_bPlayBackFramed = 0;
    // The server's world, time-stop and pause timers, in the order of the
    // "S" line's steps; null for a timer (or a server) that is not there.
    struct ServerTimers {
        CWorldTimer* m_pTimers[3] = {nullptr, nullptr, nullptr};
    };
    static ServerTimers ServerTimersOf(CServerQelApp* server);
    // Around the server's frame, which takes its timers' snapshots on the
    // program's clock: a replay's frames read the clock otherwise than the
    // recorded ones did. Before the frame, during playback, the steps of
    // the recorded frame's "S" node (one the frame replayed, or one still
    // in the frame opened) are given to the timers, and the steps taken so
    // far are noted. After it the steps not taken are dropped, and with
    // capture on the "S" line writes the steps the frame took. The timers
    // after the frame are those of the server that ran it, or none when it
    // is gone.
    void StartServerFrame(const ServerTimers& server);
    void EndServerFrame(const ServerTimers& server);
    // The frame opened's "S" node still in the list, replayed and deleted.
    void TakeOpenedServerSteps();
    // The steps of the last "S" node replayed, for the next server frame.
    int m_bServerStepsPending = 0;
    uint32_t m_nPendingServerSteps[3] = {0, 0, 0};
    uint64_t m_nServerStepsBefore[3] = {0, 0, 0};
    // The frame's received frames: handled, or during playback dropped and
    // replaced by the recorded ones whose time has come; then the
    // connection's status step.
    void DrainReceivedFrames(int playBack);
    // Playback's recorded received frames at the head of the list whose
    // time has come (from a file with frame lines, those of the frame
    // opened), handed to the frame handler (the frames a load waits for
    // arrive while the input step does not run).
    void PlayBackReceivedFrames();
    // The time below which playback's nodes are due this frame.
    int PlayBackDueTime();
    // Replays the nodes at the head of the playback list up to the next
    // "F" node (all of them in a list without any), as PlayBackInputEvents
    // replays them.
    void PlayBackUntilFrameStart(int hudShown, int rotating);
    // Replays one node, which the caller has taken off the list.
    void PlayBackNode(const CPlayBackEventNode& node, int hudShown, int rotating);
    // The stamp that the world time follows: the next "F" node's in a
    // framed list, else the head node's; 0 when there is none.
    int NextRecordedTime(int& time);
    // During playback, after a snapshot of the world timer: when the next
    // node is not due yet, the timer moves on by whole frames until it is
    // (the frame's snapshot), or until the next frame's snapshot makes it
    // so (frameAhead 1: the snapshot a pause's end takes), as the recorded
    // frame came at once.
    void FollowRecordedTime(int frameAhead);
    // The next "F" node of a framed list, null when there is none.
    const CPlayBackEventNode* NextRecordedFrame();
    // FollowRecordedTime for a next "F" node that carries its time to the
    // microsecond: the time is set to it (a frame's length before it,
    // frameAhead 1). 0, nothing done, for any other node.
    int FollowRecordedFrameTime(int frameAhead);
    // During playback, for a recorded frame taken: the pause timer (the
    // GUI's time: fades, conversation waits) stands as far from the world
    // timer as the recorded one did, when the "F" node says how far. It
    // would otherwise follow the clock, or the world timer's fixed rate,
    // which a resynchronisation hands on to it, and a fade could end a
    // frame apart from the recorded one.
    void FollowRecordedPauseTime(const CPlayBackEventNode& frame);
    // The world timer's snapshot time in milliseconds, the capture lines'
    // stamp; 0 without the timer.
    int CaptureTime();
    // The "X" line, when a capture file is open and the player creature
    // exists; with capture on, the "O" line of its facing after it.
    void CapturePlayerPosition();
    // An "X" node: the player takes the recorded step, as the key walk
    // took it.
    void ReplayPlayerPosition(const Vector& at);
    // An "O" node: the player faces the recorded way.
    void ReplayPlayerFacing(const Vector& facing);
    // The position of the last "X" node replayed, and whether there is one.
    Vector m_vLastReplayedPosition;
    int m_bReplayedPosition = 0;
    // The "V" line for the game camera, when capture is on.
    void CaptureCameraMove();
    // The "T" line: the camera update's turn value and mouse movement,
    // when capture is on and any of them is not 0.
    void CaptureCameraInput(float turn, float dx, float dy);
    // The "R" line, when capture is on: a fresh seed for the frame's
    // random draws, given to the program's random generators.
    void CaptureRandomSeed();
    // Seeds both random generators the game draws from.
    static void SeedRandom(uint32_t seed);
    // A fresh seed given to the generators and written to the capture file
    // as a line of the kind ('R' or 'D').
    void CaptureFreshSeed(char kind);
    // Before a random choice the player sees that the client decides (the
    // card game's side decks and shuffles): the choice draws from a seed of
    // its own. With capture on, a fresh seed, given to the generators and
    // written as a "D" line; during playback, the next "D" node's seed, in
    // the recorded order, whichever frame the choice comes in and whatever
    // was drawn before it in that frame. Otherwise (and once a playback's
    // seeds are used up) the generators are left as they are.
    void SeedRecordedChoice();
    // What a "T" node replays: the camera update's turn value and mouse
    // movement for the frame it is replayed in (0 in frames without one).
    float m_fReplayedCameraInput[3] = {0.0f, 0.0f, 0.0f};

    // ---- Controller rumble (CClientQelAppRumble.cpp) ----
    // Reads the "rumble" table, when there is one, into the pattern table;
    // the number of patterns.
    int LoadRumblePatterns();
    int PlayRumblePattern(int index);
    int StopRumblePattern(int index);
    void UpdateRumble(float dt);
    void LookUpAndPerformRumbleWithCutOff(int row, uint8_t table, const Vector& position);
    // Indexed by pattern number; the instances in start order.
    CQelArrayList<CQVRumblePattern> m_aRumblePatterns;
    CQelArrayList<CQVRumbleInstance> m_aRumbleInstances;
    // The motors' last setting: first and second.
    float m_aRumbleMotors[2] = {0.0f, 0.0f};

    // ---- Video effects, exit query, input switches, quick save and
    // screenshots (CClientQelAppSwitches.cpp) ----
    void EnableVideoEffect(int row);
    void DisableVideoEffect();
    void QueryExitProgram();
    void HandleExitGameButton(CQVGuiControl* control);
    void SetInputActive(int active, int clearEvents);
    void TurnOffKeyboardModal();
    void SetMouseMode(uint8_t mode);
    void RestoreMousePositionTo(int x, int y) {
        m_nRestoreMouseX = x;
        m_nRestoreMouseY = y;
    }
    void SetToolTipInstantMode(int on);
    CQelString GetDisplayCharacterForKey(int key);
    void DoQuickSave();
    int DoScreenShot();
    // The screenshot names "M2_00000.tga" to "M2_99998.tga".
    static constexpr int kScreenshotNames = 99999;
    // The row of "VideoEffects" in force; -2 when none.
    int32_t m_nVideoEffect = -2;
    // Both set when the player confirms quitting.
    int32_t m_bExitRequested = 0;
    int32_t m_bExitConfirmed = 0;
    // The message box of the exit question; the GUI manager owns it once
    // added.
    CQVGuiMessageBox* m_pExitMessageBox = nullptr;
    // Keyboard drive: the seven held-movement flags, the drive value and
    // its reset flag.
    static constexpr int kHeldMovementFlags = 7;
    int32_t m_aHeldMovement[kHeldMovementFlags] = {};
    int64_t m_nDriveValue = 0;
    int32_t m_bDriveReset = 0;
    int32_t m_nRestoreMouseX = 0;
    int32_t m_nRestoreMouseY = 0;
    // Where the next screenshot name search starts.
    int32_t m_nNextScreenshot = 0;

    // Event capture: received frames are written to the open file while on.
    int m_bCaptureEvents;
    CQelFile* m_pCaptureFile;
    int m_bCaptureEventPlayBack = 0;
    // Nodes in time order, owned here until they are replayed.
    CQelLinkedList<CPlayBackEventNode> m_lPlayBackEvents;
    // The playback file's "D" nodes, in file order, kept apart from the
    // timed ones: SeedRecordedChoice takes them one by one.
    CQelLinkedList<CPlayBackEventNode> m_lPlayBackChoiceSeeds;

private:
    unsigned long NextStoryHint(int planet);
    unsigned long NextGameplayHint();
    CQelString FeedbackText(uint16_t type, int kind, uint32_t reference, const CQVCCMessageData* data);
    CQelString SpecialFeedbackText(uint16_t type, const CQVCCMessageData* data);
    // A locked door or placeable: its lock sound and the text over it.
    void ShowLockedFeedback(uint64_t id);
};

// The client object of a client id; null.
CQVCObject* ClientObjectOf(CGameObjectArray* table, uint64_t id);
// Bit 0 of the creature's mode flags: it is in combat mode. Setting it for
// the player creature also sets the client's combat mode.
int CreatureCombatModeBit(const CQVCCreature* creature);
void SetCreatureCombatMode(CClientQelAppInternal* client, CQVCCreature* creature, int on);

// Program-wide input state.
extern int g_bFreeLook;
extern int g_bLeftMouseDown;
extern int g_bShowIndicator;
extern int g_bShiftActionState;
extern int g_gameMenuCancelledActivateInGameGuiButton;
extern int g_nHSMode;
extern float g_fMouseSensitivity;
// Called with the number of each new-game step (1 to 13) before it runs;
// null in the game. Tests watch the order through it.
extern void (*g_pfnNewGameStep)(int step);
