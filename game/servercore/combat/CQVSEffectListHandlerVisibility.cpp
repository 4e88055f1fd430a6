// Handlers of the effects that change who sees whom: invisibility,
// sanctuary, the vision effects, blindness, darkness, miss chance,
// concealment, disguise and appearing and disappearing. They set the state
// that perception reads. Effect lists are walked by index and the walk
// starts again after every apply or removal, since handlers run inside
// them and the list changes under the walk.
#include <vector>

#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVVisibilityNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace {

using H = CQVSEffectListHandler;

// These three bits and the two blindness values below share the one byte m_nVisionFlags, so each
// must stay a distinct single bit.
constexpr uint8_t kVisualSeeInvisible = 1;
constexpr uint8_t kVisualUltravision = 2;
constexpr uint8_t kVisualTrueSeeing = 4;
// Serves twice: as integer 0 of a blindness effect, where it names the kind, and as the bit set in
// m_nVisionFlags. OnRemoveBlindness relies on the two being equal when it masks the effect's
// integer out of the flags.
constexpr int32_t kBlindDarkness = 8;
constexpr int32_t kBlindFull = 16;
constexpr uint16_t kTypeVision = 69;
constexpr int32_t kVisionFromUltravision = 3;
constexpr int32_t kVisionFromBlindness = 4;
constexpr int32_t kVisualBlindness = 5002;
constexpr int kFeedbackImmuneToBlindness = 139;
// Used both as the delay of the events posted for placeables and as the length of the combat
// round's pause when a creature comes back.
constexpr uint32_t kAppearDelayMs = 2000;

// Folds "no object" and "not a creature" into one null, so that handlers need a single test.
CQVSCreature* VisibilityCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

CQVSModule* VisibilityModule() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetModule() : nullptr;
}

void AddInvisibleCreature(CQVSCreature* creature) {
    if (CQVSModule* module = VisibilityModule()) {
        // The list holds a creature once, however many effects hide it. One Remove therefore ends
        // its entry, and the removal handlers must first look for other effects that still need
        // it.
        module->m_aInvisibleCreatures.AddUnique(creature->m_idSelf);
    }
}

void RemoveInvisibleCreature(CQVSCreature* creature) {
    if (CQVSModule* module = VisibilityModule()) {
        module->m_aInvisibleCreatures.Remove(creature->m_idSelf);
    }
}

// 1 when an effect of one of the types other than the one handled and with
// another id stays on the object.
int OtherEffectWithOtherId(CQVSObject* target, const CGameEffect* handled, uint16_t typeA, uint16_t typeB) {
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        const CGameEffect* effect = target->m_appliedEffects[i];
        // The handled effect may still be in the list, so it is left out by pointer. The id test
        // also leaves out its siblings: with id 5 being removed, another part with id 5 does not
        // count, but a sanctuary with id 9 does.
        if (effect != handled && effect->m_nID != handled->m_nID &&
            (effect->m_nType == typeA || effect->m_nType == typeB)) {
            return 1;
        }
    }
    return 0;
}

// Unlike OtherEffectWithOtherId this goes by pointer alone, so a second effect of the type counts
// even when it has the same id as the handled one.
int OtherEffectOfType(CQVSObject* target, const CGameEffect* handled, uint16_t type) {
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        if (target->m_appliedEffects[i] != handled && target->m_appliedEffects[i]->m_nType == type) {
            return 1;
        }
    }
    return 0;
}

// A part of a larger effect: its copy with a new type and one or two integers.
void ApplyDerived(CQVSObject* target, CGameEffect* source, uint16_t type, int32_t integer0, int loading,
                  int setInteger1 = 0, int32_t integer1 = 0) {
    CGameEffect* derived = new CGameEffect(source);
    derived->m_nType = type;
    // Integers 0 and 1 are written below and the source may carry fewer than two, so room is made
    // first.
    if (derived->GetNumIntegers() < 2) {
        derived->SetNumIntegers(CGameEffect::kDefaultIntegers);
    }
    derived->SetInteger(0, integer0);
    // Without setInteger1 the second integer is left as the copy has it, which is why a wanted
    // zero must be passed explicitly.
    if (setInteger1) {
        derived->SetInteger(1, integer1);
    }
    // The list takes the new effect over here; nothing in this function frees it or touches it
    // afterwards.
    target->ApplyEffect(derived, loading, 0);
}

