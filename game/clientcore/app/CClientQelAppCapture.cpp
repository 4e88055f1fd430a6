// Event capture and playback: a debugging aid that writes what the client
// receives and does into a text file, and replays such a file in place of
// live input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CNetLayer.h"
#include "COzmCamera.h"
#include "CPlayBackEventNode.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVSObject.h"
#include "CGuiInGame.h"
#include "CQelBase.h"
#include "CQelBaseResTypes.h"
#include "CQelFile.h"
#include "CQelIni.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

namespace {
// The snapshot rate playback fixes the world timer at, and the one that
// means no fixed rate when playback ends.
const int kPlayBackSnapshotRate = 30;
// A recorded player position further than this from where the player
// stands is a placement (a load, a transition), not a step of the walk.
const float kMaxReplayedStep = 2.0f;
// Below this the player stood still.
const float kMinReplayedStep = 0.0001f;
// A frame of the playback rate, rounded up, in milliseconds.
const int kPlayBackFrameMs = 1000 / kPlayBackSnapshotRate + 1;
// A snapshot of the playback rate, in microseconds.
const uint64_t kPlayBackFrameUs = 1000000 / kPlayBackSnapshotRate;
}  // namespace

const char* const CClientQelAppInternal::kCaptureFileName = "LOGS:qvccapture.txt";

int CClientQelAppInternal::CaptureTime() {
    return m_pWorldTimer != nullptr ? static_cast<int>(m_pWorldTimer->GetSnapshotTime() / 1000) : 0;
}

int CClientQelAppInternal::StartEventCapture() {
    StopEventCapture();
    auto* file = new CQelFile(CQelString(kCaptureFileName), kQelResTypeUnknown, CQelString("wb"));
    if (!file->FileOpened()) {
        delete file;
        return 0;
    }
    m_pCaptureFile = file;
    m_bCaptureEvents = 1;
    return 1;
}

void CClientQelAppInternal::StopEventCapture() {
    m_bCaptureEvents = 0;
    if (m_pCaptureFile == nullptr)
        return;
    m_pCaptureFile->Close();
    delete m_pCaptureFile;
    m_pCaptureFile = nullptr;
}

int CClientQelAppInternal::GetEventPlayBackAllowed() {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return 0;
    CQelString value;
    if (!g_pQelBase->m_pcIni->ReadIniEntry(value, CClientOptions::kSettingsFile, "Game Options",
                                           "EnableEventPlayBack"))
        return 0;
    return std::strtol(value.CStr(), nullptr, 10) == 1 ? 1 : 0;
}

int CClientQelAppInternal::StartEventPlayBack() {
    if (!GetEventPlayBackAllowed() || m_pWorldTimer == nullptr)
        return 0;
    CQelLinkedList<CPlayBackEventNode> read;
    if (!ReadCaptureEventFile(CQelString(kCaptureFileName), read))
        return 0;
    ClearPlayBackEventList(m_lPlayBackEvents);
    ClearPlayBackEventList(m_lPlayBackChoiceSeeds);
    // The fixed rate starts the world timer from 0, so the recorded times
    // count from the first node: the session replays from its first event
    // on, one recorded frame per 1/30 s of world time.
    const int64_t first = read.GetHeadPos() != nullptr ? read.GetAtPos(read.GetHeadPos())->m_nTime : 0;
    while (read.GetHeadPos() != nullptr) {
        CPlayBackEventNode* node = read.RemoveHead();
        // The choices' seeds go with the choices, not with the time.
        if (node->m_cKind == 'D') {
            m_lPlayBackChoiceSeeds.AddTail(node);
            continue;
        }
        node->m_nTime = static_cast<int32_t>(std::min<int64_t>(node->m_nTime - first, INT32_MAX));
        m_lPlayBackEvents.AddTail(node);
    }
    m_bPlayBackFramed = 0;
    for (CQelLinkedListNode* pos = m_lPlayBackEvents.GetHeadPos(); pos != nullptr && !m_bPlayBackFramed;
         pos = pos->m_pNext)
        m_bPlayBackFramed = m_lPlayBackEvents.GetAtPos(pos)->m_cKind == 'F';
    m_pWorldTimer->SetFixedSnapshotRate(1, kPlayBackSnapshotRate);
    m_bReplayedPosition = 0;
    m_bCaptureEventPlayBack = 1;
    return 1;
}

