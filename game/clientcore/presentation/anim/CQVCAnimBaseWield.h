#pragma once
// The wrapper of a creature that wields items: the right-hand (hand 1) and
// left-hand (hand 0) items' models glued to the body parts named by their
// hooks, dummy hand models shown while the items are hidden, and the
// looping sound of a torch in the left hand. Kind 2. The item models
// belong to their client items and are reached by id through
// g_cQVCAnimItems; a model is let go only when no creature has its item
// equipped any more. Owns the dummies and the torch sound. Game thread only.
#include "CQVCAnimBaseTW.h"

class CQelSoundSource;

class CQVCAnimBaseWield : public virtual CQVCAnimBaseTW {
public:
    static constexpr int kTorchItemType = 29;
    static constexpr const char* kTorchSound = "al_cv_firetorch1";
    static constexpr uint8_t kTorchSoundGroup = 6;
    static constexpr uint8_t kTorchSoundVolume = 10;

    CQVCAnimBaseWield();
    ~CQVCAnimBaseWield() override;

    // 244 to 247 the right-hand item's wings, tail, head and main model,
    // 248 to 251 the left-hand item's; others by the tail-and-wings rule.
    COzmObject* GetModel(unsigned char part) override;
    int LoadModel(const CResRef& name, unsigned char part) override;
    // Hand 1 right, 0 left; any other hand answers 0 and changes nothing.
    int Wield(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale) override;
    void SetWieldLimited(int on) override { m_bWieldLimited = on; }
    void HideWieldedItems(const CResRef& right, const CResRef& left) override;
    void ShowWieldedItems() override;
    void HideHeadItem() override {}
    void ShowHeadItem() override {}
    int SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start) override;
    int SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation, float speed,
                                        int flags, float start) override;
    void TurnOnShadows() override;
    void TurnOffShadows() override;
    void EnableDistortion() override;
    void DisableDistortion() override;
    // Keeps the torch's looping sound going at the torch while on is set and
    // a torch is wielded; deletes it otherwise.
    void UpdateSound(int on) override;

    // Glues both items' main models to their hooks again.
    void ReAttachWieldedObjects();
    COzmObject* GetItemOzmObject(uint64_t itemId, unsigned char part) const;
    CQelSoundSource* GetTorchSound() const { return m_pTorchSound; }

    CResRef m_cRightDummyName;
    CResRef m_cLeftDummyName;
    CQelString m_sLeftHook;
    CQelString m_sRightHook;
    COzmObject* m_pRightDummy;
    COzmObject* m_pLeftDummy;
    uint64_t m_oidLeftItem;
    uint64_t m_oidRightItem;
    int32_t m_bWieldLimited;
    int32_t m_bItemsHidden;
    int32_t m_bHeadItemHidden;
    int32_t m_bTorchWielded;
    CQelSoundSource* m_pTorchSound;

protected:
    void DeleteWieldParts();
    // Lets go of the item's model when no creature has the item equipped.
    void ReleaseItemModel(uint64_t itemId);
    int IsTorch(uint64_t itemId) const;
    void WieldShadows(int on);
    void WieldDistortion(int on);
    int WieldHand(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale);
    // The wield rule of animations: the items, then tail, wings and model.
    int WieldSetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start);
    void SwapDummy(COzmObject*& dummy, CResRef& stored, const CResRef& name, const char* objectName,
                   const char* hand);
};
