/*
 * Forwards the game's stream calls to an implementation object that the wrapper creates and
 * deletes. With sound disabled at construction that object is null, which is why the methods test
 * it before use. Some setters only write a field, and the value counts when the implementation
 * next works out its 3D level. SetPriorityGroup copies the group's distances into the stream, so a
 * SetDistance meant to last has to come after it.
 */
#include "CQelStreamingSoundSource.h"

#include "CQelSound.h"
#include "CQelStreamingSoundSourceInternal.h"

CQelStreamingSoundSource::CQelStreamingSoundSource(int dedicated) : m_pInternal(nullptr) {
    if (!g_bDisableSound) {
        // Without g_pQelSound the implementation is still made, but with a null engine, and its
        // Play then returns 0.
        m_pInternal = new CQelStreamingSoundSourceInternal(
            g_pQelSound != nullptr ? g_pQelSound->m_pInternal : nullptr, dedicated);
    }
}

CQelStreamingSoundSource::~CQelStreamingSoundSource() {
    delete m_pInternal;
}

uint32_t CQelStreamingSoundSource::Play(const CResRef& name, uint16_t type, int voice, int music, int) {
    return m_pInternal != nullptr ? m_pInternal->Play(name, type, voice, music) : 0;
}

void CQelStreamingSoundSource::Stop(int close) {
    if (m_pInternal != nullptr) {
        m_pInternal->Stop(close);
    }
}

void CQelStreamingSoundSource::FadeAndStop(uint32_t ms) {
    if (m_pInternal != nullptr) {
        m_pInternal->FadeAndStop(ms);
    }
}

void CQelStreamingSoundSource::Pause() {
    if (m_pInternal != nullptr) {
        m_pInternal->Pause();
    }
}

void CQelStreamingSoundSource::Resume() {
    if (m_pInternal != nullptr) {
        m_pInternal->Resume();
    }
}

int CQelStreamingSoundSource::IsPlaying() {
    return m_pInternal != nullptr ? m_pInternal->IsPlaying() : 0;
}

int CQelStreamingSoundSource::IsDone() {
    return m_pInternal != nullptr ? m_pInternal->IsDone() : 0;
}

CResRef CQelStreamingSoundSource::GetFilePlaying() {
    // The name is that of the last Play that set up file names, and it stays after Stop.
    return m_pInternal != nullptr ? m_pInternal->m_cResRef : CResRef();
}

void CQelStreamingSoundSource::SetLooping(int flag) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetLooping(flag);
    }
}

int CQelStreamingSoundSource::GetLooping() {
    return m_pInternal != nullptr ? m_pInternal->m_bLooping : 0;
}

void CQelStreamingSoundSource::SetVolume(uint8_t volume) {
    if (m_pInternal != nullptr) {
        // Passing 0 stores the level as the stream's own, which a later Play reuses.
        m_pInternal->SetVolume(volume >= 128 ? 127 : volume, 0, 1.0f);
    }
}

void CQelStreamingSoundSource::SetPriorityGroup(uint8_t group) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetPriorityGroup(group);
    }
}

void CQelStreamingSoundSource::Set3D(int flag) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_b3D = flag;
    }
}

void CQelStreamingSoundSource::SetDistance(float maxVolumeDistance, float minVolumeDistance) {
    if (m_pInternal != nullptr) {
        // Full level reaches out to maxVolumeDistance and silence begins beyond minVolumeDistance,
        // so the second must be the larger.
        m_pInternal->m_fMaxVolumeDistance = maxVolumeDistance;
        m_pInternal->m_fMinVolumeDistance = minVolumeDistance;
    }
}

void CQelStreamingSoundSource::SetPosition(const Vector& position) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_vPosition = position;
    }
}

void CQelStreamingSoundSource::SetReverbEnabled(int flag) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetReverbEnabled(flag);
    }
}

void CQelStreamingSoundSource::SetStreamingMusicForMovie(int flag) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_bMovieMusic = flag;
    }
}
