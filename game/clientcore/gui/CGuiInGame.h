#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CQelLocString.h"

#include "CQelString.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CQVGuiPanel;
class CQVGuiExtent;
class CGuiDeveloperMenus;
class CQVGuiManager;
class CQelStreamingSoundSource;
class CClientQelAppInternal;
class CStatusSummary;
class CQVGuiInGameMenu;
class CQVGuiDialog;
class CQVGuiDialogCinematic;
struct CQVSDialogEntryShow;
struct CQVSDialogReplyShow;
class CQVGuiDialogComputer;
class CQVGuiDialogComputerCamera;
class CQVGuiBarkBubble;
class CQVGuiExamine;
class CQVGuiContainer;
class CQVGuiDialogLetterbox;
class CQVGuiFade;
class CQVGuiLoadModuleDebugMenu;
class CQVGuiInGameMessages;
class CQVGuiInGamePause;
class CQVGuiInGameGalaxyMap;
class CQVGuiStore;
class CQVGuiUpgradeSelection;
class CQVGuiCreateMedicalItem;
class CQVGuiSkimmerUpgrade;
class CQVGuiInGameSoloModeQuery;
class CQVGuiMainInterface;
class CQVGuiInGameAreaTransition;
class CQVGuiMessageBox;
class CQVGuiDeathDisplay;
class CQVGuiSkillInfoBox;
struct CQVGuiSkillFlowSortCache;
class CQVGuiTutorialBox;
class CQVGuiControllerLossBox;
class CQVGuiStatusSummary;
class CQVDemoScreen;
class CQVGuiSaveLoadEntry;

// What the in-game GUI hands its HUD panel; the HUD (in the client's
// screens) implements it. The libraries below the client that include this
// header reach the HUD through it.
class CGuiInGameHud {
public:
    virtual ~CGuiInGameHud() = default;
    virtual CQVGuiPanel* GetHudPanel() = 0;
    virtual void SetTarget(uint64_t id, int) = 0;
    virtual void SetCombatMessage(uint64_t id) = 0;
    virtual void AddFloatyText(uint64_t id, const CQelString& text, const Vector& colour, float seconds) = 0;
    virtual void ShowFlashingStatus(int type) = 0;
    virtual void ShowHudMessage(uint32_t id, float seconds) = 0;
    virtual void DisplayToolTipMessage() = 0;
    virtual void RemoveToolTipMessage() = 0;
    virtual void ResetPartyMemberItemUse() = 0;
    virtual void ClearOneAction() = 0;
    virtual void SwapWeapons() = 0;
    // Action bar and target menu
    virtual void PopulateMenus(int) {}
    virtual int HandleActionInput(int, int) { return 0; }
    virtual void DoTargetAction(int, int) {}
    virtual void SelectNextTargetAction(int) {}
    virtual void DoPersonalAction(int, int) {}
    virtual void SelectNextPersonalAction(int) {}
    virtual void ClearActionSelection() {}
    virtual void RevertActionBarStates() {}
    virtual int GetTargetActionCount() const { return 0; }
    virtual int IsTargetActionMenuControl(const void*) const { return 0; }
};

// While set the pause indicator is not shown again (screenshots).
extern int g_bInScreenshotMode;

// One line of the feedback or the combat history: its text, its kind and
// its colour (1 red, anything else the normal text colour).
struct CGuiInGameMessage {
    CQelString m_sText;
    uint32_t m_nType = 0;
    uint8_t m_nColour = 0;
};
// One line of the conversation history and its speaker's name.
struct CGuiInGameDialogMessage {
    CQelString m_sText;
    CQelString m_sSpeaker;
};

// The owner of every in-game panel and of the in-game GUI state. The client
// creates it at its service start (after the GUI manager); InitializeGlobal
// builds the pop-ups that live as long as the client, Initialize the panel
// set of a module, ShutDown deletes that set again. It owns every panel it
// points to. It also keeps the three 64-line histories, the status
// summary's events, the global fade, the pause indicator, the controller-loss
// pause and the once-only tutorial windows, and the global dialog state
// (non-zero while a conversation runs). Game thread only.

class CGuiInGame {
public:
    // Lines each history keeps; the oldest goes when another comes.
    static constexpr uint32_t kLogLines = 64;
    static constexpr int kScreenCount = 8;
    static constexpr int kTutorialFlagBytes = 33;

    // The client application (null in a GUI of its own) is asked for the
    // input class, the pauses, the load bar and the player's creature.
    explicit CGuiInGame(CQVGuiManager* manager, CClientQelAppInternal* app = nullptr);
    ~CGuiInGame();
    CGuiInGame(const CGuiInGame&) = delete;
    CGuiInGame& operator=(const CGuiInGame&) = delete;

    CQVGuiManager* GetManager() const { return m_pManager; }
    CClientQelAppInternal* GetClientApp() const { return m_pApp; }

    // Conversation animation kinds: numbers from 10000 up to 10000 + the
    // rows of "DialogAnimations" are read there, lower ones in
    // "Animations" (columns "FireForget"/"Looping"/"Overlay" and "Dialog"
    // both set); failing that, 1000..1327 count as fire-and-forget and
    // 1400..1727 as looping. A missing cell counts as 0.
    int IsFireForgetDialogAnimation(uint16_t animation);
    int IsLoopingDialogAnimation(uint16_t animation);
    int IsOverlayDialogAnimation(uint16_t animation);
    static int IsLoopingDialogStuntAnimation(uint16_t animation) {
        return animation >= 1400 && animation <= 1727 ? 1 : 0;
    }
    // The animated camera's animation name for a conversation camera
    // animation: 1000 + k gives "cut" and k + 1 in three digits, 1200 + k
    // the same with "w", 1400 + k with "l", 1600 + k with "wl" (k 0..127);
    // k = 28 gives the names of k = 38. Any other number gives "none".
    static CQelString GetCameraAnimationName(uint16_t animation);
    // A view angle the next UpdateDialog gives the module camera.
    void SetDeferredFOVCallForAnimatedCutscenes(float fieldOfView) {
        m_fDeferredFieldOfView = fieldOfView;
        m_bDeferredFOVPending = 1;
    }
    float m_fDeferredFieldOfView = 0.0f;
    int32_t m_bDeferredFOVPending = 0;
    // Shows the bark bubble with the text for the speaker (0x7F000000: none)
    // and its voice-over; flag 1 shows it whatever the speaker's distance.
    void ShowBarkBubble(uint64_t speaker, const CQelString& text, const CQelString& sound, int flag);

