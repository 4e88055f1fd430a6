// How a creature reacts to the timed events the AI master delivers.
#include <memory>
#include <variant>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVCCMessageData.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSForcedAction.h"
#include "CQVSObjectCast.h"
#include "CQVSPlaceable.h"
#include "CQVSSpellScriptData.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"

using namespace CreatureConstants;

// Takes the timed events delivered to a creature, turns each one's raw data pointer into a typed,
// owned payload and acts on the creature. EventHandler is the entry: it builds the payload, stops
// if the creature is already due for deletion, then switches on the event kind and passes larger
// jobs to the Handle methods. Those record what happened in the m_oidLast and m_nLast fields
// before running the creature's script, so the script can ask about the event. Data that no
// handler takes over is freed when the payload goes out of scope. Destruction is the special case,
// since the creature may be gone when HandleDestroy returns.
CQVSCreatureClientCalls g_cCreatureClientCalls;

namespace {

const uint16_t kEffectLinkType = 40;

// Frees what an event still holds by the kind's own rule.
struct EventDataDeleter {
    // The kind travels with the pointer because DeleteEventData picks the way to free from it; the
    // pointer's type alone would not tell, least of all for Owned<void>.
    uint32_t kind;
    template <typename T>
    void operator()(T* data) const {
        CServerAIMaster::DeleteEventData(kind, data);
    }
};

template <typename T>
using Owned = std::unique_ptr<T, EventDataDeleter>;

// The data of one event, typed by its kind: nothing, a number carried in
// the pointer, or one owned record. Whatever a handler does not take is
// freed when the payload goes.
using EventPayload = std::variant<std::monostate, uint32_t, Owned<void>, Owned<CGameEffect>,
                                  Owned<CQVSSpellScriptData>, Owned<CScriptEvent>, Owned<CQVSCombatAttackData>,
                                  Owned<CQVSForcedAction>, Owned<CQVCCMessageData>>;

// Sorts the raw pointer in two passes: forms that carry no allocation first, owned records second.
// The static_casts rest wholly on GetDataForm, so a kind posted with a record of another type
// would be misread here.
EventPayload TypePayload(uint32_t kind, void* data) {
    const EventDataDeleter deleter{kind};
    switch (CServerAIEventNode::GetDataForm(kind)) {
        // Numbers must be handled before the null check below: the number 0 can travel as a null
        // pointer, and it has to come out as the value 0, not as an empty payload.
        case CServerAIEventNode::DATA_NUMBER_BYTE:
        case CServerAIEventNode::DATA_NUMBER_INT:
        case CServerAIEventNode::DATA_NUMBER_DWORD:
            return CServerAIEventNode::DataToNumber(data);
        case CServerAIEventNode::DATA_NONE:
            return std::monostate{};
        default:
            break;
    }
    // A record kind posted without data becomes the empty state, so Get returns null and the
    // handlers skip their work.
    if (data == nullptr) {
        return std::monostate{};
    }
    switch (CServerAIEventNode::GetDataForm(kind)) {
        case CServerAIEventNode::DATA_GAME_EFFECT:
            return Owned<CGameEffect>(static_cast<CGameEffect*>(data), deleter);
        case CServerAIEventNode::DATA_SPELL_SCRIPT:
            return Owned<CQVSSpellScriptData>(static_cast<CQVSSpellScriptData*>(data), deleter);
        case CServerAIEventNode::DATA_SCRIPT_EVENT:
            return Owned<CScriptEvent>(static_cast<CScriptEvent*>(data), deleter);
        case CServerAIEventNode::DATA_COMBAT_ATTACK:
            return Owned<CQVSCombatAttackData>(static_cast<CQVSCombatAttackData*>(data), deleter);
        case CServerAIEventNode::DATA_FORCED_ACTION:
            return Owned<CQVSForcedAction>(static_cast<CQVSForcedAction*>(data), deleter);
        case CServerAIEventNode::DATA_FEEDBACK:
            return Owned<CQVCCMessageData>(static_cast<CQVCCMessageData*>(data), deleter);
        default:
            // Script situations and body bags: freed by their own rule.
            return Owned<void>(data, deleter);
    }
}

// Lends the record without giving up ownership. The result is null when the payload holds another
// alternative, so a case that asks for the wrong type does nothing instead of misreading memory.
template <typename T>
T* Get(EventPayload& payload) {
    Owned<T>* owned = std::get_if<Owned<T>>(&payload);
    return owned != nullptr ? owned->get() : nullptr;
}

// Falls back to 0 when the payload holds no number, so a caller can't tell a missing number from a
// real 0.
uint32_t Number(const EventPayload& payload) {
    const uint32_t* value = std::get_if<uint32_t>(&payload);
    return value != nullptr ? *value : 0;
}

// Gives null for three cases alike: no server, an id that finds no object, and an object that
// isn't a creature. Callers test the result once.
CQVSCreature* CreatureFromId(CQVSObject* self, uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    (void)self;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The client twin's form of a server id.
uint64_t ClientIdOf(uint64_t serverId) {
    // Sets bit 31, so server id 0x00000005 becomes 0x80000005. The invalid id passes through
    // unchanged and still compares as invalid on the client side.
    return serverId == CGameObject::INVALID_OBJECT_ID ? serverId : (serverId | 0x80000000ULL);
}

// Compares by server creature pointer, slot by slot. With no slot count service the count is 0 and
// the answer is 0.
int IsClientPartyMember(const CQVSCreature* creature) {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const int count = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
    for (int slot = 0; slot < count; ++slot) {
        CServerPartySlot entry;
        // The order of the tests matters: entry is read only after GetPartySlot has reported
        // success for that slot.
        if (services.GetPartySlot != nullptr && services.GetPartySlot(slot, &entry) &&
            entry.m_pServerCreature == creature) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

// The creature a summon effect built enters the area at the spot it chose.
void CQVSCreature::PlaceSummonedCreature(CScriptEvent* event) {
    // The event carries the creature in object id 0, the area in object id 1 and the position in
    // floats 0 to 2. It is only read here; the payload in EventHandler still owns it.
    CServerQelAppInternal* server = Server();
    CQVSCreature* summoned = server != nullptr ? server->GetCreatureByGameObjectID(event->GetObjectID(0)) : nullptr;
    CQVSArea* area = server != nullptr ? server->GetAreaByGameObjectID(event->GetObjectID(1)) : nullptr;
    // A creature that already has an area is left where it is, so a second event for the same
    // summon doesn't place it twice.
    if (summoned == nullptr || summoned->m_oidArea != INVALID_OBJECT_ID) {
        return;
    }
    // If the event's area can't be found, the summoner's own area is used with the same
    // coordinates. If that is missing too, the creature stays outside any area.
    if (area == nullptr) {
        area = GetArea();
    }
    if (area != nullptr) {
        summoned->AddToArea(area, event->GetFloat(0), event->GetFloat(1), event->GetFloat(2), 0, 1);
    }
}

// Scripts run with this creature as the object they act on. Callers must set the fields a script
// may query before calling this, because the script runs inside the call.
void CQVSCreature::RunCreatureScript(Script script) {
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(m_sScripts[script], static_cast<uint32_t>(m_idSelf), 1);
    }
}

// Dispatches one event and owns its data from the first line. A case that passes a record on for
// keeps must release it from the payload first, or it would be freed a second time on return.
void CQVSCreature::EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t, uint32_t) {
    // Built before the destroy check on purpose: an event that reaches a creature awaiting
    // deletion is ignored, yet its data is still freed by the early return.
    EventPayload payload = TypePayload(kind, eventData);
    if (m_bDestroyPending) {
        return;
    }
    // Runs ahead of the switch, so a creature whose spawn script hasn't fired gets this pass
    // before its first event is acted on, whatever the kind.
    if (!m_bSpawnScriptFired) {
        SpawnInHeartbeatPerception(0);
    }
    switch (kind) {
        case CServerAIMaster::EVENT_APPLY_EFFECT:
            if (CGameEffect* effect = Get<CGameEffect>(payload)) {
                // The effect passes to ApplyEffect, so the payload must let go of it first.
                // std::get can't throw here, because a non-null result from Get proves which
                // alternative is held.
                std::get<Owned<CGameEffect>>(payload).release();
                if (effect->m_nType == kEffectLinkType) {
                    // The marker is raised only for the length of this call. Left set, it would
                    // also be seen by effects applied later that aren't links.
                    m_bLinkMarker = 1;
                    ApplyEffect(effect, 0, 1);
                    m_bLinkMarker = 0;
                } else {
                    ApplyEffect(effect, 0, 0);
                }
            }
            break;
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            if (CGameEffect* effect = Get<CGameEffect>(payload)) {
                // The event's effect serves only to name the id to remove; it stays in the payload
                // and is freed on return.
                RemoveEffectById(effect->m_nID);
            }
            break;
        case CServerAIMaster::EVENT_REMOVE_FROM_AREA:
            // Zero, which is also what a payload without a number yields, leaves the creature in
            // its area. Other values are handed on as the argument.
            if (Number(payload) != 0) {
                RemoveFromArea(static_cast<int>(Number(payload)));
            }
            break;
        case CServerAIMaster::EVENT_PLAY_ANIMATION:
            if (!GetDead() && !IsDyingPartyMember()) {
                SetAnimation(static_cast<int32_t>(Number(payload)));
            }
            break;
        case CServerAIMaster::EVENT_TIMED_EVENT:
            if (Owned<void>* situation = std::get_if<Owned<void>>(&payload)) {
                if (g_pVirtualMachine != nullptr) {
                    // Release happens only once the virtual machine is known to exist. Without
                    // one, the situation stays in the payload and is freed by its kind's rule.
                    g_pVirtualMachine->RunScriptSituation(situation->release(), static_cast<uint32_t>(m_idSelf),
                                                          1);
                }
            }
            break;
        case CServerAIMaster::EVENT_FEEDBACK_MESSAGE:
            if (CQVCCMessageData* data = Get<CQVCCMessageData>(payload)) {
                // HandleFeedbackEvent takes the message over in its own unique_ptr, so it has to
                // leave the payload before the call.
                std::get<Owned<CQVCCMessageData>>(payload).release();
                HandleFeedbackEvent(callerId, data);
            }
            break;
        case CServerAIMaster::EVENT_ON_MELEE_ATTACKED:
            HandleMeleeAttacked(callerId, Get<CQVSCombatAttackData>(payload));
            break;
        case CServerAIMaster::EVENT_SPELL_IMPACT:
        case CServerAIMaster::EVENT_ITEM_ON_HIT_SPELL_IMPACT:
            if (CQVSSpellScriptData* data = Get<CQVSSpellScriptData>(payload)) {
                HandleSpellImpact(kind, callerId, data);
            }
            break;
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            // The number is read from the raw eventData below, so the payload can be emptied
            // first. After HandleDestroy nothing may touch a member, as the creature may have been
            // deleted; hence the return instead of a break.
            payload = std::monostate{};
            HandleDestroy(CServerAIEventNode::DataToNumber(eventData));
            return;
        case CServerAIMaster::EVENT_FORCED_ACTION:
            if (CQVSForcedAction* forced = Get<CQVSForcedAction>(payload)) {
                // CancelAction runs for every forced action, whatever its id, and the move follows
                // only if it succeeds and the id is 1. The record still belongs to the payload and
                // ends with this event.
                if (CancelAction(0, forced->m_nGroupId) && forced->m_nId == 1) {
                    ForceMoveToPoint(forced);
                }
            }
            break;
        case CServerAIMaster::EVENT_SIGNAL_EVENT:
            if (CScriptEvent* event = Get<CScriptEvent>(payload)) {
                HandleScriptEvent(callerId, event);
            }
            break;
        case CServerAIMaster::EVENT_SUMMON_CREATURE:
            if (CScriptEvent* event = Get<CScriptEvent>(payload)) {
                PlaceSummonedCreature(event);
            }
            break;
        case CServerAIMaster::EVENT_CONTROLLER_RUMBLE:
            // The client hook may be unset, in which case the rumble event is dropped.
            if (g_cCreatureClientCalls.PlayRumblePattern != nullptr) {
                g_cCreatureClientCalls.PlayRumblePattern(static_cast<int>(Number(payload)));
            }
            break;
        default:
            // The safe-projectile broadcast shows a shot that the client's
            // projectile code draws; the attack data is freed with the payload.
            break;
    }
}

// Takes ownership of data and routes it by type: 4 to this creature, 3 to the caller, 1 as a
// saving throw broadcast from both, anything else as feedback to both.
void CQVSCreature::HandleFeedbackEvent(uint64_t callerId, CQVCCMessageData* data) {
    std::unique_ptr<CQVCCMessageData> owned(data);
    CQVSCreature* caller = CreatureFromId(this, callerId);
    switch (data->m_nType) {
        case 4: {
            // The id is read into a local before release, because once the message is handed over
            // it may no longer be valid to read.
            const int feedbackId = data->GetInteger(0);
            SendFeedbackMessage(feedbackId, owned.release());
            break;
        }
        // With no caller creature nothing is sent, and owned frees the message at the end of the
        // function.
        case 3:
            if (caller != nullptr) {
                const int feedbackId = data->GetInteger(0);
                caller->SendFeedbackMessage(feedbackId, owned.release());
            }
            break;
        case 1:
            // Both broadcasts share one message, which isn't released, so it lives through both
            // calls and is freed afterwards.
            BroadcastSavingThrowData(data);
            if (caller != nullptr) {
                caller->BroadcastSavingThrowData(data);
            }
            break;
        default: {
            // Two receivers each need a message of their own. The copy has to be made before the
            // original is handed over, and only when there is a caller to get it.
            std::unique_ptr<CQVCCMessageData> copy;
            if (caller != nullptr) {
                copy = std::make_unique<CQVCCMessageData>();
                data->CopyTo(copy.get());
            }
            const int feedbackId = data->GetInteger(0);
            SendFeedbackMessage(feedbackId, owned.release());
            if (caller != nullptr) {
                caller->SendFeedbackMessage(feedbackId, copy.release());
            }
            break;
        }
    }
}

// Runs on the attacker, called by the victim's HandleMeleeAttacked. It records the weapon used,
// shares the combat state and ends invisibility that combat breaks.
void CQVSCreature::StruckObject(CQVSObject* target, const CQVSCombatAttackData* attack) {
    uint64_t weapon = INVALID_OBJECT_ID;
    // Slot 0 means no weapon slot, so the inventory isn't asked and the weapon stays the invalid
    // id. The same holds when there is no attack data.
    const uint32_t slot = attack != nullptr ? WeaponSlotOf(attack->m_nWeaponAttackType) : 0;
    if (slot != 0 && m_pInventory != nullptr) {
        weapon = m_pInventory->GetItemInSlot(slot);
    }
    BroadcastCombatStateToParty(target);
    RemoveCombatInvisibilityEffects();
    // An item id of 0 is turned into the invalid id, so readers of this field have one value to
    // test for no weapon.
    m_oidLastWeaponUsed = weapon == 0 ? INVALID_OBJECT_ID : weapon;
}

// Updates the victim and, if the caller is a creature, the attacker too. The attack may be null:
// the last type and mode then keep their old values, while the rest still happens.
void CQVSCreature::HandleMeleeAttacked(uint64_t callerId, CQVSCombatAttackData* attack) {
    CQVSCreature* attacker = CreatureFromId(this, callerId);
    if (attack != nullptr) {
        m_nLastAttackType = attack->m_nAttackType;
        m_nLastAttackMode = attack->m_nAttackMode;
    }
    // Stored even when the caller isn't a creature, so a script can still ask for the attacker's
    // id.
    m_oidLastAttacker = callerId;
    SetLastHostileActor(callerId, 0);
    if (attacker != nullptr) {
        attacker->StruckObject(this, attack);
    }
    if (CQVSObject* caller = LookUpServerObject(callerId)) {
        BroadcastCombatStateToParty(caller);
    }
    m_bInitiative = !m_bPartyMember;
    // The dead and dying party members have their fields updated but run no attacked script. Mind
    // trick effects are removed after the script, so it still runs with them in place.
    if (!GetDead() && !IsDyingPartyMember()) {
        RunCreatureScript(SCRIPT_ATTACKED);
        RemoveMindTrickEffects();
    }
}

// Queues the event that HandleMeleeAttacked later receives. The attack is copied to the heap
// because the caller's reference need not outlive the delay; the payload's deleter frees the copy
// on delivery.
void CQVSCreature::PostMeleeAttacked(uint64_t attackerId, uint64_t targetId, const CQVSCombatAttackData& attack,
                                     uint32_t delayMs) {
    CQVSCombatAttackData* copy = new CQVSCombatAttackData();
    // Copied field by field: a field added to the attack data reaches the victim's handler only if
    // it is also copied here.
    copy->m_nAnimationLength = attack.m_nAnimationLength;
    copy->m_nAttackType = attack.m_nAttackType;
    copy->m_nAttackMode = attack.m_nAttackMode;
    copy->m_nWeaponAttackType = attack.m_nWeaponAttackType;
    copy->m_oidReactObject = attack.m_oidReactObject;
    copy->m_lstSubAttacks = attack.m_lstSubAttacks;
    PostAIEvent(delayMs, attackerId, targetId, CServerAIMaster::EVENT_ON_MELEE_ATTACKED, copy);
}

// Sets up the spell's context on the creature, runs the impact script, then clears the part of the
// context that holds only during the script. The last-spell fields keep their values afterwards.
// The payload keeps ownership of data.
void CQVSCreature::HandleSpellImpact(uint32_t kind, uint64_t callerId, CQVSSpellScriptData* data) {
    // An impact is accepted only when the event came from the caster named in the data; otherwise
    // no field is changed.
    if (data->m_oidCaster != callerId) {
        return;
    }
    m_nLastSpellId = data->m_nSpellId;
    m_oidLastSpellTarget = data->m_oidTarget;
    m_vLastSpellTargetPosition = data->m_vTargetPosition;
    m_oidLastSpellItem = data->m_oidItem;
    m_nLastSpellPsiCost = data->m_nFinalPsiCost;
    if (data->m_oidTarget != INVALID_OBJECT_ID) {
        CQVSObject* target = LookUpServerObject(data->m_oidTarget);
        // The target may have moved since the cast, so its present position replaces the stored
        // one. The area must match, since coordinates from another area would point to an
        // unrelated spot.
        if (target != nullptr && target->GetAreaId() == m_oidArea) {
            m_vLastSpellTargetPosition = target->m_vPosition;
        }
    }
    // This and the power id must be set before the script runs, and reset after it, so that later
    // work isn't attributed to this spell.
    SetEffectSpellId(static_cast<uint32_t>(data->m_nSpellId));
    m_nCurrentPowerId = data->m_nSpellId;
    // Item hits mark the power as coming from an item, with caster level 0. That differs from the
    // resting value of -1 restored below.
    if (kind == CServerAIMaster::EVENT_ITEM_ON_HIT_SPELL_IMPACT) {
        m_bItemPower = 1;
        m_nItemCasterLevel = 0;
    }
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(data->m_sScript, static_cast<uint32_t>(m_idSelf), 1);
    }
    SetEffectSpellId(0xFFFFFFFF);
    m_nCurrentPowerId = -1;
    m_bItemPower = 0;
    m_nItemCasterLevel = -1;
}

// Takes the creature out of the world step by step: body bag, corpse and fade, trap detection
// lists, area, encounter, then deletion. Player-controlled, undestroyable and party creatures are
// refused before anything changes.
void CQVSCreature::HandleDestroy(uint32_t value) {
    if (m_bPlayerControlled || !m_bDestroyable || m_bPartyMember) {
        return;
    }
    if (GetDead()) {
        // The bag is spawned while the creature is still in its area. The client twin is then told
        // the bag's id in client form, and only if a bag was really made.
        const uint64_t bag = CQVSObjectCast::SpawnBodyBag(this);
        CQVCCreature* twin = GetClientCreature();
        if (twin != nullptr && bag != INVALID_OBJECT_ID && g_cQVSClientTwinServices.SetCorpse != nullptr) {
            g_cQVSClientTwinServices.SetCorpse(twin, ClientIdOf(bag));
        }
    }
    // Only value 0 picks a fade or a lasting corpse. A fade time found for the appearance is used
    // and the corpse isn't kept; with no table or entry the corpse is kept. Other values leave
    // both settings alone.
    if (value == 0) {
        C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                          ? g_pRules->m_p2DArrays->m_pAppearanceTable
                          : nullptr;
        int fade = 0;
        if (table != nullptr && table->GetINTEntry(m_nAppearance, CQelString("FadeDelayOnDeath"), &fade)) {
            SetFadeOutTime(fade);
            SetKeepCorpse(0);
        } else {
            SetKeepCorpse(1);
        }
    }
    // Must come before RemoveFromArea, while the area can still be reached. Triggers, doors and
    // placeables list who detected their trap, and this creature's id would otherwise stay behind
    // in them.
    if (CQVSArea* area = GetArea()) {
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            CQVSObject* object = LookUpServerObject(area->m_aGameObjects[i]);
            CQelArrayList<uint64_t>* detectedBy = nullptr;
            if (object == nullptr) {
                continue;
            }
            if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
                detectedBy = &trigger->m_lTrapDetectedBy;
            } else if (CQVSDoor* door = object->AsQVSDoor()) {
                detectedBy = &door->m_lTrapDetectedBy;
            } else if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
                detectedBy = &placeable->m_lTrapDetectedBy;
            }
            // Goes backwards so that deleting an entry doesn't shift an unchecked one past the
            // index. An object without such a list starts at -1 and skips the loop.
            for (int j = detectedBy != nullptr ? detectedBy->m_nCount - 1 : -1; j >= 0; --j) {
                if ((*detectedBy)[j] == m_idSelf) {
                    detectedBy->DelIndex(j);
                }
            }
        }
    }
    RemoveFromArea(0);
    CServerQelAppInternal* server = Server();
    CGameObject* encounterObject = server != nullptr ? server->GetGameObject(m_oidEncounter) : nullptr;
    CQVSEncounter* encounter = encounterObject != nullptr ? encounterObject->AsQVSEncounter() : nullptr;
    // The flag makes the encounter's count drop once per creature, however many paths lead to
    // removal.
    if (encounter != nullptr && !m_bRemovedFromEncounter) {
        encounter->RemoveFromActiveCreatureCount(m_pStats != nullptr ? m_pStats->m_fChallengeRating : 0.0f, 0);
        m_bRemovedFromEncounter = 1;
    }
    // The creature is still on the stack of its own event: it leaves the id
    // table and the AI lists now and is deleted when the AI pass ends.
    m_bDestroyPending = 1;
    if (CServerAIMaster* master = AIMaster()) {
        master->DeleteObjectAtEndOfPass(this);
        return;
    }
    // With no AI master there is no later pass to delete the creature, so it goes at once. No
    // member may be used after this line, here or in EventHandler.
    delete this;
}

