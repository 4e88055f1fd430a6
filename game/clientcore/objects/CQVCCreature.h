#pragma once
// The client twin of a creature (object type 5): the player's character,
// party members and every other creature the player sees. Adds to the
// object base the appearance builder, the client statistics, the sound set,
// the equipped items by slot, the movement state that smooths the server's
// way points, the head tracking, and the per-frame update. Movement and the
// server sync handlers live in CQVCCreatureMovement.cpp. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVCCreatureAppearance.h"
#include "CQVCCreatureModelEvents.h"
#include "CQVCObject.h"
#include "CQVGuiInterfaceAction.h"
#include "CQelArrayList.h"
#include "CQVVisibilityNode.h"

class CHitInfo;
class CQVGui3DSceneView;
class CResGFF;
struct CResStruct;
class COzmObject;
class COzmScene;
class CQVCCombatAttackData;
class CQVCCreatureStats;
class CQVCItem;
class CQVCSpellCastVisual;
class CQVSCreature;
class CSoundSet;
class CWorldTimer;
class CQelSoundSource;
class CQVCCreature;
struct STR_RES;

// The party standing of a creature, made by the creature update message.
class CQVCCreaturePartyStatus {
public:
    int32_t m_bPlayerCharacter = 0;
    int32_t m_bAIStateBit6 = 1;
    int32_t m_bAloneInFactionParty = 1;
    int32_t m_bFactionLeader = 0;
    int32_t m_bInvited = 0;
    uint64_t m_oidInviter = 0x7F000000;
    CQelString m_sInviterName;
};

class CQVCCreature : public CQVCObject {
public:
    static constexpr uint8_t kObjectType = 5;
    static constexpr int kSlotCount = 20;
    static constexpr uint32_t kSmoothingMs = 512;
    // Radius of the line tests that repair a path.
    static constexpr float kPathTestRadius = 0.015625f;
    // Bit of m_nFlags: the HUD announces the creature's next available
    // level-up once, with the level-up sound.
    static constexpr uint8_t kLevelUpAnnounceFlag = 0x2;

    explicit CQVCCreature(uint64_t id = 0x7F000000);
    ~CQVCCreature() override;

    CQVCCreature* AsQVCCreature() override { return this; }

    // ---- Core (CQVCCreature.cpp) ----
    void ResetUpdateTimes(uint32_t day, uint32_t time) override;
    void AIUpdate() override;
    // ---- Model, appearance and equipment (CQVCCreatureModel.cpp) ----
    // Makes (or reuses) the wrapper of the kind (0 plain, 1 head, 2 wield,
    // 3 head and wield, 11 tail and wings) and loads the part into it; 0
    // for an unknown kind or a model that does not load.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    // With flag set, builds a requested body first when it is asked for.
    COzmObject* GetModel(uint8_t part, int flag) override;
    void RegisterCallbacks();
    void UpdateVisibleWeapons(uint32_t slotBit, CQVCItem* item, int instant, int noDraw);
    void SetItemUnEquippedByMe(uint64_t id);
    void StripEquippedItems();
    void HideEquippedHeadItem();
    void ShowEquippedHeadItem();
    void UpdateRelativePerception(const CQVVisibilityNode& node);
    int ApplyShadowBlob() override;
    void TurnOnShadows() override;
    void TurnOffShadows() override;
    void SetQuededAnimationCallback() override;
    int ClearQuededAnimationCallback() override;
    int LoadRollingFootstepSound();
    void DoFootstepAudio(int kind);
    // The force-glow colour and weight of a good/evil value (0 to 100).
    static void GetPsiGlowColor(int goodEvil, float& r, float& g, float& b, float& t);
    // What the model events (footsteps, swings, hits, weapon switches)
    // play (CQVCCreatureModelEvents.cpp).
    virtual void PlaySoundSetSound(int entry, int threeDimensional);
    // 1 done; 0 when the target is missing or not a client object.
    virtual int PlayHitSound(CQVCCombatAttackData* attack, int suppress);
    // The weapon switch under the event name (see SwitchWeaponEvent in
    // CQVCCreatureModelEvents.h).
    virtual void SwitchWeaponEvent(const char* name = nullptr);
    virtual void PlayFootstep();
    virtual void PlayRollingFootstepSound(int moving);
    void PlaySwingSound(const char* prefix, CQVCCombatAttackData* attack, int variants);
    // 1 when the body has the blade's contact hook.
    int ShowGlowBladeContactVisual(CQVCCombatAttackData* attack);
    // Kind 1 only: 1, also when every slot is busy; 0 for other kinds or
    // when the impact model cannot be made.
    int SpawnHitVisuals(int kind, CQVCCombatAttackData* attack, const Vector& direction, const CQelString& hook);
    // A step visual of the kind (0 splash, 1 dust, 2 leaf) at the foot: a
    // fire-and-forget effect that ends by itself; force refreshes the
    // cached step height.
    virtual void DoFootstepVisual(int kind, int force);
    // Releases the wrapper.
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    void SetArea(CQVCArea* area) override;
    void UpdateAreaId();
    // Stores the type and hands it to the wrapper, when there is one.
    void SetCreatureType(uint8_t type);
    uint8_t GetCreatureType() const { return m_nCreatureType; }
    // 1 for a non-humanoid model ("MODELTYPE" starting 'L' or 'S').
    int IsCreature();
    CQVSCreature* GetServerCreature();

