/*
 * Combines the head and wield wrappers over one shared body, naming the base class in each
 * forwarded call so that it is plain which rule applies. Operations on the whole creature mostly
 * run a body half and a head half and return 1 only if both succeed, so a 0 can still mean that
 * one half was changed. Loading a model also reattaches the wielded items, and shadows and
 * distortion are extended to them after the head rule has run. The worn head item is hidden and
 * shown separately, with m_bHeadItemHidden pairing the two calls.
 */
#include "CQVCAnimBaseHeadWield.h"

#include "COzmObject.h"
#include "CQVCAnimItems.h"
#include "CQVGuiObject.h"

CQVCAnimBaseHeadWield::CQVCAnimBaseHeadWield() {
    // The base constructors have already run, so this replaces the kind 1 stored by
    // CQVCAnimBaseHead.
    m_nKind = 3;
}

COzmObject* CQVCAnimBaseHeadWield::GetModel(unsigned char part) {
    // Parts 244 to 251, both ends included, and the body are answered by the wield rule. The head
    // is answered here, and any other part gives null.
    if ((part >= 244 && part <= 251) || part == kMainModel) {
        return CQVCAnimBaseWield::GetModel(part);
    }
    return part == kHead ? m_pHead : nullptr;
}

int CQVCAnimBaseHeadWield::LoadModel(const CResRef& name, unsigned char part) {
    // Only the head takes the head rule; the body and all remaining parts are loaded through the
    // wield rule.
    const int loaded =
        part == kHead ? CQVCAnimBaseHead::LoadModel(name, part) : CQVCAnimBaseWield::LoadModel(name, part);
    if (!loaded) {
        return 0;
    }
    // Loading the body through the wield rule skips the head's hook.
    if (part == kMainModel && m_pHead != nullptr) {
        m_pHead->AttachToObject(m_pModel, "HEADHOOK", 0);
    }
    // Runs after every successful load, of a head as well as a body, and only once the head has
    // been hung on the current body. A failed load returns earlier and leaves the attachments
    // alone.
    ReAttachWieldedObjects();
    return 1;
}

void CQVCAnimBaseHeadWield::UnloadModel() {
    CQVCAnimBaseTW::UnloadModel();
    UnloadHead();
}

void CQVCAnimBaseHeadWield::UnloadModel(unsigned char part) {
    // Parts other than the body pass through the head rule, which deletes the head itself and
    // hands the rest to CQVCAnimBaseTW.
    if (part == kMainModel) {
        CQVCAnimBaseTW::UnloadModel(part);
        return;
    }
    CQVCAnimBaseHead::UnloadModel(part);
}

// --- Textures and maps ---------------------------------------------------------------

int CQVCAnimBaseHeadWield::ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) {
    const int body = CQVCAnimBaseTW::ReplaceTexture(oldName, newName, remember);
    HeadReplaceTexture(oldName, newName, remember);
    // Both halves have run by now. Without a head the result is 0 even if the body's texture was
    // replaced, and with remember set the head's memory has been updated too.
    return body != 0 && m_pHead != nullptr ? 1 : 0;
}

int CQVCAnimBaseHeadWield::ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                                          unsigned short* colours, int remember, unsigned start) {
    const int body = CQVCAnimBaseTW::ReplaceTexture(oldName, newName, count, colours, remember, start);
    HeadReplaceTexture(oldName, newName, count, colours, remember, start);
    return body != 0 && m_pHead != nullptr ? 1 : 0;
}

int CQVCAnimBaseHeadWield::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                          int remember) {
    if (part == kHead) {
        return CQVCAnimBaseHead::ReplaceTexture(part, oldName, newName, remember);
    }
    // Only the head and the body can be retextured by part here; any other part, wings and tail
    // included, returns 0 and changes nothing.
    return part == kMainModel ? CQVCAnimBaseTW::ReplaceTexture(part, oldName, newName, remember) : 0;
}

int CQVCAnimBaseHeadWield::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                          unsigned count, unsigned short* colours, int remember, unsigned start) {
    if (part == kHead) {
        return CQVCAnimBaseHead::ReplaceTexture(part, oldName, newName, count, colours, remember, start);
    }
    return part == kMainModel
               ? CQVCAnimBaseTW::ReplaceTexture(part, oldName, newName, count, colours, remember, start)
               : 0;
}

int CQVCAnimBaseHeadWield::RestoreTexture() {
    return CQVCAnimBaseHead::RestoreTexture();
}

int CQVCAnimBaseHeadWield::RestoreTexture(unsigned char part) {
    return CQVCAnimBaseHead::RestoreTexture(part);
}

