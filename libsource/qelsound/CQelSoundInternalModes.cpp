// Sound modes, pausing, volumes, one-shot sounds and the listener.
#include <cctype>

#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSourceInternal.h"
#include "CQelStreamingSoundSourceInternal.h"

namespace {

float Clamp(float value, float low, float high) {
    return value < low ? low : (value > high ? high : value);
}

// SetSoundMode enters these three modes by pausing the lists and leaves them through
// ResumeAllSounds; a new pausing mode has to be added here, or it would neither pause nor resume
// anything.
bool IsPauseMode(int mode) {
    return mode == CQelSound::CQELSOUND_MODE_PAUSE || mode == CQelSound::CQELSOUND_MODE_PAUSE_ALL ||
           mode == CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC;
}

}  // namespace

// Works on a stack of modes: a mode other than GENERIC is pushed, GENERIC pops one level and
// applies the entry it uncovers, and the effect of the old top is undone before the new one
// starts. Lost and gained focus are handled apart in the loop and are never stored on the stack.
void CQelSoundInternal::SetSoundMode(int mode, int movie) {
    while (mode == CQelSound::CQELSOUND_MODE_LOSTFOCUS || mode == CQelSound::CQELSOUND_MODE_GAINFOCUS) {
        if (mode == CQelSound::CQELSOUND_MODE_LOSTFOCUS) {
            if (movie) {
                PauseAllButStreamingMusicForMovie();
            } else {
                PauseAllSounds(1);
            }
            // The stack stays as it was while focus is away, so that gaining focus can restore the
            // mode that was on top.
            m_bLostFocusPaused = 1;
            return;
        }
        m_bLostFocusPaused = 0;
        // This also wakes sounds that a pause mode on the stack was holding, which is why that
        // mode has to be applied again afterwards.
        ResumeAllSounds();
        if (m_nModeTop == 0) {
            return;
        }
        // The mode on top is pushed again below, which applies it afresh.
        mode = m_aModeStack[m_nModeTop];
        // Without this step the mode would equal the top and the duplicate test below would return
        // early. With a pause mode at index 2, the top drops to 1, the push brings it back to 2
        // and the lists are paused again.
        --m_nModeTop;
        movie = 0;
    }
    int current = m_aModeStack[m_nModeTop];
    // Setting the current mode twice adds no second level, so a single GENERIC still leaves it.
    // GENERIC itself is exempt because it asks for a pop.
    if (mode == current && mode != CQelSound::CQELSOUND_MODE_GENERIC) {
        return;
    }
    if (current == CQelSound::CQELSOUND_MODE_MUTE) {
        UnMuteSound();
    }
    if (IsPauseMode(m_aModeStack[m_nModeTop])) {
        ResumeAllSounds();
    }
    if (mode != CQelSound::CQELSOUND_MODE_GENERIC) {
        // On a full stack the top entry is overwritten: with 10 slots and the top at 9, the new
        // mode replaces slot 9 and the index stays in range.
        m_nModeTop = m_nModeTop + 1 < kModeStackSize ? m_nModeTop + 1 : kModeStackSize - 1;
        m_aModeStack[m_nModeTop] = mode;
    } else {
        // At the bottom there is nothing to pop, so entry 0 stays and is applied again.
        m_nModeTop = m_nModeTop > 0 ? m_nModeTop - 1 : 0;
        mode = m_aModeStack[m_nModeTop];
    }
    if (mode == CQelSound::CQELSOUND_MODE_MUTE) {
        MuteSound();
    } else if (IsPauseMode(mode)) {
        if (movie) {
            PauseAllButStreamingMusicForMovie();
        } else {
            PauseAllSounds(0);
        }
    }
}

// Records only the start and length of the fade-out; no volume is changed here. The m_bMuted test
// keeps a repeated call from restarting a fade that is already running.
void CQelSoundInternal::MuteSound() {
    if (!m_bMuted) {
        m_nFadeInLength = 0;
        m_bMuted = 1;
        m_nFadeOutLength = kMuteFadeMs;
        m_nFadeStart = NowMs();
    }
}

