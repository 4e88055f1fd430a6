#pragma once
#include <cstdint>

#include "CGameObject.h"
#include "CQVSObjectActionNode.h"
#include "CQVSScriptVarTable.h"
#include "CQVVarTable.h"
#include "CQelArrayList.h"
#include "CQelLinkedList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"
#include "CScriptLocation.h"
#include "Vector.h"

class CGameEffect;
class CGameObjectArray;
class CLoopingVisualEffect;
class CQVCObject;
class CQVSArea;
class CQVSDialog;
class CQVSExpression;
class CResGFF;
class CServerAIMaster;
class CWorldTimer;
struct CResStruct;

// Base of every object the world server simulates: its entry in the
// server's object-id table, place and facing, hit points, action queue,
// effect list, damage filters, dirty bits for the client twin and its saved
// state. Owns its conversation, action nodes, effects, looping visual
// effects and matched strings. Game thread only.
class CQVSObject : public CGameObject {
public:
    static const int ACTION_IN_PROGRESS = 1;
    static const int ACTION_COMPLETE = 2;
    static const int ACTION_FAILED = 3;
    static const int ACTION_IN_DELAY = 4;
    // Microseconds of one update in which further actions may still run.
    static const uint64_t AI_TIME_SLICE = 1000;
    static const int NUM_DAMAGE_TYPES = 15;
    static const int MAX_ACTION_TYPE = 71;

    // Feedback payload: integers, object ids and strings by index (the
    // client-message payload is built from it by the one who delivers it).
    struct Feedback {
        int32_t m_nInts[4] = {0, 0, 0, 0};
        int m_nNumInts = 0;
        uint64_t m_oidObjects[2] = {INVALID_OBJECT_ID, INVALID_OBJECT_ID};
        int m_nNumObjects = 0;
        CQelString m_sStrings[3];
        int m_nNumStrings = 0;
        void SetInt(int i, int32_t v);
        void SetObject(int i, uint64_t id);
        void SetString(int i, const CQelString& s);
    };

    // What objects reach of the server application, its players and the
    // client. The server application installs these; a call left null acts as
    // absent: no id table (ids stay as given), no timer (world time 0, 0),
    // effect handlers keep applied effects and allow removals, no debug mode,
    // no players, no area, no client twin, no conversation running.
    struct ServerCalls {
        CGameObjectArray* (*GetObjectArray)();
        // The world timer for the invalid id, else the timer the id runs on.
        CWorldTimer* (*GetActiveTimer)(uint64_t id);
        CServerAIMaster* (*GetServerAIMaster)();
        int (*GetDebugMode)();
        int (*OnEffectApplied)(CQVSObject* object, CGameEffect* effect, int loading);
        int (*OnEffectRemoved)(CQVSObject* object, CGameEffect* effect);
        // Fills out with the creatures the players control; the count.
        int (*GetPlayerCreatures)(CQVSObject** out, int max);
        // 1 when the player creature's last-update record of the object took
        // the value (field 0 fade-out time, 1 delete-no-fade, 2 keep-corpse).
        int (*SetPlayerUpdateRecordField)(uint64_t objectId, int field, int32_t value);
        // Moves the object to its place in the area's x-sorted object list.
        void (*AreaUpdatePosition)(CQVSArea* area, CQVSObject* object);
        // Finds the twin of the object in the client's table and attaches it.
        CQVCObject* (*AttachClientObject)(CQVSObject* object);
        void (*DetachClientObject)(CQVCObject* twin, CQVSObject* object);
        // Runs when a non-empty queue runs: restores the camera when the
        // object leads the client party and the camera mode asks for it.
        void (*OnLeaderRunsActions)(CQVSObject* object);
        int (*ClientHasPlayerCreature)();
        int (*GetGlobalDialogState)();
        void (*SetGlobalDialogState)(int state);
    };

