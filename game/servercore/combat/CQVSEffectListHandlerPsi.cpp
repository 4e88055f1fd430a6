// Handlers of the Psi power effects: markers the attack, deflection and
// regeneration rules read, changes of Psi points, and the small
// choreographies of the push, the thrown Glowblade, the Psi jump and the
// Psi shield; fury, the faction modifier and assassination. Current and
// temporary Psi points are separate pools: draining lowers the current pool
// only, healing adds to it at most the amount asked.
#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CFactionManager.h"
#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatRound.h"
#include "CQVSEffectListHandlerCommon.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CTwoDimArrays.h"
#include "CWalkHitInfo.h"

using namespace effecthandlers;

namespace {

using H = CQVSEffectListHandler;

constexpr float kDefaultPushDistance = 5.0f;
constexpr float kPushLockSeconds = 2.55f;
constexpr int32_t kMaskAsleep = -351;
constexpr int32_t kStatePushed = 9;
constexpr int32_t kStateKnockedBack = 13;
constexpr int kMovePushed = 4;
constexpr int kMoveJumping = 5;
constexpr int kMoveKnockedBack = 6;
constexpr uint32_t kEffectListHandlerPsiSlotMainHand = 0x10;
constexpr int32_t kPowerBladeDeflectA = 162;
constexpr int32_t kPowerBladeDeflectB = 163;
constexpr int32_t kPowerThrowFast = 4;
constexpr int32_t kPowerThrowSlow = 49;
constexpr int32_t kVisualFlyingBlade = 6000;
constexpr int32_t kVisualBladeImpact = 6001;
constexpr int32_t kVisualJump = 1002;
constexpr int32_t kVisualResisted = 4037;
constexpr int32_t kVisualFizzle = 4036;
constexpr int32_t kAnimationResisted = 10145;
constexpr uint32_t kJumpDelayMs = 300;
constexpr int kEffectListHandlerPsiDamageEntries = 15;
constexpr int kEffectListHandlerPsiFeedbackPsiHealed = 228;
constexpr int kIconPureGood = 60;
constexpr int kIconPureEvil = 62;

// A zero or non-finite length gives the zero vector instead of a division by it. A push from the
// very spot the target stands on therefore has no direction and moves nothing.
Vector Unit(const Vector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f && std::isfinite(length) ? Vector(v.x / length, v.y / length, v.z / length)
                                                   : Vector(0.0f, 0.0f, 0.0f);
}

float Distance(const Vector& a, const Vector& b) {
    const Vector d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The argument is 64 bits wide so that callers can add first and limit afterwards. 32760 + 20
// becomes 32767 and does not turn negative when stored in the 16-bit point fields.
int16_t Clamp16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767)); }

// Sends the creature along a straight two-point path at the speed of its
// quick-walk state (pushed, jumping or knocked back).
void StartStraightFlight(CQVSCreature* c, const Vector& to, int movementState) {
    CPathfindInformation* s = c->m_pcPathfindInformation;
    if (s == nullptr) {
        return;
    }
    // The old path must be freed before its pointer is overwritten. m_nWayPoints counts floats and
    // not points: two points of x and y make 4, and the same count goes to FreeFloats here.
    CPathfindInformation::FreeFloats(s->m_pfWayPoints, s->m_nWayPoints);
    const float points[4] = {c->m_vPosition.x, c->m_vPosition.y, to.x, to.y};
    s->m_pfWayPoints = CPathfindInformation::CopyFloats(points, 4);
    s->m_nWayPoints = 4;
    s->m_nCurrentWayPoint = 0;
    // The movement state has to be in place before the quick-walk update on the next line, as the
    // speed of the flight depends on it.
    c->m_nMovementState = movementState;
    c->WalkUpdateLocation_QuickWalk(1);
}

void ApplyNewSetState(CQVSCreature* c, CGameEffect* parent, int32_t state) {
    CGameEffect* set = Derive(parent, H::EFFECT_SETSTATE);
    set->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    set->SetInteger(0, state);
    c->ApplyEffect(set, 0, 0);
}

// An unknown power, or rules that are not loaded, gives 0, which OnApplyGlowbladeThrow takes as a
// reason not to fly the blade.
int CastTime(int32_t power) {
    CQVSpell* spell = g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(power)
                                                                               : nullptr;
    return spell != nullptr ? spell->m_nCastTime : 0;
}

