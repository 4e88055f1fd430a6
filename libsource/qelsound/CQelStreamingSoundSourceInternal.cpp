/*
 * Plays one long sound through a stream handle and fits its level and pan to the listener. Play
 * builds the file names, opens a handle if it cannot reuse the present one, checks the priority
 * group's limit and then starts the stream or, for a loop, may park it on the engine's non-playing
 * list. SetVolume computes the base level m_fLevel, from which Update3DStream derives the level by
 * distance, direction and occlusion. The engine is held as a plain pointer and used in the
 * destructor, so it has to outlive the source.
 */
#include "CQelStreamingSoundSourceInternal.h"

#include <cmath>

#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CQelSoundInternal.h"
#include "PVXPaths.h"

CQelStreamingSoundSourceInternal::CQelStreamingSoundSourceInternal(CQelSoundInternal* engine, int dedicated)
    : m_hStream(nullptr),
      m_bDedicated(dedicated),
      m_bLooping(0),
      m_nPriorityGroup(2),
      m_pListPos(nullptr),
      m_nListState(kNoList),
      m_pEngine(engine),
      m_nFadeLength(0),
      m_nFadeStart(0),
      m_pFile(nullptr),
      m_nFileId(0),
      m_nPausedPosition(0),
      m_nResType(4),
      m_nVolume(127),
      m_fMaxVolumeDistance(0.0f),
      m_fMinVolumeDistance(0.0f),
      m_nGroupVolume(127),
      m_fLevel(-1.0f),
      m_b3D(0),
      m_bReverbEnabled(1),
      m_bReverbDirty(1),
      m_nOcclusionTime(0),
      m_fOcclusionFactor(0.0f),
      m_bMovieMusic(0),
      m_bPaused(0) {
    if (engine != nullptr) {
        m_nGroupVolume = engine->GetPriorityGroup(2)->m_nVolume;
    }
}

CQelStreamingSoundSourceInternal::~CQelStreamingSoundSourceInternal() {
    if (m_pEngine != nullptr) {
        // An engine list must not keep a pointer to a destroyed source, so the source leaves its
        // list first.
        if (m_nListState == kStreamingList) {
            m_pEngine->RemoveFromStreamingList(this);
        } else if (m_nListState == kNonPlayingStreamingLoopingList) {
            m_pEngine->RemoveFromNonPlayingStreamingLoopingList(this);
        }
    }
    CloseHandle();
    CloseFile();
}

int CQelStreamingSoundSourceInternal::Initialized() const {
    return m_pEngine != nullptr && m_pEngine->m_bInitialized;
}

void CQelStreamingSoundSourceInternal::CloseHandle() {
    // The two counters mirror InitializeSource: a dedicated stream changes only the total. The
    // stream is closed before the file it reads from.
    if (m_hStream != nullptr && Initialized()) {
        g_cQelSoundAPI.close_stream(m_hStream);
        ++g_totalStreamingHandlesAvailable;
        if (!m_bDedicated) {
            ++g_generalStreamingHandlesAvailable;
        }
    }
    m_hStream = nullptr;
    CloseFile();
}

uint32_t CQelStreamingSoundSourceInternal::Play(const CResRef& name, uint16_t type, int voice, int music) {
    // The name becomes a file name inside the stream folders.
    if (!IsSafePathComponent(name.GetResRefStr())) {
        // Returning before any Stop leaves a stream that is already playing undisturbed.
        return 0;
    }
    if (m_hStream == nullptr || m_cResRef != name) {
        BuildFileNames(name, type, voice, music);
        Stop(0);
        CloseHandle();
        InitializeSource();
    } else {
        Stop(0);
    }
    if (!Initialized() || m_hStream == nullptr) {
        return 0;
    }
    const CQelSoundAPI& api = g_cQelSoundAPI;
    SetVolume(m_nVolume, 1, m_pEngine->m_fCurrentAmbientScale);
    Update3DStream();
    // For the audio API a loop count of 0 means endless and 1 means a single pass.
    api.set_stream_loop_count(m_hStream, m_bLooping ? 0 : 1);
    m_nPausedPosition = 0;
    S32 total = 0;
    S32 current = 0;
    api.stream_ms_position(m_hStream, &total, &current);
    uint32_t length = total > 0 ? static_cast<uint32_t>(total) : 0;
    CQelSoundPriorityGroup* group = m_pEngine->GetPriorityGroup(m_nPriorityGroup);
    // In a full group that does not interrupt, a one-shot is refused with 0, while a loop is
    // parked with its handle open and still reports its length. Otherwise the engine is asked to
    // interrupt a playing stream and this one goes on.
    if (group->m_nPlayingCount >= group->m_nMaxPlaying) {
        if (group->m_nInterrupt == 0) {
            if (!m_bLooping) {
                return 0;
            }
            m_pEngine->AddToNonPlayingStreamingLoopingList(this);
            return length;
        }
        m_pEngine->InterruptPlayingStream(m_nPriorityGroup);
    }
    if (!m_bLooping || GetWithinRangeOfListener()) {
        if (!m_pEngine->AddToStreamingList(this)) {
            return 0;
        }
        api.start_stream(m_hStream);
        m_bPaused = 0;
        // A stream started during a pause is started and then paused at once, because Pause acts
        // only on a playing stream and Resume needs the position it saves.
        if (m_pEngine->m_bLostFocusPaused || (g_bSoundPaused && m_pEngine->GetPauseable(this))) {
            Pause();
        }
    } else {
        // Stop(1) gives the handle back while the loop is out of range. It has to precede the
        // parking, since Stop takes the source off whichever list it is on.
        Stop(1);
        m_pEngine->AddToNonPlayingStreamingLoopingList(this);
    }
    return length;
}