    // Slot bits 0x1 to 0x400 are indices 0 to 10, 0x4000 to 0x80000 are 11
    // to 16; -1 for any other value.
    static int SlotIndex(uint32_t slotBit);
    uint64_t GetEquippedItemID(uint32_t slotBit) const;
    void SetEquippedItemID(uint32_t slotBit, uint64_t id);
    void SetLastInstant(uint32_t slotBit, int32_t value);
    int32_t GetLastInstant(uint32_t slotBit) const;

    void* GetArmourClass() { return m_pAppearance != nullptr ? m_pAppearance->GetArmourClass() : nullptr; }
    // Integer 0 of the first Psi-shield effect (type 107); 0 without.
    int GetPsiShield();
    int IsInjured();
    int IsHostile() override { return m_nReputation == 2 ? 1 : 0; }
    CQelString GetName() override;
    CResRef GetPortrait(uint8_t size) override;
    COzmObject* GetCameraFollowPart() override;
    int GetFollowingBody() override;
    float GetHeadHeightOffset() override;
    float GetCameraOffset();

    void SetSoundSet(uint16_t index);
    uint16_t GetSoundSet() const { return m_nSoundSetIndex; }
    // 1 with the entry's talk-table text and sound; 0 without a sound set,
    // when its resource cannot be had, or for an empty entry.
    int GetSoundSetStrres(int entry, STR_RES& result);

    void ClearVisibilityList() { m_aVisibleCreatures.clear(); }
    // 1 when the creature keeps that creature in its visibility list.
    int IsInVisibleList(uint64_t id) const {
        for (const CQVVisibilityNode& seen : m_aVisibleCreatures) {
            if (seen.m_nObjectId == id) {
                return 1;
            }
        }
        return 0;
    }
    void CreateNewSpellLikeAbilityList();
    void DeleteSpellLikeAbilityList();
    // 1 when unchanged; otherwise stores the flag and joins or leaves the
    // client party.
    int SetInParty(int flag);
    void SetName(const CQelString& first, const CQelString& last);
    void UpdatePopUpBubble() override;
    void SetPopUpBubbleDecayTime(float) {}
    void SetEngagedState(int value) { m_bEngagedState = value; }
    // Modes 0 server-driven, 1 the player's direct control, 2 a third mode.
    void SwitchMode(int mode);
    void SetQVAnimationSpeed(float forward, float turn) {
        m_fDriveForwardSpeed = forward;
        m_fDriveTurnSpeed = turn;
    }
    void SetThrownGlowblade(uint64_t id) { m_oidThrownGlowblade = id; }
    void StopAmbientPauseAnim() {
        m_nIdleTime = 0;
        m_bAmbientPause = 0;
    }

