#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "CQVGuiObject.h"
#include "CQelString.h"
#include "Vector.h"

class CQVGuiPanel;
class CQVGuiMessageBox;
class CGuiDeveloperMenus;
class CQVGuiManager;
class CQelStreamingSoundSource;

// The owner of every in-game panel and of the in-game GUI state: the global
// dialog state (non-zero while a conversation runs) with its second flag (a
// conversation is being set up), the character the in-game menus show, and
// the combat message of the HUD. The panels come with the in-game screens.
// One line of the message log or the combat log.
struct CGuiLogLine {
    CQelString m_sText;
    uint32_t m_nType;
    uint8_t m_nColour;
};

// A line of the feedback or the combat history, as the messages screen
// takes it.
using CGuiInGameMessage = CGuiLogLine;
// A line of the conversation history: the text and its speaker's name.
struct CGuiInGameDialogMessage {
    CQelString m_sMessage;
    CQelString m_sSpeaker;
};

class CGuiInGame {
public:
    // Lines each log keeps; the oldest goes when another comes.
    static constexpr size_t kLogLines = 64;

    explicit CGuiInGame(CQVGuiManager* manager);
    virtual ~CGuiInGame();
    CGuiInGame(const CGuiInGame&) = delete;
    CGuiInGame& operator=(const CGuiInGame&) = delete;

    CQVGuiManager* GetManager() const { return m_pManager; }

    // 1 when the running conversation's animation lists hold the id; the
    // lists come with the conversation screens, so 0 until then.
    virtual int IsFireForgetDialogAnimation(uint16_t animation);
    virtual int IsLoopingDialogAnimation(uint16_t animation);
    virtual int IsLoopingDialogStuntAnimation(uint16_t animation) { return IsLoopingDialogAnimation(animation); }
    // The animation the animated camera plays for a conversation animation;
    // the conversation's camera names come with the conversation screens,
    // so empty until then.
    virtual CQelString GetCameraAnimationName(uint16_t) { return CQelString(); }
    // A view angle applied once the animated cut scene's camera is current
    // (0 none).
    void SetDeferredFOVCallForAnimatedCutscenes(float fieldOfView) { m_fDeferredFieldOfView = fieldOfView; }
    float m_fDeferredFieldOfView = 0.0f;
    // Shows a bark bubble with the text for the speaker; the bubble panel
    // comes with the in-game screens.
    virtual void ShowBarkBubble(uint64_t speaker, const CQelString& text, const CQelString& sound, int flag);

