// What the rest of the system asks of a creature: the objects around the
// steered creature for passive selection, the nearest visible enemy,
// resting, the de-duplicated attack and damage effects, reputation,
// pacifying and ending combat, portraits, pending user actions,
// unsummoning and a few small setters.
#include <cmath>
#include <vector>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQVVisibilityNode.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"

using namespace CreatureConstants;

namespace {

constexpr float kQueryEyeHeight = 1.5f;
// The selection cone starts this far behind the creature, which widens it at close range. An
// object 1 unit to the side still counts as ahead, since 4 / sqrt(17) is about 0.97, while one 3
// units to the side gives 4 / 5 = 0.8 and does not.
constexpr float kSelectionEyeBack = 4.0f;
// Cosine of 30 degrees, so the cone spans 30 degrees to each side of the facing. A larger cosine
// means a narrower cone.
constexpr float kSelectionAheadCosine = 0.866f;
constexpr float kRestEnemyRange = 30.0f;
// Ids from this value upward, 0xFFFE and 0xFFFF, are not looked up as rows of the portrait table.
constexpr uint16_t kPortraitNone = 0xFFFE;
constexpr uint32_t kCreatureQueriesActionRest = 42;
constexpr uint16_t kCreatureQueriesTypeVisualEffect = 30;
// Names the lower of two neighbouring effect types; GetFilteredEffectList accepts this type and
// the next one. The same holds for the damage constant below.
constexpr uint16_t kFilterAttackIncrease = 10;
constexpr uint16_t kFilterDamageIncrease = 13;

CQVSCreature* QueryCreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

CGameObject* QueryObjectById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetGameObject(id) : nullptr;
}

float QueryLength(const Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float QueryDot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector QueryRaised(const Vector& p) {
    return Vector(p.x, p.y, p.z + kQueryEyeHeight);
}

// A creature that may be acted on: alive, and not a party member without
// hit points.
int QueryLiving(CQVSCreature* creature) {
    return !creature->GetDead() && !creature->IsDyingPartyMember();
}

int QueryIndexOf(const CQelArrayList<uint64_t>& list, uint64_t id) {
    for (int i = 0; i < list.m_nCount; ++i) {
        if (list[i] == id) {
            return i;
        }
    }
    return -1;
}

// Maps a damage table row to its rank so that damage amounts can be compared. Without rules or a
// table each row ranks 0, and since the caller replaces only on a strictly greater rank, the first
// effect found then stays.
int QueryRank(int32_t row) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pIPRPDamageTable
                                                                         : nullptr;
    int rank = 0;
    if (table != nullptr) {
        table->GetINTEntry(row, CQelString("Rank"), &rank);
    }
    return rank;
}

}  // namespace

// ---- Passive selection ----

int CQVSCreature::ValidNearestObjectType(CGameObject* object, int* hostile) {
    *hostile = 0;
    if (object == nullptr) {
        return 0;
    }
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        if (!QueryLiving(creature)) {
            return 0;
        }
        // Spot detection runs only when the visibility list does not already mark the creature as
        // seen.
        CQVVisibilityNode* node = GetVisibleListElement(creature->m_idSelf);
        if (!((node != nullptr && node->GetSeen()) || DoSpotDetection(creature, 0))) {
            return 0;
        }
        *hostile = CQVSObjectActionHandlers::GetAIStateReputation(this, creature->m_idSelf) == 2;
        return 1;
    }
    // Only trap triggers qualify, and only if this creature detected them, has a reputation of 90
    // or more with them, or shares their faction. Hostile stays 0, so the caller applies its range
    // for other objects.
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        if (!trigger->m_bTrap) {
            return 0;
        }
        return trigger->m_lTrapDetectedBy.Contains(m_idSelf) ||
               CQVSObjectActionHandlers::GetReputation(trigger, m_idSelf, 0) > 89 ||
               (m_pStats != nullptr && trigger->m_nFactionId == m_pStats->m_nFactionId);
    }
    // A useable placeable is selectable whatever its attitude. It counts as hostile only if its
    // own flag is set and the reputation is 10 or lower.
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        if (!placeable->m_bUseable) {
            return 0;
        }
        *hostile = placeable->m_bHostile && CQVSObjectActionHandlers::GetReputation(placeable, m_idSelf, 0) < 11;
        return 1;
    }
    if (CQVSDoor* door = object->AsQVSDoor()) {
        return door->m_nOpenState == 0 && !door->m_bStatic;
    }
    return 0;
}

