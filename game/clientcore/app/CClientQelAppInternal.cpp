/*
 * Sets up and tears down the client application object and connects the rest of the program to it.
 * Start-up creates the timers, object table, updater and in-game GUI, then fills global service
 * tables with small lambdas that capture nothing and find the client through one file-level
 * pointer. Client and server code call those entries without holding the client itself, so the
 * entries are valid between StartObjectServices and StopObjectServices. Shutdown runs in the
 * opposite sense: the objects are destroyed while the tables still answer, and the tables are
 * emptied afterwards. The end of the code keeps the players in an owning list and an id map that
 * must change together.
 */
#include "CClientQelAppInternal.h"
#include "ClientWorldHooks.h"

#include "CClientQelApp.h"
#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCAreaServices.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCameraServices.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CClientQelApp.h"
#include "CQVCArea.h"
#include "CQVSArea.h"
#include "CQVGuiMessageBox.h"
#include "TlkText.h"
#include "CQVGuiLoadScreen.h"
#include "CQelStreamingSoundSource.h"
#include "CSoundSetList.h"
#include "CQVCAnimItems.h"
#include "CQVParty.h"
#include "CQVPartyTableServices.h"
#include "CQVPlayerControl.h"
#include "CServerPartyFollow.h"
#include "CSaveGameServices.h"
#include "CQVCCreature.h"
#include "CQVCMiniGameServices.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVCPlayer.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CPlayBackEventNode.h"
#include "CQelTimers.h"
#include "CResRef.h"
#include "CQVSItemServices.h"
#include "CQVSObject.h"
#include "CServerQelAppServices.h"
#include "CQVGuiManager.h"
#include "CQVCObject.h"
#include "CQVTlkTable.h"
#include "CWorldTimer.h"
#include "CClientShellServices.h"
#include "ClientDialogServices.h"
#include "ClientObjectServerLink.h"
#include "CQVCCommandServices.h"
#include "OzmSwitches.h"

namespace {
// The client whose objects the installed services answer for.
CClientQelAppInternal* s_pObjectServicesOwner = nullptr;
}  // namespace

// Most members start empty, and the object ids start at 0x7F000000, the value the lookups here
// return for no object. The party and the mini-game array are created at once rather than by
// StartObjectServices, so they exist before the services start and stay until the destructor. The
// area counts as not ready from the outset, so GetAreaNotReadyToDisplay answers 1 until something
// clears the flag.
CClientQelAppInternal::CClientQelAppInternal()
    : m_bEvilEndingHackInProgress(0),
      m_bInitialized(0),
      m_bInputActive(0),
      m_nMouseHideReasons(0),
      m_aLoadStepShares{0, 0, 0, 0, 0},
      m_nTexturePack(255),
      m_nMouseMode(0),
      m_pGuiManager(nullptr),
      m_pNetLayer(nullptr),
      m_pWorldTimer(nullptr),
      m_pPauseTimer(nullptr),
      m_pGameObjectArray(nullptr),
      m_pClientAIMaster(nullptr),
      m_pInGameGui(nullptr),
      m_pModule(nullptr),
      m_nLastPassTime(0),
      m_bServicesStarted(0),
      m_pSysAdmin(nullptr),
      m_pLevelOneTimer(nullptr),
      m_pAnimationTimer(nullptr),
      m_pServerInfo(nullptr),
      m_pQVCMessage(nullptr),
      m_pOzmaraInterface(nullptr),
      m_pQuestJournal(nullptr),
      m_pWorldJournal(nullptr),
      m_pSoundSetList(nullptr),
      m_pMGOArray(new CQVMiniGameObjectArray()),
      m_pParty(new CQVParty()),
      m_pMoviePlayer(nullptr),
      m_pLoadScreen(nullptr),
      m_pLegalScreen(nullptr),
      m_pMainMenuPanel(nullptr),
      m_pSecondFrontEndPanel(nullptr),
      m_pItemDropSounds(nullptr),
      m_nNumItemDropSounds(0),
      m_nClientLanguage(0),
      m_bMoviesDisabled(0),
      m_nVideoMode(0xFFFFFFFFu),
      m_nHitCheckMaterialMask(0),
      m_nDebugMode(0),
      m_nSoundEnvironmentLevel(0),
      m_bSoundSoftwareForced(0),
      m_nSoundVoices{0, 0},
      m_nPauseLevels(0),
      m_nFrameFlags(0),
      m_nRequestedPauseState(0),
      m_nPauseReason(0),
      m_bSoundPausedByCombat(0),
      m_nAutoPaused(0),
      m_fEnemyAutoPauseDelay(0.0f),
      m_fPendingAutoPauseCountdown(0.0f),
      m_nPendingAutoPauseReason(kNoPendingReason),
      m_fRepeatedReasonGuard(0.0f),
      m_bCombatMode(0),
      m_bEnemySighted(0),
      m_bMineSighted(0),
      m_fEnemySightedHold(0.0f),
      m_fMineSightedHold(0.0f),
      m_nSoundMode(0),
      m_oidPlayerCreature(0x7F000000),
      m_oidCachedCreature(0x7F000000),
      m_pCachedCreature(nullptr),
      m_bCanSendDialog(0),
      m_nCanSendDialogTime(0),
      m_nServerMode(0),
      m_bPlayerCharacterSet(0),
      m_bLoadFromIFO(0),
      m_bInStartNewModule(0),
      m_bAreaNotReady(1),
      m_oidDetachedPlayerCreature(0x7F000000),
      m_bEndGamePending(0),
      m_fEndGameDelay(0.0f),
      m_bShowDeathMessage(1),
      m_bGameOver(0),
      m_bSlowGame(0),
      m_bScreenshotPending(0),
      m_fStatusSummaryDelay(0.0f),
      m_fMouseShowDelay(0.0f),
      m_nAttackMashTimer(0),
      m_nPendingTutorialWindow(kNoPendingReason),
      m_nStallError(0),
      m_bStartMenuMusicOnMovieEnd(1),
      m_nGameSpeedPercent(100),
      m_bCaptureEvents(0),
      m_pCaptureFile(nullptr) {
    // The party is built in the initializer list without its client, so the back pointer has to be
    // filled in here before the party is used.
    m_pParty->m_pClient = this;
    // Paired with the call passing 0 at the end of the destructor, so the registration spans the
    // whole life of the object.
    SetMouseActionsOwner(this, 1);
}

