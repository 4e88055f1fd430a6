// The hard-coded effects a visual effect's stages run on their object: the
// id's hundreds select the kind (environment map, glow, light, alpha,
// colour pulse, beam, model removal, projectiles, textures, spell visual,
// energy-blade throw, shell, field of view, motion blur, attached model,
// distortion), which loads, applies, updates and removes itself here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "CQVBehaviorCamera.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCProjectile.h"
#include "CQVCVisualEffectOnObject.h"
#include "CQVCameraOnAStick.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "OzmSwitches.h"
#include "Scene.h"

namespace {

// ApplyGlowbladeThrow turns the thrown blade's facing upwards by this angle, about the horizontal
// axis at right angles to the facing.
constexpr float kThrowTilt = 1.2217305f;  // 70 degrees

// Null when the GetModule service is not installed or yields no module. The module, area and
// camera helpers below pass that null on, so callers test the last pointer they get.
CQVCModule* EffectModule() {
    return g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
}

CQVCCreature* VisualEffectOnObjectHardCodedPlayerCreature() {
    return g_cQVCObjectServices.GetPlayerCreature != nullptr ? g_cQVCObjectServices.GetPlayerCreature() : nullptr;
}

// Compares creature pointers, so the answer is false for a null object and while there is no
// player creature. Callers rely on this: a true result also proves that the object is not null.
bool IsPlayer(CQVCObject* object) {
    CQVCCreature* player = VisualEffectOnObjectHardCodedPlayerCreature();
    return object != nullptr && player != nullptr && object->AsQVCCreature() == player;
}

CQVCArea* CurrentArea() {
    CQVCModule* module = EffectModule();
    return module != nullptr ? module->m_pArea : nullptr;
}

bool MiniGameRuns() {
    CQVCModule* module = EffectModule();
    return module != nullptr && module->m_pArea != nullptr && module->m_pArea->m_pMiniGame != nullptr;
}

// The module's camera and its current behaviour; null when missing.
COzmCamera* ModuleCamera(CQVCModule* module) {
    return module != nullptr && module->m_pCamera != nullptr ? module->m_pCamera->AsCOzmCamera() : nullptr;
}

COzmBehavior* CurrentCameraBehavior(CQVCModule* module) {
    return module != nullptr && module->m_pCamera != nullptr ? module->m_pCamera->GetBehavior(-1) : nullptr;
}

void UpdateShadowingLights(CQVCArea* area) {
    if (area != nullptr && g_cQVCObjectServices.UpdateShadowingLights != nullptr) {
        g_cQVCObjectServices.UpdateShadowingLights(area);
    }
}

// Takes the model off its object and out of its scene but does not delete it. Ownership stays with
// the caller, which lets a removed effect attach the same model again later.
void DetachAndLeaveScene(COzmObject* model) {
    if (model != nullptr) {
        model->AttachToObject(nullptr, nullptr, 0);
        model->AttachToScene(nullptr);
    }
}

// The item a creature wears in its body slot (bit 1 of the equipment).
CQVCItem* BodyItem(CQVCObject* object) {
    // The object must not be null, since it is asked for its creature at once. Anything that is
    // not a creature has no body item, and callers then treat the object alone.
    CQVCCreature* creature = object->AsQVCCreature();
    if (creature == nullptr) {
        return nullptr;
    }
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    const uint64_t id = creature->GetEquippedItemID(1);
    if (table == nullptr || id == CQVCVisualEffectOnObject::kNoObject ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCItem();
}

// A projectile's travel time over d metres at the volley's pace, in ms.
// The pace formula has no meaning below about 0.6 m (its denominator
// passes through zero), so the time never drops below 1 ms.
uint32_t VolleyTravelMs(float d) {
    // Worked example: 10 m gives 10 / (3 * 2.3026 + 2) = 10 / 8.908 = 1.1226 s, so 1122 ms. At 0.5
    // m the denominator is about -0.08, the result is negative and the next test turns it into 1
    // ms.
    const double ms = static_cast<double>(d) / (3.0 * std::log(static_cast<double>(d)) + 2.0) * 1000.0;
    if (!std::isfinite(ms) || ms < 1.0) {
        return 1;
    }
    // Just above the distance where the denominator is zero the quotient can grow without bound.
    // Converting a double that does not fit into uint32_t is undefined behaviour, so it is capped
    // first.
    if (ms >= static_cast<double>(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(ms);
}

// For a projectile that failed before it was launched. It is taken out of the client AI master
// while the pointer is still valid, and deleted after that.
void DestroyProjectile(CQVCProjectile* projectile) {
    CClientAIMaster* master =
        g_cQVCObjectServices.GetClientAIMaster != nullptr ? g_cQVCObjectServices.GetClientAIMaster() : nullptr;
    if (master != nullptr) {
        master->RemoveObject(projectile);
    }
    delete projectile;
}

// Without a current area the object is attached to a null scene.
void PutIntoAreaScene(CQVCObject* object) {
    CQVCArea* area = CurrentArea();
    object->AttachToScene(area != nullptr ? area->m_pScene : nullptr);
}

// Light animation, shadows, priority and the only-when-dark flag of the
// light ids 300 to 332 and 350 to 382.
struct LightChoice {
    // An empty string means that no animation is played. ApplyLightSource reads the first
    // character, so this must not be null.
    const char* animation;
    int32_t shadows;
    uint8_t priority;
    int32_t onlyWhenDark;
};

LightChoice ChooseLight(uint16_t id) {
    static const char* const kNames[7][4] = {
        {"White_5m", "White_10m", "White_15m", "White_20m"}, {"Blue_5m", "Blue_10m", "Blue_15m", "Blue_20m"},
        {"Yello_5m", "Yello_10m", "Yello_15m", "Yello_20m"}, {"Red_5m", "Red_10m", "Red_15m", "Red_20m"},
        {"Orng_5m", "Orng_10m", "Orng_15m", "Orng_20m"},     {"Purp_5m", "Purp_10m", "Purp_15m", "Purp_20m"},
        {"Gren_5m", "Gren_10m", "Gren_15m", "Gren_20m"}};
    // The two id ranges share one table and differ in playing speed, which ApplyLightSource
    // chooses. Ids 313 and 363 both give base 13, row 3, column 1: "Red_10m".
    const int base = id < 350 ? id - 300 : id - 350;
    if (base < 28) {
        // The column is the light's size. Column 0, the 5m lights, casts no shadows and the three
        // larger sizes do, so id 312 is "Red_5m" without shadows and 313 "Red_10m" with them.
        return {kNames[base / 4][base % 4], base % 4 != 0 ? 1 : 0, 20, 0};
    }
    // The lower number wins in the owner's choice, so any coloured light (20) beats these five.
    // Among themselves the order is Ultra_Vision 49, darkness 50, Dark_Vision 51, Low_Light_Vision
    // 52 and Blind_Vision 53.
    switch (base) {
        case 28:
            return {"Dark_Vision", 0, 51, 1};
        case 29:
            return {"Blind_Vision", 0, 53, 1};
        case 30:
            return {"Low_Light_Vision", 0, 52, 1};
        case 31:
            return {"Ultra_Vision", 0, 49, 0};
        case 32:
            return {"darkness", 0, 50, 1};
        default:
            return {"", 0, 20, 0};
    }
}

// The blur ids that count themselves in the class-wide count.
bool CountsBlur(uint16_t id) {
    return id == 1601 || id == 1602;
}

}  // namespace

EffectProjectileFactory g_pfnNewEffectProjectile = [] { return new CQVCProjectile(); };

// Null when no factory is set or the factory gives none. The three projectile kinds test for it
// and then launch nothing.
CQVCProjectile* CQVCVisualEffectOnObject::NewProjectile() {
    return g_pfnNewEffectProjectile != nullptr ? g_pfnNewEffectProjectile() : nullptr;
}

void CQVCVisualEffectOnObject::AimProjectile(CQVCProjectile* projectile, CQVCObject* target) {
    // With no point given the projectile gets both the target's position and its id. With a point
    // it gets the point alone and no target object is set.
    if (m_vPoint == Vector(0.0f, 0.0f, 0.0f)) {
        projectile->m_vTargetPoint = target->m_vPosition;
        projectile->SetDesiredTargetObject(target->m_idSelf, CQelString(""));
    } else {
        projectile->m_vTargetPoint = m_vPoint;
    }
}

// ---- Classes and dispatch -------------------------------------------------------------

uint8_t CQVCVisualEffectOnObject::GetHardCodedEffectClass(uint16_t id) {
    // Indexed by the id's hundreds: id 450 gives entry 4, class 13. Glow (200s), alpha (400s) and
    // colour pulse (500s) share class 13, so they compete with one another. A new kind in this
    // range needs its entry here as well as its cases in the dispatchers below.
    static const uint8_t kByHundreds[16] = {2, 2, 13, 4, 13, 13, 7, 8, 9, 10, 1, 11, 12, 15, 15, 15};
    // The bound keeps the index inside the 16 entries. Motion blur, attached models and
    // distortion, from 1600 up, get class 0.
    return id < 1600 ? kByHundreds[id / 100] : 0;
}

// Returns 0 when a kind that needs a model cannot get it. Kinds that prepare nothing, and the
// alpha kind, which cannot fail, return 1. Loading touches neither m_bShown nor
// m_bHardCodedApplied.
int CQVCVisualEffectOnObject::LoadHardCodedVisualEffect(uint16_t id) {
    if (id >= 300 && id <= 399) {
        return LoadLightSource();
    }
    if (id >= 400 && id <= 499) {
        LoadAlpha(id);
    } else if (id >= 600 && id <= 699) {
        return LoadBeam(id);
    } else if (id >= 1200 && id <= 1299) {
        return LoadSpellVisual(id);
    } else if (id >= 1700 && id <= 1799) {
        return LoadModelAttachment(id);
    }
    return 1;
}

void CQVCVisualEffectOnObject::ApplyHardCodedVisualEffect(uint16_t id) {
    // The applied flag makes repeated calls harmless: UpdateMotionBlur calls this on each update
    // and relies on the second and later calls doing nothing. An effect that is not shown is not
    // applied.
    if (!m_bShown || m_bHardCodedApplied) {
        return;
    }
    switch (id / 100) {
        case 0:
        case 1:
            ApplyEnvironmentMap(id);
            break;
        case 2:
            ApplySelfIllumination(id);
            break;
        case 3:
            ApplyLightSource(id);
            break;
        case 4:
            ApplyAlpha(id);
            break;
        case 5:
            ApplyColourPulse(id);
            break;
        case 6:
            AttachBeam();
            // The model is null when loading failed. AttachBeam returns quietly in that case, so
            // the animation needs its own test.
            if (m_pHardCodedModel != nullptr) {
                m_pHardCodedModel->PlayAnimation("cast01", 1.0f, 0, 0.0f);
            }
            break;
        case 7:
            ApplyDeleteModel();
            break;
        case 8:
            ApplyChunk();
            break;
        case 9:
            ApplyMirv(id);
            break;
        case 10:
            ApplyTextureReplace(id);
            break;
        case 11:
            ApplyCheat(id);
            break;
        case 12:
            ApplySpellVisual(id);
            break;
        case 13:
            ApplyGlowbladeThrow();
            break;
        case 14:
            ApplyBumpedOutShell(id);
            break;
        case 15:
            ApplyFOV(id);
            break;
        case 16:
            ApplyMotionBlur(id);
            break;
        case 17:
            ApplyModelAttachment(id);
            break;
        case 18:
            ApplyDistortion(id);
            break;
        default:
            break;
    }
    // Set after the dispatch whatever the kind did, even when it returned early for want of a
    // target. The Remove functions therefore have to cope with an object they never changed.
    m_bHardCodedApplied = 1;
}

void CQVCVisualEffectOnObject::UpdateHardCodedVisualEffect(uint16_t id, uint32_t dt) {
    // Only four kinds change over time. Alpha and colour pulse advance m_nHardCodedTime themselves
    // by dt, while field of view and motion blur ignore dt.
    switch (id / 100) {
        case 4:
            UpdateAlpha(dt);
            break;
        case 5:
            UpdateSelfIlluminationPulse(dt);
            break;
        case 15:
            UpdateFOV(id, dt);
            break;
        case 16:
            UpdateMotionBlur(dt);
            break;
        default:
            break;
    }
}

void CQVCVisualEffectOnObject::RemoveHardCodedVisualEffect(uint16_t id) {
    // Removal needs the effect to be still shown, so m_bShown may be cleared only after this call.
    // Cleared earlier, the object would keep the change.
    if (!m_bShown || !m_bHardCodedApplied) {
        return;
    }
    switch (id / 100) {
        case 1:
            RemoveEnvironmentMap();
            break;
        case 2:
            RemoveSelfIllumination();
            break;
        case 3:
            RemoveLightSource(id);
            break;
        case 4:
            RemoveAlpha(id);
            break;
        // The colour pulse is drawn with the same highlight as the glow, so the glow's removal
        // also undoes the pulse.
        case 5:
            RemoveSelfIllumination();
            break;
        case 6:
            RemoveBeam();
            break;
        case 10:
            RemoveTextureReplace();
            break;
        case 14:
            RemoveBumpedOutShell();
            break;
        case 15:
            RemoveFOV(id, 0);
            break;
        case 16:
            RemoveMotionBlur(id);
            break;
        case 17:
            RemoveModelAttachment(id);
            break;
        case 18:
            RemoveDistortion(id);
            break;
        // Projectiles fly on by themselves and a removed model is not brought back. A spell
        // visual's model stays attached until UnloadHardCodedVisualEffect deletes it.
        default:
            break;
    }
    m_bHardCodedApplied = 0;
}

// Frees the one model a hard-coded kind may own. The model leaves its object and scene before it
// is deleted, and the null makes a second call do nothing. The loaders call this before making a
// new model, which would otherwise overwrite the pointer and leak the old one.
void CQVCVisualEffectOnObject::UnloadHardCodedVisualEffect() {
    if (m_pHardCodedModel != nullptr) {
        DetachAndLeaveScene(m_pHardCodedModel);
        delete m_pHardCodedModel;
        m_pHardCodedModel = nullptr;
    }
}

// Sets the changes that live on the target object itself once more. It calls the kinds directly
// and so passes by the applied flag. Motion blur must stay out of this list, because applying it
// again would raise the class-wide count a second time for one effect.
void CQVCVisualEffectOnObject::ReapplyObjectState(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (id >= 100 && id <= 199) {
        ApplyEnvironmentMap(id);
    } else if (id >= 200 && id <= 299) {
        ApplySelfIllumination(id);
    } else if (id == 401 || id == 404) {
        if (target != nullptr) {
            target->SetAlpha(m_fCurrentAlpha, 255);
        }
    } else if (id >= 400 && id <= 499) {
        ApplyAlpha(id);
    } else if (id >= 500 && id <= 599) {
        if (target != nullptr) {
            target->Hilite(m_vPulseColour, 3, 1);
        }
    } else if (id >= 1000 && id <= 1099) {
        ApplyTextureReplace(id);
    } else if (id >= 1400 && id <= 1499) {
        ApplyBumpedOutShell(id);
    } else if (id >= 1800 && id <= 1899) {
        ApplyDistortion(id);
    }
}

// ---- Environment map, self-illumination --------------------------------------------------

void CQVCVisualEffectOnObject::ApplyEnvironmentMap(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    char name[24];
    // The number is the id less 100, in at least three digits: id 105 gives "vdu_envmap005". Even
    // five digits fit into the 24 characters.
    std::snprintf(name, sizeof(name), "vdu_envmap%03u", static_cast<unsigned>(static_cast<uint16_t>(id - 100)));
    target->ReplaceTexture(CResRef(), CResRef(), 0);
    target->SetEnvMap(1, 0, CResRef(name));
}

void CQVCVisualEffectOnObject::RemoveEnvironmentMap() {
    if (CQVCObject* target = GetTargetCQVCObject()) {
        // ApplyEnvironmentMap changes both the texture and the environment map, so both are
        // restored.
        target->RestoreEnvMap();
        target->RestoreTexture();
    }
}

void CQVCVisualEffectOnObject::ApplySelfIllumination(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    // Glow takes 20 and alpha takes 1 in the class they share, so an alpha effect wins over a glow
    // on the same object.
    m_nPriority = 20;
    static const Vector kColours[6] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1),
                                       Vector(1, 0, 1), Vector(1, 1, 0), Vector(1, 1, 1)};
    // Ids 200 to 205 index the colour table directly: 204 is entry 4, yellow. Other ids of the
    // kind show no glow.
    if (id >= 200 && id <= 205) {
        target->Hilite(kColours[id - 200], 3, 1);
    }
}

void CQVCVisualEffectOnObject::RemoveSelfIllumination() {
    if (CQVCObject* target = GetTargetCQVCObject()) {
        // The tinted alpha ids and the colour pulse pass the same 3 to Hilite and UnHilite, so
        // this value has to stay the same in all of them.
        target->UnHilite(3);
    }
}

// ---- Light source ------------------------------------------------------------------------

int CQVCVisualEffectOnObject::LoadLightSource() {
    // A missing target counts as success with no model made. ApplyLightSource later stops at the
    // null model.
    if (GetTargetCQVCObject() == nullptr) {
        return 1;
    }
    UnloadHardCodedVisualEffect();
    m_pHardCodedModel = g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel("fx_light_clr", "fx_light") : nullptr;
    if (m_pHardCodedModel == nullptr) {
        return 0;
    }
    // A middle value until the light is applied: ApplyLightSource then sets 2 for a light on the
    // player and 4 for one on any other object.
    m_pHardCodedModel->SetLightPriority(3);
    return 1;
}

void CQVCVisualEffectOnObject::ApplyLightSource(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr || m_pHardCodedModel == nullptr) {
        return;
    }
    m_nPriority = 20;
    LightChoice light{"", 0, 20, 0};
    if (id == 333) {
        if (IsPlayer(target)) {
            // On the player id 333 gets priority 13, ahead of the coloured lights at 20. The scene
            // is also given the light model, which RemoveLightSource has to take back.
            light = {"Blind_Vision", 0, 13, 0};
            if (CQVCArea* area = CurrentArea()) {
                if (Scene* scene = dynamic_cast<Scene*>(area->m_pScene)) {
                    scene->SetBlindLights(m_pHardCodedModel);
                }
            }
        } else {
            // On any other object id 333 plays no animation; the light is attached as loaded and
            // marked as casting shadows.
            light.shadows = 1;
        }
    } else if ((id >= 300 && id <= 332) || (id >= 350 && id <= 382)) {
        light = ChooseLight(id);
    }
    m_nPriority = light.priority;
    m_bOnlyWhenDark = light.onlyWhenDark;
    AttachLight();
    if (light.animation[0] != '\0') {
        // Ids from 350 up play the same animations at speed -0.31 instead of 1. Id 313 and id 363
        // both play "Red_10m", the latter slowly backwards.
        m_pHardCodedModel->PlayAnimation(light.animation, id < 350 ? 1.0f : -0.31f, 3, 0.0f);
    }
    m_bLightCastsShadows = light.shadows;
    m_pHardCodedModel->SetLightPriority(IsPlayer(target) ? 2 : 4);
}