// Fills around with the objects in range sorted by angle from the facing, and ahead with those
// inside the forward cone sorted by distance. Only around is emptied here; entries already in
// ahead stay there, behind the new ones. A creature not listed in an area gets an empty around and
// an untouched ahead.
void CQVSCreature::GetNearestObjects(float hostileRange, float otherRange, CQelArrayList<uint64_t>& ahead,
                                     CQelArrayList<uint64_t>& around) {
    around.SetSize(0);
    CQVSArea* area = GetArea();
    const int place = area != nullptr ? QueryIndexOf(area->m_aGameObjects, m_idSelf) : -1;
    if (place < 0) {
        return;
    }
    Vector facing = m_vOrientation;
    const float facingLength = QueryLength(facing);
    // A zero orientation stays zero rather than being divided by zero. The cone test below then
    // yields 0 and puts nothing into ahead, while around is still filled, with angles measured
    // from yaw 0.
    if (facingLength > 0.0f) {
        facing = Vector(facing.x / facingLength, facing.y / facingLength, facing.z / facingLength);
    }
    const Vector eye = m_vPosition - facing * kSelectionEyeBack;
    const float facingYaw = std::atan2(facing.y, facing.x) * 57.29578f;
    std::vector<float> angles;
    std::vector<float> distances;
    const int count = area->m_aGameObjects.m_nCount;
    // Starts at this creature's own place in the area list and alternates one step down, one step
    // up. Step 0 is left out, so the creature never selects itself. The loop goes on until both
    // ends are passed, so an index out of range on one side is merely skipped.
    for (int step = 1; place - step >= 0 || place + step < count; ++step) {
        for (int index : {place - step, place + step}) {
            if (index < 0 || index >= count) {
                continue;
            }
            CGameObject* object = QueryObjectById(area->m_aGameObjects[index]);
            CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
            int hostile = 0;
            if (serverObject == nullptr || !ValidNearestObjectType(object, &hostile)) {
                continue;
            }
            const Vector to = serverObject->m_vPosition - m_vPosition;
            // Distances stay squared here and are compared with the squared limit, which avoids a
            // square root per object. An object exactly at the limit is left out.
            const float d2 = QueryDot(to, to);
            const float limit = hostile ? hostileRange : otherRange;
            if (!(d2 < limit * limit)) {
                continue;
            }
            // Angle of the object relative to the facing, in degrees and growing counterclockwise.
            // With a facing of 90 and an object at 30 the difference is -60, which the loop below
            // turns into 300.
            float angle = std::atan2(to.y, to.x) * 57.29578f - facingYaw;
            while (angle < 0.0f) {
                angle += 360.0f;
            }
            // 359, not 360: an angle just under 360 ends up just under 0.
            while (angle > 359.0f) {
                angle -= 360.0f;
            }
            int at = 0;
            // angles runs parallel to around, so both must receive their insertion at the same
            // index. Using <= places an object after those with an equal angle, in the order they
            // were found.
            while (at < around.m_nCount && angles[at] <= angle) {
                ++at;
            }
            around.Insert(serverObject->m_idSelf, at);
            angles.insert(angles.begin() + at, angle);

            const Vector fromEye = serverObject->m_vPosition - eye;
            const float eyeLength = QueryLength(fromEye);
            // Two tests are needed because the cone's tip lies behind the creature: the first
            // drops objects behind the creature itself, which could still be inside the cone, and
            // the second applies the cone. The length check prevents a division by zero for an
            // object exactly at the tip.
            if (QueryDot(facing, to) >= 0.0f && eyeLength > 0.0f &&
                QueryDot(fromEye, facing) / eyeLength > kSelectionAheadCosine) {
                int slot = 0;
                // distances holds the squared distances of the entries added during this call
                // only, hence the separate bound on its size.
                while (slot < ahead.m_nCount && slot < static_cast<int>(distances.size()) && distances[slot] <= d2) {
                    ++slot;
                }
                ahead.Insert(serverObject->m_idSelf, slot);
                distances.insert(distances.begin() + slot, d2);
            }
        }
    }
}

