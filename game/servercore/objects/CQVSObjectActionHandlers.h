#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "Vector.h"

// The action handlers every server object has (animations, waiting, items,
// conversation pauses, script commands) and its door, lock and use handlers,
// with the builders that queue them. Install() enters them in the object
// base's action table. Game thread only.
class CQVSObjectActionHandlers {
public:
    // Skill data a creature broadcasts to its party: two object ids and
    // seven integers.
    struct SkillData {
        uint64_t m_oidObjects[2] = {CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID};
        int32_t m_nInts[7] = {0, 0, 0, 0, 0, 0, 0};
    };

    // What the handlers reach of creatures, items, the client twin, sound
    // and the party. The owners install them; a null call acts as absent: no
    // twin, no sound, never in use range, no use point, no walking, every lock
    // needs a key, no skill, not in combat, no item, reputation 50.
    struct Calls {
        // ms of the animation on the object's client twin; -1 without a twin.
        int (*GetAnimationLength)(CQVSObject* object, int32_t animation, int* fireAndForget);
        void (*PlayOneShotSound)(const char* resref, int priorityGroup);
        int (*IsPlayerCreature)(CQVSObject* object);
        int (*GetIsInUseRange)(CQVSObject* creature, uint64_t targetId, int wide);
        // 1 with the use point and range of the target written.
        int (*GetUseRange)(CQVSObject* creature, uint64_t targetId, Vector* point, float* range);
        void (*AddMoveToPointActionToFront)(CQVSObject* creature, uint16_t groupId, const Vector& point,
                                            uint64_t areaId, uint64_t targetId, int run, float range);
        // The same at the back of the queue.
        void (*AddMoveToPointAction)(CQVSObject* creature, uint16_t groupId, const Vector& point,
                                     uint64_t areaId, uint64_t targetId, int run, float range);
        void (*ActivityManager)(CQVSObject* creature, int event);
        void (*SetActivity)(CQVSObject* creature, int activity);
        int (*EvaluateLock)(CQVSObject* creature, CQVSObject* target, int forLocking);
        int (*GetCanUseSkill)(CQVSObject* creature, int skill);
        int (*GetSkillRank)(CQVSObject* creature, int skill);
        int (*GetInCombat)(CQVSObject* creature);
        void (*SetCombatState)(CQVSObject* creature, int inCombat, int kind);
        void (*BroadcastVoiceChat)(CQVSObject* creature, int id);
        void (*BroadcastSkillData)(CQVSObject* creature, const SkillData& data);
        void (*StartGuiTimingBar)(CQVSObject* creature, int ms, int kind);
        void (*StopGuiTimingBar)(CQVSObject* creature);
        void (*DistributeExperience)(int xp);
        int (*GetPlayerLevel)();
        int (*IsPartyLeader)(CQVSObject* creature);
        // Items: stack size (0 when there is no such item), base item type,
        // possessor, the bonus of a tool's active property, the item split
        // off, handing over, and removal from the owner with the player told.
        int (*GetStackSize)(uint64_t item);
        void (*SetStackSize)(uint64_t item, int size);
        int (*GetBaseItemType)(uint64_t item);
        uint64_t (*GetPossessor)(uint64_t item);
        int (*GetToolBonus)(uint64_t tool, int propertyIndex);
        uint64_t (*SplitItem)(uint64_t item, int count);
        int (*AcquireItem)(CQVSObject* recipient, uint64_t item, uint64_t fromId, int flag);
        void (*RemoveGold)(CQVSObject* creature, int amount);
        void (*DestroyItem)(CQVSObject* owner, uint64_t item);
        void (*RunScriptSituation)(void* situation, uint64_t callerId);
        void (*DeleteScriptSituation)(void* situation);
        // Chat lines and sounds to the players (talk volume, speaker).
        void (*SendChatMessage)(int volume, uint64_t speakerId, const CQelString& text);
        void (*SendChatStrRefMessage)(int volume, uint64_t speakerId, uint32_t stringRef);
        void (*SendPlaySound)(CQVSObject* playerCreature, uint64_t objectId, const CQelString& sound);
        // Factions: the faction id of an object (-1 none), whether a faction
        // manager exists, NPC factions and their standing, a creature's
        // reputation toward another object.
        int (*GetFactionOfObject)(uint64_t id);
        int (*HasFactionManager)();
        int (*IsNPCFaction)(int faction);
        int (*GetNPCFactionReputation)(int fromFaction, int toFaction);
        int (*GetCreatureReputation)(CQVSObject* creature, uint64_t otherId, int otherFaction);
        // Container items: whether the item's base item is a container, and
        // the player's container screen (closed when it shows the item, else opened).
        int (*IsContainerItem)(uint64_t item);
        void (*ToggleContainerItem)(CQVSObject* actor, uint64_t item);
        // The placeable's "Opened" sound, and a positional one-shot sound: its length in ms.
        CQelString (*GetOpenedSound)(CQVSObject* placeable);
        int (*Play3DOneShotSound)(const CQelString& sound, const Vector& position, int priorityGroup);
        // Conversations: every member of the client party helpless; the
        // client's area not ready or the game paused by combat or
        // automatically; a party member's place kept for the end of a conversation.
        int (*AllPartyHelpless)();
        int (*DialogMustWait)();
        void (*RememberDialogPosition)(CQVSObject* creature);
        // A bark bubble over the object's client twin with the string's text and sound.
        void (*BarkString)(CQVSObject* object, uint32_t stringRef);
        // Handing a conversation to the character the player controls: whether
        // the object's twin is a client party member, the controlled
        // character (null: the leader), the client side of the handover
        // (actions cleared, stragglers placed, a 0.75 s fade, input off), a
        // running global fade, the swap of places with the leader (positions,
        // twins, character change, the replaced leader recorded, input on),
        // and the client's character change alone.
        int (*IsClientPartyMember)(CQVSObject* object);
        CQVSObject* (*GetControlledCharacter)();
        void (*PrepareHandover)(CQVSObject* controlled);
        int (*IsGlobalFading)();
        void (*SwapWithLeader)(CQVSObject* object, CQVSObject* leader, CQVSObject* partner);
        void (*ChangeCharacter)();
        // Weapons and combat: the item in an equipment slot, unequipping and
        // equipping, whether the player is giving movement input, the combat
        // round (its actions, attack target, pending actions, weapon switch)
        // and queuing attacks.
        uint64_t (*GetItemInSlot)(CQVSObject* creature, uint32_t slot);
        void (*UnequipItem)(CQVSObject* creature, uint64_t item, int instant);
        void (*EquipItem)(CQVSObject* creature, uint64_t item, uint32_t slot);
        int (*PlayerGivesMovementInput)();
        void (*ClearCombatRoundActions)(CQVSObject* creature);
        // The combat-state kind (1 real, 2 set by scripts) while in combat, else 0.
        int (*GetCombatStateKind)(CQVSObject* creature);
        uint64_t (*GetCombatRoundTarget)(CQVSObject* creature);
        int (*GetCombatRoundActionPending)(CQVSObject* creature);
        void (*RecordWeaponSwitch)(CQVSObject* creature);
        void (*AddAttackActions)(CQVSObject* creature, uint64_t target, int32_t animation, int ms);
        // Items of a base item that is a powered item, switched on on the client.
        int (*IsPoweredItem)(uint64_t item);
        void (*PowerItem)(uint64_t item);
        // The card game's counts lose a card given away.
        void (*RemoveCard)(CQVSObject* creature, uint64_t item);
        // The in-game GUI: an item received (its name listed, status 7) or
        // taken (status 8) by a party member.
        void (*ReportItemReceived)(uint64_t item);
        void (*ReportItemTaken)(uint64_t item);
    };

