// Effect commands: applying effects to objects and points, removing them,
// walking an object's effects, reading an effect's fields, changing an
// effect before it is applied (subtype, versus qualifiers, icon link), the
// immunity, poison and debilitation queries, and full-screen video effects.
#include <memory>

#include "CGameEffect.h"
#include "CGameObject.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSObject.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "EffectCommandSupport.h"

namespace {

using H = CQVSEffectListHandler;
using commandpush::PushInteger;
using commandpush::PushObject;
using effectcommands::PopEffect;
using effectcommands::PushEffect;

// These are the ids the handlers compare against. The remaining id of each group takes the
// fall-through path: 85 restarts the effect walk, 87 removes by effect id, 112 gives subtype 8 and
// 357 leaves the effect as it was.
const int kCommandGetNextEffect = 86;
const int kCommandRemoveEffectByID = 867;
const int kCommandRemoveEffectByExactMatch = 868;
const int kCommandSetSubType16 = 113;
const int kCommandSetSubType24 = 114;
const int kCommandVersusAlignment = 355;
const int kCommandVersusRacialType = 356;
// The highest racial type a versus qualifier takes (every race).
const int32_t kAllRaces = 7;

// The duration kind a script's integer stands for: 0 instantaneous, 1
// temporary, anything else permanent.
uint16_t DurationKind(int32_t argument) {
    if (argument == 0) {
        return CGameEffect::DURATION_TYPE_INSTANTANEOUS;
    }
    return argument == 1 ? CGameEffect::DURATION_TYPE_TEMPORARY : CGameEffect::DURATION_TYPE_PERMANENT;
}

// The length is written just for temporary effects. For an instantaneous or permanent one the
// script's number is dropped and m_fDuration keeps the value the effect came with.
void SetDuration(CGameEffect* effect, int32_t kind, float duration) {
    effect->SetDurationType(DurationKind(kind));
    if (effect->GetDurationType() == CGameEffect::DURATION_TYPE_TEMPORARY) {
        effect->m_fDuration = duration;
    }
}

// Folds three failures into one null: no server application, an id that finds no game object, and
// a game object that is not a CQVSObject. Callers therefore need a single check before touching
// the effect list.
CQVSObject* ServerObject(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

CQVSCreature* EffectApplyCreature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// Whether the effect is one a script may see in an object's list.
bool ShownToScripts(const CGameEffect* effect) {
    // The icon test is needed on top of the expose flag, because SetEffectIcon builds its icon
    // effects with m_bExpose set to 1. Without it a script walking an object would meet the icon
    // as an effect of its own. Instantaneous and innate effects are left out by the duration test.
    const uint16_t kind = effect->GetDurationType();
    return effect->m_bExpose != 0 && effect->m_nType != H::EFFECT_EFFECT_ICON &&
           (kind == CGameEffect::DURATION_TYPE_TEMPORARY || kind == CGameEffect::DURATION_TYPE_PERMANENT);
}

// Hides the listed effect from scripts at once and asks for its removal
// in the next pass of the timed events. The event carries a record of the
// effect's id, which the queue frees.
void HideAndPostRemoval(CServerQelAppInternal* server, uint32_t caller, CQVSObject* object, CGameEffect* effect) {
    // Hiding comes before the check for the AI master, so the effect disappears from script walks
    // even when no event can be posted. The object's list is not changed here, which is what lets
    // callers loop over it by index while calling this.
    effect->m_bExpose = 0;
    CServerAIMaster* master = server != nullptr ? server->m_pServerAIMaster : nullptr;
    if (master == nullptr) {
        return;
    }
    // A separate record is posted, not the listed effect itself: the queue frees what it is given,
    // and the listed effect is still in the object's list at that point.
    auto* record = new CGameEffect(0);
    record->m_nID = effect->m_nID;
    record->m_nType = effect->m_nType;
    master->AddEventDeltaTime(0, 0, caller, object->m_idSelf, CServerAIMaster::EVENT_REMOVE_EFFECT, record);
}

// The versus slots of an effect type: the slot of the racial type and the
// two qualifier slots after it; -1 where a type has none.
struct VersusSlots {
    // Doubles as the test for whether a type takes versus qualifiers at all:
    // ExecuteCommandVersusEffect checks this slot for both the racial and the alignment command,
    // and then writes the second slot without a check. A type with a race slot must therefore have
    // a second slot too.
    int race;
    int first;
    int second;
};

// The race slot has to match the slot where the constructor commands store RaceCount(). An attack
// effect holds amount and kind in 0 and 1, so race is 2; a saving throw also holds what it is
// against in 2, so race moves to 3. Changing a constructor's layout means changing this table with
// it.
VersusSlots VersusSlotsOf(uint16_t type) {
    switch (type) {
        case H::EFFECT_ATTACK_INCREASE:
        case H::EFFECT_ATTACK_DECREASE:
        case H::EFFECT_DAMAGE_INCREASE:
        case H::EFFECT_DAMAGE_DECREASE:
        case H::EFFECT_AC_INCREASE:
        case H::EFFECT_AC_DECREASE:
        case H::EFFECT_SKILL_INCREASE:
        case H::EFFECT_SKILL_DECREASE:
            return {2, 3, 4};
        case H::EFFECT_SAVING_THROW_INCREASE:
        case H::EFFECT_SAVING_THROW_DECREASE:
            return {3, 4, 5};
        case H::EFFECT_IMMUNITY:
        case H::EFFECT_CONCEALMENT:
            return {1, 2, 3};
        // These two types have no first qualifier slot. Slot 2 is passed over and the second
        // qualifier stays in slot 3, so an alignment qualifier stores just its second value.
        case H::EFFECT_INVISIBILITY:
        case H::EFFECT_SANCTUARY:
            return {1, -1, 3};
        default:
            return {-1, -1, -1};
    }
}

}  // namespace

// Pops the duration kind, the effect, the target and the length, in that order. The effect sits in
// a unique_ptr until the object takes it, so each early return frees it.
int CQVVirtualMachineCommands::ExecuteCommandApplyEffectOnObject(int, int) {
    int32_t kind = 0;
    uint32_t targetId = kInvalidObjectId;
    float duration = 0.0f;
    if (!g_pVirtualMachine->StackPopInteger(&kind)) {
        return kPopFailed;
    }
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr || !g_pVirtualMachine->StackPopObject(&targetId) ||
        !g_pVirtualMachine->StackPopFloat(&duration)) {
        return kPopFailed;
    }
    SetDuration(effect.get(), kind, duration);
    // A target that no longer exists is not a script error: the effect is freed and 0 is returned,
    // so the script carries on.
    CGameObject* target = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(targetId) : nullptr;
    if (target == nullptr) {
        return 0;
    }
    // While the creator is using an item power, the effect takes the item's caster level in place
    // of the one it was built with. This has to happen before the effect is handed over below.
    CQVSCreature* creator = EffectApplyCreature(m_pServerApp, static_cast<uint32_t>(effect->m_oidCreator));
    if (creator != nullptr && creator->m_bItemPower) {
        effect->m_nCasterLevel = creator->m_nItemCasterLevel;
    }
    CQVSObject* object = target->AsQVSObject();
    if (object == nullptr) {
        return 0;
    }
    // The object takes the effect over, or frees it when it is refused; a
    // refused link applied from here takes the effects applied under it
    // back off.
    const bool link = effect->m_nType == H::EFFECT_LINK;
    // The type was read into a local beforehand because the effect may already be freed once
    // ApplyEffect returns. The marker is raised around this one call; left set, it would also
    // cover links that reach the object later by another route.
    if (link) {
        object->m_bLinkMarker = 1;
    }
    object->ApplyEffect(effect.release(), 0, 1);
    if (link) {
        object->m_bLinkMarker = 0;
    }
    return 0;
}

