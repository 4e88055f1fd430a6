/*
 * Works out what a cast costs, tells nearby players about it, times its projectile and schedules
 * its impact; it also picks the point a missed ranged spell flies to and makes the bag left by a
 * creature or placeable. SpellCastAndImpact relies on m_nLastSpellProjectileTime, which
 * CalculateLastSpellProjectileTime has to store beforehand. Impacts and bags take effect later, as
 * events given to the AI master. Most game data and messages go through optional callbacks in
 * g_cQVSObjectCastServices; an unset one skips its step or leaves a default.
 */
#include "CQVSObjectCast.h"

#include <cmath>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CQVSObject.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlaceable.h"
#include "CServerAIBodyBagInfo.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"
#include "CQVSSpellScriptData.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"

namespace {

const uint64_t kObjectCastInvalid = CGameObject::INVALID_OBJECT_ID;

CQVSObjectCastServices& Services() {
    return g_cQVSObjectCastServices;
}

// A GetSpell callback replaces the rules lookup completely: if it returns null, the rules are not
// tried.
CQVSpell* Spell(int32_t id) {
    return Services().GetSpell != nullptr ? Services().GetSpell(id) : CQVSObjectCast::SpellFromRules(id);
}

// Ids can outlive their objects, so callers must be ready for null.
CQVSObject* ObjectCastServerObject(uint64_t id) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    CGameObjectArray* table = calls.GetObjectArray ? calls.GetObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return nullptr;
    }
    return object->AsQVSObject();
}

bool CastIsCreature(const CQVSObject* object) {
    return object != nullptr && object->m_nObjectType == CGameObject::OBJECT_TYPE_CREATURE;
}

// Left squared to save the root; compare it with a squared limit.
float ObjectCastDistanceSquared(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

C2DA* Table(const char* name) {
    return Services().GetTable != nullptr ? Services().GetTable(name) : CQVSObjectCast::TableFromRules(name);
}

// Psi points paid and the part paid in hit points for a creature's cast.
void CastCost(CQVSObject* self, CQVSpell* power, int32_t* paid, int32_t* hitPointPart) {
    uint32_t goodEvil = 0;
    int applyAlignment = 0;
    int form = 0;
    int8_t reduction = 0;
    // Without the callback the cost is worked out with all four inputs at 0.
    if (Services().GetCastCostInputs) {
        Services().GetCastCostInputs(self, &goodEvil, &applyAlignment, &form, &reduction);
    }
    int rating = 0;
    if (self->GetArea() != nullptr && Services().GetRoomPsiRating) {
        rating = Services().GetRoomPsiRating(self->m_oidArea, self->m_vPosition);
    }
    int32_t cost = power->GetAdjustedPsiPoints(goodEvil, applyAlignment, rating, form, reduction);
    *paid = cost;
    *hitPointPart = 0;
    for (int i = 0; i < self->m_appliedEffects.m_nCount; ++i) {
        CGameEffect* effect = self->m_appliedEffects[i];
        if (effect->m_nType != CQVSObjectCast::EFFECT_PSI_BODY || effect->GetInteger(0) == -1) {
            continue;
        }
        // Levels 0, 1 and 2 give 50, 40 and 30 percent, any other level 0. A cost of 15 at level 1
        // gives 15 * 40 / 100 = 6 for both outputs; the integer division drops the fraction.
        static const int kPercent[3] = {50, 40, 30};
        int level = effect->GetInteger(0);
        int percent = level >= 0 && level <= 2 ? kPercent[level] : 0;
        *hitPointPart = cost * percent / 100;
        *paid = *hitPointPart;
        // Only the first matching effect counts.
        break;
    }
}

// The creatures players control in the object's area within the visible
// distance of either point; their count.
int PlayersNear(CQVSObject* self, const Vector& start, const Vector& end, uint64_t* out, int max) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    if (self->GetArea() == nullptr || !calls.GetPlayerCreatures) {
        return 0;
    }
    const float limit =
        CQVSObjectCast::MAX_OBJECT_VISIBLE_DISTANCE * CQVSObjectCast::MAX_OBJECT_VISIBLE_DISTANCE;
    CQVSObject* creatures[64];
    int n = calls.GetPlayerCreatures(creatures, 64);
    int found = 0;
    for (int i = 0; i < n && found < max; ++i) {
        CQVSObject* c = creatures[i];
        if (c == nullptr || c->m_oidArea != self->m_oidArea) {
            continue;
        }
        // Either end is enough, so a player standing near the target also sees a projectile fired
        // from far away.
        if (ObjectCastDistanceSquared(c->m_vPosition, start) <= limit ||
            ObjectCastDistanceSquared(c->m_vPosition, end) <= limit) {
            out[found++] = c->m_idSelf;
        }
    }
    return found;
}

}  // namespace

