// The creature's look: the model wrapper it loads, the appearance it
// rebuilds, the items it wears and wields by slot and the weapon class they
// give, stealth and perception visuals, the shadow blob, and its looping
// and rolling sounds.
#include <cmath>
#include <cstdio>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "COzmaraInterface.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCAnimBase.h"
#include "CQVCAnimBaseHead.h"
#include "CQVCAnimBaseHeadWield.h"
#include "CQVCAnimBaseTW.h"
#include "CQVCAnimBaseWield.h"
#include "CQVCAnimItems.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "CTwoDimArrays.h"
#include "OzmSwitches.h"
#include "WinRuntimeExtras.h"

namespace {

// The id that stands for no object. It is tested before the table is asked, and it also fills the
// object arguments of visual effects.
constexpr uint64_t kCreatureModelNone = 0x7F000000;
constexpr uint32_t kRightHand = 0x10;
constexpr uint32_t kLeftHand = 0x20;
constexpr uint32_t kHeadSlot = 0x1;
constexpr uint32_t kBodySlot = 0x2;
// Two pairs of weapon slots: the first two are the hands, and 0x40000 and 0x80000 form the second
// pair. EquipToInventorySlot searches all four before it drops an item's owner mark.
constexpr uint32_t kWeaponSlots[4] = {0x10, 0x20, 0x40000, 0x80000};
// The race of the automatic-mechanical creatures, which have no psi glow.
constexpr uint16_t kRaceAutomech = 5;

CGameObject* CreatureModelFindObject(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (id == kCreatureModelNone || table == nullptr ||
        table->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

CQVCItem* FindItem(uint64_t id) {
    CGameObject* object = CreatureModelFindObject(id);
    return object != nullptr ? object->AsQVCItem() : nullptr;
}

// Gives null for a null item and while the rules or their base item array are not loaded.
CQVBaseItem* BaseItemOf(const CQVCItem* item) {
    if (item == nullptr || g_pRules == nullptr || g_pRules->m_pBaseItemArray == nullptr) {
        return nullptr;
    }
    return g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(item->m_nBaseItem));
}

// Takes a pointer to member, so the null checks on the rules and the table set are written once
// for every table.
C2DA* Table(C2DA* CTwoDimArrays::*member) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*member : nullptr;
}

// A fresh wrapper of the kind, tuned for a creature; null for other kinds.
CQVCAnimBase* NewWrapper(uint8_t kind) {
    CQVCAnimBase* wrapper = nullptr;
    switch (kind) {
        case 0: wrapper = new CQVCAnimBase(); break;
        case 1: wrapper = new CQVCAnimBaseHead(); break;
        case 2: wrapper = new CQVCAnimBaseWield(); break;
        case 3: wrapper = new CQVCAnimBaseHeadWield(); break;
        case 11: wrapper = new CQVCAnimBaseTW(); break;
        // Kinds 4 to 10 and those above 11 have no wrapper. They leave here before the settings
        // below would touch a null pointer.
        default: return nullptr;
    }
    wrapper->Set(0, 1850.0f);
    wrapper->Set(1, 6600.0f);
    wrapper->Set(2, 0.925f);
    wrapper->Set(3, 3.3f);
    return wrapper;
}

int Clamp01(float& t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return 1;
}

}  // namespace

// Read by UpdateShadowBlob: 2 gives no creature a blob, 1 gives one to those that are not players,
// and any other value to all.
int creatureshadowblobmode = 2;

// ---- Models -------------------------------------------------------------------

void CQVCCreature::GetPsiGlowColor(int g, float& r, float& gr, float& b, float& t) {
    // Bands of g blend from a pale 0.65 mix to a strong colour, and t is also handed back as the
    // weight. At g = 80, t is 0.5, which gives r = 0.005 + 0.325 = 0.33, green 0.35 and full blue.
    if (g >= 61) {
        t = static_cast<float>(g - 60) / 40.0f;
        Clamp01(t);
        r = 0.01f * t + 0.65f * (1.0f - t);
        gr = 0.05f * t + 0.65f * (1.0f - t);
        b = 1.0f;
    } else if (g <= 40) {
        // The mirror of the upper band, with red held at 1. At g = 0, t is 1 and green and blue
        // fall to 0.05 and 0.01; at g = 40, t is 0 and both are 0.65.
        t = static_cast<float>(40 - g) / 40.0f;
        Clamp01(t);
        r = 1.0f;
        gr = 0.05f * t + 0.65f * (1.0f - t);
        b = 0.01f * t + 0.65f * (1.0f - t);
    } else if (g <= 49) {
        // Covers 41 to 49, where t runs from 0.1 to 0.9 and needs no clamp. At g = 45 green and
        // blue are 0.325 + 0.5 = 0.825.
        t = static_cast<float>(g - 40) / 10.0f;
        r = 1.0f;
        gr = b = 0.65f * (1.0f - t) + t;
    } else {
        // 50 to 60: the weight runs from 1 down to 0 over the band, so the
        // colour meets the 49 and 61 bands without darkening.
        t = static_cast<float>(60 - g) / 10.0f;
        Clamp01(t);
        r = gr = 0.65f * (1.0f - t) + t;
        b = 0.9f;
    }
}

