/*
 * Runs one sound from request to release. Play learns the format, checks range and priority group,
 * takes a voice from the engine, holds the wave data and joins the playing list; ShutDownSource
 * undoes this in a fixed order. A source that gets no voice either waits on the engine's looping
 * list or is marked for its caller to delete. The list state, the voice pointers and the demand
 * flag must agree with each other, because the setters and the engine's per-frame update decide by
 * them.
 */
#include "CQelSoundSourceInternal.h"

#include <cmath>

#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CQelSoundInternal.h"
#include "WinRuntimeExtras.h"

// The minimum-volume distance is the outer one, used as the audible range, so its default of 20
// lies above the maximum-volume distance of 10.
CQelSoundSourceInternal::CQelSoundSourceInternal(CQelSoundInternal* engine)
    : m_b3D(0),
      m_bLooping(0),
      m_bEngineOwned(0),
      m_bDeleteMark(0),
      m_bDemanded(0),
      m_nListState(kNoList),
      m_nPriorityGroup(23),
      m_p2DVoice(nullptr),
      m_p3DVoice(nullptr),
      m_pListPos(nullptr),
      m_pEngine(engine),
      m_nBaseRate(0),
      m_nFixedVarianceRate(0),
      m_nPitchVariedRate(0),
      m_nLength(0),
      m_nDelay(0),
      m_nDelayStart(0),
      m_fFixedVariance(0.0f),
      m_fMinVolumeDistance(20.0f),
      m_fMaxVolumeDistance(10.0f),
      m_fPitchVariance(0.0f),
      m_nGroupVolume(127),
      m_nVolume(127),
      m_nRestartPosition(0),
      m_nOcclusionTime(0),
      m_fOcclusionFactor(0.0f),
      m_bPaused(0),
      m_pFinishedPos(nullptr) {
    if (engine != nullptr) {
        m_nGroupVolume = engine->GetPriorityGroup(23)->m_nVolume;
    }
}

CQelSoundSourceInternal::~CQelSoundSourceInternal() {
    ShutDownSource();
}

int CQelSoundSourceInternal::Initialized() const {
    return m_pEngine != nullptr && m_pEngine->m_bInitialized;
}

int CQelSoundSourceInternal::Demand() {
    if (m_pRes == nullptr) {
        return 0;
    }
    // One source holds at most one demand, so a single Release balances it. If the resource no
    // longer counts any, the flag is stale and the data is demanded again.
    if (m_bDemanded && m_pRes->GetDemands() != 0) {
        return 1;
    }
    m_bDemanded = m_pRes->Demand() != nullptr ? 1 : 0;
    return m_bDemanded;
}

void CQelSoundSourceInternal::ReleaseDemand() {
    if (m_bDemanded && m_pRes != nullptr) {
        m_pRes->Release();
    }
    m_bDemanded = 0;
}

HSAMPLE CQelSoundSourceInternal::GetVoiceSample() const {
    if (m_p3DVoice != nullptr && m_p3DVoice->m_hSample != nullptr) {
        return m_p3DVoice->m_hSample;
    }
    if (m_p2DVoice != nullptr && m_p2DVoice->m_hSample != nullptr) {
        return m_p2DVoice->m_hSample;
    }
    return nullptr;
}

uint32_t CQelSoundSourceInternal::GetPlaybackRate() const {
    // Each variance setter zeroes the other value, so at most one of the two applies.
    if (m_fPitchVariance != 0.0f) {
        return m_nPitchVariedRate;
    }
    if (m_fFixedVariance != 0.0f) {
        return m_nFixedVarianceRate;
    }
    return m_nBaseRate;
}