    // Orders to the server; dropped without the client's message object.
    void PerformSkill(uint8_t skill, uint8_t subSkill, uint64_t target);
    void PerformUseItem(uint64_t item, uint32_t packed, uint64_t target, const Vector& position);
    void PerformGiveItem(uint64_t item, uint64_t receiver, int32_t count);
    void PerformAttack(uint64_t target);
    void PerformCastSpell(uint32_t power, uint64_t target, const Vector& position, uint8_t classIndex,
                          uint8_t metaMagic, uint8_t third, int flag);

    // The appearance builder and what it asks of the creature.
    CQVCCreatureAppearance* GetAppearance() { return m_pAppearance; }
    // The "Appearance" row.
    uint16_t GetAppearanceType() const { return m_nAppearanceType; }
    void UnloadMonkVisuals();
    void UpdateMonkVisuals() {}
    // The weapon class the combat animations read, from the items in both
    // hands: 8 with both hands empty.
    void UpdateWeaponClass();
    // 10001 in combat; else 10092 when the server reports the creature
    // injured, else 10000.
    uint16_t GetPauseReadyAnimation();
    void HideEquippedItems(const CResRef& right, const CResRef& left);
    void ShowEquippedItems();
    void BlurWeapon(int on) { m_bWeaponBlur = on; }
    // Takes the model callbacks off the wrapper's model before the wrapper
    // moves to another object.
    void UnRegisterCallbacks();
    // The server's combat state; a change powers the wielded items.
    void SetCombatState(int state);
    // The body bag left by the creature's death (client id).
    void SetCorpse(uint64_t bagId) { m_oidCorpse = bagId; }

