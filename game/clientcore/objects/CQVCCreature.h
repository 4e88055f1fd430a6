#pragma once
#include <vector>

#include "CQVCObject.h"

class CQVCCreatureStats;

// The client twin of a creature (object type 5). So far the state the
// object base's animation rules read; the creature's update, model,
// equipment and combat animation come with the creature's own code.
class CQVCCreature : public CQVCObject {
public:
    static constexpr uint8_t kObjectType = 5;

    explicit CQVCCreature(uint64_t id = 0x7F000000);
    ~CQVCCreature() override;

    CQVCCreature* AsQVCCreature() override { return this; }

    void AIUpdate() override {}
    // The creature's models come with its model code: nothing loads yet.
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    // Releases the wrapper.
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;

    // The pause animation the creature returns to: 10000 until the combat
    // animation rules (combat, injury) choose another.
    uint16_t GetPauseReadyAnimation() { return 10000; }
    // The "Appearance" row.
    uint16_t GetAppearanceType() const { return m_nAppearanceType; }
    void StopAmbientPauseAnim() { m_bAmbientPause = 0; }
    void HideEquippedItems(const CResRef& right, const CResRef& left);
    void ShowEquippedItems() { m_bEquippedItemsHidden = 0; }
    void BlurWeapon(int on) { m_bWeaponBlur = on; }
    // Takes the model callbacks off the wrapper's model before the wrapper
    // moves to another object.
    void UnRegisterCallbacks() {}
    // The server's combat state (the combat animations read it).
    void SetCombatState(int state) { m_bCombatState = state; }
    // The body bag left by the creature's death (client id).
    void SetCorpse(uint64_t bagId) { m_oidCorpse = bagId; }

    // 1 when the creature keeps that creature in its visibility list.
    int IsInVisibleList(uint64_t id) const {
        for (uint64_t seen : m_aVisibleCreatures) {
            if (seen == id) {
                return 1;
            }
        }
        return 0;
    }
    // 1 when unchanged; otherwise stores the flag. Joining and leaving the
    // client party come with the party's code.
    int SetInParty(int flag) {
        m_bInParty = flag;
        return 1;
    }

    // Not owned here; null when the creature has no statistics.
    CQVCCreatureStats* m_pStats;
    uint16_t m_nAppearanceType;
    int32_t m_bAmbientPause;
    int32_t m_bEquippedItemsHidden;
    int32_t m_bWeaponBlur;
    // The placeable that becomes the creature's body bag when its corpse
    // goes; 0x7F000000 when none.
    uint64_t m_oidBodyBag;
    // Standing toward the player; highlights show 0 blue, 1 green, others
    // red.
    uint8_t m_nReputation;
    int32_t m_bCombatState = 0;
    uint64_t m_oidCorpse = 0x7F000000;
    // Ids of the creatures this one perceives.
    std::vector<uint64_t> m_aVisibleCreatures;
    int32_t m_bInParty = 0;
};