// Handles events by the number in the script event, whose integer, object and string slots mean
// something different for each type. Unlisted types are ignored. The event is borrowed from the
// payload.
void CQVSCreature::HandleScriptEvent(uint64_t callerId, CScriptEvent* event) {
    switch (event->m_nType) {
        case 1: {
            m_oidLastPerceived = event->GetObjectID(0);
            const int perception = event->GetInteger(0);
            // One flag of the four is set and the rest cleared: value 2 gives seen alone. A value
            // outside 0 to 3 leaves the flags from the previous event, yet the script below can
            // still run.
            if (perception >= 0 && perception <= 3) {
                m_bPerceptionHeard = perception == 0;
                m_bPerceptionInaudible = perception == 1;
                m_bPerceptionSeen = perception == 2;
                m_bPerceptionVanished = perception == 3;
            }
            // Party members run the notice script only if they fill one of the client's party
            // slots; creatures outside the party run it regardless.
            if (!m_bPartyMember || IsClientPartyMember(this)) {
                RunCreatureScript(SCRIPT_ON_NOTICE);
            }
            break;
        }
        case 2: {
            CQVSObject* source = LookUpServerObject(event->GetObjectID(0));
            CQVSCreature* caster = source != nullptr ? source->AsQVSCreature() : nullptr;
            // A spell may arrive from an area of effect instead of a creature. The caster is then
            // the effect's creator, or null if the hook is missing or the creator isn't a
            // creature.
            if (source != nullptr && caster == nullptr &&
                source->m_nObjectType == CGameObject::OBJECT_TYPE_AREA_OF_EFFECT) {
                const CreatureCalls& calls = GetCreatureCalls();
                const uint64_t creator =
                    calls.GetAreaOfEffectCreator != nullptr ? calls.GetAreaOfEffectCreator(source) : INVALID_OBJECT_ID;
                caster = CreatureFromId(this, creator);
            }
            const int harmful = event->GetInteger(1);
            // Spell id, caster and harmful flag are stored before the script runs so that it can
            // read them. Without a caster creature the invalid id is stored, which also clears the
            // previous caster.
            m_oidLastSpellCaster = caster != nullptr ? caster->m_idSelf : INVALID_OBJECT_ID;
            m_nLastSpellCastAtId = event->GetInteger(0);
            m_bLastSpellCastHarmful = harmful;
            if (harmful) {
                SetLastHostileActor(m_oidLastSpellCaster, 0);
            }
            if (!GetDead() && !IsDyingPartyMember()) {
                RunCreatureScript(SCRIPT_SPELL_AT);
            }
            if (caster != nullptr) {
                // Only a harmful spell excites the caster and ends its invisibility. The target
                // enters excited state 1 for harmless spells too, provided a caster was found.
                if (harmful) {
                    caster->BroadcastCombatStateToParty(this);
                    caster->m_bInitiative = !caster->m_bPartyMember;
                    caster->SetExcitedState(2);
                    caster->RemoveCombatInvisibilityEffects();
                }
                BroadcastCombatStateToParty(caster);
                m_bInitiative = !m_bPartyMember;
                SetExcitedState(1);
                if (CServerAIMaster* master = AIMaster()) {
                    // The last argument depends on harm alone: 0 for a harmful spell, 3 for any
                    // other.
                    master->AdjustTargetAndWitnessReputations(m_idSelf, caster->m_idSelf, harmful ? 0 : 3);
                }
            }
            break;
        }
        // String 0 is the spoken text, and the strings after it are the matched parts. The
        // server's conversation fields are filled as well, before the dialogue script runs.
        case 7: {
            m_oidLastSpeaker = callerId;
            m_nLastConversationValue = event->GetInteger(1);
            m_sLastSpokenText = event->GetString(0);
            m_nLastConversationValue2 = event->GetInteger(2);
            if (CServerQelAppInternal* server = Server()) {
                server->m_sLastConversation = m_sLastSpokenText;
                server->m_bActionConversation = 1;
                server->m_bIgnoreConversationStartRange = event->GetInteger(3);
            }
            ClearMatchedExpressionStrings();
            // Integer 0 counts string 0 as well, so a count of 3 adds strings 1 and 2, and a count
            // of 0 or 1 adds none. Earlier matches are cleared first so they don't mix with these.
            for (int i = 1; i < event->GetInteger(0); ++i) {
                m_lstMatchedStrings.Add(new CQelString(event->GetString(i)));
            }
            // A reference, so the fallback is written into the creature's script slot and stays
            // there for later conversations, not just this one.
            CQelString& dialogue = m_sScripts[SCRIPT_DIALOGUE];
            if (dialogue.CStr()[0] == '\0' || dialogue.LowerCase() == CQelString(kDefaultScript)) {
                dialogue = CQelString("k_hen_dialogue01");
            }
            RunCreatureScript(SCRIPT_DIALOGUE);
            break;
        }
        case 11:
            m_nUserDefinedEventNumber = event->GetInteger(0);
            RunCreatureScript(SCRIPT_USER_DEFINE);
            break;
        case 27:
            // The caller is recorded both as disturber and as last hostile actor before the script
            // runs, so either query gives the same id.
            m_oidLastDisturber = callerId;
            SetLastHostileActor(callerId, 0);
            m_nLastDisturbType = event->GetInteger(0);
            m_oidLastDisturbedItem = event->GetObjectID(0);
            RunCreatureScript(SCRIPT_DISTURBED);
            break;
        case 31:
            // A creature under a player's control neither records the blocker nor runs the blocked
            // script.
            if (GetControllingPlayer() == nullptr) {
                m_oidLastBlocker = callerId;
                RunCreatureScript(SCRIPT_ON_BLOCKED);
            }
            break;
        default:
            break;
    }
}