// Pops the duration kind, the effect, the location and the length. Both the effect and the
// location are owned here, so a failed pop part of the way through frees what was already taken.
int CQVVirtualMachineCommands::ExecuteCommandApplyEffectAtPoint(int, int) {
    int32_t kind = 0;
    if (!g_pVirtualMachine->StackPopInteger(&kind)) {
        return kPopFailed;
    }
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr) {
        return kPopFailed;
    }
    void* popped = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    // The popped structure is wrapped at once, before the next pop can fail and return.
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    float duration = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&duration)) {
        return kPopFailed;
    }
    SetDuration(effect.get(), kind, duration);
    // The effect lands in the player creature's area, whichever area the
    // location names.
    CQVSCreature* player =
        m_pServerApp != nullptr
            ? EffectApplyCreature(m_pServerApp, static_cast<uint32_t>(m_pServerApp->GetPlayerCreatureId()))
            : nullptr;
    CQVSArea* area = player != nullptr ? player->GetArea() : nullptr;
    // The effect is released to the area just when there is one. With no player creature, or a
    // player outside an area, the unique_ptr still holds the effect and frees it on return.
    if (area != nullptr) {
        area->ApplyEffect(effect.release(), location->m_vPosition, location->m_vOrientation);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandClearAllEffects(int, int) {
    // Works on the object running the script and pops nothing. Without a caller object the command
    // does nothing and still succeeds.
    if (CQVSObject* caller = CallerObject()) {
        caller->ClearAllEffects(0);
    }
    return 0;
}

// RemoveEffect (87), RemoveEffectByID (867) and RemoveEffectByExactMatch
// (868). The matched effects are hidden from scripts at once and removed
// when their remove-effect events fire.
int CQVVirtualMachineCommands::ExecuteCommandRemoveEffect(int command, int) {
    // The object is popped first in all three forms. What follows depends on the command: an
    // integer for the by-id form, an effect for the other two. Popping the wrong kind would leave
    // the stack out of step.
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    int32_t firstInteger = 0;
    std::unique_ptr<CGameEffect> given;
    if (command == kCommandRemoveEffectByID) {
        if (!g_pVirtualMachine->StackPopInteger(&firstInteger)) {
            return kPopFailed;
        }
    } else if ((given = PopEffect()) == nullptr) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, objectId);
    if (object == nullptr) {
        return 0;
    }
    const uint32_t caller = GetCurrentCaller();
    CQelArrayList<CGameEffect*>& list = object->m_appliedEffects;
    if (command == kCommandRemoveEffectByID) {
        for (int i = 0; i < list.m_nCount; ++i) {
            // The id compared here is the effect's integer 0, not its m_nID, and the type is not
            // looked at. Every match is removed, and the loop can run on because posting a removal
            // does not shorten the list.
            if (list[i]->GetInteger(0) == firstInteger) {
                HideAndPostRemoval(m_pServerApp, caller, object, list[i]);
            }
        }
        return 0;
    }
    if (command == kCommandRemoveEffectByExactMatch) {
        for (int i = 0; i < list.m_nCount; ++i) {
            CGameEffect* e = list[i];
            // A match needs the same type and the same integers 0 and 1; further slots, creator
            // and duration are not compared. The break limits the removal to the first match, so
            // of two identical effects one stays.
            if (e->m_nType == given->m_nType && e->GetInteger(0) == given->GetInteger(0) &&
                e->GetInteger(1) == given->GetInteger(1)) {
                HideAndPostRemoval(m_pServerApp, caller, object, e);
                break;
            }
        }
        return 0;
    }
    // Several listed effects may share one m_nID. All of them are hidden in the loop, but a single
    // event is posted, for the last one found, since the record identifies its target by that id.
    CGameEffect* last = nullptr;
    for (int i = 0; i < list.m_nCount; ++i) {
        if (list[i]->m_nID == given->m_nID) {
            list[i]->m_bExpose = 0;
            last = list[i];
        }
    }
    if (last != nullptr) {
        HideAndPostRemoval(m_pServerApp, caller, object, last);
    }
    return 0;
}