// Runs once per cast: m_bSpellImpactDone blocks a second call until it is reset elsewhere. Only
// creatures have a cost; for other objects the impact carries a cost of 0.
void CQVSObjectCast::SpellCastAndImpact(CQVSObject* self, int32_t powerId, const Vector& targetLocation,
                                        uint64_t targetId, int, uint64_t itemId, int, int, int projectileFlag,
                                        int noCastMessage) {
    CQVSpell* power = Spell(powerId);
    if (power == nullptr || self->m_bSpellImpactDone) {
        return;
    }
    int32_t paid = 0;
    int32_t hitPointPart = 0;
    if (CastIsCreature(self)) {
        CastCost(self, power, &paid, &hitPointPart);
        if (noCastMessage == 0) {
            // The order matters to BroadcastSpellData, which takes the item id from the second
            // object slot and may replace the fourth integer, here the psi point total.
            CQVSCastMessageData data = {
                {self->m_idSelf, itemId, targetId},
                {powerId, power->m_nPsiPoints, paid,
                 Services().GetPsiPointsTotal ? Services().GetPsiPointsTotal(self) : 0, hitPointPart,
                 self->GetCurrentHitPoints(0)}};
            BroadcastSpellData(self, power, data);
        }
    }

    CQVSObject* target = ObjectCastServerObject(targetId);
    // A creature is followed to where it stands now; any other target uses the point stored with
    // the cast. The targetLocation argument goes only into the impact data.
    Vector end = CastIsCreature(target) ? target->m_vPosition : self->m_vLastSpellTarget;
    // The projectile and the impact event share this one value, so the effect lands when the
    // projectile arrives.
    uint32_t time = uint32_t(self->m_nLastSpellProjectileTime);
    BroadcastSafeProjectile(self, self->m_idSelf, targetId, self->m_vPosition, end, time,
                            uint8_t(projectileFlag ? 7 : 6), powerId, 0, uint32_t(projectileFlag), 0, 0);

    // Passed to the AI master together with the event; without a master it is deleted below.
    CQVSSpellScriptData* impact = new CQVSSpellScriptData();
    impact->m_nSpellId = powerId;
    impact->m_oidCaster = self->m_idSelf;
    impact->m_oidTarget = targetId;
    impact->m_oidItem = itemId;
    impact->m_vTargetPosition = targetLocation;
    impact->m_sScript = power->m_sImpactScript;
    impact->m_oidArea = self->GetArea() != nullptr ? self->m_oidArea : kObjectCastInvalid;
    impact->m_nFinalPsiCost = paid;
    if (CServerAIMaster* master = CQVSObject::AIMaster()) {
        master->AddEventDeltaTime(0, time, self->m_idSelf, self->m_idSelf,
                                  CServerAIMaster::EVENT_SPELL_IMPACT, impact);
    } else {
        delete impact;
    }
    self->m_bSpellImpactDone = 1;
}

// Sends to the first player character only, and only within CAST_MESSAGE_DISTANCE of the caster.
// It may change data, so the caller should not reuse it as the original.
void CQVSObjectCast::BroadcastSpellData(CQVSObject* self, CQVSpell*, CQVSCastMessageData& data) {
    if (self->GetArea() == nullptr || !Services().GetFirstPCObject || !Services().SendCCMessage) {
        return;
    }
    CQVSObject* pc = ObjectCastServerObject(Services().GetFirstPCObject());
    if (pc == nullptr || ObjectCastDistanceSquared(pc->m_vPosition, self->m_vPosition) >
                             CAST_MESSAGE_DISTANCE * CAST_MESSAGE_DISTANCE) {
        return;
    }
    int32_t baseItem = 0;
    if (CastIsCreature(self) && Services().GetItemBaseItem &&
        Services().GetItemBaseItem(data.m_oidObjects[1], &baseItem)) {
        // Overwrites the psi point total when the cast came from an item with a known base type.
        data.m_nInts[3] = baseItem;
    }
    Services().SendCCMessage(pc->m_idSelf, 8, data);
}