    // ---- The HUD and the in-game screens as the input step sees them ----
    // GUI status: 1 HUD shown, 2 mini-game, 3 an in-game screen; 4 asks for
    // the HUD back. The HUD panel and the screens come with the in-game
    // screens; until then the state is kept, no screen opens and the HUD's
    // actions are counted.
    void SetQVGuiStatus(int status, int) { m_nQVGuiStatus = status == 4 ? 1 : status; }
    int GetQVGuiStatus() const { return m_nQVGuiStatus; }
    // 1 when the screen opened.
    virtual int ShowQVInGameGui(int screen) {
        m_nLastScreenAsked = screen;
        return 0;
    }
    // 1 when a shown screen closed.
    virtual int HideQVInGameGui(int) {
        if (m_nQVGuiStatus != 3)
            return 0;
        m_nQVGuiStatus = 1;
        m_nCurrentScreen = -1;
        m_bInGameScreen = 0;
        return 1;
    }
    void SwitchToQVInGameGui(int screen) { m_nCurrentScreen = screen; }
    // The next and the previous of the eight screens of the top menu; the
    // screen panels come with the in-game screens, until then the index
    // moves.
    void NextQVInGameGui() { m_nCurrentScreen = m_nCurrentScreen < 0 ? 0 : (m_nCurrentScreen + 1) % 8; }
    void PrevQVInGameGui() { m_nCurrentScreen = m_nCurrentScreen <= 0 ? 7 : m_nCurrentScreen - 1; }
    // Refresh the abilities and the inventory screens when they are shown;
    // the screens come with the in-game screens, until then the requests
    // are counted.
    void UpdateAbilitiesCharacter() { ++m_nAbilitiesUpdates; }
    void UpdateInventory() { ++m_nInventoryUpdates; }
    int m_nAbilitiesUpdates = 0;
    int m_nInventoryUpdates = 0;
    // Places the pause indicator below the HUD's screen bar; the HUD comes
    // with the in-game screens, until then the extent stays as it is.
    void SetupPauseGuiExtent(CQVGuiExtent&) {}
    // The message box every screen shares (not owned here; null until the
    // in-game panels exist).
    CQVGuiMessageBox* m_pMessageBox = nullptr;
    // The view the messages screen showed last (0 conversation, 1
    // feedback, 2 combat, 3 effects), kept across openings.
    uint8_t m_nMessagesView = 0;
    // The HUD's current and hover targets (client ids).
    void SetMainInterfaceTarget(uint64_t id, int) { m_oidMainTarget = id; }
    uint64_t GetMainInterfaceTarget() const { return m_oidMainTarget; }
    void SetHoverTarget(uint64_t id) { m_oidHoverTarget = id; }
    uint64_t GetHoverTarget() const { return m_oidHoverTarget; }
    // The entries of the HUD's target action list; none until the HUD exists.
    int GetTargetActionCount() const { return 0; }
    // 1 when the control belongs to the HUD's target action menu.
    int IsTargetActionMenuControl(const void* control) const {
        return control != nullptr && control == m_pTargetActionMenuControl;
    }
    void PopulateMenus(int) { ++m_nMenuPopulations; }
    void RePopulateMainInterface() { ++m_nMenuPopulations; }
    void HudHandleInputEvent(int id, int value) { m_nLastHudEvent = id, m_nLastHudValue = value; }
    void DoTargetAction(int row, int) { m_nLastTargetAction = row; }
    void SelectNextTargetAction(int row) { m_nLastTargetAction = 100 + row; }
    void DoPersonalAction(int row, int) { m_nLastPersonalAction = row; }
    void SelectNextPersonalAction(int row) { m_nLastPersonalAction = 100 + row; }
    void ClearPersonalActionState() { ++m_nPersonalStateClears; }
    void ClearOneAction() { ++m_nActionsCleared; }
    void QueueActiveAction() {}
    void OnSwapWeaponsPressed() { ++m_nWeaponSwaps; }
    void ShowSoloModeQuery(int) { ++m_nSoloModeQueries; }
    void ChangeCharacter() { ++m_nCharacterChanges; }
    void DoQuickLoad() { ++m_nQuickLoads; }
    // The HUD's tool-tip message while tool tips show at once; the HUD
    // comes with the in-game screens, until then the state is kept.
    void DisplayToolTipMessage() { m_bToolTipMessageShown = 1; }
    void RemoveToolTipMessage() { m_bToolTipMessageShown = 0; }
    int m_bToolTipMessageShown = 0;
    int m_nQVGuiStatus = 1;
    int m_bInGameScreen = 0;
    int m_nCurrentScreen = -1;
    int m_nLastScreenAsked = -1;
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
    int m_nSoloModeQueries = 0;
    int m_nCharacterChanges = 0;
    int m_nQuickLoads = 0;

    // 0 while no conversation runs.
    int32_t m_nGlobalDialogState;
    // The running conversation is an animated cut scene ("AnimatedCut");
    // cleared when the dialog state returns to 0.
    int32_t m_bAnimatedCutscene;