// A damage effect of the Glowblade and assassination kinds: every entry
// -1 but the amount's and the total.
CGameEffect* NewDamage(uint64_t creator, uint16_t durationType, int integers, int slot, int32_t amount) {
    CGameEffect* damage = NewEffect(H::EFFECT_DAMAGE, durationType, creator);
    damage->SetNumIntegers(integers);
    // Slots 0 to 14 are blanked first and the amount is written afterwards, so the order matters.
    // For slot 12 and amount 9, slots 12 and 14 hold 9 and the other thirteen hold -1. Slot 20 is
    // the highest one set here, so the caller must ask for at least 21 integers.
    for (int i = 0; i < kEffectListHandlerPsiDamageEntries; ++i) {
        damage->SetInteger(i, -1);
    }
    damage->SetInteger(slot, amount);
    damage->SetInteger(14, amount);
    damage->SetInteger(16, 0);
    damage->SetInteger(19, 1);
    damage->SetInteger(20, 1);
    return damage;
}

// Delivers the effect later through the target's event queue instead of applying it now. The delay
// counts in milliseconds from the moment of the call.
void PostEffect(uint32_t delayMs, uint64_t caller, uint64_t target, CGameEffect* effect) {
    CQVSObject::PostAIEvent(delayMs, caller, target, CServerAIMaster::EVENT_APPLY_EFFECT, effect);
}

int PsiShieldCell(C2DA* table, int row, const char* column) {
    int value = 0;
    if (table != nullptr) {
        table->GetINTEntry(row, CQelString(column), &value);
    }
    return value;
}

// Moves the object into the faction: placeables and triggers keep their
// own faction field, everything else joins through the faction manager.
void MoveToFaction(CQVSObject* object, CFactionManager* factions, int32_t faction) {
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        placeable->m_nFactionId = faction;
        return;
    }
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        trigger->m_nFactionId = faction;
        return;
    }
    // If the manager does not know the faction, the membership stays as it was, but the object's
    // actions are cleared all the same.
    if (CQVSFaction* group = factions->GetFaction(faction)) {
        group->AddMember(object->m_idSelf, 0);
    }
    object->ClearAllActions(0);
    CQVSCreature* c = AsCreature(object);
    // The visible list is emptied and built again so that it is made under the new faction. Dead
    // creatures are left out, and so are party members with less than 1 hit point, who are down
    // without counting as dead.
    if (c != nullptr && !c->GetDead() && !(c->m_bPartyMember && c->GetCurrentHitPoints(0) < 1)) {
        c->ClearVisibleList();
        c->UpdateVisibleList(0);
    }
}

bool ControlledByItsPlayer(CQVSCreature* c) {
    CServerQelAppInternal* server = Server();
    CQVSPlayer* player = server != nullptr ? server->GetClientObjectByObjectId(c->m_idSelf) : nullptr;
    return player != nullptr && player->m_oidNWSObject == c->m_idSelf;
}

// Adds 3 to one ability through an effect derived from the parent, so the bonus is not written
// into the creature's stats directly.
void ApplyAbilityPart(CQVSCreature* c, CGameEffect* parent, int ability) {
    CGameEffect* part = Derive(parent, H::EFFECT_ABILITY_INCREASE);
    part->SetInteger(0, ability);
    part->SetInteger(1, 3);
    c->ApplyEffect(part, 0, 0);
}

void ApplyPureGood(CQVSCreature* c, CGameEffect* parent, int classId) {
    switch (classId) {
        case 3: case 11: case 14:
            ApplyAbilityPart(c, parent, H::EFFECT_ABILITY_STRENGTH);
            break;
        case 4: case 12: case 15: {
            // The old maximum must be read before the ability goes up. If it rises from 40 to 46,
            // a creature with 10 points ends at 16: the current pool grows by the same 6 as the
            // maximum. The hit point branch below works in the same way.
            const int before = c->GetMaxPsiPoints();
            ApplyAbilityPart(c, parent, H::EFFECT_ABILITY_WISDOM);
            c->m_pStats->m_nCurrentPsiPoints = Clamp16(c->m_pStats->m_nCurrentPsiPoints + c->GetMaxPsiPoints() - before);
            break;
        }
        case 5: case 13: case 16: {
            const int before = c->GetMaxHitPoints(0);
            ApplyAbilityPart(c, parent, H::EFFECT_ABILITY_CONSTITUTION);
            c->SetCurrentHitPoints(c->m_nCurrentHitPoints + c->GetMaxHitPoints(0) - before);
            break;
        }
        default:
            break;
    }
}