    // ---- The HUD and the in-game screens as the input step sees them ----
    // HUD state: 1 shown, 2 hidden, 3 hidden by the screen set or a
    // full-screen panel. Type 1 shows it unless a screen hides it, 2 hides
    // it, 3 (a full-screen opening) hides it, 4 (the closing) shows it
    // unless 2 hid it; alsoHidePause takes the pause indicator down with it.
    void SetQVGuiStatus(int type, int alsoHidePause);
    int GetQVGuiStatus() const { return m_nQVGuiStatus; }
    // Opens the top menu on the screen (0 to 7; anything else the last
    // one); the screen-set-shown flag.
    int ShowQVInGameGui(int screen);
    // Closes the screen set; 0 when refused (not initialized, or a modal
    // panel is up).
    int HideQVInGameGui(int withoutPauseIndicator);
    void NextQVInGameGui();
    void PrevQVInGameGui();
    void SwitchToQVInGameGui(int screen);
    // Called on every screen change; every screen exists from Initialize
    // on, so there is nothing to create.
    void UpdateCreatedInGameGUI(int, int) {}
    // The screen panel; null above 7.
    CQVGuiPanel* GetGuiInGameScreenPanel(uint8_t index) const;
    // The HUD's current and hover targets (client ids).
    void SetMainInterfaceTarget(uint64_t id, int value) {
        m_oidMainTarget = id;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->SetTarget(id, value);
    }
    uint64_t GetMainInterfaceTarget() const { return m_oidMainTarget; }
    void SetHoverTarget(uint64_t id) { m_oidHoverTarget = id; }
    uint64_t GetHoverTarget() const { return m_oidHoverTarget; }
    // The entries of the HUD's target action list; none without a HUD.
    int GetTargetActionCount() const {
        return m_pMainInterface != nullptr ? m_pMainInterface->GetTargetActionCount() : 0;
    }
    // Non-zero when the control belongs to the HUD's target action menu.
    int IsTargetActionMenuControl(const void* control) const {
        if (control != nullptr && control == m_pTargetActionMenuControl)
            return 1;
        return m_pMainInterface != nullptr ? m_pMainInterface->IsTargetActionMenuControl(control) : 0;
    }
    void PopulateMenus(int value) {
        ++m_nMenuPopulations;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->PopulateMenus(value);
    }
    void RePopulateMainInterface() { PopulateMenus(0); }
    void HudHandleInputEvent(int id, int value) {
        m_nLastHudEvent = id, m_nLastHudValue = value;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->HandleActionInput(id, value);
    }
    void DoTargetAction(int row, int value) {
        m_nLastTargetAction = row;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->DoTargetAction(row, value);
    }
    void SelectNextTargetAction(int row) {
        m_nLastTargetAction = 100 + row;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->SelectNextTargetAction(row);
    }
    void DoPersonalAction(int row, int value) {
        m_nLastPersonalAction = row;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->DoPersonalAction(row, value);
    }
    void SelectNextPersonalAction(int row) {
        m_nLastPersonalAction = 100 + row;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->SelectNextPersonalAction(row);
    }
    void ClearPersonalActionState() {
        ++m_nPersonalStateClears;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->ClearActionSelection();
    }
    void ClearOneAction() {
        ++m_nActionsCleared;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->ClearOneAction();
    }
    void QueueActiveAction() {}
    void OnSwapWeaponsPressed() {
        ++m_nWeaponSwaps;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->SwapWeapons();
    }
    void ShowSoloModeQuery(int queryKind);
    void HideSoloMode();
    // Starts the HUD's portrait rotation.
    void ChangeCharacter();
    void DoQuickLoad();
    // The HUD's tool-tip message while tool tips show at once; the state is
    // kept and handed to the HUD when there is one.
    void DisplayToolTipMessage() {
        m_bToolTipMessageShown = 1;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->DisplayToolTipMessage();
    }
    void RemoveToolTipMessage() {
        m_bToolTipMessageShown = 0;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->RemoveToolTipMessage();
    }
    // The HUD (owned, m_pHud): Initialize makes it, ShutDown deletes it.
    // Handing over another deletes the one before.
    void SetMainInterface(CQVGuiMainInterface* hud);
    CGuiInGameHud* GetMainInterface() const { return m_pMainInterface; }
    // The HUD as the forwards above see it; the same object as m_pHud.
    CGuiInGameHud* m_pMainInterface = nullptr;
    // Flashes the HUD's status notice of the type (0 to 12).
    void ShowFlashingStatus(int type) {
        if (m_pMainInterface != nullptr)
            m_pMainInterface->ShowFlashingStatus(type);
    }
    // Ends a party item use the HUD is waiting on.
    void ResetPartyMemberItemUse() {
        m_bChoosingPartyMember = 0;
        m_nChosenPartyMember = -1;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->ResetPartyMemberItemUse();
    }
    int m_bToolTipMessageShown = 0;
    int m_nQVGuiStatus = 1;
    // 1 while the top menu and a screen are up.
    int m_bInGameScreen = 0;
    // The screen shown last (0 to 7), kept in saves.
    int m_nCurrentScreen = 0;
    uint64_t m_oidMainTarget = 0x7F000000;
    uint64_t m_oidHoverTarget = 0x7F000000;
    const void* m_pTargetActionMenuControl = nullptr;
    int m_nMenuPopulations = 0;
    int m_nLastHudEvent = -1;
    int m_nLastHudValue = 0;
    int m_nLastTargetAction = -1;
    int m_nLastPersonalAction = -1;
    int m_nPersonalStateClears = 0;
    int m_nActionsCleared = 0;
    int m_nWeaponSwaps = 0;
    int m_nCharacterChanges = 0;
    int m_nQuickLoads = 0;

    // 0 while no conversation runs.
    int32_t m_nGlobalDialogState;
    // The running conversation is an animated cut scene ("AnimatedCut");
    // cleared when the dialog state returns to 0.
    int32_t m_bAnimatedCutscene;

