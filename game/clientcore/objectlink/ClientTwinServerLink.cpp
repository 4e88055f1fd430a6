// The client half of what the server asks of its objects' client twins
// (CQVSClientTwinServices): pose, animations, models, and the creature and
// item states the server's rules read or set on them.
#include "CGameObject.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCCreature.h"
#include "CQVCItem.h"
#include "CQVCObject.h"
#include "CQVSClientTwinServices.h"
#include "ClientObjectServerLink.h"

namespace {

// The model parts the animation base keeps: the main model and the second.
const uint8_t kMainModel = 255;
const uint8_t kSecondModel = 254;

// Switches both model parts together, so the second model never stays visible after the main one
// is hidden. A twin without an animation base, or a part that has no model, is passed over; any
// nonzero value counts as on.
void EnableModelRendering(CQVCObject* twin, int on) {
    CQVCAnimBase* base = twin->GetAnimationBase();
    if (base == nullptr) {
        return;
    }
    for (uint8_t part : {kMainModel, kSecondModel}) {
        if (COzmObject* model = base->GetModel(part)) {
            model->EnableRendering(on != 0);
        }
    }
}

// The order matters: the fade is set up first, and m_bServerDeleted is set before the detach, so
// whatever DetachFromServerObject runs already sees the flag. The twin is not destroyed here.
void FadeOutAndDetach(CQVCCreature* twin) {
    twin->SetFadeState(0);
    twin->SetDesiredFadeState(0, 1, 0, 0);
    twin->m_bServerDeleted = 1;
    twin->DetachFromServerObject();
}

}  // namespace

// Each entry works only on the twin it is handed and captures nothing, so installing needs neither
// a server nor a twin to exist. The entries dereference the twin without a test, so the caller
// must pass one that exists.
void InstallClientTwinServerLink() {
    CQVSClientTwinServices& s = g_cQVSClientTwinServices;
    // The conversion to the base class needs the full definition of CQVCObject, which this file
    // includes; with only a forward declaration it would not compile.
    s.AsGameObject = [](CQVCObject* twin) -> CGameObject* { return twin; };
    s.SetOrientation = [](CQVCObject* twin, const Vector& orientation) { twin->SetOrientation(orientation); };
    s.SetAnimation = [](CQVCObject* twin, uint16_t animation) { twin->SetAnimation(animation, 0, 0); };
    s.EnableModelRendering = EnableModelRendering;

    s.GetOrientation = [](CQVCCreature* twin) { return twin->m_vOrientation; };
    s.AnimationFireAndForget = [](CQVCCreature* twin, uint16_t animation) {
        return twin->AnimationFireAndForget(animation);
    };
    // The last three arguments are fixed here, so the server chooses only the animation, its time
    // and its speed.
    s.InsertFireForgetAnimation = [](CQVCCreature* twin, uint16_t animation, uint32_t ms, float speed) {
        twin->InsertFireForgetAnimation(animation, ms, speed, nullptr, 0, 0);
    };
    // A twin without an animation base answers 0, which the caller cannot tell from a stored class
    // of 0.
    s.GetWeaponWieldClass = [](CQVCCreature* twin) -> uint8_t {
        CQVCAnimBase* base = twin->GetAnimationBase();
        return base != nullptr ? base->m_nWeaponWieldClass : 0;
    };
    s.SetOverlayAnimation = [](CQVCCreature* twin, uint16_t animation) {
        if (CQVCAnimBase* base = twin->GetAnimationBase()) {
            base->SetOverlayAnimation(animation, 1);
        }
    };
    s.ComputeWeaponOverlays = [](CQVCCreature* twin) { twin->ComputeWeaponOverlays(0, 1); };
    s.GetFlourishTimer = [](CQVCCreature* twin) { return twin->m_nFlourishTimer; };
    s.SetFlourishTimer = [](CQVCCreature* twin, int32_t frames) { twin->m_nFlourishTimer = frames; };
    s.SetCorpse = [](CQVCCreature* twin, uint64_t bag) { twin->SetCorpse(bag); };
    s.GetPauseReadyAnimation = [](CQVCCreature* twin) { return twin->GetPauseReadyAnimation(); };
    s.SetCombatState = [](CQVCCreature* twin, int state) { twin->SetCombatState(state); };
    s.SetCombatMode = [](CQVCCreature* twin, int flag) { twin->SetCombatMode(flag); };
    s.GetMovementMode = [](CQVCCreature* twin) { return twin->m_nMovementMode; };
    s.GetDriveRunning = [](CQVCCreature* twin) { return static_cast<int>(twin->m_bDriveRunning); };
    s.PlaySoundSetSound = [](CQVCCreature* twin, int entry, int threeDimensional) {
        twin->PlaySoundSetSound(entry, threeDimensional);
    };
    s.GetPsiShield = [](CQVCCreature* twin) { return twin->GetPsiShield(); };
    s.SetInParty = [](CQVCCreature* twin, int flag) { twin->SetInParty(flag); };
    // Writes the field directly, where the party flag above goes through the twin's own setter.
    s.SetPuppet = [](CQVCCreature* twin, int puppet) { twin->m_bIsPuppet = puppet; };
    s.FadeOutAndDetach = FadeOutAndDetach;
    s.SetLockOrientationToObject = [](CQVCCreature* twin, uint64_t id, int force) {
        twin->SetLockOrientationToObject(id, force);
    };
    s.LookAt = [](CQVCCreature* twin, uint64_t clientId, float range) { twin->LookAt(clientId, range); };
    s.GetHeadTurnHorizontal = [](CQVCCreature* twin) { return twin->GetHeadTurnHorizontal(); };

    s.PowerItem = [](CQVCItem* twin, int on, int unused, int animate, int silent) {
        twin->PowerItem(on, unused, animate, silent);
    };
}
