/*
 * Shares a limited set of audio API sample handles among the sources that want to play. Initialize
 * opens the driver and AllocateVoices fills the voice tables; a source then gets a voice from
 * GetFree2DVoice or GetFree3DVoice, if need be taken from a less important group, and is started
 * by PlaySourceOn2DVoice or PlaySourceOn3DVoice. A source's m_nListState and m_pListPos say which
 * list holds it and must change together with the list; the finished one-shots are tracked apart,
 * by m_pFinishedPos. Entering and leaving the playing and streaming lists also keeps the playing
 * count of the priority group. ShutDown empties the lists before the API closes.
 */
#include "CQelSoundInternal.h"

#include "C2DA.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CQelSoundSourceInternal.h"
#include "CQelStreamingSoundSourceInternal.h"

namespace {

const uint8_t kFallbackGroup = 23;

uint8_t Clamp(uint8_t value, uint8_t low, uint8_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

// A failed start is not reported here: the object then has m_bInitialized 0 and no driver, and
// GetFree2DVoice and GetFree3DVoice return null.
CQelSoundInternal::CQelSoundInternal(uint8_t number2DVoices, uint8_t number3DVoices)
    : m_bInitialized(0),
      m_hDriver(nullptr),
      m_nNumber2DVoices(0),
      m_nNumber3DVoices(0),
      m_p2DVoices(nullptr),
      m_p3DVoices(nullptr),
      m_nGroupCount(0),
      m_pGroups(nullptr),
      m_fDialogSlider(1.0f),
      m_fSoundEffectsSlider(1.0f),
      m_fMusicSlider(1.0f),
      m_fDialogCurrent(1.0f),
      m_fSoundEffectsCurrent(1.0f),
      m_fMusicCurrent(1.0f),
      m_fDuckingMultiplier(1.0f),
      m_f2D3DBias(1.0f),
      m_fStreamingWetLevel(0.6f),
      m_fDesiredAmbientScale(1.0f),
      m_fCurrentAmbientScale(1.0f),
      m_fAmbientRampStart(1.0f),
      m_fPrevDesiredAmbientScale(1.0f),
      m_nDesiredEnvironment(0),
      m_nCurrentEnvironment(0),
      m_bStreamingEnvironmentEffects(1),
      m_bNonStreamingEnvironmentEffects(1),
      m_nBestEnvironmentLevel(0),
      m_bMuted(0),
      m_nFadeStart(0),
      m_nFadeOutLength(0),
      m_nFadeInLength(0),
      m_nLastRenderTime(0),
      m_aModeStack{},
      m_nModeTop(0),
      m_bLostFocusPaused(0),
      m_pOcclusionPos(nullptr),
      m_nOcclusionList(1),
      m_fOcclusionBudget(3.0f),
      m_fOcclusionSpent(0.0f),
      m_pOneShotStream(nullptr) {
    m_nLastRenderTime = NowMs();
    LoadPriorityGroups();
    Initialize(number2DVoices, number3DVoices);
}

CQelSoundInternal::~CQelSoundInternal() {
    // Must come before the arrays are deleted: taking sources off their lists updates the counts
    // in m_pGroups, and releasing voices walks both voice tables.
    ShutDown();
    delete[] m_pGroups;
    delete[] m_p2DVoices;
    delete[] m_p3DVoices;
}

uint64_t CQelSoundInternal::NowUs() {
    return m_cTimers.GetHighResolutionTimer();
}

// Wraps to 0 after about 49.7 days, so times are to be compared by unsigned subtraction, not by
// order.
uint32_t CQelSoundInternal::NowMs() {
    return static_cast<uint32_t>(NowUs() / 1000);
}

uint32_t CQelSoundInternal::LowResolutionTimer() {
    return m_cTimers.GetLowResolutionTimer();
}

// Without the resource manager or the table the count stays 0, and GetPriorityGroup answers with
// m_cDefaultGroup for every group.
void CQelSoundInternal::LoadPriorityGroups() {
    if (g_pQelResMan == nullptr) {
        return;
    }
    C2DA table(CResRef("PriorityGroups"));
    if (!table.Load2DArray()) {
        return;
    }
    // The count is held in one byte, so the table may have at most 255 rows.
    m_nGroupCount = static_cast<uint8_t>(table.GetNumRows());
    m_pGroups = new CQelSoundPriorityGroup[m_nGroupCount > 0 ? m_nGroupCount : 1];
    for (int row = 0; row < m_nGroupCount; ++row) {
        CQelSoundPriorityGroup& group = m_pGroups[row];
        // Used only after a read that succeeded; a cell that can't be read leaves the group's
        // field at its default.
        int value = 0;
        if (table.GetINTEntry(row, CQelString("Priority"), &value)) {
            group.m_nPriority = static_cast<uint8_t>(value);
        }
        // The scaled volume is cut to a whole number: 83 in row 2 becomes 116. In those two rows
        // 182 is the largest entry whose result (254) still fits the byte.
        if (table.GetINTEntry(row, CQelString("Volume_PC"), &value)) {
            // The music and dialog rows are mixed louder.
            group.m_nVolume =
                static_cast<uint8_t>(row == 2 || row == 9 ? static_cast<int>(value * 1.4) : value);
        }
        if (table.GetINTEntry(row, CQelString("MaxPlaying"), &value)) {
            group.m_nMaxPlaying = static_cast<uint8_t>(value);
        }
        if (table.GetINTEntry(row, CQelString("Interrupt"), &value)) {
            group.m_nInterrupt = value;
        }
        if (table.GetINTEntry(row, CQelString("FadeTime"), &value)) {
            group.m_nFadeTime = static_cast<uint16_t>(value);
        }
        float maxDistance = 0.0f;
        float minDistance = 0.0f;
        // Taken as a pair: if either cell is missing both distances keep their defaults, so a
        // table value is not mixed with a default one.
        if (table.GetFLOATEntry(row, CQelString("MaxVolumeDist_PC"), &maxDistance) &&
            table.GetFLOATEntry(row, CQelString("MinVolumeDist_PC"), &minDistance)) {
            group.m_fMaxVolumeDistance = maxDistance;
            group.m_fMinVolumeDistance = minDistance;
        }
        float variance = 0.0f;
        if (table.GetFLOATEntry(row, CQelString("PlaybackVariance"), &variance)) {
            group.m_fPlaybackVariance = variance < 0.0f ? 0.0f : (variance > 1.0f ? 1.0f : variance);
        }
    }
}

// Never returns null. With 30 rows, group 40 is answered by row 23; with 10 rows, row 23 does not
// exist either and m_cDefaultGroup is given.
CQelSoundPriorityGroup* CQelSoundInternal::GetPriorityGroup(uint8_t group) {
    if (group >= m_nGroupCount) {
        group = kFallbackGroup;
    }
    return group < m_nGroupCount ? &m_pGroups[group] : &m_cDefaultGroup;
}

// Serves both the first start and a restart. Without a driver it opens the API; with one it first
// takes the sources off their voices, allocates the voices anew and then plays the kept sources
// again. Returns 1 when a driver is open.
int CQelSoundInternal::Initialize(uint8_t number2DVoices, uint8_t number3DVoices) {
    const CQelSoundAPI& api = g_cQelSoundAPI;
    CQelLinkedList<CQelSoundSourceInternal> keep;
    if (m_hDriver == nullptr) {
        if (g_bDisableSound == 1) {
            return 0;
        }
        if (!api.quick_startup(1, 0, 44100, 16, 2)) {
            // Sound facades made from now on create no engine, and a further Initialize without a
            // driver returns 0 at once.
            g_bDisableSound = 1;
        }
        api.quick_handles(&m_hDriver, nullptr, nullptr);
    } else {
        DetachStreamsForReInitialize(keep);
    }
    m_bInitialized = 1;
    // The driver handle decides about success, not the result of quick_startup.
    if (m_hDriver == nullptr) {
        api.quick_shutdown();
        m_bInitialized = 0;
        return 0;
    }
    // At least 24 2D and 16 3D voices are asked for and at most 64 of each, so a request for 10
    // and 100 becomes 24 and 64.
    AllocateVoices(Clamp(number2DVoices, 24, 64), Clamp(number3DVoices, 16, 64));
    api.set_3D_rolloff_factor(m_hDriver, 1.0f);
    while (CQelSoundSourceInternal* source = First(keep)) {
        // Taken off before Play, as the loop ends when keep is empty. Play has to wait until here
        // because the new voices must exist.
        keep.RemoveHead();
        source->Play(1, 1);
    }
    // Step moves pos on before the body runs, so the current stream may leave the list without
    // breaking the walk. The other list walks here rely on the same.
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        stream->InitializeSource();
        stream->Resume();
    }
    return 1;
}

// Re-initialisation: closes the streams' handles and takes the sources off
// their voices; the sources that were playing are kept to be played again.
void CQelSoundInternal::DetachStreamsForReInitialize(CQelLinkedList<CQelSoundSourceInternal>& keep) {
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        if (stream->IsPlaying()) {
            stream->Pause();
        }
        stream->CloseHandle();
    }
    // Empties the playing list. A source that still sounds has its position stored before it is
    // shut down, so that it can go on from there; a silent one of the game is just shut down, and
    // a silent one-shot of the engine is deleted.
    while (CQelSoundSourceInternal* source = First(m_lPlaying)) {
        RemoveFromPlayingList(source);
        if (source->IsPlaying()) {
            source->StoreRestartSoundPosition();
            source->ShutDownSource();
            keep.AddTail(source);
        } else if (!source->m_bEngineOwned) {
            // The game's facade owns this source, so it is not deleted.
            source->ShutDownSource();
        } else if (source->m_pFinishedPos == nullptr) {
            // A one-shot that is also on the finished list belongs to that list, which would be
            // left with a dangling entry if it were deleted here.
            delete source;
        }
    }
    // One-shots playing out lose their voices with the old sample handles.
    for (CQelLinkedListNode* pos = m_lFinishedOneShots.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lFinishedOneShots, pos);
        source->m_p2DVoice = nullptr;
        source->m_p3DVoice = nullptr;
    }
    ReleaseVoices();
}