// Ultravision and true seeing switch blindness by darkness off: the parts
// each such blindness made (and the darkness with its invisibility, which
// share its id) go; the blindness stays, inactive.
void SwitchOffDarknessBlindness(CQVSObject* target) {
    // One part goes per pass. If three parts share the id of a blindness, three passes remove one
    // each, and a fourth finds nothing and returns.
    for (;;) {
        int removed = 0;
        for (int i = 0; i < target->m_appliedEffects.m_nCount && !removed; ++i) {
            CGameEffect* blindness = target->m_appliedEffects[i];
            // Full blindness is passed over, since neither ultravision nor true seeing helps
            // against it.
            if (blindness->m_nType != H::EFFECT_BLINDNESS || blindness->GetInteger(0) != kBlindDarkness) {
                continue;
            }
            for (int j = 0; j < target->m_appliedEffects.m_nCount; ++j) {
                CGameEffect* part = target->m_appliedEffects[j];
                // The types are compared by their order, so a part numbered above
                // EFFECT_MISS_CHANCE stays even if it shares the id. The pointer test keeps the
                // blindness itself, which ReapplyBlindness needs later.
                if (part != blindness && part->m_nType <= H::EFFECT_MISS_CHANCE && part->m_nID == blindness->m_nID) {
                    const int before = target->m_appliedEffects.m_nCount;
                    target->RemoveEffect(part);
                    // A refused removal leaves the list as it was; stop rather
                    // than ask again forever.
                    removed = target->m_appliedEffects.m_nCount < before;
                    if (!removed) {
                        return;
                    }
                    // The indexes of both loops are stale once the list has shrunk. This leaves
                    // the inner loop, the set flag ends the outer one, and the search begins again
                    // from the front.
                    break;
                }
            }
        }
        if (!removed) {
            return;
        }
    }
}

// Each blindness on the creature now is taken off and applied afresh once,
// so that an active one takes hold again where nothing stops it.
void ReapplyBlindness(CQVSObject* target) {
    // The number is fixed before anything changes. Each renewed blindness is in the list again, so
    // looping until none is left would never end.
    int count = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        count += target->m_appliedEffects[i]->m_nType == H::EFFECT_BLINDNESS;
    }
    // The copies go in behind the blindness effects still waiting, so the
    // first one in the list is always the next to renew.
    for (int k = 0; k < count; ++k) {
        CGameEffect* old = nullptr;
        // The search runs anew for each renewal, because taking off and applying an effect also
        // moves or removes others, such as the parts of the blindness.
        for (int i = 0; i < target->m_appliedEffects.m_nCount && old == nullptr; ++i) {
            if (target->m_appliedEffects[i]->m_nType == H::EFFECT_BLINDNESS) {
                old = target->m_appliedEffects[i];
            }
        }
        if (old == nullptr) {
            return;
        }
        // The copy has to be made before the removal, after which the old effect must not be read.
        CGameEffect* copy = new CGameEffect();
        copy->CopyEffect(old, 0);
        target->RemoveEffect(old);
        // This goes through the normal apply path, so OnApplyBlindness decides again by the vision
        // flags as they are now. Callers must have updated those flags first.
        target->ApplyEffect(copy, 0, 0);
    }
}

void SendBlindnessImmunity(CQVSCreature* target, CQVSCreature* creator) {
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, target->m_idSelf);
    if (creator != nullptr) {
        // Creator and target each get a message object of their own, so neither send depends on
        // what the other does with its data. With no creator only the target is told.
        CQVCCMessageData* copy = new CQVCCMessageData();
        data->CopyTo(copy);
        creator->SendFeedbackMessage(kFeedbackImmuneToBlindness, copy);
    }
    target->SendFeedbackMessage(kFeedbackImmuneToBlindness, data);
}

CQVSCreature* VisibilityCreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

CQVSArea* VisibilityAreaById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetAreaByGameObjectID(id) : nullptr;
}

void SetSanctuaryResult(CQVVisibilityNode* node, int result) {
    // The result lies two bits up in the flags: 1 is stored as 4 and 2 as 8. Masking with 3 keeps
    // a larger value from spilling into the neighbouring bits.
    node->m_nFlags = static_cast<uint8_t>((node->m_nFlags & ~CQVVisibilityNode::kSanctuaryMask) | ((result & 3) << 2));
}