// Reads the wave format once the data is held: the length, the base rate
// and the rates derived from the variances. 0 when a 3D source has more than
// one channel.
uint32_t CQelSoundSourceInternal::ReadFormat() {
    AILSOUNDINFO info{};
    CResWave* wave = GetWave();
    if (g_cQelSoundAPI.WAV_info(wave->GetData(), &info, wave->GetDataSize()) == 0) {
        // An unreadable header counts as all zeros, giving a length and rate of 0.
        info = AILSOUNDINFO{};
    }
    // In floats: bits × rate and data length × 1000 overflow 32 bits, and a
    // broken header may give a rate, bit size or channel count of 0.
    m_nLength = 0;
    if (info.bits > 0 && info.rate > 0 && info.channels > 0) {
        // For 88200 bytes, 2 channels, 16 bits and a rate of 22050, each channel has 44100 bytes,
        // which gives 1000 ms.
        double bytesPerChannel = static_cast<double>(info.data_len / static_cast<uint32_t>(info.channels));
        double ms = (8.0 / (static_cast<double>(info.bits) * info.rate)) * (bytesPerChannel * 1000.0);
        // Converting a double too large for the type is undefined, so the length is capped first.
        m_nLength = ms < 4294967295.0 ? static_cast<uint32_t>(ms) : 0xFFFFFFFFu;
    }
    if (m_b3D && info.channels > 1) {
        return 0;
    }
    m_nBaseRate = info.rate;
    // CalculatePitchVarianceFrequency adds to or takes from this value, so it is set to the file's
    // rate first.
    m_nPitchVariedRate = info.rate;
    if (m_fPitchVariance != 0.0f) {
        CalculatePitchVarianceFrequency();
    }
    if (m_fFixedVariance != 0.0f) {
        m_nFixedVarianceRate = static_cast<uint32_t>(m_fFixedVariance * static_cast<float>(m_nBaseRate));
    }
    return 1;
}

// The end of a Play that found no voice, no room or no range.
uint32_t CQelSoundSourceInternal::EndWithoutVoice() {
    // A sound that waits or is dropped does not keep its data loaded.
    ReleaseDemand();
    if (m_bLooping) {
        // A source retried from the waiting list is still on it and must not be added twice.
        if (m_nListState == kNoList) {
            m_pEngine->AddToNonPlayingLoopingList(this);
        }
        return m_nLength;
    }
    if (m_bEngineOwned) {
        // The source does not delete itself, since Play is still running on it; the caller checks
        // the mark afterwards.
        m_bDeleteMark = 1;
    }
    return m_nLength;
}

uint32_t CQelSoundSourceInternal::Play(int noInterrupt, int keepPosition) {
    m_bDeleteMark = 0;
    m_nDelay = 0;
    m_nDelayStart = 0;
    if (!keepPosition) {
        m_nRestartPosition = 0;
    }
    if (!Initialized()) {
        m_bDeleteMark = m_bEngineOwned;
        return m_nLength;
    }
    const CQelSoundAPI& api = g_cQelSoundAPI;
    // A source that already has a voice starts again on it, skipping the range and group checks. A
    // loop count of 0 repeats without end, 1 plays once.
    if (HSAMPLE sample = GetVoiceSample()) {
        api.stop_sample(sample);
        api.set_sample_loop_count(sample, m_bLooping ? 0 : 1);
        api.set_sample_position(sample, 0);
        api.resume_sample(sample);
        m_bPaused = 0;
        return m_nLength;
    }
    // With the length known, the data is not demanded until a voice is found, so a retry out of
    // range loads nothing.
    if (m_nLength == 0 && !m_bDemanded) {
        if (!Demand()) {
            m_bDeleteMark = m_bEngineOwned;
            return m_nLength;
        }
        if (!ReadFormat()) {
            ReleaseDemand();
            m_bDeleteMark = m_bEngineOwned;
            return m_nLength;
        }
    }
    if (!GetWithinRangeOfListener()) {
        return EndWithoutVoice();
    }
    CQelSoundPriorityGroup* group = m_pEngine->GetPriorityGroup(m_nPriorityGroup);
    if (group->m_nPlayingCount >= group->m_nMaxPlaying) {
        // A full group gives way when both the caller and the group allow interruption. Even then
        // the voice request below can fail, and it is checked separately.
        if (noInterrupt || group->m_nInterrupt == 0) {
            return EndWithoutVoice();
        }
        m_pEngine->InterruptPlayingSound(m_nPriorityGroup);
    }
    C2DVoice* voice2D = nullptr;
    C3DVoice* voice3D = nullptr;
    if (m_b3D) {
        voice3D = m_pEngine->GetFree3DVoice(m_nPriorityGroup);
    } else {
        voice2D = m_pEngine->GetFree2DVoice(m_nPriorityGroup);
    }
    if (voice2D == nullptr && voice3D == nullptr) {
        return EndWithoutVoice();
    }
    // On a first play the data is already held from reading the format, and this call then returns
    // without a second demand.
    if (!Demand()) {
        m_bDeleteMark = m_bEngineOwned;
        return m_nLength;
    }
    if (voice3D != nullptr) {
        m_pEngine->PlaySourceOn3DVoice(this, voice3D);
    } else {
        m_pEngine->PlaySourceOn2DVoice(this, voice2D);
    }
    m_pEngine->AddToPlayingList(this);
    // A sound started during a pause gets its voice first and is then paused, so that Resume finds
    // a voice to continue on.
    if (m_pEngine->m_bLostFocusPaused || (g_bSoundPaused && m_pEngine->GetPauseable(this))) {
        Pause();
    }
    return m_nLength;
}