void CQVSObjectCast::BroadcastSafeProjectile(CQVSObject* self, uint64_t shooterId, uint64_t targetId,
                                             const Vector& start, const Vector& end, uint32_t time,
                                             uint8_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint64_t players[64];
    int n = PlayersNear(self, start, end, players, 64);
    // With the callback unset the loop ends before its first pass and nothing is sent.
    for (int i = 0; i < n && Services().SendSafeProjectileProjectile; ++i) {
        Services().SendSafeProjectileProjectile(players[i], shooterId, targetId, start, end, time, kind, a, b,
                                                c, d);
    }
}

// The form for spells, chosen by its additional argument. It also sends the shooter's main hand
// base item.
void CQVSObjectCast::BroadcastSafeProjectile(CQVSObject* self, uint64_t shooterId, uint64_t targetId,
                                             const Vector& start, const Vector& end, uint32_t time,
                                             uint8_t kind, int32_t powerId, uint32_t b, uint32_t c,
                                             uint32_t d, uint32_t e) {
    uint64_t players[64];
    int n = PlayersNear(self, start, end, players, 64);
    if (n == 0 || !Services().SendSafeProjectileSpell) {
        return;
    }
    CQVSObject* shooter = ObjectCastServerObject(shooterId);
    // Stays 255 when the shooter is not a creature or the callback is unset.
    uint32_t weapon = 255;
    if (CastIsCreature(shooter) && Services().GetMainHandBaseItem) {
        weapon = Services().GetMainHandBaseItem(shooter);
    }
    for (int i = 0; i < n; ++i) {
        Services().SendSafeProjectileSpell(players[i], shooterId, targetId, start, end, time, kind, powerId,
                                           b, c, d, e, weapon);
    }
}

// Stores the flight time in milliseconds for the last spell. An unknown spell leaves the previous
// value in place.
void CQVSObjectCast::CalculateLastSpellProjectileTime(CQVSObject* self, int projectileType) {
    CQVSpell* power = Spell(self->m_nLastSpellId);
    if (power == nullptr) {
        return;
    }
    // Without a projectile the impact is due at once.
    if (power->m_bProjectile == 0) {
        self->m_nLastSpellProjectileTime = 0;
        return;
    }
    Vector end = self->m_vLastSpellTarget;
    // The target's present position takes the place of the stored point when the object still
    // exists.
    if (CQVSObject* target = ObjectCastServerObject(self->m_oidLastSpellTarget)) {
        end = target->m_vPosition;
    }
    float distance = std::sqrt(ObjectCastDistanceSquared(end, self->m_vPosition));
    // Speed grows with the natural logarithm of the distance, so long flights take longer but less
    // than in proportion. At distance 10 it is about 2.303 * 3 + 2 = 8.91, which gives 1122 ms
    // when no type changes it.
    float speed = std::log(distance) * 3.0f + 2.0f;
    // A nonzero argument overrides the spell's own projectile type.
    int type = projectileType != 0 ? projectileType : power->m_nProjectileType;
    switch (type) {
        case 1:
            speed *= 2.0f;
            break;
        case 3:
            self->m_nLastSpellProjectileTime = 2000;
            return;
        case 5:
            speed *= 1.5f;
            break;
        case 7:
            // Half the distance per second makes each flight last 2000 ms, except at distance 0,
            // which falls to the check below.
            speed = distance * 0.5f;
            break;
        case 8:
            speed *= 0.4f;
            break;
        default:
            break;
    }
    // A zero distance gives a speed of minus infinity, also caught here.
    if (!(speed > 0.0f)) {
        // Reached for the logarithmic types below a distance of about 0.51, where the speed is no
        // longer positive. A time of 1 avoids a negative or undefined result.
        self->m_nLastSpellProjectileTime = 1;
        return;
    }
    int32_t time = int32_t(distance / speed * 1000.0f);
    // Tests the spell's own type, so the additional 2500 ms applies even when the argument chose
    // another speed.
    if (power->m_nProjectileType == 6) {
        time += 2500;
    }
    self->m_nLastSpellProjectileTime = time;
}

