// One client frame: the area shown after a load, the timers' snapshots,
// the frames of a server stall, the frame time, received frames, the world,
// the GUI's clock and the deferred work of the end of the frame (auto-pause,
// the pause toggle, a screenshot, a tutorial window). Besides, the stall
// follow-up and the game speed.
#include <cmath>
#include <cstdio>
#include "ClientDialogServices.h"
#include "CClientAIMaster.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "COzmCamera.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiManager.h"
#include "CQelMoviePlayer.h"
#include "CQVCModule.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CClientShellServices.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQelInput.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CWorldTimer.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"
#include "PVXPerformanceCounter.h"
#include "OzmSnapshot.h"

namespace {

constexpr uint64_t kFrameNoObject = 0x7F000000;
constexpr float kStatusSummaryDelay = 0.25f;
constexpr float kSlowGameSpeed = 0.25f;
constexpr int32_t kLoadStageInput = 4;

float Seconds(const CWorldTimer* timer) {
    // Microseconds taken as a signed 32-bit value; a negative step (a clock
    // that went back) counts as none.
    const int32_t us = static_cast<int32_t>(timer->GetSnapshotTimeDifference());
    return us > 0 ? static_cast<float>(us) / 1000000.0f : 0.0f;
}

}  // namespace

void CClientQelAppInternal::SetGameSpeed(float speed) {
    m_nGameSpeedPercent = static_cast<int32_t>(speed * 100.0f);
    // The level-one timer keeps real time.
    for (CWorldTimer* timer : {m_pWorldTimer, m_pPauseTimer, m_pAnimationTimer}) {
        if (timer != nullptr)
            timer->SetSnapshotScale(speed);
    }
    if (CServerQelApp* server = Server()) {
        for (CWorldTimer* timer : {server->GetWorldTimer(), server->GetPauseTimer()}) {
            if (timer != nullptr)
                timer->SetSnapshotScale(speed);
        }
    }
}

int CClientQelAppInternal::AreaTransitionPending() {
    if (m_pModule == nullptr || m_pModule->m_pArea == nullptr)
        return 0;
    CQVSArea* area = m_pModule->m_pArea->GetServerArea();
    return area != nullptr && area->m_bTransPending;
}

int CClientQelAppInternal::StatusSummaryMayShow(int dialog) {
    return m_pInGameGui != nullptr && m_pInGameGui->GetPendingStatusSummary() && m_nInputClass == 0 &&
           !m_bAreaNotReady && dialog == 0 && !m_pInGameGui->IsGlobalFading() &&
           !m_pInGameGui->IsGlobalFadeObscuring();
}

void CClientQelAppInternal::StallServerCode(CClientQelApp* facade) {
    CQVReentrantServerStats* stats = StallRecord();
    if (stats == nullptr)
        return;
    if (stats->m_bSkipOneFrame == 1) {
        stats->m_bSkipOneFrame = 0;
        return;
    }
    if (stats->m_bFinished != 1)
        return;
    const int32_t kind = stats->m_nKind;
    stats->m_bFinished = 0;
    stats->m_bActive = 0;
    stats->m_nKind = 0;
    // The error the server's end-of-stall message reported, else the one
    // its stall record holds.
    const int32_t error = m_nStallError != 0 ? m_nStallError : stats->m_nErrorCode;
    m_nStallError = 0;
    // A failed save leaves the game in progress as it was: play goes on
    // (the server tells the player). A load that failed left no game: back
    // to the title menu, saying so.
    if (error == 0 || kind == CQVReentrantServerStats::KIND_SAVE_GAME)
        return;
    LeaveFailedLoad(facade, kind == CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD
                                ? CGuiInGame::kSavedGameLoadFailedText
                                : CGuiInGame::kModuleLoadFailedText);
}

void CClientQelAppInternal::LeaveFailedLoad(CClientQelApp* facade, const char* message) {
    m_bLoadRefused = 0;
    HideLoadScreen(0, 0, 1);
    EnableInput();
    ShutDownToMainMenu(facade);
    if (m_pInGameGui != nullptr)
        m_pInGameGui->ShowFaultMessage(CQelString(message));
}