void ApplyPureEvil(CQVSCreature* c, CGameEffect* parent, int classId) {
    switch (classId) {
        case 3: case 11: case 14:
            // Each hand gets a damage increase of its own, told apart by integer 5. Both share the
            // amount, the damage kinds and the race entry.
            for (int hand : {1, 2}) {
                CGameEffect* part = Derive(parent, H::EFFECT_DAMAGE_INCREASE);
                part->SetInteger(0, 8);
                part->SetInteger(1, H::DAMAGE_FLAG_BLUDGEONING | H::DAMAGE_FLAG_PIERCING);
                part->SetInteger(2, AnyRace());
                part->SetInteger(5, hand);
                c->ApplyEffect(part, 0, 0);
            }
            break;
        case 4: case 12: case 15:
            // The 50 points go straight to the current pool and may lift it above the maximum,
            // which OnApplyHealPsiPoints allows for by never lowering a pool.
            c->m_pStats->m_nCurrentPsiPoints = Clamp16(c->m_pStats->m_nCurrentPsiPoints + 50);
            break;
        case 5: case 13: case 16:
            ApplyAbilityPart(c, parent, H::EFFECT_ABILITY_DEXTERITY);
            break;
        default:
            break;
    }
}

int ApplyPurePowers(CQVSObject* target, CGameEffect* effect, bool good) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr) {
        return kDrop;
    }
    if (ControlledByItsPlayer(c)) {
        // Each class is looked at in turn, so a creature with two matching classes receives both
        // bonuses. The second bound keeps the index within the class slots even if the stored
        // count were larger.
        for (int slot = 0; slot < c->m_pStats->m_nNumMultiClasses && slot < CQVSCreatureStats::kMaxClasses; ++slot) {
            const int classId = c->m_pStats->GetClass(static_cast<uint8_t>(slot));
            good ? ApplyPureGood(c, effect, classId) : ApplyPureEvil(c, effect, classId);
        }
    }
    // The icon is given to any creature with stats, also to one that gets no bonus because no
    // player controls it.
    CGameEffect* icon = Derive(effect, H::EFFECT_EFFECT_ICON);
    icon->SetInteger(0, good ? kIconPureGood : kIconPureEvil);
    c->ApplyEffect(icon, 0, 0);
    return kKeep;
}

}  // namespace

// ---- Markers other systems read ----

#define QEL_PSI_MARKER(name)                                                                  \
    int CQVSEffectListHandler::OnApply##name(CQVSObject*, CGameEffect*, int) { return kKeep; } \
    int CQVSEffectListHandler::OnRemove##name(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }
// Each use of the macro defines an apply handler that keeps the effect and a remove handler that
// deletes it. Neither touches the object: being on the effect list is all such an effect does
// here.
QEL_PSI_MARKER(AutomechStun)
QEL_PSI_MARKER(WhirlWind)
QEL_PSI_MARKER(BeamDeflectionIncrease)
QEL_PSI_MARKER(BeamDeflectionDecrease)
QEL_PSI_MARKER(Horrified)
QEL_PSI_MARKER(Choke)
QEL_PSI_MARKER(PsychicStatic)
QEL_PSI_MARKER(PsiBody)
QEL_PSI_MARKER(FPRegenModifier)
QEL_PSI_MARKER(VPRegenModifier)
QEL_PSI_MARKER(PsiSight)
#undef QEL_PSI_MARKER

// ---- Psi points ----