// GetFirstEffect (85) and GetNextEffect (86): the object's next effect a
// script may see, or an invalid effect at the end. The cursor is not moved
// by additions or removals in between; a cursor beyond the list after
// removals ends the walk.
int CQVVirtualMachineCommands::ExecuteCommandGetEffect(int command, int) {
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, objectId);
    // An unknown object gives an invalid effect, not an error, so a script loop that tests
    // IsEffectValid ends normally.
    if (object == nullptr) {
        CGameEffect none(1);
        return PushEffect(&none);
    }
    // GetFirstEffect is the same walk started from 0. The cursor lives on the object, not in the
    // script, so two interleaved walks over one object move each other along.
    if (command != kCommandGetNextEffect) {
        object->m_nEffectCursor = 0;
    }
    const CQelArrayList<CGameEffect*>& list = object->m_appliedEffects;
    // The cursor counts at most 65535 effects.
    const int end = list.m_nCount < 0xFFFF ? list.m_nCount : 0xFFFF;
    for (int i = object->m_nEffectCursor; i < end; ++i) {
        if (ShownToScripts(list[i])) {
            // Points past the effect just returned, so the next call resumes there. Since i is at
            // most 65534 here, i + 1 is at most 65535 and fits the 16-bit cursor.
            object->m_nEffectCursor = static_cast<uint16_t>(i + 1);
            return PushEffect(list[i]);
        }
    }
    // The finished walk rewinds itself. A GetNextEffect after the invalid effect therefore begins
    // again at the head of the list.
    object->m_nEffectCursor = 0;
    CGameEffect none(1);
    return PushEffect(&none);
}