    // ---- Combat animation (CQVCCreatureCombat.cpp) ----
    virtual void AnimationUpdate();
    virtual void DriveAnimationUpdate();
    virtual void FollowAnimationUpdate();
    virtual void AnimateFireAndForget();
    virtual void HandleConjuringCreature();
    virtual void PlayDrawAnimation(uint16_t animation);
    virtual int IsDriveAnimationBlocked();
    virtual void ForceAppearanceUpdate();
    virtual void ReAttachCamera();
    virtual void UpdateRollingFootstepSound();
    // Preloads a model of the kind, making a pending wrapper for it.
    virtual int RequestModel(const CResRef& name, const CResRef& second, uint8_t kind);
    // Turns combat records into attack, reaction, cast and timed
    // animations; the record passes to the creature.
    void AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) override;
    int ResetAnimationState();
    void SetSpecialWalkAnimation(uint8_t value);
    int UpdateAttackData(uint16_t& animation, CQVCCombatAttackData* data);
    uint16_t UpdateMeleeAttackData(uint16_t animation, uint16_t attackType, int creatureCombat, int weaponClass);
    uint16_t UpdateRangedAttackData(uint16_t attackType, int weaponClass);
    int InCreatureCombat(CQVCObject* target);
    int ResolveAttackIndex(uint16_t animation, int creatureCombat, int avoid);
    uint16_t ResolveReactionAnimation(uint16_t attack, uint16_t reaction, int targetClass);
    void ResolveSpecialAttackVisuals(uint16_t attackType, int weaponClass, int ranged);

    // ---- Movement and server sync (CQVCCreatureMovement.cpp) ----
    void SetWayPoints(uint16_t count, const Vector* points);
    void GetWayPoints(uint16_t& count, const Vector*& points, uint16_t& index) const;
    virtual Vector* GetStartWayPoint();
    virtual Vector* GetCurrentWayPoint();
    virtual Vector* GetEndWayPoint();
    virtual int MoveToNextWayPoint();
    void EvaluateNewWayPoints(uint16_t count, const Vector* points, uint8_t pathId, const Vector& serverPosition);
    void MoveCreatureToPosition(const Vector& target);
    void ResetDesiredPositionTimer() { m_nSmoothingTimeLeft = kSmoothingMs; }
    void ComputeZValue(CQVCArea* area, Vector& point, float, const Vector&);
    float ComputeSpeedFactor(float distance);
    void SetPosition(const Vector& position) override;
    void SetDesiredOrientationForLock();
    void RotateCreatureToOrientation(const Vector& direction);
    int LookAt(uint64_t id, float range);
    float GetHeadTurnHorizontal();
    float GetHeadTurnVertical();
    void SetRunLooksAwful(int flag);
    void ClientServerSyncHandler_Animation(int animation, float speed) override;
    void ClientServerSyncHandler_Orientation(const Vector& orientation) override;
    void ClientServerSyncHandler_Position(const Vector& position, int animation, float speedFactor) override;
    int SetPrecalculatedPosition(const Vector& target);
    // The party leader's camera returns to following it: free look ends
    // and the follow camera drops its look-at target.
    void ResetCameraToFollow();
    // The drive gain: 15.0 sneaking without feat 197, else the
    // appearance's.
    float GetDriveAcceleration();

    // ---- Fields ----
    int32_t m_bCombatState = 0;
    int32_t m_bEngagedState = 0;
    int32_t m_bLookAtBlocked = 0;
    uint32_t m_nGold = 0;
    uint32_t m_nItemComponents = 0;
    uint32_t m_nChemicals = 0;
    // The value the player information sends beside them (0).
    int32_t m_nInfoSpare = 0;
    int32_t m_bNoDraw = 0;
    int32_t m_nCycleTimer = 6000;
    int32_t m_nWeaponOverlayTimer = 2000;
    // Milliseconds left of a weapon flourish a script started; counted down
    // each frame, another flourish waits for it.
    int32_t m_nFlourishTimer = 0;
    // The attack animation the server's attack resolution chose itself for
    // this creature's last attack (the override it handed to the client).
    int32_t m_nAttackAnimationOverride = 0;
    COzmObject* m_pMonkVisual = nullptr;
    uint64_t m_nMonkVisualData = 0;
    CQelSoundSource* m_pLoopingSound = nullptr;
    int32_t m_bLoopingSoundStarted = 0;
    int32_t m_nStealthState = 0;

    // Movement.
    Vector* m_pWayPoints = nullptr;
    Vector* m_pCurrentWayPoint = nullptr;
    Vector m_vMovingFacing{1.0f, 0.0f, 0.0f};
    Vector m_vStandingFacing{1.0f, 0.0f, 0.0f};
    Vector m_vDesiredPosition{0.0f, 0.0f, 0.0f};
    uint32_t m_nSmoothingTimeLeft = 0;
    uint16_t m_nWayPointCount = 0;
    uint8_t m_nPathIds[3] = {0, 0, 0};
    int32_t m_nSpeedRampStep = 1;
    float m_fSpeedFactor = 0.0f;
    float m_fServerSpeedScale = 1.0f;
    float m_fWalkRate = 0.0f;
    float m_fRunRate = 0.0f;
    int32_t m_bPathIdCheck = 0;
    uint8_t m_nCreatureType = 0;

    CQVCCreatureAppearance* m_pAppearance;
    uint64_t m_oidEquippedItems[kSlotCount];
    int32_t m_bLastInstant[kSlotCount];
    CQVCCombatAttackData* m_pCurrentAttackData;
    CQVCCombatAttackData* m_pCastAttackData;
    int32_t m_bConjuring = 0;
    int32_t m_nConjurePower = -1;
    uint64_t m_oidConjureTarget = 0x7F000000;
    int32_t m_bWeaponBlur = 0;
    uint16_t m_nAIState = 0xFFFF;
    uint8_t m_nAIStateKind = 0;
    uint16_t m_nActivityFlags = 0;
    uint64_t m_oidAIStateTarget = 0x7F000000;
    // Standing toward the player; highlights show 0 blue, 1 green, others
    // red; 2 is hostile.
    uint8_t m_nReputation = 2;
    CQVCSpellCastVisual* m_pCastVisual;
    // The blood burst a developer command shows on the creature; owned,
    // replaced by the next one.
    COzmObject* m_pCheatEffect = nullptr;
    uint64_t m_oidOrientationLockTarget = 0x7F000000;
    // Owned; the creature makes level-up statistics for itself.
    CQVCCreatureStats* m_pStats;
    uint16_t m_nSoundSetIndex = 0xFFFF;
    CQVCCreaturePartyStatus* m_pPartyStatus = nullptr;
    uint32_t m_nAppearanceUpdateCountdown = 0;
    int32_t m_bCameraReAttachPending = 0;
    int32_t m_nCameraReAttachArgument = 0;
    CCAppearanceInfo m_cAppearanceInfo;
    uint16_t m_nForcedAppearanceRow = 0xFFFF;
    CSoundSet* m_pSoundSet = nullptr;
    uint32_t m_nIdleTime = 0;
    uint32_t m_nIdleThreshold;
    int32_t m_bAmbientPause = 0;
    uint64_t m_oidArea = 0x7F000000;
    // One usable power that comes with the creature (owned list).
    struct SpellLikeAbility {
        uint32_t m_nPowerId = 0;
        uint32_t m_nFlags = 0;
        uint8_t m_nCasterLevel = 0;
    };
    std::vector<SpellLikeAbility>* m_pSpellLikeAbilities = nullptr;
    int32_t m_bInParty = 0;
    // Set while the creature is one of the party's active puppets.
    int32_t m_bIsPuppet = 0;
    int32_t m_nMovementMode = 0;
    float m_fDriveForwardSpeed = 0.0f;
    float m_fDriveTurnSpeed = 0.0f;
    int32_t m_nDriveAnimation = 10098;
    int32_t m_nAttackIndex = -1;
    int32_t m_nPreviousAttackIndex = -1;
    uint64_t m_oidThrownGlowblade = 0x7F000000;
    int32_t m_bEquippedItemsHidden = 0;
    int32_t m_bHeadItemHidden = 0;
    uint8_t m_bDriveRunning = 0;
    uint64_t m_oidLookAtTarget = 0x7F000000;
    int32_t m_nForcedAttackAnimation = 0;
    uint8_t m_nFlags = kLevelUpAnnounceFlag;
    uint16_t m_nPendingDrawAnimation = 0xFFFF;
    float m_fFreeLookTurnInput = 0.0f;
    int32_t m_nSwitchWeaponsGuard = -1;
    uint32_t m_nGuardClock = 0;

    uint16_t m_nAppearanceType;
    // The placeable that becomes the creature's body bag when its corpse
    // goes; 0x7F000000 when none.
    uint64_t m_oidBodyBag;
    uint64_t m_oidCorpse = 0x7F000000;
    // The creatures this one perceives, with how it perceives them.
    std::vector<CQVVisibilityNode> m_aVisibleCreatures;

    // ---- State the server's creature updates keep (CQVCCreatureUpdateState.cpp) ----
    static constexpr int kNumCombatModes = 7;

    // Records the item (or none) in the slot; the item notes its wearer.
    void EquipToInventorySlot(uint32_t slotBit, CQVCItem* item, int option);
    void SetStealthState(int on, int);
    // The stealth visual of entering (1) or leaving (0) stealth: effect
    // `visual` on, or off with the leaving flash 8001.
    void ShowStealthChange(int entering, int visual);
    void UpdateRelativePerception(uint64_t id);
    // Takes the appearance description and the parts it was asked for; the
    // appearance builder makes the models from it.
    int SetAppearance(const CCAppearanceInfo& info, uint32_t parts, int keepWeapons, int flag);
    int RequestAppearance(const CCAppearanceInfo& info, uint32_t parts);
    void UpdateShadowBlob();
    int ComputeWeaponOverlays(int, int) { return m_pAnimBase != nullptr ? 1 : 0; }
    void DeleteLoopingCreatureSound();
    void SetNewLoopingCreatureSound(const CResRef& sound);
    // Kept in the statistics clamped to 0 to 100; the appearance builder
    // gets the value as given.
    void SetAlignmentGoodEvil(int16_t value);

    uint16_t m_nPreviousAppearanceType = 0xFFFF;
    // The parts the last SetAppearance or RequestAppearance was asked for.
    uint32_t m_nAppearanceParts = 0;
    uint16_t m_nInitialAnimation = 10000;
    int32_t m_bPlacementPending = 0;
    uint64_t m_oidCastingItem = INVALID_OBJECT_ID;
    int32_t m_bDetectMode = 0;
    // Player states the player information keeps for the controlled
    // creature.
    int32_t m_bSpeedLimited = 0;
    int32_t m_bDisguised = 0;
    int32_t m_bTakesOrders = 0;
    int32_t m_bExcited = 0;
    // Indexed by combat mode 1 to 6; 0 and 4 unused.
    int32_t m_bCombatMode[kNumCombatModes] = {0, 0, 0, 0, 0, 0, 0};
    int32_t m_bDeadSelectable = 0;
    // The creature shows the perception effect (2001) of the player's
    // creature perceiving it.
    int32_t m_bRelativePerception = 0;
    // The companion's own alignment, 0 to 100; -1 for none (a new
    // character's file carries -1, read back as its good/evil value).
    int16_t m_nBaseCNPCAlignment = -1;
    CResRef m_cLoopingSound;

    // ---- Action menus (CQVCCreatureActions.cpp) ----
    using ActionList = CQelArrayList<CQVGuiInterfaceAction>;
    // Menus 0 self powers, 1 to 3 usable items (kinds 1, 4, 2), 4
    // behaviours, 5 stances; others nothing.
    void GetPersonalActions(int menu, ActionList& list);
    // Menus 0 attack, 1 powers, 2 items against the target.
    void GetTargetActions(CQVCObject* target, int menu, ActionList& list);
    // 0 none, 1 door or placeable with an inventory, 2 trigger, 3 friendly
    // creature or other placeable, 4 hostile creature.
    int GetInterfaceTargetType(CQVCObject* target);
    int GetTargetInterfaceTargetType(CQVCObject* target) { return GetInterfaceTargetType(target) - 1; }
    void GetSelfPsiPowers(ActionList& list);
    void GetUsableItems(ActionList& list, int kind);
    void GetBehaviors(ActionList& list);
    void GetStances(ActionList& list);
    void GetSwappableImplants(ActionList& list);
    void GetGarrokRage(ActionList& list);
    void GetAutomechConfusion(ActionList& list, CQVCObject* target);
    void GetHostilePsiPowers(CQVCObject* target, ActionList& list);
    void GetEquipmentPsiPowers(ActionList& list, int kind, int raceMask, int itemMask);
    void GetCombatFeatsSkills(ActionList& list, CQVCObject* target);
    void GetHostileInterfaceActions(ActionList& list);
    void GetHostileItems(ActionList& list, CQVCObject* target);
    void CreateUsableItemEntry(ActionList& list, uint64_t item, int equipped, int kind);
    void CreateHostileItemEntry(ActionList& list, uint64_t item, CQVCObject* target);
    void EnableFeatForMenu(int feat, ActionList& list, CQVGuiActionCallback callback, CQVCObject* target);
    // a, b or c, the first the creature has; -1 for none.
    int CheckFeat(int a, int b, int c);
    int IsLeaderUsableItem(uint64_t item, int kind);
    int IsHostileUsableItem(uint64_t item);

    // ---- Action handlers (CQVCCreatureHandlers.cpp) ----
    void PsiMenuAction(uint32_t id, CQVCCreature* actor);
    void PsiMenuHostileAction(uint32_t id, CQVCCreature* actor);
    void ActionMenuForm(uint32_t form, CQVCCreature* actor);
    void ActionMenuSwapImplantRegen(uint32_t id, CQVCCreature* actor);
    void ActionMenuSwapImplantStr(uint32_t id, CQVCCreature* actor);
    void ActionMenuSwapImplantAgi(uint32_t id, CQVCCreature* actor);
    void ActionMenuSwapImplantEnd(uint32_t id, CQVCCreature* actor);
    void ActionSwapImplant(uint32_t id);
    void ActionMenuSelectBehavior(uint32_t id, CQVCCreature* actor);
    void ActionMenuUseAttackFeat(uint32_t feat, CQVCCreature* actor);
    void PerformCombatFeat(uint32_t feat, CQVCCreature* actor);
    void ActionMenuAttack(uint32_t id, CQVCCreature* actor);
    void PartyMenuUseItem(uint32_t id, CQVCCreature* actor);
    void PartyMenuUseItemSelect(uint32_t id, CQVCCreature* actor);
    void PartyMenuUseHostileItem(uint32_t id, CQVCCreature* actor);
    void PerformUseHostileItem(uint32_t id, CQVCCreature* actor);
    void PartyMenuStealth(uint32_t id, CQVCCreature* actor);
    void ActionMenuSwitchWeapons(uint32_t id, CQVCCreature* actor);
    void ActionInitiateDialog(uint32_t id, CQVCCreature* actor);
    void SetOverrideGlowbladeState(int override, int powered, int instant);
    // Bit 0 of the mode flags; the player's creature sets the client's
    // combat mode too.
    void SetCombatMode(int flag);
    // 1 when a Psi class is in either class slot, with the first such
    // slot.
    int GetPsiClassSlot(uint8_t* slot);
    // 1 when the power's "Spells" row has a "PSIHOSTILE" cell.
    static int IsHostilePower(uint32_t power);

    // ---- Speech, perception and preview (CQVCCreatureSpeech.cpp) ----
    int CanSee(CQVCObject* target);
    int BarkString(const CQelString& text, const CQelString& sound, int flag) override;
    // 1 when visemes were set.
    int LipSync(const CResRef& name);
    void StopLipSync();
    void SetBaseCNPCAlignment(int16_t value);
    void CGPauseCycle(float seconds, int start);
    void AttachToScene(COzmScene* scene) override;
    // Poses the creature in a character preview: the scene and the creature
    // play the animations of the alignment (of the creature given, else
    // this one), and the view's camera sits at head height on the scene
    // model's camera hook.
    void Setup3DScene(CQVGui3DSceneView* view, CQVCCreature* alignment, CQVSObject* server, int play);
    // The scene animation of an alignment: "good" for 100, "evil" for 0,
    // else "align<a / 5 + 1>".
    static CQelString GetAlignmentSceneAnimation(int alignment);
    int GetReticlePoint(Vector& point) override;
    int GetMenuPoint(Vector& point);
    int GetFreeLookVideoEffect();
    float GetGlowBladeThrowRate();
    void SetLockOrientationToObject(uint64_t id, int force);
    int IsStealthCapable();
    int CanSwapWeapons() { return 1; }
    int GetMatchingEquippedItemCount(uint64_t item);
    CResRef GetPortrait(int form);
    uint16_t GetPortraitId();
    // The lip delay read once from the settings (seconds).
    static float GetLipDelay();
    // Turns keys of a lip track (times in seconds, visemes) into the
    // renderer's keys (fractions of the length) and values; 0 when the
    // track does not start at 0 and end at its length.
    static int MakeVisemeKeys(const float* times, const uint8_t* visemes, int count, float length, float delay,
                              float* keys, float* values);

    // ---- Character file (CQVCCreatureCharFile.cpp) ----
    // Writes the player-character file "TEMP:temp"; 0 when it could not be
    // written (no earlier file is left behind then).
    int SaveCharGenCreature();
    // Fills the player-character file's top-level struct.
    int WriteCharGenCreature(CResGFF& gff, CResStruct& top);
    CQelString GetSaveCreatureFilename(const CQelString&, const CQelString&);


    // Model, equipment and combat state (CQVCCreatureModel.cpp).
    static constexpr int kModelEvents = 16;
    // A wrapper made by RequestModel that LoadModel adopts.
    CQVCAnimBase* m_pPendingAnimBase = nullptr;
    float m_fPendingSpeedFactor = 0.0f;
    // The body model the event handles were registered on.
    COzmObject* m_pCallbackModel = nullptr;
    int m_nCallbackHandles[kModelEvents] = {};
    int m_nQueuedCallbackHandle = 0;
    COzmObject* m_pQueuedCallbackModel = nullptr;
    CQelSoundSource* m_pRollingSound = nullptr;
    float m_fRollingPitchOffset = 0.0f;
    int32_t m_nRollingState = 0;
    // What the model events leave on the creature.
    CQVCCreatureModelEventState m_cModelEvents;

