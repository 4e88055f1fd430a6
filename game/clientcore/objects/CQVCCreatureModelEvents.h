#pragma once
// What a creature's body model events play: footsteps by the surface under
// the creature, swing, clash, parry, hit and fall sounds chosen from the rule
// tables, the target's hit reactions and pain sounds, impact and energy-blade
// contact visuals, the wielded item models moved between the hands, and the
// creature's sound-set entries. Presentation only; nothing goes to the
// server. The creature's operations are in CQVCCreatureModelEvents.cpp. Game
// thread only.
#include <cstdint>

class COzmObject;
class CQelStreamingSoundSource;

// The models and the sound the events leave on a creature; freed with it.
class CQVCCreatureModelEventState {
public:
    static constexpr int kHitVisualSlots = 12;

    CQVCCreatureModelEventState() = default;
    ~CQVCCreatureModelEventState();
    CQVCCreatureModelEventState(const CQVCCreatureModelEventState&) = delete;
    CQVCCreatureModelEventState& operator=(const CQVCCreatureModelEventState&) = delete;

    // Stops and frees the sound-set sound.
    void ReleaseSoundSetSound();

    uint64_t m_oidLastWieldedRight = 0x7F000000;
    uint64_t m_oidLastWieldedLeft = 0x7F000000;
    // The last footstep splashed (the next splash keeps the step height).
    int32_t m_bFirstSplash = 0;
    // Height of the last footstep visual, refreshed when forced or when the
    // creature has climbed or dropped more than 1 from it.
    float m_fFootstepHeight = 0.0f;
    // Impact models, owned; a slot is reused once its "impact" has played.
    COzmObject* m_pHitVisuals[kHitVisualSlots] = {};
    // The last sound-set sound, owned.
    CQelStreamingSoundSource* m_pSoundSetSound = nullptr;
};

// The body model's event callbacks. The user data is the creature, except
// for "hit", whose user data is the creature's current attack data.
void FootstepEvent(COzmObject* model, const char* event, void* creature);
void HitEvent(COzmObject* model, const char* event, void* attack);
void HitGroundEvent(COzmObject* model, const char* event, void* creature);
void SwingShortEvent(COzmObject* model, const char* event, void* creature);
void SwingLongEvent(COzmObject* model, const char* event, void* creature);
void SwingTwirlEvent(COzmObject* model, const char* event, void* creature);
void HitClashEvent(COzmObject* model, const char* event, void* creature);
void HitParryEvent(COzmObject* model, const char* event, void* creature);
void HitContactEvent(COzmObject* model, const char* event, void* creature);
void Blur(COzmObject* model, const char* event, void* creature);
void Unblur(COzmObject* model, const char* event, void* creature);
// The swing sound of the creature with that id.
void Swing(const char* prefix, uint64_t creatureId, int variants);
// "AppearanceForceUpdate" re-wields both hands, "Loading" wields unpowered
// and silently; any other name (or none) wields what changed.
void SwitchWeaponEvent(COzmObject* model, const char* event, void* creature);

// Fills and empties the creature's event table (g_pfnCreatureModelEvents).
void InstallCreatureModelEvents();
void RemoveCreatureModelEvents();