    // 0 clears the state. The libraries below the client call it inline;
    // the full change (letterbox mode, mouse, held fade-in, unpauseable
    // count) is the client's ChangeGlobalDialogState, which the constructor
    // hands over.
    void SetGlobalDialogState(int state) {
        if (m_pfnDialogStateChange != nullptr)
            m_pfnDialogStateChange(this, state);
        else
            m_nGlobalDialogState = state;
    }
    void (*m_pfnDialogStateChange)(CGuiInGame* gui, int state) = nullptr;
    int GetGlobalDialogState() const { return m_nGlobalDialogState; }
    void SetSecondDialogFlag(int flag) { m_bSecondDialogFlag = flag; }
    int GetSecondDialogFlag() const { return m_bSecondDialogFlag; }
    // -1 unless the in-game menus show another character than the leader.
    int GetTopMenuOverrideCharacter() const { return m_nTopMenuOverrideCharacter; }
    // 1 while the store screen is among the GUI manager's panels.
    int IsStorePanelShown() const;
    // Whether the HUD offers the controlled character's level-up.
    void SetLevelUpMode(int on) { m_bLevelUpMode = on; }
    int GetLevelUpMode() const { return m_bLevelUpMode; }
    int m_bLevelUpMode = 0;
    // Shows the container screen for the container (a client id) modally,
    // pausing combat with reason 3; the last request is kept.
    void ShowContainerGui(uint64_t container, int value);
    void HideContainerGui();
    uint64_t m_oidShownContainer = 0x7F000000;
    int m_nShownContainerValue = 0;
    // The death menu has no panel of its own to tear down.
    void DestroyDeathMenuGUI() {}
    void SetTopMenuOverrideCharacter(int character) { m_nTopMenuOverrideCharacter = character; }
    // Shows the talk-table string on the HUD's combat line; the last one is
    // kept as well.
    void SetCombatMessage(uint32_t stringRef) {
        m_nCombatMessage = stringRef;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->SetCombatMessage(stringRef);
    }
    uint32_t GetCombatMessage() const { return m_nCombatMessage; }

    // Add a line at the end of a history; an empty text is ignored. Each
    // keeps its newest 64 lines, oldest first.
    void AppendToMsgBuffer(const CQelString& text, uint32_t type, uint8_t colour);
    // Empties the feedback, conversation and combat histories (the game
    // they told of has ended, or a saved game brings its own).
    void ClearHistories();
    void AppendToCombatBuffer(const CQelString& text, uint32_t type, uint8_t colour);
    void AppendToDialogBuffer(const CQelString& text, const CQelString& speakerName);
    // The speaker by its client id; an id the client does not know appends
    // nothing.
    void AppendToDialogBuffer(const CQelString& text, uint64_t speakerId);
    const CGuiInGameMessage* GetMessageBuffer() const { return m_pFeedbackBuffer; }
    uint32_t GetMessageBufferSize() const { return m_nFeedbackCount; }
    const CGuiInGameMessage* GetCombatBuffer() const { return m_pCombatBuffer; }
    uint32_t GetCombatBufferSize() const { return m_nCombatCount; }
    const CGuiInGameDialogMessage* GetDialogBuffer() const { return m_pDialogBuffer; }
    uint32_t GetDialogBufferSize() const { return m_nDialogCount; }

    // The client's start and stop of the in-game GUI: the pop-ups that live
    // as long as the client, the panel set of a module (1, also when built
    // already), and their deletion.
    void InitializeGlobal();
    int Initialize();
    void ShutDown();
    void ShutDownGlobal();
    // Empties the area map displays (the map panels keep no display of
    // their own to empty).
    void ClearMapDisplays() {}
    // Sets the HUD's area map up for the area shown; the set-ups are
    // counted.
    void InitializeMap();
    int m_nMapInitializations = 0;
    void ResetInterfaceForSize();
    // 1 raises, any other value lowers the unpauseable count (not below 0);
    // returns the count. It starts at 1; while it is above 0 the
    // controller-loss pause cannot start.
    int SetGlobalUnpauseableState(int state) {
        m_nGlobalUnpauseable += state == 1 ? 1 : (m_nGlobalUnpauseable > 0 ? -1 : 0);
        return m_nGlobalUnpauseable;
    }
    int m_nSizeResets = 0;
    int m_nGlobalUnpauseable = 1;
    // Sends the cancel event to each pop-up that is shown.
    void RemoveGUIPopUps();

