/*
 * Extends the tail-and-wings wrapper with the items held in the two hands. It stores only item ids
 * and hook names and looks the models up in g_cQVCAnimItems on each use, so they are attached and
 * detached here but never deleted. WieldHand sets the ids and hooks that loading, hiding, showing
 * and animating rely on later. The dummy models shown in place of hidden items and the torch sound
 * do belong to the wrapper and are deleted with it.
 */
#include "CQVCAnimBaseWield.h"

#include "COzmObject.h"
#include "CQVCAnimItems.h"
#include "CQelSoundSource.h"

CQVCAnimItems g_cQVCAnimItems;

namespace {

// Marks an empty hand; both hands start with it.
constexpr uint64_t kNoItem = 0x7F000000;

// Takes the model out of view but does not delete it, unlike DeleteSubModel, because item models
// come from g_cQVCAnimItems.
void Detach(COzmObject* model) {
    if (model != nullptr) {
        model->AttachToObject(nullptr, nullptr, 0);
        model->AttachToScene(nullptr);
    }
}

}  // namespace

CQVCAnimBaseWield::CQVCAnimBaseWield()
    : m_pRightDummy(nullptr),
      m_pLeftDummy(nullptr),
      m_oidLeftItem(kNoItem),
      m_oidRightItem(kNoItem),
      m_bWieldLimited(0),
      m_bItemsHidden(0),
      m_bHeadItemHidden(0),
      m_bTorchWielded(0),
      m_pTorchSound(nullptr) {
    // The base constructor has already set kind 11, so this must come after it.
    m_nKind = 2;
}

CQVCAnimBaseWield::~CQVCAnimBaseWield() {
    DeleteWieldParts();
}

// Deletes only what the wrapper owns. The pointers are cleared too, so calling it again does
// nothing.
void CQVCAnimBaseWield::DeleteWieldParts() {
    delete m_pTorchSound;
    m_pTorchSound = nullptr;
    DeleteSubModel(m_pRightDummy);
    DeleteSubModel(m_pLeftDummy);
}

COzmObject* CQVCAnimBaseWield::GetItemOzmObject(uint64_t itemId, unsigned char part) const {
    return g_cQVCAnimItems.Model(itemId, part);
}

int CQVCAnimBaseWield::IsTorch(uint64_t itemId) const {
    return itemId != kNoItem && g_cQVCAnimItems.ItemType(itemId) == kTorchItemType ? 1 : 0;
}

COzmObject* CQVCAnimBaseWield::GetModel(unsigned char part) {
    if (part >= 244 && part <= 247) {
        // Moves the hand's part range onto the item's own parts 252 to 255: 245 asks for part 253
        // of the right item, and 250 below asks for part 254 of the left one.
        return GetItemOzmObject(m_oidRightItem, static_cast<unsigned char>(part + 8));
    }
    if (part >= 248 && part <= 251) {
        return GetItemOzmObject(m_oidLeftItem, static_cast<unsigned char>(part + 4));
    }
    return CQVCAnimBaseTW::GetModel(part);
}

int CQVCAnimBaseWield::LoadModel(const CResRef& name, unsigned char part) {
    if (!CQVCAnimBaseTW::LoadModel(name, part)) {
        return 0;
    }
    // A newly loaded body has nothing attached yet, so the held items are put back on their
    // remembered hooks.
    ReAttachWieldedObjects();
    return 1;
}

void CQVCAnimBaseWield::ReAttachWieldedObjects() {
    if (COzmObject* left = GetItemOzmObject(m_oidLeftItem, kMainModel)) {
        left->AttachToObject(m_pModel, m_sLeftHook.CStr(), 0);
    }
    if (COzmObject* right = GetItemOzmObject(m_oidRightItem, kMainModel)) {
        right->AttachToObject(m_pModel, m_sRightHook.CStr(), 0);
    }
    RefreshHilite();
}

void CQVCAnimBaseWield::ReleaseItemModel(uint64_t itemId) {
    // An item that is still equipped keeps its attachment and scale. For others the scale goes
    // back to 1, undoing what WieldHand set.
    if (!g_cQVCAnimItems.Exists(itemId) || g_cQVCAnimItems.Equipped(itemId)) {
        return;
    }
    if (COzmObject* model = GetItemOzmObject(itemId, kMainModel)) {
        Detach(model);
        model->SetObjectScale(1.0f);
    }
}