    // 0 clears the state.
    void SetGlobalDialogState(int state) { m_nGlobalDialogState = state; }
    int GetGlobalDialogState() const { return m_nGlobalDialogState; }
    void SetSecondDialogFlag(int flag) { m_bSecondDialogFlag = flag; }
    int GetSecondDialogFlag() const { return m_bSecondDialogFlag; }
    // -1 unless the in-game menus show another character than the leader.
    int GetTopMenuOverrideCharacter() const { return m_nTopMenuOverrideCharacter; }
    // 1 while the store screen is among the GUI manager's panels. The store
    // screen comes with the in-game screens; until then it never is.
    int IsStorePanelShown() const { return 0; }
    // Whether the HUD offers the controlled character's level-up.
    void SetLevelUpMode(int on) { m_bLevelUpMode = on; }
    int GetLevelUpMode() const { return m_bLevelUpMode; }
    int m_bLevelUpMode = 0;
    // Shows the container screen for the container (a client id) modally;
    // the screen comes with the in-game screens, until then the last
    // request is kept.
    void ShowContainerGui(uint64_t container, int value) {
        m_oidShownContainer = container;
        m_nShownContainerValue = value;
    }
    uint64_t m_oidShownContainer = 0x7F000000;
    int m_nShownContainerValue = 0;
    // The death menu has no panel of its own to tear down.
    void DestroyDeathMenuGUI() {}
    void SetTopMenuOverrideCharacter(int character) { m_nTopMenuOverrideCharacter = character; }
    // Shows the talk-table string on the HUD's combat line; the HUD panel
    // comes with the in-game screens, until then the last one is kept.
    void SetCombatMessage(uint32_t stringRef) { m_nCombatMessage = stringRef; }
    uint32_t GetCombatMessage() const { return m_nCombatMessage; }

    // Add a line at the end of the message log or the combat log; an empty
    // text is ignored. The log panels that show them come with the in-game
    // screens.
    void AppendToMsgBuffer(const CQelString& text, uint32_t type, uint8_t colour);
    void AppendToCombatBuffer(const CQelString& text, uint32_t type, uint8_t colour);
    const std::deque<CGuiLogLine>& GetMsgBuffer() const { return m_lMsgBuffer; }
    const std::deque<CGuiLogLine>& GetCombatBuffer() const { return m_lCombatBuffer; }
    // Adds a conversation line with its speaker's name (the load screen's
    // hint has none); an empty text is ignored.
    void AppendToDialogBuffer(const CQelString& text, const CQelString& speaker);
    const std::deque<CGuiInGameDialogMessage>& GetDialogBuffer() const { return m_lDialogBuffer; }

    // The client's start and stop of the in-game GUI: the global pop-ups,
    // the panels, their release and a new layout for a new screen size. The
    // panels come with the in-game screens; until then these keep the state
    // only. Initialize gives 1.
    void InitializeGlobal() { m_bGlobalInitialized = 1; }
    int Initialize() {
        m_bInitialized = 1;
        return 1;
    }
    void ShutDown() { m_bInitialized = 0, m_bGlobalInitialized = 0; }
    // Empties the area map displays; the map panels come with the in-game
    // screens, so there is nothing to empty until then.
    void ClearMapDisplays() {}
    // Sets the HUD's area map up for the area shown; the map comes with the
    // HUD, until then the set-ups are counted.
    void InitializeMap() { ++m_nMapInitializations; }
    int m_nMapInitializations = 0;
    void ResetInterfaceForSize() { ++m_nSizeResets; }
    // 1 raises, 0 lowers the unpauseable count; returns the count.
    int SetGlobalUnpauseableState(int state) {
        m_nGlobalUnpauseable += state != 0 ? 1 : (m_nGlobalUnpauseable > 0 ? -1 : 0);
        return m_nGlobalUnpauseable;
    }
    int m_bInitialized = 0;
    int m_bGlobalInitialized = 0;
    int m_nSizeResets = 0;
    int m_nGlobalUnpauseable = 0;
    // Closes every pop-up panel; there are none until the in-game screens exist.
    void RemoveGUIPopUps() {}