int CQVSEffectListHandler::OnApplyPsiDrain(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c != nullptr && c->m_pStats != nullptr) {
        // A negative amount counts as 0, so a drain cannot fill the pool. The pool stops at 0:
        // with 5 points left, a drain of 8 leaves 0. The effect is then deleted, since there is
        // nothing to undo later.
        const int64_t amount = std::max(0, effect->GetInteger(0));
        c->m_pStats->m_nCurrentPsiPoints =
            Clamp16(std::max<int64_t>(0, c->m_pStats->m_nCurrentPsiPoints - amount));
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyDamagePsiPoints(CQVSObject* target, CGameEffect* effect, int loading) {
    // Damage to Psi points follows the same rule as draining, so a change to OnApplyPsiDrain
    // changes both.
    return OnApplyPsiDrain(target, effect, loading);
}

int CQVSEffectListHandler::OnApplyTemporaryPsi(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c != nullptr && c->m_pStats != nullptr) {
        // Integer 0 must keep its value while the effect lasts, because OnRemoveTemporaryPsi takes
        // the same number off again. An effect of 20 adds 20 now and subtracts 20 at its end.
        c->m_pStats->m_nTemporaryPsiPoints =
            Clamp16(static_cast<int64_t>(c->m_pStats->m_nTemporaryPsiPoints) + effect->GetInteger(0));
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveTemporaryPsi(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    if (c != nullptr && c->m_pStats != nullptr) {
        c->m_pStats->m_nTemporaryPsiPoints =
            Clamp16(static_cast<int64_t>(c->m_pStats->m_nTemporaryPsiPoints) - effect->GetInteger(0));
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyHealPsiPoints(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr) {
        return DELETE_EFFECT;
    }
    const int requested = effect->GetInteger(0);
    const int64_t current = c->m_pStats->m_nCurrentPsiPoints;
    // With 30 points, a maximum of 40 and 20 asked for, the result is 40. A pool already at 45 of
    // 40 is held there by the std::max on the next line, so healing never takes points away. A
    // negative request counts as 0.
    const int64_t healed = std::min<int64_t>(current + std::max(0, requested), c->GetMaxPsiPoints());
    c->m_pStats->m_nCurrentPsiPoints = Clamp16(std::max(current, healed));
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, c->m_idSelf);
    data->SetInteger(0, requested);
    c->SendFeedbackMessage(kEffectListHandlerPsiFeedbackPsiHealed, data);
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyBodyFuel(CQVSObject* target, CGameEffect*, int) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bBodyFuel = 1;
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveBodyFuel(CQVSObject* target, CGameEffect*) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bBodyFuel = 0;
    }
    return DELETE_EFFECT;
}

// ---- Push ----

int CQVSEffectListHandler::OnApplyPsiPush(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    CQVSObject* creator = FindObject(effect->m_oidCreator);
    if (c == nullptr || creator == nullptr) {
        return kKeep;
    }
    // A value other than 0 in integer 0 says that floats 0 to 2 hold the point to be pushed from,
    // as for a burst centred on a place. Otherwise the push starts at the creator.
    const bool given = effect->GetInteger(0) != 0;
    const Vector origin = given ? Vector(effect->GetFloat(0), effect->GetFloat(1), effect->GetFloat(2))
                                : creator->m_vPosition;
    // The path test can be turned off only together with a given origin: integer 1 is ignored when
    // the push comes from the creator.
    const bool testPath = !given || effect->GetInteger(1) == 0;
    const float given3 = effect->GetFloat(3);
    const float distance = given3 != 0.0f && std::isfinite(given3) ? given3 : kDefaultPushDistance;
    const Vector away = Unit(c->m_vPosition - origin);
    // Pushed from (1,0,0) by 5, a creature at (4,0,0) is headed for (9,0,0). The orientation set
    // below is the opposite of the flight, so the creature faces the origin while it slides back.
    Vector destination = c->m_vPosition + away * distance;
    if (away.x != 0.0f || away.y != 0.0f || away.z != 0.0f) {
        c->SetOrientation(Vector(-away.x, -away.y, -away.z));
    }
    CQVSArea* area = c->GetArea();
    if (testPath && area != nullptr) {
        const float radius = c->m_pcPathfindInformation != nullptr ? c->m_pcPathfindInformation->m_fPersonalSpace
                                                                   : c->PersonalSpace();
        CWalkHitInfo hit;
        CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
        CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
        // TestDirectLine works with the area's current search state, so one for this creature is
        // swapped in. It lives on the stack, and the saved pointer must be put back before this
        // block ends or the area would point at a dead variable.
        area->m_pCurrentSearchState = &state;
        const int result = area->TestDirectLine(c->m_vPosition, destination, radius, c->WalkerHeight(), &hit);
        area->m_pCurrentSearchState = saved;
        // 0 means no movement is possible, so the creature flies to where it stands. 1 means the
        // way is clear and the full distance holds.
        if (result == 0) {
            destination = c->m_vPosition;
        } else if (result != 1) {
            // Stopped on the way: where the test says, when it says where.
            destination = hit.m_nResult == CWalkHitInfo::RESULT_BLOCKED ? hit.m_vStopPosition : c->m_vPosition;
        }
    }
    StartStraightFlight(c, destination, kMovePushed);
    // The pushed state is applied even when the path was blocked at once and the creature does not
    // leave its place.
    ApplyNewSetState(c, effect, kStatePushed);
    return kKeep;
}

int CQVSEffectListHandler::OnRemovePsiPush(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* c = AsCreature(target)) {
        // The orientation lock is released first. Then a temporary AI state effect takes over for
        // 2.55 seconds, so the creature does not return to normal the moment the push ends.
        c->SetLockOrientationToObject(CQVSObject::INVALID_OBJECT_ID, 0);
        CGameEffect* lock = NewEffect(EFFECT_SET_AI_STATE, CGameEffect::DURATION_TYPE_TEMPORARY, effect->m_oidCreator);
        lock->m_fDuration = kPushLockSeconds;
        lock->SetInteger(0, kMaskAsleep);
        c->ApplyEffect(lock, 0, 0);
    }
    return DELETE_EFFECT;
}

// ---- Glowblade throw ----

