#pragma once
#include <cstdint>
#include <vector>

#include "CQVPlaceableSurfaceMesh.h"
#include "CQVSObject.h"
#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CQVSTrigger;
class CWalkHitInfo;
class CResGFF;
class CScriptEvent;
class CQVSSpellScriptData;
struct CResStruct;

// A placed object (object type 9): containers, consoles, furniture, corpses
// and body bags. It has an appearance row of the placeables table, an
// inventory of items it owns (kept as item ids), an open state, a lock and an
// optional trap with difficulty-scaled DCs, a light, a walkmesh and
// seventeen scripts. Events reach it through the AI master's timed event
// queue. Game thread only.
class CQVSPlaceable : public CQVSObject {
public:
    enum ScriptSlot {
        SCRIPT_ON_CLOSED,
        SCRIPT_ON_DAMAGED,
        SCRIPT_ON_DEATH,
        SCRIPT_ON_DISARM,
        SCRIPT_ON_HEARTBEAT,
        SCRIPT_ON_INV_DISTURBED,
        SCRIPT_ON_LOCK,
        SCRIPT_ON_MELEE_ATTACKED,
        SCRIPT_ON_OPEN,
        SCRIPT_ON_SPELL_CAST_AT,
        SCRIPT_ON_TRAP_TRIGGERED,
        SCRIPT_ON_UNLOCK,
        SCRIPT_ON_USED,
        SCRIPT_ON_USER_DEFINED,
        SCRIPT_ON_DIALOG,
        SCRIPT_ON_END_DIALOGUE,
        SCRIPT_ON_FAIL_TO_OPEN,
        NUM_SCRIPTS
    };
    static constexpr int32_t ANIMATION_DEFAULT = 10000;
    static constexpr int32_t ANIMATION_DEAD = 10072;
    static constexpr int32_t ANIMATION_STATE4 = 10073;
    static constexpr int32_t ANIMATION_STATE5 = 10074;
    static constexpr int32_t ANIMATION_OPEN = 10075;
    static constexpr int32_t ANIMATION_CLOSED = 10076;
    // Item type of the base items whose text is shown when first taken.
    static constexpr int32_t ITEM_TYPE_DATAPAD = 24;
    static constexpr int ITEM_SHOWN_BOOLEAN = 94;

    // What a placeable reaches outside the object base: the options, the
    // script machine, script-event parameters, global numbers, the module's
    // tag table, players and their container screen, items, the area and the
    // in-game GUI. The owners install them; a null call acts as absent
    // (difficulty 1, no script runs, parameters read 0, events carry their
    // type only, no player, no item loads, nothing shown, reputation 50, no
    // immunity, rank 0, no static box).
    struct Calls {
        int (*GetDifficulty)();
        void (*RunScript)(const CQelString& name, uint64_t callerId);
        // Takes the deferred script situation over.
        void (*RunScriptSituation)(void* situation, uint64_t callerId);
        int32_t (*GetEventInteger)(CScriptEvent* event, int index);
        uint64_t (*GetEventObject)(CScriptEvent* event, int index);
        CQelString (*GetEventString)(CScriptEvent* event, int index);
        // The server's last conversation text, with its action-conversation
        // flag set and its ignore-start-range flag.
        void (*SetServerConversation)(const CQelString& text, int ignoreStartRange);
        CScriptEvent* (*MakeScriptEvent)(uint16_t type, uint64_t object0, const int32_t* ints, int count);
        int (*GetGlobalNumber)(const char* name, int32_t* out);
        void (*AddObjectToLookupTable)(const CQelString& tag, uint64_t id);
        void (*RemoveObjectFromLookupTable)(const CQelString& tag, uint64_t id);
        // 1 when a player controls the creature.
        int (*IsPlayerCreature)(uint64_t id);
        void (*SendContainerOpen)(uint64_t creatureId, uint64_t placeableId, int hasItems);
        // The creatures of the players whose open container is the placeable.
        int (*GetContainerViewers)(uint64_t placeableId, uint64_t* out, int max);
        // An item made with the id (the invalid id asks for a fresh one) from
        // the struct, or from the template named in it; the item's id, or the
        // invalid id when it failed (the failed item is gone).
        uint64_t (*LoadItem)(CResGFF* gff, CResStruct* s, uint64_t id, int useTemplate);
        int (*SaveItem)(uint64_t itemId, CResGFF* gff, CResStruct* s);
        void (*DestroyItem)(uint64_t itemId);
        void (*SetItemPossessor)(uint64_t itemId, uint64_t possessorId);
        // The invalid id for an item nobody holds.
        uint64_t (*GetItemPossessor)(uint64_t itemId);
        // Puts the item into the creature's item repository.
        void (*GiveItemToCreature)(uint64_t itemId, uint64_t creatureId);
        // Takes the item out of the holder it leaves: a creature (passing
        // flag on), a container item or a placeable; with the invalid id,
        // out of the area it lies in.
        void (*ReleaseItem)(uint64_t itemId, uint64_t fromId, int flag);
        // The base item's "ItemType" of the item.
        int32_t (*GetItemType)(uint64_t itemId);
        int (*GetItemLocalBoolean)(uint64_t itemId, int index);
        void (*SetItemLocalBoolean)(uint64_t itemId, int index, int value);
        CQelString (*GetItemDescription)(uint64_t itemId);
        // A modal message box with the text shown as given.
        void (*ShowMessageBox)(const CQelString& text);
        void (*AutoPause)(int reason);
        int (*GetDemolitionsRank)(CQVSObject* creature);
        // A creature that cast a harmful power at the placeable: its party
        // hears of the fight and it comes out of hiding.
        void (*OnHostileCast)(CQVSObject* creature);
        // Appends the items a creature gives up (equipment slots first, then
        // what it carries), its gold made into a credits item last; returns
        // the number of items appended, the credits item not counted.
        int (*CollectCreatureItems)(CQVSObject* creature, int droppableOnly, std::vector<uint64_t>* out);
        int (*GetItemDroppable)(uint64_t itemId);
        // Leaves a body bag with what the placeable still holds.
        void (*SpawnBodyBag)(CQVSObject* self);
        // 1 when the power table has the power.
        int (*PowerExists)(int32_t powerId);
        // Casts and applies the power at once, or sends a safe projectile
        // from the placeable to the target (or the location).
        void (*SpellCastAndImpact)(CQVSObject* self, int32_t powerId, const Vector& location,
                                   uint64_t targetId);
        void (*BroadcastSafeProjectile)(CQVSObject* self, int32_t powerId, const Vector& location,
                                        uint64_t targetId);
        int (*GetReputation)(CQVSObject* object, uint64_t towardId);
        int (*GetEffectImmunity)(CQVSObject* creature, int immunityType);
        int (*AreaAddObject)(CQVSArea* area, uint64_t id, int fireEnterEvent);
        int (*AreaRemoveObject)(CQVSArea* area, uint64_t id);
        // The area's static boxes, kept under the placeable's id: the box's
        // index, and its removal.
        int (*AreaAddStaticBoundingBox)(CQVSArea* area, uint64_t id, const Vector& min, const Vector& max);
        void (*AreaRemoveStaticBoundingBox)(CQVSArea* area, uint64_t id);
        void (*AreaRemoveTrapObject)(CQVSArea* area, uint64_t id);
    };
    static void SetCalls(const Calls& calls) { s_cCalls = calls; }
    static const Calls& GetCalls() { return s_cCalls; }

