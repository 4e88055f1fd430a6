/*
 * Forwards the game's calls to an internal source that the wrapper creates and deletes, testing
 * for a missing one each time. The internal source is tied to the engine that exists at
 * construction and is not attached to a later one. Most calls pass straight through; the wrapper
 * itself limits the volume, adds the height offset and resets the length when the name changes.
 */
#include "CQelSoundSource.h"

#include "CQelSound.h"
#include "CQelSoundSourceInternal.h"

namespace {

CQelSoundSourceInternal* MakeInternal() {
    if (g_bDisableSound) {
        return nullptr;
    }
    // Without an engine the source still exists and stores settings, but does not count as
    // initialized and cannot play.
    return new CQelSoundSourceInternal(g_pQelSound != nullptr ? g_pQelSound->m_pInternal : nullptr);
}

}  // namespace

CQelSoundSource::CQelSoundSource() : m_pInternal(MakeInternal()) {}

CQelSoundSource::CQelSoundSource(const CResRef& name) : m_pInternal(MakeInternal()) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetResRef(name, 0);
    }
}

CQelSoundSource::~CQelSoundSource() {
    delete m_pInternal;
}

uint32_t CQelSoundSource::Play() {
    return m_pInternal != nullptr ? m_pInternal->Play(0, 0) : 0;
}

void CQelSoundSource::Stop() {
    if (m_pInternal != nullptr) {
        m_pInternal->ShutDownSource();
    }
}

void CQelSoundSource::SetResRef(const CResRef& name, int request) {
    if (m_pInternal == nullptr) {
        return;
    }
    m_pInternal->ShutDownSource();
    // A length of 0, with the data released by ShutDownSource, makes the next Play read the new
    // sound's format; otherwise the old length and rate would stay.
    m_pInternal->m_nLength = 0;
    m_pInternal->SetResRef(name, request);
}

void CQelSoundSource::SetVolume(uint8_t volume) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetVolume(volume >= 128 ? 127 : volume, 0, 1.0f);
    }
}

void CQelSoundSource::SetPriorityGroup(uint8_t group) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetPriorityGroup(group);
    }
}

void CQelSoundSource::Set3D(int flag) {
    if (m_pInternal != nullptr) {
        m_pInternal->Set3D(flag);
    }
}

void CQelSoundSource::SetLooping(int flag) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetLooping(flag);
    }
}

int CQelSoundSource::GetLooping() {
    return m_pInternal != nullptr ? m_pInternal->m_bLooping : 0;
}

void CQelSoundSource::SetPosition(const Vector& position, float heightOffset) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetPosition(Vector(position.x, position.y, position.z + heightOffset));
    }
}

void CQelSoundSource::SetDistance(float maxVolumeDistance, float minVolumeDistance) {
    if (m_pInternal != nullptr) {
        // A later SetPriorityGroup overwrites both distances with the group's own.
        m_pInternal->m_fMaxVolumeDistance = maxVolumeDistance;
        m_pInternal->m_fMinVolumeDistance = minVolumeDistance;
    }
}

void CQelSoundSource::SetPitchVariance(float variance) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetPitchVariance(variance);
    }
}

int CQelSoundSource::SetFixedVariance(float variance) {
    return m_pInternal != nullptr ? m_pInternal->SetFixedVariance(variance) : 0;
}

int CQelSoundSource::IsHardwarePlayingSoundPleaseDontUseThis() {
    return m_pInternal != nullptr ? m_pInternal->IsPlaying() : 0;
}