// Fixes the light near the target's head but hangs it on the ground node. The head node's local
// position plus a fixed offset becomes the position of the light's own root part, and the whole
// model is then attached at the ground.
void CQVCVisualEffectOnObject::AttachLight() {
    CQVCObject* target = GetTargetCQVCObject();
    COzmObject* main = target != nullptr ? target->GetModel(255, 1) : nullptr;
    if (main == nullptr || m_pHardCodedModel == nullptr) {
        return;
    }
    Vector position;
    Quaternion orientation;
    // Used for creatures and for objects that are neither creature, placeable nor door. Those two
    // name their ground node after their model.
    CQelString ground("root");
    if (target->AsQVCCreature() != nullptr) {
        main->GetPartLocalPosition("headconjure", position, orientation);
        position.y += 0.75f;
        position.z += 0.5f;
    } else if (CQVCPlaceable* placeable = target->AsQVCPlaceable()) {
        // Node names are built from the model stem: a stem "abc" gives "abc_head_hit" and
        // "abc_ground". Doors below use the full model name and other endings, "abchhit" and
        // "abcgrnd".
        main->GetPartLocalPosition((placeable->m_sModelStem + CQelString("_head_hit")).CStr(), position, orientation);
        position.y += 0.375f;
        position.z += 0.25f;
        ground = placeable->m_sModelStem + CQelString("_ground");
    } else if (CQVCDoor* door = target->AsQVCDoor()) {
        CQelString model;
        door->m_cModelName.CopyToString(model);
        main->GetPartLocalPosition((model + CQelString("hhit")).CStr(), position, orientation);
        position.y += 0.375f;
        position.z += 0.25f;
        ground = model + CQelString("grnd");
    }
    m_pHardCodedModel->SetPartLocalPosition("root", position, orientation);
    m_pHardCodedModel->AttachToObject(main, ground.CStr(), 0);
    // The shadowing lights are worked out anew only when the player carries the light, and for the
    // area the player is in.
    if (IsPlayer(target) && target->m_pArea != nullptr) {
        UpdateShadowingLights(target->m_pArea);
    }
}