// Takes handles for both kinds in turn, so that a shortage doesn't leave one kind with nothing.
// The first failure of a kind at index j cuts its count to j, and the loop asks for no more of it.
void CQelSoundInternal::AllocateVoices(uint8_t number2DVoices, uint8_t number3DVoices) {
    const CQelSoundAPI& api = g_cQelSoundAPI;
    if (m_p2DVoices == nullptr) {
        // Made once and kept over a restart. kVoiceRecords must be at least 64, the most voices
        // Initialize asks for.
        m_p2DVoices = new C2DVoice[kVoiceRecords]{};
        m_p3DVoices = new C3DVoice[kVoiceRecords]{};
    }
    int count = number2DVoices > number3DVoices ? number2DVoices : number3DVoices;
    for (int j = 0; j < count; ++j) {
        if (j < number3DVoices) {
            m_p3DVoices[j].m_pSource = nullptr;
            m_p3DVoices[j].m_hSample = api.allocate_sample_handle(m_hDriver);
            if (m_p3DVoices[j].m_hSample == nullptr) {
                number3DVoices = static_cast<uint8_t>(j);
            }
        }
        if (j < number2DVoices) {
            m_p2DVoices[j].m_pSource = nullptr;
            m_p2DVoices[j].m_hSample = api.allocate_sample_handle(m_hDriver);
            if (m_p2DVoices[j].m_hSample == nullptr) {
                number2DVoices = static_cast<uint8_t>(j);
            } else {
                api.init_sample(m_p2DVoices[j].m_hSample, DIG_F_16BITS_MASK, 0);
            }
        }
    }
    // The upper half of the 2D voices gives its handles to the stream pool.
    for (int j = number2DVoices / 2; j < number2DVoices; ++j) {
        api.release_sample_handle(m_p2DVoices[j].m_hSample);
        m_p2DVoices[j].m_hSample = nullptr;
    }
    m_nNumber2DVoices = number2DVoices;
    m_nNumber3DVoices = number3DVoices;
    g_totalStreamingHandlesAvailable = number2DVoices / 2;
    // Eight handles are held back for the dedicated streams: 64 voices give 32 in all and 24
    // general.
    g_generalStreamingHandlesAvailable = g_totalStreamingHandlesAvailable - 8;
}