// The order matters. The game objects go first, because their hooks can still reach the party, the
// GUI manager and the message layer through this client. Panels go before the manager that holds
// them, and the party goes after the objects that may ask to leave it.
CClientQelAppInternal::~CClientQelAppInternal() {
    // A client whose services were never stopped releases them now; one
    // that never started them owns none of the globals.
    if (m_bServicesStarted)
        StopServices();
    // Runs whether or not the services were started: deleting a null pointer does nothing, and the
    // shared tables are emptied only if this client is the one they answer for.
    StopObjectServices();
    ReleaseMusicStreams();
    // ReleasePanel hands m_pGuiManager to the removal call, so the panels must be released before
    // the manager is deleted below.
    ReleasePanel(m_pLoadScreen);
    ReleasePanel(m_pLegalScreen);
    ReleasePanel(m_pMainMenuPanel);
    ReleasePanel(m_pSecondFrontEndPanel);
    delete m_pGuiManager;
    delete m_pNetLayer;
    delete m_pParty;
    delete m_pPlayerControl;
    delete m_pMGOArray;
    DeletePlayers();
    // The list holds pointers it owns, so each entry is taken off and deleted in turn; destroying
    // the list alone would not free them.
    while (m_lPauseExclusionList.GetHeadPos() != nullptr)
        delete m_lPauseExclusionList.RemoveHead();
    ClearPlayBackEventList(m_lPlayBackEvents);
    ClearPlayBackEventList(m_lPlayBackChoiceSeeds);
    StopEventCapture();
    // Loaded by the start-up settings even when the services never started.
    delete[] m_pItemDropSounds;
    for (int i = 0; i < m_aDefaultActions.m_nCount; ++i)
        m_aDefaultActions[i].Clear();
    SetMouseActionsOwner(this, 0);
}