void CQVCVisualEffectOnObject::RemoveLightSource(uint16_t id) {
    if (m_pHardCodedModel == nullptr) {
        return;
    }
    CQVCObject* target = GetTargetCQVCObject();
    // IsPlayer is false for a null target, so the area is read only from a real object.
    if (m_bAttached && IsPlayer(target) && target->m_pArea != nullptr) {
        UpdateShadowingLights(target->m_pArea);
    }
    // The counterpart of ApplyLightSource for id 333. The scene has to let go of the model before
    // UnloadHardCodedVisualEffect can delete it.
    if (id == 333 && IsPlayer(target)) {
        if (CQVCArea* area = CurrentArea()) {
            if (Scene* scene = dynamic_cast<Scene*>(area->m_pScene)) {
                scene->SetBlindLights(nullptr);
            }
        }
    }
    // The model is kept, so the light can be applied again without loading.
    DetachAndLeaveScene(m_pHardCodedModel);
}

// ---- Alpha and colour pulse -----------------------------------------------------------------

void CQVCVisualEffectOnObject::LoadAlpha(uint16_t id) {
    // Only the steady ids have a base alpha. ApplyAlpha uses it, so loading must come before
    // applying. Ids 401 and 404 get their alpha from UpdateAlpha.
    if (id == 400 || id == 402 || id == 403) {
        m_fBaseAlpha = 0.5f;
    }
}