// Searches outwards through the area list in both directions for a seen enemy with a clear line of
// sight, and returns its id or INVALID_OBJECT_ID. With a reference, distance is measured from that
// creature and hostility is judged towards it; visibility is still that of this creature.
uint64_t CQVSCreature::GetNearestEnemy(float range, uint64_t exclude, uint64_t reference) {
    CQVSArea* area = GetArea();
    const int place = area != nullptr ? QueryIndexOf(area->m_aGameObjects, m_idSelf) : -1;
    if (place < 0) {
        return INVALID_OBJECT_ID;
    }
    Vector origin = m_vPosition;
    CQVSCreature* referenceCreature = nullptr;
    if (reference != INVALID_OBJECT_ID) {
        referenceCreature = QueryCreatureById(reference);
        // A reference that no longer exists leaves nothing to measure from.
        if (referenceCreature == nullptr) {
            return INVALID_OBJECT_ID;
        }
        origin = referenceCreature->m_vPosition;
    }
    // Serves as range limit and as the shortest distance so far. It shrinks with each accepted
    // enemy, so later candidates must be strictly nearer, and an enemy exactly at range is not
    // returned.
    float best = range;
    uint64_t result = INVALID_OBJECT_ID;
    const int count = area->m_aGameObjects.m_nCount;
    int down = place - 1;
    int up = place + 1;
    int downOpen = 1;
    int upOpen = 1;
    while (downOpen || upOpen) {
        for (int upward = 0; upward < 2; ++upward) {
            // The references choose the index and open flag of one direction, so a single loop
            // body serves both. They must stay references, or the progress of a direction would be
            // lost.
            int& index = upward ? up : down;
            int& open = upward ? upOpen : downOpen;
            if (!open) {
                continue;
            }
            if (index < 0 || index >= count) {
                open = 0;
                continue;
            }
            CGameObject* object = QueryObjectById(area->m_aGameObjects[index]);
            // The index moves on before the object is examined, so each continue below leaves the
            // direction at its next entry. Moving this further down would make a skipped object
            // repeat forever.
            index += upward ? 1 : -1;
            CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
            if (serverObject == nullptr) {
                continue;
            }
            // Giving up a direction here depends on the area list being ordered by x. With best at
            // 30, an object 31 away along x ends the search on its side.
            if (std::fabs(serverObject->m_vPosition.x - m_vPosition.x) > best) {
                open = 0;
                continue;
            }
            CQVSCreature* candidate = object->AsQVSCreature();
            if (candidate == nullptr || candidate == this || candidate->m_idSelf == exclude || !QueryLiving(candidate)) {
                continue;
            }
            // Only creatures already marked as seen count. Unlike ValidNearestObjectType, no spot
            // detection is attempted here.
            CQVVisibilityNode* node = GetVisibleListElement(candidate->m_idSelf);
            if (node == nullptr || !node->GetSeen()) {
                continue;
            }
            // Without a reference the question is how this creature regards the candidate; with
            // one it is how the candidate regards the reference.
            const int enemy = referenceCreature == nullptr
                                  ? CQVSObjectActionHandlers::GetAIStateReputation(this, candidate->m_idSelf) == 2
                                  : CQVSObjectActionHandlers::GetAIStateReputation(candidate, reference) == 2;
            if (!enemy) {
                continue;
            }
            // Measures the gap between the bodies rather than between their centres: 10 units
            // apart with a personal space of 0.5 each gives 9. Overlapping creatures can give a
            // negative value, which still compares correctly.
            const float distance =
                QueryLength(origin - candidate->m_vPosition) - PersonalSpace() - candidate->PersonalSpace();
            if (!(distance < best)) {
                continue;
            }
            const Vector from = QueryRaised(upward ? origin : m_vPosition);
            // Sight is tested last, so it is traced only for enemies that would beat the current
            // best. A blocked enemy leaves best unchanged, which lets a farther but visible one be
            // chosen.
            if (area->ClearLineOfSight(from, QueryRaised(candidate->m_vPosition), nullptr, nullptr, m_idSelf,
                                       candidate->m_idSelf, 0, 0)) {
                result = candidate->m_idSelf;
                best = distance;
            }
        }
    }
    return result;
}

// ---- Rest ----