// Creates what is still missing, then points the global hooks at this client. Existing objects are
// kept on a repeated call, but the hooks are installed again, and the client that called last
// becomes the one they answer for. The in-game GUI is given whatever m_pGuiManager holds at that
// moment, while the GetGuiManager hook reads the member afresh on each call.
void CClientQelAppInternal::StartObjectServices() {
    // The loop walks the addresses of the members, not their values, so that a new timer is stored
    // in the member itself.
    for (CWorldTimer** timer : {&m_pWorldTimer, &m_pLevelOneTimer, &m_pPauseTimer, &m_pAnimationTimer}) {
        if (*timer == nullptr)
            *timer = new CWorldTimer();
    }
    if (m_pGameObjectArray == nullptr) {
        m_pGameObjectArray = new CGameObjectArray(1);
    }
    if (m_pClientAIMaster == nullptr) {
        m_pClientAIMaster = new CClientAIMaster();
        m_pClientAIMaster->SetQelAppInternal(this);
    }
    if (m_pInGameGui == nullptr) {
        m_pInGameGui = new CGuiInGame(m_pGuiManager, this);
    }
    // Must be set before any hook can be called. The entries of the object table below use this
    // pointer without testing it, so whoever clears it must also take those entries out, as
    // StopObjectServices does.
    s_pObjectServicesOwner = this;
    CQVCObjectServices& s = g_cQVCObjectServices;
    s.GetGameObjectArray = [] { return s_pObjectServicesOwner->m_pGameObjectArray; };
    s.GetWorldTimer = [] { return s_pObjectServicesOwner->m_pWorldTimer; };
    s.GetPauseTimer = [] { return s_pObjectServicesOwner->m_pPauseTimer; };
    s.GetAnimationTimer = [] { return s_pObjectServicesOwner->m_pAnimationTimer; };
    s.GetInGameGui = [] { return s_pObjectServicesOwner->m_pInGameGui; };
    CGuiInGame::InstallObjectCalls();
    s.GetClientAIMaster = [] { return s_pObjectServicesOwner->m_pClientAIMaster; };
    s.GetModule = [] { return s_pObjectServicesOwner->m_pModule; };
    s.RemoveObjectFromHitcheckIgnoreList = [](uint64_t id) {
        s_pObjectServicesOwner->RemoveObjectFromHitcheckIgnoreList(id);
    };
    s.GetActivePauseState = [] { return s_pObjectServicesOwner->GetActivePauseState(); };
    s.GetGuiManager = [] { return s_pObjectServicesOwner->m_pGuiManager; };
    s.GetHighQualityEffects = [] {
        return s_pObjectServicesOwner->m_cOptions.GetGeneralFlag(CClientOptions::GENERAL_NO_LOW_QUALITY_EFFECTS);
    };
    // Rumble is played by the outer application, reached through the options' owner pointer;
    // without an owner the request is dropped.
    s.PerformRumbleWithCutOff = [](int row, int table, const Vector& position) {
        if (CClientQelApp* app = s_pObjectServicesOwner->m_cOptions.m_pOwner) {
            app->LookUpAndPerformRumbleWithCutOff(row, table, position);
        }
    };
    s.GetHitCheckMaterialMask = [] { return s_pObjectServicesOwner->m_nHitCheckMaterialMask; };
    InstallClientCreatureServices();
    InstallClientWorldObjectServices();
    InstallClientCreatureActionServices();
    InstallClientItemAnimCalls();
    InstallCreatureModelEvents();
    // The talk table keeps a bare pointer to the object whose tokens it is expanding. Clearing it
    // when that same object goes prevents a later expansion from reading freed memory; a pointer
    // to a different object is left alone. The cast makes both sides of the comparison base-class
    // pointers.
    s.ForgetTalkTableObject = [](CQVCObject* object) {
        if (g_pQVTlkTable != nullptr && g_pQVTlkTable->m_pCurrentObject == static_cast<CGameObject*>(object))
            g_pQVTlkTable->m_pCurrentObject = nullptr;
    };
    InstallClientObjectServerLink();
    // Conversations wait until the client has the creature the player controls.
    CQVSObject::ServerCalls serverCalls = CQVSObject::GetServerCalls();
    // The current set of server calls is copied, one entry is replaced and the set is stored back,
    // so the other entries keep their values. The hook tests the owner itself and answers 0 once
    // no client is installed.
    serverCalls.ClientHasPlayerCreature = [] {
        return s_pObjectServicesOwner != nullptr && s_pObjectServicesOwner->GetPlayerCreature() != nullptr ? 1 : 0;
    };
    CQVSObject::SetServerCalls(serverCalls);
    // Built from scratch and stored whole, so an entry not assigned here keeps its default.
    // StopObjectServices undoes it by storing another default record.
    ClientDialogApp dialogApp;
    dialogApp.CanSendDialog = [] { return static_cast<int>(s_pObjectServicesOwner->m_bCanSendDialog); };
    dialogApp.GetLanguage = [] { return s_pObjectServicesOwner->m_nClientLanguage; };
    dialogApp.GetPartyCharacter = [](int slot) {
        CQVParty* party = s_pObjectServicesOwner->m_pParty;
        return party != nullptr ? party->GetCharacter(slot) : uint64_t(0x7F000000);
    };
    dialogApp.GetOverridePath = [](int k) {
        return g_cClientShellServices.GetOverridePath != nullptr ? g_cClientShellServices.GetOverridePath(k, true)
                                                                 : nullptr;
    };
    dialogApp.MarkNoClickEvent = [](uint32_t spanMs) {
        if (CGuiInGame* gui = s_pObjectServicesOwner->m_pInGameGui)
            gui->MarkNoClickEvent(spanMs);
    };
    dialogApp.ShowBarkBubble = [](uint64_t clientId, const CQelString& text, const CQelString& sound) {
        if (CGuiInGame* gui = s_pObjectServicesOwner->m_pInGameGui)
            gui->ShowBarkBubble(clientId, text, sound, 0);
    };
    SetClientDialogApp(dialogApp);
    InstallClientAreaServices(this);
    InstallClientMiniGameServices(this);
    InstallClientCameraServices(this);
    g_cSaveGameServices.ResetDriveAcceleration = [] {
        if (CQVPlayerControlCamRelative* control = s_pObjectServicesOwner->m_pPlayerControl)
            control->ResetDriveAcceleration();
    };
    InstallCommandClientServices(this);
    InstallClientWorldHooks(this);
    // What the server asks of the client's frame.
    g_cServerQelAppServices.GetAreaNotReadyToDisplay = [] {
        return s_pObjectServicesOwner != nullptr ? static_cast<int>(s_pObjectServicesOwner->m_bAreaNotReady) : 0;
    };
    // The caller gives up the list with this call. With a client installed it is passed on to
    // SetPauseState; without one, both the ids in it and the list itself are freed here. Either
    // way the caller must not touch it afterwards.
    g_cServerQelAppServices.SetClientPauseState = [](uint8_t bits, int on, CQelLinkedList<uint64_t>* list) {
        if (s_pObjectServicesOwner != nullptr) {
            s_pObjectServicesOwner->SetPauseState(bits, on, list);
            return;
        }
        while (list != nullptr && list->GetHeadPos() != nullptr)
            delete list->RemoveHead();
        delete list;
    };
    g_cServerQelAppServices.EndModuleEntryPresentation = [] {
        if (s_pObjectServicesOwner != nullptr)
            s_pObjectServicesOwner->EndModuleEntryPresentation();
    };
    g_cServerQelAppServices.GetControllerPauseState = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pInGameGui != nullptr ? app->m_pInGameGui->GetControllerPauseState() : 0;
    };
    g_cServerQelAppServices.GetFormationAnchor = [](Vector* position, Quaternion* orientation) {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pParty != nullptr ? app->m_pParty->GetFormationAnchor(position, orientation)
                                                          : 0;
    };
    // Without a client or party the range is a fixed 5.0 rather than 0, so callers still get a
    // usable distance.
    g_cServerQelAppServices.GetFollowRange = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pParty != nullptr ? app->m_pParty->GetFollowRange() : 5.0f;
    };
    // The party's slots and follow records.
    g_cServerQelAppServices.GetPartySlotCount = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pParty != nullptr ? app->m_pParty->GetNumMembers() : 0;
    };
    // Returns 0 and leaves the output untouched when there is no party, the slot is out of range
    // or the output is null. A filled slot whose member has no client creature still returns 1,
    // but with a freshly reset record. With two members, slot 1 without a creature gives 1 and a
    // blank record, and slot 2 gives 0. Callers therefore have to look at m_bHasClientCreature
    // before using the rest.
    g_cServerQelAppServices.GetPartySlot = [](int slot, CServerPartySlot* out) {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        CQVParty* party = app != nullptr ? app->m_pParty : nullptr;
        if (party == nullptr || slot < 0 || slot >= party->GetNumMembers() || out == nullptr)
            return 0;
        *out = CServerPartySlot();
        const CQVPartyMemberData& member = party->m_aMembers[slot];
        CQVCCreature* creature = party->ClientCreature(member.m_oidCharacter);
        if (creature == nullptr)
            return 1;
        out->m_bHasClientCreature = 1;
        out->m_pServerCreature = party->ServerCreature(member.m_oidCharacter);
        out->m_vPosition = creature->m_vPosition;
        out->m_vOrientation = creature->m_vOrientation;
        // The party position is the member's point on the follow trail, which can differ from
        // where the creature stands, given by m_vPosition.
        out->m_vPartyPosition = member.m_vTrailPoint;
        out->m_fSpeed = creature->m_fDriveForwardSpeed;
        return 1;
    };
    // Bounded by the size of the member array, not by the current member count, so slots beyond
    // the present members can be reached as well. The result points into the party's own array:
    // writes change the party directly, and the pointer lasts only as long as the party does.
    g_cServerQelAppServices.GetFollowSlot = [](int slot) -> CServerFollowSlot* {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        CQVParty* party = app != nullptr ? app->m_pParty : nullptr;
        return party != nullptr && slot >= 0 && slot < CQVParty::kMaxMembers ? &party->m_aMembers[slot] : nullptr;
    };
    // Also a pointer into the party, not a copy, so the server works on the same trail that
    // PartyProcessPoint feeds from the client side.
    g_cServerQelAppServices.GetFollowTrail = []() -> CServerFollowTrail* {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pParty != nullptr ? &app->m_pParty->m_cFollowData : nullptr;
    };
    g_cServerQelAppServices.RecalculateFollowPoint = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        if (app != nullptr && app->m_pParty != nullptr)
            app->m_pParty->RecaulateFollowPoint();
    };
    g_cServerQelAppServices.PartyFollowStateChanged = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        if (app != nullptr && app->m_pParty != nullptr)
            app->m_pParty->FollowStateChanged();
    };
    g_cQVPartyTableServices.ClearClientParty = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        if (app != nullptr && app->m_pParty != nullptr)
            app->m_pParty->ClearParty();
    };
    g_cQVPartyTableServices.ResetAllFollowData = [](const Vector& point, float yaw, int placeFollowers) {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        if (app != nullptr && app->m_pParty != nullptr)
            app->m_pParty->ResetAllFollowData(point, yaw, placeFollowers);
    };
    // The leader-to-be, kept in client form; the party table speaks server ids.
    g_cQVPartyTableServices.GetFutureLeader = []() -> uint64_t {
        constexpr uint64_t kNone = 0x7F000000;
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        if (app == nullptr || app->m_oidFutureLeader == kNone)
            return kNone;
        // Clears bit 31, which marks the client form of an id: 0x80000012 becomes 0x12. The
        // constant is widened to 64 bits before it is inverted; inverting it as a 32-bit value
        // would give 0x7FFFFFFF and wipe the upper half of the id.
        return app->m_oidFutureLeader & ~uint64_t(0x80000000u);
    };
    g_cQVPartyTableServices.SetFutureLeader = [](uint64_t serverId) {
        constexpr uint64_t kNone = 0x7F000000;
        // The no-object value is stored as it is instead of being converted, because
        // GetFutureLeader recognises it by comparing with that exact value.
        if (CClientQelAppInternal* app = s_pObjectServicesOwner)
            app->m_oidFutureLeader = serverId == kNone ? kNone : ServerToClientObjectId(serverId);
    };
    // Frame-buffer visual effects: the player's option and the renderer's offer.
    g_cServerQelAppServices.GetFrameBufferEffectsAvailable = [] {
        // Both conditions must hold, and the renderer is asked only when the player's option is
        // on.
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_cOptions.m_nFrameBuffer != 0 && OzmCheckFrameBufferModificationsAvailable() ? 1
                                                                                                                 : 0;
    };    // The console's "infiniteuses" switch: item uses cost nothing while on.
    g_cQVSItemServices.GetInfiniteUses = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr ? static_cast<int>(app->m_cOptions.m_bInfiniteUses) : 0;
    };
    // The item texts read the GUI texts through the client's cache.
    g_cQVSItemServices.GetGUIString = [](uint32_t stringRef) {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr ? app->GetGUIString(stringRef) : CQelString();
    };
    InstallPresentationServices();
}