void CQVCVisualEffectOnObject::ApplyAlpha(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    m_nPriority = 1;
    // The cycling ids only go back to phase 0 here. The object's alpha does not change until the
    // first UpdateAlpha.
    if (id == 401 || id == 404) {
        m_nPhase = 0;
        return;
    }
    if (id != 400 && id != 402 && id != 403) {
        return;
    }
    target->SetAlpha(m_fBaseAlpha, 255);
    // Recorded because GetAlpha gives this value to the owner's alpha choice.
    m_fCurrentAlpha = m_fBaseAlpha;
    if (id == 402) {
        target->Hilite(Vector(0.25f, 0.25f, 1.0f), 3, 1);
    } else if (id == 403) {
        target->Hilite(Vector(0.5f, 0.0f, 1.0f), 3, 1);
    }
}

void CQVCVisualEffectOnObject::UpdateAlpha(uint32_t dt) {
    CQVCObject* target = GetTargetCQVCObject();
    // The duration id decides, not the stage being played, so only an effect whose duration is 401
    // or 404 cycles.
    if (target == nullptr || (m_nDurationId != 401 && m_nDurationId != 404)) {
        return;
    }
    const uint32_t cycle = m_nDurationId == 401 ? 6000 : 1000;
    uint32_t& t = m_nHardCodedTime;
    if (t >= cycle) {
        // Whole cycles in t advance the phase, so a long frame can skip phases. For 401 in phase 0
        // with t = 13000, 13000 / 6000 = 2 leads to phase 2 and leaves t = 1000, which gives alpha
        // 1000 / 6000 = 0.17.
        m_nPhase = static_cast<uint8_t>((m_nPhase + t / cycle) % 4);
        t %= cycle;
        // Id 404 has no holding phases. From phase 0 the step to 1 becomes 2, and from phase 2 the
        // step to 3 becomes 0, so it swings between fading out and fading in, one second each.
        if (m_nDurationId == 404) {
            m_nPhase = m_nPhase == 3 ? 0 : (m_nPhase == 1 ? 2 : m_nPhase);
        }
    }
    const float f = static_cast<float>(t) / static_cast<float>(cycle);
    float alpha = 1.0f;
    if (m_nDurationId == 401) {
        // Id 401 runs through four phases of six seconds: fade out, invisible, fade in, opaque.
        // The table serves the two holding phases, 1 and 3; the fades are computed.
        static const float kFlat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        alpha = m_nPhase == 0 ? std::max(0.0f, 1.0f - f) : (m_nPhase == 2 ? std::min(1.0f, f) : kFlat[m_nPhase]);
    } else {
        switch (m_nPhase) {
            case 0:
                // Falls from 0.8 to 0.3 over the second, and phase 2 rises back from 0.3 to 0.8,
                // so the ends meet without a jump. Halfway both give 0.55.
                alpha = std::max(0.3f, 1.0f - (0.5f * f + 0.2f));
                break;
            case 2:
                alpha = std::min(0.8f, 0.5f * f + 0.3f);
                break;
            case 1:
                alpha = 0.3f;
                break;
            default:
                alpha = 0.8f;
                break;
        }
    }
    target->SetAlpha(alpha, 255);
    m_fCurrentAlpha = alpha;
    // Time is added after the alpha is set, so the first update shows the start of the phase. A
    // full cycle is carried over at the next call.
    t += dt;
}

void CQVCVisualEffectOnObject::RemoveAlpha(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    // The object goes back to fully opaque. The ids match those ApplyAlpha acts on, and the two
    // tinted ones also lose their highlight.
    if (id == 400 || id == 401 || id == 404) {
        target->SetAlpha(1.0f, 255);
    } else if (id == 402 || id == 403) {
        target->UnHilite(3);
        target->SetAlpha(1.0f, 255);
    }
}

// Chooses only the two end colours, red and white for 500, blue and white for 501. The highlight
// itself is set by UpdateSelfIlluminationPulse.
void CQVCVisualEffectOnObject::ApplyColourPulse(uint16_t id) {
    if (id == 500) {
        m_vColourA = Vector(1.0f, 0.0f, 0.0f);
        m_vColourB = Vector(1.0f, 1.0f, 1.0f);
    } else if (id == 501) {
        m_vColourA = Vector(0.0f, 0.0f, 1.0f);
        m_vColourB = Vector(1.0f, 1.0f, 1.0f);
    }
}