namespace {

// The performance counter's milliseconds (read afresh: its frequency may
// have changed since the game's timers started).
uint64_t LoadWatchNowMs() {
    LARGE_INTEGER count{}, frequency{};
    if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
        count.QuadPart < 0)
        return 0;
    const uint64_t ticks = static_cast<uint64_t>(count.QuadPart), rate = static_cast<uint64_t>(frequency.QuadPart);
    return ticks / rate * 1000u + ticks % rate * 1000u / rate;
}

// What a load has come to: the load bar, and the server's load step as its
// stall record tells it, folded into one value. Any change is progress.
uint64_t LoadProgress(int bar, const CQVReentrantServerStats* stats) {
    uint64_t progress = static_cast<uint32_t>(bar);
    if (stats != nullptr)
        for (int32_t part : {stats->m_bActive, stats->m_nKind, stats->m_nProgress, stats->m_nTotal,
                             static_cast<int32_t>(stats->m_bFinished)})
            progress = progress * 1000003u + static_cast<uint32_t>(part);
    return progress;
}

}  // namespace

bool CClientQelAppInternal::EndStuckLoad(CClientQelApp* facade) {
    // A load runs from the module's unloading to its area's showing (a load
    // screen a script shows in play is none). A window in the background
    // keeps a finished load waiting for the player, and a movie between
    // modules plays as long as it lasts.
    const bool loading =
        m_bAreaNotReady != 0 && GetLoadScreenVisible() != 0 && RenderWindowActive() != 0 && !IsMoviePlaying();
    const int bar = m_pLoadScreen != nullptr ? m_pLoadScreen->m_cProgressBar.GetCurValue() : 0;
    CQVReentrantServerStats* stats = StallRecord();
    const uint64_t now = LoadWatchNowMs();
    if (!m_cLoadWatch.Frame(loading, LoadProgress(bar, stats), now))
        return false;
    std::fprintf(stderr, "the load stood still for %llu ms at %d%% (server step %d of %d): given up\n",
                 static_cast<unsigned long long>(m_cLoadWatch.StillMs(now)), bar,
                 stats != nullptr ? stats->m_nProgress : -1, stats != nullptr ? stats->m_nTotal : -1);
    m_cLoadWatch.Reset();
    const bool saved = stats != nullptr && stats->m_bActive != 0
                           ? stats->m_nKind == CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD
                           : m_bLoadingSaveGame != 0;
    // Nothing of the load stays in the stall record the next server finds.
    if (stats != nullptr)
        stats->Reset();
    m_nStallError = 0;
    LeaveFailedLoad(facade, saved ? CGuiInGame::kSavedGameLoadFailedText : CGuiInGame::kModuleLoadFailedText);
    return true;
}

namespace {

// The area's first frame after a load: the timers start from here, the
// area's sounds start and the player may talk again.
void ResynchroniseTimers(CWorldTimer* world, CWorldTimer* levelOne, CWorldTimer* pause, CWorldTimer* animation) {
    for (CWorldTimer* timer : {levelOne, pause, animation}) {
        timer->PauseWorldTimer();
        timer->ResetTimer(world);
    }
    for (CWorldTimer* timer : {world, levelOne, pause, animation})
        timer->SetSnapshotTime();
    for (CWorldTimer* timer : {pause, animation, levelOne, world})
        timer->m_nPrevSnapshotTime = timer->m_nSnapshotTime;
    for (CWorldTimer* timer : {world, levelOne, pause, animation})
        timer->UnpauseWorldTimer();
}

}  // namespace

void CClientQelAppInternal::UpdateGameCamera(float dt) {
    CQVCModule* module = m_pModule;
    if (module == nullptr || module->m_pCamera == nullptr)
        return;
    module->UpdateCameraBumpAndShake(dt);
    if (!m_bCombatMode)
        module->UpdateCameraFollow(dt);
    const float zoom = module->UpdateCameraCollision(dt, 0.0f);
    if (std::fabs(zoom) > 0.0001f)
        module->ZoomCamera(zoom);
    if (module->m_bCameraMoved)
        CaptureCameraMove();
    module->m_bCameraMoved = 0;
}

