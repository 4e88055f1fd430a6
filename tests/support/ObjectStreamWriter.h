#pragma once
// Records of the server's object-update message (major 5, minor 1) as the
// client reads them, for the client's tests, fuzz seeds and benchmarks.
// Counts are written as given, so a test can write more entries than the
// server would send.
#include <cstdint>
#include <string>
#include <vector>

#include "AreaMessageWriter.h"

namespace qeltest {

struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class ObjectStreamWriter : public BodyWriter {
public:
    // Every group a creature update record can carry.
    static constexpr uint32_t kEveryCreatureGroup = 0x000FFFFF;

    void Point(const Point3& p) { Vector3(p.x, p.y, p.z); }
    // 'A', 5 and the add record.
    void CreatureAdd(uint64_t id, uint8_t inParty, const Point3& position, const Point3& orientation,
                     uint16_t animation);
    // 'D', 5 and the delete record.
    void CreatureDelete(uint64_t id, int noDelay, int immediate, uint32_t fadeMs, int corpse);
    // 'U', the object type, the id and the mask; the groups follow.
    void UpdateHead(uint8_t type, uint64_t id, uint32_t mask);
    // 'W' with the stage reached and the stage count.
    void WorkRemaining(uint8_t reached, uint8_t count);
    // A creature update with every group that carries data: attack
    // animation 10009 with the attacks given, one visual effect, way points
    // (which the server sends only for a walker), an invitation and two
    // classes.
    void CreatureUpdateEveryGroup(uint64_t id, int attacks, int wayPoints);
    // One attack entry of an attack list.
    void Attack(uint64_t target, uint16_t damage);
    // A walker's update: position, the walk animation 10004 and its way
    // points.
    void CreatureWalk(uint64_t id, const Point3& position, const std::vector<Point3>& points);

    // 'A', 10 and a door add record; the generic type is written only for
    // appearance 0.
    void DoorAdd(uint64_t id, int isStatic, uint8_t appearance, uint8_t genericType, uint16_t animation);
    // 'A', 9 and a placeable add record.
    void PlaceableAdd(uint64_t id, const std::string& name, int32_t appearance, uint16_t animation, int usable);
    // 'A', 7 and a trigger add record with its outline points.
    void TriggerAdd(uint64_t id, int trap, int transition, uint8_t trapType, const std::vector<Point3>& points);
    // An item record: id, appearance (base item and model variation) and an
    // active-item-properties record with no property. Extra marks a body
    // armour of model type 1: two more variation bytes and an armour class.
    void ItemRecord(uint64_t id, uint32_t baseItem, uint8_t variation, int extra = 0, uint32_t stack = 1);
};

// The whole frame: 'P', 5, the minor and the body.
std::vector<uint8_t> ObjectUpdateFrame(uint8_t minor, const std::vector<uint8_t>& body);

}  // namespace qeltest