    // The invalid id asks for a fresh one, and such a placeable counts as
    // created at run time.
    explicit CQVSPlaceable(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSPlaceable() override;

    CQVSPlaceable* AsQVSPlaceable() override { return this; }
    void AIUpdate() override;
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    CResRef GetDialogResref() override { return m_cConversation; }
    CQelLocString GetFirstName() override { return m_sLocName; }
    // The client twin when it is a placeable; null without one.
    CQVCPlaceable* GetClientPlaceable();
    int GetDead() override;
    void DoDamage(int32_t amount) override;
    uint32_t GetEffectSpellId() override { return m_nEffectSpellId; }
    void SetEffectSpellId(uint32_t id) override { m_nEffectSpellId = id; }

    int LoadFromTemplate(const CResRef& resref, int useTemplate);
    int LoadPlaceable(CResGFF* gff, CResStruct* s, int useTemplate);
    int SavePlaceable(CResGFF* gff, CResStruct* s);

    void AddToArea(CQVSArea* area, const Vector& position, int fromSavedGame);
    void RemoveFromArea();

    void OpenInventory(uint64_t openerId, int playAnimation);
    void CloseInventory(uint64_t creatureId, int takeAll);
    void ClosePlaceableForAllPlayers();
    // 0 when the item's holder is not fromId, unless both are party creatures.
    int AcquireItem(uint64_t itemId, uint64_t fromId, int flag);
    int RemoveItem(uint64_t itemId);
    int GetItemCount(int droppableOnly);

    // Takes every item (droppable ones only when asked) of a placeable, or of
    // a creature through the creature's own collection; the number taken.
    int AcquireItemsFromObject(uint64_t objectId, int droppableOnly);

    int LoadBodyBag(uint16_t appearanceRow);
    int GetBodyBagAppearance();
    Vector GetNearestActionPoint(const Vector& position);
    int NoNonWalkPolys(const Vector& from, const Vector& to, float lowestZ, float highestZ, float radius,
                       CWalkHitInfo* hit);
    void OnEndDialog(uint64_t speakerId);
    void HearLine(uint64_t callerId, CScriptEvent* event);
    // Queues the power action (type 15) in a new interruptable group; 0 when
    // a target is named that is not in the placeable's area.
    int AddCastSpellActions(uint32_t powerId, int32_t auxiliary, const Vector& location, uint64_t targetId,
                            int projectile, uint8_t extra);

    // The handler of action 15 for placeables (install it with
    // CQVSObject::SetPlaceableCastSpellHandler).
    static int AIActionCastSpell(CQVSObject* object, CQVSObjectActionNode* node);
    // Fills the body-bag entries of the cast services that placeables answer
    // (loading a bag, moving items into it, its fields, a placeable's item
    // count, bag appearance and row); entries already set are kept.
    static void InstallCastServices();

    void SetLightIsOn(int on);
    int GetLightIsOn();
    uint8_t GetOpenLockDC();
    uint8_t GetDisarmDC();
    uint8_t GetDetectDC();

    using CQVSObject::SetOrientation;
    void SetOrientation(const Quaternion& q);

    void RunPlaceableScript(int slot);
    void PostEvent(uint32_t delayMs, uint64_t callerId, uint32_t kind, void* data);

    CQelLocString m_sLocName;
    uint32_t m_nAppearance;
    CQelLocString m_sDescription;
    int32_t m_nFactionId;
    CResRef m_cConversation;
    int32_t m_bGroundPile;
    uint8_t m_nHardness;
    float m_fBearing;
    int32_t m_bLocked;
    CQelString m_sKeyName;
    int32_t m_bKeyRequired;
    int32_t m_bAutoRemoveKey;
    uint8_t m_nOpenLockDC;
    uint8_t m_nCloseLockDC;
    uint8_t m_nOpenLockDiff;
    int8_t m_nOpenLockDiffMod;
    int32_t m_nOwnerDemolitionsSkill;
    uint8_t m_bUseTweakColor;
    uint32_t m_nTweakColor;
    uint8_t m_nTrapDetectDC;
    uint8_t m_nDisarmDC;
    int32_t m_bTrapFlag;
    int32_t m_bTrapDisarmable;
    int32_t m_bTrapDetectable;
    int32_t m_bTrapOneShot;
    int32_t m_bTrapRevealed;
    uint8_t m_nTrapType;
    CQelString m_sScripts[NUM_SCRIPTS];
    uint8_t m_nFortSave;
    uint8_t m_nWillSave;
    uint8_t m_nReflexSave;
    CQelArrayList<uint64_t> m_lTrapDetectedBy;
    int32_t m_bHasInventory;
    int32_t m_bUseable;
    int32_t m_bInUse = 0;  // a creature's use action runs on it
    int32_t m_bLockable;
    int32_t m_bDieWhenEmpty;
    int32_t m_bOpen;
    int32_t m_bPreciseUse;
    int32_t m_bHostile;
    int32_t m_nStaticBoundingBoxIndex;
    uint32_t m_nLastHeartbeatDay;
    uint32_t m_nLastHeartbeatTime;
    uint64_t m_oidLastOpener;
    uint64_t m_oidLastCloser;
    uint64_t m_oidLastUser;
    uint64_t m_oidLastTrapUser;
    uint64_t m_oidLastDisarmer;
    uint64_t m_oidLastLocker;
    uint64_t m_oidLastUnlocker;
    // Ids of the items held, in order; the placeable owns them.
    CQelArrayList<uint64_t> m_lItems;
    CResRef m_cTemplateResRef;
    int32_t m_bLightIsOn;
    int32_t m_bLightStateChanged;
    uint32_t m_nLightColor;
    uint8_t m_nBodyBag;
    int32_t m_bStatic;
    int32_t m_bCreatedAtRunTime;
    CQVPlaceableSurfaceMesh m_cWalkMesh;
    Quaternion m_qOrientation;
    int32_t m_bIsBodyBag;
    int32_t m_bIsBodyBagVisible;
    uint64_t m_oidCorpse;
    int32_t m_bIsCorpse;
    int32_t m_bShownOpen;
    CQVSTrigger* m_pTrapTrigger;  // owned once set
    uint32_t m_nEffectSpellId;
    int32_t m_nUserDefinedEvent;
    // From the last spoken line the placeable heard (script event 7): the
    // number of the listen pattern it matched and the event's integer 2.
    int32_t m_nListenPatternNumber;
    int32_t m_nDialogInteger;
    // The last power cast at the placeable (script event 2): its caster, the
    // power and whether it was harmful.
    uint64_t m_oidLastSpellCaster;
    int32_t m_nLastSpellCastAt;
    int32_t m_bLastSpellHarmful;

private:
    void ReadFields(CResGFF* gff, CResStruct* s);
    void ReadScriptsAndAnimation(CResGFF* gff, CResStruct* s);
    void ReadItems(CResGFF* gff, CResStruct* s, int useTemplate);
    void PostProcess();
    void HandleScriptEvent(uint64_t callerId, CScriptEvent* event, uint32_t day, uint32_t time);
    void HandleTrap(uint64_t callerId, CScriptEvent* event);
    void HandleSpellCastAt(CScriptEvent* event);
    void HandleSpellImpact(uint64_t callerId, const CQVSSpellScriptData* data);
    void DropTrapTrigger();
    void Destroy();
    void TakeItem(uint64_t itemId, uint64_t creatureId);

    static Calls s_cCalls;
};