// Loads one part of the creature into a wrapper of the wanted kind, replacing the wrapper when
// needed. Part 255 is the body and is the only one that carries the event callbacks. On a 0 result
// m_pAnimBase can be null, because a wrapper of another kind is deleted before the new one is
// made.
int CQVCCreature::LoadModel(const CResRef& name, uint8_t part, uint8_t kind) {
    // A wrapper prepared by RequestModel takes over here. The callbacks must come off first, since
    // UnRegisterCallbacks reaches the old body through m_pAnimBase, which is deleted next.
    if (m_pPendingAnimBase != nullptr) {
        UnRegisterCallbacks();
        delete m_pAnimBase;
        m_pAnimBase = m_pPendingAnimBase;
        // The speed factor belongs to the wrapper, so the pending one moves over with it and its
        // holder is reset.
        m_fSpeedFactor = m_fPendingSpeedFactor;
        m_pPendingAnimBase = nullptr;
        m_fPendingSpeedFactor = 0.0f;
    }
    // Also applies to a wrapper that was promoted just above, if the caller now asks for yet
    // another kind.
    if (m_pAnimBase != nullptr && m_pAnimBase->m_nKind != kind) {
        UnRegisterCallbacks();
        m_pAnimBase->UnloadModel();
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
    if (kind > 11) {
        return 0;
    }
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = NewWrapper(kind);
        if (m_pAnimBase == nullptr) {
            return 0;
        }
        m_pAnimBase->m_nCreatureType = m_nCreatureType;
        // A new wrapper starts with a factor of 0, as RequestModel also sets for the wrappers it
        // makes.
        m_fSpeedFactor = 0.0f;
    }
    // The callbacks must be removed while the old body is still in place: once the wrapper returns
    // a different model for part 255, UnRegisterCallbacks only forgets the handles.
    if (part == 255) {
        UnRegisterCallbacks();
    }
    if (!m_pAnimBase->LoadModel(name, part)) {
        return 0;
    }
    COzmObject* model = m_pAnimBase->GetModel(part);
    // Parts 252 to 255 point back to the creature, tagged as type 5. The cast to CQVCObject*
    // matters because the pointer is stored as void* and must be read back as that same type.
    if (model != nullptr && part >= 252) {
        model->SetExternalData(static_cast<CQVCObject*>(this));
        model->SetExternalDataType(5);
    }
    if (part == 255) {
        RegisterCallbacks();
        Vector position;
        Quaternion orientation;
        if (model != nullptr && model->GetPartLocalPosition("headconjure", position, orientation)) {
            // This is 0.875 of the height of headconjure: at z = 2.4 it gives 2.4 - 0.3 = 2.1, the
            // same height used when the body has no such part.
            m_fHitHeight = position.z - 0.3f * position.z / 2.4f;
        } else {
            m_fHitHeight = 2.1f;
        }
    }
    // A load that succeeds without giving a model still counts as success; there is just nothing
    // to set up.
    if (model == nullptr) {
        return 1;
    }
    CQVSObject* server = GetServerObject();
    int hologram = 0;
    int willNotRender = 0;
    int maxPsi = 0;
    // When the state cannot be read the three values stay 0, so the model is drawn and is no
    // hologram, and its psi points are not set at the end.
    const int hasState = server != nullptr && g_cQVCCreatureServices.GetModelState != nullptr &&
                         g_cQVCCreatureServices.GetModelState(server, &hologram, &willNotRender, &maxPsi);
    if (hologram) {
        model->EnableHologram(true);
    }
    model->EnableRendering(!willNotRender);
    // 50, the middle of the scale, stands in when there are no stats.
    const int goodEvil = m_pStats != nullptr ? m_pStats->m_nGoodEvil : 50;
    model->SetAlignmentValue(static_cast<short>(goodEvil));
    float r = 0.0f;
    float gr = 0.0f;
    float b = 0.0f;
    float t = 0.0f;
    GetPsiGlowColor(goodEvil, r, gr, b, t);
    model->SetPsiGlowColor(r, gr, b, t);
    // Creatures without stats do glow; only race 5 is excluded.
    model->EnablePsiGlow(m_pStats == nullptr || m_pStats->m_nRace != kRaceAutomech);
    model->SetNonPsiBlending(true);
    if (hasState) {
        model->SetPsiPoints(static_cast<short>(maxPsi));
    }
    return 1;
}

// Prepares a model without disturbing the one on show. If a wrapper of another kind is in use, the
// new one waits in m_pPendingAnimBase until LoadModel promotes it.
int CQVCCreature::RequestModel(const CResRef& name, const CResRef&, uint8_t kind) {
    if (m_pAnimBase == nullptr || m_pAnimBase->m_nKind != kind) {
        CQVCAnimBase* wrapper = NewWrapper(kind);
        if (wrapper == nullptr) {
            return 0;
        }
        wrapper->m_nCreatureType = m_nCreatureType;
        // With nothing on show there is nothing to protect, so the new wrapper goes into use at
        // once.
        if (m_pAnimBase == nullptr) {
            m_pAnimBase = wrapper;
            m_fSpeedFactor = 0.0f;
        } else {
            // Only the latest request counts: an earlier pending wrapper that was never promoted
            // is deleted, or it would leak.
            delete m_pPendingAnimBase;
            m_pPendingAnimBase = wrapper;
            m_fPendingSpeedFactor = 0.0f;
        }
    }
    CQelString text;
    name.CopyToString(text);
    // The engine is asked only for a named model that is not resident yet. An empty name or a
    // resident model still returns 1.
    if (text.CStr()[0] != '\0' && !COzmaraInterface::IsResident(text.CStr())) {
        COzmaraInterface::RequestModel(text.CStr());
    }
    return 1;
}