void CQVCVisualEffectOnObject::UpdateSelfIlluminationPulse(uint32_t dt) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    uint32_t& t = m_nHardCodedTime;
    if (t > 1000) {
        t -= 1000;
        m_nPhase = m_nPhase == 0 ? 1 : 0;
    }
    const float f = static_cast<float>(t) / 1000.0f;
    // Phase 0 blends from colour A to B and phase 1 back again, so the colour runs on smoothly
    // where the phase changes. For id 500 in phase 0 at t = 250 it is 0.75 red plus 0.25 white:
    // (1, 0.25, 0.25). The value is kept in a field for ReapplyObjectState.
    m_vPulseColour = m_nPhase == 0 ? (1.0f - f) * m_vColourA + f * m_vColourB : f * m_vColourA + (1.0f - f) * m_vColourB;
    target->Hilite(m_vPulseColour, 3, 1);
    t += dt;
}

// ---- Beam, model removal ----------------------------------------------------------------------

int CQVCVisualEffectOnObject::LoadBeam(uint16_t id) {
    static const char* const kBeams[16] = {"v_lightns_dur", "v_lightnx_dur", "v_amcdisab_dur", "v_amckill_dur",
                                           "v_deathfld_dur", "v_drain_dur",  "v_flame_dur",    "v_stunray_dur",
                                           "v_coldray_dur",  "v_ionray01_dur", "v_ionray02_dur", "v_fstorm_dur",
                                           "v_amcstun_dur",  "v_fshock_dur", "v_flamep_dur",   "v_flamepl_dur"};
    // Only 608 to 623 have a beam model; other ids of the kind report failure. Id 612 is entry 4,
    // "v_deathfld_dur".
    if (id < 608 || id > 623 || g_pfnNewAnimModel == nullptr) {
        return 0;
    }
    UnloadHardCodedVisualEffect();
    m_pHardCodedModel = g_pfnNewAnimModel(kBeams[id - 608], "fxbeam");
    if (m_pHardCodedModel == nullptr) {
        return 0;
    }
    m_pHardCodedModel->SetLightPriority(3);
    m_pHardCodedModel->DisableFog();
    return 1;
}

void CQVCVisualEffectOnObject::AttachBeam() {
    CQVCObject* target = GetTargetCQVCObject();
    CQVCObject* source = GetSourceCQVCObject();
    if (target == nullptr || source == nullptr || m_pHardCodedModel == nullptr) {
        return;
    }
    // The beam spans two objects: the model hangs on the source's node and its reference end is
    // moved to the target's node. Both objects must exist, and both node names must be set before
    // this call.
    m_pHardCodedModel->AttachToObject(source->GetModel(255, 1), m_sSourceNode.CStr(), 0);
    m_pHardCodedModel->ReattachReference(target->GetModel(255, 1), m_sTargetNode.CStr());
}

void CQVCVisualEffectOnObject::RemoveBeam() {
    DetachAndLeaveScene(m_pHardCodedModel);
}

void CQVCVisualEffectOnObject::ApplyDeleteModel() {
    // Without the service the level counts as 2, which allows the removal. At a lower level the
    // object keeps its model.
    const int violence = g_cQVCObjectServices.GetGoreLevel != nullptr ? g_cQVCObjectServices.GetGoreLevel() : 2;
    CQVCObject* target = GetTargetCQVCObject();
    if (violence < 2 || target == nullptr) {
        return;
    }
    if (target->AsQVCCreature() != nullptr) {
        target->KillPopUpBubble();
    }
    // Nothing here loads the model again: RemoveHardCodedVisualEffect has no case for this kind.
    if (target->m_pAnimBase != nullptr) {
        target->m_pAnimBase->UnloadModel();
    }
}

// ---- Projectiles ------------------------------------------------------------------------------

void CQVCVisualEffectOnObject::ApplyMirv(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    CQVCObject* source = GetSourceCQVCObject();
    if (target == nullptr || source == nullptr) {
        return;
    }
    CQVCProjectile* projectile = NewProjectile();
    if (projectile == nullptr) {
        return;
    }
    projectile->SetProjectileSpellId(340);
    const char* model = id == 900 ? "vpr_magmisl" : (id == 901 ? "vpr_arofire" : (id == 902 ? "vpr_aroacid" : ""));
    if (id == 901 || id == 902) {
        projectile->m_nOrientationMode = 2;
    }
    // An id outside 900 to 902 has an empty model name and is not loaded. In both failing cases
    // the projectile has to be destroyed here, as nothing else refers to it yet.
    if (model[0] == '\0' || !projectile->LoadModel(CResRef(model), 255, 0)) {
        DestroyProjectile(projectile);
        return;
    }
    // The source's own position is the starting point when the source has no model to ask for its
    // hand node.
    Vector start = source->m_vPosition;
    Quaternion unused;
    if (COzmObject* sourceModel = source->GetModel(255, 1)) {
        sourceModel->GetPartPosition("handconjure", start, unused);
    }
    projectile->SetPosition(start);
    projectile->SetOrientation(source->m_vOrientation);
    PutIntoAreaScene(projectile);
    projectile->SetAnimation(static_cast<uint16_t>(1));
    AimProjectile(projectile, target);
    // Id 902 takes twice the time the source itself works out and flies as type 1. The other two
    // use the volley's pace, for example 1122 ms over 10 m, and fly as type 4.
    if (id == 902) {
        projectile->SetDesiredPositionTimer(source->CalculateProjectileTimeToTarget(target->m_vPosition, 0) * 2);
        projectile->SetProjectileType(1);
    } else {
        projectile->SetDesiredPositionTimer(VolleyTravelMs(magnitude(target->m_vPosition - source->m_vPosition)));
        projectile->SetProjectileType(4);
    }
}

void CQVCVisualEffectOnObject::ApplyCheat(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    CQVCObject* source = GetSourceCQVCObject();
    if (target == nullptr || source == nullptr) {
        return;
    }
    CQVCProjectile* projectile = NewProjectile();
    if (projectile == nullptr) {
        return;
    }
    // The id is tested before the model is loaded, so any other id destroys the new projectile
    // without loading anything.
    if (id != 1100 || !projectile->LoadModel(CResRef("vpr_kngpow"), 255, 0)) {
        DestroyProjectile(projectile);
        return;
    }
    // Starts four units in front of the source and one above it: a source at the origin facing +y
    // starts it at (0, 4, 1).
    Vector start = source->m_vPosition + 4.0f * source->m_vOrientation;
    start.z += 1.0f;
    projectile->SetPosition(start);
    projectile->SetOrientation(source->m_vOrientation);
    PutIntoAreaScene(projectile);
    projectile->SetAnimation(static_cast<uint16_t>(1));
    projectile->SetProjectileSpellId(11000);
    AimProjectile(projectile, target);
    projectile->SetDesiredPositionTimer(VolleyTravelMs(magnitude(target->m_vPosition - source->m_vPosition)));
    projectile->m_nOrientationMode = 2;
    projectile->SetProjectileType(4);
    if (g_pQelSound != nullptr) {
        g_pQelSound->Play3DOneShotSound(CResRef("c_cow_atk1"), source->m_vPosition, 1.5f, 13, 0, 0, 0.0f, 0.0f);
    }
}