// An odd random number raises the rate, an even one lowers it by up to half as much, so a variance
// of 1 reaches just under double or just over half the base. From 22050 with variance 0.5 the
// result lies between 16539 and 33074. A span of 0 is skipped because it would be a division by
// zero.
void CQelSoundSourceInternal::CalculatePitchVarianceFrequency() {
    int r = rand_wincompatible();
    if (r & 1) {
        uint32_t c = static_cast<uint32_t>(static_cast<float>(m_nBaseRate) * m_fPitchVariance);
        if (c != 0) {
            m_nPitchVariedRate += static_cast<uint32_t>(rand_wincompatible()) % c;
        }
    } else {
        uint32_t c = static_cast<uint32_t>(static_cast<float>(m_nBaseRate) * 0.5f * m_fPitchVariance);
        if (c != 0) {
            m_nPitchVariedRate -= static_cast<uint32_t>(rand_wincompatible()) % c;
        }
    }
}

void CQelSoundSourceInternal::SetPitchVariance(float variance) {
    m_fPitchVariance = variance < 0.0f ? 0.0f : (variance > 1.0f ? 1.0f : variance);
    m_fFixedVariance = 0.0f;
    if (!Initialized()) {
        return;
    }
    // Pause stores the position and Resume hands the source back to the engine on the same voice,
    // so the rate changes while the sample is stopped.
    Pause();
    if (HSAMPLE sample = GetVoiceSample()) {
        CalculatePitchVarianceFrequency();
        g_cQelSoundAPI.set_sample_playback_rate(sample, static_cast<S32>(m_nPitchVariedRate));
    }
    Resume();
}

int CQelSoundSourceInternal::SetFixedVariance(float variance) {
    // Written as a negated range test, this also turns away NaN, for which both comparisons are
    // false.
    if (!(variance >= 0.5f && variance <= 2.0f)) {
        return 0;
    }
    m_fFixedVariance = variance;
    m_fPitchVariance = 0.0f;
    if (Initialized()) {
        Pause();
        if (HSAMPLE sample = GetVoiceSample()) {
            m_nFixedVarianceRate = static_cast<uint32_t>(static_cast<float>(m_nBaseRate) * variance);
            g_cQelSoundAPI.set_sample_playback_rate(sample, static_cast<S32>(m_nFixedVarianceRate));
        }
        Resume();
    }
    return 1;
}

void CQelSoundSourceInternal::SetPriorityGroup(uint8_t group) {
    if (!Initialized()) {
        return;
    }
    m_nPriorityGroup = group;
    CQelSoundPriorityGroup* record = m_pEngine->GetPriorityGroup(group);
    // The group volume must be set before SetVolume, which multiplies by it. The group's pitch
    // variance then clears any fixed variance, so a source's own pitch and distances have to be
    // set after its group.
    m_nGroupVolume = record->m_nVolume;
    SetVolume(m_nVolume, 0, 1.0f);
    SetPitchVariance(record->m_fPlaybackVariance);
    m_fMinVolumeDistance = record->m_fMinVolumeDistance;
    m_fMaxVolumeDistance = record->m_fMaxVolumeDistance;
}

