/*
 * Joins a looping sound source to a dummy object that follows a part of a room model. Each Control
 * call runs the attach behaviour first and then copies the dummy's position to the source.
 * PlaySoundA starts the sound, either called directly or through PlayRoomSoundEvent when the model
 * fires its event.
 */
#include "CQVBehaviorAttachSound.h"

#include "COzmObject.h"
#include "CQelStreamingSoundSource.h"

namespace {
constexpr uint8_t kPriorityGroup = 25;
constexpr float kMinDistance = 20.0f;
constexpr float kMaxDistance = 150.0f;
constexpr uint16_t kWaveType = 4;
}  // namespace

CQVBehaviorAttachSound::CQVBehaviorAttachSound(COzmObject* object, COzmObject* target, const char* part,
                                               const CResRef& sound)
    : COzmBehaviorAttach(object, target, target != nullptr ? target->GetPart(part) : nullptr),
      m_cSound(sound),
      m_pSource(new CQelStreamingSoundSource(0)) {
    m_pSource->SetLooping(1);
    m_pSource->Set3D(1);
    m_pSource->SetPriorityGroup(kPriorityGroup);
    m_pSource->SetDistance(kMinDistance, kMaxDistance);
}

CQVBehaviorAttachSound::~CQVBehaviorAttachSound() {
    m_pSource->Stop(1);
    delete m_pSource;
}

int CQVBehaviorAttachSound::Control(float seconds) {
    int result = COzmBehaviorAttach::Control(seconds);
    if (m_pObject != nullptr) {
        m_pSource->SetPosition(m_pObject->GetPosition());
    }
    return result;
}

void CQVBehaviorAttachSound::PlaySoundA() {
    // An event that fires again while the sound loops does not restart it, so m_nPlays counts real
    // starts only.
    if (!m_pSource->IsPlaying()) {
        ++m_nPlays;
        m_pSource->Play(m_cSound, kWaveType, 0, 0, 0);
    }
}

// The user pointer must be the behaviour itself. The callback has to be deregistered before that
// behaviour is deleted.
void PlayRoomSoundEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        static_cast<CQVBehaviorAttachSound*>(user)->PlaySoundA();
    }
}