int CQVVirtualMachineCommands::ExecuteCommandIsEffectValid(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr) {
        return kPopFailed;
    }
    // Three things make an effect valid: a real type, the expose flag and a duration kind no
    // higher than innate. Constructor commands signal a refused argument through the type, so this
    // is how a script detects it.
    const bool valid = effect->m_nType != H::EFFECT_INVALIDEFFECT && effect->m_bExpose != 0 &&
                       effect->GetDurationType() <= CGameEffect::DURATION_TYPE_INNATE;
    return PushInteger(valid ? 1 : 0);
}

// This and the next four readers share one pattern: pop the effect, push one field, and let the
// unique_ptr free the popped effect after the push.
int CQVVirtualMachineCommands::ExecuteCommandGetEffectDurationType(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    return effect == nullptr ? kPopFailed : PushInteger(effect->GetDurationType());
}

int CQVVirtualMachineCommands::ExecuteCommandGetEffectSubType(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    return effect == nullptr ? kPopFailed : PushInteger(effect->GetSubType());
}

int CQVVirtualMachineCommands::ExecuteCommandGetEffectCreator(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    return effect == nullptr ? kPopFailed : PushObject(effect->m_oidCreator);
}

int CQVVirtualMachineCommands::ExecuteCommandGetEffectType(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    // Pushes the constant scripts know the type by, which GetEffectTypeScriptConstant works out,
    // not the raw m_nType.
    return effect == nullptr ? kPopFailed : PushInteger(effect->GetEffectTypeScriptConstant());
}

int CQVVirtualMachineCommands::ExecuteCommandGetEffectSpellId(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    return effect == nullptr ? kPopFailed : PushInteger(effect->m_nSpellId);
}

int CQVVirtualMachineCommands::ExecuteCommandGetHasSpellEffect(int, int) {
    int32_t power = 0;
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopInteger(&power) || !g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, objectId);
    return PushInteger(object != nullptr ? object->HasSpellEffectApplied(power) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetHasFeatEffect(int, int) {
    int32_t feat = 0;
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopInteger(&feat) || !g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    CQVSObject* object = ServerObject(m_pServerApp, objectId);
    // The range is checked before narrowing to 16 bits. Without it 65536 would become 0 and the
    // query would answer for feat 0.
    const bool known = feat >= 0 && feat <= 0xFFFF;
    return PushInteger(object != nullptr && known ? object->GetHasFeatEffectApplied(static_cast<uint16_t>(feat)) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsImmune(int, int argumentCount) {
    uint32_t objectId = kInvalidObjectId;
    int32_t type = 0;
    uint32_t versusId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&objectId) || !g_pVirtualMachine->StackPopInteger(&type) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopObject(&versusId))) {
        return kPopFailed;
    }
    CQVSCreature* creature = EffectApplyCreature(m_pServerApp, objectId);
    // Type 0, negative types and types from IMMUNITY_TYPE_MAX up answer 0 without asking the
    // stats. The same check keeps the value in step with the narrowing to 8 bits below.
    if (creature == nullptr || creature->m_pStats == nullptr || type <= 0 || type >= H::IMMUNITY_TYPE_MAX) {
        return PushInteger(0);
    }
    // When the call leaves out the third argument, versusId is still kInvalidObjectId. The result
    // is passed on unchecked and may be null.
    CQVSCreature* versus = EffectApplyCreature(m_pServerApp, versusId);
    return PushInteger(creature->m_pStats->GetEffectImmunity(static_cast<uint8_t>(type), versus));
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsLinkImmune(int, int) {
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr) {
        return kPushFailed;
    }
    CQVSCreature* creature = EffectApplyCreature(m_pServerApp, objectId);
    const bool asks = creature != nullptr && creature->m_pStats != nullptr;
    // The effect is lent for the query and stays owned here, so it is freed on return whatever the
    // answer.
    return PushInteger(asks ? creature->m_pStats->GetEffectLinkImmunity(effect.get()) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsDebilitated(int, int) {
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    // An unknown id or an object that is not a creature answers 0, the same as a creature that is
    // not debilitated. GetIsPoisoned below follows the same rule.
    CQVSCreature* creature = EffectApplyCreature(m_pServerApp, objectId);
    return PushInteger(creature != nullptr ? creature->IsDebilitated(0) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsPoisoned(int, int) {
    uint32_t objectId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&objectId)) {
        return kPopFailed;
    }
    CQVSCreature* creature = EffectApplyCreature(m_pServerApp, objectId);
    return PushInteger(creature != nullptr ? creature->m_bPoisoned : 0);
}

// Links an icon effect (left) with the given effect (right); both carry the
// given effect's id, duration and power.
int CQVVirtualMachineCommands::ExecuteCommandSetEffectIcon(int, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr) {
        return kPopFailed;
    }
    int32_t icon = 0;
    if (!g_pVirtualMachine->StackPopInteger(&icon)) {
        return kPopFailed;
    }
    const uint32_t caller = GetCurrentCaller();
    // Allocated just after both pops have succeeded, since this raw pointer has no owner until
    // SetLinked takes it.
    auto* iconEffect = new CGameEffect(effect.get());
    iconEffect->m_nType = H::EFFECT_EFFECT_ICON;
    iconEffect->m_bExpose = 1;
    iconEffect->SetCreator(caller);
    iconEffect->SetInteger(0, icon);
    // Copied from the given effect before effect.release() further down; after the release
    // effect.get() would be null. The link is a local, because PushEffect copies what it is given.
    CGameEffect link(effect.get());
    link.m_nType = H::EFFECT_LINK;
    link.m_bExpose = 1;
    link.SetCreator(caller);
    link.SetLinked(iconEffect, effect.release());
    return PushEffect(&link);
}

// SetSubType8, SetSubType16 and SetSubType24 (112 to 114).
int CQVVirtualMachineCommands::ExecuteCommandSetSubType(int command, int) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr) {
        return kPushFailed;
    }
    effect->SetSubType(command == kCommandSetSubType24 ? 24 : command == kCommandSetSubType16 ? 16 : 8);
    // A link has to hand the new subtype on to the effects under it; otherwise just the link
    // itself would change.
    if (effect->m_nType == H::EFFECT_LINK) {
        effect->UpdateLinked();
    }
    return PushEffect(effect.get());
}