    // The player's pause toggled: shows or takes down the pause indicator.
    void SetPaused(int paused, uint8_t reason);
    // The status summary: the box when something is pending, else the
    // HUD's flashing icons.
    void ShowStatusSummary();
    // Records one status event (type 0 journal, 1 credits, 2 plot
    // experience, 3 stealth experience, 4 and 5 alignment, 7 and 8 items
    // received and lost, 9 and 10 influence gained and lost, 11 and 12
    // maximum Psi points, 100 to 102 sounds); nothing without the panel.
    // A suppressed event is consumed whatever its type.
    void UpdateStatus(uint8_t type, int amount);
    int GetPendingStatusSummary() const;
    // Into the panel's record, or, before the panel exists, a pending one
    // that Initialize copies in.
    void SetStatusSummary(const CStatusSummary& record);
    void GetStatusSummary(CStatusSummary* record) const;
    void SuppressStatusSummary(int count);
    // The number of the sub-screen shown; -1 for none. The sub-screens come
    // with the in-game screens.
    int GetSubScreenID() const { return -1; }
    // 1 when the window is (or already was) up for a row not shown before.
    int ShowTutorialWindow(uint8_t row, uint64_t first, uint64_t second, int extra);
    void ResetTutorialWindowTracker();
    // The tutorial box; it holds the camera while the GUI manager shows it.
    CQVGuiPanel* m_pTutorialWindow = nullptr;
    // A talk-table message the HUD shows for the seconds; the last request
    // is kept as well.
    void ShowHudMessage(uint32_t stringRef, float seconds) {
        m_nHudMessage = stringRef;
        m_fHudMessageSeconds = seconds;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->ShowHudMessage(stringRef, seconds);
    }
    uint32_t m_nHudMessage = 0xFFFFFFFF;
    float m_fHudMessageSeconds = 0.0f;
    // The HUD's choice of a party member for a medical item: while choosing,
    // the item waits for the member chosen (slot, -1 none).
    int32_t m_bChoosingPartyMember = 0;
    int32_t m_nChosenPartyMember = -1;
    uint64_t m_oidItemToUse = 0x7F000000;
    // The frame's area-transition candidate: the client's frame clears it,
    // the open transition doors and triggers the player faces offer
    // themselves while the objects update, and the area-transition panel
    // shows the last one offered (its position until the panel exists).
    void ClearAreaTransition() { m_oidAreaTransition = 0x7F000000; }
    void SetAreaTransition(uint64_t id, const Vector& position) {
        m_oidAreaTransition = id;
        m_vAreaTransition = position;
    }
    uint64_t GetAreaTransition() const { return m_oidAreaTransition; }
    Vector GetAreaTranstionPosition() const { return m_vAreaTransition; }
    // 1 when the world time since the last MarkNoClickEvent is a whole day
    // or at least its span.
    int GetCanClick() const;
    uint64_t m_oidAreaTransition = 0x7F000000;
    Vector m_vAreaTransition;
    // 1 while play waits for a lost game controller.
    int GetControllerPauseState() const { return m_bControllerPauseActive; }
    // Once a frame: a lost main device starts the controller-loss pause
    // (only while the unpauseable count is 0, and only once).
    void UpdateControllerPauseState();
    void EnterControllerPauseState();
    void EndControllerPauseState();
    int m_nControllerPauseChecks = 0;
    int32_t m_bControllerPauseActive = 0;
    int32_t m_bWasPausedAtControllerLoss = 0;
    uint32_t m_nSavedInputActivity = 0;
    // The global fade: the fade panel shows the colour and, after the delay,
    // its opacity moves linearly over the duration from 1 to 0 for a fade in
    // (in 1) and from 0 to 1 for a fade out. While the fade lock
    // (m_bFadeUntilScript) is set, or a demo screen shows, nothing changes.
    // The last fade given is kept; without the fade panel (before
    // Initialize) its opacity can still be read.
    void StartGlobalFade(int in, float delay, float duration, const Vector& colour);
    // The removal result; 0 without the panel or under the fade lock.
    int StopGlobalFade();
    int GetGlobalFadeActive() const;
    // 1 while a screen the fade never covers is up.
    int GetFadeOverridePanelVisible() const;
    // The fade panel's opacity the given seconds after the fade started; 0
    // without a fade.
    float GetGlobalFadeOpacity(float secondsSinceStart) const;
    // The fade panel's alpha is above 0.001; without the panel, a fade-out
    // was started and no fade-in since.
    int IsGlobalFadeObscuring() const;
    // The fade panel's fade is not finished.
    int IsGlobalFading() const;
    int m_bGlobalFadeActive = 0;
    int m_bGlobalFadeIn = 0;
    float m_fGlobalFadeDelay = 0.0f;
    float m_fGlobalFadeDuration = 0.0f;
    Vector m_vGlobalFadeColour;
    // Screens scripts open: the level-up screen (its result), the demo
    // screen, the status-summary suppression and the credits; the last
    // request of each is kept as well.
    int ShowLevelUpGUI(int fromScript);
    void ShowDemoScreen(const CQelString& image, int a, int b, int c, int d);
    void HideDemoScreen();
    void StartCreditSequence(const Vector& colour, const CQelString& text) {
        m_vCreditColour = colour;
        m_sCreditText = text;
        m_bCreditsRunning = 1;
    }
    int m_nLevelUpRequests = 0;
    CQelString m_sDemoScreenText;
    int m_aDemoScreenValues[4] = {0, 0, 0, 0};
    Vector m_vCreditColour;
    CQelString m_sCreditText;
    // 1 while the credits run.
    int m_bCreditsRunning = 0;
    // The last SetPaused: the player's pause, its reason and whether the
    // pause indicator is wanted.
    int m_nPausedShown = 0;
    uint8_t m_nPausedReason = 0;
    // Requests counted for diagnostics.
    int m_nStatusSummariesShown = 0;
    int m_nSoloModeQueries = 0;
    // The last screen asked of ShowQVInGameGui and the last status event
    // (its type and how many came), kept whether or not they were shown.
    int m_nLastScreenAsked = -1;
    // Refresh the abilities screen's character and the inventory screen's
    // list while they are shown; the requests are counted.
    void UpdateAbilitiesCharacter();
    void UpdateInventory();
    int m_nAbilitiesUpdates = 0;
    int m_nInventoryUpdates = 0;
    // Forwarded to the HUD, which places the pause indicator.
    void SetupPauseGuiExtent(CQVGuiExtent& extent);
    // The screens' view memories across openings: the abilities screen's
    // view, the inventory screen's filter, the journal screen's filter bits
    // and the messages screen's view.
    uint8_t m_nAbilitiesView = 0;
    uint8_t m_nInventoryFilter = 0;
    uint8_t m_nJournalFilter = 0;
    uint8_t m_nMessagesView = 0;
    int m_nLastStatusCode = -1;
    int m_nStatusUpdates = 0;
    int32_t m_bPauseWanted = 0;
    uint8_t m_nTutorialWindowShown = 255;

