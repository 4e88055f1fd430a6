#pragma once
// The equipment screen, screen 0 of the top menu ("equip_p"): eleven
// equipment slots of one party member around the list of the items that
// fit the slot under the pointer, with the character's attack, damage and
// defence figures. Pressing a slot opens the choice: pointing at a row
// equips that item at once on the server creature (so that the figures show
// the result), accepting keeps it and cancelling puts the slot's earlier
// item back. The screen queues equip and unequip actions on the server
// creature directly; it sends no message. The rows are owned and reused
// from one listing to the next. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiInGameItemEntry.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelArrayList.h"
#include "CResRef.h"

class CQVCCreature;
class CQVSCreature;
class CQVSItem;

class CQVGuiInGameEquip : public CQVGuiPanel {
public:
    static constexpr int kSlots = 11;
    static constexpr uint64_t kNoItem = 0x7F000000;
    struct SlotInfo {
        uint32_t m_nBit;
        const char* m_pName;
        const char* m_pPicture;
        uint32_t m_nTitle;
        uint32_t m_nAutomechTitle;
    };
    static const SlotInfo SLOT_INFO[kSlots];
    // The attack labels, pairs of damage range and attack bonus: L, R, L2, R2.
    enum { kPairL = 0, kPairR = 1, kPairL2 = 2, kPairR2 = 3, kPairs = 4 };
    enum : uint8_t { kChoiceOpen = 0x01 };
    // Usability of a row: 0 and 1 usable, 2 cannot equip, 3 cannot pair,
    // 4 a two-hander against a locked other hand.
    enum : uint8_t { kUsable = 0, kEquippedRow = 1, kCannotEquip = 2, kCannotPair = 3, kLockedPair = 4 };
    static constexpr float kSwapCoolDown = 1.0f;

    explicit CQVGuiInGameEquip(CQVGuiManager* manager);
    ~CQVGuiInGameEquip() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void SetCharacter(CQVCCreature* character);
    CQVCCreature* GetCharacter() const { return m_pCharacter; }
    CResRef GetIcon(int slot) const;
    void UpdateSlotLocks();
    void OnEnterSlot(CQVGuiControl* control);
    void OnSelectSlot(CQVGuiControl* control);
    void OnItemSelected(CQVGuiControl* control);
    void OnItemExited(CQVGuiControl* control);
    void OnOKPressed(CQVGuiControl* control);
    void OnPrevNPCClicked(CQVGuiControl* control);
    void OnNextNPCClicked(CQVGuiControl* control);
    void ShowDescription(int open);
    void SetDescription(const CQelString& text);
    void CloseDescription();
    void ShowCantEquipMessage(int show, uint32_t stringRef);
    CQVGuiInGameItemEntry* AddItemEntryToList(int n);
    // Queue equipping the item (client or server id) in the slot on the
    // character's server creature; 0 when it cannot go there.
    int EquipItem(uint64_t id, uint32_t slotBit, int clearQueue);
    // Equips the first carried item equal to the copy.
    int EquipItem(CQVSItem* copy, uint32_t slotBit, int clearQueue);
    void UnequipItem(uint64_t id, int clearQueue);
    static int ItemExists(uint64_t id);
    static CQVSItem* CopyItem(uint64_t id);
    // Frees the remembered copies (while the server still exists).
    void ShutdownCleanup();
    // The per-frame refresh: slot pictures, slot ids, weapon figures and
    // armour class, and the active slot's list.
    void UpdateInventory();
    // The slot index of a slot button; -1 for any other control.
    int SlotOfControl(const CQVGuiControl* control) const;
    int IsChoiceOpen() const { return (m_nFlags & kChoiceOpen) != 0; }

    CQVCCreature* m_pCharacter = nullptr;
    CQVGuiButton m_aSlotButtons[kSlots];
    CQVGuiLabel m_aSlotPictures[kSlots];
    int32_t m_aSlotLocks[kSlots] = {};
    CQelArrayList<CQVGuiInGameItemEntry*> m_lRows;
    // The weapon figures: damage then attack bonus of each pair.
    CQVGuiLabel m_aAttack[kPairs][2];
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cAttackInfo;
    CQVGuiLabel m_cDefenceInfo;
    CQVGuiLabel m_cDefenceText;
    CQVGuiLabel m_cToHit;
    CQVGuiLabel m_cDamage;
    CQVGuiLabel m_cSlotName;
    CQVGuiLabel m_cTitle;
    CQVGuiListBox m_cItems;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiButton m_cEquip;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_cCantEquip;
    CQVGuiLabel m_aBars[5];
    CQVGuiLabel m_cBack1;
    CQVGuiLabel m_cAttackMod;
    CQVGuiLabel m_cDamageText;
    CQVGuiLabel m_cDefence;
    CQVGuiLabel m_cDefenceBack;
    CQVGuiButton m_cSwapWeapons;
    uint8_t m_nFlags = 0;
    uint32_t m_nCurrentSlotBit = 0;
    uint64_t m_aSlotItems[kSlots];
    CQVGuiControl* m_pChoiceSlot = nullptr;
    uint32_t m_nPendingSlotBit = 0;
    uint64_t m_oidPendingItem = kNoItem;
    // 0: none remembered; kNoItem: the slot was empty.
    uint64_t m_oidEarlierItem = 0;
    CQVSItem* m_pEarlierCopy = nullptr;
    uint64_t m_oidOffHandItem = 0;
    CQVSItem* m_pOffHandCopy = nullptr;
    float m_fSwapCoolDown = 0.0f;
    int32_t m_bMemberSwitching = 0;
    int32_t m_nPartyIndex = -1;
    CQVGuiButton m_cPrevNPC;
    CQVGuiButton m_cNextNPC;
    // Rows listed last, to rebuild the list only when they change.
    struct ListedRow {
        uint64_t m_oidItem;
        uint8_t m_bEquipped;
        uint8_t m_nCanUse;
    };
    std::vector<ListedRow> m_lListed;
    // Times the list box was refilled (the rows changed).
    int m_nRebuilds = 0;

private:
    std::vector<ListedRow> m_lWanted;
    std::vector<CQVGuiControl*> m_lControls;
    uint32_t m_nSlotNameRef = 0;

    void StepNPC(int direction);
    int QueueEquip(uint64_t id, uint32_t slotBit, int clearQueue, int toFront);
    uint64_t CarriedLike(CQVSItem* copy) const;
    CQVSCreature* ServerCreature() const;
    int CurrentSlot() const;
    void ShowRefusal(uint32_t stringRef);
    void ForgetRemembered();
    void RememberEarlier(uint64_t slotItem);
    void RememberOffHand(uint64_t offHandItem);
    void PutBackOffHand(uint32_t slotBit, int clearQueue);
    void RequeueAttack(CQVSCreature* creature);
    void ClearQueues(CQVSCreature* creature);
    void SetAttackPair(int pair, const char* damage, const char* bonus);
    void WriteFigures(int pair, CQVSCreature* creature, CQVSItem* item, int offHand, int twoHanded);
    void ShowPlayerCharacter();
    void CloseScreens();
};