// VersusAlignmentEffect, VersusRacialTypeEffect and VersusEffectUnchanged
// (355 to 357). A value the call leaves out counts as out of range: the
// effect goes back unchanged.
int CQVVirtualMachineCommands::ExecuteCommandVersusEffect(int command, int argumentCount) {
    std::unique_ptr<CGameEffect> effect = PopEffect();
    if (effect == nullptr) {
        return kPushFailed;
    }
    // Both start at -1, which the range tests below reject, so an omitted argument leaves the
    // effect as it was.
    int32_t first = -1;
    int32_t second = -1;
    if ((argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&first)) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopInteger(&second))) {
        return kPushFailed;
    }
    const VersusSlots slots = VersusSlotsOf(effect->m_nType);
    // Overwrites the race count the constructor stored. An attack increase given race 3 gets 3 in
    // integer 2, while 8 is out of range and changes nothing.
    if (command == kCommandVersusRacialType && slots.race >= 0 && argumentCount >= 2 && first >= 0 &&
        first <= kAllRaces) {
        // Needs both qualifiers to be passed, but range-checks just the first, which must be 0 to
        // 3. The second is stored as given.
        effect->SetInteger(slots.race, first);
    } else if (command == kCommandVersusAlignment && slots.race >= 0 && argumentCount >= 3 && first >= 0 &&
               first <= 3) {
        if (slots.first >= 0) {
            effect->SetInteger(slots.first, first);
        }
        effect->SetInteger(slots.second, second);
    }
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEnableVideoEffect(int, int) {
    int32_t effect = 0;
    if (!g_pVirtualMachine->StackPopInteger(&effect)) {
        return kPopFailed;
    }
    // The video services are optional function pointers. The argument has been popped by now, so a
    // server without them still leaves the stack in order.
    if (g_cServerQelAppServices.EnableVideoEffect != nullptr) {
        g_cServerQelAppServices.EnableVideoEffect(effect);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDisableVideoEffect(int, int) {
    if (g_cServerQelAppServices.DisableVideoEffect != nullptr) {
        g_cServerQelAppServices.DisableVideoEffect();
    }
    return 0;
}