int CClientQelAppInternal::PlayBackDueTime() {
    const int now = CaptureTime();
    CQelLinkedListNode* pos = m_lPlayBackEvents.GetHeadPos();
    if (pos == nullptr)
        return now;
    // A node stamped with the current time waits for the next frame. While
    // the world time stands still (a pause) it would wait for ever: the
    // input given during a pause is all stamped with the time the pause
    // began, which a replay reaching the pause some frames apart never
    // passes. So a paused frame replays the next recorded time's nodes
    // (one recorded frame of them: see PlayBackInputEvents).
    const int head = m_lPlayBackEvents.GetAtPos(pos)->m_nTime;
    if (m_pWorldTimer != nullptr && m_pWorldTimer->m_bPaused && head >= now)
        return head + 1;
    return now;
}

// The recorded frames are not all a fixed frame long: a snapshot reads the
// clock, and the clock runs on through a pause (the snapshot a pause's end
// takes counts all of it) and through a slow frame. The fixed rate makes
// every snapshot one frame long: without following the recorded times the
// replay would wait for them frame by frame, running the game for frames
// the recording never had. The time moves on by whole frames, so that the
// frames after keep their place against the recorded times.
int CClientQelAppInternal::NextRecordedTime(int& time) {
    CQelLinkedListNode* pos = m_lPlayBackEvents.GetHeadPos();
    if (pos == nullptr)
        return 0;
    time = m_lPlayBackEvents.GetAtPos(pos)->m_nTime;
    for (; m_bPlayBackFramed && pos != nullptr; pos = pos->m_pNext) {
        if (m_lPlayBackEvents.GetAtPos(pos)->m_cKind == 'F') {
            time = m_lPlayBackEvents.GetAtPos(pos)->m_nTime;
            break;
        }
    }
    return 1;
}

const CPlayBackEventNode* CClientQelAppInternal::NextRecordedFrame() {
    for (CQelLinkedListNode* pos = m_lPlayBackEvents.GetHeadPos(); m_bPlayBackFramed && pos != nullptr;
         pos = pos->m_pNext) {
        if (m_lPlayBackEvents.GetAtPos(pos)->m_cKind == 'F')
            return m_lPlayBackEvents.GetAtPos(pos);
    }
    return nullptr;
}

// A frame line with its time to the microsecond is followed to that time,
// so that the frame's step is the recorded frame's: the countdowns the
// frames run down (the auto-pause's) then end in the frame they ended in.
// The time never goes back past the last snapshot.
int CClientQelAppInternal::FollowRecordedFrameTime(int frameAhead) {
    const CPlayBackEventNode* frame = NextRecordedFrame();
    if (frame == nullptr || !frame->m_bTimeUs)
        return 0;
    uint64_t at = frame->m_nTime > 0 ? static_cast<uint64_t>(frame->m_nTime) * 1000 + frame->m_nTimeUs : 0;
    if (frameAhead)
        at = at > kPlayBackFrameUs ? at - kPlayBackFrameUs : 0;
    const uint64_t earliest = frameAhead ? m_pWorldTimer->m_nSnapshotTime : m_pWorldTimer->m_nPrevSnapshotTime;
    m_pWorldTimer->m_nSnapshotTime = std::max(at, earliest);
    return 1;
}

void CClientQelAppInternal::FollowRecordedPauseTime(const CPlayBackEventNode& frame) {
    if (!frame.m_bPauseOffset || m_pPauseTimer == nullptr || m_pWorldTimer == nullptr)
        return;
    const int64_t at = static_cast<int64_t>(m_pWorldTimer->GetSnapshotTime()) + frame.m_nPauseOffsetUs;
    CWorldTimer* pause = m_pPauseTimer;
    pause->m_nSnapshotTime = at > 0 ? static_cast<uint64_t>(at) : 0;
    // The frame's step is never negative.
    pause->m_nPrevSnapshotTime = std::min(pause->m_nPrevSnapshotTime, pause->m_nSnapshotTime);
}

void CClientQelAppInternal::FollowRecordedTime(int frameAhead) {
    int time = 0;
    if (!m_bCaptureEventPlayBack || m_pWorldTimer == nullptr || FollowRecordedFrameTime(frameAhead) ||
        !NextRecordedTime(time))
        return;
    // A node is due once the time in milliseconds has passed its stamp.
    // Ahead of a frame's snapshot, it is due once the frame takes it.
    uint64_t due = (static_cast<uint64_t>(time) + 1) * 1000;
    if (frameAhead)
        due = due > kPlayBackFrameUs ? due - kPlayBackFrameUs : 0;
    const uint64_t now = m_pWorldTimer->m_nSnapshotTime;
    if (now >= due)
        return;
    m_pWorldTimer->m_nSnapshotTime += (due - now + kPlayBackFrameUs - 1) / kPlayBackFrameUs * kPlayBackFrameUs;
}