// Walks all records rather than the current counts and skips null handles, such as those given to
// the stream pool. The records are cleared but the voice pointers inside the sources are not, so
// the sources must be taken off their voices first.
void CQelSoundInternal::ReleaseVoices() {
    const CQelSoundAPI& api = g_cQelSoundAPI;
    for (int j = 0; m_p2DVoices != nullptr && j < kVoiceRecords; ++j) {
        if (m_p3DVoices[j].m_hSample != nullptr) {
            api.end_sample(m_p3DVoices[j].m_hSample);
            api.release_sample_handle(m_p3DVoices[j].m_hSample);
        }
        if (m_p2DVoices[j].m_hSample != nullptr) {
            api.end_sample(m_p2DVoices[j].m_hSample);
            api.release_sample_handle(m_p2DVoices[j].m_hSample);
        }
        m_p3DVoices[j] = C3DVoice{};
        m_p2DVoices[j] = C2DVoice{};
    }
}

// Can be called again, as the destructor does after an earlier call: the lists are then empty and
// m_bInitialized is 0, so the API is not shut down twice.
void CQelSoundInternal::ShutDown() {
    delete m_pOneShotStream;
    m_pOneShotStream = nullptr;
    // Streams close their handles while the audio API still runs.
    CQelLinkedList<CQelStreamingSoundSourceInternal>* streamLists[] = {&m_lStreaming,
                                                                       &m_lNonPlayingStreamingLooping};
    for (CQelLinkedList<CQelStreamingSoundSourceInternal>* list : streamLists) {
        while (CQelStreamingSoundSourceInternal* stream = First(*list)) {
            // The loop relies on Stop(1) taking the stream off its list. Clearing m_pEngine keeps
            // a stream that outlives the engine from pointing at it.
            stream->Stop(1);
            stream->m_pEngine = nullptr;
        }
    }
    // The engine deletes its own one-shots; the game's sources are only taken
    // off their voices and lists, since their facades still own them.
    CQelLinkedList<CQelSoundSourceInternal>* lists[] = {&m_lPlaying, &m_lNonPlayingLooping,
                                                        &m_lDelayedOneShots};
    for (CQelLinkedList<CQelSoundSourceInternal>* list : lists) {
        while (CQelSoundSourceInternal* source = First(*list)) {
            // A one-shot that is also on the finished list takes the other branch and is deleted
            // by the loop over that list below; deleting it here would free it twice. Either
            // branch must take the source off its list for the loop to end.
            if (source->m_bEngineOwned && source->m_pFinishedPos == nullptr) {
                delete source;
            } else {
                source->ShutDownSource();
                source->m_pEngine = nullptr;
            }
        }
    }
    while (CQelSoundSourceInternal* source = First(m_lFinishedOneShots)) {
        m_lFinishedOneShots.RemoveHead();
        // The list node is already gone, so the position is cleared before the destructor runs.
        source->m_pFinishedPos = nullptr;
        delete source;
    }
    if (m_bInitialized && !g_bDisableSound) {
        ReleaseVoices();
    }
    if (m_bInitialized) {
        g_cQelSoundAPI.quick_shutdown();
    }
    m_bInitialized = 0;
    m_hDriver = nullptr;
    m_pOcclusionPos = nullptr;
    // The pause of the modes still pushed ends with the engine: an engine
    // made later starts with an empty mode stack, and its sounds play.
    g_bSoundPaused = 0;
}

