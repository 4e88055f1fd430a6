#pragma once
// A visual effect placed in the world on its own, not on an object: an
// explosion on the ground, a footstep splash, the visual of an area-of-effect
// object. It owns one effect model through a visual-effect wrapper and runs
// through impact (1), duration (2) and cessation (3), each with its model
// animation and its "visualeffects" sound. A registered effect (the area's
// fire-and-forget effects, footsteps) is in the client object table and the
// updater and deletes itself once done; an owned one (argument 0, the
// area-of-effect object's) is driven by its owner and goes dormant instead.
// Object type 11, shared with the area-of-effect object: it answers null to
// AsQVCAreaOfEffectObject. Game thread only.
#include <cstdint>

#include "CQVCObject.h"
#include "CQelLinkedList.h"

class C2DA;
class COzmObject;
class COzmScene;
class CQelSoundSource;

class CQVCVisualEffect : public CQVCObject {
public:
    static constexpr uint32_t kEndingMs = 3000;

    // Non-zero: entered into the client object table under a new internal
    // id and into the client object updater.
    explicit CQVCVisualEffect(int registerObject);
    ~CQVCVisualEffect() override;

    // Reads the "visualeffects" row labelled with the id: model (the
    // low-quality one when the option asks for it), ground orientation and
    // camera shake. 0 when the row names a model that cannot be loaded (the
    // id is then not kept); 1 otherwise, also without any model.
    int LoadEffect(int id);
    // Makes the wrapper when there is none and loads the model as the main
    // model; 1 on success.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    void SetPosition(const Vector& position) override;
    // Starts the phase: its sound, its animation (impact and cessation once,
    // timed; anything else looping, untimed).
    using CQVCObject::SetAnimation;
    int SetAnimation(uint16_t phase);
    void AIUpdate() override;
    // The row's rumble pattern when the position is close enough to the
    // player.
    void DoVFXRumble();

    // Models kept across effects; nothing adds to it, the client's shut-down
    // empties it.
    static CQelLinkedList<COzmObject> m_lstCachedVFX;
    static void UnloadCachedVFX();

    // Owned.
    CQelSoundSource* m_pDurationSound = nullptr;
    uint32_t m_nEndingTimeLeft = 0;  // ms
    uint32_t m_nPhaseTimeLeft = 0;   // ms
    int32_t m_nEffectId = -1;
    uint16_t m_nPhase = 0;
    int32_t m_bEnding = 0;
    // Finished and kept by its owner; the update does nothing more.
    int32_t m_bDormant = 0;
    int32_t m_bEndAfterImpact = 0;
    int32_t m_bDeleteWhenDone = 1;
    int32_t m_bOrientWithGround = 0;

private:
    void PlayRowSound(const char* column);
    void StopDurationSound();
};

// What the effects in the world share.
namespace QVCEffects {

// The scene of the client module's current area; null without one.
COzmScene* CurrentScene();
// A static hit check through the scene from top to bottom with the client's
// hit-check material mask: 1 with the point, the normal and the surface bit
// of the face hit (each out may be null).
int GroundHit(COzmScene* scene, const Vector& top, const Vector& bottom, Vector* point, Vector* normal,
              int* surface);
// A cell of a rules table; empty when the table, row or cell is missing.
CQelString TextCell(C2DA* table, const CQelString& row, const char* column);
CQelString TextCell(C2DA* table, int row, const char* column);
// The first present cell of the visual-effect model columns; empty when
// none is.
CQelString FirstModelCell(C2DA* table, const CQelString& row);
// Whole milliseconds, truncated; 0 below 1 or for no number.
uint32_t Milliseconds(float ms);
// Milliseconds of an animation length, at least 1: a phase without an
// animation still ends at the next update.
uint32_t PhaseMs(float lengthMs);

}  // namespace QVCEffects