void CClientQelAppInternal::PlayBackReceivedFrames() {
    // A framed list's received frames are due in the frame opened.
    const int until = PlayBackDueTime();
    for (CQelLinkedListNode* pos; (pos = m_lPlayBackEvents.GetHeadPos()) != nullptr;) {
        CPlayBackEventNode* node = m_lPlayBackEvents.GetAtPos(pos);
        if (node->m_cKind != 'M' || (!m_bPlayBackFramed && node->m_nTime >= until))
            break;
        node = m_lPlayBackEvents.RemoveHead();
        HandleMessage(node->m_nPlayerId, node->m_pFrame, node->m_nFrameLength, node->m_nNetLayerFlag);
        delete node;
    }
}

void CClientQelAppInternal::PlayBackNode(const CPlayBackEventNode& node, int hudShown, int rotating) {
    const CClientShellServices& shell = g_cClientShellServices;
    switch (node.m_cKind) {
        case 'K':
            if (shell.HandleWMKeyDownMessage != nullptr)
                shell.HandleWMKeyDownMessage(node.m_nKey);
            break;
        case 'C':
            if (shell.HandleWMCharMessage != nullptr)
                shell.HandleWMCharMessage(node.m_nKey);
            break;
        case 'L':
            if (m_pNetLayer != nullptr)
                m_pNetLayer->SetUpPlayBackConnection();
            break;
        case 'M':
            HandleMessage(node.m_nPlayerId, node.m_pFrame, node.m_nFrameLength, node.m_nNetLayerFlag);
            break;
        case 'I':
            // As the frame's input step dispatches a live event.
            DispatchInputEvent(node.m_nEventId, node.m_nEventValue, hudShown, rotating);
            break;
        case 'Z':
            HandleInputEvent(node.m_nEventId, node.m_nEventValue);
            break;
        case 'V':
            if (COzmCamera* camera = m_pModule != nullptr ? m_pModule->Camera() : nullptr) {
                char text[96];
                std::snprintf(text, sizeof(text), "dist %f", static_cast<double>(node.m_fValues[0]));
                camera->BehaviorMessage(text);
                std::snprintf(text, sizeof(text), "pitch %f", static_cast<double>(node.m_fValues[1]));
                camera->BehaviorMessage(text);
                std::snprintf(text, sizeof(text), "yaw %f", static_cast<double>(node.m_fValues[2]));
                camera->BehaviorMessage(text);
            }
            break;
        case 'X':
            ReplayPlayerPosition(Vector(node.m_fValues[0], node.m_fValues[1], node.m_fValues[2]));
            break;
        case 'R':
            SeedRandom(node.m_nSeed);
            break;
        case 'S':
            // For the server's frame that follows.
            std::copy(node.m_nServerSteps, node.m_nServerSteps + 3, m_nPendingServerSteps);
            m_bServerStepsPending = 1;
            break;
        case 'O':
            ReplayPlayerFacing(Vector(node.m_fValues[0], node.m_fValues[1], node.m_fValues[2]));
            break;
        case 'T':
            // For this frame's camera update.
            std::copy(node.m_fValues, node.m_fValues + 3, m_fReplayedCameraInput);
            break;
        case 'Y': {
            CQVCObject* object = ClientObjectOf(m_pGameObjectArray, node.m_oidObject);
            if (CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr) {
                const Vector position(node.m_fValues[0], node.m_fValues[1], node.m_fValues[2]);
                creature->SetPosition(position);
                creature->m_vDesiredPosition = position;
            }
            break;
        }
        default:
            break;
    }
}