namespace {

// Steals the least important voice of records[0..count): a voice without a
// source is taken at once; else the one whose source's group has the
// largest priority number above the requester's, the lowest index among
// equals. Null when none qualifies.
template <typename Voice>
Voice* FindVoice(CQelSoundInternal* engine, Voice* records, int count, uint8_t group) {
    uint8_t requesterPriority = engine->GetPriorityGroup(group)->m_nPriority;
    Voice* best = nullptr;
    uint8_t bestPriority = 0;
    for (int i = 0; i < count; ++i) {
        Voice* voice = &records[i];
        if (voice->m_pSource == nullptr) {
            return voice;
        }
        uint8_t p = engine->GetPriorityGroup(voice->m_pSource->m_nPriorityGroup)->m_nPriority;
        // Strictly greater, so a sound can't displace one of its own rank. For a requester of
        // priority 5 and voices of priority 7, 9, 9 and 3, the voice at index 1 is chosen.
        if (p > requesterPriority && p > bestPriority) {
            best = voice;
            bestPriority = p;
        }
    }
    return best;
}

}  // namespace

// Frees a chosen voice from its present source and returns it; null or an unused voice passes
// straight through.
template <typename Voice>
static Voice* StealVoice(CQelSoundInternal* engine, Voice* voice) {
    if (voice == nullptr || voice->m_pSource == nullptr) {
        return voice;
    }
    CQelSoundSourceInternal* source = voice->m_pSource;
    if (source->m_bEngineOwned) {
        // This may delete the source, so it must not be touched afterwards unless the voice still
        // names it. The test below relies on a deleted source having taken itself off its voice.
        engine->RetireOneShot(source);
        // A one-shot left to play out gives up the voice all the same.
        if (voice->m_pSource == source) {
            source->m_p2DVoice = nullptr;
            source->m_p3DVoice = nullptr;
            voice->m_pSource = nullptr;
        }
    } else {
        source->ShutDownSource();
        if (source->m_bLooping) {
            // A looping source is kept on this list after losing its voice, so the engine still
            // knows of it; one that plays once is simply over.
            engine->AddToNonPlayingLoopingList(source);
        }
    }
    return voice;
}