void CQVCVisualEffectOnObject::ApplyGlowbladeThrow() {
    CQVCObject* owner = GetOwnerCQVCObject();
    CQVCObject* target = GetTargetCQVCObject();
    CQVCObject* source = GetSourceCQVCObject();
    // The owner is the thrower and has to be a creature, because the blade is taken from its
    // equipment. Source and target are only the ends of this leg of the flight.
    CQVCCreature* thrower = owner != nullptr ? owner->AsQVCCreature() : nullptr;
    if (thrower == nullptr || target == nullptr || source == nullptr) {
        return;
    }
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    const uint64_t weaponId = thrower->GetEquippedItemID(16);
    CQVCItem* weapon = table != nullptr && weaponId != kNoObject &&
                               table->GetGameObject(weaponId, found) == CGameObjectArray::SUCCESS && found != nullptr
                           ? found->AsQVCItem()
                           : nullptr;
    if (weapon == nullptr) {
        return;
    }
    // The throw rate comes from the thrower's server object. Without that object or the service 37
    // is used.
    CQVSObject* server = thrower->GetServerObject();
    const float rate = server != nullptr && g_cQVCObjectServices.GetGlowBladeThrowRate != nullptr
                           ? g_cQVCObjectServices.GetGlowBladeThrowRate(server)
                           : 37.0f;
    CQVCProjectile* projectile = NewProjectile();
    if (projectile == nullptr) {
        return;
    }
    projectile->SetProjectileSpellId(49);
    // A blade whose model cannot be had is not thrown at all.
    if (!projectile->LoadModel(weapon->m_cModel, 255, 0) || projectile->GetModel(255, 0) == nullptr) {
        DestroyProjectile(projectile);
        return;
    }
    projectile->GetModel(255, 0)->DisableForceAnimations();
    Vector start = source->m_vPosition;
    Quaternion unused;
    if (COzmObject* sourceModel = source->GetModel(255, 1)) {
        // On the leg that leaves the owner the blade starts at the owner's right hand, on other
        // legs at the source's impact node. The target node below does the same for the leg that
        // returns to the owner.
        sourceModel->GetPartPosition(source == owner ? "rhand" : "impact", start, unused);
    }
    projectile->SetPosition(start);
    // The thrower is told the projectile's id, not its address.
    thrower->SetThrownGlowblade(projectile->m_idSelf);
    const Vector facing = source->m_vOrientation;
    const Vector axis = cross(facing, Vector(0.0f, 0.0f, 1.0f));
    Vector tilted = facing;
    // A facing straight up or down is parallel to the z axis, which makes the cross product zero.
    // It could not be normalised, so the facing is then left untilted.
    if (magnitude(axis) > 1e-6f) {
        const Vector k = normalize(axis);
        // Rotation of a vector about a unit axis (Rodrigues' formula). A facing of (1, 0, 0) has
        // the axis (0, -1, 0) and becomes (cos 70, 0, sin 70), about (0.34, 0, 0.94): the blade
        // points steeply upwards.
        tilted = facing * std::cos(kThrowTilt) + cross(k, facing) * std::sin(kThrowTilt) +
                 k * (dot(k, facing) * (1.0f - std::cos(kThrowTilt)));
    }
    projectile->SetOrientation(tilted);
    projectile->m_vTargetPoint = target->m_vPosition;
    projectile->SetDesiredTargetObject(target->m_idSelf, CQelString(target == owner ? "rhand" : ""));
    // The factor 2000 turns seconds into milliseconds and doubles the time: 18.5 units at rate 37
    // take 18.5 / 37 * 2000 = 1000 ms. A rate of zero or less would divide badly and gives 1 ms.
    const double ms = rate > 0.0f ? static_cast<double>(magnitude(target->m_vPosition - source->m_vPosition)) /
                                        static_cast<double>(rate) * 2000.0
                                  : 1.0;
    projectile->SetDesiredPositionTimer(
        ms >= static_cast<double>(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                       : static_cast<uint32_t>(ms));
    projectile->SetAnimation(static_cast<uint16_t>(3));
    projectile->SetProjectileType(1);
    projectile->m_nImpactMode = 0;
    PutIntoAreaScene(projectile);
}

// ---- Textures, spell visual, shell ---------------------------------------------------------------

void CQVCVisualEffectOnObject::ApplyTextureReplace(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    // Stays null for an id without a texture, and then neither the object nor its body item is
    // touched.
    const char* texture = nullptr;
    if (id == 1010 || id == 1020) {
        target->m_bStoneEffect = 1;
        texture = id == 1010 ? "vdu_tex_stone" : "vdu_tex_grstone";
    } else if (id == 1030) {
        target->m_bBarkEffect = 1;
        texture = "vdu_tex_bark";
    } else if (id == 1040) {
        target->m_bShadeEffect = 1;
        texture = "vdu_tex_shade";
    }
    if (texture == nullptr) {
        return;
    }
    target->ReplaceTexture(CResRef(), CResRef(texture), 0);
    // The worn body item is given the same texture as the creature. It is looked up afresh here
    // and in RemoveTextureReplace; no pointer to it is kept in between.
    if (CQVCItem* item = BodyItem(target)) {
        item->ReplaceTexture(CResRef(), CResRef(texture), 0);
    }
}

void CQVCVisualEffectOnObject::RemoveTextureReplace() {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    // There is no id to tell which texture was used, so all three marks are cleared.
    target->m_bStoneEffect = 0;
    target->m_bBarkEffect = 0;
    target->m_bShadeEffect = 0;
    target->RestoreTexture();
    if (CQVCItem* item = BodyItem(target)) {
        item->RestoreTexture();
    }
}

int CQVCVisualEffectOnObject::LoadSpellVisual(uint16_t id) {
    // Ids 1200 and 1201 share one model and differ in the node ApplySpellVisual picks: head for
    // 1200, hand for 1201. An unknown id returns before the model already loaded is dropped.
    const char* model = id == 1202 ? "v_fresist_imp" : (id == 1200 || id == 1201 ? "v_fizzle_imp" : nullptr);
    if (model == nullptr || g_pfnNewAnimModel == nullptr) {
        return 0;
    }
    UnloadHardCodedVisualEffect();
    m_pHardCodedModel = g_pfnNewAnimModel(model, id == 1202 ? "fxresist" : "fxfail");
    return m_pHardCodedModel != nullptr ? 1 : 0;
}

void CQVCVisualEffectOnObject::ApplySpellVisual(uint16_t id) {
    if (id == 1200) {
        m_sTargetNode = CQelString("headconjure");
    } else if (id == 1201) {
        m_sTargetNode = CQelString("handconjure");
    } else if (id == 1202) {
        m_sTargetNode = CQelString("impact");
    }
    CQVCObject* target = GetTargetCQVCObject();
    if (m_pHardCodedModel == nullptr || target == nullptr) {
        return;
    }
    COzmObject* main = target->GetModel(255, 1);
    // Only 1202 is turned towards the source. The root part keeps its position and gets a new
    // rotation before the model is attached.
    if (id == 1202) {
        CQVCObject* source = GetSourceCQVCObject();
        Vector position;
        Quaternion orientation;
        m_pHardCodedModel->GetPartPosition("root", position, orientation);
        Quaternion facing(1.0f, 0.0f, 0.0f, 0.0f);
        if (source != nullptr) {
            Vector direction = source->m_vPosition - target->m_vPosition;
            // Two objects within about 0.01 of each other have no usable direction to normalise,
            // so the facing keeps its starting value.
            if (dot(direction, direction) > 0.0001f) {
                direction = normalize(direction);
                // A turn about the vertical axis, measured from +y. A source lying along +x gives
                // atan2(-1, 0) = -90 degrees, which turns +y onto +x.
                facing = Quaternion(Vector(0.0f, 0.0f, 1.0f), std::atan2(-direction.x, direction.y));
            }
        }
        m_pHardCodedModel->SetPartPosition("root", position, facing);
        m_pHardCodedModel->AttachToObject(main, m_sTargetNode.CStr(), 3);
    } else {
        m_pHardCodedModel->AttachToObject(main, m_sTargetNode.CStr(), 0);
    }
    m_pHardCodedModel->PlayAnimation("impact", 1.0f, 1, 0.0f);
}

void CQVCVisualEffectOnObject::ApplyBumpedOutShell(uint16_t id) {
    m_nPriority = 20;
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    char texture[24];
    // Id 1405 gives "fx_tex_05". From 1413 on the number is one higher because 13 is left out:
    // 1413 gives "fx_tex_14" and 1425 gives "fx_tex_26".
    if (id >= 1401 && id <= 1412) {
        std::snprintf(texture, sizeof(texture), "fx_tex_%02u", static_cast<unsigned>(id - 1400));
    } else if (id >= 1413 && id <= 1425) {
        // No shell uses texture number 13.
        std::snprintf(texture, sizeof(texture), "fx_tex_%02u", static_cast<unsigned>(id - 1400 + 1));
    } else if (id == 1426) {
        std::snprintf(texture, sizeof(texture), "fx_tex_stealth");
    } else {
        return;
    }
    target->EnableBumpedOutShell(CResRef(texture), 0.02f);
    // A worn body item gets its own shell, so RemoveBumpedOutShell has to switch it off on the
    // item too.
    if (CQVCItem* item = BodyItem(target)) {
        item->EnableBumpedOutShell(CResRef(texture), 0.02f);
    }
}

void CQVCVisualEffectOnObject::RemoveBumpedOutShell() {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    target->DisableBumpedOutShell();
    if (CQVCItem* item = BodyItem(target)) {
        item->DisableBumpedOutShell();
    }
}

// ---- Field of view --------------------------------------------------------------------------------

void CQVCVisualEffectOnObject::ApplyFOV(uint16_t id) {
    CQVCModule* module = EffectModule();
    COzmCamera* camera = ModuleCamera(module);
    if (id != 1500 || !IsPlayer(GetTargetCQVCObject()) || camera == nullptr) {
        return;
    }
    // The angle must be read before the animation starts, otherwise RemoveFOV would go back to a
    // view that was already widening.
    m_fSavedViewAngle = camera->GetViewAngle();
    COzmBehavior* behavior = CurrentCameraBehavior(module);
    // The type test has to come before the cast, because only the follow behaviour has the
    // distance and the compensation flag.
    if (behavior != nullptr && behavior->GetType() == QV_CAMERA_FOLLOW) {
        CQVCameraOnAStick* follow = static_cast<CQVCameraOnAStick*>(behavior);
        m_fSavedFollowDistance = follow->m_fDist;
        follow->m_bViewAngleCompensation = 1;
    }
    camera->BeginViewAngleAnimation(135.0f, 0.75f, 0);
    m_nPhase = 0;
    // The 750 ms of widening plus 4000 ms for the way back. UpdateFOV waits for this value to fall
    // to 4000 but does not count it down itself.
    m_nHardCodedTime = 4750;
}

void CQVCVisualEffectOnObject::UpdateFOV(uint16_t id, uint32_t) {
    const int pausedByCombat =
        g_cQVCCreatureServices.GetPausedByCombat != nullptr ? g_cQVCCreatureServices.GetPausedByCombat() : 0;
    if (!IsPlayer(GetTargetCQVCObject()) || pausedByCombat) {
        // The forced form is needed because the target may no longer be the player's creature, and
        // the plain form would then leave the camera widened.
        RemoveFOV(id, 1);
        return;
    }
    CQVCModule* module = EffectModule();
    COzmCamera* camera = ModuleCamera(module);
    // The phase makes the way back start only once. It begins at the first update with 4000 ms or
    // less left and takes exactly what is left: 3990 gives 3.99 seconds.
    if (m_nPhase != 0 || camera == nullptr || m_nHardCodedTime > 4000) {
        return;
    }
    if (id == 1500) {
        camera->EndViewAngleAnimation(false);
        camera->BeginViewAngleAnimation(m_fSavedViewAngle, static_cast<float>(m_nHardCodedTime) / 1000.0f, 0);
    }
    m_nPhase = 1;
}

void CQVCVisualEffectOnObject::RemoveFOV(uint16_t id, int force) {
    CQVCObject* target = GetTargetCQVCObject();
    // Force lifts only the test that the target is the player. A player creature, a target and the
    // id 1500 are needed either way.
    if (VisualEffectOnObjectHardCodedPlayerCreature() == nullptr || target == nullptr ||
        (!force && !IsPlayer(target)) || id != 1500) {
        return;
    }
    CQVCModule* module = EffectModule();
    COzmCamera* camera = ModuleCamera(module);
    if (camera == nullptr) {
        return;
    }
    // The running animation is ended first, so that it does not move the angle again after it has
    // been restored.
    camera->EndViewAngleAnimation(false);
    camera->SetViewAngle(m_fSavedViewAngle);
    COzmBehavior* behavior = CurrentCameraBehavior(module);
    // The follow distance goes back only if the camera is following now; another behaviour is left
    // alone.
    if (behavior != nullptr && behavior->GetType() == QV_CAMERA_FOLLOW) {
        CQVCameraOnAStick* follow = static_cast<CQVCameraOnAStick*>(behavior);
        follow->m_fDist = m_fSavedFollowDistance;
        follow->m_bViewAngleCompensation = 0;
    }
}

// ---- Motion blur ---------------------------------------------------------------------------------

void CQVCVisualEffectOnObject::ApplyMotionBlur(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr || !CountsBlur(id)) {
        return;
    }
    // Counted before the player test, so effects on other objects count as well. RemoveMotionBlur
    // lowers the count without that test, which keeps the two in balance.
    ++m_nMotionBlurVFXCount;
    if (VisualEffectOnObjectHardCodedPlayerCreature() != nullptr && !IsPlayer(target)) {
        return;
    }
    // The blur is switched on as the count goes from 0 to 1, and off when it is back at 0. During
    // a mini-game neither step touches it.
    if (m_nMotionBlurVFXCount == 1 && !MiniGameRuns()) {
        OzmSetSpeedBlurRatio(0.75f);
        OzmEnableSpeedBlur();
    }
}