void CClientQelAppInternal::PlayBackInputEvents() {
    if (m_lPlayBackEvents.GetHeadPos() == nullptr) {
        m_bCaptureEventPlayBack = 0;
        ClearPlayBackEventList(m_lPlayBackChoiceSeeds);
        if (m_pWorldTimer != nullptr)
            m_pWorldTimer->SetFixedSnapshotRate(0, kPlayBackSnapshotRate);
        return;
    }
    const int hudShown = m_pInGameGui != nullptr && m_pInGameGui->GetQVGuiStatus() == 1;
    const int rotating = IsRotating(0);
    if (m_bPlayBackFramed) {
        // The frame opened replays whole.
        PlayBackUntilFrameStart(hudShown, rotating);
        UpdateMouseOver(IsRotating(0));
        return;
    }
    const int now = CaptureTime();
    const int paused = m_pWorldTimer != nullptr && m_pWorldTimer->m_bPaused;
    const int until = PlayBackDueTime();
    // Each recorded frame with a player ends with its position line (the
    // input step writes it last). As every frame of a pause is stamped
    // alike, a frame replays no more than one recorded frame: what was
    // given over many paused frames comes over as many. A replay that fell
    // two frames behind the running world time catches up.
    // The "O" line of the player's facing follows the input step's "X"
    // line, and the camera update writes its "T" line after them: they
    // still belong to the frame the "X" line ended.
    bool frameEnded = false;
    int frameTime = 0;
    for (CQelLinkedListNode* pos; (pos = m_lPlayBackEvents.GetHeadPos()) != nullptr;) {
        const CPlayBackEventNode* head = m_lPlayBackEvents.GetAtPos(pos);
        const int time = head->m_nTime;
        const bool sameFrame = (head->m_cKind == 'T' || head->m_cKind == 'O') && time == frameTime;
        if (time >= until || (frameEnded && !sameFrame && (paused || time + kPlayBackFrameMs >= now)))
            break;
        CPlayBackEventNode* node = m_lPlayBackEvents.RemoveHead();
        if (node->m_cKind == 'X') {
            frameEnded = true;
            frameTime = time;
        } else if (node->m_cKind != 'T' && node->m_cKind != 'O') {
            frameEnded = false;
        }
        PlayBackNode(*node, hudShown, rotating);
        delete node;
    }
    // As after the live events of a frame.
    UpdateMouseOver(IsRotating(0));
}

void CClientQelAppInternal::PlayBackUntilFrameStart(int hudShown, int rotating) {
    for (CQelLinkedListNode* pos; (pos = m_lPlayBackEvents.GetHeadPos()) != nullptr;) {
        if (m_bPlayBackFramed && m_lPlayBackEvents.GetAtPos(pos)->m_cKind == 'F')
            break;
        CPlayBackEventNode* node = m_lPlayBackEvents.RemoveHead();
        PlayBackNode(*node, hudShown, rotating);
        delete node;
    }
}

void CClientQelAppInternal::StartRecordedFrame(int loading) {
    if (m_bCaptureEvents && m_pCaptureFile != nullptr) {
        const uint64_t time = m_pWorldTimer != nullptr ? m_pWorldTimer->GetSnapshotTime() : 0;
        // The pause timer's distance from the world timer, when it fits.
        char pauseOffset[16] = "";
        const int64_t offset = m_pPauseTimer != nullptr ? static_cast<int64_t>(m_pPauseTimer->GetSnapshotTime()) -
                                                              static_cast<int64_t>(time)
                                                        : INT64_MAX;
        if (offset >= INT32_MIN && offset <= INT32_MAX)
            std::snprintf(pauseOffset, sizeof(pauseOffset), " %d", static_cast<int>(offset));
        char line[64];
        std::snprintf(line, sizeof(line), "%d %c %d %u%s\n", CaptureTime(), 'F', loading ? 1 : 0,
                      static_cast<unsigned>(time % 1000), pauseOffset);
        m_pCaptureFile->Write(CQelString(line));
    }
    if (!m_bCaptureEventPlayBack || !m_bPlayBackFramed)
        return;
    const int hudShown = m_pInGameGui != nullptr && m_pInGameGui->GetQVGuiStatus() == 1;
    const int rotating = IsRotating(0);
    // What the frames opened before left goes first.
    PlayBackUntilFrameStart(hudShown, rotating);
    for (CQelLinkedListNode* pos; (pos = m_lPlayBackEvents.GetHeadPos()) != nullptr;) {
        const int recordedLoading = m_lPlayBackEvents.GetAtPos(pos)->m_bLoadFrame;
        // The frames after the recorded load's end wait for the live one.
        if (loading && !recordedLoading)
            return;
        if (m_nPauseLevels == 0)
            FollowRecordedTime(0);
        CPlayBackEventNode* taken = m_lPlayBackEvents.RemoveHead();
        FollowRecordedPauseTime(*taken);
        delete taken;
        // A live load that ended first takes the rest of the recorded one.
        if (loading || !recordedLoading)
            return;
        PlayBackUntilFrameStart(hudShown, rotating);
    }
}

