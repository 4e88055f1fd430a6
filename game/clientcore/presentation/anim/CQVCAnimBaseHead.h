#pragma once
// The wrapper of a creature whose head is a separate model (part 254)
// glued to the body's "HEADHOOK" part, with the object id of the item worn
// on the head. Kind 1. Owns the head model; the head item's model belongs to
// its client item. Game thread only.
#include "CQVCAnimBaseTW.h"

class CQVCAnimBaseHead : public virtual CQVCAnimBaseTW {
public:
    static constexpr unsigned char kHead = 254;

    CQVCAnimBaseHead();
    ~CQVCAnimBaseHead() override;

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
    int EnableBumpedOutShell(const CResRef& texture, float thickness) override;
    int DisableBumpedOutShell() override;
    int SetMotionBlur(int on) override;
    void TurnOnShadows() override;
    void TurnOffShadows() override;
    void EnableDistortion() override;
    void DisableDistortion() override;
    void SetHeadItem(uint64_t itemId) override { m_oidHeadItem = itemId; }

    SubModelMemory m_cHeadMemory;
    COzmObject* m_pHead;
    uint64_t m_oidHeadItem;

protected:
    // The head's own share of each rule, without the tail, wings or body.
    void UnloadHead() { DeleteSubModel(m_pHead); }
    void HeadReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember);
    void HeadReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count, unsigned short* colours,
                            int remember, unsigned start);
    int HeadRestoreTexture();
    int HeadSetEnvMap(int on, int remember, const CResRef& texture);
    int HeadRestoreEnvMap();
    void HeadShadows(int on);
    void HeadDistortion(int on);
};
