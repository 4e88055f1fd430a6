/*
 * Runs a player's gun: Control keeps it glued and counts the cool-down toward 0, and Fire refuses
 * until then and restarts it at the rate of fire.
 */
#include "CQVMGBehaviorFire.h"

#include "COzmObject.h"
#include "CQVMiniGameServices.h"

namespace {
const uint8_t kFireSoundGroup = 23;
}  // namespace

CQVMGBehaviorFire::CQVMGBehaviorFire(COzmObject* gun, COzmObject* object, COzmPart* part)
    : COzmBehaviorAttach(gun, object, part) {}

int CQVMGBehaviorFire::Control(float dt) {
    if (!COzmBehaviorAttach::Control(dt)) {
        return 0;
    }
    if (m_fCoolDown > 0.0f) {
        // Ends on exactly 0, which Fire tests for: 0.1 left and a dt of 0.25 give 0, not -0.15.
        m_fCoolDown = m_fCoolDown > dt ? m_fCoolDown - dt : 0.0f;
    }
    return 1;
}

int CQVMGBehaviorFire::Fire() {
    if (m_fCoolDown != 0.0f) {
        return 0;
    }
    m_fCoolDown = m_fRateOfFire;
    m_pObject->PlayAnimation("fire", 1.0f, 0x1, 0.0f);
    m_pObject->PlayAnimation("ready", 1.0f, 0x20, 0.0f);
    if (m_cFireSound.IsValid() && g_cQVMiniGameServices.PlaySound != nullptr) {
        g_cQVMiniGameServices.PlaySound(m_cFireSound, kFireSoundGroup, 0);
    }
    return 1;
}