namespace {

// The model events of the body and who answers them; an empty slot is
// an event whose answer belongs to the creature's sound and event code.
struct ModelEvent {
    const char* name;
    COzmEventCallback function;
    float range;
    int attackData;
};

// These three adapters give the typed helpers the plain callback signature. Whoever raises the
// event must pass data of the matching type, here a float to be filled in.
void PersonalRadiusEvent(COzmObject* model, const char* event, void* data) {
    GetPersonalRadius(model, event, static_cast<float*>(data));
}
void CreatureRadiusEvent(COzmObject* model, const char* event, void* data) {
    GetCreatureRadius(model, event, static_cast<float*>(data));
}
// For this event data must point to a CreaturePath.
void PathEvent(COzmObject* model, const char* event, void* data) {
    GetPath(model, event, static_cast<CreaturePath*>(data));
}

}  // namespace

// Indexed like kNames in RegisterCallbacks. An empty slot means the event is not registered, and
// slots 13 to 15 are overruled there by the adapters above.
COzmEventCallback g_pfnCreatureModelEvents[CQVCCreature::kModelEvents] = {};

void CQVCCreature::RegisterCallbacks() {
    // The order is fixed: the index of a name selects its function, its handle and its special
    // cases below, so a new name must not shift the others.
    static const char* const kNames[kModelEvents] = {
        "snd_Footstep", "hit", "snd_hitground", "SwingShort", "SwingLong", "SwingTwirl", "Clash", "Contact",
        "HitParry", "blur_start", "blur_end", "doneattack01", "doneattack02", "GetPersonalRadius",
        "GetCreatureRadius", "GetPath"};
    COzmObject* body = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    if (body == nullptr) {
        return;
    }
    // Old registrations are dropped first, or a second call would leave two sets on the body and
    // lose the handles of the first.
    UnRegisterCallbacks();
    m_pCallbackModel = body;
    for (int i = 0; i < kModelEvents; ++i) {
        COzmEventCallback function = g_pfnCreatureModelEvents[i];
        if (i == 13) {
            function = PersonalRadiusEvent;
        } else if (i == 14) {
            function = CreatureRadiusEvent;
        } else if (i == 15) {
            function = PathEvent;
        }
        if (function == nullptr) {
            continue;
        }
        // The hit event gets the attack data and the rest get the creature. The pointer is passed
        // as it stands now, so a later change of m_pCurrentAttackData does not reach the event
        // until this method runs again. Footsteps are registered with a range of 50, the others
        // with 9999.
        void* user = i == 1 ? static_cast<void*>(m_pCurrentAttackData) : static_cast<void*>(this);
        m_nCallbackHandles[i] = body->RegisterCallBack(function, kNames[i], user, i == 0 ? 50.0f : 9999.0f, 0);
    }
}

void CQVCCreature::UnRegisterCallbacks() {
    // The remembered model is called only if the wrapper still holds it as its body. If it does
    // not, the pointer may be stale, so the handles are simply forgotten.
    if (m_pCallbackModel != nullptr && m_pAnimBase != nullptr && m_pAnimBase->GetModel(255) == m_pCallbackModel) {
        for (int& handle : m_nCallbackHandles) {
            if (handle != 0) {
                m_pCallbackModel->DeregisterCallback(handle);
            }
        }
    }
    // Zero marks a handle as not registered, which makes a second call do nothing.
    for (int& handle : m_nCallbackHandles) {
        handle = 0;
    }
    m_pCallbackModel = nullptr;
}

COzmObject* CQVCCreature::GetModel(uint8_t part, int flag) {
    if (m_pAnimBase == nullptr) {
        return nullptr;
    }
    // With flag set, asking for a body that is not there yet carries out a waiting appearance
    // update at once instead of returning null. Other parts do not trigger it.
    if (flag && m_nAppearanceUpdateCountdown != 0 && part == 255 && m_pAnimBase->GetModel(255) == nullptr) {
        ForceAppearanceUpdate();
        ReAttachCamera();
        // The update can replace the wrapper or fail to make one, so the pointer is tested again.
        if (m_pAnimBase == nullptr) {
            return nullptr;
        }
    }
    return m_pAnimBase->GetModel(part);
}

void CQVCCreature::SetQuededAnimationCallback() {
    COzmObject* body = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    // Only one such callback is held at a time; a handle that is already set is left in place.
    if (body == nullptr || m_nQueuedCallbackHandle != 0) {
        return;
    }
    m_nQueuedCallbackHandle = body->RegisterCallBack(QueuedCallbackFunction, "*", static_cast<CQVCObject*>(this),
                                                     9999.0f, 0);
    // The model is remembered so that ClearQuededAnimationCallback can tell whether the handle
    // still belongs to the current body.
    m_pQueuedCallbackModel = body;
}

int CQVCCreature::ClearQuededAnimationCallback() {
    COzmObject* body = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    // Returns 0 and keeps the handle while there is no body. The answer is 1 only when a
    // registration was cleared.
    if (m_nQueuedCallbackHandle == 0 || body == nullptr) {
        return 0;
    }
    // If the body has been replaced since, the handle means nothing to the new one and is only
    // dropped.
    if (body == m_pQueuedCallbackModel) {
        body->DeregisterCallback(m_nQueuedCallbackHandle);
    }
    m_nQueuedCallbackHandle = 0;
    m_pQueuedCallbackModel = nullptr;
    return 1;
}

// ---- Appearance -------------------------------------------------------------------