CClientQelAppInternal::ServerTimers CClientQelAppInternal::ServerTimersOf(CServerQelApp* server) {
    ServerTimers timers;
    if (server != nullptr) {
        timers.m_pTimers[0] = server->GetWorldTimer();
        timers.m_pTimers[1] = server->GetTimestopTimer();
        timers.m_pTimers[2] = server->GetPauseTimer();
    }
    return timers;
}

void CClientQelAppInternal::StartServerFrame(const ServerTimers& server) {
    // A captured session and its replay run the server's AI pass without
    // its wall-clock limits, so that both update alike.
    CServerAIMaster::SetTimeBudgets(m_bCaptureEvents || m_bCaptureEventPlayBack ? 0 : 1);
    for (int i = 0; i < 3; ++i)
        m_nServerStepsBefore[i] = server.m_pTimers[i] != nullptr ? server.m_pTimers[i]->GetStepsTaken() : 0;
    if (m_bCaptureEventPlayBack && m_bPlayBackFramed)
        TakeOpenedServerSteps();
    if (!m_bServerStepsPending)
        return;
    m_bServerStepsPending = 0;
    for (int i = 0; i < 3; ++i) {
        if (server.m_pTimers[i] != nullptr)
            server.m_pTimers[i]->SetNextSnapshotStep(m_nPendingServerSteps[i]);
    }
}

// A frame that waits on a module load replays its nodes in the frame
// after: its "S" node is then still there, ahead of the next "F" node.
void CClientQelAppInternal::TakeOpenedServerSteps() {
    for (CQelLinkedListNode* pos = m_lPlayBackEvents.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        const char kind = m_lPlayBackEvents.GetAtPos(pos)->m_cKind;
        if (kind == 'F')
            return;
        if (kind == 'S') {
            CPlayBackEventNode* node = m_lPlayBackEvents.Remove(pos);
            PlayBackNode(*node, 0, 0);
            delete node;
            return;
        }
    }
}

void CClientQelAppInternal::EndServerFrame(const ServerTimers& server) {
    uint32_t steps[3] = {0, 0, 0};
    int allThere = 1;
    for (int i = 0; i < 3; ++i) {
        CWorldTimer* timer = server.m_pTimers[i];
        if (timer == nullptr) {
            allThere = 0;
            continue;
        }
        timer->ClearNextSnapshotStep();
        steps[i] = static_cast<uint32_t>(
            std::min<uint64_t>(timer->GetStepsTaken() - m_nServerStepsBefore[i], UINT32_MAX));
    }
    if (!m_bCaptureEvents || m_pCaptureFile == nullptr || !allThere)
        return;
    char line[64];
    std::snprintf(line, sizeof(line), "%d %c %u %u %u\n", CaptureTime(), 'S', steps[0], steps[1], steps[2]);
    m_pCaptureFile->Write(CQelString(line));
}

void CClientQelAppInternal::CapturePlayerPosition() {
    CQVCCreature* player = m_pCaptureFile != nullptr ? GetPlayerCreature() : nullptr;
    if (player == nullptr)
        return;
    char line[192];
    std::snprintf(line, sizeof(line), "%d %c %f %f %f\n", CaptureTime(), 'X',
                  static_cast<double>(player->m_vPosition.x), static_cast<double>(player->m_vPosition.y),
                  static_cast<double>(player->m_vPosition.z));
    m_pCaptureFile->Write(CQelString(line));
    // Where the player faces is not always the way it went (a walk
    // pressed against a wall goes back and forth).
    if (!m_bCaptureEvents)
        return;
    std::snprintf(line, sizeof(line), "%d %c %f %f %f\n", CaptureTime(), 'O',
                  static_cast<double>(player->m_vOrientation.x), static_cast<double>(player->m_vOrientation.y),
                  static_cast<double>(player->m_vOrientation.z));
    m_pCaptureFile->Write(CQelString(line));
}

void CClientQelAppInternal::ReplayPlayerFacing(const Vector& facing) {
    CQVCCreature* player = GetPlayerCreature();
    const float length = std::sqrt(dot(facing, facing));
    if (player == nullptr || player->GetEndWayPoint() != nullptr || !(length > kMinReplayedStep))
        return;
    const Vector unit = facing * (1.0f / length);
    player->SetOrientation(unit);
    if (CQVSObject* server = player->GetServerObject())
        server->SetOrientation(unit);
}