int SanctuaryResult(const CQVVisibilityNode* node) {
    return (node->m_nFlags & CQVVisibilityNode::kSanctuaryMask) >> 2;
}

}  // namespace

// ---- Invisibility and sanctuary ----

int CQVSEffectListHandler::OnApplyInvisibility(CQVSObject* target, CGameEffect*, int) {
    // Returning 0 keeps the effect on the object, while DELETE_EFFECT from an apply handler
    // refuses it. The handlers below follow the same rule.
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        AddInvisibleCreature(creature);
    }
    return 0;
}

int CQVSEffectListHandler::OnRemoveInvisibility(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = VisibilityCreature(target);
    // Invisibility and sanctuary share the module's list, so the entry goes only when no separate
    // effect of either type still needs it.
    if (creature != nullptr && !OtherEffectWithOtherId(target, effect, EFFECT_INVISIBILITY, EFFECT_SANCTUARY)) {
        RemoveInvisibleCreature(creature);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplySanctuary(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* creature = VisibilityCreature(target);
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    if (area == nullptr) {
        return 0;
    }
    // Ids first: a pacified observer's queue changes, not the area's list,
    // but the walk keeps to ids all the same.
    std::vector<uint64_t> ids(area->m_aGameObjects.m_pData, area->m_aGameObjects.m_pData + area->m_aGameObjects.m_nCount);
    for (uint64_t id : ids) {
        CQVSCreature* observer = VisibilityCreatureById(id);
        // Only creatures that already hold a visibility node for the target roll, as the result is
        // stored in that node.
        if (observer == nullptr || observer == creature || observer->GetVisibleListElement(creature->m_idSelf) == nullptr) {
            continue;
        }
        const int save = observer->SavingThrowRoll(3, static_cast<uint16_t>(effect->GetInteger(4)), 0,
                                                   creature->m_idSelf, 1, 0, 0);
        // Rolls of 1 and 2 both count as getting through the sanctuary. Anything else is a
        // failure, and that observer is made to stop acting against the creature.
        if (save != 1 && save != 2) {
            creature->PacifyCreature(observer->m_idSelf);
        }
        // The node is fetched again because the roll and the pacifying may have changed the
        // observer's list since the test above.
        if (CQVVisibilityNode* node = observer->GetVisibleListElement(creature->m_idSelf)) {
            // Stores 2 for an observer who got through and 1 for one who failed; 0 means no
            // result. For example, a save of 0 stores 1, and OnRemoveSanctuary later collects that
            // observer as failed.
            SetSanctuaryResult(node, save == 1 || save == 2 ? 2 : 1);
        }
    }
    AddInvisibleCreature(creature);
    return 0;
}

int CQVSEffectListHandler::OnRemoveSanctuary(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = VisibilityCreature(target);
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    if (area == nullptr) {
        return DELETE_EFFECT;
    }
    // Failed observers are only noted during the walk. Their visible lists are changed after it,
    // once it is known whether another sanctuary remains.
    std::vector<uint64_t> failed;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSCreature* observer = VisibilityCreatureById(area->m_aGameObjects[i]);
        CQVVisibilityNode* node =
            observer != nullptr && observer != creature ? observer->GetVisibleListElement(creature->m_idSelf) : nullptr;
        if (node == nullptr) {
            continue;
        }
        if (SanctuaryResult(node) == 2) {
            SetSanctuaryResult(node, 0);
        } else if (SanctuaryResult(node) == 1) {
            failed.push_back(observer->m_idSelf);
        }
    }
    if (!OtherEffectWithOtherId(target, effect, EFFECT_INVISIBILITY, EFFECT_SANCTUARY)) {
        RemoveInvisibleCreature(creature);
    }
    // The same type is passed twice to ask about sanctuary alone; a remaining invisibility does
    // not keep the failed results alive. If another sanctuary does remain, the failed observers
    // keep their nodes and the stored 1.
    if (!OtherEffectWithOtherId(target, effect, EFFECT_SANCTUARY, EFFECT_SANCTUARY)) {
        for (uint64_t id : failed) {
            if (CQVSCreature* observer = VisibilityCreatureById(id)) {
                // Dropping the node discards the failed result with it, so the observer starts
                // with no entry for the creature.
                observer->RemoveFromVisibleList(creature->m_idSelf);
            }
        }
    }
    return DELETE_EFFECT;
}

// ---- See invisible, ultravision, true seeing ----

int CQVSEffectListHandler::OnApplySeeInvisible(CQVSObject* target, CGameEffect*, int) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->m_nVisionFlags |= kVisualSeeInvisible;
    }
    return 0;
}