    // What objects reach of creatures. The creature subsystem installs these;
    // a null call acts as absent (no party member, puppet, feat or faction).
    struct CreatureCalls {
        // Resets the attempted attack target and target ids of an idle creature.
        void (*ResetTargets)(CQVSObject* creature);
        void (*ClearCastTargets)(CQVSObject* creature);
        // The creature part of ClearAllActions.
        void (*ClearActionState)(CQVSObject* creature, int clearCombat);
        int (*IsPartyMember)(CQVSObject* creature);
        int (*IsPuppet)(CQVSObject* creature);
        // -1 without a faction.
        int (*GetFactionId)(CQVSObject* creature);
        uint64_t (*GetAreaOfEffectCreator)(CQVSObject* areaOfEffect);
        int (*HasFeat)(CQVSObject* creature, uint16_t feat);
        // 1 with the current and maximum psi points written.
        int (*GetPsiPoints)(CQVSObject* creature, int32_t* current, int32_t* maximum);
        void (*ApplyPoisonDamage)(CQVSObject* creature, int32_t strength, CGameEffect* effect,
                                  int32_t parameter, float ticks);
        void (*ApplyDiseasePayload)(CQVSObject* creature, CGameEffect* effect, uint32_t day, uint32_t time);
        void (*SendFeedbackMessage)(CQVSObject* creature, int type, const Feedback& data);
        // The attack the attacker's combat round resolves: its type, -1 for none.
        int (*GetCurrentAttackType)(CQVSObject* attacker);
        void (*AddAttackFeedback)(CQVSObject* attacker, const Feedback& data);
        // pair 0: the flat-percentage feat, 1: the damage-cutting feat.
        void (*RecordFeatCut)(CQVSObject* attacker, int pair, int32_t damageAfter, int32_t cut,
                              uint8_t typeByte);
    };

    // An action handler: one of the result codes above.
    typedef int (*ActionHandler)(CQVSObject* object, CQVSObjectActionNode* node);

    // The handlers of the action-type table, installed by the kinds that own
    // them (the object base's own, the creature's, and the placeable's power
    // handler for type 15). RunActions applies the table's rules on which
    // kinds of object may run a type; a type without a handler fails.
    static void SetActionHandler(uint32_t actionId, ActionHandler handler);
    static void SetPlaceableCastSpellHandler(ActionHandler handler) { s_pfnPlaceableCastSpell = handler; }

    static void SetServerCalls(const ServerCalls& calls) { s_cServerCalls = calls; }
    static void SetCreatureCalls(const CreatureCalls& calls) { s_cCreatureCalls = calls; }
    static const ServerCalls& GetServerCalls() { return s_cServerCalls; }
    // The server's AI master; null while none is installed.
    static CServerAIMaster* AIMaster();
    // Queues the event on the AI master after the delay; without a master the
    // event's data is freed.
    static void PostAIEvent(uint32_t delayMs, uint64_t callerId, uint64_t targetId, uint32_t kind,
                            void* data);
    static const CreatureCalls& GetCreatureCalls() { return s_cCreatureCalls; }

    // The invalid id asks the id table for a fresh one (counting down from
    // 0x7FFFFFFF with useSecondRange); any other id is entered as given.
    explicit CQVSObject(uint8_t objectType, uint64_t id = INVALID_OBJECT_ID, int useSecondRange = 0);
    ~CQVSObject() override;
    CQVSObject(const CQVSObject&) = delete;
    CQVSObject& operator=(const CQVSObject&) = delete;
    // Makes sure the table lists this object under its own id: the
    // constructor already entered it when the server's calls give a table;
    // otherwise it gets a fresh id here. 1 when listed, 0 when the table
    // refused it.
    int ListIn(CGameObjectArray* table);

    CQVSObject* AsQVSObject() override { return this; }

