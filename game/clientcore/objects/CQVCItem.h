#pragma once
#include <vector>

#include "CQVCObject.h"
#include "CResRef.h"

class COzmObject;
class CQelSoundSource;

// The client twin of an item (object type 6): its base item, its inventory
// picture and model names and the model variation and gender letter they
// were chosen for, and where the object stream says it is: in the world, on
// a creature, in the player's lists or in an open container. A dropped item
// lies on the ground with the drop sound; a special attack plays its effect
// on the item; a powered weapon switches its wielder's powered animations
// and its looping sound on and off.
class CQVCItem : public CQVCObject {
public:
    explicit CQVCItem(uint64_t id = INVALID_OBJECT_ID);
    CQVCItem(uint32_t baseItem, const CResRef& icon, const CResRef& model, uint8_t modelVariation,
             char genderLetter);
    ~CQVCItem() override;

    CQVCItem* AsQVCItem() override { return this; }

    void AIUpdate() override;
    // Makes a plain wrapper and loads the model into it; 0 when the model
    // cannot be had. The main model gets hit height 0.5.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    CQelString GetName() override { return m_sName; }
    // full: the base item's name (and "unidentified" text) unless the item
    // shows its own name.
    CQelString GetName(int full);
    // The orientation, with the base item's lie on the ground.
    void SetOrientation(const Vector& direction) override;
    // x and y as given; z on the area's walkmesh plus 0.1.
    void SetPosition(const Vector& position) override;
    // Into an area the effect model comes off and the item lies on the new
    // ground; out of it the effect model goes back on.
    void SetArea(CQVCArea* area) override;
    void UpdateOrientation();
    void ShowVisualEffect();
    void HideVisualEffect();
    virtual void PlayDropSound();
    // The drop sound: body armour by its armour sound kind, others by the
    // base item's inventory sound type.
    CResRef GetDropSound();
    // The armour sound kind of a base item's "ArmorType": 1 chain, 2 plate,
    // 3 cloth, 0 leather (also for anything else).
    static uint8_t ArmourSoundKind(const CQelString& armourType);
    // on: 1 on, 0 off; animate plays the power-up or power-down animations
    // with their sounds, silent keeps every sound off.
    virtual void PowerItem(int on, int unused, int animate, int silent);
    void ResolveCreaturePoweredAnimations(int on);
    // Plays the special-attack visual on the item's model at the node; the
    // item stays updated until it has played.
    virtual void SpawnVisualEffect(const CQelString& visual, const char* node);
    CQVSObject* GetServerItem() { return GetServerObject(); }

    // One active property as the server describes it.
    struct ActiveProperty {
        uint16_t m_nPropertyName = 0;
        uint16_t m_nSubType = 0;
        uint16_t m_nCostValue = 0;
        uint8_t m_nParam1Value = 0;
        int32_t m_bUsable = 0;
        uint8_t m_nUsesPerDay = 0;
        uint8_t m_nUpgradeType = 0xFF;
    };
    static constexpr int kNumUsesLeft = 8;
    static constexpr uint8_t kNoUsableProperty = 255;

    void SetNumActiveProperties(int count) { m_lstActiveProperties.assign(count > 0 ? count : 0, ActiveProperty()); }
    int GetNumActiveProperties() const { return static_cast<int>(m_lstActiveProperties.size()); }
    // Null past the list.
    ActiveProperty* GetActiveProperty(int index) {
        return index >= 0 && index < GetNumActiveProperties() ? &m_lstActiveProperties[index] : nullptr;
    }
    // The subtype of a property of type 10; -1 otherwise.
    int GetActivePropertySpellID(int index);
    // Indices 0 to 7; others are ignored. Spending the next usable
    // property moves the cursor to the next property of type 10 with uses.
    void SetItemPropertyUsesLeft(int index, uint16_t uses);
    void SetStackSize(uint32_t count) { m_nStackSize = count; }
    // Records the creature (or none) and shows the model as its hologram
    // and rendering flags say.
    void SetEquippedBy(CQVCObject* wearer);
    uint64_t GetEquippedBy() const { return m_oidEquippedBy; }

    uint32_t m_nBaseItem = 0;
    CResRef m_cIcon;
    CResRef m_cModel;
    uint8_t m_nModelVariation = 1;
    char m_cGenderLetter = 'M';
    // The armour's model parts, for the wearer's body.
    uint16_t m_nArmorPart[6] = {0, 0, 0, 0, 0, 0};
    int16_t m_nArmourClass = 0;
    // 0 leather, 1 chain, 2 plate, 3 cloth: the drop sound of body armour.
    uint8_t m_nArmourSoundKind = 0;
    int32_t m_bIdentified = 0;
    int32_t m_bStolen = 0;
    uint32_t m_nCost = 0;
    uint32_t m_nStackSize = 1;
    int32_t m_bUsable = 0;
    int32_t m_nFlags = 0;
    CQelString m_sName;
    uint64_t m_oidEquippedBy = INVALID_OBJECT_ID;
    int16_t m_nUsesLeft[kNumUsesLeft] = {};
    uint8_t m_nNextUsableProperty = kNoUsableProperty;
    // The creature or container holding the item; none while it lies in
    // the world.
    uint64_t m_oidPossessor = INVALID_OBJECT_ID;
    // The equipment slot value the item last arrived in, and a second slot
    // value the equipment record resets; -1 for none.
    int32_t m_nInventorySlot = -1;
    int32_t m_nSecondInventorySlot = -1;
    // Set by the GUI while a request about the item is out; every answer
    // clears it.
    int32_t m_bRequestPending = 0;
    // The slot to equip the item into once the server confirms its pick-up;
    // -1 for none.
    int32_t m_nFollowUpEquipSlot = -1;
    // Column and row in an open container's grid, 255 for none.
    uint8_t m_nContainerColumn = 255;
    uint8_t m_nContainerRow = 255;
    int32_t m_bInContainer = 0;
    int32_t m_nDropSoundsPlayed = 0;
    std::vector<ActiveProperty> m_lstActiveProperties;
    // Owned: the special-attack effect and the looping powered sound.
    COzmObject* m_pEffectModel = nullptr;
    int32_t m_bPowered = 0;
    CQelSoundSource* m_pPoweredSound = nullptr;

private:
    void DestroyEffectModel();
};