int CQVSEffectListHandler::OnRemoveSeeInvisible(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        // Clears just this bit, then sets it again if another such effect remains. Flags of 5 (see
        // invisible and true seeing) become 4 when the last see invisible goes and stay 5 when a
        // second one is on. The blindness bits are untouched.
        creature->m_nVisionFlags = static_cast<uint8_t>(
            (creature->m_nVisionFlags & ~kVisualSeeInvisible) |
            (OtherEffectOfType(target, effect, EFFECT_SEEINVISIBLE) ? kVisualSeeInvisible : 0));
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyUltraVision(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* creature = VisibilityCreature(target);
    if (creature == nullptr) {
        return 0;
    }
    ApplyDerived(target, effect, kTypeVision, kVisionFromUltravision, loading);
    // From here on OnApplyBlindness gives new darkness blindness no parts. The call below deals
    // with those already in force.
    creature->m_nVisionFlags |= kVisualUltravision;
    SwitchOffDarknessBlindness(target);
    return 0;
}

int CQVSEffectListHandler::OnRemoveUltraVision(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->m_nVisionFlags = static_cast<uint8_t>(
            (creature->m_nVisionFlags & ~kVisualUltravision) |
            (OtherEffectOfType(target, effect, EFFECT_ULTRAVISION) ? kVisualUltravision : 0));
        // The flags must be final before this call, because OnApplyBlindness reads them. If true
        // seeing or a second ultravision remains, blindness by darkness goes back on but stays
        // inactive.
        ReapplyBlindness(target);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyTrueSeeing(CQVSObject* target, CGameEffect*, int) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->m_nVisionFlags |= kVisualTrueSeeing;
        // True seeing makes no vision part as ultravision does; the flag and this call are all it
        // needs.
        SwitchOffDarknessBlindness(target);
    }
    return 0;
}

int CQVSEffectListHandler::OnRemoveTrueSeeing(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->m_nVisionFlags = static_cast<uint8_t>(
            (creature->m_nVisionFlags & ~kVisualTrueSeeing) |
            (OtherEffectOfType(target, effect, EFFECT_TRUESEEING) ? kVisualTrueSeeing : 0));
        // As with ultravision, this has to follow the flag update, or the old true seeing bit
        // would keep darkness blindness inactive.
        ReapplyBlindness(target);
    }
    return DELETE_EFFECT;
}

// ---- Blindness and darkness ----

int CQVSEffectListHandler::OnApplyBlindness(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* creature = VisibilityCreature(target);
    if (creature == nullptr) {
        return 0;
    }
    const int32_t kind = effect->GetInteger(0);
    // The kind is later merged into the vision flags, so any other value would set unrelated bits
    // such as ultravision.
    if (kind != kBlindDarkness && kind != kBlindFull) {
        return DELETE_EFFECT;
    }
    // Immunity is tested for full blindness only; darkness blinds immune creatures too.
    if (kind == kBlindFull) {
        CQVSCreature* creator = VisibilityCreatureById(effect->m_oidCreator);
        if (creature->m_pStats != nullptr &&
            creature->m_pStats->GetEffectImmunity(IMMUNITY_TYPE_BLINDNESS, creator)) {
            SendBlindnessImmunity(creature, creator);
            return DELETE_EFFECT;
        }
    }
    if (creature->m_bPlotObject) {
        return DELETE_EFFECT;
    }
    // Full blindness takes hold whatever the creature's vision. Darkness blindness does so only
    // without ultravision and true seeing; otherwise the effect is still kept, with no parts and
    // no bit, so that ReapplyBlindness can wake it when the vision ends.
    if (kind == kBlindFull || !(creature->m_nVisionFlags & (kVisualUltravision | kVisualTrueSeeing))) {
        // A miss chance of 50, within the 1 to 100 that OnApplyMissChance accepts. Integer 1 tells
        // the two causes apart: 1 for darkness, 0 for full blindness.
        ApplyDerived(target, effect, EFFECT_MISS_CHANCE, 50, loading, 1, kind == kBlindDarkness ? 1 : 0);
        ApplyDerived(target, effect, kTypeVision, kVisionFromBlindness, loading);
        ApplyDerived(target, effect, EFFECT_VISUALEFFECT, kVisualBlindness, loading);
        creature->m_nVisionFlags |= static_cast<uint8_t>(kind);
    }
    return 0;
}