// Searches the lower half only, because the upper half has no sample handles; with fewer than two
// voices that half is empty. Null means every voice is held by a group of equal or greater
// importance, so the caller must be ready not to play.
C2DVoice* CQelSoundInternal::GetFree2DVoice(uint8_t group) {
    if (!m_bInitialized || m_nNumber2DVoices < 2) {
        return nullptr;
    }
    return StealVoice(this, FindVoice(this, m_p2DVoices, m_nNumber2DVoices / 2, group));
}

C3DVoice* CQelSoundInternal::GetFree3DVoice(uint8_t group) {
    if (!m_bInitialized) {
        return nullptr;
    }
    return StealVoice(this, FindVoice(this, m_p3DVoices, m_nNumber3DVoices, group));
}

// Links voice and source both ways, loads the wave and starts it. The voice must be free and have
// a handle, and the wave's data must be loaded.
void CQelSoundInternal::PlaySourceOn2DVoice(CQelSoundSourceInternal* source, C2DVoice* voice) {
    const CQelSoundAPI& api = g_cQelSoundAPI;
    voice->m_pSource = source;
    source->m_p2DVoice = voice;
    HSAMPLE sample = voice->m_hSample;
    // Resets what the previous sound set on this handle.
    api.init_sample(sample, DIG_F_16BITS_MASK, 0);
    CResWave* wave = source->GetWave();
    api.set_sample_file(sample, wave->GetData(), 0, wave->GetDataSize());
    // For the audio API a loop count of 0 means endless and 1 means once.
    api.set_sample_loop_count(sample, source->m_bLooping ? 0 : 1);
    // Must follow set_sample_file, which puts the position back to the start; otherwise a source
    // interrupted by a restart would begin again.
    api.set_sample_position(sample, source->m_nRestartPosition);
    api.set_sample_playback_rate(sample, static_cast<S32>(source->GetPlaybackRate()));
    source->SetVolume(source->m_nVolume, 0, m_fCurrentAmbientScale);
    // resume goes on from the position set above, where a plain start would rewind. It comes last
    // so that volume and rate are right from the first moment.
    api.resume_sample(sample);
}

void CQelSoundInternal::PlaySourceOn3DVoice(CQelSoundSourceInternal* source, C3DVoice* voice) {
    const CQelSoundAPI& api = g_cQelSoundAPI;
    voice->m_pSource = source;
    source->m_p3DVoice = voice;
    HSAMPLE sample = voice->m_hSample;
    CResWave* wave = source->GetWave();
    api.set_sample_file(sample, wave->GetData(), 0, wave->GetDataSize());
    api.set_sample_loop_count(sample, source->m_bLooping ? 0 : 1);
    source->SetVolume(source->m_nVolume, 0, 1.0f);
    // The distance of minimum volume is the far one, which is why it goes in as the API's maxDist.
    api.set_sample_3D_distances(sample, source->m_fMinVolumeDistance, source->m_fMaxVolumeDistance, 0);
    api.set_sample_position(sample, source->m_nRestartPosition);
    const Vector& p = source->m_vPosition;
    // The z axis is turned round for the audio API: (1, 2, 3) is passed as (1, 2, -3). The
    // listener has to be given in the same space.
    api.set_sample_3D_position(sample, p.x, p.y, -p.z);
    api.set_sample_playback_rate(sample, static_cast<S32>(source->GetPlaybackRate()));
    uint64_t start = NowUs();
    uint32_t now = static_cast<uint32_t>(start / 1000);
    // Borrows the obstruction of a nearby sound if it is recent, and asks the game only otherwise.
    // The borrowed listener position and time are kept with it, so an old result does not pass for
    // a new one.
    if (!GetClosestRecentSound(p, m_vListenerPosition, now, &source->m_vOcclusionListener,
                               &source->m_nOcclusionTime, &source->m_fOcclusionFactor)) {
        source->m_fOcclusionFactor = GetObstructionFactor(p, m_vListenerPosition);
        source->m_vOcclusionListener = m_vListenerPosition;
        source->m_nOcclusionTime = now;
    }
    source->DoObstructionWork();
    // Counted in milliseconds: 1500 microseconds spent here add 1.5.
    m_fOcclusionSpent += static_cast<float>(NowUs() - start) / 1000.0f;
    api.resume_sample(sample);
}