// Beyond 10 units the miss is a point scattered close around the target; nearer, it lies 10 to 19
// units from the target along a line turned to one side. A missing shooter or target gives the
// origin.
Vector CQVSObjectCast::CalculateSpellRangedMissTarget(CQVSObject*, uint64_t shooterId, uint64_t targetId) {
    CQVSObject* shooter = ObjectCastServerObject(shooterId);
    CQVSObject* target = ObjectCastServerObject(targetId);
    if (shooter == nullptr || target == nullptr) {
        return Vector(0.0f, 0.0f, 0.0f);
    }
    // The draw is kept as an integer: the divisor below is taken from it, not
    // from the float radius, which could round down to 0.
    int radiusMm = rand_wincompatible() % 2000 + 1;
    // The draw of 1 to 2000 becomes a radius of 0.001 to 2.0.
    float radius = float(radiusMm) / 1000.0f;
    float space = 0.5f;
    if (CastIsCreature(target)) {
        float perspace = 0.0f;
        uint16_t appearance = 0;
        C2DA* table = Table("Appearance");
        if (table != nullptr && Services().GetAppearanceType &&
            Services().GetAppearanceType(target, &appearance)) {
            table->GetFLOATEntry(appearance, CQelString("creperspace"), &perspace);
        }
        // Without a table or appearance this gives -0.1, so the sideways step below is still 0.9
        // long.
        space = perspace - 0.1f;
    }
    Vector result = target->m_vPosition;
    // Squared distance, so 100 stands for 10 units.
    if (ObjectCastDistanceSquared(shooter->m_vPosition, target->m_vPosition) > 100.0f) {
        Vector d = normalize(shooter->m_vPosition - target->m_vPosition);
        float angle = std::atan(d.y / d.x);
        int side = rand_wincompatible();
        // Turns by 0 to 2.093 radians, just under 120 degrees, to either side of the direction
        // back to the shooter.
        float deflection = float(rand_wincompatible() % 2094) / 1000.0f;
        angle = (side & 1) ? angle - deflection : angle + deflection;
        const float twoPi = 6.28318530718f;
        // fmod keeps the sign of its input, so a negative angle still needs a full turn added.
        angle = std::fmod(angle, twoPi);
        if (angle < 0.0f) {
            angle += twoPi;
        }
        float c = std::cos(angle);
        float s = std::sin(angle);
        // atan of a ratio cannot tell opposite directions apart. For a direction of (-1, 0) it
        // gives angle 0, which points to +x, so both parts are flipped.
        if (d.x < 0.0f) {
            c = -c;
            s = -s;
        }
        result.x += c * radius;
        result.y += s * radius;
        result.z = target->m_vPosition.z + 1.0f;
        return result;
    }
    Vector v = target->m_vPosition - shooter->m_vPosition;
    Vector n = normalize(v);
    // Both vectors are at right angles to the flight line on the ground plane; a random bit picks
    // the side.
    Vector side = (rand_wincompatible() & 1) ? Vector(n.y, -n.x, 0.0f) : Vector(-n.y, n.x, 0.0f);
    Vector step = side * (1.0f + space);
    if (ObjectCastDistanceSquared(shooter->m_vPosition, target->m_vPosition) > 25.0f) {
        // The draw runs from 0 to radiusMm - 1. As radiusMm is at least 1, the remainder is
        // defined; a value of 1 adds nothing.
        step += side * (float(rand_wincompatible() % radiusMm) / 1000.0f);
    }
    Vector sum = normalize(v + step) * float(rand_wincompatible() % 10 + 10);
    result.x += sum.x;
    result.y += sum.y;
    result.z = target->m_vPosition.z * 2.0f + 1.0f;
    return result;
}

namespace {

// The bag row and corpse flag of a creature; 0 when it leaves no bag.
int CreatureBag(CQVSObject* self, int* corpse) {
    // A row set for the creature itself wins; row 0 means none and falls back to the BODY_BAG
    // entry of its appearance.
    int row = Services().GetBodyBagRow ? Services().GetBodyBagRow(self) : 0;
    if (row == 0) {
        uint16_t appearance = 0;
        C2DA* table = Table("Appearance");
        if (table != nullptr && Services().GetAppearanceType &&
            Services().GetAppearanceType(self, &appearance) &&
            !table->GetINTEntry(appearance, CQelString("BODY_BAG"), &row)) {
            row = 0;
        }
    }
    int corpseEntry = 0;
    if (C2DA* bags = Table("bodybag")) {
        bags->GetINTEntry(row, CQelString("Corpse"), &corpseEntry);
    }
    *corpse = corpseEntry != 0;
    // A corpse is left even when there is nothing in it; an ordinary bag needs at least one item
    // or some gold.
    if (*corpse) {
        return 1;
    }
    int items = Services().GetItemCount ? Services().GetItemCount(self) : 0;
    uint32_t gold = Services().GetGold ? Services().GetGold(self) : 0;
    return items > 0 || gold > 0;
}

}  // namespace