void CQVSCreature::Rest(int) {
    // The refusals down to the enemy check return before anything is changed, so the queued
    // actions survive them.
    if (GetDead()) {
        return;
    }
    CQVSArea* area = GetArea();
    if (m_bPlayerControlled && area != nullptr && area->m_bNoRest) {
        SendFeedbackMessage(54, nullptr);
        return;
    }
    // This check applies to creatures without a player as well, whereas the area's rest ban and
    // the excited timer hold back only player controlled ones.
    if (GetNearestEnemy(kRestEnemyRange, INVALID_OBJECT_ID, INVALID_OBJECT_ID) != INVALID_OBJECT_ID) {
        SendFeedbackMessage(186, nullptr);
        return;
    }
    // The queue is emptied before the excited timer is checked, so a refusal at that point has
    // already dropped the pending actions.
    ClearAllActions(0);
    if (m_bPlayerControlled && m_nExcitedStateTimer > 0) {
        SendFeedbackMessage(17, nullptr);
        return;
    }
    m_nActionProgress[0] = 0;
    ClearActivities(0x0F);
    SetActivity(kActivityResting, 1, 0);
    ActionManager(8);
    if (m_bPlayerControlled) {
        SendFeedbackMessage(18, nullptr);
        CServerQelAppInternal* server = Server();
        CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
        // Only player controlled creatures signal the module; others start resting without this
        // event.
        if (module != nullptr) {
            CScriptEvent* event = new CScriptEvent();
            event->m_nType = 35;
            event->SetInteger(0, 1);
            PostAIEvent(0, m_idSelf, module->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
        }
    }
    // Widened to 32 bits because the action takes its parameters by address, as untyped pointers.
    // The types, the values and the count of 2 passed to AddAction must stay in step.
    uint32_t controlled = static_cast<uint32_t>(m_bPlayerControlled);
    uint32_t zero = 0;
    const uint32_t types[] = {CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_INTEGER};
    void* values[] = {&controlled, &zero};
    AddAction(kCreatureQueriesActionRest, 0xFFFF, types, values, 2);
}

// ---- Effects, reputation and combat ----

CQelArrayList<CGameEffect*>* CQVSCreature::GetFilteredEffectList(uint8_t kind) {
    // The list is allocated here and no pointer to it is kept, so the caller has to delete it. Its
    // elements are the very pointers held in m_appliedEffects and must not be deleted with it. An
    // unknown kind gives an empty list, not null.
    CQelArrayList<CGameEffect*>* list = new CQelArrayList<CGameEffect*>();
    if (kind != 1 && kind != 2) {
        return list;
    }
    const uint16_t low = kind == 1 ? kFilterAttackIncrease : kFilterDamageIncrease;
    // Integer 0 holds the strength; the integers from 1 to this index must agree for two effects
    // to count as duplicates.
    const int lastInteger = kind == 1 ? 4 : 5;
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        CGameEffect* effect = m_appliedEffects[i];
        // Kind 1 lets types 10 and 11 pass, kind 2 types 13 and 14. The two types of a pair are
        // never merged, since the duplicate test also compares the type.
        if (effect->m_nType < low || effect->m_nType > low + 1) {
            continue;
        }
        int match = -1;
        // Looks for the first listed effect that duplicates this one. A spell id of -1 on either
        // side matches any spell; otherwise the ids must be equal.
        for (int j = 0; j < list->m_nCount && match < 0; ++j) {
            const CGameEffect* listed = (*list)[j];
            int same = listed->m_nType == effect->m_nType &&
                       (listed->m_nSpellId == -1 || effect->m_nSpellId == -1 || listed->m_nSpellId == effect->m_nSpellId);
            for (int k = 1; k <= lastInteger && same; ++k) {
                same = listed->GetInteger(k) == effect->GetInteger(k);
            }
            match = same ? j : -1;
        }
        // The stronger duplicate takes over the slot of the weaker, and a tie keeps the earlier
        // one. Otherwise equal attack effects of 2 and then 4 leave only the 4. Damage effects are
        // compared by rank, because their integer 0 is a table row and not an amount.
        if (match < 0) {
            list->Add(effect);
        } else if (kind == 1 ? effect->GetInteger(0) > (*list)[match]->GetInteger(0)
                             : QueryRank(effect->GetInteger(0)) > QueryRank((*list)[match]->GetInteger(0))) {
            (*list)[match] = effect;
        }
    }
    return list;
}