int CQVSEffectListHandler::OnRemoveBlindness(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        // Removes the bit of the ending blindness, then adds back the bits of the others on the
        // list. With flags of 24 (8 and 16), ending the darkness leaves 16, and the full blindness
        // sets 16 again. The result is built in a local and written once.
        uint8_t flags = static_cast<uint8_t>(creature->m_nVisionFlags & ~(effect->GetInteger(0) & 0xFF));
        for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
            const CGameEffect* other = target->m_appliedEffects[i];
            if (other != effect && other->m_nType == EFFECT_BLINDNESS) {
                flags |= static_cast<uint8_t>(other->GetInteger(0));
            }
        }
        creature->m_nVisionFlags = flags;
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyDarkness(CQVSObject* target, CGameEffect* effect, int loading) {
    if (VisibilityCreature(target) == nullptr) {
        return 0;
    }
    // Falls back to 0 when no rules are loaded.
    const int32_t anyRace = g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
    ApplyDerived(target, effect, EFFECT_INVISIBILITY, 2, loading, 1, anyRace);
    // OnApplyBlindness derives its own parts from this one, so the whole chain carries the
    // darkness's id. SwitchOffDarknessBlindness finds the parts by that id.
    ApplyDerived(target, effect, EFFECT_BLINDNESS, kBlindDarkness, loading);
    return 0;
}

// Nothing to undo here: the invisibility and blindness are effects of their own, with their own
// removal handlers.
int CQVSEffectListHandler::OnRemoveDarkness(CQVSObject*, CGameEffect*) {
    return DELETE_EFFECT;
}

// ---- Markers ----