// What the client creatures ask of the client. The shot camera, the
// conversation partner and the sound-set names come with the conversation
// screens and the sound sets.
void CClientQelAppInternal::InstallClientCreatureServices() {
    // Run after StartObjectServices has set the owner, since these entries use it without a test.
    // The members they read, such as the party or the message object, are looked up at call time
    // and may still be null, so those are tested in the entries. An entry added here needs a
    // matching line in RemoveClientCreatureServices, or it would outlive the client.
    CQVCCreatureServices& c = g_cQVCCreatureServices;
    c.GetActiveTimer = [](uint64_t id) { return s_pObjectServicesOwner->GetActiveTimer(id); };
    c.GetPausedByCombat = [] { return s_pObjectServicesOwner->GetPausedByCombat(); };
    // Capture counts as on only with both the flag set and a file present. WriteCaptureLine below
    // tests the file alone, so a caller that should respect the flag has to ask here first.
    c.GetCaptureEvents = [] {
        return s_pObjectServicesOwner->m_bCaptureEvents && s_pObjectServicesOwner->m_pCaptureFile != nullptr ? 1 : 0;
    };
    c.WriteCaptureLine = [](const char* line) {
        if (CQelFile* file = s_pObjectServicesOwner->m_pCaptureFile) {
            file->Write(CQelString(line));
        }
    };
    c.GetCreatureWindMode = [] { return static_cast<int>(s_pObjectServicesOwner->m_cOptions.m_nCreatureWindMode); };
    c.IsInDialogWith = [](CQVCCreature* creature) {
        CGuiInGame* gui = s_pObjectServicesOwner->m_pInGameGui;
        return gui != nullptr && creature != nullptr ? gui->IsInDialog(creature->m_idSelf) : 0;
    };
    // Reads the engine's timers rather than the client's world timers, so it does not depend on
    // this client's state. It answers 0 when the engine base or its timers do not exist.
    c.GetLowResolutionTimer = []() -> uint32_t {
        return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr
                   ? g_pQelBase->m_pcTimers->GetLowResolutionTimer()
                   : 0;
    };
    c.ClearCachedCreatures = [](CQVCCreature* creature) { s_pObjectServicesOwner->ClearCachedCreatures(creature); };
    c.GetSoundSetResRef = [](uint16_t index) {
        const CSoundSetList* list = s_pObjectServicesOwner->m_pSoundSetList;
        return list != nullptr ? list->GetSoundSet(index) : CResRef();
    };
    c.GetCameraMode = [] { return static_cast<int>(s_pObjectServicesOwner->m_cOptions.m_nCameraMode); };
    c.GetFrameBufferOption = [] { return s_pObjectServicesOwner->m_cOptions.m_nFrameBuffer != 0 ? 1 : 0; };
    // Answers -1 when there is no party. GetFollowRecord below rejects negative indexes, so a
    // result from here can be passed on to it without a separate test.
    c.GetPartyIndex = [](uint64_t id) {
        const CQVParty* party = s_pObjectServicesOwner->m_pParty;
        return party != nullptr ? party->GetIndex(id) : -1;
    };
    c.PartyAddCharacter = [](uint64_t id) {
        if (CQVParty* party = s_pObjectServicesOwner->m_pParty)
            party->AddCharacter(id);
    };
    c.PartyRemoveCharacter = [](uint64_t id) {
        if (CQVParty* party = s_pObjectServicesOwner->m_pParty)
            party->RemoveCharacterById(id);
    };
    c.PartySetLeader = [](int slot) {
        if (CQVParty* party = s_pObjectServicesOwner->m_pParty)
            party->SetLeader(slot);
    };
    c.PartyProcessPoint = [](const Vector& point, float yaw, float radius) {
        if (CQVParty* party = s_pObjectServicesOwner->m_pParty)
            party->m_cFollowData.ProcessPoint(point, yaw, radius);
    };
    // Speed and facing are written only when the result is 1; on 0 they keep what the caller had
    // in them. Both pointers must be valid, as they are not tested. The limit is the array size,
    // so an index past the current members is accepted and yields whatever that slot holds.
    c.GetFollowRecord = [](int index, float* speed, Vector* facing) {
        const CQVParty* party = s_pObjectServicesOwner->m_pParty;
        if (party == nullptr || index < 0 || index >= CQVParty::kMaxMembers)
            return 0;
        *speed = party->m_aMembers[index].m_fMeasuredSpeed;
        *facing = party->m_aMembers[index].m_vFacing;
        return 1;
    };
    c.GetPlayerMovementInput = [] { return s_pObjectServicesOwner->GetPlayerMovementInput(); };
    c.SetInputClass = [](int inputClass, int flag) { s_pObjectServicesOwner->SetInputClass(inputClass, flag); };
    // The player's character is taken to be the one in party slot 0, so a change of leader changes
    // this answer if it changes that slot.
    c.GetPartyPlayerCharacter = []() -> uint64_t {
        const CQVParty* party = s_pObjectServicesOwner->m_pParty;
        return party != nullptr ? party->GetCharacter(0) : uint64_t(0x7F000000);
    };
    // This and the other send entries return 0 with nothing sent while there is no message object.
    // The object is fetched on each call, so the hooks can be installed before it exists and keep
    // working if it is replaced.
    c.SendUseSkill = [](uint8_t skill, uint8_t subSkill, uint64_t target, const Vector& position) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_UseSkill(skill, subSkill, target, position) : 0;
    };
    c.SendUseItem = [](uint64_t item, uint8_t property, uint8_t subProperty, uint64_t target, const Vector& position) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr
                   ? message->SendPlayerToServerInput_UseItem(item, property, subProperty, target, position)
                   : 0;
    };
    c.SendGiveItem = [](uint64_t giver, uint64_t item, uint64_t receiver, int32_t count) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_GiveItem(giver, item, receiver, count) : 0;
    };
    c.SendAttack = [](uint64_t target, uint16_t feat) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_Attack(target, feat) : 0;
    };
    c.SendCastSpell = [](uint32_t power, uint8_t classIndex, uint8_t metaMagic, uint8_t third, int flag,
                         const Vector& position, uint64_t target) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_CastSpell(power, classIndex, metaMagic, third,
                                                                               flag, position, target)
                                  : 0;
    };
}

