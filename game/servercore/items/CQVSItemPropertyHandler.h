#pragma once
#include <cstdint>

class CQVSCreature;
class CQVSItem;
class CQVItemProperty;

// What equipping asks of the one item-property handler.
class CItemPropertyApplierRemover {
public:
    virtual ~CItemPropertyApplierRemover() = default;
    virtual void InitializeItemProperties() = 0;
    virtual int OnItemPropertyApplied(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                      uint32_t slotBit, int loading) = 0;
    virtual int OnItemPropertyRemoved(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                                      uint32_t slotBit) = 0;
};

// Turns the passive properties of an equipped item into effects of duration
// kind equipped on the wearer (the item their creator), and takes them away
// again on unequipping: one apply and one remove table indexed by property
// type (0 to 69). A few handlers change the item or the wearer instead. One
// per server, owned by the AI master. Game thread only.
class CQVSItemPropertyHandler : public CItemPropertyApplierRemover {
public:
    static const int kNumPropertyTypes = 70;

    typedef int (CQVSItemPropertyHandler::*ApplyHandler)(CQVSItem* item, CQVItemProperty* property,
                                                         CQVSCreature* wearer, uint32_t slotBit, int loading);
    typedef int (CQVSItemPropertyHandler::*RemoveHandler)(CQVSItem* item, CQVItemProperty* property,
                                                          CQVSCreature* wearer, uint32_t slotBit);

    CQVSItemPropertyHandler();
    ~CQVSItemPropertyHandler() override;
    CQVSItemPropertyHandler(const CQVSItemPropertyHandler&) = delete;
    CQVSItemPropertyHandler& operator=(const CQVSItemPropertyHandler&) = delete;

    // Allocates and fills both tables; once, after construction.
    void InitializeItemProperties() override;
    // 0; a type above 69 or without a handler does nothing.
    int OnItemPropertyApplied(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit,
                              int loading) override;
    int OnItemPropertyRemoved(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer,
                              uint32_t slotBit) override;

#define QEL_ITEM_PROPERTY_PAIR(Name)                                                                     \
    int Apply##Name(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit, \
                    int loading);                                                                       \
    int Remove##Name(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit);
    QEL_ITEM_PROPERTY_PAIR(AbilityBonus)
    QEL_ITEM_PROPERTY_PAIR(ACBonus)
    QEL_ITEM_PROPERTY_PAIR(EnhancementBonus)
    QEL_ITEM_PROPERTY_PAIR(EnhancementPenalty)
    QEL_ITEM_PROPERTY_PAIR(BonusFeat)
    QEL_ITEM_PROPERTY_PAIR(DamageBonus)
    QEL_ITEM_PROPERTY_PAIR(DamageImmunity)
    QEL_ITEM_PROPERTY_PAIR(DamagePenalty)
    QEL_ITEM_PROPERTY_PAIR(DamageReduction)
    QEL_ITEM_PROPERTY_PAIR(DamageResistance)
    QEL_ITEM_PROPERTY_PAIR(DamageVulnerability)
    QEL_ITEM_PROPERTY_PAIR(DecreaseAbilityScore)
    QEL_ITEM_PROPERTY_PAIR(DecreaseAC)
    QEL_ITEM_PROPERTY_PAIR(DecreaseSkillModifier)
    QEL_ITEM_PROPERTY_PAIR(Immunity)
    QEL_ITEM_PROPERTY_PAIR(ImprovedPsiResistance)
    QEL_ITEM_PROPERTY_PAIR(ImprovedSavingThrow)
    QEL_ITEM_PROPERTY_PAIR(Light)
    QEL_ITEM_PROPERTY_PAIR(ReducedSavingThrow)
    QEL_ITEM_PROPERTY_PAIR(Regeneration)
    QEL_ITEM_PROPERTY_PAIR(SkillBonus)
    QEL_ITEM_PROPERTY_PAIR(AttackBonus)
    QEL_ITEM_PROPERTY_PAIR(AttackPenalty)
    QEL_ITEM_PROPERTY_PAIR(TrueSeeing)
    QEL_ITEM_PROPERTY_PAIR(FreedomOfMovement)
    QEL_ITEM_PROPERTY_PAIR(SpecialWalk)
    QEL_ITEM_PROPERTY_PAIR(BeamBoltDeflectionIncrease)
    QEL_ITEM_PROPERTY_PAIR(BeamBoltDeflectionDecrease)
    QEL_ITEM_PROPERTY_PAIR(Disguise)
    QEL_ITEM_PROPERTY_PAIR(DampenSound)
    QEL_ITEM_PROPERTY_PAIR(MaxDexBonus)
#undef QEL_ITEM_PROPERTY_PAIR
    int ApplyDoorCutting(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit,
                         int loading);
    int ApplyDoorBlading(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit,
                         int loading);
    int ApplySniperBonus(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit,
                         int loading);
    int ApplyRapidShotBonus(CQVSItem* item, CQVItemProperty* property, CQVSCreature* wearer, uint32_t slotBit,
                            int loading);

    ApplyHandler* m_pApplyHandlers;    // owned, kNumPropertyTypes entries
    RemoveHandler* m_pRemoveHandlers;  // owned, kNumPropertyTypes entries
};