int CQVCAnimBaseHeadWield::SetEnvMap(int on, int remember, const CResRef& texture) {
    // Both results are taken before they are combined, so a missing head does not keep the body
    // from getting its map. CQVCAnimBaseHead::SetEnvMap, by contrast, stops at a missing head.
    const int body = CQVCAnimBaseTW::SetEnvMap(on, remember, texture);
    const int head = HeadSetEnvMap(on, remember, texture);
    return body != 0 && head != 0 ? 1 : 0;
}

int CQVCAnimBaseHeadWield::SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture) {
    return part == kHead ? HeadSetEnvMap(on, remember, texture)
                         : CQVCAnimBaseTW::SetEnvMap(part, on, remember, texture);
}

int CQVCAnimBaseHeadWield::RestoreEnvMap() {
    const int body = CQVCAnimBaseTW::RestoreEnvMap();
    const int head = HeadRestoreEnvMap();
    return body != 0 && head != 0 ? 1 : 0;
}

// --- Wielding -----------------------------------------------------------------------

int CQVCAnimBaseHeadWield::Wield(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale) {
    return CQVCAnimBaseWield::Wield(itemId, hook, hand, scale);
}

void CQVCAnimBaseHeadWield::HideWieldedItems(const CResRef& right, const CResRef& left) {
    CQVCAnimBaseWield::HideWieldedItems(right, left);
}

void CQVCAnimBaseHeadWield::ShowWieldedItems() {
    CQVCAnimBaseWield::ShowWieldedItems();
}

void CQVCAnimBaseHeadWield::UpdateSound(int on) {
    CQVCAnimBaseWield::UpdateSound(on);
}

void CQVCAnimBaseHeadWield::HideHeadItem() {
    if (COzmObject* item = g_cQVCAnimItems.Model(m_oidHeadItem, kMainModel)) {
        // The item is released from its parent object first and then from the scene; the model
        // itself is not deleted, so ShowHeadItem can attach it again.
        item->AttachToObject(nullptr, nullptr, 0);
        item->AttachToScene(nullptr);
    }
    // Set even if no model was found, so that a later ShowHeadItem still does its work for an item
    // whose model has appeared since.
    m_bHeadItemHidden = 1;
}

void CQVCAnimBaseHeadWield::ShowHeadItem() {
    // Without a preceding HideHeadItem there is nothing to undo, and the attachment is left as it
    // is.
    if (!m_bHeadItemHidden) {
        return;
    }
    if (COzmObject* item = g_cQVCAnimItems.Model(m_oidHeadItem, kMainModel)) {
        item->AttachToObject(m_pHead, "GoggleHook", 0);
    }
    RefreshHilite();
    m_bHeadItemHidden = 0;
}

// --- Animation -----------------------------------------------------------------------

int CQVCAnimBaseHeadWield::SetAnimation(uint16_t animation, float speed, int flags, float start) {
    // The body goes first through the wield rule. If that fails, the head is not animated, so it
    // does not start an animation that the body refused.
    if (!WieldSetAnimationInternal(m_pModel, animation, speed, flags, start)) {
        return 0;
    }
    return CQVCAnimBaseTW::SetAnimationInternal(m_pHead, animation, speed, flags, start) != 0 ? 1 : 0;
}

int CQVCAnimBaseHeadWield::SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags,
                                                float start) {
    // The head's half of SetAnimation calls CQVCAnimBaseTW by name and therefore does not pass
    // through this override.
    return CQVCAnimBase::SetAnimationInternal(model, animation, speed, flags, start);
}

int CQVCAnimBaseHeadWield::SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part,
                                                           uint16_t animation, float speed, int flags,
                                                           float start) {
    return CQVCAnimBase::SetAnimationOnSubObjectInternal(model, part, animation, speed, flags, start);
}

int CQVCAnimBaseHeadWield::SetAnimationOnSubObject(unsigned char part, uint16_t animation, float speed, int flags,
                                                   float start) {
    if (part == kMainModel) {
        return CQVCAnimBaseWield::SetAnimationOnSubObjectInternal(m_pModel, part, animation, speed, flags, start);
    }
    // The head cannot be animated through this call; it follows the body in SetAnimation instead.
    if (part == kHead) {
        return 0;
    }
    return CQVCAnimBaseTW::SetAnimationOnSubObjectInternal(m_pHead, part, animation, speed, flags, start);
}