// Mirror of MuteSound: one fade length is zeroed as the other is set, so at most one direction is
// active, and both share m_nFadeStart.
void CQelSoundInternal::UnMuteSound() {
    if (m_bMuted) {
        m_nFadeOutLength = 0;
        m_bMuted = 0;
        m_nFadeInLength = kMuteFadeMs;
        m_nFadeStart = NowMs();
    }
}

// A nonzero all overrides GetPauseable for streams only; sources on the playing list must be
// pauseable in either case.
void CQelSoundInternal::PauseAllSounds(int all) {
    g_bSoundPaused = 1;
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        if (all || GetPauseable(stream)) {
            stream->Pause();
        }
    }
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lPlaying, pos);
        if (!source->IsPaused() && GetPauseable(source)) {
            source->Pause();
        }
    }
}

// Differs from PauseAllSounds in sparing streams marked m_bMovieMusic and in leaving
// g_bSoundPaused untouched.
void CQelSoundInternal::PauseAllButStreamingMusicForMovie() {
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        if (GetPauseable(stream) && !stream->m_bMovieMusic) {
            stream->Pause();
        }
    }
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lPlaying, pos);
        if (!source->IsPaused() && GetPauseable(source)) {
            source->Pause();
        }
    }
}

// Calls Resume on everything in both lists, whichever pause call stopped it and whether or not its
// group is pauseable.
void CQelSoundInternal::ResumeAllSounds() {
    g_bSoundPaused = 0;
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        Step(m_lStreaming, pos)->Resume();
    }
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        Step(m_lPlaying, pos)->Resume();
    }
}

// Feeds each sound its own stored volume again, so that SetVolume runs anew after a slider has
// changed; the slider setters therefore store their values before calling this.
void CQelSoundInternal::ApplyNewVolume(int current) {
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        stream->SetVolume(stream->m_nVolume, current, 1.0f);
    }
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lPlaying, pos);
        source->SetVolume(source->m_nVolume, current, 1.0f);
    }
}

void CQelSoundInternal::SetMusicVolume(float volume, int setGroupVolume) {
    volume = Clamp(volume, 0.0f, 1.0f);
    m_fMusicSlider = volume;
    m_fMusicCurrent = volume;
    // The group record must be written before ApplyNewVolume runs. The product is truncated: a
    // volume of 0.5 gives 63.5 and is stored as 63.
    if (setGroupVolume == 1) {
        int value = static_cast<int>(volume * 127.0f);
        GetPriorityGroup(2)->m_nVolume = static_cast<uint8_t>(value < 0 ? 0 : (value > 127 ? 127 : value));
    }
    ApplyNewVolume(0);
}

void CQelSoundInternal::SetSoundEffectVolume(float volume) {
    volume = Clamp(volume, 0.0f, 1.0f);
    m_fSoundEffectsSlider = volume;
    m_fSoundEffectsCurrent = volume;
    ApplyNewVolume(0);
}

void CQelSoundInternal::SetDialogVolume(float volume) {
    // Unlike the other two sliders this one has a floor above zero: a request for 0 is stored as
    // 0.01.
    volume = Clamp(volume, 0.01f, 1.0f);
    m_fDialogSlider = volume;
    m_fDialogCurrent = volume;
    ApplyNewVolume(0);
}

namespace {

// The settings a one-shot takes before it plays: volume 0 and variances 0
// keep the group's values.
void ApplyOneShotSettings(CQelSoundSourceInternal* source, uint8_t volume, float fixedVariance,
                          float pitchVariance) {
    if (volume != 0) {
        source->SetVolume(volume, 0, 1.0f);
    }
    if (fixedVariance != 0.0f) {
        source->SetFixedVariance(fixedVariance);
    }
    if (pitchVariance != 0.0f) {
        source->SetPitchVariance(pitchVariance);
    }
}

// Plays an engine-owned one-shot now, or after delay ms; a source that no
// list took, or that is done at once, is freed here. The play's result, 0
// for a delayed one.
uint32_t StartOneShot(CQelSoundSourceInternal* source, uint32_t delay) {
    if (delay != 0) {
        source->SetOneShotDelay(delay);
        if (source->m_nListState == CQelSoundSourceInternal::kNoList) {
            delete source;
        }
        return 0;
    }
    uint32_t length = source->Play(0, 0);
    // The mark is read after Play returns, so Play has to leave the source alive and only flag it;
    // the length is saved before the delete.
    if (source->m_bDeleteMark) {
        delete source;
    }
    return length;
}

}  // namespace