void CQelStreamingSoundSourceInternal::Stop(int close) {
    if (m_hStream != nullptr && Initialized()) {
        g_cQelSoundAPI.pause_stream(m_hStream, 1);
    }
    m_nFadeLength = 0;
    m_nFadeStart = 0;
    m_nPausedPosition = 0;
    m_bPaused = 0;
    if (m_pEngine != nullptr) {
        if (m_nListState == kStreamingList) {
            m_pEngine->RemoveFromStreamingList(this);
        } else if (m_nListState == kNonPlayingStreamingLoopingList) {
            m_pEngine->RemoveFromNonPlayingStreamingLoopingList(this);
        }
    }
    if (close) {
        CloseHandle();
    }
}

void CQelStreamingSoundSourceInternal::FadeAndStop(uint32_t ms) {
    if (IsPlaying()) {
        // Only the start time and length are noted here; this call changes no volume, and Stop
        // clears both.
        m_nFadeStart = m_pEngine->LowResolutionTimer();
        m_nFadeLength = ms;
    }
}

void CQelStreamingSoundSourceInternal::Pause() {
    if (m_cResRef == "evil_ending") {
        // The credits music plays on through pauses, except during the credits.
        if (g_pfnQelGetCreditSequenceInProgress == nullptr || g_pfnQelGetCreditSequenceInProgress() == 0) {
            return;
        }
    }
    if (IsPlaying()) {
        g_cQelSoundAPI.pause_stream(m_hStream, 1);
        // Read after the pause so that the position no longer moves; Resume hands the same value
        // back to set_stream_position.
        S32 position = g_cQelSoundAPI.stream_position(m_hStream);
        m_nPausedPosition = position > 0 ? static_cast<uint32_t>(position) : 0;
        m_bPaused = 1;
    }
}

void CQelStreamingSoundSourceInternal::Resume() {
    if (m_hStream == nullptr || !Initialized() || IsPlaying()) {
        return;
    }
    SetVolume(m_nVolume, 0, 1.0f);
    g_cQelSoundAPI.set_stream_loop_count(m_hStream, m_bLooping ? 0 : 1);
    g_cQelSoundAPI.set_stream_position(m_hStream, static_cast<S32>(m_nPausedPosition));
    g_cQelSoundAPI.pause_stream(m_hStream, 0);
    m_nPausedPosition = 0;
    m_bPaused = 0;
}

int CQelStreamingSoundSourceInternal::IsPlaying() {
    return Initialized() && m_hStream != nullptr && g_cQelSoundAPI.stream_status(m_hStream) == SMP_PLAYING;
}

int CQelStreamingSoundSourceInternal::IsDone() {
    return Initialized() && m_hStream != nullptr && g_cQelSoundAPI.stream_status(m_hStream) == SMP_DONE;
}

void CQelStreamingSoundSourceInternal::SetLooping(int flag) {
    m_bLooping = flag;
    if (IsPlaying()) {
        g_cQelSoundAPI.set_stream_loop_count(m_hStream, flag ? 0 : 1);
    }
}

void CQelStreamingSoundSourceInternal::SetPriorityGroup(uint8_t group) {
    m_nPriorityGroup = group;
    if (m_pEngine == nullptr) {
        return;
    }
    CQelSoundPriorityGroup* record = m_pEngine->GetPriorityGroup(group);
    // SetVolume reads m_nGroupVolume, so the new group's volume has to be in place first.
    m_nGroupVolume = record->m_nVolume;
    SetVolume(m_nVolume, 0, 1.0f);
    m_fMaxVolumeDistance = record->m_fMaxVolumeDistance;
    m_fMinVolumeDistance = record->m_fMinVolumeDistance;
}

void CQelStreamingSoundSourceInternal::SetReverbEnabled(int flag) {
    if (flag != m_bReverbEnabled) {
        m_bReverbEnabled = flag;
        m_bReverbDirty = 1;
    }
}