void CQelSoundSourceInternal::SetOneShotDelay(uint32_t ms) {
    if (!Initialized()) {
        return;
    }
    m_nDelay = ms;
    // RenderDelayedOneShots compares against the same low-resolution timer; both values are set
    // before the source joins the list.
    m_nDelayStart = m_pEngine->LowResolutionTimer();
    m_pEngine->AddToDelayedOneShotList(this);
}

void CQelSoundSourceInternal::SetPosition(const Vector& position) {
    m_vPosition = position;
    // The position is stored in any case for range and occlusion checks; a playing 3D voice is
    // also moved at once, with the sign of z flipped for the audio API.
    if (m_b3D && Initialized() && m_p3DVoice != nullptr && m_p3DVoice->m_hSample != nullptr && IsPlaying()) {
        g_cQelSoundAPI.set_sample_3D_position(m_p3DVoice->m_hSample, position.x, position.y, -position.z);
    }
}

void CQelSoundSourceInternal::Set3D(int flag) {
    // The flag decides which kind of voice is used, so it is left unchanged while the source holds
    // one.
    if (m_nListState != kPlayingList && m_p2DVoice == nullptr && m_p3DVoice == nullptr) {
        m_b3D = flag;
    }
}

void CQelSoundSourceInternal::SetLooping(int flag) {
    // Looping decides which list a source goes to, so the call is ignored while it is on one.
    if (m_nListState == kNoList) {
        m_bLooping = flag;
    }
}

int CQelSoundSourceInternal::GetWithinRangeOfListener() {
    if (!m_b3D) {
        return 1;
    }
    Vector d = m_vPosition - m_pEngine->m_vListenerPosition;
    // Squared distances avoid a square root, and the limit itself is in range: an offset of (12,
    // 16, 0) gives 400, just inside a distance of 20.
    return dot(d, d) <= m_fMinVolumeDistance * m_fMinVolumeDistance;
}

int CQelSoundSourceInternal::IsPlaying() {
    if (!Initialized()) {
        return 0;
    }
    HSAMPLE sample = GetVoiceSample();
    return sample != nullptr && g_cQelSoundAPI.sample_status(sample) == SMP_PLAYING;
}

int CQelSoundSourceInternal::IsPaused() {
    if (!Initialized()) {
        return 0;
    }
    HSAMPLE sample = GetVoiceSample();
    // The voice must still point back to this source; one that has been given to another says
    // nothing about this sound.
    bool mine = (m_p3DVoice != nullptr && m_p3DVoice->m_pSource == this) ||
                (m_p2DVoice != nullptr && m_p2DVoice->m_pSource == this);
    if (!mine || sample == nullptr) {
        return 0;
    }
    if (m_nRestartPosition != 0) {
        return 1;
    }
    // A sound paused at its very start has a stored position of 0, so a stopped sample at position
    // 0 also counts as paused.
    return !IsPlaying() && g_cQelSoundAPI.sample_position(sample) == 0;
}

void CQelSoundSourceInternal::Pause() {
    if (!IsPlaying()) {
        return;
    }
    HSAMPLE sample = GetVoiceSample();
    // The position is read before the sample is stopped.
    m_nRestartPosition = g_cQelSoundAPI.sample_position(sample);
    g_cQelSoundAPI.stop_sample(sample);
    m_bPaused = 1;
}

void CQelSoundSourceInternal::Resume() {
    if (!IsPaused()) {
        return;
    }
    if (m_p3DVoice != nullptr && m_p3DVoice->m_hSample != nullptr) {
        m_pEngine->PlaySourceOn3DVoice(this, m_p3DVoice);
    } else {
        m_pEngine->PlaySourceOn2DVoice(this, m_p2DVoice);
    }
    // The stored position is cleared after the engine call, so it is still set while the voice is
    // being restarted.
    m_nRestartPosition = 0;
    m_bPaused = 0;
}

void CQelSoundSourceInternal::StoreRestartSoundPosition() {
    if (!Initialized()) {
        return;
    }
    C2DVoice* v2 = m_p2DVoice;
    C3DVoice* v3 = m_p3DVoice;
    // The voice is chosen by the 3D flag, and the sample keeps running; a Play with keepPosition
    // leaves the stored value alone.
    HSAMPLE sample =
        m_b3D ? (v3 != nullptr ? v3->m_hSample : nullptr) : (v2 != nullptr ? v2->m_hSample : nullptr);
    if (sample != nullptr) {
        m_nRestartPosition = g_cQelSoundAPI.sample_position(sample);
    }
}