int CQVCAnimBaseWield::Wield(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale) {
    return WieldHand(itemId, hook, hand, scale);
}

int CQVCAnimBaseWield::WieldHand(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale) {
    if (hand != 0 && hand != 1) {
        return 0;
    }
    const bool right = hand == 1;
    // These are references to the chosen hand's fields, so current still names the old item until
    // it is assigned near the end. The old item's release has to come before that.
    uint64_t& current = right ? m_oidRightItem : m_oidLeftItem;
    CQelString& currentHook = right ? m_sRightHook : m_sLeftHook;
    COzmObject* newModel = GetItemOzmObject(itemId, kMainModel);
    COzmObject* oldModel = GetItemOzmObject(current, kMainModel);
    if (itemId != current && oldModel != nullptr) {
        // Only the left hand gets torch handling; a torch in the right hand is wielded like any
        // other item.
        if (!right && IsTorch(current)) {
            oldModel->PlayAnimation("unequip", 1.0f, 3, 0.0f);
            m_bTorchWielded = 0;
        }
        ReleaseItemModel(current);
    }
    if (newModel == nullptr) {
        if (m_oidRightItem != m_oidLeftItem) {
            ReleaseItemModel(current);
        }
        currentHook = CQelString();
    } else if (!(m_bWieldLimited && !g_cQVCAnimItems.Exists(itemId))) {
        newModel->AttachToObject(m_pModel, hook.CStr(), 0);
        newModel->SetObjectScale(scale);
        currentHook = hook;
        if (!right && IsTorch(itemId)) {
            newModel->PlayAnimation("equip", 1.0f, 3, 0.0f);
            m_bTorchWielded = 1;
        }
    }
    current = itemId;
    // Also covers an old torch whose model was already gone, as the block above is skipped then
    // and the flag would stay set for UpdateSound.
    if (!right && !IsTorch(itemId)) {
        m_bTorchWielded = 0;
    }
    RefreshHilite();
    return 1;
}

void CQVCAnimBaseWield::SwapDummy(COzmObject*& dummy, CResRef& stored, const CResRef& name, const char* objectName,
                                  const char* hand) {
    // The same name keeps the present dummy. The name is stored even if no model could be made, so
    // repeating it does not try again until ShowWieldedItems clears the names.
    if (name == stored) {
        return;
    }
    DeleteSubModel(dummy);
    if (name.IsValid()) {
        dummy = NewSubModel(name, objectName);
        if (dummy != nullptr && m_pModel != nullptr) {
            dummy->AttachToObject(m_pModel, hand, 0);
        }
    }
    stored = name;
}

void CQVCAnimBaseWield::HideWieldedItems(const CResRef& right, const CResRef& left) {
    Detach(GetItemOzmObject(m_oidLeftItem, kMainModel));
    if (m_pTorchSound != nullptr) {
        // The sound is stopped but kept, so that ShowWieldedItems can start it again.
        m_pTorchSound->Stop();
    }
    Detach(GetItemOzmObject(m_oidRightItem, kMainModel));
    // Runs even when the items are already hidden, so a second call can change the dummies.
    SwapDummy(m_pRightDummy, m_cRightDummyName, right, "dummyright", "rhand");
    SwapDummy(m_pLeftDummy, m_cLeftDummyName, left, "dummyleft", "lhand");
    m_bItemsHidden = 1;
}

void CQVCAnimBaseWield::ShowWieldedItems() {
    if (!m_bItemsHidden) {
        return;
    }
    DeleteSubModel(m_pRightDummy);
    DeleteSubModel(m_pLeftDummy);
    if (COzmObject* left = GetItemOzmObject(m_oidLeftItem, kMainModel)) {
        left->AttachToObject(m_pModel, m_sLeftHook.CStr(), 0);
        if (m_pTorchSound != nullptr) {
            m_pTorchSound->Play();
        }
    }
    if (COzmObject* right = GetItemOzmObject(m_oidRightItem, kMainModel)) {
        right->AttachToObject(m_pModel, m_sRightHook.CStr(), 0);
    }
    RefreshHilite();
    // Without clearing the names, the next hide with the same dummies would return early from
    // SwapDummy and show nothing in the hands.
    m_cRightDummyName = CResRef();
    m_cLeftDummyName = CResRef();
    m_bItemsHidden = 0;
}