int CQVCCreature::SetAppearance(const CCAppearanceInfo& info, uint32_t parts, int reAttachEffects,
                                int keepAlignment) {
    // Rebuilds the parts named by the bits: 1 body, 2 head, 4 tail, 8 wings. The info and bits are
    // stored first, and the effects come off before the models they sit on are replaced.
    m_cAppearanceInfo = info;
    m_nAppearanceParts = parts;
    DetachVisualEffects();
    // Kept from before the rebuild and started again afterwards when the body or head was built
    // anew.
    uint16_t looping = m_nLoopingAnimation;
    if (parts & 1) {
        // Place and facing are copied before the body is built and put back on the new one
        // afterwards.
        const Vector position = m_vPosition;
        const Vector desired = m_vDesiredPosition;
        const Vector orientation = m_vOrientation;
        const Vector moving = m_vMovingFacing;
        const Vector standing = m_vStandingFacing;
        // A body that cannot be built ends the call with 0; head, tail, wings and sounds are
        // touched only after it stands.
        if (m_pAppearance == nullptr || !m_pAppearance->CreateBodyAppearance(info)) {
            return 0;
        }
        SetPosition(position);
        // Written after SetPosition, so the saved target holds whatever SetPosition does to it.
        m_vDesiredPosition = desired;
        SetOrientation(orientation);
        // A zero facing has no direction, and normalizing it would divide by a length of zero, so
        // it is kept as it is.
        m_vMovingFacing = dot(moving, moving) > 0.0f ? normalize(moving) : moving;
        m_vStandingFacing = dot(standing, standing) > 0.0f ? normalize(standing) : standing;
    }
    if (m_pAppearance != nullptr) {
        if (parts & 2) {
            m_pAppearance->CreateHeadAppearance(info);
        }
        if (parts & 4) {
            m_pAppearance->CreateTailAppearance(info);
        }
        if (parts & 8) {
            m_pAppearance->CreateWingAppearance(info);
        }
    }
    if (parts & 3) {
        SetLoopingAnimation(looping);
        AbortFireForgetAnimation(0);
    }
    UpdateShadowBlob();
    // The effects go back on only when the parts and the shadow blob are in place.
    if (reAttachEffects) {
        ReAttachVisualEffects();
    }
    LoadRollingFootstepSound();
    if (m_pAppearance != nullptr) {
        // With keepAlignment set, the alignment is left alone. Otherwise it comes from the stats,
        // or is 50 without them.
        if (!keepAlignment) {
            m_pAppearance->SetAppearanceAlignment(
                static_cast<int16_t>(m_pStats != nullptr ? m_pStats->m_nGoodEvil : 50));
        }
        m_pAppearance->ForceAnimate();
    }
    return 1;
}

// Only asks for the parts; nothing on show changes. The info stored at the end is what
// ForceAppearanceUpdate later builds from.
int CQVCCreature::RequestAppearance(const CCAppearanceInfo& info, uint32_t parts) {
    if (m_pAppearance != nullptr) {
        if (parts & 1) {
            m_pAppearance->RequestBodyAppearance(info);
        }
        if (parts & 2) {
            m_pAppearance->RequestHeadAppearance(info);
        }
        if (parts & 4) {
            m_pAppearance->RequestTailAppearance(info);
        }
        if (parts & 8) {
            m_pAppearance->RequestWingAppearance(info);
        }
    }
    m_cAppearanceInfo = info;
    m_nAppearanceParts = parts;
    return 1;
}

void CQVCCreature::ForceAppearanceUpdate() {
    // Cleared before anything else because GetModel calls this method while the countdown runs. If
    // it were still set, a GetModel during the rebuild could start it all over again.
    m_nAppearanceUpdateCountdown = 0;
    // 0xFFFF means that no row is forced.
    if (m_pAppearance != nullptr && m_nForcedAppearanceRow != 0xFFFF) {
        m_pAppearance->m_cAppearance.m_nAppearanceType = m_nForcedAppearanceRow;
    }
    // A copy is passed because SetAppearance takes a reference and assigns to m_cAppearanceInfo;
    // the member itself would be both source and target.
    const CCAppearanceInfo stored = m_cAppearanceInfo;
    // 0xEF includes the bits 1, 2, 4 and 8, so all four parts are rebuilt. The effects are
    // attached again and the alignment is set afresh.
    SetAppearance(stored, 0xEF, 1, 0);
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    if (module != nullptr && module->m_pArea != nullptr) {
        AttachToScene(module->m_pArea->m_pScene);
    }
}

void CQVCCreature::ReAttachCamera() {
    // Waits for the appearance update to be done. Every early return here leaves
    // m_bCameraReAttachPending set, so a later call can still do the work.
    if (m_nAppearanceUpdateCountdown != 0 || !m_bCameraReAttachPending) {
        return;
    }
    const CQVCObjectServices& s = g_cQVCObjectServices;
    if (s.GetPlayerCreature == nullptr || s.GetPlayerCreature() != this) {
        return;
    }
    CQVCModule* module = s.GetModule != nullptr ? s.GetModule() : nullptr;
    if (module == nullptr || module->m_pCamera == nullptr) {
        return;
    }
    // While the camera runs behavior 4205 or 4206 it is not taken over.
    if (module->m_pCamera->GetBehavior(4205) != nullptr || module->m_pCamera->GetBehavior(4206) != nullptr) {
        return;
    }
    module->SetCameraFollow(m_idSelf, m_nCameraReAttachArgument);
    m_bCameraReAttachPending = 0;
    m_nCameraReAttachArgument = 0;
}

// ---- Equipment ---------------------------------------------------------------------