int CQelStreamingSoundSourceInternal::GetWithinRangeOfListener() {
    if (!m_b3D || m_pEngine == nullptr) {
        return 1;
    }
    Vector d = m_vPosition - m_pEngine->m_vListenerPosition;
    // Squares are compared to avoid a root. With m_fMinVolumeDistance 30 and an offset of (18, 24,
    // 0), 324 + 576 = 900 is not above 900, so the sound is in range.
    return dot(d, d) <= m_fMinVolumeDistance * m_fMinVolumeDistance;
}

void CQelStreamingSoundSourceInternal::SetVolume(uint8_t volume, int fromEngine, float scale) {
    // An engine call changes only the level in use and leaves the stream's own volume as set. The
    // store precedes the handle check, so a volume given before Play is kept.
    if (!fromEngine) {
        m_nVolume = volume;
    }
    if (!Initialized() || m_hStream == nullptr) {
        return;
    }
    int type = m_pEngine->GetSliderType(m_nPriorityGroup);
    if (m_nPriorityGroup != 4 && m_nPriorityGroup != 21) {
        scale = 1.0f;
    }
    int v = static_cast<int>(static_cast<float>(volume) * scale);
    float f = (static_cast<float>(m_nGroupVolume) / 127.0f) * m_pEngine->GetSliderVolume(type, fromEngine);
    if (type == 3 || m_nPriorityGroup == 4 || m_nPriorityGroup == 5) {
        f *= m_pEngine->m_fDuckingMultiplier;
    }
    // With volume 64, group volume 127, a slider value of 0.5 and no ducking, f is 0.5 and the
    // level is 64 * 0.5 / 127, about 0.25.
    float level = static_cast<float>(v) * f / 127.0f;
    g_cQelSoundAPI.set_sample_volume_levels(g_cQelSoundAPI.stream_sample(m_hStream), level, level);
    m_fLevel = level;
    Update3DStream();
}

namespace {

// Whether the sound lies to the listener's right, by the signs of the
// forward and direction vectors' y.
bool OnRightSide(const Vector& f, const Vector& d) {
    if (f.y > 0.0f) {
        return d.y > 0.0f ? d.x > f.x : f.x > -d.x;
    }
    return d.y < 0.0f ? f.x > d.x : -d.x > f.x;
}

}  // namespace

void CQelStreamingSoundSourceInternal::Update3DStream() {
    // m_fLevel is -1 until SetVolume has run on an open handle. Requiring the minimum-volume
    // distance to exceed the other keeps the divisor further down above zero.
    if (m_vPosition == Vector() || !m_b3D || !(m_fLevel > 0.0f) || !(m_fMinVolumeDistance > 0.0f) ||
        !(m_fMinVolumeDistance > m_fMaxVolumeDistance) || !Initialized() || m_hStream == nullptr) {
        return;
    }
    const CQelSoundAPI& api = g_cQelSoundAPI;
    HSAMPLE sample = api.stream_sample(m_hStream);
    int mode = m_pEngine->GetSoundMode();
    if (mode == CQelSound::CQELSOUND_MODE_PAUSE_ALL ||
        mode == CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC) {
        api.set_sample_volume_levels(sample, 0.0f, 0.0f);
        return;
    }
    const Vector& listener = m_pEngine->m_vListenerPosition;
    float distance = magnitude(m_vPosition - listener);
    float level = m_fLevel;
    // The level falls linearly between the two distances: with 10 and 30, a sound at 20 keeps (30
    // - 20) / (30 - 10), half its level.
    if (distance > m_fMaxVolumeDistance) {
        level = distance > m_fMinVolumeDistance ? 0.0f
                                                : level * (m_fMinVolumeDistance - distance) /
                                                      (m_fMinVolumeDistance - m_fMaxVolumeDistance);
    }
    Vector d = normalize(m_vPosition - listener);
    Vector f = normalize(m_pEngine->m_vListenerForward);
    float facing = f.x * d.x + f.y * d.y;
    // A sound straight ahead gives facing 1 and pan 0.5 whichever side is chosen. One directly to
    // the right gives facing 0 and pan 1, then limited to 0.95.
    float pan = OnRightSide(f, d) ? 1.0f - std::fabs(facing) / 2.0f : std::fabs(facing) / 2.0f;
    pan = pan < 0.05f ? 0.05f : (pan > 0.95f ? 0.95f : pan);
    if (facing < 0.0f) {
        level *= 1.0f + facing / 8.0f;
    }
    level *= 1.0f - m_fOcclusionFactor;
    if (level != 0.0f) {
        // The power lifts quiet levels: 0.25 becomes about 0.44.
        level = std::pow(level, 0.6f);
        level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    }
    api.set_sample_volume_pan(sample, level, pan);
    // Reverb is sent only after a change; the flag stays set as long as an earlier return skips
    // this step.
    if (m_bReverbDirty) {
        float wet = m_bReverbEnabled && m_pEngine->m_bStreamingEnvironmentEffects
                        ? m_pEngine->m_fStreamingWetLevel
                        : 0.0f;
        api.set_sample_reverb_levels(sample, 1.0f, wet);
        m_bReverbDirty = 0;
    }
}
