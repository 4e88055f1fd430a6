#pragma once
// What the server asks of the client twins of its objects: their pose,
// animations, models and the few creature and item states the server's
// rules read or set on them. The twins are the client's, which sits above
// the server's libraries; the client's object link installs these calls when
// the client starts (InstallClientObjectServerLink). A call left null acts
// as a missing twin: nothing is done and the neutral answer beside it is
// given. Twins are passed as the opaque pointers the server objects hold.
// Game thread only.
#include <cstdint>

#include "Vector.h"

class CGameObject;
class CQVCCreature;
class CQVCItem;
class CQVCObject;

struct CQVSClientTwinServices {
    // The twin as a game object, whose typed views (AsQVCCreature and the
    // rest) tell its kind; null.
    CGameObject* (*AsGameObject)(CQVCObject* twin) = nullptr;

    // Any twin.
    void (*SetOrientation)(CQVCObject* twin, const Vector& orientation) = nullptr;
    // The animation with no dialog flag.
    void (*SetAnimation)(CQVCObject* twin, uint16_t animation) = nullptr;
    // Shows or hides the main and second models of the twin's animation
    // base; nothing without one.
    void (*EnableModelRendering)(CQVCObject* twin, int on) = nullptr;

    // Creature twins.
    // The facing the creature twin shows (a unit vector).
    Vector (*GetOrientation)(CQVCCreature* twin) = nullptr;  // (0, 0, 0)
    // 1 when the animation joined the fire-and-forget queue (0).
    int (*AnimationFireAndForget)(CQVCCreature* twin, uint16_t animation) = nullptr;
    // Queues the animation for the milliseconds at the speed; no attack data.
    void (*InsertFireForgetAnimation)(CQVCCreature* twin, uint16_t animation, uint32_t durationMs,
                                      float speed) = nullptr;
    // The weapon class the twin's animation base shows (0 without one) and
    // its overlay animation (nothing without one).
    uint8_t (*GetWeaponWieldClass)(CQVCCreature* twin) = nullptr;  // 0
    void (*SetOverlayAnimation)(CQVCCreature* twin, uint16_t animation) = nullptr;
    void (*ComputeWeaponOverlays)(CQVCCreature* twin) = nullptr;
    // The flourish's cool-down counter, in frames.
    int32_t (*GetFlourishTimer)(CQVCCreature* twin) = nullptr;  // 0
    void (*SetFlourishTimer)(CQVCCreature* twin, int32_t frames) = nullptr;
    // The body bag (a client id) the dead creature's twin leaves behind.
    void (*SetCorpse)(CQVCCreature* twin, uint64_t bagClientId) = nullptr;
    uint16_t (*GetPauseReadyAnimation)(CQVCCreature* twin) = nullptr;  // 0
    void (*SetCombatState)(CQVCCreature* twin, int state) = nullptr;
    void (*SetCombatMode)(CQVCCreature* twin, int flag) = nullptr;
    // The twin's movement mode (1 driving) and whether it runs.
    int32_t (*GetMovementMode)(CQVCCreature* twin) = nullptr;  // 0
    int (*GetDriveRunning)(CQVCCreature* twin) = nullptr;      // 0
    void (*PlaySoundSetSound)(CQVCCreature* twin, int entry, int threeDimensional) = nullptr;
    int (*GetPsiShield)(CQVCCreature* twin) = nullptr;  // 0
    void (*SetInParty)(CQVCCreature* twin, int flag) = nullptr;
    void (*SetPuppet)(CQVCCreature* twin, int puppet) = nullptr;
    // The twin fades out, is marked deleted by the server and forgets its
    // server creature.
    void (*FadeOutAndDetach)(CQVCCreature* twin) = nullptr;
    void (*SetLockOrientationToObject)(CQVCCreature* twin, uint64_t id, int force) = nullptr;
    // The twin's head turns to the client object of that id within the
    // range; the invalid id ends the look.
    void (*LookAt)(CQVCCreature* twin, uint64_t clientId, float range) = nullptr;
    // How far the twin's head turns to either side, in degrees.
    float (*GetHeadTurnHorizontal)(CQVCCreature* twin) = nullptr;  // 0

    // Item twins.
    void (*PowerItem)(CQVCItem* twin, int on, int unused, int animate, int silent) = nullptr;
};

extern CQVSClientTwinServices g_cQVSClientTwinServices;

// The twin as a game object for its typed views; null without a twin or
// without the call.
inline CGameObject* ClientTwinObject(CQVCObject* twin) {
    return twin != nullptr && g_cQVSClientTwinServices.AsGameObject != nullptr
               ? g_cQVSClientTwinServices.AsGameObject(twin)
               : nullptr;
}