// Movement keys are read as held state, which no input line records; the
// positions the walk reached are recorded instead. Each step the recorded
// player took is taken as the walk takes it: facing along it, through the
// walkmesh test and on to the server, so triggers and the server's player
// follow. Where the recorded player stood still nothing is taken: the
// replayed player, a little off the recorded place, would otherwise be
// turned along the short way back to it each frame, away from where the
// game turned it. A player walking a path of its own (a click, an action)
// is left to the replayed input.
void CClientQelAppInternal::ReplayPlayerPosition(const Vector& at) {
    const Vector last = m_vLastReplayedPosition;
    const int hadLast = m_bReplayedPosition;
    m_vLastReplayedPosition = at;
    m_bReplayedPosition = 1;
    CQVCCreature* player = GetPlayerCreature();
    if (player == nullptr || player->GetEndWayPoint() != nullptr || !hadLast)
        return;
    Vector walked = at - last;
    walked.z = 0.0f;
    const float length = std::sqrt(dot(walked, walked));
    if (!(length > kMinReplayedStep) || length > kMaxReplayedStep)
        return;
    Vector step = at - player->m_vPosition;
    step.z = 0.0f;
    if (std::sqrt(dot(step, step)) > kMaxReplayedStep)
        return;
    player->SetOrientation(walked * (1.0f / length));
    player->SetPrecalculatedPosition(at);
}

void CClientQelAppInternal::SeedRandom(uint32_t seed) {
    srand_wincompatible(seed);
    std::srand(seed);
}

// The game's random draws are not recorded, only where they start from: a
// seed drawn afresh each frame, so a replayed frame draws as the recorded
// one did even where an earlier frame drew differently.
void CClientQelAppInternal::CaptureRandomSeed() {
    if (!m_bCaptureEvents || m_pCaptureFile == nullptr)
        return;
    CaptureFreshSeed('R');
}

void CClientQelAppInternal::CaptureFreshSeed(char kind) {
    const uint32_t seed = (static_cast<uint32_t>(rand_wincompatible()) << 16) ^ static_cast<uint32_t>(std::rand());
    SeedRandom(seed);
    char line[64];
    std::snprintf(line, sizeof(line), "%d %c %u\n", CaptureTime(), kind, seed);
    m_pCaptureFile->Write(CQelString(line));
}

// A choice's seed, unlike a frame's, is not tied to a time: a replay whose
// frames came otherwise than the recorded ones (a slower machine's) may
// make the choice a frame apart, or after other draws in its frame, and
// would then draw other cards.
void CClientQelAppInternal::SeedRecordedChoice() {
    if (m_bCaptureEventPlayBack) {
        if (m_lPlayBackChoiceSeeds.GetHeadPos() == nullptr)
            return;
        CPlayBackEventNode* node = m_lPlayBackChoiceSeeds.RemoveHead();
        SeedRandom(node->m_nSeed);
        delete node;
        return;
    }
    if (!m_bCaptureEvents || m_pCaptureFile == nullptr)
        return;
    CaptureFreshSeed('D');
}

void CClientQelAppInternal::CaptureCameraInput(float turn, float dx, float dy) {
    if (!m_bCaptureEvents || m_pCaptureFile == nullptr || (turn == 0.0f && dx == 0.0f && dy == 0.0f))
        return;
    char line[192];
    std::snprintf(line, sizeof(line), "%d %c %f %f %f\n", CaptureTime(), 'T', static_cast<double>(turn),
                  static_cast<double>(dx), static_cast<double>(dy));
    m_pCaptureFile->Write(CQelString(line));
}

void CClientQelAppInternal::CaptureCameraMove() {
    COzmCamera* camera = m_pModule != nullptr ? m_pModule->Camera() : nullptr;
    if (!m_bCaptureEvents || m_pCaptureFile == nullptr || camera == nullptr)
        return;
    char line[192];
    std::snprintf(line, sizeof(line), "%d %c %f %f %f\n", CaptureTime(), 'V', static_cast<double>(camera->GetDist()),
                  static_cast<double>(camera->GetPitch()), static_cast<double>(camera->GetYaw()));
    m_pCaptureFile->Write(CQelString(line));
}
