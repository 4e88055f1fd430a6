#pragma once
#include <cstdint>

#include "Vector.h"

class C2DA;
class CQVSObject;
class CQVSpell;
struct CQVSCastMessageData;

// A creature's or placeable's power casts as the players see them (the cast
// message, the projectile, the impact scheduled for its arrival, where a
// missing shot lands) and the body bag a looted object leaves behind.
// Game thread only.
class CQVSObjectCast {
public:
    static constexpr float MAX_OBJECT_VISIBLE_DISTANCE = 250.0f;
    // The rules' power of the id, and their "Appearance" (a name starting
    // with 'A') or body-bag table: production's GetSpell and GetTable.
    static CQVSpell* SpellFromRules(int32_t powerId);
    static C2DA* TableFromRules(const char* name);
    static constexpr float CAST_MESSAGE_DISTANCE = 30.0f;
    static const uint16_t EFFECT_PSI_BODY = 110;

    // Sends the cast and projectile messages and schedules the impact once;
    // nothing while the object's impact-done flag is set.
    static void SpellCastAndImpact(CQVSObject* self, int32_t powerId, const Vector& targetLocation,
                                   uint64_t targetId, int ignoredA, uint64_t itemId, int ignoredB,
                                   int ignoredC, int projectileFlag, int noCastMessage);
    // To the first player character within 30 metres.
    static void BroadcastSpellData(CQVSObject* self, CQVSpell* power, CQVSCastMessageData& data);
    // To every player whose creature is in the area within 250 metres of
    // either end of the shot.
    static void BroadcastSafeProjectile(CQVSObject* self, uint64_t shooterId, uint64_t targetId,
                                        const Vector& start, const Vector& end, uint32_t time, uint8_t kind,
                                        uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    static void BroadcastSafeProjectile(CQVSObject* self, uint64_t shooterId, uint64_t targetId,
                                        const Vector& start, const Vector& end, uint32_t time, uint8_t kind,
                                        int32_t powerId, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    // Sets the object's last power projectile time (ms).
    static void CalculateLastSpellProjectileTime(CQVSObject* self, int projectileType);
    // Where a missing shot lands; the zero vector unless both are server objects.
    static Vector CalculateSpellRangedMissTarget(CQVSObject* self, uint64_t shooterId, uint64_t targetId);
    // The bag's id, else the invalid id.
    static uint64_t SpawnBodyBag(CQVSObject* self);
};
