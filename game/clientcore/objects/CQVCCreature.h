#pragma once
#include <array>
#include <memory>
#include <vector>

#include "CCAppearanceInfo.h"
#include "CQVCCreaturePartyStatus.h"
#include "CQVCObject.h"
#include "CQVVisibilityNode.h"

class CQVCCreatureStats;
class CQVCItem;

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
        for (const CQVVisibilityNode& seen : m_aVisibleCreatures) {
            if (seen.m_nObjectId == id) {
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
    // The creatures this one perceives.
    std::vector<CQVVisibilityNode> m_aVisibleCreatures;
    int32_t m_bInParty = 0;

    // ---- State the server's creature updates keep (CQVCCreatureUpdateState.cpp) ----
    static constexpr int kNumSlots = 20;
    static constexpr int kNumCombatModes = 7;

    // The slot index of an inventory slot bit, -1 for a bit that names none.
    static int GetSlotIndex(uint32_t slot);
    // INVALID_OBJECT_ID for an empty slot or a bit that names none.
    uint64_t GetEquippedItemID(uint32_t slot) const;
    void SetEquippedItemID(uint32_t slot, uint64_t id);
    void SetLastInstant(uint32_t slot, int instant);
    int GetLastInstant(uint32_t slot) const;
    // Records the item (or none) in the slot; the item notes its wearer.
    void EquipToInventorySlot(uint32_t slot, CQVCItem* item, int option);
    // The last way point, null without way points.
    const Vector* GetEndWayPoint() const { return m_lstWayPoints.empty() ? nullptr : &m_lstWayPoints.back(); }
    int GetWayPointCount() const { return static_cast<int>(m_lstWayPoints.size()); }
    // Copies count points; 0 clears.
    void SetWayPoints(int count, const Vector* points);
    // A server path: ignored while the path-id check is on and the path id
    // is not the creature's own; otherwise copied.
    void EvaluateNewWayPoints(int count, const Vector* points, uint8_t pathId, const Vector& position);
    // The ground height under the position; unchanged without a ground.
    void ComputeZValue(CQVCArea* area, Vector& position) const;
    void ResetDesiredPositionTimer() { m_nDesiredPositionTimer = 512; }
    void SetLockOrientationToObject(uint64_t id, int force);
    void SetStealthState(int on, int argument);
    void UpdateRelativePerception(uint64_t id);
    // Takes the appearance at once (0 when the body cannot be built) or asks
    // for its parts in the background.
    int SetAppearance(const CCAppearanceInfo& info, uint32_t parts, int keepWeapons, int flag);
    int RequestAppearance(const CCAppearanceInfo& info, uint32_t parts);
    void UpdateShadowBlob() {}
    void SetName(const CQelString& first, const CQelString& last);
    void SetSoundSet(uint16_t index) { m_nSoundSet = index; }
    void DeleteLoopingCreatureSound() { m_cLoopingSound = CResRef(); }
    void SetNewLoopingCreatureSound(const CResRef& sound) { m_cLoopingSound = sound; }
    // Clamped to 0 to 100.
    void SetAlignmentGoodEvil(int16_t value);
    void SetBaseCNPCAlignment(int16_t value) { m_nBaseCNPCAlignment = value; }
    void SetRunLooksAwful(int flag) { m_bRunLooksAwful = flag; }
    // The run rate below which the run animation slides: the appearance
    // row's RUNDIST x 1000 x 0.37; 0 without the row.
    float GetRunLooksAwfulRate() const;
    void ComputeWeaponOverlays(int, int) {}
    static constexpr std::array<uint64_t, kNumSlots> EmptySlots() {
        std::array<uint64_t, kNumSlots> slots{};
        for (uint64_t& id : slots) {
            id = INVALID_OBJECT_ID;
        }
        return slots;
    }

    CCAppearanceInfo m_cAppearance;
    uint16_t m_nPreviousAppearanceType = 0xFFFF;
    uint32_t m_nAppearanceUpdateCountdown = 0;
    // The parts the last SetAppearance or RequestAppearance was asked for.
    uint32_t m_nAppearanceParts = 0;
    int32_t m_bReAttachCamera = 0;
    int32_t m_nReAttachCameraArgument = 0;
    uint16_t m_nInitialAnimation = 10000;
    int32_t m_bPlacementPending = 0;
    Vector m_vDesiredPosition;
    Vector m_vDesiredOrientation{1.0f, 0.0f, 0.0f};
    Vector m_vCurrentOrientation{1.0f, 0.0f, 0.0f};
    uint32_t m_nDesiredPositionTimer = 0;
    std::vector<Vector> m_lstWayPoints;
    uint8_t m_nPathId = 0;
    uint8_t m_nReceivedPathId = 0;
    int32_t m_bPathSpeed = 0;
    float m_fSpeedFactor = 1.0f;
    float m_fWalkRate = 0.0f;
    float m_fRunRate = 0.0f;
    int32_t m_bRunLooksAwful = 0;
    // The run rate as the appearance scales it (rate / 1000).
    float m_fAppearanceRunRate = 0.0f;
    uint32_t m_nConjurePower = 0xFFFFFFFF;
    uint64_t m_oidCastingItem = INVALID_OBJECT_ID;
    uint16_t m_nAIState = 0xFFFF;
    uint8_t m_nAIStateKind = 0;
    uint64_t m_oidAIStateTarget = INVALID_OBJECT_ID;
    uint16_t m_nActivityFlags = 0;
    uint64_t m_oidLockOrientation = INVALID_OBJECT_ID;
    int32_t m_bDetectMode = 0;
    int32_t m_nStealthState = 0;
    // Indexed by combat mode 1 to 6; 0 and 4 unused.
    int32_t m_bCombatMode[kNumCombatModes] = {0, 0, 0, 0, 0, 0, 0};
    int32_t m_bDeadSelectable = 0;
    int32_t m_bRelativePerception = 0;
    int16_t m_nGoodEvil = 50;
    int16_t m_nBaseCNPCAlignment = 0;
    uint16_t m_nSoundSet = 0xFFFF;
    CResRef m_cLoopingSound;
    CQelString m_sFirstName;
    CQelString m_sLastName;
    std::array<uint64_t, kNumSlots> m_oidEquipped = EmptySlots();
    int32_t m_bLastInstant[kNumSlots] = {};
    std::unique_ptr<CQVCCreaturePartyStatus> m_pPartyStatus;
};