void CQVCVisualEffectOnObject::UpdateMotionBlur(uint32_t) {
    CQVCCreature* player = VisualEffectOnObjectHardCodedPlayerCreature();
    if (player == nullptr) {
        return;
    }
    const uint16_t id = CurrentStageId();
    CQVCObject* target = GetTargetCQVCObject();
    CQVSObject* server = player->GetServerObject();
    const int helpless = server != nullptr && g_cQVCCreatureServices.IsDebilitated != nullptr &&
                         g_cQVCCreatureServices.IsDebilitated(server);
    // An effect on another object, or on a player who is helpless, is taken off through the
    // dispatcher. That clears the applied flag, so the count is lowered once and not on each
    // update.
    if (target != nullptr && (!IsPlayer(target) || helpless)) {
        RemoveHardCodedVisualEffect(id);
        return;
    }
    // Puts the blur back once the player has recovered. While it is applied the flag makes this
    // call do nothing.
    ApplyHardCodedVisualEffect(id);
    const float maxSpeed = player->m_pAppearance != nullptr ? player->m_pAppearance->m_fDriveMaxSpeed : 0.0f;
    // The blur follows the drive speed: half of the top speed gives 0.375. Without a known top
    // speed the share is 2, which the next line turns into the full 0.75.
    const float share = maxSpeed > 0.0f ? player->m_fDriveForwardSpeed / maxSpeed : 2.0f;
    OzmSetSpeedBlurRatio(share > 1.0f ? 0.75f : 0.75f * share);
}