int CQVCAnimBaseWield::WieldSetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags,
                                                 float start) {
    if (speed == 0.0f) {
        speed = 1.0f;
    }
    const int leftHeld = g_cQVCAnimItems.Exists(m_oidLeftItem);
    const int rightHeld = g_cQVCAnimItems.Exists(m_oidRightItem);
    if (leftHeld || rightHeld) {
        const CQelString name = GetAnimationName(animation);
        for (int hand = 0; hand < 2; ++hand) {
            const uint64_t item = hand == 0 ? m_oidLeftItem : m_oidRightItem;
            // The left-hand torch is skipped because WieldHand gives it its own "equip" and
            // "unequip" animations.
            if (!(hand == 0 ? leftHeld : rightHeld) || (hand == 0 && IsTorch(item))) {
                continue;
            }
            // The cast gives the list a single element type; a plain 254 is an int and the loop
            // would not compile.
            for (unsigned char part : {kMainModel, static_cast<unsigned char>(254), kTail}) {
                if (COzmObject* itemModel = GetItemOzmObject(item, part)) {
                    itemModel->PlayAnimation(name.CStr(), speed, flags, start);
                }
            }
        }
    }
    return CQVCAnimBaseTW::SetAnimationInternal(model, animation, speed, flags, start);
}

int CQVCAnimBaseWield::SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags,
                                            float start) {
    return WieldSetAnimationInternal(model, animation, speed, flags, start);
}

int CQVCAnimBaseWield::SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation,
                                                       float speed, int flags, float start) {
    // Goes through the virtual SetAnimationInternal, so held items, tail and wings follow the
    // body. Tail and wings cannot be animated alone here and return 0.
    return part == kMainModel ? SetAnimationInternal(model, animation, speed, flags, start) : 0;
}

void CQVCAnimBaseWield::WieldShadows(int on) {
    if (on) {
        // The base name must stay: an unqualified call would reach this class's TurnOnShadows and
        // recurse without end.
        CQVCAnimBase::TurnOnShadows();
    } else {
        CQVCAnimBase::TurnOffShadows();
    }
}

void CQVCAnimBaseWield::TurnOnShadows() {
    WieldShadows(1);
}

void CQVCAnimBaseWield::TurnOffShadows() {
    WieldShadows(0);
}

void CQVCAnimBaseWield::WieldDistortion(int on) {
    // Held items are separate models, so their main models are switched one by one before the
    // body.
    for (uint64_t item : {m_oidRightItem, m_oidLeftItem}) {
        if (COzmObject* model = GetItemOzmObject(item, kMainModel)) {
            if (on) {
                model->EnableDistortion();
            } else {
                model->DisableDistortion();
            }
        }
    }
    if (on) {
        CQVCAnimBase::EnableDistortion();
    } else {
        CQVCAnimBase::DisableDistortion();
    }
}

void CQVCAnimBaseWield::EnableDistortion() {
    WieldDistortion(1);
}

void CQVCAnimBaseWield::DisableDistortion() {
    WieldDistortion(0);
}

void CQVCAnimBaseWield::UpdateSound(int on) {
    // Deletes the sound as soon as it is switched off or the torch is gone; with no sound,
    // deleting null does nothing.
    if (!on || !m_bTorchWielded) {
        delete m_pTorchSound;
        m_pTorchSound = nullptr;
        return;
    }
    if (m_pTorchSound == nullptr) {
        m_pTorchSound = new CQelSoundSource(CResRef(kTorchSound));
        m_pTorchSound->Set3D(1);
        m_pTorchSound->SetPriorityGroup(kTorchSoundGroup);
        m_pTorchSound->SetVolume(kTorchSoundVolume);
        m_pTorchSound->SetLooping(1);
        m_pTorchSound->Play();
    }
    // The sound moves only when this is called, so it needs repeated calls to follow the torch. If
    // the torch has no model, the body's position is used.
    if (COzmObject* torch = GetItemOzmObject(m_oidLeftItem, kMainModel)) {
        m_pTorchSound->SetPosition(torch->GetPosition(), 0.0f);
    } else if (m_pModel != nullptr) {
        m_pTorchSound->SetPosition(m_pModel->GetPosition(), 0.0f);
    }
}