void CQVCCreature::UpdateWeaponClass() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    CQVCItem* right = FindItem(GetEquippedItemID(kRightHand));
    CQVCItem* left = FindItem(GetEquippedItemID(kLeftHand));
    CQVBaseItem* rightBase = BaseItemOf(right);
    CQVBaseItem* leftBase = BaseItemOf(left);
    // A left item alone, or a right item without a base item, matches no branch below: the class
    // is 0 and m_nWeaponType keeps its former value.
    uint8_t weaponClass = 0;
    if (right == nullptr && left == nullptr) {
        weaponClass = 8;
        m_pAnimBase->m_nWeaponType = 2;
    } else if (right != nullptr && rightBase != nullptr && left == nullptr) {
        // Indexed by the weapon's wield value; entry 0 is a filler. A single weapon with wield 4
        // gives class 5 and one with wield 6 gives 9, while values outside 1 to 6 give 0.
        static const uint8_t kByWield[7] = {0, 1, 2, 3, 5, 7, 9};
        const uint8_t wield = rightBase->m_nWeaponWield;
        weaponClass = wield >= 1 && wield <= 6 ? kByWield[wield] : 0;
        m_pAnimBase->m_nWeaponType = rightBase->m_nWeaponType;
    } else if (right != nullptr && rightBase != nullptr && left != nullptr) {
        const uint8_t wield = leftBase != nullptr ? leftBase->m_nWeaponWield : 0;
        // With both hands full the left weapon decides: wield 4 gives class 6, wield 2 gives 4,
        // and anything else gives 0.
        weaponClass = wield == 4 ? 6 : (wield == 2 ? 4 : 0);
        if (leftBase != nullptr) {
            m_pAnimBase->m_nWeaponType = leftBase->m_nWeaponType;
        }
    }
    m_pAnimBase->m_nWeaponWieldClass = weaponClass;
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    if (right != nullptr && s.IsGlowblade != nullptr) {
        CQVSObject* rightServer = right->GetServerObject();
        // With two weapons both must be glowblades for the flag to be set. A left item without a
        // server object is not counted against it.
        uint8_t glowblade = rightServer != nullptr && s.IsGlowblade(rightServer) ? 1 : 0;
        if (left != nullptr) {
            if (CQVSObject* leftServer = left->GetServerObject()) {
                glowblade = glowblade && s.IsGlowblade(leftServer) ? 1 : 0;
            }
        }
        m_pAnimBase->m_bGlowbladeWielded = glowblade;
    }
    CQVSObject* server = GetServerObject();
    if (server != nullptr && s.HasFeat != nullptr) {
        m_pAnimBase->m_bUnarmedFeat = s.HasFeat(server, 207) ? 1 : 0;
    }
}

void CQVCCreature::UpdateVisibleWeapons(uint32_t slotBit, CQVCItem* item, int instant, int noDraw) {
    // The draw animation is considered only for the two hands, when the change is not instant and
    // the model has animation 10246.
    if ((slotBit == kRightHand || slotBit == kLeftHand) && !instant && m_pAnimBase != nullptr &&
        m_pAnimBase->AnimationExists(10246)) {
        // Part 247 holds the right hand's item and 251 the left's. What is attached there is the
        // old item, even though the slot already names the new one.
        COzmObject* attached = m_pAnimBase->GetModel(slotBit == kRightHand ? 247 : 251);
        CQVCItem* old = nullptr;
        // Type 6 is required before the pointer is read as an object and asked for its item.
        // LoadModel tags the creature's own parts with 5.
        if (attached != nullptr && attached->GetExternalDataType() == 6) {
            CQVCObject* object = static_cast<CQVCObject*>(attached->GetExternalData());
            old = object != nullptr ? object->AsQVCItem() : nullptr;
        }
        // Putting the same item in the same hand draws nothing. For a real change the idle time is
        // reset and the old item is powered off.
        if (item != old && !noDraw && !m_bNoDraw) {
            m_nIdleTime = 0;
            m_bAmbientPause = 0;
            if (m_nFadeState != 0) {
                PlayDrawAnimation(10246);
            }
            if (old != nullptr) {
                old->PowerItem(0, 0, 1, 0);
            }
        }
    }
    // Runs on every path, so the switch itself does not depend on an animation being played.
    SwitchWeaponEvent();
}

void CQVCCreature::SetItemUnEquippedByMe(uint64_t id) {
    if (CQVCItem* item = FindItem(id)) {
        item->SetEquippedBy(nullptr);
    }
}