void CQVSCreature::PacifyCreature(uint64_t id) {
    CQVSCreature* other = QueryCreatureById(id);
    if (other == nullptr) {
        return;
    }
    // A creature that neither targets this one with an attack or spell nor has it as last hostile
    // actor is left alone, so its fights with others go on.
    if (other->m_oidAttemptedAttackTarget != m_idSelf && other->m_oidAttackTarget != m_idSelf &&
        other->m_oidAttemptedSpellTarget != m_idSelf && other->m_oidSpellTarget != m_idSelf &&
        other->m_oidLastHostileActor != m_idSelf) {
        return;
    }
    other->SetCombatState(0, 1, 0);
    // Cleared only if it names this creature; another opponent recorded there is kept.
    if (other->m_oidLastHostileActor == m_idSelf) {
        other->SetLastHostileActor(INVALID_OBJECT_ID, 1);
    }
    other->ClearHostileActionsVersus(this);
}

// Applies the single creature version to each other creature in the same area. The checks there
// decide who is affected, and without an area nothing happens.
void CQVSCreature::PacifyCreature() {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSCreature* other = QueryCreatureById(area->m_aGameObjects[i]);
        if (other != nullptr && other != this) {
            PacifyCreature(other->m_idSelf);
        }
    }
}

// Ends combat on this creature's side only; opponents keep theirs unless PacifyCreature is called.
// Passing null instead of a creature means the hostile actions are not tied to one opponent.
void CQVSCreature::CancelCombat(int endRound) {
    ClearAllActions(0);
    SetCombatState(0, 1, 0);
    SetLastHostileActor(INVALID_OBJECT_ID, 1);
    ClearHostileActionsVersus(nullptr);
    if (m_pcCombatRound != nullptr) {
        m_pcCombatRound->EndCombatRound(endRound);
        // The target is reset after the round has ended, so this value is the one that remains.
        m_pcCombatRound->m_oidRoundTarget = INVALID_OBJECT_ID;
    }
    CQVCCreature* twin = GetClientCreature();
    // Both the twin and the service pointer may be absent, so each is checked before the client is
    // told.
    if (twin != nullptr && g_cQVSClientTwinServices.SetCombatMode != nullptr) {
        g_cQVSClientTwinServices.SetCombatMode(twin, 0);
    }
}

void CQVSCreature::AutoCloseGUIPanels(int) {
    CQVSPlayer* player = GetControllingPlayer();
    if (player == nullptr || player->m_pContainerGUI == nullptr ||
        player->m_pContainerGUI->m_oidContainer == INVALID_OBJECT_ID) {
        return;
    }
    CGameObject* object = QueryObjectById(player->m_pContainerGUI->m_oidContainer);
    // The container id is reset only after an item or placeable has actually been closed. If the
    // id resolves to neither, it stays as it is.
    if (CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr) {
        item->CloseInventory(m_idSelf, 1);
        player->m_pContainerGUI->m_oidContainer = INVALID_OBJECT_ID;
    } else if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        placeable->CloseInventory(m_idSelf, 1);
        player->m_pContainerGUI->m_oidContainer = INVALID_OBJECT_ID;
    }
}

// ---- Portraits ----

CResRef CQVSCreature::GetPortraitBasedOnAlignment() {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPortraitTable
                                                                         : nullptr;
    // Missing stats count as 50, which lies above all the thresholds and so selects the ordinary
    // portrait.
    const int goodEvil = m_pStats != nullptr ? m_pStats->m_nGoodEvil : 50;
    // The lowest threshold is tested first, so 15 fails the first test and picks BaseResRefVVE.
    // The limits are inclusive: 40 still gets BaseResRefE, while 41 gets no column and falls
    // through to GetPortrait, as does a failed lookup.
    const char* column = goodEvil <= 10   ? "BaseResRefVVVE"
                         : goodEvil <= 20 ? "BaseResRefVVE"
                         : goodEvil <= 30 ? "BaseResRefVE"
                         : goodEvil <= 40 ? "BaseResRefE"
                                          : nullptr;
    CQelString name;
    if (table != nullptr && column != nullptr && table->GetCQelStringEntry(GetPortraitId(), CQelString(column), &name)) {
        return CResRef(name);
    }
    return GetPortrait();
}