// Returns the id of the new bag, or the invalid id when none is made. The checks come before any
// item is moved, so a refusal leaves the contents with the object.
uint64_t CQVSObjectCast::SpawnBodyBag(CQVSObject* self) {
    bool creature = CastIsCreature(self);
    if (!creature && self->m_nObjectType != CGameObject::OBJECT_TYPE_PLACEABLE) {
        return kObjectCastInvalid;
    }
    // Sent before the area check, so it goes out even if no bag follows.
    if (Services().SendStripEquippedItems) {
        Services().SendStripEquippedItems(self->m_idSelf);
    }
    if (self->GetArea() == nullptr) {
        return kObjectCastInvalid;
    }
    int corpse = 0;
    if (creature) {
        if (!CreatureBag(self, &corpse)) {
            return kObjectCastInvalid;
        }
    } else if (!Services().GetItemCount || Services().GetItemCount(self) <= 0) {
        return kObjectCastInvalid;
    }
    uint16_t appearance = Services().GetBodyBagAppearance ? Services().GetBodyBagAppearance(self) : 0;
    CQVSPlaceable* bag = new CQVSPlaceable();
    // Must succeed before the items are acquired; on failure the empty bag can simply be deleted.
    if (!Services().LoadBodyBag || !Services().LoadBodyBag(bag, appearance)) {
        delete bag;
        return kObjectCastInvalid;
    }
    if (Services().AcquireItemsFromObject) {
        Services().AcquireItemsFromObject(bag, self->m_idSelf, 1);
    }
    CQVSBodyBagSetup setup;
    if (creature) {
        setup.m_oidBodyBagCreature = self->m_idSelf;
        setup.m_bIsBodyBagVisible = 0;
    }
    int nameRef = 0;
    int row = Services().GetBodyBagRow ? Services().GetBodyBagRow(self) : 0;
    C2DA* bags = Table("bodybag");
    if (bags != nullptr && bags->GetINTEntry(row, CQelString("Name"), &nameRef)) {
        CQelLocString name;
        name.m_dwStrRef = uint32_t(nameRef);
        bag->m_sName = name;
    }
    setup.m_bIsCorpse = corpse;
    // A bag disappears once it is emptied, while a corpse stays.
    setup.m_bDieWhenEmpty = !corpse;
    // Counts the items in the bag, so it has to come after the transfer above. A corpse that
    // received nothing gets no inventory.
    if (corpse && (!Services().GetItemCount || Services().GetItemCount(bag) == 0)) {
        setup.m_bHasInventory = 0;
    }
    bag->m_bPlotObject = !corpse;
    setup.m_qOrientation = YawPitchRoll(Yaw(self->m_vOrientation), Pitch(self->m_vOrientation), 0.0f);
    if (Services().SetBodyBagFields) {
        Services().SetBodyBagFields(bag, setup);
    }
    // Keeps the bag's id and a copy of the position, because the event is handled later, when the
    // object may have moved or gone. The AI master receives it with the event; otherwise it is
    // deleted here.
    CServerAIBodyBagInfo* info = new CServerAIBodyBagInfo();
    info->m_oidBodyBag = bag->m_idSelf;
    info->m_fPositionX = self->m_vPosition.x;
    info->m_fPositionY = self->m_vPosition.y;
    info->m_fPositionZ = self->m_vPosition.z;
    if (CServerAIMaster* master = CQVSObject::AIMaster()) {
        master->AddEventDeltaTime(0, 500, self->m_idSelf, self->m_oidArea,
                                  CServerAIMaster::EVENT_SPAWN_BODY_BAG, info);
    } else {
        delete info;
    }
    bag->m_bPartyInteract = 1;
    return bag->m_idSelf;
}

CQVSpell* CQVSObjectCast::SpellFromRules(int32_t powerId) {
    // The rules may not be loaded yet, so each pointer is tested before use.
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(powerId)
                                                                     : nullptr;
}

C2DA* CQVSObjectCast::TableFromRules(const char* name) {
    if (name == nullptr || g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return nullptr;
    }
    CTwoDimArrays* tables = g_pRules->m_p2DArrays;
    // Only the first letter is compared, with its case: "Appearance" gives the appearance table,
    // and every other name, such as "bodybag", gives the body bag table. A third table would need
    // a real comparison here.
    return name[0] == 'A' ? tables->m_pAppearanceTable : tables->m_pBodyBagTable;
}