int CQVSEffectListHandler::OnApplyGlowbladeThrow(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* thrower = AsCreature(target);
    if (thrower == nullptr) {
        return kKeep;
    }
    CQVSCreatureStats* s = thrower->m_pStats;
    // The thrown flag is set unless one of the two powers is known, and missing stats count as
    // knowing neither. This happens before the test for a blade in the hand, so the flag can be
    // set without a flight.
    if (s == nullptr || (!s->HasSpell(0, kPowerBladeDeflectA, 0) && !s->HasSpell(0, kPowerBladeDeflectB, 0))) {
        thrower->m_bGlowbladeThrown = 1;
    }
    if (thrower->GetItemInSlot(kEffectListHandlerPsiSlotMainHand) == nullptr) {
        return kKeep;
    }
    // Five places are enough for the longest route: the thrower, up to three targets, and the
    // thrower again for the way back.
    CQVSObject* stops[5] = {thrower, nullptr, nullptr, nullptr, nullptr};
    int count = 1;
    for (int i = 0; i < 3; ++i) {
        CQVSObject* next = FindObject(effect->GetObjectID(i));
        // The first id that finds no object ends the route, and the ids after it are ignored even
        // if their objects exist.
        if (next == nullptr) {
            break;
        }
        stops[count++] = next;
    }
    if (count == 1) {
        return kKeep;
    }
    stops[count++] = thrower;
    float length = 0.0f;
    for (int i = 0; i + 1 < count; ++i) {
        length += Distance(stops[i]->m_vPosition, stops[i + 1]->m_vPosition);
    }
    const int castTime = CastTime(effect->GetInteger(0) != 0 ? kPowerThrowFast : kPowerThrowSlow);
    // Without a cast time or a route the blade has nowhere to go in no time.
    if (castTime <= 0 || !(length > 0.0f) || !std::isfinite(length)) {
        return kKeep;
    }
    // Legs share the cast time by their length. With a route of 20 and a cast time of 1000, the
    // rate is 40, and a leg of 5 takes 5 / 40 * 2000 = 250 ms, a quarter of the time. The factor
    // 2000 stands in both formulas and cancels out, so change it in both or not at all.
    const float rate = length / static_cast<float>(castTime) * 2000.0f;
    thrower->m_fGlowBladeThrowRate = rate;
    // One six-sided die for every two levels, rounded down: level 7 throws 3 dice. Without stats
    // there are none. The count is limited to 255 where it is used, as RollDice receives it as a
    // byte.
    const int dice = static_cast<int>((s != nullptr ? s->GetLevel(0) : 0) * 0.5f);
    uint32_t start = 0;
    for (int i = 0; i + 1 < count; ++i) {
        CQVSObject* from = stops[i];
        CQVSObject* to = stops[i + 1];
        const uint32_t legMs = static_cast<uint32_t>(Distance(from->m_vPosition, to->m_vPosition) / rate * 2000.0f);
        CGameEffect* blade = NewEffect(EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_TEMPORARY, thrower->m_idSelf);
        // The flying visual lasts as long as its leg, turned from milliseconds into seconds. It is
        // posted for the leg's start, with the leg's two ends as caller and target.
        blade->m_fDuration = static_cast<float>(legMs) / 1000.0f;
        blade->SetInteger(0, kVisualFlyingBlade);
        blade->SetInteger(2, 0);
        blade->SetObjectID(0, from->m_idSelf);
        blade->SetObjectID(1, thrower->m_idSelf);
        PostEffect(start, from->m_idSelf, to->m_idSelf, blade);
        const uint32_t end = start + legMs;
        // The last leg leads back to the thrower, who is neither hurt nor shown an impact.
        if (to != thrower) {
            int32_t amount = g_pRules != nullptr ? g_pRules->RollDice(static_cast<uint8_t>(std::clamp(dice, 0, 255)), 6) : 0;
            // The dice and the victim's resistance and immunity are settled now, at the throw,
            // although the damage arrives only when the blade does. Targets that are not creatures
            // take the full roll.
            if (CQVSCreature* victim = AsCreature(to)) {
                amount = victim->DoDamageResistance(thrower, amount, DAMAGE_FLAG_BEAM, 0, 0, 0);
                amount = victim->DoDamageImmunity(thrower, amount, DAMAGE_FLAG_BEAM, 0, 0);
            }
            CGameEffect* damage = NewDamage(thrower->m_idSelf, CGameEffect::DURATION_TYPE_TEMPORARY, 21, 12, amount);
            PostEffect(end, from->m_idSelf, to->m_idSelf, damage);
            CGameEffect* impact = NewEffect(EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS,
                                            thrower->m_idSelf);
            impact->SetInteger(0, kVisualBladeImpact);
            impact->SetInteger(2, 0);
            impact->SetObjectID(0, thrower->m_idSelf);
            PostEffect(end, from->m_idSelf, to->m_idSelf, impact);
        }
        // Each leg begins when the one before it ends, so legs of 250, 500 and 250 ms start at 0,
        // 250 and 750.
        start = end;
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveGlowbladeThrow(CQVSObject* target, CGameEffect*) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bGlowbladeThrown = 0;
    }
    return DELETE_EFFECT;
}

// ---- Assured hit and deflection ----