private:
    float FrameSeconds() const { return static_cast<float>(m_nFrameTime) / 1000.0f; }
    CWorldTimer* ActiveTimer();
    int IsDown();
    void UpdateGroundTilt();
    void UpdateWind();
    int IsPlayer();
    int AppearanceFloat(const char* column, float& value);
    int LineClear(const Vector& from, const Vector& to);
    void TurnTowardFacing(uint16_t animation);
    void PlayPauseSync(float factor, float rate);
};

// The renderer's object events for a creature's body model: its personal
// and creature radius from the "Appearance" row, and its path (empty).
int GetPersonalRadius(COzmObject* model, const char* event, float* out);
int GetCreatureRadius(COzmObject* model, const char* event, float* out);
struct CreaturePath {
    int m_nCount = 0;
    Vector* m_pPoints = nullptr;
};
int GetPath(COzmObject* model, const char* event, CreaturePath* out);
// The segment against the current server area's rooms and then the scene.
int SceneHitCheck(COzmScene* scene, const Vector& start, const Vector& end, Vector* point, CHitInfo* hit);

// The combat facing turn: degrees per millisecond of frame time.
extern float fCombatTurnSpeed;
// A head bone that overrides the appearance table for every creature.
extern CQelString g_sHeadTurnBone;
// Model requests on; the wind strength of swaying creatures.
extern int enablemodelrequest;
extern float creaturewindintensity;
// The functions answering the body model's events, in the order
// RegisterCallbacks names them ("snd_Footstep", "hit", "snd_hitground",
// "SwingShort", "SwingLong", "SwingTwirl", "Clash", "Contact", "HitParry",
// "blur_start", "blur_end", "doneattack01", "doneattack02"; the radius and
// path events are the creature's own). An empty slot registers nothing; the
// creature's sound and event code fills them.
typedef void (*COzmEventCallback)(class COzmObject* object, const char* event, void* user);
extern COzmEventCallback g_pfnCreatureModelEvents[CQVCCreature::kModelEvents];
// An alignment the developer console sets for the character previews
// instead of the creature's own; -1 for none.
extern int g_nDebugOverrideAlignment;
// Shadow blobs: 1 for every creature but the player's, 2 none, any other
// value for every creature. The options do not hold it.
extern int creatureshadowblobmode;