    // Conversations: the settings the conversation runner sets and reads.
    // The presentation itself (entries, replies, the choice, closing) is
    // in the "Conversations" block below. Owner ids are server ids
    // (0x7F000000: none).
    // 1 when the client id is the speaker or the listener of the line shown.
    int IsInDialog(uint64_t clientId) const {
        return clientId != 0x7F000000 && (clientId == m_oidDialogSpeaker || clientId == m_oidDialogListener);
    }
    // Tags of participants that a line need not wait for: a copy of a tag
    // is stored, newest first, unless it is empty or already stored
    // (letter case ignored).
    // (Inline: the conversation services of the client's object link, a
    // library below this one, call these four.)
    void AddToDialogNonDependantList(const CQelString& tag) {
        if (tag.CStr()[0] != '\0' && !IsOnDialogNonDependantList(tag))
            m_lstDialogNonDependant.insert(m_lstDialogNonDependant.begin(), tag);
    }
    void ClearDialogNonDependantList() { m_lstDialogNonDependant.clear(); }
    // 1 when a stored tag equals the tag ignoring case; 0 for an empty tag.
    int IsOnDialogNonDependantList(const CQelString& tag) {
        if (tag.CStr()[0] == '\0')
            return 0;
        for (const CQelString& stored : m_lstDialogNonDependant)
            if (stored.CompareNoCase(tag))
                return 1;
        return 0;
    }
    // Orientation and head-follow locks of conversation participants
    // (client ids): lock 1 adds a client object's id at the front unless
    // listed, any other value removes it. Closing a conversation keeps them.
    void SetLockObjectOrientationInDialog(uint64_t clientId, int lock) { SetDialogLock(m_lstOrientationLocks, clientId, lock); }
    // A head-follow lock also makes a client creature stop looking.
    void SetLockHeadFollowInDialog(uint64_t clientId, int lock);
    static void SetDialogLock(std::vector<uint64_t>& locks, uint64_t id, int lock);
    // The placeable camera shot a script asks for while a conversation
    // runs; nothing while the dialog state is 0 (CGuiInGameDialogCamera.cpp).
    void SetShotFromScript(int32_t cameraId, int32_t videoEffect);
    // Mouse clicks are ignored for the span (the client's click handling
    // reads it).
    void MarkNoClickEvent(uint32_t spanMs);
    std::vector<CQelString> m_lstDialogNonDependant;
    std::vector<uint64_t> m_lstOrientationLocks;
    std::vector<uint64_t> m_lstHeadFollowLocks;
    uint64_t m_oidDialogSpeaker = 0x7F000000;
    uint64_t m_oidDialogListener = 0x7F000000;
    // Replies are spoken by the reply's speaker.
    int32_t m_bReplySpeaker = 0;
    // The bark bubble's screen position override; -1 keeps its own.
    int32_t m_nBarkBubbleX = -1;
    int32_t m_nBarkBubbleY = -1;
    // The character the client switches to after the conversation; none.
    uint64_t m_oidPostDialogCharacter = 0x7F000000;
    uint32_t m_nNoClickSpanMs = 0;
    uint32_t m_nNoClickDay = 0;
    uint32_t m_nNoClickTime = 0;
    int m_nNoClickMarks = 0;
    int32_t m_bOldHitCheck = 0;
    int32_t m_bKeepStealth = 0;
    int32_t m_bHoldWorldFadeIn = 0;
    // The fade lock a script sets: while it is set the global fade keeps its
    // current state; the fade-in command and a module move clear it.
    int32_t m_bFadeUntilScript = 0;
    // Show text: the current line's text shows even with subtitles off;
    // read and cleared by the conversation panel.
    int32_t m_bForceText = 0;
    int32_t m_bDialogError = 0;
    CQelString m_sDialogError;
    uint64_t m_oidDialogOwner = 0x7F000000;

    // ---- What the client's death sequence, conversation voice, floating
    // texts and tutorial windows hand the HUD; the requests are kept as
    // well. ----
    // The palette every in-game screen uses (red, green, blue).
    static inline const Vector DISABLED_ICON_COLOR{0.35f, 0.35f, 0.35f};
    static inline const Vector COLOR_TRANSPARENT{-1.0f, -1.0f, -1.0f};
    static inline const Vector COLOR_BLACK{0.0f, 0.0f, 0.0f};
    static inline const Vector COLOR_WHITE{1.0f, 1.0f, 1.0f};
    static inline const Vector COLOR_BLUE{0.0f, 0.66f, 0.98f};
    static inline const Vector COLOR_YELLOW{0.98f, 1.0f, 0.0f};
    static inline const Vector COLOR_CYAN{0.4f, 1.0f, 1.0f};
    static inline const Vector COLOR_RED{0.74f, 0.11f, 0.0f};
    static inline const Vector COLOR_GREEN{0.28f, 0.92f, 0.11f};
    static inline const Vector COLOR_ORANGE{0.98f, 0.45f, 0.0f};
    static inline const Vector COLOR_PURPLE{0.95f, 0.0f, 0.85f};
    static inline const Vector DISABLED_TEXT{0.4f, 0.4f, 0.3f};
    static inline const Vector COLOR_NEW_GREEN{0.05f, 0.35f, 0.27f};
    static inline const Vector COLOR_NEW_HIGHLIGHT{0.7f, 0.7f, 0.6f};
    static inline const Vector COLOR_NEW_TEXT{0.1f, 0.7f, 0.55f};
    static inline const Vector COLOR_NEW_BONUS{0.95f, 0.66f, 0.3f};
    static inline const Vector COLOR_LIGHT_GOLD{0.64f, 0.53f, 0.18f};
    static inline const Vector COLOR_DARK_GOLD{0.31f, 0.25f, 0.09f};
    static inline const Vector COLOR_DARK_TAN{0.4f, 0.4f, 0.3f};
    static inline const Vector COLOR_DORVIN_GOLD{0.8f, 0.65f, 0.2f};
    static inline const Vector COLOR_UPGRADE_TEXT{0.0f, 0.66f, 0.98f};
    static inline const Vector COLOR_UPGRADE_BORDER{0.0f, 0.33f, 0.5f};
    void DisplayDeathMessage();
    void RemoveDeathMessage(int remove);
    int IsDeathMessageShown() const;
    // A text floating over the object (a client id) for the seconds.
    void AddFloatyText(uint64_t id, const CQelString& text, const Vector& colour, float seconds) {
        m_oidLastFloaty = id;
        m_sLastFloaty = text;
        m_vLastFloatyColour = colour;
        m_fLastFloatySeconds = seconds;
        ++m_nFloatyTexts;
        if (m_pMainInterface != nullptr)
            m_pMainInterface->AddFloatyText(id, text, colour, seconds);
    }
    // A tutorial window for the row would show: the option is on, the row
    // not shown before, no conversation running and the box takes the row.
    int TutorialReasonWillShowWindow(uint8_t row) const;
    // The tutorial box's answer; 0 without it.
    int SetTutorialReason(uint8_t row);
    // The conversation's ambient track; the empty name stops it.
    void LoadDialogAmbientTrack(const CQelString& name) { LoadAmbientTrackForDialog(CResRef(name.CStr())); }
    int m_nDeathMessagesShown = 0;
    uint64_t m_oidLastFloaty = 0x7F000000;
    CQelString m_sLastFloaty;
    Vector m_vLastFloatyColour;
    float m_fLastFloatySeconds = 0.0f;
    int m_nFloatyTexts = 0;
    // One bit per tutorial row shown (row / 8 the byte, row % 8 the bit),
    // kept in saves.
    uint8_t m_aTutorialWindowsShown[kTutorialFlagBytes] = {};
    CQelString m_sDialogAmbientTrack;
    // The current line's voice-over has been asked for; the stream of the
    // current voice line (owned).
    int32_t m_bDialogSoundStarted = 0;
    CQelStreamingSoundSource* m_pDialogVoice = nullptr;
    // The microphone range of the placeable camera the current shot uses;
    // 0 for other shots.
    float m_fDialogMicRange = 0.0f;