// Mirrors InstallClientCreatureServices entry by entry. After it runs, callers find null in the
// table instead of a function that would follow a cleared owner pointer, so the two lists have to
// be kept in step.
void CClientQelAppInternal::RemoveClientCreatureServices() {
    CQVCCreatureServices& c = g_cQVCCreatureServices;
    c.GetActiveTimer = nullptr;
    c.GetPausedByCombat = nullptr;
    c.GetCaptureEvents = nullptr;
    c.WriteCaptureLine = nullptr;
    c.GetCreatureWindMode = nullptr;
    c.IsInDialogWith = nullptr;
    c.GetLowResolutionTimer = nullptr;
    c.ClearCachedCreatures = nullptr;
    c.GetSoundSetResRef = nullptr;
    c.GetCameraMode = nullptr;
    c.GetFrameBufferOption = nullptr;
    c.GetPartyIndex = nullptr;
    c.PartyAddCharacter = nullptr;
    c.PartyRemoveCharacter = nullptr;
    c.PartySetLeader = nullptr;
    c.PartyProcessPoint = nullptr;
    c.GetFollowRecord = nullptr;
    c.GetPlayerMovementInput = nullptr;
    c.SetInputClass = nullptr;
    c.GetPartyPlayerCharacter = nullptr;
    c.SendUseSkill = nullptr;
    c.SendUseItem = nullptr;
    c.SendGiveItem = nullptr;
    c.SendAttack = nullptr;
    c.SendCastSpell = nullptr;
}

