#pragma once
// The wind of one scene: its clock and the emitters it blows. The wind
// code fills in the motion; until then the clock runs and the emitters are
// only listed. Owned by its scene. Game thread only.
#include "List.h"

class PartEmitter;

class WindManager {
public:
    WindManager() = default;
    virtual ~WindManager() = default;
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    // Advances the wind's clock by dt seconds.
    virtual void updateTimer(float dt) { m_fTime += dt; }
    // Lists the emitter once.
    virtual void RegisterWindyEmitter(PartEmitter* emitter);
    virtual void UnregisterWindyEmitter(PartEmitter* emitter) { m_pWindyEmitters.Remove(emitter); }

    float m_fTime = 0.0f;
    // Not owned.
    List<PartEmitter*> m_pWindyEmitters;
};