// Puts an item, or null to empty the slot, into one slot. The order is: mark the new owner,
// release the old item unless it is still held, store the id, refresh the hands, and last unload
// the old item's model if nobody has it.
void CQVCCreature::EquipToInventorySlot(uint32_t slotBit, CQVCItem* item, int instant) {
    const int index = SlotIndex(slotBit);
    if (index < 0) {
        return;
    }
    const uint64_t newId = item != nullptr ? item->m_idSelf : kCreatureModelNone;
    // Read before the slot is overwritten; the release and unload steps below depend on it.
    const uint64_t oldId = m_oidEquippedItems[index];
    if (item != nullptr) {
        item->GetModel(255, 1);
        item->SetEquippedBy(this);
    }
    const uint64_t rightId = GetEquippedItemID(kRightHand);
    const uint64_t leftId = GetEquippedItemID(kLeftHand);
    // Keeps the model of an item that one slot gives up while a hand still shows it. If slot
    // 0x40000 drops an item that is also in the right hand, this is false. For the hand slots it
    // is true, and the owner test at the end decides.
    const bool unloadOld =
        slotBit == kRightHand || slotBit == kLeftHand || (oldId != rightId && oldId != leftId);
    // Reads the slots at the time of the call, and the changed slot still names the old item then,
    // so that slot has to be left out.
    auto heldElsewhere = [&](uint32_t except) {
        for (uint32_t other : kWeaponSlots) {
            if (other != except && GetEquippedItemID(other) == oldId) {
                return true;
            }
        }
        return false;
    };
    if (slotBit == kHeadSlot || slotBit == kBodySlot) {
        if (slotBit == kBodySlot && item != nullptr) {
            // The worn body item is taken out of the scene as an object of its own.
            item->AttachToScene(nullptr);
        }
        if (newId != oldId) {
            SetItemUnEquippedByMe(oldId);
        }
        m_oidEquippedItems[index] = newId;
    } else if (slotBit == 0x10 || slotBit == 0x20 || slotBit == 0x40000 || slotBit == 0x80000) {
        if (newId != oldId) {
            // The partner slot of the pair holding the new item keeps the
            // old one marked: a weapon that moves hands stays equipped.
            const uint32_t partner = slotBit == 0x10 ? 0x20 : slotBit == 0x20 ? 0x10 : slotBit == 0x40000 ? 0x80000
                                                                                                          : 0x40000;
            // Say the right hand holds A and the left B, and B is put in the right: the left still
            // names B, so A keeps its owner mark.
            if (!heldElsewhere(slotBit) &&
                !(newId != kCreatureModelNone && GetEquippedItemID(partner) == newId)) {
                SetItemUnEquippedByMe(oldId);
            }
        }
        m_oidEquippedItems[index] = newId;
        if (slotBit == kRightHand || slotBit == kLeftHand) {
            // Comes after the id is stored because it reads both hands through GetEquippedItemID.
            UpdateWeaponClass();
            // The caller's instant arrives as noDraw, while the slot's last instant value decides
            // whether the animated path is tried.
            UpdateVisibleWeapons(slotBit, item, GetLastInstant(slotBit), instant);
            ResetAnimationState();
        }
    } else {
        if (newId != oldId) {
            SetItemUnEquippedByMe(oldId);
        }
        m_oidEquippedItems[index] = newId;
    }
    CQVCItem* old = FindItem(oldId);
    // The old model goes only if the item really changed, no hand showed it as worked out above,
    // and its owner mark was cleared. An item that moved to another slot therefore keeps its
    // model.
    if (old != nullptr && old != item && unloadOld && old->GetModel(255, 1) != nullptr &&
        old->GetEquippedBy() == kCreatureModelNone) {
        old->UnloadModel();
    }
    if (item != nullptr) {
        item->SetArea(nullptr);
    }
}

void CQVCCreature::StripEquippedItems() {
    // Clears only the owner marks on the items; the ids stay in m_oidEquippedItems. Then both
    // hands of the wrapper are emptied, 0 and 1.
    for (uint64_t id : m_oidEquippedItems) {
        SetItemUnEquippedByMe(id);
    }
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->Wield(kCreatureModelNone, CQelString(), 0, 1.0f);
        m_pAnimBase->Wield(kCreatureModelNone, CQelString(), 1, 1.0f);
    }
}

void CQVCCreature::HideEquippedItems(const CResRef& right, const CResRef& left) {
    if (m_pAnimBase == nullptr) {
        return;
    }
    // The caller names the models for the right and left hand while the creature's own items are
    // out of sight. ShowEquippedItems undoes this.
    m_pAnimBase->HideWieldedItems(right, left);
    m_bEquippedItemsHidden = 1;
}

void CQVCCreature::ShowEquippedItems() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    // The overlays are worked out again before the items reappear, as the equipment may have
    // changed while hidden.
    ComputeWeaponOverlays(1, 0);
    m_pAnimBase->ShowWieldedItems();
    m_bEquippedItemsHidden = 0;
    // A thrown glowblade is taken out of the scene, so it does not show there as well as in the
    // hand. The id is reset even if the object no longer exists.
    if (m_oidThrownGlowblade != kCreatureModelNone) {
        if (CGameObject* thrown = CreatureModelFindObject(m_oidThrownGlowblade)) {
            if (CQVCObject* object = thrown->AsQVCObject()) {
                object->AttachToScene(nullptr);
            }
        }
        m_oidThrownGlowblade = kCreatureModelNone;
    }
}

void CQVCCreature::HideEquippedHeadItem() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->HideHeadItem();
        // The flag is changed only together with the wrapper, so it does not claim a hidden item
        // when there is no model.
        m_bHeadItemHidden = 1;
    }
}

void CQVCCreature::ShowEquippedHeadItem() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->ShowHeadItem();
        m_bHeadItemHidden = 0;
    }
}

// ---- Stealth and perception ---------------------------------------------------------

void CQVCCreature::SetStealthState(int state, int) {
    const int frameBuffer = g_cQVCCreatureServices.GetFrameBufferOption != nullptr
                                ? g_cQVCCreatureServices.GetFrameBufferOption()
                                : 0;
    // Effect 8000 needs both the option and a graphics card that can modify the frame buffer;
    // otherwise 8002 is used.
    const int visual = frameBuffer && OzmCheckFrameBufferModificationsAvailable() ? 8000 : 8002;
    // Only the steps from 0 to 1 and from 1 to 0 show anything. Setting the same state again just
    // stores it, so the effect is not added twice.
    const int entering = state == 1 && m_nStealthState == 0;
    const int leaving = state == 0 && m_nStealthState == 1;
    if (entering) {
        PlaySoundSetSound(21, 1);
    }
    if (entering || leaving) {
        ShowStealthChange(entering, visual);
    }
    m_nStealthState = state;
    // The creature's puppet goes into and out of stealth with it.
    CQVSObject* server = entering || leaving ? GetServerObject() : nullptr;
    CQVCCreature* puppet = server != nullptr && g_cQVCCreatureServices.GetPuppetCreature != nullptr
                               ? g_cQVCCreatureServices.GetPuppetCreature(server)
                               : nullptr;
    // The test against this keeps the effect from being applied twice to one creature. The puppet
    // gets only the visual change; its own m_nStealthState is not written here.
    if (puppet != nullptr && puppet != this) {
        if (entering) {
            PlaySoundSetSound(21, 1);
        }
        puppet->ShowStealthChange(entering, visual);
    }
}