uint32_t CQelSoundInternal::PlayOneShotSound(const CResRef& name, uint8_t group, uint32_t delay,
                                             uint8_t volume, float fixedVariance, float pitchVariance) {
    // Rejected before anything is allocated. The caller sees the same 0 as for a delayed sound.
    if (!name.IsValid()) {
        return 0;
    }
    CQelSoundSourceInternal* source = new CQelSoundSourceInternal(this);
    // StopAllOneShots picks out its sources by this flag.
    source->m_bEngineOwned = 1;
    source->SetResRef(name, 0);
    source->SetPriorityGroup(group);
    ApplyOneShotSettings(source, volume, fixedVariance, pitchVariance);
    return StartOneShot(source, delay);
}

uint32_t CQelSoundInternal::Play3DOneShotSound(const CResRef& name, const Vector& position,
                                               float heightOffset, uint8_t group, uint32_t delay,
                                               uint8_t volume, float fixedVariance, float pitchVariance) {
    if (!name.IsValid()) {
        return 0;
    }
    Vector at(position.x, position.y, position.z + heightOffset);
    const char* text = name.GetResRef();
    char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    // The first letter matches in either case, and text[1] is read only once it has matched.
    // "C_ROAR" is streamed, while "cave" goes on to an ordinary source.
    if ((first == 'c' || first == 'n' || first == 'p') && text[1] == '_') {
        // Creature, companion and player lines are long enough to stream.
        delete m_pOneShotStream;
        m_pOneShotStream = new CQelStreamingSoundSourceInternal(this, 0);
        CQelStreamingSoundSourceInternal* stream = m_pOneShotStream;
        stream->SetPriorityGroup(group);
        stream->m_b3D = 1;
        stream->m_vPosition = at;
        if (volume != 0) {
            stream->SetVolume(volume, 0, 1.0f);
        }
        CQelSoundPriorityGroup* record = GetPriorityGroup(group);
        // The distances are copied from the group record before Play, so the stream starts with
        // the range of its group.
        stream->m_fMaxVolumeDistance = record->m_fMaxVolumeDistance;
        stream->m_fMinVolumeDistance = record->m_fMinVolumeDistance;
        return stream->Play(name, 4, 0, 0);
    }
    CQelSoundSourceInternal* source = new CQelSoundSourceInternal(this);
    source->m_bEngineOwned = 1;
    source->SetResRef(name, 0);
    source->Set3D(1);
    source->SetPriorityGroup(group);
    source->SetPosition(at);
    ApplyOneShotSettings(source, volume, fixedVariance, pitchVariance);
    return StartOneShot(source, delay);
}

// Covers the playing list only; delayed one-shots and m_pOneShotStream are left alone.
// RetireOneShot may delete the source, which is tolerable because Step has already moved pos on,
// but it must not remove the following node as well.
void CQelSoundInternal::StopAllOneShots() {
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lPlaying, pos);
        if (source->m_bEngineOwned) {
            RetireOneShot(source);
        }
    }
}

void CQelSoundInternal::SetListenerPosition(const Vector& position) {
    if (position == m_vListenerPosition) {
        return;
    }
    m_vListenerPosition = position;
    if (m_bInitialized) {
        // The engine's z axis is mirrored for the driver: (1, 2, 3) is sent as (1, 2, -3), while
        // the member keeps the unmirrored value.
        g_cQelSoundAPI.set_listener_3D_position(m_hDriver, position.x, position.y, -position.z);
    }
}

void CQelSoundInternal::SetListenerOrientation(const Vector& forward, const Vector& up) {
    // Skips the driver call only if both vectors are unchanged; a change in one sends the pair.
    if (forward == m_vListenerForward && up == m_vListenerUp) {
        return;
    }
    m_vListenerForward = forward;
    m_vListenerUp = up;
    if (m_bInitialized) {
        // Forward and up need the same z flip as the position, or the listener's facing would not
        // match the space its position is given in.
        g_cQelSoundAPI.set_listener_3D_orientation(m_hDriver, forward.x, forward.y, -forward.z, up.x, up.y,
                                                   -up.z);
    }
}