void CClientQelAppInternal::DrainReceivedFrames(int playBack) {
    if (playBack)
        PlayBackReceivedFrames();
    if (m_pNetLayer == nullptr)
        return;
    // During playback the recorded frames stand in for the server's: what
    // it sends now is dropped, so that it is not handled a second time
    // when playback ends (and does not fill the receive area meanwhile).
    // Connection frames are still answered.
    if (playBack)
        m_pNetLayer->DropReceivedFrames();
    else
        m_pNetLayer->ProcessReceivedFrames(1);
    m_pNetLayer->UpdateStatusLoop(CNetLayer::APPLICATION_CLIENT);
}

int CClientQelAppInternal::MainLoop(CClientQelApp* facade) {
    if (m_pWorldTimer == nullptr)
        return 0;
    CServerQelApp* server = Server();
    const int playBack = facade->GetCaptureEventPlayBack();

    // The area shows once a module, its player creature and the render
    // window are there (a mini-game shows without the window).
    bool areaShown = false;
    const bool crowning = m_bAreaNotReady && m_pModule != nullptr && GetPlayerCreature() != nullptr &&
                          m_pModule->GetMiniGame() == nullptr && m_oidFutureLeader != kFrameNoObject;
    if (crowning) {
        // The leader chosen for the new area takes over first; the area
        // shows in a later frame.
        CrownFutureLeader();
    }
    const bool showingArea = !crowning && m_bAreaNotReady && m_pModule != nullptr && GetPlayerCreature() != nullptr;
    if (showingArea) {
        // Play takes the input: the mini-game's class, or the player's
        // control of the character with the HUD.
        const int miniGame = m_pModule->GetMiniGame() != nullptr;
        if (miniGame) {
            SetInputClass(1, 1);
        } else {
            SetInputClass(0, 1);
            if (m_pPlayerControl != nullptr)
                m_pPlayerControl->SetEnabled(1);
            if (m_pInGameGui != nullptr) {
                m_pInGameGui->SetQVGuiStatus(1, 1);
                m_pInGameGui->InitializeMap();
            }
        }
        EnableInput();
        // The movies between the modules end, then the load screen goes and
        // the area fades in from the black it leaves.
        WaitForMovie(1);
        const int loadScreenShown = GetLoadScreenVisible();
        if (loadScreenShown && (IsMoviePlaying() || RenderWindowActive()))
            HideLoadScreen(1, 0, 1);
        if (IsMoviePlaying())
            WaitForMovie(1);
        else
            m_lModuleChangeMovies.SetSize(0);
        if (!miniGame)
            ShowMouse(1);
        if (m_pMoviePlayer != nullptr)
            m_pMoviePlayer->HideFadePanel();
    }
    // A window in the background keeps the area waiting; the next frame
    // tries again.
    const bool areaWaits = !RenderWindowActive() && m_pModule != nullptr && m_pModule->GetMiniGame() == nullptr;
    if (showingArea && !areaWaits) {
        const int miniGame = m_pModule->GetMiniGame() != nullptr;
        if (GetLoadScreenVisible())
            HideLoadScreen(1, 0, 1);
        ResynchroniseTimers(m_pWorldTimer, m_pLevelOneTimer, m_pPauseTimer, m_pAnimationTimer);
        if (server != nullptr && server->GetWorldTimer() != nullptr) {
            server->GetWorldTimer()->SetSnapshotTime();
            server->GetWorldTimer()->UnpauseWorldTimer();
        }
        // An autosave about to run keeps the area silent and the player from
        // talking until it is done.
        if (server == nullptr || !server->GetAutoSavePending())
            EndModuleEntryPresentation();
        // A mini-game plays without the player's creature in the scene.
        CQVCCreature* player = GetPlayerCreature();
        if (miniGame && m_nInputClass == 1 && player != nullptr) {
            player->AttachToScene(nullptr);
            m_oidDetachedPlayerCreature = m_oidPlayerCreature;
            m_oidPlayerCreature = kFrameNoObject;
            if (m_pParty != nullptr)
                m_pParty->AddCharacter(kFrameNoObject);
        }
        areaShown = true;
    }

    if (m_nPauseLevels == 0) {
        m_pWorldTimer->SetSnapshotTime();
        FollowRecordedTime(0);
    }
    if ((m_nPauseLevels & 2) == 0)
        m_pLevelOneTimer->SetSnapshotTime();
    m_pPauseTimer->SetSnapshotTime();

    if (m_bLoadRefused)
        LeaveFailedLoad(facade, CGuiInGame::kModuleLoadFailedText);
    // A load that cannot go on ends with a message and the title menu.
    if (EndStuckLoad(facade))
        return 0;

    // While the server stalls, only received frames and the stall follow-up
    // run; during a module load the frame ends there.
    CQVReentrantServerStats* stats = StallRecord();
    if (stats != nullptr && stats->m_bActive == 1) {
        DrainReceivedFrames(playBack);
        StallServerCode(facade);
        stats = StallRecord();
        if (stats != nullptr && stats->m_bActive == 1 &&
            (stats->m_nKind == CQVReentrantServerStats::KIND_MODULE_LOAD ||
             stats->m_nKind == CQVReentrantServerStats::KIND_SAVED_MODULE_LOAD)) {
            m_bAreaNotReady = 1;
            StartRecordedFrame(1);
            if (stats->m_nProgress == kLoadStageInput) {
                DeltaT = Seconds(m_pWorldTimer);
                m_bModuleLoading = 1;
                ProcessInput(DeltaT);
                m_bModuleLoading = 0;
            }
            return 0;
        }
    }

    StartRecordedFrame(0);
    // The stall's end may have destroyed the server.
    server = Server();
    const float frameTime = Seconds(m_pWorldTimer);
    DeltaT = frameTime;

    if (g_pQelResMan != nullptr)
        g_pQelResMan->Update(0);
    if (m_pParty != nullptr && m_pModule != nullptr && m_pModule->m_pArea != nullptr)
        m_pParty->Update(frameTime);
    ProcessInput(frameTime);
    // A screen's button may have started a new game, which replaces the
    // server.
    server = Server();
    UpdateDeathSequence();

    // The end of the game shows the death message while its delay runs
    // down, then returns to the main menu.
    const bool endGameFrame =
        m_bEndGamePending && (m_pInGameGui == nullptr || !m_pInGameGui->GetControllerPauseState());
    if (endGameFrame && m_fEndGameDelay > 0.0f) {
        // The box comes back while the delay runs should anything take it
        // away.
        if (m_bShowDeathMessage && m_pInGameGui != nullptr && !m_pInGameGui->IsDeathMessageShown())
            m_pInGameGui->DisplayDeathMessage();
        m_fEndGameDelay -= frameTime;
    } else if (endGameFrame && !m_bGameOver) {
        // Nothing of the game stays over the title menu: an open screen
        // set closes as its close button would close it.
        if (m_pInGameGui != nullptr) {
            m_pInGameGui->RemoveDeathMessage(1);
            if (m_pInGameGui->m_bInGameScreen)
                m_pInGameGui->HideQVInGameGui(0);
        }
        if (server != nullptr)
            CServerQelAppModuleLoad::UnloadModule(*server->m_pcInternal);
        if (g_cClientShellServices.DestroyServer != nullptr)
            g_cClientShellServices.DestroyServer();
        server = nullptr;
        facade->DisplayMainMenu(0);
        if (m_pInGameGui != nullptr) {
            m_pInGameGui->ShutDown();
            // Nothing the game told outlives it.
            m_pInGameGui->ClearHistories();
        }
        if (m_pEndGameMessage != nullptr && m_pInGameGui != nullptr)
            m_pInGameGui->ShowFaultMessage(CQelString(m_pEndGameMessage));
        m_pEndGameMessage = nullptr;
        m_bEndGamePending = 0;
        m_bShowDeathMessage = 1;
        m_fEndGameDelay = 0.0f;
        m_nSoundMode = 0;
        if (g_pQelSound != nullptr)
            g_pQelSound->SetSoundMode(0, 0);
        m_bStartMenuMusicOnMovieEnd = 1;
        StartMenuMusic(0, CQelSound::CMAX_VOLUME, 2);
        if (m_pInGameGui != nullptr)
            m_pInGameGui->SetQVGuiStatus(2, 1);
    }

    SetGameSpeed(m_bSlowGame ? kSlowGameSpeed : 1.0f);

    DrainReceivedFrames(playBack);

    // The running conversation advances once a frame while a server runs.
    if (server != nullptr)
        UpdateClientConversation(m_pInGameGui);
    // A reply chosen (or a continue) waiting for the objects it needs.
    if (m_pInGameGui != nullptr)
        m_pInGameGui->UpdateDialog();

    // The world: the scene centres on the party's leader, then every client
    // object, the module and the area update.
    const int dialog = m_pInGameGui != nullptr ? m_pInGameGui->GetGlobalDialogState() : 0;
    if (m_pModule != nullptr && m_pModule->m_pArea != nullptr) {
        CQVCArea* area = m_pModule->m_pArea;
        const uint64_t leaderId = m_pParty != nullptr ? m_pParty->GetCharacter(0) : kFrameNoObject;
        CGameObject* leader = leaderId != kFrameNoObject ? GetTypedObject(leaderId, 5) : nullptr;
        // During a conversation the scene centres in front of its camera.
        if (area->m_pScene != nullptr && leader != nullptr)
            area->m_pScene->SetSceneFocus(dialog != 0 ? m_pInGameGui->GetDialogCameraPosition(1)
                                                      : leader->AsQVCObject()->m_vPosition);
        // A mini-game owns the input, and the tutorial box holds the camera
        // still. During playback the camera update takes the recorded turn
        // and mouse movement in place of live input.
        const bool tutorialShown = m_pInGameGui != nullptr && m_pGuiManager != nullptr &&
                                   m_pGuiManager->PanelExists(m_pInGameGui->m_pTutorialWindow);
        if (!tutorialShown && m_nInputClass != 1)
            UpdateCamera(frameTime);
        if (tutorialShown) {
            m_pModule->TurnCamera(0.0f, 0.0f);
            m_pModule->AcclTurnCamera(0.0f, 0.0f);
        }
        // The open transitions the player faces offer themselves anew.
        if (m_pInGameGui != nullptr)
            m_pInGameGui->ClearAreaTransition();
        if (m_pClientAIMaster != nullptr)
            m_pClientAIMaster->UpdateState();
        // The current room, with its reverb and ambience, follows the
        // navigate camera or the party's leader.
        COzmCamera* camera = m_pModule->Camera();
        if (m_cOptions.m_nCameraMode == QV_CAMERA_MODE_NAVIGATE && camera != nullptr)
            UpdateRoom(camera->GetPosition());
        else if (leader != nullptr)
            UpdateRoom(dialog != 0 ? m_pInGameGui->GetDialogCameraPosition(0)
                                   : leader->AsQVCObject()->m_vPosition);
    }

    // The passive target and the party's combat mode while the player
    // plays or looks around in a shown area.
    if (m_pModule != nullptr && m_pModule->m_pArea != nullptr && !m_bAreaNotReady &&
        (m_nInputClass == 0 || m_nInputClass == 4) && (m_pInGameGui == nullptr || (!m_pInGameGui->IsGlobalFading() && !m_pInGameGui->IsGlobalFadeObscuring()))) {
        DoPassiveSelection(frameTime);
        UpdateCombatMode();
    }
    UpdateHostileHilite(Seconds(m_pPauseTimer));

    // A pending status summary waits for a quarter second of short frames
    // of play in a shown area, with no conversation and no fade in the way.
    if (StatusSummaryMayShow(dialog)) {
        if (m_fStatusSummaryDelay == 0.0f) {
            m_fStatusSummaryDelay = kStatusSummaryDelay;
        } else {
            if (frameTime < kStatusSummaryDelay)
                m_fStatusSummaryDelay -= frameTime;
            if (m_fStatusSummaryDelay <= 0.0f) {
                m_fStatusSummaryDelay = 0.0f;
                m_pInGameGui->ShowStatusSummary();
            }
        }
    } else {
        m_fStatusSummaryDelay = 0.0f;
    }

    // The area-transition prompt follows the transition the player faces.
    if (m_pInGameGui != nullptr)
        m_pInGameGui->UpdateAreaTransitionGUI();
    // The GUI runs on the pause timer, so menus animate during a pause.
    if (m_pGuiManager != nullptr)
        m_pGuiManager->Update(frameTime);
    // The GUI's own scenes are drawn without the Psi Sight look.
    const unsigned char psiSight = g_PsiSight;
    g_PsiSight = 0;
    // What the GUI draws (its scenes, posted strings) moves on the pause
    // timer's time, so it goes on during a pause; the game's frame time
    // comes back after the draw.
    DeltaT = Seconds(m_pPauseTimer);
    if (m_fMouseShowDelay > 0.0f) {
        m_fMouseShowDelay -= DeltaT;
        if (m_fMouseShowDelay <= 0.0f)
            facade->ShowMouse(0);
    }
    // Over the scene the module's update rendered.
    if (m_pGuiManager != nullptr)
        m_pGuiManager->Draw(frameTime);
    // A HUD that is not shown has its menus made again.
    if (m_pInGameGui != nullptr && m_pGuiManager != nullptr && m_pInGameGui->m_pHud != nullptr &&
        !m_pGuiManager->PanelExists(m_pInGameGui->m_pHud))
        m_pInGameGui->RePopulateMainInterface();
    DeltaT = frameTime;
    g_PsiSight = psiSight;

    UpdateRumble(frameTime);

    // A lost game controller pauses play, except while a module move waits.
    if (m_pInGameGui != nullptr && (server == nullptr || !server->GetMoveToModulePending()))
        m_pInGameGui->UpdateControllerPauseState();

    if (m_nAttackMashTimer != 0) {
        const uint32_t ms = static_cast<uint32_t>(frameTime * 1000.0f);
        m_nAttackMashTimer = ms < m_nAttackMashTimer ? m_nAttackMashTimer - ms : 0;
    }

    if (g_pQelSound != nullptr)
        UpdateSoundEngine();
    FinishMenuMusicFade(0);

    if (m_bScreenshotPending) {
        CQelString name = m_sScreenshotName;
        char empty[1] = {0};
        OzmSnapshot(name.m_pText != nullptr ? name.m_pText : empty);
        m_bScreenshotPending = 0;
    }

    if (areaShown)
        m_bAreaNotReady = 0;

    // Auto-pause: a request delayed after an enemy sighting fires when its
    // second is over, unless combat has started.
    if (m_fPendingAutoPauseCountdown > 0.0f) {
        m_fPendingAutoPauseCountdown -= frameTime;
        if (m_fPendingAutoPauseCountdown <= 0.0f && !m_bCombatMode) {
            SetAutoPaused(1, 1);
            SetAutoPaused(1, m_nPendingAutoPauseReason);
            m_nPendingAutoPauseReason = kNoPendingReason;
        }
    } else if (m_fEnemyAutoPauseDelay > 0.0f) {
        m_fEnemyAutoPauseDelay -= frameTime;
    }
    if (m_fRepeatedReasonGuard > 0.0f)
        m_fRepeatedReasonGuard -= frameTime;

    // The player's pause toggles here, once a frame; a transition to
    // another area drops the request.
    if (GetTogglePauseAtEndOfFrame()) {
        if (!AreaTransitionPending()) {
            const int paused = server != nullptr ? server->GetPauseState(2) : 0;
            if (paused != m_nRequestedPauseState && m_pQVCMessage != nullptr)
                m_pQVCMessage->SendPlayerToServerInput_TogglePauseRequest();
            const int nowPaused = server != nullptr ? server->GetPauseState(2) : 0;
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetPaused(nowPaused, m_nPauseReason);
            // An automatic pause ends with the pause, whichever way it was
            // lifted (a closed box or screen as well as the pause key):
            // otherwise conversations would wait for it and no later
            // sighting could pause the game again.
            if (!nowPaused)
                m_nAutoPaused &= static_cast<uint8_t>(~1u);
        }
        m_nFrameFlags &= static_cast<uint8_t>(~kFrameTogglePause);
    }

    if (m_nPendingTutorialWindow != kNoPendingReason) {
        if (m_pInGameGui != nullptr)
            m_pInGameGui->ShowTutorialWindow(m_nPendingTutorialWindow, m_oidPendingTutorialFirst,
                                             m_oidPendingTutorialSecond, static_cast<int>(m_nPendingTutorialValue));
        m_nPendingTutorialWindow = kNoPendingReason;
        m_oidPendingTutorialFirst = kFrameNoObject;
        m_oidPendingTutorialSecond = kFrameNoObject;
        m_nPendingTutorialValue = 0;
    }
    return 0;
}