int CQVCAnimBaseHeadWield::SetOverlayAnimation(uint16_t animation, int overlay) {
    // One model is enough to go on, but the result is 1 only if the overlay succeeds on both.
    if (m_pModel == nullptr && m_pHead == nullptr) {
        return 0;
    }
    const int body = CQVCAnimBase::SetOverlayAnimation(m_pModel, animation, overlay);
    const int head = CQVCAnimBase::SetOverlayAnimation(m_pHead, animation, overlay);
    return body != 0 && head != 0 ? 1 : 0;
}

int CQVCAnimBaseHeadWield::SetAnimationVisemes(float* keys, float* values, int count, float rate) {
    for (COzmObject* model : {m_pModel, m_pHead}) {
        if (model == nullptr) {
            continue;
        }
        // Both arrays are needed to start "talk"; if either is null, the running "talk" animation
        // is stopped instead. Body and head get the same keys so that they stay in step, and the
        // result is 1 even with no model at all.
        if (keys != nullptr && values != nullptr) {
            model->PlayOutOfOrderAnimation("talk", keys, values, count, rate);
        } else {
            model->StopOutOfOrderAnimation("talk");
        }
    }
    return 1;
}

void CQVCAnimBaseHeadWield::SetAlwaysRender(int on) {
    CQVCAnimBase::SetAlwaysRender(on);
    if (m_pHead != nullptr) {
        if (on) {
            m_pHead->EnableAlwaysRender();
        } else {
            m_pHead->DisableAlwaysRender();
        }
    }
}

void CQVCAnimBaseHeadWield::SetInCutscene(int on) {
    CQVCAnimBase::SetInCutscene(on);
    if (m_pHead != nullptr) {
        if (on) {
            m_pHead->EnableInCutscene();
        } else {
            m_pHead->DisableInCutscene();
        }
    }
}

int CQVCAnimBaseHeadWield::GetBoundingRect(CQVGuiExtent& extent) {
    if (m_pHead == nullptr) {
        return CQVCAnimBase::GetBoundingRect(m_pModel, extent);
    }
    CQVGuiExtent head;
    CQVGuiExtent body;
    // The rectangles go into locals first, so if either one fails the caller's extent is not
    // written by this branch.
    if (!CQVCAnimBase::GetBoundingRect(m_pHead, head) || !CQVCAnimBase::GetBoundingRect(m_pModel, body)) {
        return 0;
    }
    extent = CQVGuiExtent::Union(head, body);
    return 1;
}

// The flag is tried on both models whatever the first result, so a return of 0 does not mean that
// neither took it. RemoveAnimationFlag works the same way.
int CQVCAnimBaseHeadWield::AddAnimationFlag(int flag) {
    const int body = AddAnimationFlagInternal(m_pModel, flag);
    const int head = AddAnimationFlagInternal(m_pHead, flag);
    return body != 0 && head != 0 ? 1 : 0;
}

int CQVCAnimBaseHeadWield::RemoveAnimationFlag(int flag) {
    const int body = RemoveAnimationFlagInternal(m_pModel, flag);
    const int head = RemoveAnimationFlagInternal(m_pHead, flag);
    return body != 0 && head != 0 ? 1 : 0;
}

// --- Shadows, shell, blur, distortion ------------------------------------------------

void CQVCAnimBaseHeadWield::TurnOnShadows() {
    // The head rule already covers head and body, which leaves only the wielded items for
    // WieldShadows.
    CQVCAnimBaseHead::TurnOnShadows();
    WieldShadows(1);
}

void CQVCAnimBaseHeadWield::TurnOffShadows() {
    CQVCAnimBaseHead::TurnOffShadows();
    WieldShadows(0);
}

int CQVCAnimBaseHeadWield::EnableBumpedOutShell(const CResRef& texture, float thickness) {
    // Taking the head rule means that the shell, like motion blur below, returns 0 and leaves the
    // body unchanged when there is no head.
    return CQVCAnimBaseHead::EnableBumpedOutShell(texture, thickness);
}

int CQVCAnimBaseHeadWield::DisableBumpedOutShell() {
    return CQVCAnimBaseHead::DisableBumpedOutShell();
}

int CQVCAnimBaseHeadWield::SetMotionBlur(int on) {
    return CQVCAnimBaseHead::SetMotionBlur(on);
}

void CQVCAnimBaseHeadWield::EnableDistortion() {
    // The head rule reaches the head, the worn head item and the body; WieldDistortion then adds
    // the wielded items.
    CQVCAnimBaseHead::EnableDistortion();
    WieldDistortion(1);
}

void CQVCAnimBaseHeadWield::DisableDistortion() {
    CQVCAnimBaseHead::DisableDistortion();
    WieldDistortion(0);
}
