#include "CClientQelAppInternal.h"

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCAreaServices.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVGuiLoadScreen.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVCPlayer.h"
#include "CQVParty.h"
#include "CResRef.h"
#include "CServerQelAppServices.h"
#include "CQVGuiManager.h"
#include "CQVCObject.h"
#include "CQVTlkTable.h"
#include "CWorldTimer.h"
#include "ClientObjectServerLink.h"

namespace {
// The client whose objects the installed services answer for.
CClientQelAppInternal* s_pObjectServicesOwner = nullptr;
}  // namespace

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
      m_bStatusSummaryPending(0),
      m_fMouseShowDelay(0.0f),
      m_nAttackMashTimer(0),
      m_nPendingTutorialWindow(kNoPendingReason),
      m_nStallError(0),
      m_bStartMenuMusicOnMovieEnd(0),
      m_nGameSpeedPercent(100),
      m_bCaptureEvents(0),
      m_pCaptureFile(nullptr) {}

CClientQelAppInternal::~CClientQelAppInternal() {
    // A client whose services were never stopped releases them now; one
    // that never started them owns none of the globals.
    if (m_bServicesStarted)
        StopServices();
    StopObjectServices();
    delete m_pLoadScreen;
    delete m_pLegalScreen;
    delete m_pGuiManager;
    delete m_pNetLayer;
    delete m_pParty;
    delete m_pMGOArray;
    DeletePlayers();
    while (m_lPauseExclusionList.GetHeadPos() != nullptr)
        delete m_lPauseExclusionList.RemoveHead();
    // Loaded by the start-up settings even when the services never started.
    delete[] m_pItemDropSounds;
}

void CClientQelAppInternal::StartObjectServices() {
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
        m_pInGameGui = new CGuiInGame(m_pGuiManager);
    }
    s_pObjectServicesOwner = this;
    CQVCObjectServices& s = g_cQVCObjectServices;
    s.GetGameObjectArray = [] { return s_pObjectServicesOwner->m_pGameObjectArray; };
    s.GetWorldTimer = [] { return s_pObjectServicesOwner->m_pWorldTimer; };
    s.GetPauseTimer = [] { return s_pObjectServicesOwner->m_pPauseTimer; };
    s.GetInGameGui = [] { return s_pObjectServicesOwner->m_pInGameGui; };
    s.GetClientAIMaster = [] { return s_pObjectServicesOwner->m_pClientAIMaster; };
    s.GetModule = [] { return s_pObjectServicesOwner->m_pModule; };
    s.RemoveObjectFromHitcheckIgnoreList = [](uint64_t id) {
        s_pObjectServicesOwner->RemoveObjectFromHitcheckIgnoreList(id);
    };
    s.GetActivePauseState = [] { return s_pObjectServicesOwner->GetActivePauseState(); };
    s.ForgetTalkTableObject = [](CQVCObject* object) {
        if (g_pQVTlkTable != nullptr && g_pQVTlkTable->m_pCurrentObject == static_cast<CGameObject*>(object))
            g_pQVTlkTable->m_pCurrentObject = nullptr;
    };
    InstallClientObjectServerLink();
    InstallClientAreaServices(this);
    // What the server asks of the client's frame.
    g_cServerQelAppServices.GetAreaNotReadyToDisplay = [] {
        return s_pObjectServicesOwner != nullptr ? static_cast<int>(s_pObjectServicesOwner->m_bAreaNotReady) : 0;
    };
    g_cServerQelAppServices.SetClientPauseState = [](uint8_t bits, int on, CQelLinkedList<uint64_t>* list) {
        if (s_pObjectServicesOwner != nullptr) {
            s_pObjectServicesOwner->SetPauseState(bits, on, list);
            return;
        }
        while (list != nullptr && list->GetHeadPos() != nullptr)
            delete list->RemoveHead();
        delete list;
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
    g_cServerQelAppServices.GetFollowRange = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pParty != nullptr ? app->m_pParty->GetFollowRange() : 5.0f;
    };
    // The party's slots and follow records: the party keeps none of its own
    // until its party handling exists (CQVParty), so the server sees no slot,
    // no follow record and no trail.
    g_cServerQelAppServices.GetPartySlotCount = [] {
        CClientQelAppInternal* app = s_pObjectServicesOwner;
        return app != nullptr && app->m_pParty != nullptr ? app->m_pParty->GetNumMembers() : 0;
    };
    g_cServerQelAppServices.GetPartySlot = [](int, CServerPartySlot*) { return 0; };
    g_cServerQelAppServices.GetFollowSlot = [](int) -> CServerFollowSlot* { return nullptr; };
    g_cServerQelAppServices.GetFollowTrail = []() -> CServerFollowTrail* { return nullptr; };
    g_cServerQelAppServices.RecalculateFollowPoint = [] {};
}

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
    for (CWorldTimer** timer : {&m_pPauseTimer, &m_pWorldTimer, &m_pLevelOneTimer, &m_pAnimationTimer}) {
        delete *timer;
        *timer = nullptr;
    }
    RemoveClientAreaServices(this);
    if (s_pObjectServicesOwner == this) {
        s_pObjectServicesOwner = nullptr;
        CQVCObjectServices& s = g_cQVCObjectServices;
        s.GetGameObjectArray = nullptr;
        s.GetWorldTimer = nullptr;
        s.GetPauseTimer = nullptr;
        s.GetInGameGui = nullptr;
        s.GetClientAIMaster = nullptr;
        s.GetModule = nullptr;
        s.RemoveObjectFromHitcheckIgnoreList = nullptr;
        s.ForgetTalkTableObject = nullptr;
        s.GetActivePauseState = nullptr;
        g_cServerQelAppServices.GetAreaNotReadyToDisplay = nullptr;
        g_cServerQelAppServices.GetControllerPauseState = nullptr;
        g_cServerQelAppServices.SetClientPauseState = nullptr;
        g_cServerQelAppServices.GetFormationAnchor = nullptr;
        g_cServerQelAppServices.GetFollowRange = nullptr;
        g_cServerQelAppServices.GetPartySlotCount = nullptr;
        g_cServerQelAppServices.GetPartySlot = nullptr;
        g_cServerQelAppServices.GetFollowSlot = nullptr;
        g_cServerQelAppServices.GetFollowTrail = nullptr;
        g_cServerQelAppServices.RecalculateFollowPoint = nullptr;
    }
}

void CClientQelAppInternal::DeletePlayers() {
    while (m_lPlayers.GetHeadPos() != nullptr)
        delete m_lPlayers.RemoveHead();
}

void CClientQelAppInternal::AddObjectToHitcheckIgnoreList(uint64_t id) {
    m_aHitcheckIgnoreList.AddUnique(id);
}

void CClientQelAppInternal::RemoveObjectFromHitcheckIgnoreList(uint64_t id) {
    m_aHitcheckIgnoreList.Remove(id);
}