void CQVCVisualEffectOnObject::RemoveMotionBlur(uint16_t id) {
    // Only the ids that raised the count lower it.
    if (GetTargetCQVCObject() == nullptr || !CountsBlur(id)) {
        return;
    }
    // The count is unsigned, so lowering it at 0 would wrap round to 65535 and the blur would not
    // be switched off.
    if (m_nMotionBlurVFXCount > 0) {
        --m_nMotionBlurVFXCount;
    }
    if (m_nMotionBlurVFXCount == 0 && !MiniGameRuns()) {
        OzmDisableSpeedBlur();
    }
}

// ---- Attached model, distortion -----------------------------------------------------------------

int CQVCVisualEffectOnObject::LoadModelAttachment(uint16_t id) {
    static const char* const kModels[4][2] = {{"v_medal_dur", "fxmedal"},
                                              {"v_vldmask1_dur", "fxvaldomask1"},
                                              {"v_vldmask2_dur", "fxvaldomask2"},
                                              {"v_MthMst", "v_MthMst"}};
    // Other ids of the kind have no model and count as loaded; ApplyModelAttachment then stops at
    // the null model.
    if (id < 1700 || id > 1703) {
        return 1;
    }
    UnloadHardCodedVisualEffect();
    m_pHardCodedModel =
        g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel(kModels[id - 1700][0], kModels[id - 1700][1]) : nullptr;
    return m_pHardCodedModel != nullptr ? 1 : 0;
}

void CQVCVisualEffectOnObject::ApplyModelAttachment(uint16_t id) {
    // In the same order as the models in LoadModelAttachment, both indexed by the id less 1700. A
    // new model needs an entry in each table.
    static const char* const kNodes[4] = {"medalhook", "vldmask1hook", "vldmask2hook", "maskhook"};
    if (id >= 1700 && id <= 1703) {
        m_sTargetNode = CQelString(kNodes[id - 1700]);
    }
    CQVCObject* target = GetTargetCQVCObject();
    if (m_pHardCodedModel == nullptr || target == nullptr) {
        return;
    }
    if (id == 1703) {
        // The mask goes on the separate head model if the target has one, otherwise on the main
        // model. The field records which of the two it was.
        COzmObject* head = target->GetModel(254, 1);
        m_bOnHeadModel = head != nullptr ? 1 : 0;
        m_pHardCodedModel->AttachToObject(head != nullptr ? head : target->GetModel(255, 1), m_sTargetNode.CStr(), 0);
        m_pHardCodedModel->PlayAnimation("impact", 1.0f, 4, 0.0f);
        return;
    }
    m_pHardCodedModel->AttachToObject(target->GetModel(255, 1), m_sTargetNode.CStr(), 0);
}

void CQVCVisualEffectOnObject::RemoveModelAttachment(uint16_t id) {
    if (m_pHardCodedModel == nullptr) {
        return;
    }
    CQVCArea* area = CurrentArea();
    if (id == 1703 && area != nullptr) {
        // The mask's particles play out in the area, which destroys the
        // model with itself.
        m_pHardCodedModel->PlayAnimation("stop", 0.0f, 1, 0.0f);
        m_pHardCodedModel->AttachToObject(nullptr, nullptr, 0);
        area->AddReleasedEffectModel(m_pHardCodedModel);
        // The area owns the model now. Keeping the pointer would make UnloadHardCodedVisualEffect
        // delete it a second time. The mask has to be loaded again before it can be applied again.
        m_pHardCodedModel = nullptr;
        return;
    }
    // With no area to take it over, the mask is stopped and detached here, and the effect goes on
    // owning it.
    if (id == 1703) {
        m_pHardCodedModel->PlayAnimation("stop", 0.0f, 1, 0.0f);
    }
    DetachAndLeaveScene(m_pHardCodedModel);
}

void CQVCVisualEffectOnObject::ApplyDistortion(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    // Only id 1800 distorts. RemoveDistortion tests the same id, so the other ids of the kind
    // leave the object's distortion alone both ways.
    if (id == 1800 && target != nullptr) {
        target->EnableDistortion();
    }
}

void CQVCVisualEffectOnObject::RemoveDistortion(uint16_t id) {
    CQVCObject* target = GetTargetCQVCObject();
    if (id == 1800 && target != nullptr) {
        target->DisableDistortion();
    }
}