    // ---- Developer menus ----
    // Takes the developer menus the client makes (owned; a second hand-over
    // replaces the first); until then every request does nothing.
    void SetDeveloperMenus(CGuiDeveloperMenus* menus);
    CGuiDeveloperMenus* GetDeveloperMenus() const { return m_pDeveloperMenus; }
    // The parent developer menu the developer panels go back to: there is
    // none, so nothing happens.
    void ShowDebugMenu() {}
    void ShowItemCreateMenu();
    void HideItemCreateMenu();
    void ShowSubItemCreateMenu(int baseItem);
    void HideSubItemCreateMenu();
    void ShowPowersFeatsSkillsDebugMenu();
    void HidePowersFeatsSkillsDebugMenu();

    // Names of the items received since the summary was last shown (by the
    // server's give-item action and the stack-size script command).
    std::vector<CQelLocString> m_lReceivedItemNames;

    // ---- Other screens ----
    void ShowGalaxyMapGui(int planet);
    void HideGalaxyMapGui();
    void ShowStoreGui(uint64_t store, uint64_t customer);
    void HideStoreGui();
    // The description in the examine box, modal; returnMode 1 when it was
    // opened from a screen. Nothing before Initialize.
    void ShowExamineBox(const CQelString& text, int returnMode);
    void HideExamineBox();
    void HideLoadModuleDebugMenu();
    void ShowPartySelection(const CQelString& exitScript, int fromScript, int forced1, int forced2, int extra);
    void ShowUpgradeScreen(uint64_t item, uint64_t character, int a, int b, const CQelString& text);
    void HideUpgradeScreen();
    void ShowChemicalUpgradeScreen(uint64_t object);
    void HideChemicalUpgradeScreen();
    void ShowSkimmerUpgradeScreen(uint64_t item);
    void HideSkimmerUpgradeScreen();

    // ---- The panels (owned; null until made) ----
    CQVGuiInGameMenu* m_pTopMenu = nullptr;
    CQVGuiPanel* m_apScreens[kScreenCount] = {};
    CQVGuiDialog* m_pCurrentDialogPanel = nullptr;
    CQVGuiDialogCinematic* m_pDialogCinematic = nullptr;
    CQVGuiDialogComputer* m_pDialogComputer = nullptr;
    CQVGuiDialogComputerCamera* m_pDialogComputerCamera = nullptr;
    CQVGuiBarkBubble* m_pBarkBubble = nullptr;
    CQVGuiExamine* m_pExamineBox = nullptr;
    CQVGuiContainer* m_pContainer = nullptr;
    CQVGuiDialogLetterbox* m_apLetterboxes[3] = {};
    CQVGuiFade* m_pFade = nullptr;
    CQVGuiLoadModuleDebugMenu* m_pLoadModuleDebugMenu = nullptr;
    CQVGuiInGameMessages* m_pMessages = nullptr;
    CQVGuiInGamePause* m_pPausePanel = nullptr;
    CQVGuiInGameGalaxyMap* m_pGalaxyMap = nullptr;
    CQVGuiStore* m_pStore = nullptr;
    CQVGuiUpgradeSelection* m_pUpgradeScreen = nullptr;
    CQVGuiCreateMedicalItem* m_pMedicalScreen = nullptr;
    CQVGuiSkimmerUpgrade* m_pSkimmerScreen = nullptr;
    CQVGuiInGameSoloModeQuery* m_pSoloModeQuery = nullptr;
    CQVGuiMainInterface* m_pHud = nullptr;
    CQVGuiInGameAreaTransition* m_pAreaTransitionPanel = nullptr;
    CQVGuiMessageBox* m_pMessageBox = nullptr;
    CQVGuiMessageBox* m_pDatapadBox = nullptr;
    CQVGuiDeathDisplay* m_pDeathDisplay = nullptr;
    CQVGuiSkillInfoBox* m_pSkillInfoBox = nullptr;
    CQVGuiTutorialBox* m_pTutorialBox = nullptr;
    CQVGuiControllerLossBox* m_pControllerLossBox = nullptr;
    CQVGuiStatusSummary* m_pStatusSummary = nullptr;
    CQVDemoScreen* m_pDemoScreen = nullptr;
    CStatusSummary* m_pPendingStatusSummary = nullptr;
    // Set by Initialize, cleared by ShutDown; almost everything waits for it.
    int m_bInitialized = 0;
    int32_t m_bGlobalInitialized = 0;
    // The last SetPaused's pause.
    int32_t m_bPlayerPaused = 0;

