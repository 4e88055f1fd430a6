// The area's stealth experience and restrict mode, mines set by the party,
// fog colour, head cloning, effects applied at a location, visual effects
// played at a point, and the budging of creatures out of a newly taken box.
#include <algorithm>
#include <vector>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVRules.h"
#include "CPathfindInformation.h"
#include "CQVSDoor.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

constexpr uint16_t kEffectSummonCreature = 6;
constexpr uint16_t kAreaUpdateEffectsEffectVisual = 30;
constexpr uint16_t kEffectAreaOfEffect = 31;
constexpr uint16_t kStatusStealthXP = 3;
constexpr uint16_t kSubtypeBits = 0x18;
constexpr uint16_t kSubtypeSupernatural = 8;
// Widens the box on each side when BudgeCreatures gathers creatures.
constexpr float kBudgeMargin = 3.0f;
constexpr float kBudgePush = 1.0f;
constexpr float kSafeSpotRadius = 10.0f;

CServerQelAppInternal* AreaUpdateEffectsServer() {
    return CServerQelAppInternal::s_pInternal;
}

CGameObject* AreaUpdateEffectsFind(uint64_t id) {
    CServerQelAppInternal* server = AreaUpdateEffectsServer();
    return server != nullptr ? server->GetGameObject(id) : nullptr;
}

// A colour component 0.0 to 1.0 as a byte, truncated.
uint32_t ColourByte(float component) {
    // Clamped because converting a float outside the int32 range is undefined. The mask then keeps
    // the low byte, so 0.5 gives 127 and 1.0 gives 255, but 2.0 gives 510 and wraps to 254.
    const float scaled = std::clamp(component * 255.0f, -2147483520.0f, 2147483520.0f);
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

}  // namespace

// The party is taken out of stealth only on a change to another mode that is not 0. Setting the
// same mode again, or 0, leaves stealth alone.
void CQVSArea::SetPlayerRestrictMode(int32_t mode) {
    if (mode != 0 && mode != m_nRestrictMode && g_cQVSAreaUpdateServices.UnstealthParty != nullptr) {
        g_cQVSAreaUpdateServices.UnstealthParty(1);
    }
    m_nRestrictMode = mode;
}

// Pulls the current value down with the maximum, so current never exceeds maximum. Raising the
// maximum does not raise the current value.
void CQVSArea::SetMaxStealthXP(uint32_t x) {
    m_nStealthXPCurrent = std::min(m_nStealthXPCurrent, x);
    m_nStealthXPMax = x;
}

// Capped by the maximum already stored, so set the maximum first: with a maximum of 50, asking for
// 80 stores 50.
void CQVSArea::SetCurrentStealthXP(uint32_t x) {
    m_nStealthXPCurrent = std::min(x, m_nStealthXPMax);
}

// Pays the stored amount out once. The creature id need only lead to an existing object; the
// amount goes to the party service, not to that creature.
void CQVSArea::AwardStealthXP(uint64_t creatureId) {
    if (AreaUpdateEffectsFind(creatureId) == nullptr || !m_bStealthXPEnabled || m_nStealthXPCurrent == 0) {
        return;
    }
    const CQVSAreaUpdateServices& calls = g_cQVSAreaUpdateServices;
    if (calls.DistributeExperience != nullptr) {
        calls.DistributeExperience(m_nStealthXPCurrent, 1);
    }
    if (calls.UpdateStatus != nullptr) {
        calls.UpdateStatus(kStatusStealthXP, static_cast<int32_t>(m_nStealthXPCurrent));
    }
    // Cleared last, since both calls above need the amount. Another award needs both the amount
    // and the enabled flag set again.
    m_nStealthXPCurrent = 0;
    m_bStealthXPEnabled = 0;
}

// Walks the area's trap ids and skips those that no longer lead to a trigger, so a removed mine
// stops counting even if its id is still listed.
uint8_t CQVSArea::GetNumMinesSetByPlayerParty() {
    uint8_t count = 0;
    for (int i = 0; i < m_aTrapObjects.m_nCount; ++i) {
        CGameObject* object = AreaUpdateEffectsFind(m_aTrapObjects[i]);
        CQVSTrigger* trigger = object != nullptr ? object->AsQVSTrigger() : nullptr;
        if (trigger != nullptr && trigger->m_bTrap && trigger->m_bSetByPlayerParty) {
            ++count;
        }
    }
    return count;
}

// The limit itself is refused: with kMaxMinesByParty mines already set, no further one is allowed.
int CQVSArea::GetPlayerCanSetMines() {
    return GetNumMinesSetByPlayerParty() < kMaxMinesByParty;
}

// Packs x into the low byte, y into the next and z into the third. The colour (1.0, 0.5, 0.0)
// becomes 0x007FFF.
void CQVSArea::SetFogColor(const Vector& colour) {
    m_nSunFogColor = ColourByte(colour.x) | (ColourByte(colour.y) << 8) | (ColourByte(colour.z) << 16);
}