// What the doors, placeables, triggers and items ask of the client. The
// tutorial windows come with the in-game screens, so none ever shows (the
// hook stays null).
void CClientQelAppInternal::InstallClientWorldObjectServices() {
    // Like the creature services, these entries rely on the owner being set and are undone one by
    // one in RemoveClientWorldObjectServices.
    CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    w.GetGUIString = [](uint32_t stringRef) { return s_pObjectServicesOwner->GetGUIString(stringRef); };
    w.DelayNextEnemyAutoPause = [] { s_pObjectServicesOwner->DelayNextEnemyAutoPause(); };
    w.GetItemDropSound = [](uint8_t type) { return s_pObjectServicesOwner->GetItemDropSound(type); };
    // The box is shared with other users, so everything a previous one may have left on it is set
    // again before it is shown. Nothing happens while the GUI manager, the in-game GUI or its box
    // is missing.
    w.ShowMessageBox = [](uint32_t stringRef) {
        // The in-game GUI's shared message box, as a notice.
        CQVGuiManager* manager = s_pObjectServicesOwner->m_pGuiManager;
        CGuiInGame* gui = s_pObjectServicesOwner->m_pInGameGui;
        CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
        if (manager == nullptr || box == nullptr) {
            return;
        }
        box->SetAllowCancel(0);
        box->SetText(TlkText(static_cast<int32_t>(stringRef)));
        // Without this, a callback left by an earlier use of the box could run when the player
        // closes a plain notice.
        box->SetCallback(nullptr, nullptr);
        manager->AddPanel(box, 1, 1);
    };
    w.GetAreaNotReadyToDisplay = [] { return static_cast<int>(s_pObjectServicesOwner->m_bAreaNotReady); };
    w.SendChangeDoorState = [](uint64_t door, uint16_t action) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_ChangeDoorState(door, action) : 0;
    };
    w.SendDoorBlade = [](uint64_t door) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_DoorBlade(door) : 0;
    };
    w.SendUseObject = [](uint64_t object) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_UseObject(object) : 0;
    };
    // The restrict mode is read straight from the server's area object, so it is known only where
    // client and server share a process. An area with no server side counts as 0. The area pointer
    // itself must not be null.
    w.GetAreaRestrictMode = [](CQVCArea* area) {
        CQVSArea* server = area->GetServerArea();
        return server != nullptr ? static_cast<int>(server->m_nRestrictMode) : 0;
    };
    // Here the fallback is 1, not 0: without a server area to test against, the path is reported
    // as having no non-walkable polygons, so the check does not block the caller.
    w.NoNonWalkPolys = [](CQVCArea* area, const Vector& from, const Vector& to, float lowZ, float highZ) {
        CQVSArea* server = area->GetServerArea();
        return server != nullptr ? server->NoNonWalkPolys(from, to, lowZ, highZ, 0.0f, nullptr, 1) : 1;
    };
}

// Keep this list equal to the entries assigned in InstallClientWorldObjectServices; one left
// behind would still follow the owner pointer after it has been cleared.
void CClientQelAppInternal::RemoveClientWorldObjectServices() {
    CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    w.GetGUIString = nullptr;
    w.DelayNextEnemyAutoPause = nullptr;
    w.GetItemDropSound = nullptr;
    w.ShowMessageBox = nullptr;
    w.GetAreaNotReadyToDisplay = nullptr;
    w.SendChangeDoorState = nullptr;
    w.SendDoorBlade = nullptr;
    w.SendUseObject = nullptr;
    w.GetAreaRestrictMode = nullptr;
    w.NoNonWalkPolys = nullptr;
}

