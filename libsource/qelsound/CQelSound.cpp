/*
 * Forwards the game's sound calls to a CQelSoundInternal, which does the work. Whether that object
 * exists is decided once, in the constructor, from g_bDisableSound; changing the flag later
 * neither creates nor removes it. The methods that reach the engine therefore test m_pInternal
 * first, and setters do nothing without it while getters return a fixed value. The globals shared
 * by the engine and its sources are also defined here.
 */
#include "CQelSound.h"

#include "CQelSoundInternal.h"

// The "Disable Sound" setting, read by the start-up code.
int g_bDisableSound = 0;
int g_bSoundPaused = 0;
// Both counts stay 0 until the engine allocates its voices: 24 2D voices give 12 handles in all, 4
// of them general.
int g_totalStreamingHandlesAvailable = 0;
int g_generalStreamingHandlesAvailable = 0;
QelObstructionFactorSource g_pfnQelGetObstructionFactor = nullptr;
QelCreditSequenceSource g_pfnQelGetCreditSequenceInProgress = nullptr;
CQelSound* g_pQelSound = nullptr;

// An engine is made here even if the audio API then fails to start; it stays uninitialised and
// hands out no voices.
CQelSound::CQelSound(uint8_t number2DVoices, uint8_t number3DVoices, int, int) : m_pInternal(nullptr) {
    if (!g_bDisableSound) {
        m_pInternal = new CQelSoundInternal(number2DVoices, number3DVoices);
    }
}

CQelSound::~CQelSound() {
    delete m_pInternal;
}

void CQelSound::Render() {
    if (m_pInternal != nullptr) {
        m_pInternal->Render();
    }
}

void CQelSound::SetSoundMode(int mode, int movie) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetSoundMode(mode, movie);
    }
}

int CQelSound::GetSoundMode() {
    return m_pInternal != nullptr ? m_pInternal->GetSoundMode() : 0;
}

int CQelSound::GetSoundModeDepth() {
    return m_pInternal != nullptr ? m_pInternal->m_nModeTop : 0;
}

int CQelSound::GetLostFocusPaused() {
    return m_pInternal != nullptr ? m_pInternal->m_bLostFocusPaused : 0;
}

uint32_t CQelSound::PlayOneShotSound(const CResRef& name, uint8_t group, uint32_t delay, uint8_t volume,
                                     float fixedVariance, float pitchVariance) {
    if (m_pInternal == nullptr) {
        return 0;
    }
    return m_pInternal->PlayOneShotSound(name, group, delay, volume, fixedVariance, pitchVariance);
}

uint32_t CQelSound::Play3DOneShotSound(const CResRef& name, const Vector& position, float heightOffset,
                                       uint8_t group, uint32_t delay, uint8_t volume, float fixedVariance,
                                       float pitchVariance) {
    if (m_pInternal == nullptr) {
        return 0;
    }
    return m_pInternal->Play3DOneShotSound(name, position, heightOffset, group, delay, volume, fixedVariance,
                                           pitchVariance);
}

void CQelSound::StopAllOneShots() {
    if (m_pInternal != nullptr) {
        m_pInternal->StopAllOneShots();
    }
}

void CQelSound::SetMusicVolume(float volume, int setGroupVolume) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetMusicVolume(volume, setGroupVolume);
    }
}

void CQelSound::SetSoundEffectVolume(float volume) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetSoundEffectVolume(volume);
    }
}

void CQelSound::SetDialogVolume(float volume) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetDialogVolume(volume);
    }
}

// Limits the bias to 0.1 to 1.9 before storing it, so 2.5 is kept as 1.9.
void CQelSound::Set2D3DBias(float bias) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_f2D3DBias = bias < 0.1f ? 0.1f : (bias > 1.9f ? 1.9f : bias);
    }
}

float CQelSound::Get2D3DBias() {
    return m_pInternal != nullptr ? m_pInternal->m_f2D3DBias : 0.5f;
}

// Counts the upper half too, whose handles went to the streams: of 24 voices, 12 play 2D samples.
// With sound off the answer is the smallest number the engine would ask for.
uint8_t CQelSound::GetNumber2DVoices() {
    return m_pInternal != nullptr ? m_pInternal->m_nNumber2DVoices : 24;
}

uint8_t CQelSound::GetNumber3DVoices() {
    return m_pInternal != nullptr ? m_pInternal->m_nNumber3DVoices : 16;
}

void CQelSound::SetListenerPosition(const Vector& position) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetListenerPosition(position);
    }
}

void CQelSound::SetListenerOrientation(const Vector& forward, const Vector& up) {
    if (m_pInternal != nullptr) {
        m_pInternal->SetListenerOrientation(forward, up);
    }
}

// With sound off out is left untouched, so the caller should set it beforehand.
void CQelSound::GetListenerPosition(Vector& out) {
    if (m_pInternal != nullptr) {
        out = m_pInternal->m_vListenerPosition;
    }
}

// Asks for the present voice numbers again, raised to at least 24 and 16. A count cut to 20 by a
// shortage of handles is thus tried at 24 once more.
int CQelSound::ReInitialize(int, int) {
    if (m_pInternal == nullptr) {
        return 0;
    }
    uint8_t n2D = m_pInternal->m_nNumber2DVoices;
    uint8_t n3D = m_pInternal->m_nNumber3DVoices;
    return m_pInternal->Initialize(n2D < 24 ? 24 : n2D, n3D < 16 ? 16 : n3D);
}

// The multiplier must be stored before ApplyNewVolume, which works out the volumes anew. It is
// set, not multiplied, so repeated starts do not add up and one stop ends them all.
void CQelSound::StartDuckingMusicAndAmbientSounds() {
    if (m_pInternal != nullptr) {
        m_pInternal->m_fDuckingMultiplier = 0.2f;
        m_pInternal->ApplyNewVolume(0);
    }
}

void CQelSound::StopDuckingMusicAndAmbientSounds() {
    if (m_pInternal != nullptr) {
        m_pInternal->m_fDuckingMultiplier = 1.0f;
        m_pInternal->ApplyNewVolume(0);
    }
}

void CQelSound::EnableStreamingEnvironmentEffects(int enable) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_bStreamingEnvironmentEffects = enable;
    }
}

void CQelSound::EnableNonStreamingEnvironmentEffects(int enable) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_bNonStreamingEnvironmentEffects = enable;
    }
}

// Environment effects are not rendered, so none is ever in use.
int CQelSound::GetEAX() {
    return 0;
}

int CQelSound::GetBestEAXAvailable() {
    return m_pInternal != nullptr ? m_pInternal->m_nBestEnvironmentLevel : 0;
}

void CQelSound::SetDesiredEnvironment(int environment) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_nDesiredEnvironment = environment;
    }
}

void CQelSound::SetDesiredAmbientScale(float scale) {
    if (m_pInternal != nullptr) {
        m_pInternal->m_fDesiredAmbientScale = scale;
    }
}

// The record is never null, since GetPriorityGroup falls back to a default group. With sound off
// both distances keep the caller's values.
void CQelSound::GetPriorityGroupDistance(uint8_t group, float& maxVolumeDistance, float& minVolumeDistance) {
    if (m_pInternal != nullptr) {
        CQelSoundPriorityGroup* record = m_pInternal->GetPriorityGroup(group);
        maxVolumeDistance = record->m_fMaxVolumeDistance;
        minVolumeDistance = record->m_fMinVolumeDistance;
    }
}