    static void SetCalls(const Calls& calls) { s_cCalls = calls; }
    static const Calls& GetCalls() { return s_cCalls; }
    // Enters the handlers below in the object base's action table.
    static void Install();

    static int AIActionPlayAnimation(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionWait(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionPauseDialog(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionResumeDialog(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionGiveItem(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionTakeItem(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionDoCommand(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionSetCommandable(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionSpeak(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionSpeakStrRef(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionPlaySound(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionBarkString(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionSwitchWeapons(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionDialogObject(CQVSObject* object, CQVSObjectActionNode* node);

    static int AIActionOpenDoor(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionCloseDoor(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionUnlockObject(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionLockObject(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionDoorBlade(CQVSObject* object, CQVSObjectActionNode* node);
    static int AIActionUseObject(CQVSObject* object, CQVSObjectActionNode* node);

    static int AddGiveItemActions(CQVSObject* object, uint64_t item, uint64_t recipient, int count,
                                  int feedback);
    static int AddTakeItemActions(CQVSObject* object, uint64_t item, uint64_t owner, int feedback);
    static int AddDoCommandAction(CQVSObject* object, void* situation);
    static int AddSwitchWeaponsAction(CQVSObject* object, int instant);
    static int AddOpenDoorAction(CQVSObject* object, uint64_t door, int run);
    static int AddCloseDoorAction(CQVSObject* object, uint64_t door, int run);
    static int AddUnlockObjectAction(CQVSObject* object, uint64_t target, uint64_t tool, int propertyIndex);
    static int AddLockObjectAction(CQVSObject* object, uint64_t target);
    static int AddDoorBladeAction(CQVSObject* object, uint64_t door);
    static int AddUseObjectAction(CQVSObject* object, uint64_t target);

    // How the object stands toward another, 0 to 100; -1 in
    // s_nOverrideReputation uses the factions.
    static int GetReputation(CQVSObject* object, uint64_t otherId, int flag);
    // 1 friendly, 2 hostile, 0 neutral: the other object's view of this one.
    static int GetAIStateReputation(CQVSObject* object, uint64_t otherId);
    static int32_t s_nOverrideReputation;

    // 1 when the object may act: not dead, and not a party member without hit points.
    static int LivingActor(CQVSObject* object);
    // The per-actor flags the door and lock handlers keep between runs.
    enum ActorFlag : uint8_t {
        FLAG_DOOR_APPROACH = 1,
        FLAG_APPROACHED = 2,
        FLAG_UNLOCK_PHASE = 4,
        FLAG_LOCK_PHASE = 8,
        FLAG_CUTTING_PHASE = 16
    };
    static int GetActorFlag(uint64_t id, uint8_t flag);
    static void SetActorFlag(uint64_t id, uint8_t flag, int on);
    static void ForgetActor(uint64_t id);

private:
    static Calls s_cCalls;
};