int CQVSEffectListHandler::OnApplyAssuredHit(CQVSObject* target, CGameEffect*, int) {
    CQVSCreature* c = AsCreature(target);
    // The creature has a single flag and no record of which effect set it. A second effect is
    // therefore dropped, and the flag keeps one effect that sets and clears it.
    if (c == nullptr || c->m_bAssuredHit) {
        return kDrop;
    }
    c->m_bAssuredHit = 1;
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveAssuredHit(CQVSObject* target, CGameEffect*) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bAssuredHit = 0;
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyAssuredDeflection(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    // Either flag being set means that a deflection effect is already in force, so a second one is
    // dropped. This matters because OnRemoveAssuredDeflection clears both flags without asking who
    // set them.
    if (c == nullptr || c->m_bDeflectBack || c->m_bAssuredDeflection) {
        return kDrop;
    }
    c->m_bAssuredDeflection = 1;
    if (effect->GetInteger(0) != 0) {
        c->m_bDeflectBack = 1;
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveAssuredDeflection(CQVSObject* target, CGameEffect*) {
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_bAssuredDeflection = 0;
        c->m_bDeflectBack = 0;
    }
    return DELETE_EFFECT;
}

// ---- Psi jump ----

int CQVSEffectListHandler::OnApplyPsiJump(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* jumper = AsCreature(target);
    CQVSCreature* victim = FindCreature(effect->GetObjectID(0));
    if (jumper == nullptr || victim == nullptr) {
        return kKeep;
    }
    // The jump has two stages. The jumper turns to the victim and shows the visual now, and the
    // flight itself waits in an EFFECT_PSIJUMP_DELAYED posted to the jumper 300 ms ahead.
    jumper->SetLockOrientationToObject(victim->m_idSelf, 0);
    CGameEffect* landing = Derive(effect, EFFECT_PSIJUMP_DELAYED);
    landing->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    // The victim travels as an id and not as a pointer, so the second stage looks it up again and
    // simply ends if the creature has gone in the meantime.
    landing->SetObjectID(0, victim->m_idSelf);
    PostEffect(kJumpDelayMs, jumper->m_idSelf, jumper->m_idSelf, landing);
    CGameEffect* visual = Derive(effect, EFFECT_VISUALEFFECT);
    visual->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    visual->SetInteger(0, kVisualJump);
    jumper->ApplyEffect(visual, loading, 0);
    return kKeep;
}

int CQVSEffectListHandler::OnRemovePsiJump(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyPsiJumpDelayed(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* jumper = AsCreature(target);
    CQVSCreature* victim = FindCreature(effect->GetObjectID(0));
    if (jumper == nullptr || victim == nullptr) {
        return kKeep;
    }
    jumper->SetLockOrientationToObject(victim->m_idSelf, 0);
    const Vector toward = Unit(victim->m_vPosition - jumper->m_vPosition);
    // The landing point lies on the line between the two, short of the victim by the attack range.
    // From (0,0,0) to a victim at (10,0,0) with a range of 2 it is (8,0,0).
    Vector landing = victim->m_vPosition - toward * jumper->DesiredAttackRange(victim->m_idSelf, 1);
    CServerQelAppInternal* server = Server();
    CServerQelApp* facade = server != nullptr ? server->m_pFacade : nullptr;
    // If the landing point will not do, the victim makes room: with the numbers above it is driven
    // on to (12,0,0) and the jumper takes its old place at (10,0,0). Without a server facade the
    // point is used untested.
    if (facade != nullptr && !facade->TestSafeLocation(victim->m_idSelf, landing)) {
        const int engaged = jumper->m_pcCombatRound != nullptr ? jumper->m_pcCombatRound->m_bEngaged : 0;
        const Vector back = victim->m_vPosition + toward * jumper->DesiredAttackRange(victim->m_idSelf, engaged);
        CQVSCreature::MoveRequest move;
        move.m_vTarget = back;
        move.m_oidArea = victim->GetAreaId();
        victim->AddMoveToPointActionToFront(move);
        // The victim's position is copied before its flight starts, because that flight moves the
        // victim and the jumper is to land where it stood.
        landing = victim->m_vPosition;
        StartStraightFlight(victim, back, kMoveKnockedBack);
        ApplyNewSetState(victim, effect, kStateKnockedBack);
    }
    StartStraightFlight(jumper, landing, kMoveJumping);
    return kKeep;
}

int CQVSEffectListHandler::OnRemovePsiJumpDelayed(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// ---- Resisted and fizzled powers ----

int CQVSEffectListHandler::OnApplyPsiResisted(CQVSObject* target, CGameEffect* effect, int loading) {
    if (target == nullptr) {
        return DELETE_EFFECT;
    }
    CGameEffect* visual = NewEffect(EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS, target->m_idSelf);
    visual->SetInteger(0, kVisualResisted);
    // Object 0 is the slot from which OnApplyVisualEffect takes the source, so the visual is tied
    // to whoever used the power, even though the target is its creator. OnApplyPoison fills this
    // slot for its resisted powers.
    visual->SetObjectID(0, effect->GetObjectID(0));
    target->ApplyEffect(visual, loading, 0);
    target->SetAnimation(kAnimationResisted);
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyPsiFizzle(CQVSObject* target, CGameEffect*, int loading) {
    if (target != nullptr) {
        CGameEffect* visual = NewEffect(EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS, target->m_idSelf);
        visual->SetInteger(0, kVisualFizzle);
        target->ApplyEffect(visual, loading, 0);
    }
    // The visual is the whole result, and it was handed to the target as an effect of its own, so
    // this one can be deleted at once.
    return DELETE_EFFECT;
}

// ---- Psi shield ----

int CQVSEffectListHandler::OnApplyPsiShield(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    CQVCCreature* twin = c->GetClientCreature();
    const auto psiShield = g_cQVSClientTwinServices.GetPsiShield;
    // An older shield is removed only when the client twin says that one is showing. FirstOther
    // passes over the effect being applied, so the new shield does not remove itself.
    if (twin != nullptr && psiShield != nullptr && psiShield(twin)) {
        if (CGameEffect* old = FirstOther(c, effect, EFFECT_PSISHIELD)) {
            c->RemoveEffectById(old->m_nID);
        }
    }
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPsiShieldsTable
                                                                          : nullptr;
    const int row = effect->GetInteger(0);
    // The row's default visual is read first. The loop then compares up to four appearances and
    // the first match replaces it, so a creature that matches none keeps the default.
    int visual = PsiShieldCell(table, row, "VisualEffectDef");
    static const char* const kAppearances[4] = {"Appearance_01", "Appearance_02", "Appearance_03", "Appearance_04"};
    static const char* const kVisuals[4] = {"VisualEffect_01", "VisualEffect_02", "VisualEffect_03", "VisualEffect_04"};
    for (int i = 0; i < 4; ++i) {
        int appearance = 0;
        if (table != nullptr && table->GetINTEntry(row, CQelString(kAppearances[i]), &appearance) &&
            appearance == c->m_nAppearance) {
            visual = PsiShieldCell(table, row, kVisuals[i]);
            break;
        }
    }
    CGameEffect* shown = Derive(effect, EFFECT_VISUALEFFECT);
    // The shielded creature is made the creator of both derived effects, whoever created the
    // shield.
    shown->m_oidCreator = c->m_idSelf;
    shown->SetInteger(0, visual);
    c->ApplyEffect(shown, 0, 0);
    CGameEffect* resistance = Derive(effect, EFFECT_DAMAGE_RESISTANCE);
    resistance->m_oidCreator = c->m_idSelf;
    resistance->SetSubType(8);
    resistance->SetInteger(0, PsiShieldCell(table, row, "DamageFlags"));
    resistance->SetInteger(1, PsiShieldCell(table, row, "Resistance"));
    resistance->SetInteger(2, PsiShieldCell(table, row, "Amount"));
    resistance->SetInteger(3, PsiShieldCell(table, row, "VulnerFlags"));
    // The 1 in integer 4 marks this resistance as belonging to a shield. OnApplyDestroyShields
    // looks for exactly this mark and leaves other damage resistances alone.
    resistance->SetInteger(4, 1);
    c->ApplyEffect(resistance, 0, 0);
    return kKeep;
}

int CQVSEffectListHandler::OnRemovePsiShield(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyDestroyShields(CQVSObject* target, CGameEffect*, int) {
    if (target == nullptr) {
        return DELETE_EFFECT;
    }
    for (int i = 0; i < target->m_appliedEffects.m_nCount;) {
        const CGameEffect* e = target->m_appliedEffects[i];
        if (e->m_nType != EFFECT_DAMAGE_RESISTANCE || e->GetInteger(4) != 1) {
            ++i;
            continue;
        }
        // After a removal the walk starts again from the front, because the list has changed and
        // old positions no longer hold. If the removal fails it moves on one place, or the loop
        // would meet the same effect for ever.
        i = target->RemoveEffectById(e->m_nID) ? 0 : i + 1;
    }
    return DELETE_EFFECT;
}

// ---- Pure good and pure evil powers ----

int CQVSEffectListHandler::OnApplyPureGoodPowers(CQVSObject* target, CGameEffect* effect, int) {
    return ApplyPurePowers(target, effect, true);
}

int CQVSEffectListHandler::OnRemovePureGoodPowers(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyPureEvilPowers(CQVSObject* target, CGameEffect* effect, int) {
    return ApplyPurePowers(target, effect, false);
}

int CQVSEffectListHandler::OnRemovePureEvilPowers(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// ---- Fury ----

int CQVSEffectListHandler::OnApplyFury(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr || c->m_pStats == nullptr) {
        return kKeep;
    }
    // A damage bonus of 0 goes with an active fury, while OnRemoveFury sets -1 for none. A new
    // fury therefore starts the bonus afresh, even on top of another.
    c->m_pStats->m_nFuryDamageBonus = 0;
    switch (effect->m_nSpellId) {
        // The powers come in pairs that share a level. With any other power the level on the
        // creature stays what it was.
        case 164: case 271: c->m_pStats->m_nFuryLevel = 7; break;
        case 165: case 272: c->m_pStats->m_nFuryLevel = 8; break;
        case 166: case 273: c->m_pStats->m_nFuryLevel = 9; break;
        default: break;
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveFury(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    // With two furies on the creature, the end of the first leaves level and bonus alone, and only
    // the last one to go resets them.
    if (c != nullptr && c->m_pStats != nullptr && CountOthers(c, effect, EFFECT_FURY) == 0) {
        c->m_pStats->m_nFuryDamageBonus = -1;
        c->m_pStats->m_nFuryLevel = 0;
    }
    return DELETE_EFFECT;
}

// ---- Faction modifier ----

int CQVSEffectListHandler::OnApplyFactionModifier(CQVSObject* target, CGameEffect* effect, int loading) {
    CServerQelAppInternal* server = Server();
    if (loading || target == nullptr) {
        return kKeep;
    }
    int32_t previous = -1;
    if (server != nullptr) {
        server->GetFactionOfObject(target->m_idSelf, &previous);
    }
    // The faction the object had is kept in integer 1, as OnRemoveFactionModifier needs it for the
    // way back, so it must be read before MoveToFaction runs. On loading the handler returns
    // earlier, which leaves the stored value untouched.
    effect->SetInteger(1, previous);
    CFactionManager* factions = server != nullptr ? server->m_pFactionManager : nullptr;
    CQVSCreature* c = AsCreature(target);
    // Only a move into an NPC faction is carried out, and player characters are not moved. These
    // cases drop the effect before the object has been changed.
    if (factions == nullptr || !factions->GetIsNPCFaction(effect->GetInteger(0)) ||
        (c != nullptr && c->m_pStats != nullptr && c->m_pStats->m_bIsPC)) {
        return kDrop;
    }
    target->m_bFactionModified = 1;
    MoveToFaction(target, factions, effect->GetInteger(0));
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveFactionModifier(CQVSObject* target, CGameEffect* effect) {
    CServerQelAppInternal* server = Server();
    if (server == nullptr || target == nullptr) {
        return DELETE_EFFECT;
    }
    const char* global = effect->m_nSpellId == 184   ? "000_Beast_Conf_Active"
                         : effect->m_nSpellId == 269 ? "000_Automech_Conf_Active"
                         : effect->m_nSpellId == 200 ? "000_Human_Conf_Active"
                                                     : nullptr;
    // For these three powers the matching global variable is set back to 0 when the effect ends.
    // It comes before the test for the faction manager, so it happens even if the object cannot be
    // moved back.
    if (global != nullptr) {
        server->m_cGlobalVariableTable.SetValueNumber(CQelString(global), 0);
    }
    if (server->m_pFactionManager == nullptr) {
        return DELETE_EFFECT;
    }
    target->m_bFactionModified = 0;
    MoveToFaction(target, server->m_pFactionManager, effect->GetInteger(1));
    return DELETE_EFFECT;
}

// ---- Assassinate ----

int CQVSEffectListHandler::OnApplyAssassinate(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return DELETE_EFFECT;
    }
    const int health = c->GetCurrentHitPoints(0);
    int amount = 0;
    // With 50 hit points the amounts are 25 for grade 3, 16 for grade 2 and 12 for grade 1, as
    // integer division rounds down. With 3 hit points grade 1 gives 0, and then no damage effect
    // is made.
    switch (effect->GetInteger(0)) {
        case 3: amount = health / 2; break;
        case 2: amount = health / 3; break;
        case 1: amount = health / 4; break;
        default: break;
    }
    if (amount > 0) {
        // 22 integers are asked for, one more than the thrown blade uses, because slot 21 is
        // written below. The amount stands in slot 4 here and in slot 12 there.
        CGameEffect* damage = NewDamage(effect->m_oidCreator, CGameEffect::DURATION_TYPE_INSTANTANEOUS, 22, 4, amount);
        damage->SetInteger(17, DAMAGE_FLAG_PIERCING);
        damage->SetInteger(21, 0);
        c->ApplyEffect(damage, 0, 0);
    }
    return DELETE_EFFECT;
}