float CQelSoundInternal::GetObstructionFactor(const Vector& position, const Vector& listener) {
    if (g_pfnQelGetObstructionFactor == nullptr) {
        return 0.0f;
    }
    float factor = g_pfnQelGetObstructionFactor(position, listener);
    // Limits the game's answer to 0 to 1. A NaN fails the first comparison and becomes 0.
    return factor > 0.0f ? (factor < 1.0f ? factor : 1.0f) : 0.0f;
}

namespace {

bool Near(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return dot(d, d) <= 0.25f;
}

}  // namespace

// Returns the first match, not the nearest: playing sources are searched before streams, and each
// list from its latest entry on. The age is an unsigned difference, so it holds across a wrap of
// the clock: time 5 and a stamp of 4294967291 are 10 ms apart. Without a match the outputs are
// left alone.
int CQelSoundInternal::GetClosestRecentSound(const Vector& position, const Vector& listener, uint32_t time,
                                             Vector* foundListener, uint32_t* foundTime, float* foundFactor) {
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* s = Step(m_lPlaying, pos);
        if (s->m_b3D && Near(s->m_vPosition, position) && Near(s->m_vOcclusionListener, listener) &&
            time - s->m_nOcclusionTime < kOcclusionFreshMs) {
            *foundListener = s->m_vOcclusionListener;
            *foundTime = s->m_nOcclusionTime;
            *foundFactor = s->m_fOcclusionFactor;
            return 1;
        }
    }
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* s = Step(m_lStreaming, pos);
        if (s->m_b3D && Near(s->m_vPosition, position) && Near(s->m_vOcclusionListener, listener) &&
            time - s->m_nOcclusionTime < kOcclusionFreshMs) {
            *foundListener = s->m_vOcclusionListener;
            *foundTime = s->m_nOcclusionTime;
            *foundFactor = s->m_fOcclusionFactor;
            return 1;
        }
    }
    return 0;
}

void CQelSoundInternal::AddToPlayingList(CQelSoundSourceInternal* source) {
    // A source is on one list at most, so it leaves its old one first; a source already playing is
    // counted out of its group before it is counted in again.
    RemoveFromList(source);
    source->m_pListPos = m_lPlaying.AddHead(source);
    source->m_nListState = CQelSoundSourceInternal::kPlayingList;
    CQelSoundPriorityGroup* group = GetPriorityGroup(source->m_nPriorityGroup);
    if (group->m_nPlayingCount < 255) {
        ++group->m_nPlayingCount;
    }
}

void CQelSoundInternal::RemoveFromPlayingList(CQelSoundSourceInternal* source) {
    if (source->m_nListState != CQelSoundSourceInternal::kPlayingList) {
        return;
    }
    // Must come before Remove, since it reads the node's next pointer.
    MoveOcclusionCursorOff(source->m_pListPos, 1);
    m_lPlaying.Remove(source->m_pListPos);
    source->m_pListPos = nullptr;
    source->m_nListState = CQelSoundSourceInternal::kNoList;
    // The group must be the same as when the source was added. Changing m_nPriorityGroup while it
    // is listed would lower another group's count.
    CQelSoundPriorityGroup* group = GetPriorityGroup(source->m_nPriorityGroup);
    if (group->m_nPlayingCount > 0) {
        --group->m_nPlayingCount;
    }
}

void CQelSoundInternal::AddToNonPlayingLoopingList(CQelSoundSourceInternal* source) {
    RemoveFromList(source);
    source->m_pListPos = m_lNonPlayingLooping.AddHead(source);
    source->m_nListState = CQelSoundSourceInternal::kNonPlayingLoopingList;
}

void CQelSoundInternal::RemoveFromNonPlayingLoopingList(CQelSoundSourceInternal* source) {
    if (source->m_nListState == CQelSoundSourceInternal::kNonPlayingLoopingList) {
        m_lNonPlayingLooping.Remove(source->m_pListPos);
        source->m_pListPos = nullptr;
        source->m_nListState = CQelSoundSourceInternal::kNoList;
    }
}

void CQelSoundInternal::AddToDelayedOneShotList(CQelSoundSourceInternal* source) {
    RemoveFromList(source);
    // Added at the tail, so the list keeps the order of arrival, unlike the playing list.
    source->m_pListPos = m_lDelayedOneShots.AddTail(source);
    source->m_nListState = CQelSoundSourceInternal::kDelayedOneShotList;
}

