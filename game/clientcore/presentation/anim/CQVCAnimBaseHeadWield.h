#pragma once
// The wrapper of a creature with both a separate head and wielded items.
// Kind 3. Routes each operation to the head rule, the wield rule or the
// shared tail-and-wings rule; the tail and wings are not reachable through
// GetModel. The head item hangs on the head's "GoggleHook" part. Game
// thread only.
#include "CQVCAnimBaseHead.h"
#include "CQVCAnimBaseWield.h"

class CQVCAnimBaseHeadWield : public CQVCAnimBaseHead, public CQVCAnimBaseWield {
public:
    CQVCAnimBaseHeadWield();
    ~CQVCAnimBaseHeadWield() override = default;

    COzmObject* GetModel(unsigned char part) override;
    int LoadModel(const CResRef& name, unsigned char part) override;
    void UnloadModel() override;
    void UnloadModel(unsigned char part) override;
    int ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) override;
    int ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count, unsigned short* colours,
                       int remember, unsigned start) override;
    int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, int remember) override;
    int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, unsigned count,
                       unsigned short* colours, int remember, unsigned start) override;
    int RestoreTexture() override;
    int RestoreTexture(unsigned char part) override;
    int SetEnvMap(int on, int remember, const CResRef& texture) override;
    int SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture) override;
    int RestoreEnvMap() override;
    int Wield(uint64_t itemId, const CQelString& hook, unsigned char hand, float scale) override;
    void HideWieldedItems(const CResRef& right, const CResRef& left) override;
    void ShowWieldedItems() override;
    void SetWieldLimited(int on) override { m_bWieldLimited = on; }
    void UpdateSound(int on) override;
    void HideHeadItem() override;
    void ShowHeadItem() override;
    int SetAnimation(uint16_t animation, float speed, int flags, float start) override;
    int SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start) override;
    int SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation, float speed,
                                        int flags, float start) override;
    int SetAnimationOnSubObject(unsigned char part, uint16_t animation, float speed, int flags,
                                float start) override;
    int SetOverlayAnimation(uint16_t animation, int overlay) override;
    int SetAnimationVisemes(float* keys, float* values, int count, float rate) override;
    void SetAlwaysRender(int on) override;
    void SetInCutscene(int on) override;
    int AddAnimationFlag(int flag) override;
    int RemoveAnimationFlag(int flag) override;
    void TurnOnShadows() override;
    void TurnOffShadows() override;
    int EnableBumpedOutShell(const CResRef& texture, float thickness) override;
    int DisableBumpedOutShell() override;
    int SetMotionBlur(int on) override;
    void EnableDistortion() override;
    void DisableDistortion() override;
    // The union of the head's and the body's rectangles; the body's alone
    // without a head.
    int GetBoundingRect(CQVGuiExtent& extent) override;
    void SetHeadItem(uint64_t itemId) override { m_oidHeadItem = itemId; }
};