// Compares the normal head of each creature's appearance row with the given head and switches
// matching creatures to their backup head. The flag is only ever set here, never cleared.
void CQVSArea::EnforceNoPCHeadCloning(int head) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                           : nullptr;
    if (table == nullptr) {
        return;
    }
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = AreaUpdateEffectsFind(m_aGameObjects[i]);
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (creature == nullptr || creature->m_pStats == nullptr) {
            continue;
        }
        // A disguised creature keeps the head of the appearance under its disguise.
        const int row = creature->m_bIsDisguised ? creature->m_nDisguiseAppearance : creature->m_nAppearance;
        int normalHead = -1;
        // A row without a readable entry is passed over, whatever head was asked for.
        if (table->GetINTEntry(row, CTwoDimArrays::COL2DA_APPEARANCETABLE_NORMALHEAD, &normalHead) &&
            normalHead == head) {
            creature->m_pStats->m_bUseBackupHead = 1;
        }
    }
}

// Takes ownership of the effect. It is deleted at the end for every type, except when a summoning
// creature has taken it over, so callers must not touch it afterwards.
void CQVSArea::ApplyEffect(CGameEffect* effect, const Vector& position, const Vector& orientation) {
    if (effect == nullptr) {
        return;
    }
    switch (effect->m_nType) {
        case kEffectAreaOfEffect:
            ApplyAreaOfEffect(effect, position, orientation);
            break;
        case kEffectSummonCreature: {
            CGameObject* creator = AreaUpdateEffectsFind(effect->m_oidCreator);
            // A summon needs a creature as its creator; without one the effect is deleted unused.
            CQVSCreature* creature = creator != nullptr ? creator->AsQVSCreature() : nullptr;
            if (creature != nullptr) {
                // The creature's ApplyEffect has no argument for a place, so the area and the
                // point travel inside the effect, overwriting its object 0 and floats 0 to 2.
                effect->SetObjectID(0, m_idSelf);
                effect->SetFloat(0, position.x);
                effect->SetFloat(1, position.y);
                effect->SetFloat(2, position.z);
                creature->ApplyEffect(effect, 0, 0);  // the creature takes it over
                return;
            }
            break;
        }
        case kAreaUpdateEffectsEffectVisual:
            PlayVisualEffect(effect->GetInteger(0), position);
            break;
        default:
            break;
    }
    delete effect;
}

// Builds a zone object from the effect's parameters and puts it in this area. The effect is only
// read; ApplyEffect deletes it afterwards.
void CQVSArea::ApplyAreaOfEffect(CGameEffect* effect, const Vector& position, const Vector& orientation) {
    CServerQelAppInternal* server = AreaUpdateEffectsServer();
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    if (table == nullptr) {
        return;
    }
    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    // A zone that could not be listed has no other holder, so it is deleted here.
    if (!zone->ListIn(table)) {
        delete zone;
        return;
    }
    const uint64_t id = zone->m_idSelf;
    zone->SetCreator(effect->m_oidCreator);
    CGameObject* creator = AreaUpdateEffectsFind(effect->m_oidCreator);
    CQVSObject* serverCreator = creator != nullptr ? creator->AsQVSObject() : nullptr;
    CQVSCreature* creatorCreature = serverCreator != nullptr ? serverCreator->AsQVSCreature() : nullptr;
    // Only the two bits of the mask decide: a subtype of 0x09 counts as supernatural, 0x18 does
    // not. The creator then keeps the zone's id in its own list, once at most.
    if ((effect->m_nSubType & kSubtypeBits) == kSubtypeSupernatural && creatorCreature != nullptr) {
        creatorCreature->m_lstAttachedAreaOfEffects.AddUnique(id);
    }
    zone->LoadAreaEffect(effect->GetInteger(0));
    zone->SetDuration(static_cast<uint8_t>(effect->GetDurationType()), effect->m_fDuration);
    zone->SetOrientation(orientation);
    zone->SetEffectSpellId(static_cast<uint32_t>(effect->m_nSpellId));
    // Effect strings 0, 1 and 2 override the enter, heartbeat and exit scripts in that order. An
    // empty string leaves the zone's script as it is, so this must come after LoadAreaEffect.
    const int slots[3] = {CQVSAreaOfEffectObject::SCRIPT_ON_ENTER, CQVSAreaOfEffectObject::SCRIPT_HEARTBEAT,
                          CQVSAreaOfEffectObject::SCRIPT_ON_EXIT};
    for (int i = 0; i < 3; ++i) {
        CQelString script = effect->GetString(i);
        if (script != "") {
            zone->m_sScripts[slots[i]] = script;
        }
    }
    // Done last, so the zone enters the area with its duration, creator and scripts already set.
    zone->AddToArea(this, position.x, position.y, position.z, 1);
}