void CQelSoundInternal::RemoveFromDelayedOneShotList(CQelSoundSourceInternal* source) {
    if (source->m_nListState == CQelSoundSourceInternal::kDelayedOneShotList) {
        m_lDelayedOneShots.Remove(source->m_pListPos);
        source->m_pListPos = nullptr;
        source->m_nListState = CQelSoundSourceInternal::kNoList;
    }
}

// Leaves the finished list alone: a source there may have kNoList as its state.
void CQelSoundInternal::RemoveFromList(CQelSoundSourceInternal* source) {
    switch (source->m_nListState) {
        case CQelSoundSourceInternal::kPlayingList:
            RemoveFromPlayingList(source);
            break;
        case CQelSoundSourceInternal::kNonPlayingLoopingList:
            RemoveFromNonPlayingLoopingList(source);
            break;
        case CQelSoundSourceInternal::kDelayedOneShotList:
            RemoveFromDelayedOneShotList(source);
            break;
        default:
            break;
    }
}

// Lets a stream in, stopping a less important looping one when the limit is reached. Returns 0,
// with the stream left where it was, if there is none. The stream must not be on the streaming
// list already.
int CQelSoundInternal::AddToStreamingList(CQelStreamingSoundSourceInternal* stream) {
    if (m_lStreaming.Count() >= GetMaxStreams()) {
        uint8_t newPriority = GetPriorityGroup(stream->m_nPriorityGroup)->m_nPriority;
        CQelStreamingSoundSourceInternal* victim = nullptr;
        uint8_t victimPriority = newPriority;
        for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
            CQelStreamingSoundSourceInternal* s = Step(m_lStreaming, pos);
            uint8_t p = GetPriorityGroup(s->m_nPriorityGroup)->m_nPriority;
            // Streams that play once are not sacrificed. For a new stream of priority 5 and
            // looping ones of 7 and 8 beside a one-time stream of 9, the looping 8 is stopped.
            if (s->m_bLooping && p > victimPriority) {
                victim = s;
                victimPriority = p;
            }
        }
        if (victim == nullptr) {
            return 0;
        }
        victim->Stop(0);
        AddToNonPlayingStreamingLoopingList(victim);
    }
    RemoveFromNonPlayingStreamingLoopingList(stream);
    stream->m_pListPos = m_lStreaming.AddHead(stream);
    stream->m_nListState = CQelStreamingSoundSourceInternal::kStreamingList;
    CQelSoundPriorityGroup* group = GetPriorityGroup(stream->m_nPriorityGroup);
    if (group->m_nPlayingCount < 255) {
        ++group->m_nPlayingCount;
    }
    return 1;
}

void CQelSoundInternal::RemoveFromStreamingList(CQelStreamingSoundSourceInternal* stream) {
    if (stream->m_nListState != CQelStreamingSoundSourceInternal::kStreamingList) {
        return;
    }
    MoveOcclusionCursorOff(stream->m_pListPos, 2);
    m_lStreaming.Remove(stream->m_pListPos);
    stream->m_pListPos = nullptr;
    stream->m_nListState = CQelStreamingSoundSourceInternal::kNoList;
    CQelSoundPriorityGroup* group = GetPriorityGroup(stream->m_nPriorityGroup);
    if (group->m_nPlayingCount > 0) {
        --group->m_nPlayingCount;
    }
}

void CQelSoundInternal::AddToNonPlayingStreamingLoopingList(CQelStreamingSoundSourceInternal* stream) {
    // Works whether or not the stream left the streaming list when it was stopped, and does
    // nothing if it is on the target list already.
    if (stream->m_nListState == CQelStreamingSoundSourceInternal::kStreamingList) {
        RemoveFromStreamingList(stream);
    }
    if (stream->m_nListState == CQelStreamingSoundSourceInternal::kNonPlayingStreamingLoopingList) {
        return;
    }
    stream->m_pListPos = m_lNonPlayingStreamingLooping.AddHead(stream);
    stream->m_nListState = CQelStreamingSoundSourceInternal::kNonPlayingStreamingLoopingList;
}

void CQelSoundInternal::RemoveFromNonPlayingStreamingLoopingList(CQelStreamingSoundSourceInternal* stream) {
    if (stream->m_nListState == CQelStreamingSoundSourceInternal::kNonPlayingStreamingLoopingList) {
        m_lNonPlayingStreamingLooping.Remove(stream->m_pListPos);
        stream->m_pListPos = nullptr;
        stream->m_nListState = CQelStreamingSoundSourceInternal::kNoList;
    }
}