// What the creatures' menus and handlers ask of the client. The target
// change, game-controller and mini-game states come with the input and
// mini-game screens (those hooks stay null).
void CClientQelAppInternal::InstallClientCreatureActionServices() {
    // Needs the owner set, as the other two install methods do, and has its counterpart in
    // RemoveClientCreatureActionServices.
    CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    a.ShowHudMessage = [](uint32_t stringRef, float seconds) {
        if (CGuiInGame* gui = s_pObjectServicesOwner->m_pInGameGui) {
            gui->ShowHudMessage(stringRef, seconds);
        }
    };
    a.GetAttackMashTimer = [] { return s_pObjectServicesOwner->m_nAttackMashTimer; };
    a.SetAttackMashTimer = [](uint32_t ms) { s_pObjectServicesOwner->m_nAttackMashTimer = ms; };
    a.SetClientCombatMode = [](int on) { s_pObjectServicesOwner->SetCombatMode(on); };
    a.GetTargetChanging = [] { return s_pObjectServicesOwner->GetTargetChanging(); };
    // Lends out the client's own party. The caller must not delete it or keep it beyond the
    // client, whose destructor frees it.
    a.GetParty = [] { return s_pObjectServicesOwner->m_pParty; };
    a.PartyHasRace = [](uint16_t race) {
        CQVParty* party = s_pObjectServicesOwner->m_pParty;
        return party != nullptr ? party->PartyHasRace(race) : 0;
    };
    // Works on a copy, so the caller's text stays as it was. The subject is looked up by id and
    // made the talk table's current object for the length of the parse. An unknown id still
    // expands the text, but with no current object; without a talk table the text comes back
    // unexpanded.
    a.ExpandTokens = [](const CQelString& text, uint64_t subject) {
        CQelString expanded = text;
        if (g_pQVTlkTable == nullptr) {
            return expanded;
        }
        CGameObject* found = nullptr;
        CGameObjectArray* table = s_pObjectServicesOwner->m_pGameObjectArray;
        // A failed lookup resets the result to null, so that nothing the call may have written to
        // it is used as the subject.
        if (table == nullptr || table->GetGameObject(subject, found) != CGameObjectArray::SUCCESS) {
            found = nullptr;
        }
        // The previous subject is put back after the parse, so an expansion started while another
        // is under way does not leave the outer one with the wrong object.
        CGameObject* saved = g_pQVTlkTable->m_pCurrentObject;
        g_pQVTlkTable->m_pCurrentObject = found;
        g_pQVTlkTable->ParseStr(expanded);
        g_pQVTlkTable->m_pCurrentObject = saved;
        return expanded;
    };
    a.SendSwitchWeapons = [](uint64_t creature, int flag) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_SwitchWeapons(creature, flag) : 0;
    };
    a.SendDialog = [](uint64_t object) {
        CQVCMessage* message = s_pObjectServicesOwner->m_pQVCMessage;
        return message != nullptr ? message->SendPlayerToServerInput_Dialog(object) : 0;
    };
}

// Takes out exactly what InstallClientCreatureActionServices put in; a new entry there belongs
// here too.
void CClientQelAppInternal::RemoveClientCreatureActionServices() {
    CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    a.ShowHudMessage = nullptr;
    a.GetAttackMashTimer = nullptr;
    a.SetAttackMashTimer = nullptr;
    a.SetClientCombatMode = nullptr;
    a.GetTargetChanging = nullptr;
    a.GetParty = nullptr;
    a.PartyHasRace = nullptr;
    a.ExpandTokens = nullptr;
    a.SendSwitchWeapons = nullptr;
    a.SendDialog = nullptr;
}

// Safe to repeat for the members, since each pointer is set to null after its delete and deleting
// null does nothing. The destruction comes first and the unhooking last, because destructors
// running here may still call the installed hooks.
void CClientQelAppInternal::StopObjectServices() {
    // The objects leave the updater and the table as they go, so both must
    // still answer while the table destroys them.
    delete m_pGameObjectArray;
    m_pGameObjectArray = nullptr;
    delete m_pClientAIMaster;
    m_pClientAIMaster = nullptr;
    delete m_pInGameGui;
    m_pInGameGui = nullptr;
    delete m_pModule;
    m_pModule = nullptr;
    // The timers go after the objects, the updater, the GUI and the module, so that the timer
    // hooks still return live timers while those are being destroyed.
    for (CWorldTimer** timer : {&m_pPauseTimer, &m_pWorldTimer, &m_pLevelOneTimer, &m_pAnimationTimer}) {
        delete *timer;
        *timer = nullptr;
    }
    // These calls stand outside the owner test below, so they run for any client that stops,
    // whether or not it still owns the shared tables.
    RemovePresentationServices();
    RemoveClientAreaServices(this);
    RemoveClientMiniGameServices(this);
    RemoveClientCameraServices(this);
    RemoveCommandClientServices(this);
    RemoveClientWorldHooks(this);
    // Guards against one client emptying another's tables. If client A starts, then client B
    // starts, the hooks answer for B; stopping A then frees A's own objects but leaves the entries
    // in place for B.
    if (s_pObjectServicesOwner == this) {
        s_pObjectServicesOwner = nullptr;
        SetClientDialogApp(ClientDialogApp());
        CQVCObjectServices& s = g_cQVCObjectServices;
        s.GetGameObjectArray = nullptr;
        s.GetWorldTimer = nullptr;
        s.GetPauseTimer = nullptr;
        s.GetAnimationTimer = nullptr;
        s.GetInGameGui = nullptr;
        CGuiInGame::RemoveObjectCalls();
        s.GetClientAIMaster = nullptr;
        s.GetModule = nullptr;
        s.RemoveObjectFromHitcheckIgnoreList = nullptr;
        s.ForgetTalkTableObject = nullptr;
        s.GetActivePauseState = nullptr;
        s.GetGuiManager = nullptr;
        s.GetHighQualityEffects = nullptr;
        s.PerformRumbleWithCutOff = nullptr;
        s.GetHitCheckMaterialMask = nullptr;
        RemoveCreatureModelEvents();
        RemoveClientCreatureServices();
        RemoveClientWorldObjectServices();
        RemoveClientCreatureActionServices();
        UninstallMainInterfaceServices();
        // Cleared by storing a fresh record, so entries added to that type later are reset without
        // a new line here.
        g_cQVCAnimItems = CQVCAnimItems();
        g_cServerQelAppServices.GetAreaNotReadyToDisplay = nullptr;
        g_cServerQelAppServices.GetControllerPauseState = nullptr;
        g_cServerQelAppServices.EndModuleEntryPresentation = nullptr;
        g_cServerQelAppServices.SetClientPauseState = nullptr;
        g_cServerQelAppServices.GetFormationAnchor = nullptr;
        g_cServerQelAppServices.GetFollowRange = nullptr;
        g_cServerQelAppServices.GetPartySlotCount = nullptr;
        g_cServerQelAppServices.GetPartySlot = nullptr;
        g_cServerQelAppServices.GetFollowSlot = nullptr;
        g_cServerQelAppServices.GetFollowTrail = nullptr;
        g_cServerQelAppServices.RecalculateFollowPoint = nullptr;
        g_cServerQelAppServices.PartyFollowStateChanged = nullptr;
        g_cQVPartyTableServices.ClearClientParty = nullptr;
        g_cQVPartyTableServices.ResetAllFollowData = nullptr;
        g_cQVPartyTableServices.GetFutureLeader = nullptr;
        g_cQVPartyTableServices.SetFutureLeader = nullptr;
        g_cSaveGameServices.ResetDriveAcceleration = nullptr;
        g_cServerQelAppServices.GetFrameBufferEffectsAvailable = nullptr;
        g_cQVSItemServices.GetInfiniteUses = nullptr;
        g_cQVSItemServices.GetGUIString = nullptr;
    }
}