    // What the client's frame hands the HUD: the pause panel for a pause
    // level and reason, the status summary and a tutorial window. The panels
    // come with the in-game screens; until then the last request is kept.
    void SetPaused(int paused, uint8_t reason) {
        m_nPausedShown = paused;
        m_nPausedReason = reason;
    }
    void ShowStatusSummary() { ++m_nStatusSummariesShown; }
    // Records one status-summary event: 2 plot experience, 4 an alignment
    // shift, 9 and 10 influence gained and lost (with the companion slot),
    // 1 credits, 7 and 8 items received and lost. The status-summary panel
    // comes with the in-game screens; until then the last event and a count
    // are kept.
    void UpdateStatus(uint8_t code, int value) {
        m_nLastStatusCode = code;
        m_nLastStatusValue = value;
        ++m_nStatusUpdates;
    }
    // The number of the sub-screen shown; -1 for none. The sub-screens come
    // with the in-game screens.
    int GetSubScreenID() const { return -1; }
    uint8_t m_nLastStatusCode = 0;
    int m_nLastStatusValue = 0;
    int m_nStatusUpdates = 0;
    void ShowTutorialWindow(uint8_t number, uint64_t, uint64_t, int) { m_nTutorialWindowShown = number; }
    // The tutorial box; it holds the camera while the GUI manager shows it.
    // Null until that screen exists.
    CQVGuiPanel* m_pTutorialWindow = nullptr;
    // A talk-table message the HUD shows for the seconds; the HUD comes
    // with the in-game screens, until then the last request is kept.
    void ShowHudMessage(uint32_t stringRef, float seconds) {
        m_nHudMessage = stringRef;
        m_fHudMessageSeconds = seconds;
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
    // Non-zero when the GUI takes clicks again; nothing blocks clicks until
    // the HUD exists.
    int GetCanClick() const { return 1; }
    uint64_t m_oidAreaTransition = 0x7F000000;
    Vector m_vAreaTransition;
    // 1 while play waits for a lost game controller; never before the
    // controller pause panel exists.
    int GetControllerPauseState() const { return 0; }
    // Looks for a lost game controller once a frame; the controller pause
    // panel comes with the in-game screens, until then the checks are counted.
    void UpdateControllerPauseState() { ++m_nControllerPauseChecks; }
    int m_nControllerPauseChecks = 0;
    // The global fade: the fade panel shows the colour and, after the delay,
    // its opacity moves linearly over the duration from 1 to 0 for a fade in
    // (in 1) and from 0 to 1 for a fade out. While the fade lock
    // (m_bFadeUntilScript) is set the fade stays as it is. The fade panel
    // comes with the in-game screens; until then the fade is kept and its
    // opacity can be read.
    void StartGlobalFade(int in, float delay, float duration, const Vector& colour);
    // The fade panel's opacity the given seconds after the fade started; 0
    // without a fade.
    float GetGlobalFadeOpacity(float secondsSinceStart) const;
    // The fade hides the screen: a fade-out was started and no fade-in
    // since. The fade panel's clock comes with the in-game screens; until
    // then a fade-out counts as complete from its start, and no fade is
    // under way.
    int IsGlobalFadeObscuring() const { return m_bGlobalFadeActive && !m_bGlobalFadeIn; }
    int IsGlobalFading() const { return 0; }
    int m_bGlobalFadeActive = 0;
    int m_bGlobalFadeIn = 0;
    float m_fGlobalFadeDelay = 0.0f;
    float m_fGlobalFadeDuration = 0.0f;
    Vector m_vGlobalFadeColour;
    // Screens scripts open: the level-up screen (its result; the screen
    // comes with the in-game screens, so 0 until then), the demo screen, the
    // status-summary suppression and the credits. Until their panels exist
    // the last request is kept.
    int ShowLevelUpGUI(int flag) {
        m_nLevelUpRequests += flag != 0 ? 1 : 0;
        return 0;
    }
    void ShowDemoScreen(const CQelString& text, int a, int b, int c, int d) {
        m_sDemoScreenText = text;
        m_aDemoScreenValues[0] = a, m_aDemoScreenValues[1] = b, m_aDemoScreenValues[2] = c, m_aDemoScreenValues[3] = d;
    }
    void SuppressStatusSummary(int value) { m_nStatusSummarySuppressed = value; }
    void StartCreditSequence(const Vector& colour, const CQelString& text) {
        m_vCreditColour = colour;
        m_sCreditText = text;
        m_bCreditsRunning = 1;
    }
    int m_nLevelUpRequests = 0;
    CQelString m_sDemoScreenText;
    int m_aDemoScreenValues[4] = {0, 0, 0, 0};
    int m_nStatusSummarySuppressed = 0;
    Vector m_vCreditColour;
    CQelString m_sCreditText;
    // 1 while the credits run.
    int m_bCreditsRunning = 0;
    int m_nPausedShown = 0;
    uint8_t m_nPausedReason = 0;
    int m_nStatusSummariesShown = 0;
    uint8_t m_nTutorialWindowShown = 255;

    // Conversations: the settings the conversation runner sets and reads,
    // and what it hands the conversation panels. The panels come with the
    // in-game screens; until then the last line, reply set and sound are
    // kept. Owner ids are server ids (0x7F000000: none).
    void SetConversationType(uint32_t type, uint8_t computerType) {
        m_nConversationType = type;
        m_nComputerType = computerType;
    }
    virtual void HandleDialogEntry(uint64_t speaker, const CQelString& text) {
        m_oidLastDialogSpeaker = speaker;
        m_sLastDialogText = text;
    }
    // The two participants the current line shows (client ids): its speaker
    // and its listener.
    void SetDialogParticipants(uint64_t speaker, uint64_t listener) {
        m_oidDialogSpeaker = speaker;
        m_oidDialogListener = listener;
    }
    // 1 when the client id is the speaker or the listener of the line shown.
    int IsInDialog(uint64_t clientId) const {
        return clientId != 0x7F000000 && (clientId == m_oidDialogSpeaker || clientId == m_oidDialogListener);
    }
    virtual void HandleDialogReplies(int count, int endedNormally) {
        m_nLastDialogReplies = count;
        m_bLastDialogEndedNormally = endedNormally;
    }
    virtual void HandleDialogSound(uint64_t speaker, const CQelString& sound) {
        m_oidLastDialogSpeaker = speaker;
        m_sLastDialogSound = sound;
    }
    // Leaves the conversation mode; the non-dependant tags and the line's
    // participants go with it.
    void CloseDialog() {
        m_nGlobalDialogState = 0;
        m_bAnimatedCutscene = 0;
        ClearDialogNonDependantList();
        SetDialogParticipants(0x7F000000, 0x7F000000);
    }
    // Tags of participants that a line need not wait for: a copy of a tag
    // is stored, newest first, unless it is empty or already stored
    // (letter case ignored).
    void AddToDialogNonDependantList(const CQelString& tag);
    void ClearDialogNonDependantList() { m_lstDialogNonDependant.clear(); }
    // 1 when a stored tag equals the tag ignoring case; 0 for an empty tag.
    virtual int IsOnDialogNonDependantList(const CQelString& tag);
    // Orientation and head-follow locks of conversation participants
    // (client ids): lock 1 adds the id at the front unless listed, any other
    // value removes it. Closing a conversation keeps them.
    void SetLockObjectOrientationInDialog(uint64_t clientId, int lock);
    void SetLockHeadFollowInDialog(uint64_t clientId, int lock);
    // The camera shot a script asks for while a conversation runs (the
    // camera panels come with the conversation screens; until then the last
    // request is kept); nothing while the dialog state is 0.
    void SetShotFromScript(int camera, int videoEffect) {
        if (m_nGlobalDialogState != 0) {
            m_nScriptShotCamera = camera;
            m_nScriptShotVideoEffect = videoEffect;
        }
    }
    // Mouse clicks are ignored for the span; the click handling comes with
    // the in-game screens, until then the span is kept.
    void MarkNoClickEvent(uint32_t spanMs) {
        m_nNoClickSpanMs = spanMs;
        ++m_nNoClickMarks;
    }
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
    int32_t m_nScriptShotCamera = -1;
    int32_t m_nScriptShotVideoEffect = -1;
    uint32_t m_nNoClickSpanMs = 0;
    int m_nNoClickMarks = 0;
    uint32_t m_nConversationType = 0;
    uint8_t m_nComputerType = 0;
    int32_t m_bOldHitCheck = 0;
    int32_t m_bKeepStealth = 0;
    int32_t m_bHoldWorldFadeIn = 0;
    // The fade lock a script sets: while it is set the global fade keeps its
    // current state; the fade-in command and a module move clear it.
    int32_t m_bFadeUntilScript = 0;
    int32_t m_bForceText = 0;
    int32_t m_bDialogError = 0;
    CQelString m_sDialogError;
    uint64_t m_oidDialogOwner = 0x7F000000;
    uint64_t m_oidLastDialogSpeaker = 0x7F000000;
    CQelString m_sLastDialogText;
    CQelString m_sLastDialogSound;
    int m_nLastDialogReplies = 0;
    int m_bLastDialogEndedNormally = 0;

    // ---- What the client's death sequence, conversation voice, floating
    // texts and tutorial windows hand the HUD. The panels come with the
    // in-game screens; until then the requests are kept. ----
    static inline const Vector COLOR_BLACK{0.0f, 0.0f, 0.0f};
    static inline const Vector COLOR_NEW_HIGHLIGHT{0.7f, 0.7f, 0.6f};
    static inline const Vector COLOR_NEW_TEXT{0.1f, 0.7f, 0.55f};
    static inline const Vector COLOR_RED{0.74f, 0.11f, 0.0f};
    static inline const Vector COLOR_GREEN{0.28f, 0.92f, 0.11f};
    static inline const Vector COLOR_WHITE{1.0f, 1.0f, 1.0f};
    static inline const Vector COLOR_PURPLE{0.95f, 0.0f, 0.85f};
    static inline const Vector COLOR_ORANGE{0.98f, 0.45f, 0.0f};
    void DisplayDeathMessage() { ++m_nDeathMessagesShown; }
    // A text floating over the object (a client id) for the seconds.
    void AddFloatyText(uint64_t id, const CQelString& text, const Vector& colour, float seconds) {
        m_oidLastFloaty = id;
        m_sLastFloaty = text;
        m_vLastFloatyColour = colour;
        m_fLastFloatySeconds = seconds;
        ++m_nFloatyTexts;
    }
    // A tutorial window for the reason would show: not shown before and no
    // conversation running.
    int TutorialReasonWillShowWindow(uint8_t reason) const {
        return reason < 64 && (m_nTutorialReasonsShown & (uint64_t(1) << reason)) == 0 && m_nGlobalDialogState == 0;
    }
    // Takes the reason as the next window's; 1 when accepted.
    int SetTutorialReason(uint8_t reason) {
        if (reason >= 64)
            return 0;
        m_nTutorialReasonsShown |= uint64_t(1) << reason;
        return 1;
    }
    // The conversation's ambient track; the empty name stops it.
    void LoadDialogAmbientTrack(const CQelString& name) { m_sDialogAmbientTrack = name; }
    int m_nDeathMessagesShown = 0;
    uint64_t m_oidLastFloaty = 0x7F000000;
    CQelString m_sLastFloaty;
    Vector m_vLastFloatyColour;
    float m_fLastFloatySeconds = 0.0f;
    int m_nFloatyTexts = 0;
    uint64_t m_nTutorialReasonsShown = 0;
    CQelString m_sDialogAmbientTrack;
    // The current line's voice-over has been asked for; the voice stream of
    // the conversation panels (not owned; null until they exist).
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

private:
    CQVGuiManager* m_pManager;
    CGuiDeveloperMenus* m_pDeveloperMenus = nullptr;
    int m_bSecondDialogFlag = 0;
    int m_nTopMenuOverrideCharacter = -1;
    uint32_t m_nCombatMessage = 0xFFFFFFFF;
    std::deque<CGuiLogLine> m_lMsgBuffer;
    std::deque<CGuiLogLine> m_lCombatBuffer;
    std::deque<CGuiInGameDialogMessage> m_lDialogBuffer;
};