    virtual void AIUpdate() = 0;
    // Owns eventData from the call on.
    virtual void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                              uint32_t time) = 0;
    // Debug-mode feedback (type = code) to every player's creature.
    virtual void ReportOverflow(int code, int count, int limit, int cleared);
    // 1 allows dropping the node.
    virtual int ClearAction(CQVSObjectActionNode* node, int isCurrent);

    virtual void SetAnimation(int32_t animation);
    virtual CResRef GetDialogResref() { return CResRef(); }
    virtual int GetDialogInterruptable() { return 1; }
    virtual int GetGender() { return 0; }
    virtual CQelLocString GetFirstName() { return m_sName; }
    virtual CQelLocString GetLastName() { return m_sName; }
    virtual int GetDead();
    virtual int16_t GetMaxHitPoints(int flag);
    virtual int16_t GetCurrentHitPoints(int flag);
    virtual void DoDamage(int32_t amount);
    virtual int32_t DoDamageReduction(CQVSObject* attacker, int32_t damage, uint8_t enhancement, int simulate,
                                      int feedbackToAttack);
    virtual int32_t DoDamageResistance(CQVSObject* attacker, int32_t damage, uint16_t damageFlags,
                                       int simulate, int feedbackToAttack, int recordFeats);
    virtual int32_t DoDamageImmunity(CQVSObject* attacker, int32_t damage, uint16_t damageFlags, int simulate,
                                     int feedbackToAttack);
    virtual int8_t GetDamageImmunity(int typeIndex);
    virtual int8_t GetDamageImmunityByFlags(uint16_t damageFlags);
    virtual uint32_t GetEffectSpellId() { return 0xFFFFFFFF; }
    virtual void SetEffectSpellId(uint32_t) {}
    virtual void SetLockOrientationToObject(uint64_t) {}
    virtual uint64_t GetLockOrientationToObject() { return INVALID_OBJECT_ID; }
    virtual CResRef GetPortrait() { return m_cPortrait; }
    virtual void SetPortrait(const CResRef& portrait) { m_cPortrait = portrait; }
    virtual uint16_t GetPortraitId() { return m_nPortraitId; }
    virtual void SetPortraitId(uint16_t id);
    virtual void UpdateEffectPtrs() {}
    virtual void UpdateAttributesOnEffect(CGameEffect*) {}

    // Position, facing, dirty bits.
    void SetPosition(const Vector& position, int updateAreaOrder, int ignored, int noDirtyBit);
    void SetOrientation(const Vector& direction);
    CScriptLocation GetScriptLocation() const;
    void SetDirtyFlag(int bit);
    void ClearDirtyFlag(int bit);
    int IsDirtyFlagSet(int bit) const;

    // Hit points.
    void SetCurrentHitPoints(int32_t value);
    // 0 unhurt ... 4 badly hurt, 5 at or below 0 (also for a maximum <= 0).
    int GetDamageLevel();

    CQVSArea* GetArea();
    // The area object (null: none).
    void SetArea(CGameObject* area);
    void SetAreaId(uint64_t id) { m_oidArea = id; }
    uint64_t GetAreaId() const { return m_oidArea; }

    CQVCObject* GetClientObject();
    void AttachmentFromClientObject(CQVCObject* twin) { m_pClientObject = twin; }
    void DetachFromClientObject() { m_pClientObject = nullptr; }

    void SetFadeOutTime(int32_t ms);
    void SetDeleteNoFade(int32_t flag);
    void SetKeepCorpse(int32_t flag);
    void SetLastHostileActor(uint64_t id, int force);
    // A power cast at the object: a harmful one makes its caster the last
    // hostile actor, and a creature caster is handed to onHostileCast.
    void AnswerSpellCastAt(uint64_t casterId, int harmful, void (*onHostileCast)(CQVSObject* creature));

    int SaveObjectState(CResGFF* gff, CResStruct* s);
    int LoadObjectState(CResGFF* gff, CResStruct* s);
    void ClearMatchedExpressionStrings();
    // Parses the text into the pattern of that id, appended when new; the
    // parse result.
    int SetListenExpression(const CQelString& text, int32_t id);
    int SaveListenData(CResGFF* gff, CResStruct* s);
    int LoadListenData(CResGFF* gff, CResStruct* s);
    // A line spoken within range of this object: each object that listens
    // nearby and whose pattern matches gets script event 7.
    void BroadcastDialog(const CQelString& text, float range, int flag);
    // The number of the first listen pattern the text matches; -1.
    int TestListenExpression(const CQelString& text);
    void AddMatchedExpressionString(const CQelString& text);
    // The nearest object of the area with the tag (any case) within
    // maxDistance (0: any distance); the invalid id.
    uint64_t GetNearestObjectByName(const CQelString& tag, float maxDistance);

    // Conversations owned by this object (CQVSObjectDialog.cpp).
    int StartDialog(uint64_t other, const CQelString& conversation, int privateFlag);
    int SendDialogEntry(uint32_t entry);
    int SendDialogReplies();
    // Called each frame for the conversation's owner; 0 for any other object.
    int UpdateDialog();
    int StopDialog();
    int RemoveObjectFromDialog(uint64_t id);
    void SetDialogOwner(uint64_t id) { m_oidDialogOwner = id; }
    void SetDialogDelay(float seconds);
    // Ends the current line's delay ms milliseconds after the world time
    // (day, time); the line's start stays.
    void SetDialogDelayEnd(uint32_t day, uint32_t time, uint32_t ms);
    int IsDialogDelay();
    void StopSoundPlayingInDialog();
    int RunDialogOneLiner(const CQelString& conversation, uint64_t target);

    static int AnimationStationary(int32_t animation);
    static int AnimationWalking(int32_t animation);
    void TimeStampCameraAnimation();
    void DeleteDialog();
    // A player's choice of reply link for the entry; leave set: the player
    // leaves. 0 when this object runs no conversation.
    virtual int ReplyDialog(uint32_t playerId, uint32_t reply, int leave, uint32_t entry, int skipDelay);

    // Action queue.
    // Each value points at the value (for type 5 it is the script situation,
    // whose ownership passes to the node); the first type 0 ends the list.
    void AddAction(uint32_t actionId, uint16_t groupId, const uint32_t* types, void* const* values,
                   int count);
    void AddActionToFront(uint32_t actionId, uint16_t groupId, const uint32_t* types, void* const* values,
                          int count);
    void AddActionNodeParameter(CQVSObjectActionNode* node, int index, uint32_t type, void* value);
    void RunActions(uint32_t day, uint32_t time, uint64_t updateStart);
    void ClearAllActions(int clearCombat);
    void DeleteCurrentAIAction();
    uint32_t GetActionByGroupId(uint16_t groupId, CQVSObjectActionNode** outNode);
    CQelLinkedListNode* GetPositionByGroupIndex(int n);
    CQVSObjectActionNode* GetNodeById(uint16_t actionId);
    int GetNumActionGroups();
    void RemoveGroup(uint16_t groupId);
    void SetGroupInterruptable(uint16_t groupId, int value);
    static int GetAcceptableAction(uint32_t actionId);
    static uint16_t GetAQActionIDByID(uint32_t actionId, int flag);
    int SaveActionQueue(CResGFF* gff, CResStruct* s);
    int LoadActionQueue(CResGFF* gff, CResStruct* s);

    // Effects.
    void ApplyEffect(CGameEffect* effect, int loading, int fromScript);
    void RemoveEffect(CGameEffect* effect);
    int RemoveEffectById(uint64_t id);
    // A remove-effect event: removes every effect with the id of the effect
    // record the event carries (the queue frees the record).
    void RemoveEffectOfEvent(const void* eventData);
    void RemoveEffectByType(int32_t powerId, uint16_t type, int32_t firstInteger);
    void RemoveEffectByCreator(uint64_t creatorId);
    void RemoveSomeEffectsOfDurationType(uint16_t durationType);
    void ClearAllEffects(int keepOwn);
    void RemoveEffectTarget(uint64_t carrierId);
    void UpdateEffectList(uint32_t day, uint32_t time);
    int HasSpellEffectApplied(int32_t powerId);
    int GetHasFeatEffectApplied(uint16_t feat);
    int SaveEffectList(CResGFF* gff, CResStruct* s);
    int LoadEffectList(CResGFF* gff, CResStruct* s);
    void AddLoopingVisualEffect(uint16_t visualId, uint64_t targetId, uint8_t bodyPart);
    void RemoveLoopingVisualEffect(uint16_t visualId);

    // Damage.
    void SetDamageImmunity(uint16_t damageFlags, int32_t percent);
    int32_t GetLastDamageAmountByFlags(uint16_t flag);
    int DoSpellImmunity(CQVSObject* caster);
    int DoSpellLevelAbsorption(CQVSObject* caster);

    CQelLocString m_sName;
    uint16_t m_nNextGroupActionId;
    uint16_t m_nCurrentGroupActionId;
    CQelString m_sTag;
    CResRef m_cPortrait;
    uint16_t m_nPortraitId;
    CQVSDialog* m_pDialog;  // owned
    uint64_t m_oidDialogPartner;
    int32_t m_bDialogPaused;
    int32_t m_nDialogCounter;
    int32_t m_nDialogAnimationCounter;
    // Conversation state: the owner of the conversation this object takes
    // part in (its own id while it owns one), the world times the current
    // line lasts between, the step waiting for its delay (pending entry
    // 0xFFFFFFFF: the replies), the line's wait flags, and the end.
    uint64_t m_oidDialogOwner = INVALID_OBJECT_ID;
    uint32_t m_nDialogDelayStartDay = 0;
    uint32_t m_nDialogDelayStartTime = 0;
    uint32_t m_nDialogDelayEndDay = 0;
    uint32_t m_nDialogDelayEndTime = 0;
    int32_t m_bDialogPending = 0;
    uint32_t m_nDialogPendingEntry = 0;
    uint32_t m_nDialogWaitFlags = 0;
    int32_t m_bDialogSoundStopped = 0;
    int32_t m_bDialogDeletePending = 0;
    // Nesting of conversation steps: a step asked for inside another waits
    // for the next frame, so automatic conversations cannot recurse.
    int32_t m_nDialogStepDepth = 0;
    uint32_t m_nCameraTimeStamp;  // ms
    int32_t m_nAILevel;           // -1 when in no AI list
    uint8_t m_nSavedAILevel;
    uint16_t m_nCurrentAction;   // 0xFFFF between actions
    uint64_t m_oidAttackTarget;  // only while a physical-attacks action runs
    uint64_t m_oidArea;
    Vector m_vPosition;
    Vector m_vOrientation;
    uint32_t m_nLastActionDay;
    uint32_t m_nLastActionTime;
    uint32_t m_nActionStartDay;
    uint32_t m_nActionStartTime;
    uint32_t m_nCreationDay;
    uint32_t m_nCreationTime;
    int32_t m_nAnimation;
    float m_fAnimationSpeed;
    float m_fWalkSpeedFactor;
    int32_t m_nCurrentHitPoints;  // low 16 bits meaningful
    int32_t m_nBaseHitPoints;     // maximum; low 16 bits meaningful
    int32_t m_nTemporaryHitPoints;
    int32_t m_bCommandable;
    int32_t m_bDestroyable;
    int32_t m_bRaiseable;
    int32_t m_bDeadSelectable;
    int32_t m_bPlotObject;
    // Owned nodes, head first.
    CQelLinkedList<CQVSObjectActionNode> m_lQueuedActions;
    CQVSScriptVarTable m_ScriptVars;
    CQVVarTable m_LocalVars;
    // Owned, sorted by effect type; equal types in order of application.
    CQelArrayList<CGameEffect*> m_appliedEffects;
    CQelArrayList<CLoopingVisualEffect*> m_lstLoopingVisualEffects;  // owned
    // Objects that carry effects of subtype kind 8 this object created.
    CQelArrayList<uint64_t> m_lstEffectTargets;
    int32_t m_bLinkMarker;
    // Where GetNextEffect goes on: one past the effect last handed to a
    // script; 0 to start again. Not saved.
    uint16_t m_nEffectCursor;
    uint64_t m_oidLastKiller;
    uint64_t m_oidLastHostileActor;
    uint64_t m_oidLastAttacker;
    uint64_t m_oidLastDamager;
    uint64_t m_oidLastDisturber;
    int32_t m_nLastDamageAmountByType[NUM_DAMAGE_TYPES];
    uint16_t m_nLastAttackType;
    uint8_t m_nLastAttackMode;
    uint64_t m_oidLastWeaponUsed;
    uint64_t m_oidLastDisturbedItem;
    int32_t m_nLastDisturbType;
    uint64_t m_oidLastSpeaker;
    CQelArrayList<CQVSExpression*> m_lstListenExpressions;  // owned
    int32_t m_bListening;
    CQelArrayList<CQelString*> m_lstMatchedStrings;  // owned
    int8_t m_nDamageImmunity[NUM_DAMAGE_TYPES];      // percent
    Vector m_vLastSpellTarget;
    uint64_t m_oidLastSpellTarget;
    int32_t m_nLastSpellId;  // -1 none
    int32_t m_nLastSpellProjectileTime;
    int32_t m_bSpellImpactDone;
    uint8_t m_nLastSpellClass;
    uint8_t m_nMetaMagicType;
    CQVSObjectActionNode* m_pCurrentActionNode;
    int32_t m_bSkipOnLoadMarker;
    uint32_t m_nDirtyFlags;  // bit 0 animation, 1 position, 2 orientation
    int32_t m_bNotBlastable;
    int32_t m_bMin1HP;
    int32_t m_bDeleteNoFade;
    int32_t m_bKeepCorpse;
    int32_t m_nFadeOutTime;
    int32_t m_bPartyInteract;
    int32_t m_bReorienting;
    int32_t m_bHologram;
    uint8_t m_nMultiplierSet;
    uint8_t m_nPCLevelAtSpawn;
    int32_t m_bWillNotRender;
    int32_t m_bConfused;
    // Set while a faction-modifier effect holds the object in another faction.
    int32_t m_bFactionModified = 0;
    int32_t m_bForceAlwaysUpdate;
    // Set by the object update pass when the player's creature can see this object.
    int32_t m_bVisibleToPlayer;
    CQVCObject* m_pClientObject;  // not owned