void CQelSoundSourceInternal::ShutDownSource() {
    if (m_pEngine != nullptr) {
        // The list is left first, while m_nListState still names it.
        m_pEngine->RemoveFromList(this);
        if (m_pEngine->m_bInitialized) {
            // The sample is ended just when the voice is still this source's own; otherwise
            // another sound would be cut off.
            if (m_p3DVoice != nullptr && m_p3DVoice->m_hSample != nullptr && m_p3DVoice->m_pSource == this) {
                g_cQelSoundAPI.end_sample(m_p3DVoice->m_hSample);
            }
            if (m_p2DVoice != nullptr && m_p2DVoice->m_hSample != nullptr && m_p2DVoice->m_pSource == this) {
                g_cQelSoundAPI.end_sample(m_p2DVoice->m_hSample);
            }
        }
    }
    if (m_p3DVoice != nullptr && m_p3DVoice->m_pSource == this) {
        m_p3DVoice->m_pSource = nullptr;
    }
    if (m_p2DVoice != nullptr && m_p2DVoice->m_pSource == this) {
        m_p2DVoice->m_pSource = nullptr;
    }
    m_p3DVoice = nullptr;
    m_p2DVoice = nullptr;
    m_bPaused = 0;
    // The data is released after the sample has ended, because a running sample still reads from
    // it.
    ReleaseDemand();
    m_nListState = kNoList;
}

void CQelSoundSourceInternal::DoObstructionWork() {
    if (Initialized() && m_p3DVoice != nullptr && m_p3DVoice->m_hSample != nullptr) {
        g_cQelSoundAPI.set_sample_obstruction(m_p3DVoice->m_hSample, m_fOcclusionFactor);
    }
}

void CQelSoundSourceInternal::SetVolume(uint8_t volume, int fromEngine, float scale) {
    if (m_pEngine == nullptr) {
        if (!fromEngine) {
            m_nVolume = volume;
        }
        return;
    }
    int type = m_pEngine->GetSliderType(m_nPriorityGroup);
    // Calls from the engine, such as ramps, change what is heard but not the stored volume they
    // start from.
    if (!fromEngine) {
        m_nVolume = volume;
    }
    float slider = m_pEngine->GetSliderVolume(type, fromEngine);
    // The scale affects group 4, and group 21 on a 2D voice; other sounds play unscaled.
    if (!(m_nPriorityGroup == 4 || (m_nPriorityGroup == 21 && m_p2DVoice != nullptr))) {
        scale = 1.0f;
    }
    // Volumes run to 127: group volume 100 and volume 64 at scale 1 give 50.
    int g =
        static_cast<int>(static_cast<float>(m_nGroupVolume) * (static_cast<float>(volume) * scale) / 127.0f);
    if (!Initialized()) {
        return;
    }
    float bias = m_pEngine->m_f2D3DBias;
    if (m_b3D && m_p3DVoice != nullptr && m_p3DVoice->m_hSample != nullptr) {
        // A bias below 1 turns down 3D sounds and one above 1 turns down 2D sounds; at 1 both keep
        // the full slider. With 1.5, 2D sounds get half of it. The power of 0.6 lifts quiet 3D
        // levels, 0.5 becoming about 0.66.
        float s = bias < 1.0f ? slider * bias : slider;
        float level = std::pow(static_cast<float>(g) * s / 127.0f, 0.6f);
        g_cQelSoundAPI.set_sample_volume_pan(m_p3DVoice->m_hSample, level, 0.5f);
    } else if (!m_b3D && m_p2DVoice != nullptr && m_p2DVoice->m_hSample != nullptr) {
        float s = bias > 1.0f ? slider * (2.0f - bias) : slider;
        float level = static_cast<float>(g) * s / 127.0f;
        g_cQelSoundAPI.set_sample_volume_levels(m_p2DVoice->m_hSample, level, level);
    }
}