    // Party selection and abilities
    // Sets the top menu's change-refused flag to the negation of enable.
    void EnableCharacterChangeButtons(int enable);
    // Set while a screen's exit script runs.
    int32_t m_bGuiScriptRunning = 0;
    // Bark bubble and area-transition prompt
    // 1 with the bubble's bottom edge (top plus height) while the bark bubble
    // is in the GUI manager.
    int GetBarkBubbleVisible(int* bottom) const;
    // The HUD's interface offset; 0 without a HUD.
    int GetInterfaceOffset() const;
    // Once a frame: shows the prompt for the transition the player faces (the
    // frame's SetAreaTransition), or takes it down.
    void UpdateAreaTransitionGUI();
    void HideAreaTransition();
    // The bark bubble without speaker, text or voice-over (the full-screen
    // store and galaxy map open with it).
    void ClearBarkBubble();
    // Conversations: what the server's conversation runner shows through
    // the conversation panels, and the player's choice handed back to the
    // conversation's owner (CQVSObject::ReplyDialog). Client ids unless
    // called server ids; 0x7F000000 is no object.
    enum { kLetterboxTop = 0, kLetterboxBottom = 1, kLetterboxMiddle = 2 };
    static constexpr int kSpanningParts = 8;
    // The marker that continues a line in the next entries.
    static constexpr const char* kSpanningMarker = "##";
    // One reply of the node shown.
    struct DialogReplyRow {
        CQelString m_sText;
        uint32_t m_nReplyIndex = 0;
        uint64_t m_oidListener = 0x7F000000;
        uint32_t m_nCameraAngle = 0;
        int32_t m_nCameraId = 0;
        float m_fCameraHeight = 0.0f;
        float m_fTargetHeight = 0.0f;
        uint32_t m_nWaitFlags = 0;
        uint16_t m_nCameraAnimation = 0;
        float m_fFieldOfView = 0.0f;
        int32_t m_nVideoEffect = -1;
        uint8_t m_nFadeType = 0;
        Vector m_vFadeColour;
        float m_fFadeDelay = 0.0f;
        float m_fFadeLength = 0.0f;
        std::vector<uint64_t> m_lParticipants;
        std::vector<uint16_t> m_lAnimations;
    };
    // Type 1 selects the computer panel (made when there is none), any
    // other the cinematic panel.
    void SetConversationType(uint32_t type, uint8_t computerType);
    // Shows one entry; 1.
    int HandleDialogEntry(const CQVSDialogEntryShow& entry);
    // Shows the replies (active then inactive); 1.
    int HandleDialogReplies(const CQVSDialogReplyShow& replies);
    // Expands the text's tokens for the player's creature and keeps
    // nothing; 1.
    int HandleDialogReplyChosen(const CQelString& text);
    // Starts the voice line ("mp3", then "wav"); 0 when the speaker is
    // missing or the sound could not play (the speaker's lips move
    // anyway), else 1.
    int HandleDialogSound(uint64_t lipSyncObject, const CQelString& sound);
    void UpdateDialogLipSync();
    // Ends the conversation on screen; returns the dialog-shown flag it
    // cleared; 0 before Initialize.
    int CloseDialog();
    // Each frame, and at once for a choice: hands a pending selection on
    // once every object it needs exists.
    void UpdateDialog();
    void SetDialogSelection(int row, int argument, int fromPanel);
    void HandleDialogSelection(int row, int argument);
    // The bottom letterbox is in place: the panel shows its line.
    void DialogGuiDoneScroll();
    // The cinematic panel shows its line (called by the server).
    void ShowDialogMessage();
    int IsCameraDialog() const;
    // The middle letterbox's fade has started and not finished.
    int IsFadingInDialog() const;
    // The client option "Subtitles"; 1 without a client.
    int GetSubtitlesOption() const;
    // The owner's running conversation moves past its line.
    void SkipDialogLine(uint64_t ownerClientId);
    void FadeAndStopDialogAmbientTrack();
    // A text split at "##": the parts are shown by this and the next
    // entries, whatever their own texts.
    CQelString DialogNodeSpanningTextParse(const CQelString& text);
    void ShowDialogEntry(const CQelString& text, uint64_t owner);
    void ShowDialogReplies(uint32_t countB, uint32_t tag);
    void ClearRepliesData();
    void CleanUpEntryNode();
    void CleanUpReplyNode();
    // The full dialog-state change behind SetGlobalDialogState.
    static void ChangeGlobalDialogState(CGuiInGame* gui, int state);
    // Installs the conversation runner's presentation calls, which reach
    // the client's in-game GUI (CQVCObjectServices::GetInGameGui).
    static void InstallDialogServices();
    // Installs what the client objects ask of the in-game GUI
    // (CQVCObjectServices' Gui* calls); RemoveObjectCalls clears them.
    static void InstallObjectCalls();
    static void RemoveObjectCalls();
    int32_t m_bDialogShown = 0;
    int32_t m_nPendingRow = 0;
    int32_t m_nPendingArgument = 0;
    int32_t m_bSelectionPending = 0;
    int32_t m_bSelectionFromPanel = 0;
    std::vector<DialogReplyRow> m_lReplyRows;
    uint64_t m_oidPrevDialogSpeaker = 0x7F000000;
    uint64_t m_oidPrevDialogListener = 0x7F000000;
    uint64_t m_oidVoiceSpeaker = 0x7F000000;
    uint64_t m_oidConversationPlayer = 0x7F000000;
    int32_t m_nSpanningLeft = 0;
    int32_t m_nSpanningCount = 0;
    CQelString m_asSpanning[kSpanningParts];
    int32_t m_bScrollDone = 0;
    uint64_t m_oidLipSyncObject = 0x7F000000;
    CQelString m_sLipSyncSound;
    CQelStreamingSoundSource* m_pDialogAmbientTrack = nullptr;
    // Feat and power charts
    // The sorted feat and power lists every chart of the run reads (owned;
    // installed as the charts' store while this GUI lives).
    CQVGuiSkillFlowSortCache* m_pSkillFlowSortCache = nullptr;

    // Periphery
    // Quick load: the save numbered 0 among the listed save folders (its
    // folder name as listed) becomes the game in progress and the server is
    // asked to load it; nothing happens without one. A save that cannot be
    // read whole leaves the game in progress as it was and says so in the
    // feedback history.
    int FindQuickSave(CQVGuiSaveLoadEntry* out);
    // 1 when the save's archive came out whole and replaced the game in
    // progress; 0, with the game in progress untouched, otherwise.
    int UnpackQuickSaveGame(uint32_t number, const CQelString& name);
    int CopyQuickSaveGameToFutureGame(uint32_t number, const CQelString& name);
    int m_nQuickLoadFailures = 0;
    // The HUD and each top-menu screen reset their fonts.
    void ResetInterfaceFont();
    // The load-module menu, modal with the GUI's input class; only while
    // the settings enable cheats. 1 when shown.
    int ShowLoadModuleDebugMenu();