// A reference to a load screen pointer cannot bind to a reference to a base panel pointer, so the
// base version works on a local copy. That version sets only the copy to null, which is why the
// caller's pointer is cleared again here.
void CClientQelAppInternal::ReleasePanel(CQVGuiLoadScreen*& panel) {
    CQVGuiPanel* base = panel;
    ReleasePanel(base);
    panel = nullptr;
}

// Takes the pointer by reference so that the member itself becomes null and cannot be used after
// the panel is deleted. The manager is passed along because the panel has to leave it before being
// freed.
void CClientQelAppInternal::ReleasePanel(CQVGuiPanel*& panel) {
    CQVGuiManager::RemoveAndDeletePanel(m_pGuiManager, panel);
    panel = nullptr;
}

// The menu stream is stopped before it is deleted, and its pointer is cleared so that a second
// call passes it by. The load music, the evil-ending music and the menu fade have their own
// methods to end them.
void CClientQelAppInternal::ReleaseMusicStreams() {
    StopLoadMusic();
    StopEvilEndingMusic();
    if (m_pMenuMusic != nullptr) {
        m_pMenuMusic->Stop(0);
        delete m_pMenuMusic;
        m_pMenuMusic = nullptr;
    }
    FinishMenuMusicFade(1);
}

// The list owns the players and the map only refers to them, so the map is emptied without
// deleting anything. Until that last step its entries point to freed players, so nothing may look
// one up in between.
void CClientQelAppInternal::DeletePlayers() {
    while (m_lPlayers.GetHeadPos() != nullptr)
        delete m_lPlayers.RemoveHead();
    m_mPlayersById.clear();
}

// Takes over the player in every case. If the list is full or the id is already present, the new
// player is deleted and 0 is returned, so the caller must not use the pointer after a 0. Adding a
// second player with id 3 deletes the second and keeps the first. For the same reason a player
// already in the list must not be passed in again, since it would be deleted while still listed.
int CClientQelAppInternal::AddPlayer(CQVCPlayer* player, int atHead) {
    if (player == nullptr)
        return 0;
    if (m_lPlayers.Count() >= kMaxPlayers || m_mPlayersById.count(player->m_nPlayerId) != 0) {
        delete player;
        return 0;
    }
    if (atHead)
        m_lPlayers.AddHead(player);
    else
        m_lPlayers.AddTail(player);
    // List and map must hold the same players: the duplicate test reads the map, while the limit
    // counts the list.
    m_mPlayersById[player->m_nPlayerId] = player;
    return 1;
}

// Finds the player through the map, then walks the list to free it. Returns 0 for an unknown id
// and changes nothing in that case.
int CClientQelAppInternal::DeletePlayer(uint32_t playerId) {
    auto found = m_mPlayersById.find(playerId);
    if (found == m_mPlayersById.end())
        return 0;
    CQVCPlayer* player = found->second;
    // The map entry goes first, so the id can no longer be found by the time the player is
    // deleted.
    m_mPlayersById.erase(found);
    for (CQelLinkedListNode* pos = m_lPlayers.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        if (m_lPlayers.GetAtPos(pos) == player) {
            // The loop has to end here, because the node at pos is gone after the removal and its
            // link to the next one can no longer be read.
            delete m_lPlayers.Remove(pos);
            break;
        }
    }
    return 1;
}


// Reached through the object services with nothing but an id, so it works even when the object
// itself can no longer be looked up.
void CClientQelAppInternal::RemoveObjectFromHitcheckIgnoreList(uint64_t id) {
    m_aHitcheckIgnoreList.Remove(id);
}