int CQVSEffectListHandler::OnApplyVision(CQVSObject*, CGameEffect*, int) {
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnRemoveVision(CQVSObject*, CGameEffect*) {
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyMissChance(CQVSObject*, CGameEffect* effect, int) {
    // Both ends are allowed: 1 and 100 are kept, 0 and 101 are refused. A kept effect changes
    // nothing else; its presence in the list is the state.
    return effect->GetInteger(0) >= 1 && effect->GetInteger(0) <= 100 ? 0 : DELETE_EFFECT;
}

int CQVSEffectListHandler::OnRemoveMissChance(CQVSObject*, CGameEffect*) {
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyConcealment(CQVSObject*, CGameEffect* effect, int) {
    return effect->GetInteger(0) >= 1 && effect->GetInteger(0) <= 100 ? 0 : DELETE_EFFECT;
}

int CQVSEffectListHandler::OnRemoveConcealment(CQVSObject*, CGameEffect*) {
    return DELETE_EFFECT;
}

// ---- Disguise ----

int CQVSEffectListHandler::OnApplyDisguise(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* creature = VisibilityCreature(target);
    // A dead creature takes no new disguise, but one that is being loaded still gets back the
    // disguise it had.
    if (creature == nullptr || (creature->GetDead() && !loading)) {
        return DELETE_EFFECT;
    }
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        CGameEffect* previous = target->m_appliedEffects[i];
        if (previous->m_nType == EFFECT_DISGUISE && previous->m_nID != effect->m_nID) {
            // Marks the old disguise before its removal, so that OnRemoveDisguise skips the block
            // that would turn it into a temporary effect of zero duration.
            previous->SetInteger(1, 1);
            target->RemoveEffectById(previous->m_nID);
            // The walk must stop here, as the list has changed and the old effect may no longer be
            // read.
            break;
        }
    }
    // Comes after the removal above, so that undoing the old disguise cannot undo the new one.
    creature->Disguise(effect->GetInteger(0), nullptr, loading, 0);
    return 0;
}

int CQVSEffectListHandler::OnRemoveDisguise(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* creature = VisibilityCreature(target);
    // A dead creature that no player controls and that may be destroyed keeps its disguised look;
    // only the effect goes.
    if (creature == nullptr ||
        (creature->GetDead() && !creature->m_bPlayerControlled && creature->m_bDestroyable)) {
        return DELETE_EFFECT;
    }
    // Integer 1 is still 0 when the disguise ends by itself rather than being replaced by
    // OnApplyDisguise.
    if (effect->GetInteger(1) == 0) {
        effect->SetInteger(1, 1);
        effect->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
        effect->m_fDuration = 0.0f;
    }
    creature->UnDisguise(effect);
    return DELETE_EFFECT;
}

// ---- Disappearing and appearing ----

int CQVSEffectListHandler::OnApplyDisappearAppear(CQVSObject* target, CGameEffect* effect, int) {
    // Object id 0 names the area to arrive in. It is checked before anything changes, so a bad id
    // leaves the target where it is.
    if (VisibilityAreaById(effect->GetObjectID(0)) == nullptr) {
        return DELETE_EFFECT;
    }
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->ClearAllActions(1);
        creature->PacifyCreature();
        // From here the creature counts as waiting for an area. The position stored next is its
        // present one; the landing point stays in the effect's floats until the removal handler
        // reads it.
        creature->m_oidPendingClientArea = effect->GetObjectID(0);
        creature->m_vPendingClientPosition = creature->m_vPosition;
        creature->m_bAreaLoaded = 0;
        if (CQVSCombatRound* round = creature->m_pcCombatRound) {
            round->SetPauseTimer(0, 1);
            round->SetRoundPaused(1, creature->m_idSelf);
        }
        creature->AddDisappearActions(1);
        // The effect must be kept: its ending calls OnRemoveDisappearAppear, which brings the
        // creature back.
        return 0;
    }
    if (target != nullptr && target->AsQVSPlaceable() != nullptr) {
        // A placeable has no action queue to play its vanishing, so its removal from the area is
        // posted 2000 ms ahead instead.
        CQVSObject::PostAIEvent(kAppearDelayMs, effect->m_oidCreator, target->m_idSelf,
                                CServerAIMaster::EVENT_REMOVE_FROM_AREA, nullptr);
        return 0;
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnRemoveDisappearAppear(CQVSObject* target, CGameEffect* effect) {
    CQVSArea* area = VisibilityAreaById(effect->GetObjectID(0));
    Vector point(effect->GetFloat(0), effect->GetFloat(1), effect->GetFloat(2));
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->ClearAllActions(1);
        if (CQVSCombatRound* round = creature->m_pcCombatRound) {
            // The pause from the apply handler is lifted first, then the timer is set to 2000 ms
            // and the round paused again, so that combat stands still while the creature appears.
            round->SetRoundPaused(0, CGameObject::INVALID_OBJECT_ID);
            round->SetPauseTimer(kAppearDelayMs, 0);
            round->SetRoundPaused(1, CGameObject::INVALID_OBJECT_ID);
        }
        creature->AddAppearActions();
        // If the area has gone since the effect was applied, the appear actions are still queued
        // but the creature is placed nowhere.
        if (area != nullptr) {
            Vector safe;
            // Looks for a free spot within 20 of the wanted point. If none is found the creature
            // is put on the point itself, so that it does not stay outside every area.
            if (area->ComputeSafeLocation(point, 20.0f, creature->m_idSelf, 0, &safe)) {
                safe.z = area->ComputeHeight(safe, 0);
                creature->AddToArea(area, safe.x, safe.y, safe.z, 0, 1);
            } else {
                point.z = area->ComputeHeight(point, 0);
                // The height found for the fallback point is written back to the effect, replacing
                // the one it was made with.
                effect->SetFloat(2, point.z);
                creature->AddToArea(area, point.x, point.y, point.z, 0, 1);
            }
        }
    } else if (CQVSPlaceable* placeable = target != nullptr ? target->AsQVSPlaceable() : nullptr) {
        if (area != nullptr) {
            // Placeables go to the exact point, height included, with no search for a free spot.
            placeable->AddToArea(area, point, 0);
        }
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyDisappear(CQVSObject* target, CGameEffect* effect, int) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        creature->ClearAllActions(1);
        creature->AddDisappearActions(0);
    } else if (target != nullptr && target->AsQVSPlaceable() != nullptr) {
        // Here the placeable is destroyed after the delay, not just taken out of the area, since
        // nothing is to bring it back.
        CQVSObject::PostAIEvent(kAppearDelayMs, effect->m_oidCreator, target->m_idSelf,
                                CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
    // The effect only triggers the departure and is not kept, whatever the target is.
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyAppear(CQVSObject* target, CGameEffect*, int) {
    if (CQVSCreature* creature = VisibilityCreature(target)) {
        // Clears what was queued, so that the appear actions do not wait behind older ones.
        creature->ClearAllActions(1);
        creature->AddAppearActions();
    }
    return DELETE_EFFECT;
}