    // Conversation cameras and animations (CGuiInGameDialogCamera.cpp,
    // CGuiInGameDialogAnimation.cpp). Client ids; 0x7F000000 is no object.
    // One placeable camera of the area.
    struct PlaceableCamera {
        int32_t m_nId = -1;
        Vector m_vPosition;
        Quaternion m_qOrientation;
        float m_fPitch = 0.0f;
        float m_fHeight = 0.0f;
        float m_fFieldOfView = 55.0f;
        float m_fMicRange = 0.0f;
    };
    static constexpr int kMaxPlaceableCameras = 70;
    static constexpr uint16_t kNoCameraAnimation = 10098;
    // Installs the conversation camera behaviour once per conversation; 1.
    int InitializeShotCamera();
    // 1 when an animated-camera animation (1000..1727, camera model loaded)
    // was started; 0 and nothing changed otherwise.
    int SetAnimatedCamera(uint16_t animation, float fieldOfView);
    // Shot kinds: 5 keeps the camera and goes back to the previous pair, 6
    // is the placeable camera of the id, 1 a close-up whose range the
    // speaker's animation may give; the others go to the behaviour as
    // they are. Turns speaker and listener to face each other first.
    void UpdateShotCamera(uint32_t shot, int32_t cameraId, float cameraHeight, float targetHeight,
                          uint32_t waitFlags, int32_t videoEffect);
    // The camera of an entry or reply row: the animated camera, else a shot
    // (cinematic panel); a placeable shot in the computer-camera panel for
    // kind 6 with another panel.
    void ApplyDialogCamera(uint32_t shot, int32_t cameraId, float cameraHeight, float targetHeight,
                           uint32_t waitFlags, uint16_t cameraAnimation, float fieldOfView,
                           int32_t videoEffect);
    void SetComputerCameraShot(int32_t cameraId, uint32_t waitFlags, int32_t videoEffect);
    void ResetComputerCameraShot();
    // The area's cameras: a count outside 0..70 is refused (0, nothing
    // changes); a negative count counts as 0. Records outside 0..count - 1
    // are neither stored nor given.
    int InitializePlaceableCameras(int32_t count);
    void SetPlaceableCamera(int32_t index, int32_t id, const Vector& position, const Quaternion& orientation,
                            float pitch, float height, float fieldOfView, float micRange);
    const PlaceableCamera* GetPlaceableCamera(int32_t index) const;
    // The camera a placeable shot of the id uses (the origin, identity and
    // 55 degrees without a record; 0 then).
    int GetPlaceableShot(int32_t cameraId, Vector& position, Quaternion& orientation, float& fieldOfView,
                         float& micRange) const;
    // The player creature's position, or during a shot the camera's; with
    // ahead the point 5 units in front of the camera.
    Vector GetDialogCameraPosition(int32_t ahead);
    void LoadCameraModelForDialog(const CResRef& model);
    void LoadAmbientTrackForDialog(const CResRef& track);
    void ClearComputerShot();
    // The facing of a participant whose head may follow: when the other
    // lies more than the head arc (degrees) off the facing, the facing
    // turns about the vertical towards it by the angle less arc + 1; the
    // head turns the rest. Both vectors normalised.
    static Vector DialogHeadTurnFacing(const Vector& facing, const Vector& toOther, float headArc);
    // The area's placeable-camera calls and the creatures' shot query.
    static void InstallCameraServices();
    int32_t m_bComputerShotActive = 0;
    Vector m_vComputerShotPosition;
    uint32_t m_nLastShotArgument = 0;
    uint16_t m_nCameraAnimation = kNoCameraAnimation;
    int32_t m_nPlaceableCameraCount = 0;
    PlaceableCamera m_aPlaceableCameras[kMaxPlaceableCameras];
    int32_t m_bShotCameraInitialized = 0;
    int32_t m_bAnimatedCameraActive = 0;
    int32_t m_bCameraModelLoaded = 0;
    float m_fAnimatedCameraResult = 0.0f;
    float m_fCameraRangeMemory = 0.0f;
    // Set for the one conversation whose placeable shots and close-ups need
    // the camera correction.
    int32_t m_bCameraCorrection = 0;
    // Set while a script has a video effect on: the conversation then
    // leaves video effects alone.
    int32_t m_bScriptVideoEffect = 0;

    // Animation data of the line shown and of the line before.
    int InitializeDialogAnimationData(uint32_t count);
    void StoreLastDialogAnimationData();
    void ClearDialogAnimationData();
    void ClearLastDialogAnimationData();
    // Copies a line's participants and animations into fresh data.
    void SetDialogAnimationData(int count, const uint64_t* participants, const uint16_t* animations);
    void SetDialogAnimations();
    void ResetDialogAnimations();
    void ResetTalkAnimations();
    int CanPlayDialogAnimations(uint64_t clientId);
    int IsAnimationPlayingInDialog();
    int InitializeStuntModelData(uint32_t count);
    void SetStuntModelData(uint32_t index, uint64_t clientId, const CResRef& model);
    // 1, or 0 when a stunt model could not be added (then neither the
    // camera model nor the ambient track is loaded).
    int HandleDialogModels(uint32_t count, const uint64_t* clientIds, const CResRef* stuntModels,
                           const CResRef& cameraModel, const CResRef& ambientTrack);
    int LoadStuntModelsForDialog();
    void UnloadStuntModelsForDialog();
    int GetCanOrientInDialog(uint64_t clientId) const;
    int GetCanHeadFollowInDialog(uint64_t clientId) const;
    void UnlockDialogParticipantOrientations();
    std::vector<uint64_t> m_lStuntParticipants;
    std::vector<CResRef> m_lStuntModels;
    std::vector<uint64_t> m_lAnimationParticipants;
    std::vector<uint16_t> m_lAnimations;
    std::vector<uint64_t> m_lPrevAnimationParticipants;
    std::vector<uint16_t> m_lPrevAnimations;
    uint64_t m_aCutscenePartyMembers[3] = {0x7F000000, 0x7F000000, 0x7F000000};
    // Player faults
    // The shared message box with text, on top of whatever shows; no cancel,
    // no callback. 0 without the box or the manager.
    int ShowFaultMessage(const CQelString& text);
    static const char* const kSaveFailedText;
    static const char* const kModuleLoadFailedText;
    static const char* const kSavedGameLoadFailedText;

private:
    // Load-bar step of Initialize at the fraction.
    void AdvanceLoadBar(float fraction);
    void TogglePause();
    void PushSoundMode();
    void PopSoundMode();
    template <class T>
    void OpenOnDemandScreen(T*& screen);
    template <class T>
    void CloseOnDemandScreen(T*& screen);
    // The galaxy map's and the store's opening (0 when refused) and closing.
    int BeginKeptScreen(const CQVGuiPanel* panel);
    void ShowKeptScreen(CQVGuiPanel* panel, int addFlags);
    void HideKeptScreen(CQVGuiPanel* panel);
    void SetInputClass(int inputClass);
    void RunGuiScript(const char* name, uint32_t caller);
    void PlayGuiSound(int index);
    int PanelShown(const CQVGuiPanel* panel) const;
    void AddScreenPanel(int index, int withSound);
    static void AppendLine(CGuiInGameMessage* buffer, uint32_t& count, const CQelString& text, uint32_t type,
                           uint8_t colour);

    CQVGuiManager* m_pManager;
    CClientQelAppInternal* m_pApp;
    CGuiDeveloperMenus* m_pDeveloperMenus = nullptr;
    int m_bSecondDialogFlag = 0;
    int m_nTopMenuOverrideCharacter = -1;
    uint32_t m_nCombatMessage = 0xFFFFFFFF;
    CGuiInGameMessage* m_pFeedbackBuffer;
    CGuiInGameDialogMessage* m_pDialogBuffer;
    CGuiInGameMessage* m_pCombatBuffer;
    uint32_t m_nFeedbackCount = 0;
    uint32_t m_nDialogCount = 0;
    uint32_t m_nCombatCount = 0;
};