void CQVSCreature::SetPortraitId(uint16_t id) {
    CQelString name;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPortraitTable
                                                                         : nullptr;
    if (id < kPortraitNone && table != nullptr) {
        table->GetCQelStringEntry(id, CQelString("BaseResRef"), &name);
    }
    SetPortrait(id < kPortraitNone ? CResRef(name) : CResRef());
    // The id is stored in each case, even when it names no table row.
    m_nPortraitId = id;
}

// ---- Pending actions, unsummoning, setters ----

int CQVSCreature::GetUserActionsPending() {
    // Reports whether a user requested action in the combat round can still be carried out. It
    // only looks; stale actions stay in the schedule.
    if (m_pcCombatRound == nullptr) {
        return 0;
    }
    for (const CQVSCombatRoundAction* action : m_pcCombatRound->m_lstScheduledActions) {
        if (!action->m_bUserRequest) {
            continue;
        }
        CGameObject* target = QueryObjectById(action->m_oidTarget);
        CGameObject* powerTarget = QueryObjectById(action->m_oidPowerTarget);
        // Both ids must resolve to existing objects, so an action lacking either target does not
        // count as pending.
        if (target == nullptr || powerTarget == nullptr) {
            continue;
        }
        CQVSCreature* a = target->AsQVSCreature();
        CQVSCreature* b = powerTarget->AsQVSCreature();
        // Targets that are not creatures cannot be dead and therefore pass, such as a door under
        // attack.
        if ((a == nullptr || !a->GetDead()) && (b == nullptr || !b->GetDead())) {
            return 1;
        }
    }
    return 0;
}

void CQVSCreature::UnsummonMyself() {
    ClearAllActions(0);
    // The visual effect is applied to the area at the creature's place, not to the creature, which
    // is about to go. Without an area the effect is skipped but the destruction still follows.
    if (CQVSArea* area = GetArea()) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = kCreatureQueriesTypeVisualEffect;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        effect->SetInteger(0, 0);
        area->ApplyEffect(effect, m_vPosition, m_vOrientation);
    }
    // The destruction is posted to the creature itself as an event instead of deleting it here,
    // inside its own method.
    PostAIEvent(0, m_idSelf, m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
}

void CQVSCreature::SetInvitedToParty(int flag) {
    m_bInvitedToParty = flag;
    // The time is stamped whenever the flag is set, including when it is set to 0.
    WorldTime(m_idSelf, &m_nInvitedDay, &m_nInvitedTime);
}

void CQVSCreature::SetIsPuppet(int flag) {
    m_bIsPuppet = flag;
    const int level = flag ? 4 : 2;
    CServerAIMaster* master = AIMaster();
    // SetAILevel is called only when the level would change, 4 for a puppet and 2 otherwise. The
    // flag above is stored even without an AI master.
    if (master != nullptr && m_nAILevel != level) {
        master->SetAILevel(this, level);
    }
}

void CQVSCreature::OnEndDialog(CQVSObject*) {
    // The script runs before the return flag is read, so a change it makes to that flag takes
    // effect here.
    RunCreatureScript(SCRIPT_END_DIALOGUE);
    if (!m_bDialogReturn) {
        return;
    }
    // Cleared before the position test, so the saved orientation is used up by this dialogue even
    // if it is not restored.
    m_bDialogReturn = 0;
    // An exact comparison is intended to detect any movement: a creature that has left the saved
    // spot keeps its current orientation.
    if (m_vPosition.x == m_vDialogReturnPosition.x && m_vPosition.y == m_vDialogReturnPosition.y &&
        m_vPosition.z == m_vDialogReturnPosition.z) {
        SetOrientation(m_vDialogReturnOrientation);
        CQVCObject* twin = GetClientObject();
        if (twin != nullptr && g_cQVSClientTwinServices.SetOrientation != nullptr) {
            g_cQVSClientTwinServices.SetOrientation(twin, m_vDialogReturnOrientation);
        }
    }
}

int CQVSCreature::IsPartyVisible() {
    for (int i = 0; i < m_lstVisibleList.m_nCount; ++i) {
        const CQVVisibilityNode* node = m_lstVisibleList[i];
        // The creature's own entry is skipped, so a party member does not count as seeing the
        // party merely through itself.
        if (!node->GetSeen() || node->m_nObjectId == m_idSelf) {
            continue;
        }
        CQVSCreature* other = QueryCreatureById(node->m_nObjectId);
        if (other != nullptr && other->m_bPartyMember) {
            return 1;
        }
    }
    return 0;
}