// Sends the effect to each player whose object lies within the table's radius plus
// kVisualEffectReach. The walk relies on m_aGameObjects being sorted by x: at x 50 with a total
// radius of 30 it covers x from 20 to 80 and then stops.
void CQVSArea::PlayVisualEffect(int row, const Vector& position) {
    CServerQelAppInternal* server = AreaUpdateEffectsServer();
    if (server == nullptr || server->m_pQVSMessage == nullptr) {
        return;
    }
    float radius = g_cQVSAreaUpdateServices.GetVisualEffectRadius != nullptr
                       ? g_cQVSAreaUpdateServices.GetVisualEffectRadius(row)
                       : 0.0f;
    radius += kVisualEffectReach;
    int index = 0;
    if (!GetFirstObjectIndiceByX(&index, position.x - radius)) {
        return;
    }
    for (; index < m_aGameObjects.m_nCount; ++index) {
        CGameObject* object = server->GetGameObject(m_aGameObjects[index]);
        CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
        if (serverObject == nullptr || object->m_nObjectType <= OBJECT_TYPE_AREA) {
            continue;
        }
        if (serverObject->m_vPosition.x > position.x + radius) {
            break;
        }
        // The x range only narrows the search; the true distance decides.
        if (magnitude(serverObject->m_vPosition - position) > radius) {
            continue;
        }
        if (CQVSPlayer* player = server->GetClientObjectByObjectId(serverObject->m_idSelf)) {
            server->m_pQVSMessage->SendServerToPlayerArea_VisualEffect(player, row, position);
        }
    }
}

// Moves creatures out of a box widened by kBudgeMargin. For a box from x 10 to 14, creatures from
// x 7 up to but not including 17 are considered; height is not tested. Those already standing well
// are left alone.
void CQVSArea::BudgeCreatures(const Vector& centre, const Vector& boxMin, const Vector& boxMax,
                              uint64_t objectId, int useActionPoint) {
    int index = 0;
    if (!GetFirstObjectIndiceByX(&index, boxMin.x - kBudgeMargin)) {
        return;
    }
    // Gathered first: moving a creature reorders the list being walked.
    std::vector<CQVSCreature*> inside;
    for (; index < m_aGameObjects.m_nCount; ++index) {
        CGameObject* object = AreaUpdateEffectsFind(m_aGameObjects[index]);
        CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
        if (serverObject == nullptr) {
            continue;
        }
        const Vector& p = serverObject->m_vPosition;
        // Sorted by x, so no later object can lie inside either.
        if (p.x >= boxMax.x + kBudgeMargin) {
            break;
        }
        CQVSCreature* creature = object->AsQVSCreature();
        if (creature != nullptr && p.y > boxMin.y - kBudgeMargin && p.y < boxMax.y + kBudgeMargin) {
            inside.push_back(creature);
        }
    }
    for (CQVSCreature* creature : inside) {
        if (StandsSafely(creature)) {
            continue;
        }
        Vector target;
        if (!BudgeTarget(creature, centre, objectId, useActionPoint, &target)) {
            continue;
        }
        Vector spot;
        // The target is only a wish: the creature goes to a spot found within kSafeSpotRadius of
        // it, and stays where it is if there is none.
        if (ComputeSafeLocation(target, kSafeSpotRadius, creature->m_idSelf, 0, &spot)) {
            creature->SetPosition(spot, 1, 1, 0);
        }
    }
}

int CQVSArea::StandsSafely(CQVSCreature* creature) {
    // Without path data the spot cannot be tested, so the creature counts as badly placed and
    // BudgeCreatures tries to move it.
    if (creature->m_pcPathfindInformation == nullptr) {
        return 0;
    }
    SearchState state = SearchStateFor(creature->m_pcPathfindInformation);
    // Saved and put back after the test, so that the area is not left pointing at the local state,
    // which ends with this call.
    SearchState* previous = m_pCurrentSearchState;
    const int safe = TestSafeLocationPoint(creature->m_vPosition, &state);
    m_pCurrentSearchState = previous;
    return safe;
}

// Fills the target and returns 1, or returns 0 so that the caller leaves the creature in place.
// With useActionPoint set, the point comes from the door or placeable with objectId; other objects
// give none.
int CQVSArea::BudgeTarget(CQVSCreature* creature, const Vector& centre, uint64_t objectId, int useActionPoint,
                          Vector* target) {
    const Vector& position = creature->m_vPosition;
    // One unit straight away from the centre: with the centre at (0, 0, 0), a creature at (3, 0,
    // 0) gets (4, 0, 0).
    if (!useActionPoint) {
        *target = position + normalize(position - centre) * kBudgePush;
        return 1;
    }
    CGameObject* object = AreaUpdateEffectsFind(objectId);
    if (object == nullptr) {
        return 0;
    }
    if (CQVSDoor* door = object->AsQVSDoor()) {
        *target = door->GetNearestActionPoint(position, 0);
        return 1;
    }
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        *target = placeable->GetNearestActionPoint(position);
        return 1;
    }
    return 0;
}