void CQVCCreature::ShowStealthChange(int entering, int visual) {
    const Vector none(0.0f, 0.0f, 0.0f);
    if (entering) {
        AddVisualEffect(visual, 0, kCreatureModelNone, kCreatureModelNone, 0, 0, none);
    } else {
        // The lasting effect is removed by its number, and 8001 is then added to mark the end of
        // stealth.
        DeleteVisualEffect(visual);
        AddVisualEffect(8001, 1, kCreatureModelNone, kCreatureModelNone, 0, 0, none);
    }
}

void CQVCCreature::UpdateRelativePerception(const CQVVisibilityNode& node) {
    CGameObject* object = CreatureModelFindObject(node.m_nObjectId);
    CQVCCreature* perceived = object != nullptr ? object->AsQVCCreature() : nullptr;
    // Nothing changes unless the node's object is a known creature and this creature's own
    // position is visible in its area.
    if (perceived == nullptr || m_pArea == nullptr || !m_pArea->GetObjectsAtPositionVisible(m_vPosition)) {
        return;
    }
    // Perceived means that the two low bits are exactly 2, or that bit 0x10 is set: 0x02 counts,
    // 0x03 does not, and 0x13 does.
    const bool perceives = (node.m_nFlags & 0x3) == 2 || (node.m_nFlags & 0x10) != 0;
    // The flag sits on the perceived creature and matches the presence of effect 2001, so repeated
    // updates neither stack the effect nor remove it twice.
    if (perceives && !perceived->m_bRelativePerception) {
        perceived->AddVisualEffect(2001, 0, kCreatureModelNone, kCreatureModelNone, 0, 0,
                                   Vector(0.0f, 0.0f, 0.0f));
        perceived->m_bRelativePerception = 1;
    } else if (!perceives && perceived->m_bRelativePerception) {
        perceived->DeleteVisualEffect(2001);
        perceived->m_bRelativePerception = 0;
    }
}

void CQVCCreature::UpdateRelativePerception(uint64_t id) {
    for (const CQVVisibilityNode& node : m_aVisibleCreatures) {
        if (node.m_nObjectId == id) {
            // Works on a copy, so the node stays valid even if the list changes during the call.
            const CQVVisibilityNode copy = node;
            UpdateRelativePerception(copy);
            return;
        }
    }
}

// ---- Shadows -------------------------------------------------------------------------

int CQVCCreature::ApplyShadowBlob() {
    if (m_pAnimBase == nullptr) {
        return 0;
    }
    int size = 0;
    C2DA* table = Table(&CTwoDimArrays::m_pAppearanceTable);
    // A failed read resets the size to 0, which picks the medium blob below.
    if (table == nullptr || !table->GetINTEntry(GetAppearanceType(), CQelString("SIZECATEGORY"), &size)) {
        size = 0;
    }
    // Sizes 1 and 2 take the small blob, 4 and 5 the large one, and everything else, including 3,
    // the medium one.
    const char* name = size == 1 || size == 2 ? "Fx_Shadow_S" : (size == 4 || size == 5 ? "Fx_Shadow_L" : "Fx_Shadow_M");
    const int applied = m_pAnimBase->ApplyShadowBlob(CQelString(name));
    // The rotation from straight up to the ground's normal lays the blob flat on a slope.
    m_pAnimBase->SetShadowBlobOrientation(RotationArc(Vector(0.0f, 0.0f, 1.0f), m_vGroundNormal));
    // The blob is still made while shadows are off and only hidden.
    if (!m_bShadowsOn) {
        m_pAnimBase->HideShadowBlob();
    }
    return applied;
}

void CQVCCreature::UpdateShadowBlob() {
    const int mode = creatureshadowblobmode;
    // The old blob goes first in every mode, so changing to mode 2 leaves none behind.
    RemoveShadowBlob();
    if (mode == 1) {
        if (!IsPlayer()) {
            ApplyShadowBlob();
        }
    } else if (mode != 2) {
        ApplyShadowBlob();
    }
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetShadowBlobOrientation(RotationArc(Vector(0.0f, 0.0f, 1.0f), m_vGroundNormal));
    }
}

void CQVCCreature::TurnOnShadows() {
    // The items in the hands and on the head have models of their own, which the base class call
    // does not cover by slot, so they are switched one by one.
    for (uint32_t slot : {kRightHand, kLeftHand, kHeadSlot}) {
        if (CQVCItem* item = FindItem(GetEquippedItemID(slot))) {
            item->TurnOnShadows();
        }
    }
    CQVCObject::TurnOnShadows();
}

void CQVCCreature::TurnOffShadows() {
    for (uint32_t slot : {kRightHand, kLeftHand, kHeadSlot}) {
        if (CQVCItem* item = FindItem(GetEquippedItemID(slot))) {
            item->TurnOffShadows();
        }
    }
    CQVCObject::TurnOffShadows();
}

// ---- Sounds ----------------------------------------------------------------------------