// A removed node must not stay the occlusion cursor: the cursor moves on to
// the next node, past a list's end to the other list's head.
void CQelSoundInternal::MoveOcclusionCursorOff(CQelLinkedListNode* node, int list) {
    if (node == nullptr || node != m_pOcclusionPos) {
        return;
    }
    // The node is still linked at this point, so its successor can be used.
    if (node->m_pNext != nullptr) {
        m_pOcclusionPos = node->m_pNext;
        return;
    }
    // m_nOcclusionList changes with the cursor so that it names the list the cursor is in: 1 for
    // playing, 2 for streaming. If the other list is empty the cursor becomes null.
    if (list == 1) {
        m_pOcclusionPos = m_lStreaming.GetHeadPos();
        m_nOcclusionList = 2;
    } else {
        m_pOcclusionPos = m_lPlaying.GetHeadPos();
        m_nOcclusionList = 1;
    }
    if (m_pOcclusionPos == node) {
        m_pOcclusionPos = nullptr;
    }
}

// Stops one sound of the group, not all: the one added last, as new entries go to the head. A
// one-shot that still sounds leaves the playing list but is left to play out.
void CQelSoundInternal::InterruptPlayingSound(uint8_t group) {
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lPlaying, pos);
        if (source->m_nPriorityGroup != group) {
            continue;
        }
        if (source->m_bEngineOwned) {
            RetireOneShot(source);
        } else {
            source->ShutDownSource();
            if (source->m_bLooping) {
                AddToNonPlayingLoopingList(source);
            }
        }
        return;
    }
}

// Stops the latest stream of the group; a looping one moves to the non-playing list.
void CQelSoundInternal::InterruptPlayingStream(uint8_t group) {
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        if (stream->m_nPriorityGroup != group) {
            continue;
        }
        stream->Stop(0);
        if (stream->m_bLooping) {
            AddToNonPlayingStreamingLoopingList(stream);
        }
        return;
    }
}

// Takes a one-shot out of the playing count at once, even if it is still heard. It then either
// moves to the finished list or, if silent and not there already, is deleted, so callers must not
// use the pointer afterwards without a check.
void CQelSoundInternal::RetireOneShot(CQelSoundSourceInternal* source) {
    RemoveFromList(source);
    if (source->IsPlaying()) {
        AddToFinishedList(source);
    } else if (source->m_pFinishedPos == nullptr) {
        delete source;
    }
}

void CQelSoundInternal::AddToFinishedList(CQelSoundSourceInternal* source) {
    if (source->m_pFinishedPos == nullptr) {
        source->m_pFinishedPos = m_lFinishedOneShots.AddTail(source);
    }
}

// Answers for the mode now on top. Groups 1 and 2, which follow the music slider, and 11 go on in
// both modes tested here; group 4 goes on in PAUSE but is held in PAUSE_ALL_BUT_MUSIC. For the
// other modes the answer is 1, whether or not they pause anything.
int CQelSoundInternal::GetPauseableGroup(uint8_t group) {
    int mode = GetSoundMode();
    if (mode == CQelSound::CQELSOUND_MODE_PAUSE) {
        return !(group == 1 || group == 2 || group == 4 || group == 11);
    }
    if (mode == CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC) {
        return !(group == 1 || group == 2 || group == 11);
    }
    return 1;
}

int CQelSoundInternal::GetPauseable(CQelSoundSourceInternal* source) {
    return GetPauseableGroup(source->m_nPriorityGroup);
}

int CQelSoundInternal::GetPauseable(CQelStreamingSoundSourceInternal* stream) {
    return GetPauseableGroup(stream->m_nPriorityGroup);
}

// Maps a group to the type GetSliderVolume expects: 1 dialog, 2 sound effects, 3 music. Groups not
// listed, including numbers beyond the table, count as sound effects.
int CQelSoundInternal::GetSliderType(uint8_t group) {
    switch (group) {
        case 8:
        case 9:
        case 16:
        case 17:
        case 26:
            return 1;
        case 1:
        case 2:
            return 3;
        default:
            return 2;
    }
}

// current picks the m_f...Current value instead of the slider's own. An unknown type gives 1.0,
// which leaves a volume unchanged when multiplied.
float CQelSoundInternal::GetSliderVolume(int type, int current) {
    switch (type) {
        case 1:
            return current ? m_fDialogCurrent : m_fDialogSlider;
        case 2:
            return current ? m_fSoundEffectsCurrent : m_fSoundEffectsSlider;
        case 3:
            return current ? m_fMusicCurrent : m_fMusicSlider;
        default:
            return 1.0f;
    }
}
