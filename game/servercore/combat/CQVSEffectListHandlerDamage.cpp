// Handlers of the effects that change a target's life state: damage,
// healing, death and resurrection. All four are instantaneous: each apply
// handler acts and answers DELETE_EFFECT, and none has a remove handler.
// Damage that kills applies a death effect; a destroyed door passes its
// death on to the door it is linked to.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSEncounter.h"
#include "CQVSFaction.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CFactionManager.h"
#include "CScriptEvent.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"

// When nonzero, ReadDamage takes a debug text from the effect and DamagePayload sends it along
// with the numbers.
extern int g_bEnableCombatDebugging;

namespace {

using H = CQVSEffectListHandler;

CQVSObject* EffectListHandlerDamageFindObject(uint64_t id) {
    CGameObject* object = objactions::Find(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// An effect carries its damage in integers 0 to 14, and the last of them, kBaseSlot, is the one
// read as the total.
constexpr int kDamageEntries = 15;
constexpr int kBaseSlot = 14;
constexpr int kElectricalSlot = 7;
constexpr int kDarkPathSlot = 9;
// Bits 0, 1, 2 and 14. One of them set in the damage flags is enough for Filter to apply damage
// reduction.
constexpr int32_t kMaskPhysical = 0x4007;
constexpr int kHealPsiKind = 54;
constexpr uint16_t kTypeWounding = 84;
constexpr int kFeedbackPsiHealed = 228;
constexpr int kFeedbackHealed = 151;
constexpr int kFeedbackDeathImmune = 127;
constexpr int kSubtypeKind8 = 8;
constexpr int kScriptEventDamaged = 4;
constexpr int kScriptEventDeath = 10;
constexpr int32_t kEffectListHandlerDamageAnimationReady = 10000;
constexpr int32_t kEffectListHandlerDamageAnimationCombatReady = 10001;
constexpr int32_t kAnimationFlinch = 10302;
constexpr int32_t kAnimationStagger = 10023;
constexpr int32_t kAnimationDoorHit = 10014;
constexpr int32_t kAnimationDestroyed = 10072;
constexpr int32_t kAnimationPlayerOpens = 10075;
constexpr int32_t kVisualDestroy = 6003;
constexpr uint32_t kDefaultDestroyDelayMs = 3000;
constexpr uint32_t kObjectDestroyDelayMs = 2000;
constexpr uint32_t kPlaceableOpenDelayMs = 1000;
constexpr uint8_t kDoorDestroyed = 3;
constexpr int kVoiceDeath = 16;
constexpr int kAutoPausePartyDeath = 0x4000;
constexpr int kAutoPauseReasonDeath = 9;
// Just below the -10 limit that KillCreature tests, so a killed creature ends at -11 or lower.
constexpr int32_t kHitPointsDead = -11;
constexpr float kPlaceableReach = 3.0f;

CServerQelAppInternal* EffectListHandlerDamageServer() {
    return CQVSCreature::Server();
}

uint64_t PlayerCreatureId() {
    // Without a server this is INVALID_OBJECT_ID, which is also what an effect without a creator
    // may hold. Code that compares a creator with it must rule that value out as well.
    CServerQelAppInternal* server = EffectListHandlerDamageServer();
    return server != nullptr ? server->GetPlayerCreatureId() : CQVSObject::INVALID_OBJECT_ID;
}

void Floaty(uint64_t id, int kind, int32_t value) {
    // Client calls are reached through a table of function pointers whose entries may be null, so
    // each is tested before use.
    if (g_cCreatureClientCalls.AddFloatyText != nullptr) {
        g_cCreatureClientCalls.AddFloatyText(id, kind, value);
    }
}

bool IsClientLastTarget(uint64_t id) {
    return g_cCreatureClientCalls.IsLastTarget != nullptr && g_cCreatureClientCalls.IsLastTarget(id) != 0;
}

CQVSCreature* EffectListHandlerDamageAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

bool EffectListHandlerDamageFallen(CQVSCreature* creature) {
    // A dying party member counts as fallen too, so damage and ordinary healing pass it by just as
    // they do the dead.
    return creature->GetDead() || creature->IsDyingPartyMember();
}

// Removes every temporary effect of the type; the walk starts again after
// each removal (handlers may change the list), and a refused removal is
// passed over.
void RemoveTemporaryOfType(CQVSObject* object, uint16_t type) {
    for (int i = 0; i < object->m_appliedEffects.m_nCount;) {
        CGameEffect* e = object->m_appliedEffects[i];
        if (e->m_nType != type || e->GetDurationType() != CGameEffect::DURATION_TYPE_TEMPORARY) {
            ++i;
            continue;
        }
        const int before = object->m_appliedEffects.m_nCount;
        object->RemoveEffect(e);
        i = object->m_appliedEffects.m_nCount < before ? 0 : i + 1;
    }
}

CGameEffect* NewInstant(uint16_t type, uint64_t creator) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    effect->SetCreator(creator);
    return effect;
}

void PostScriptEvent(uint64_t caller, uint64_t target, int type, int32_t integer0, bool withInteger) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = static_cast<uint16_t>(type);
    // Without the flag, integer 0 of the event is not set at all, which differs from sending a 0.
    if (withInteger) {
        event->SetInteger(0, integer0);
    }
    CQVSObject::PostAIEvent(0, caller, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

void PostDestroy(uint64_t caller, uint64_t target, uint32_t delayMs) {
    CQVSObject::PostAIEvent(delayMs, caller, target, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
}

// The damage of one effect: the fifteen entries, their total and flags.
struct Damage {
    int32_t entries[kDamageEntries];
    int32_t total = 0;
    int32_t pause = 0;
    int32_t flags = 0;
    int32_t combat = 0;
    int32_t noShields = 0;
    int32_t noFeedback = 0;
    CQelString debugText;
};

Damage ReadDamage(CQVSObject* target, CGameEffect* effect) {
    Damage d;
    for (int i = 0; i < kDamageEntries; ++i) {
        d.entries[i] = effect->GetInteger(i);
        // A plot object has its damage zeroed but keeps negative entries, which later steps treat
        // as slots not in use: an entry of 12 becomes 0 while -1 stays -1.
        if (target->m_bPlotObject && d.entries[i] >= 0) {
            d.entries[i] = 0;
        }
    }
    // Taken after the loop, so a plot object's total is already zeroed.
    d.total = d.entries[kBaseSlot];
    d.pause = effect->GetInteger(16);
    d.flags = effect->GetInteger(17);
    d.combat = effect->GetInteger(19);
    d.noShields = effect->GetInteger(20);
    // Integer 21 is read only when the effect holds at least 22 integers; a shorter one counts as
    // wanting feedback.
    d.noFeedback = effect->GetNumIntegers() >= 22 ? effect->GetInteger(21) : 0;
    if (g_bEnableCombatDebugging) {
        d.debugText = effect->GetString(0);
    }
    return d;
}

// Immunity, resistance and, for physical damage, reduction of the object.
int32_t Filter(CQVSObject* target, CQVSObject* attacker, const Damage& d) {
    const uint16_t flags = static_cast<uint16_t>(d.flags);
    // Each stage works on what the one before left over: immunity first, then resistance, then
    // reduction for physical damage. Changing the order would change the result.
    int32_t total = target->DoDamageImmunity(attacker, d.total, flags, 0, 0);
    total = target->DoDamageResistance(attacker, total, flags, 0, 0, 0);
    if ((d.flags & kMaskPhysical) != 0) {
        total = target->DoDamageReduction(attacker, total, 0, 0, 0);
    }
    return total;
}

CQVCCMessageData* DamagePayload(uint64_t first, uint64_t second, const Damage& d) {
    // The caller owns the returned message; the damage handlers hold it in a unique_ptr, as the
    // broadcasts only borrow it.
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, first);
    data->SetObjectID(1, second);
    for (int i = 0; i < kDamageEntries; ++i) {
        data->SetInteger(i, d.entries[i]);
    }
    if (g_bEnableCombatDebugging) {
        data->SetString(0, d.debugText);
    }
    return data;
}

int FactionId(CQVSCreature* creature) {
    // The -1 stands for no faction, so two creatures without stats compare as being of the same
    // one.
    return creature != nullptr && creature->m_pStats != nullptr ? creature->m_pStats->m_nFactionId : -1;
}

bool AttackIsRanged(CQVSCreature* attacker) {
    return attacker != nullptr && attacker->m_pcCombatRound != nullptr &&
           attacker->m_pcCombatRound->GetCurrentAttack()->m_bRangedAttack;
}

bool IsPartyLeader(CQVSCreature* creature) {
    CQVPartyTable* party = CQVSCreature::PartyTable();
    return party != nullptr && party->GetIsLeader(creature->m_idSelf);
}

void DamageCreature(CQVSCreature* target, CGameEffect* effect, Damage& d, int loading) {
    CQVSObject* creator = EffectListHandlerDamageFindObject(effect->m_oidCreator);
    CQVSCreature* attacker = EffectListHandlerDamageAsCreature(creator);
    // Damage marked as combat skips the filter and keeps the total it came with.
    if (!d.combat) {
        d.total = Filter(target, attacker, d);
        for (int32_t& entry : d.entries) {
            if (entry >= 0) {
                // Each entry in use takes the filtered total, not a share of it. With 10 in slots
                // 7 and 14 and a filtered total of 6, both become 6, and a -1 stays as it is.
                entry = d.total;
            }
        }
    }
    target->m_oidLastDamager = effect->m_oidCreator;
    // Damage that shares its id with a poison effect on the target comes from that poison. It must
    // not make the poisoner the last hostile actor again with each dose.
    bool poisonDamage = false;
    if (target->m_bPoisoned) {
        for (int i = 0; i < target->m_appliedEffects.m_nCount && !poisonDamage; ++i) {
            const CGameEffect* e = target->m_appliedEffects[i];
            poisonDamage = e->m_nType == H::EFFECT_POISON && e->m_nID == effect->m_nID;
        }
    }
    if (!poisonDamage) {
        target->SetLastHostileActor(effect->m_oidCreator, 0);
    }
    // Bounded by both sizes, so neither the entries nor the target's array is overrun should one
    // of them change.
    for (int i = 0; i < kDamageEntries && i < CQVSObject::NUM_DAMAGE_TYPES; ++i) {
        target->m_nLastDamageAmountByType[i] = d.entries[i];
    }
    // Shields answer only for combat equal to 1, not for other nonzero values, and need a creature
    // to strike back at. They are resolved before the target loses its hit points.
    if (!d.noShields && d.combat == 1 && attacker != nullptr) {
        target->ResolveDamageShields(attacker);
    }
    if (d.total > 0) {
        target->RemoveMindTrickEffects();
        // The second test keeps damage without a creator from passing as the player's when there
        // is no player id.
        if (effect->m_oidCreator == PlayerCreatureId() && effect->m_oidCreator != CQVSObject::INVALID_OBJECT_ID) {
            Floaty(target->m_idSelf, 0, d.total);
            target->DoDamage(d.total, 1);
        } else {
            target->DoDamage(d.total, 0);
        }
        // Non-combat damage shows its own reaction: a flinch, or a stagger when slot 7 or 9 holds
        // damage. The stagger plays only from the two ready poses, so other animations are not cut
        // short.
        if (!d.combat && !target->IsDebilitated(1)) {
            if (d.entries[kElectricalSlot] <= 0 && d.entries[kDarkPathSlot] <= 0) {
                target->SetAnimation(kAnimationFlinch);
            } else if (target->m_nAnimation == kEffectListHandlerDamageAnimationReady ||
                       target->m_nAnimation == kEffectListHandlerDamageAnimationCombatReady) {
                CQVSCombatRound* round = target->m_pcCombatRound;
                // A round that is already paused keeps its own pause. Otherwise it is paused for
                // the effect's pause time and shortened by the same amount.
                if (round != nullptr && !round->m_bRoundPaused) {
                    round->SetRoundPaused(1, effect->m_oidCreator);
                    round->SetPauseTimer(d.pause, 0);
                    round->DecrementRoundLength(d.pause, 0);
                }
                target->SetAnimation(kAnimationStagger);
            }
        }
    }
    const bool isPC = target->m_pStats != nullptr && target->m_pStats->m_bIsPC;
    // Tested after the hit points were taken, so a blow that fells the creature does not run its
    // damaged script. Player characters, the party leader and creatures with an empty script name
    // are left out too.
    if (!isPC && !EffectListHandlerDamageFallen(target) && !IsPartyLeader(target) &&
        g_pVirtualMachine != nullptr && target->m_sScripts[CQVSCreature::SCRIPT_DAMAGED].CStr()[0] != 0) {
        g_pVirtualMachine->RunScript(target->m_sScripts[CQVSCreature::SCRIPT_DAMAGED],
                                     static_cast<uint32_t>(target->m_idSelf), 1);
    }
    if (!d.noFeedback) {
        if (creator != nullptr) {
            std::unique_ptr<CQVCCMessageData> data(DamagePayload(effect->m_oidCreator, target->m_idSelf, d));
            target->BroadcastDamageDataToParty(data.get(), 0);
            // The attacker's party gets the numbers separately only when its faction differs;
            // otherwise the first broadcast would be repeated to the same group.
            if (attacker != nullptr && FactionId(attacker) != FactionId(target)) {
                attacker->BroadcastDamageDataToParty(data.get(), 0);
            }
        } else {
            // Without a creator the target stands in both id slots, and the broadcast is called
            // with 1 as its second argument.
            std::unique_ptr<CQVCCMessageData> data(DamagePayload(target->m_idSelf, target->m_idSelf, d));
            target->BroadcastDamageDataToParty(data.get(), 1);
        }
    }
    // Comes last, so the script and the damage messages are done before the death effect acts.
    if (EffectListHandlerDamageFallen(target)) {
        CGameEffect* death = NewInstant(H::EFFECT_DEATH, effect->m_oidCreator);
        death->SetInteger(1, 1);
        if (!AttackIsRanged(attacker)) {
            // Integer 0 permits KillCreature to play the destroy visual; a kill by a ranged attack
            // leaves it unset.
            death->SetInteger(0, 1);
        }
        target->ApplyEffect(death, loading, 0);
    }
}

void DamageDoorOrPlaceable(CQVSObject* target, CGameEffect* effect, Damage& d, int loading) {
    CQVSObject* creator = EffectListHandlerDamageFindObject(effect->m_oidCreator);
    CQVSCreature* attacker = EffectListHandlerDamageAsCreature(creator);
    if (!d.combat) {
        d.total = Filter(target, attacker, d);
        if (target->m_nAnimation == 10022 || target->m_nAnimation == 10076) {
            // The current animation number is put into the event before SetAnimation replaces it,
            // so the object goes back to that animation after showing the hit.
            CQVSObject::PostAIEvent(0, target->m_idSelf, target->m_idSelf, CServerAIMaster::EVENT_PLAY_ANIMATION,
                                    CServerAIEventNode::NumberToData(static_cast<uint32_t>(target->m_nAnimation)));
            target->SetAnimation(kAnimationDoorHit);
        }
    }
    if (effect->m_oidCreator == PlayerCreatureId() && effect->m_oidCreator != CQVSObject::INVALID_OBJECT_ID) {
        Floaty(target->m_idSelf, 0, d.total);
    }
    target->DoDamage(d.total);
    // Posted even for a total of 0, so a plot object's script still learns that it was struck.
    PostScriptEvent(target->m_idSelf, target->m_idSelf, kScriptEventDamaged, d.total, true);
    if (attacker != nullptr) {
        attacker->BroadcastCombatStateToParty(target);
        std::unique_ptr<CQVCCMessageData> data(DamagePayload(effect->m_oidCreator, target->m_idSelf, d));
        attacker->BroadcastDamageDataToParty(data.get(), 0);
    }
    if (!target->GetDead()) {
        return;
    }
    if (CQVSDoor* door = target->AsQVSDoor()) {
        // A broken door is opened, not destroyed. The plot flag makes ReadDamage zero later hits
        // and OnApplyDeath return at once.
        door->m_bPlotObject = 1;
        door->m_bLocked = 0;
        door->OpenDoor(effect->m_oidCreator);
    } else if (CQVSPlaceable* placeable = target->AsQVSPlaceable()) {
        // A container stays in the world so that its contents can be reached: it turns plot and
        // unlocked and, with the player near, is opened.
        if (placeable->m_bHasInventory) {
            placeable->m_bPlotObject = 1;
            placeable->m_bLocked = 0;
            CQVSObject* player = EffectListHandlerDamageFindObject(PlayerCreatureId());
            if (player != nullptr && player->GetAreaId() == target->GetAreaId()) {
                const Vector delta = player->m_vPosition - target->m_vPosition;
                // Squares are compared to spare a root. An offset of (2, 2, 0) gives 8, within 9,
                // and opens the container; (2, 2, 2) gives 12 and does not.
                if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z <= kPlaceableReach * kPlaceableReach) {
                    CQVSObject::PostAIEvent(0, player->m_idSelf, player->m_idSelf,
                                            CServerAIMaster::EVENT_PLAY_ANIMATION,
                                            CServerAIEventNode::NumberToData(kAnimationPlayerOpens));
                    // Sent a second later than the player's animation, so that the movement is
                    // seen before the container opens.
                    CQVSObject::PostAIEvent(kPlaceableOpenDelayMs, player->m_idSelf, target->m_idSelf,
                                            CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);
                }
            }
        } else {
            // Without an inventory the object dies through a death effect, which leads by way of
            // OnApplyDeath to DestroyObject.
            CGameEffect* death = NewInstant(H::EFFECT_DEATH, effect->m_oidCreator);
            death->SetInteger(1, 1);
            target->ApplyEffect(death, loading, 0);
        }
    }
    // The target has been broken open or destroyed, so actions the attacker still has queued are
    // dropped.
    if (attacker != nullptr) {
        attacker->ClearAllActions(0);
    }
}

}  // namespace

int CQVSEffectListHandler::OnApplyDamage(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* creature = EffectListHandlerDamageAsCreature(target);
    if (target == nullptr ||
        (creature != nullptr ? EffectListHandlerDamageFallen(creature) : target->GetDead())) {
        return DELETE_EFFECT;
    }
    Damage d = ReadDamage(target, effect);
    // No damage ends here, except on a plot object, whose total was zeroed by ReadDamage: it goes
    // on so that the hit is still reported and its script runs.
    if (d.total == 0 && !target->m_bPlotObject) {
        return DELETE_EFFECT;
    }
    if (creature != nullptr) {
        DamageCreature(creature, effect, d, loading);
    } else if (target->AsQVSDoor() != nullptr || target->AsQVSPlaceable() != nullptr) {
        DamageDoorOrPlaceable(target, effect, d, loading);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyHeal(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = EffectListHandlerDamageAsCreature(target);
    if (creature == nullptr) {
        return DELETE_EFFECT;
    }
    const int32_t amount = effect->GetInteger(0);
    if (effect->GetInteger(1) == kHealPsiKind) {
        CQVSCreatureStats* stats = creature->m_pStats;
        if (stats == nullptr) {
            return DELETE_EFFECT;
        }
        // The two pools stay apart: healing tops up the current pool, by at
        // most the amount and never beyond what the maximum leaves room for.
        const int32_t room = creature->GetMaxPsiPoints() - (stats->m_nCurrentPsiPoints + stats->m_nTemporaryPsiPoints);
        // With a maximum of 40, 30 current and 4 temporary points, the room is 6, so an amount of
        // 10 heals 6. The upper bound is held at 0 or more because std::clamp needs its low bound
        // not to exceed the high one, even for a negative amount.
        const int32_t healed = std::clamp(std::min(amount, room), 0, std::max(amount, 0));
        stats->m_nCurrentPsiPoints = static_cast<int16_t>(stats->m_nCurrentPsiPoints + healed);
        CQVCCMessageData* data = new CQVCCMessageData();
        data->SetInteger(0, healed);
        creature->SendFeedbackMessage(kFeedbackPsiHealed, data);
        return DELETE_EFFECT;
    }
    // A fallen creature cannot be healed back up; OnApplyResurrection is the way for that.
    if (EffectListHandlerDamageFallen(creature)) {
        return DELETE_EFFECT;
    }
    // Healing raises the creature's own hit points up to the maximum; it
    // never lowers them (temporary points may lift a creature above it).
    const int32_t current = creature->GetCurrentHitPoints(1);
    // With a maximum of 50 and 45 current, an amount of 20 heals 5. At 55 current the difference
    // is negative and 0 is healed.
    const int32_t healed = std::max(std::min(amount, creature->GetMaxHitPoints(1) - current), 0);
    if (creature->m_bPartyMember || IsClientLastTarget(creature->m_idSelf)) {
        Floaty(creature->m_idSelf, 1, healed);
    }
    creature->m_nCurrentHitPoints += healed;
    // A nonzero integer 2 keeps the healing silent.
    if (!effect->GetInteger(2)) {
        CQVCCMessageData* data = new CQVCCMessageData();
        data->SetObjectID(0, creature->m_idSelf);
        data->SetInteger(0, healed);
        CQVSCreature* healer =
            EffectListHandlerDamageAsCreature(EffectListHandlerDamageFindObject(effect->m_oidCreator));
        if (healer != nullptr && healer != creature) {
            CQVCCMessageData* copy = new CQVCCMessageData();
            // The healer and the target each need a message of their own, and the copy is made
            // before the first one is handed over.
            data->CopyTo(copy);
            healer->SendFeedbackMessage(kFeedbackHealed, copy);
        }
        creature->SendFeedbackMessage(kFeedbackHealed, data);
    }
    // Happens even when 0 points were healed, so healing a creature at full health still ends its
    // wounding.
    RemoveTemporaryOfType(creature, kTypeWounding);
    return DELETE_EFFECT;
}

namespace {

uint32_t DestroyDelay(CQVSCreature* creature) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    float seconds = 0.0f;
    // The table holds seconds, so 2.5 becomes 2500 ms. A missing, negative or day-long value gives
    // the default instead, which also keeps the conversion within 32 bits.
    if (table != nullptr && table->GetFLOATEntry(creature->m_nAppearance, CQelString("DestroyObjectDelay"), &seconds) &&
        seconds >= 0.0f && seconds < 86400.0f) {
        return static_cast<uint32_t>(seconds * 1000.0f);
    }
    return kDefaultDestroyDelayMs;
}

// Every effect that does not outlive death goes, by its id; the scan
// starts again after each removal.
void RemoveEffectsOnDeath(CQVSCreature* creature, H* handler) {
    for (int i = 0; i < creature->m_appliedEffects.m_nCount;) {
        CGameEffect* e = creature->m_appliedEffects[i];
        const uint16_t duration = e->GetDurationType();
        // Innate and equipped effects stay, together with those IsEffectToIgnoreOnDeath names.
        if (duration == CGameEffect::DURATION_TYPE_INNATE || duration == CGameEffect::DURATION_TYPE_EQUIPPED ||
            handler->IsEffectToIgnoreOnDeath(e)) {
            ++i;
            continue;
        }
        const int before = creature->m_appliedEffects.m_nCount;
        creature->RemoveEffectById(e->m_nID);
        // The count tells whether the removal worked. A refused one moves on by one entry, so the
        // loop comes to an end.
        i = creature->m_appliedEffects.m_nCount < before ? 0 : i + 1;
    }
}

bool AnyPartyMemberStanding(CQVSCreature* except) {
    CServerQelAppInternal* server = EffectListHandlerDamageServer();
    CQVPartyTable* party = CQVSCreature::PartyTable();
    if (server == nullptr || party == nullptr) {
        return false;
    }
    for (int slot = 0; slot < CQVPartyTable::kNumNPCSlots; ++slot) {
        const uint64_t id = party->GetNPCObject(slot);
        CQVSCreature* member = server->GetCreatureByGameObjectID(id);
        // Counts only members above 0 hit points, and leaves out the one now dying. The player is
        // looked up separately after the slots.
        if (member != nullptr && member != except && member->GetCurrentHitPoints(0) > 0) {
            return true;
        }
    }
    CQVSCreature* player = server->GetCreatureByGameObjectID(PlayerCreatureId());
    return player != nullptr && player != except && player->GetCurrentHitPoints(0) > 0;
}

void KillCreature(CQVSCreature* target, CGameEffect* effect, H* handler) {
    CQVSCreature* killer =
        EffectListHandlerDamageAsCreature(EffectListHandlerDamageFindObject(effect->m_oidCreator));
    if (g_cCreatureClientCalls.SetLastPartyMemberTempKilled != nullptr) {
        g_cCreatureClientCalls.SetLastPartyMemberTempKilled(target->m_idSelf);
    }
    // Only a death of subtype 8 that carries a spell id can be stopped by death magic immunity;
    // other deaths go through regardless.
    if (effect->GetSubType() == kSubtypeKind8 && effect->m_nSpellId != -1 && target->m_pStats != nullptr &&
        target->m_pStats->GetEffectImmunity(H::IMMUNITY_TYPE_DEATH_MAGIC, killer)) {
        auto feedback = [&](CQVSCreature* to) {
            // A fresh message is made for each receiver, since killer and target are each sent
            // one.
            CQVCCMessageData* data = new CQVCCMessageData();
            data->SetObjectID(0, target->m_idSelf);
            to->SendFeedbackMessage(kFeedbackDeathImmune, data);
        };
        if (killer != nullptr) {
            feedback(killer);
        }
        feedback(target);
        return;
    }
    if (CServerAIMaster* master = CQVSObject::AIMaster()) {
        master->AdjustTargetAndWitnessReputations(target->m_idSelf, effect->m_oidCreator, 2);
    }
    target->m_oidLastKiller = effect->m_oidCreator;
    // Integer 2 turns off both the experience here and the timed destruction below.
    if (effect->GetInteger(2) == 0) {
        target->m_oidDeathExperienceKiller = effect->m_oidCreator;
        target->ApplyDeathExperience();
    }
    if (!target->m_bPartyMember) {
        CFactionManager* factions = CFactionManager::Current();
        if (factions != nullptr && factions->m_pNeutral != nullptr) {
            factions->m_pNeutral->AddMember(target->m_idSelf, 0);
        }
    }
    if (target->m_pcCombatRound != nullptr) {
        // The round is ended and its target cleared before the death script runs.
        target->m_pcCombatRound->EndCombatRound(0);
        target->m_pcCombatRound->m_oidRoundTarget = CQVSObject::INVALID_OBJECT_ID;
    }
    if (g_pVirtualMachine != nullptr && target->m_sScripts[CQVSCreature::SCRIPT_DEATH].CStr()[0] != 0) {
        // Runs while the creature still has its effects and before its hit points are forced down,
        // so the script sees it much as it was at death.
        g_pVirtualMachine->RunScript(target->m_sScripts[CQVSCreature::SCRIPT_DEATH],
                                     static_cast<uint32_t>(target->m_idSelf), 1);
    }
    const uint8_t ambient = target->m_nAmbientAnimState;
    // States 3, 4 and 14 are left as they are; from others one of 3 and 4 is picked by an even
    // chance.
    if (ambient != 3 && ambient != 4 && ambient != 14) {
        target->m_nAmbientAnimState = (std::rand() & 1) ? 3 : 4;
        target->SetAnimation(kEffectListHandlerDamageAnimationReady);
    }
    target->m_bListening = 0;
    // Zero marks the creature as already killed: OnApplyDeath ignores it from now on, and
    // OnRemoveSetAIState does not rebuild the mask while the effects are stripped below.
    target->m_nAIStateMask = 0;
    if (target->m_nCurrentHitPoints >= -10) {
        target->m_nCurrentHitPoints = kHitPointsDead;
    }
    target->AutoCloseGUIPanels(0);
    target->UpdateActionQueue();
    RemoveEffectsOnDeath(target, handler);
    // Repeated because the removals above may have changed the hit points. A value already below
    // -10, such as -20, is kept.
    if (target->m_nCurrentHitPoints >= -10) {
        target->m_nCurrentHitPoints = kHitPointsDead;
    }
    const uint32_t delay = DestroyDelay(target);
    if (target->IsDyingPartyMember()) {
        if (CServerQelAppInternal* server = EffectListHandlerDamageServer()) {
            if (CQVSModule* module = server->GetModule()) {
                // A dying party member is reported to the module and gets no destroy event, so the
                // body stays and can be raised.
                PostScriptEvent(target->m_idSelf, module->m_idSelf, kScriptEventDeath, 0, false);
            }
        }
    } else if (target->m_bDestroyable && effect->GetInteger(0)) {
        CGameEffect* visual = NewInstant(H::EFFECT_VISUALEFFECT, effect->m_oidCreator);
        visual->SetInteger(0, kVisualDestroy);
        target->ApplyEffect(visual, 0, 0);
        if (effect->GetInteger(2) == 0) {
            PostDestroy(effect->m_oidCreator, target->m_idSelf, delay);
        }
        CServerQelAppInternal* server = EffectListHandlerDamageServer();
        CGameObject* found = server != nullptr ? server->GetGameObject(target->m_oidEncounter) : nullptr;
        CQVSEncounter* encounter = found != nullptr ? found->AsQVSEncounter() : nullptr;
        // The flag makes sure that the creature is taken off the encounter's active count once
        // only.
        if (encounter != nullptr && !target->m_bRemovedFromEncounter) {
            encounter->RemoveFromActiveCreatureCount(target->m_pStats != nullptr ? target->m_pStats->m_fChallengeRating
                                                                                 : 0.0f,
                                                     0);
            target->m_bRemovedFromEncounter = 1;
        }
    } else if (effect->GetInteger(2) == 0) {
        PostDestroy(effect->m_oidCreator, target->m_idSelf, delay);
    }
    target->BroadcastVoiceChat(kVoiceDeath);
    if (g_cCreatureClientCalls.GetAutoPauseFlags != nullptr && g_cCreatureClientCalls.SetAutoPaused != nullptr &&
        (g_cCreatureClientCalls.GetAutoPauseFlags() & kAutoPausePartyDeath) != 0 && target->m_bPartyMember &&
        AnyPartyMemberStanding(target)) {
        g_cCreatureClientCalls.SetAutoPaused(1, kAutoPauseReasonDeath);
    }
    if (target->m_idSelf == PlayerCreatureId() &&
        g_cCreatureClientCalls.ChangeCharacterToNextLivingPartyMember != nullptr) {
        g_cCreatureClientCalls.ChangeCharacterToNextLivingPartyMember();
    }
}

void DestroyObject(CQVSObject* target, CGameEffect* effect, int loading) {
    if (CQVSPlaceable* placeable = target->AsQVSPlaceable()) {
        placeable->ClosePlaceableForAllPlayers();
        placeable->SetAnimation(kAnimationDestroyed);
    } else if (CQVSDoor* door = target->AsQVSDoor()) {
        // A door gets the destroyed open state here, where a placeable gets an animation instead.
        door->m_nOpenState = kDoorDestroyed;
        CQVSObject* linked = door->GetLinkedObject();
        if (linked != nullptr && linked->AsQVSDoor() != nullptr && linked->m_nAnimation != kAnimationDestroyed) {
            // The linked door needs an effect object of its own. Integer 0 is cleared and the type
            // set again on the copy, so it arrives as a death.
            CGameEffect* copy = new CGameEffect(effect);
            copy->m_nType = H::EFFECT_DEATH;
            copy->SetInteger(0, 0);
            copy->SetInteger(1, 1);
            linked->ApplyEffect(copy, loading, 0);
        }
    } else {
        // Objects that are neither door nor placeable get no script event and are not destroyed.
        return;
    }
    // The death event goes out without delay and the destruction two seconds later, which gives
    // the script time to run while the object still exists.
    PostScriptEvent(effect->m_oidCreator, target->m_idSelf, kScriptEventDeath, 0, false);
    PostDestroy(effect->m_oidCreator, target->m_idSelf, kObjectDestroyDelayMs);
}

}  // namespace

int CQVSEffectListHandler::OnApplyDeath(CQVSObject* target, CGameEffect* effect, int loading) {
    if (target == nullptr || target->m_bPlotObject) {
        return DELETE_EFFECT;
    }
    // Such an object survives at exactly 1 hit point, and neither its actions nor its effects are
    // touched.
    if (target->m_bMin1HP) {
        target->m_nCurrentHitPoints = 1;
        return DELETE_EFFECT;
    }
    if (CQVSCreature* creature = EffectListHandlerDamageAsCreature(target)) {
        // The twin lets go however low its hit points already are.
        CQVCCreature* twin = creature->GetClientCreature();
        if (twin != nullptr && g_cQVSClientTwinServices.SetLockOrientationToObject != nullptr) {
            g_cQVSClientTwinServices.SetLockOrientationToObject(twin, CQVSObject::INVALID_OBJECT_ID, 1);
        }
    }
    target->SetLockOrientationToObject(CQVSObject::INVALID_OBJECT_ID);
    target->ClearAllActions(0);
    if (CQVSCreature* creature = EffectListHandlerDamageAsCreature(target)) {
        // A mask of 0 means KillCreature has already been here, so a second death effect does not
        // give experience or run the script again.
        if (creature->m_nAIStateMask != 0) {
            KillCreature(creature, effect, this);
        }
        return DELETE_EFFECT;
    }
    DestroyObject(target, effect, loading);
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyResurrection(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = EffectListHandlerDamageAsCreature(target);
    if (creature == nullptr || !target->m_bRaiseable) {
        return DELETE_EFFECT;
    }
    if (creature->GetCurrentHitPoints(0) < 1) {
        const int32_t percent = effect->GetInteger(0);
        // Integer division rounds down: 50 percent of 33 gives 16. One percent of 30 gives 0,
        // which the next line raises to 1 so that the creature does live.
        const int32_t share = percent >= 1 ? percent * creature->GetMaxHitPoints(1) / 100 : 0;
        creature->m_nCurrentHitPoints = share != 0 ? share : 1;
    }
    creature->ClearAllActions(0);
    creature->m_bListening = 1;
    creature->m_bCommandable = 1;
    // KillCreature left the mask at 0. All bits must come back, or the creature could not be
    // killed again and OnRemoveSetAIState would leave it at 0.
    creature->m_nAIStateMask = 0xFFFF;
    creature->RecomputeAmbientAnimationState();
    if (CQVSPlayer* player = creature->GetControllingPlayer()) {
        CServerQelAppInternal* server = EffectListHandlerDamageServer();
        if (server != nullptr && server->m_pQVSMessage != nullptr) {
            server->m_pQVSMessage->SendServerToPlayerDestroyDeathGUI(player->m_nPlayerID);
        }
    }
    // Ends the temporary effects of this type, which belong to dying and would otherwise go on
    // after the creature has been raised.
    RemoveTemporaryOfType(creature, EFFECT_HITPOINTCHANGEWHENDYING);
    return DELETE_EFFECT;
}