void CQVCCreature::SetNewLoopingCreatureSound(const CResRef& sound) {
    // Stops and frees the old source first; overwriting the pointer would leak it.
    DeleteLoopingCreatureSound();
    m_cLoopingSound = sound;
    m_pLoopingSound = new CQelSoundSource(sound);
    m_pLoopingSound->SetPriorityGroup(IsPlayer() ? 6 : 7);
    m_pLoopingSound->SetLooping(1);
    // The source is only prepared here. The flag records that it has not been started.
    m_bLoopingSoundStarted = 0;
}

void CQVCCreature::DeleteLoopingCreatureSound() {
    if (m_pLoopingSound != nullptr) {
        // Stopped before it is deleted. Without a source the method just resets the name and the
        // flag.
        m_pLoopingSound->Stop();
        delete m_pLoopingSound;
        m_pLoopingSound = nullptr;
    }
    m_cLoopingSound = CResRef();
    m_bLoopingSoundStarted = 0;
}

int CQVCCreature::LoadRollingFootstepSound() {
    // The old source goes even if the new appearance turns out to have no rolling sound; the
    // pointer is then null and UpdateRollingFootstepSound does nothing.
    delete m_pRollingSound;
    m_pRollingSound = nullptr;
    C2DA* appearance = Table(&CTwoDimArrays::m_pAppearanceTable);
    C2DA* footsteps = Table(&CTwoDimArrays::m_pFootstepSoundsTable);
    int type = 0;
    CQelString rolling;
    // Two lookups in a row: the appearance row gives the footstep type, and that type's row gives
    // the Rolling sound. A failed read or an empty cell means the creature does not roll.
    if (appearance == nullptr || footsteps == nullptr ||
        !appearance->GetINTEntry(GetAppearanceType(), CQelString("FootstepType"), &type) ||
        !footsteps->GetCQelStringEntry(type, CQelString("Rolling"), &rolling) || rolling.CStr()[0] == '\0') {
        return 0;
    }
    int size = 0;
    appearance->GetINTEntry(GetAppearanceType(), CQelString("SIZECATEGORY"), &size);
    m_pRollingSound = new CQelSoundSource(CResRef(rolling));
    m_pRollingSound->Set3D(1);
    m_pRollingSound->SetLooping(1);
    // Players use group 19, sizes 1 to 3 use 20, and all other sizes, including an unread 0, use
    // 18.
    m_pRollingSound->SetPriorityGroup(IsPlayer() ? 19 : (size >= 1 && size <= 3 ? 20 : 18));
    m_pRollingSound->SetPosition(m_vPosition, 0.0f);
    m_pRollingSound->SetDistance(1.5f, 1.5f);
    float pitch = 0.0f;
    footsteps->GetFLOATEntry(type, CQelString("PitchOffset"), &pitch);
    m_fRollingPitchOffset = pitch;
    m_nRollingState = 0;
    return 1;
}

void CQVCCreature::UpdateRollingFootstepSound() {
    if (m_pRollingSound == nullptr) {
        return;
    }
    // The current animation picks one of two rolling modes, 0 or 1. Any other animation ends the
    // sound, and Stop is called only if the state says something was playing.
    switch (m_nCurrentAnimation) {
        case 10002: case 10003: case 10093: case 10133:
            PlayRollingFootstepSound(0);
            return;
        case 10004: case 10094:
            PlayRollingFootstepSound(1);
            return;
        default:
            if (m_nRollingState != 0) {
                m_pRollingSound->Stop();
            }
            m_nRollingState = 0;
    }
}

void CQVCCreature::DoFootstepAudio(int kind) {
    // Only the player's footsteps of kind 0 can creak, and only when the draw is 0 to 4 out of
    // 100, about one step in twenty. The draw comes after the first two tests, so other creatures
    // use up no random numbers.
    if (kind != 0 || !IsPlayer() || rand_wincompatible() % 100 > 4 || g_pQelSound == nullptr) {
        return;
    }
    char name[24];
    // Picks one of three sounds, numbered 1 to 3. The longest name has 16 characters, which fits
    // the 24 bytes.
    std::snprintf(name, sizeof(name), "as_cv_florcreak%d", rand_wincompatible() % 3 + 1);
    g_pQelSound->Play3DOneShotSound(CResRef(name), m_vPosition, 0.0f, 19, 0, 0, 0.0f, 0.0f);
}

// ---- The wrappers' view of the client items ---------------------------------------------

void InstallClientItemAnimCalls() {
    // Fills the table through which the animation wrappers ask about items by id alone. The
    // lambdas capture nothing, so they hold no creature or item and look the id up afresh on each
    // call.
    CQVCAnimItems& items = g_cQVCAnimItems;
    items.GetItemModel = [](uint64_t id, unsigned char part) -> COzmObject* {
        CQVCItem* item = FindItem(id);
        return item != nullptr ? item->GetModel(part, 1) : nullptr;
    };
    items.ItemExists = [](uint64_t id) { return FindItem(id) != nullptr ? 1 : 0; };
    items.IsItemEquipped = [](uint64_t id) {
        CQVCItem* item = FindItem(id);
        // An item counts as equipped when some owner is marked on it, whichever creature that is.
        // An unknown id gives 0.
        return item != nullptr && item->GetEquippedBy() != kCreatureModelNone ? 1 : 0;
    };
    items.GetItemType = [](uint64_t id) {
        CQVBaseItem* base = BaseItemOf(FindItem(id));
        // -1 tells an unknown item or base item apart from a real type.
        return base != nullptr ? static_cast<int>(base->m_nItemType) : -1;
    };
}