protected:
    static void WorldTime(uint64_t id, uint32_t* day, uint32_t* time);
    // Milliseconds part of (day, time) − (sinceDay, sinceTime) on the
    // object's active timer; 0 without one.
    static uint32_t MsSince(uint64_t id, uint32_t day, uint32_t time, uint32_t sinceDay, uint32_t sinceTime);
    // The start of an object's update: the high-resolution time it starts at,
    // with the world time on the object's timer written.
    uint64_t BeginUpdate(uint32_t* day, uint32_t* time);
    // The player's level at spawn from the global number G_PC_LEVEL, read
    // while it is still 0 and the global exists.
    void ReadPCLevelAtSpawn(int (*getGlobalNumber)(const char* name, int32_t* out));
    CGameObject* LookUp(uint64_t id);
    CQVSObject* LookUpServerObject(uint64_t id);
    // A door's or placeable's hardness: a permanent resistance of that amount
    // against every damage type, applied with the on-load marker skipped.
    void ApplyHardness(int32_t hardness);

private:
    CQVSObjectActionNode* MakeNode(uint32_t actionId, uint16_t groupId, const uint32_t* types,
                                   void* const* values, int count);
    int DispatchAction(CQVSObjectActionNode* node);
    int RunOneAction(CQVSObjectActionNode* node, uint32_t day, uint32_t time);
    void ApplyQueueLimits();
    void ApplyEffectListLimits();
    int AskEffectRemoved(CGameEffect* effect);
    void TakeEffectOut(int index, int creatorFirst);
    int UpdateOneEffect(int index, uint32_t day, uint32_t time);
    void SendDamageFeedback(CQVSObject* attacker, int type, Feedback& data, int feedbackToAttack);
    int32_t ApplyResistanceFeats(CQVSObject* attacker, int32_t damage, uint8_t typeByte, int recordFeats);
    int FirstEffectOfType(int type);
    // The effect's place in the list; -1 when it is not there.
    int IndexOfEffect(const CGameEffect* effect) const;

    static ActionHandler s_pfnActionHandlers[MAX_ACTION_TYPE + 1];
    static ActionHandler s_pfnPlaceableCastSpell;
    static ServerCalls s_cServerCalls;
    static CreatureCalls s_cCreatureCalls;
};
