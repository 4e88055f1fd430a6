/*
 * Builds object-update records one field at a time through the write calls inherited from
 * BodyWriter. The records carry no field names or lengths, so the order and width of the calls are
 * the format itself, and a field added, dropped or moved shifts everything after it. The adds,
 * deletes and updates open with a letter and an object type byte, while Attack and ItemRecord
 * write bare entries to be placed inside something else. ObjectUpdateFrame then puts a three-byte
 * header before a finished body.
 */
#include "ObjectStreamWriter.h"

#include <algorithm>

namespace qeltest {

void ObjectStreamWriter::CreatureAdd(uint64_t id, uint8_t inParty, const Point3& position,
                                     const Point3& orientation, uint16_t animation) {
    Byte('A');
    Byte(5);
    Id(id);
    Byte(inParty);
    Point(position);
    Point(orientation);
    Word(animation);
}

void ObjectStreamWriter::CreatureDelete(uint64_t id, int noDelay, int immediate, uint32_t fadeMs, int corpse) {
    Byte('D');
    Byte(5);
    Id(id);
    Bool(noDelay);
    Bool(immediate);
    Dword(fadeMs);
    Bool(corpse);
}

// Writes the head alone; the caller must follow it with the data of the groups set in the mask, in
// the order CreatureUpdateEveryGroup shows.
void ObjectStreamWriter::UpdateHead(uint8_t type, uint64_t id, uint32_t mask) {
    Byte('U');
    Byte(type);
    Id(id);
    Dword(mask);
}

void ObjectStreamWriter::WorkRemaining(uint8_t reached, uint8_t count) {
    Byte('W');
    Byte(reached);
    Byte(count);
}

// Has no tag of its own, as entries directly follow the attack count in an update.
void ObjectStreamWriter::Attack(uint64_t target, uint16_t damage) {
    Id(target);
    Word(10030);  // reaction
    Word(600);
    Word(1200);
    Byte(1);  // hit
    Word(2);
    Word(damage);
    Bool(0);
    Bool(0);
    Byte(1);
}

// The groups do not go in the order of their bits: 0x20 comes before 0x4, and 0x40000 before
// 0x200. Keep this sequence when changing a group.
void ObjectStreamWriter::CreatureUpdateEveryGroup(uint64_t id, int attacks, int wayPoints) {
    UpdateHead(5, id, kEveryCreatureGroup);
    Vector3(12.0f, 8.0f, 0.0f);  // 0x1
    Vector3(0.0f, 1.0f, 0.0f);   // 0x2
    Byte(1);
    Id(0x80000099u);
    Word(0xFFFE);  // 0x20
    ResRef("po_custom");
    Float(1.25f);  // 0x4
    Word(10009);
    // The count is one byte while the loop runs on the int, so they agree only from 0 to 255; 256
    // would write a count of 0 and still 256 entries.
    Byte(static_cast<uint8_t>(attacks));
    for (int i = 0; i < attacks; ++i) {
        // Damage rises by one per entry, so three attacks carry 5, 6 and 7 and can be told apart.
        Attack(0x80000099u, static_cast<uint16_t>(5 + i));
    }
    Word(1);  // 0x8: one plain effect
    Byte('A');
    Word(7);
    // The path data has no mask bit of its own here; it follows 0x8, or comes straight after the
    // animation in CreatureWalk, which leaves 0x8 out.
    Byte(3);  // path id
    Word(static_cast<uint16_t>(wayPoints));
    if (wayPoints != 0) {
        // With this flag set a float comes before the points; CreatureWalk writes the flag as 0
        // and no float.
        Bool(1);
        Float(0.8f);
        for (int i = 0; i < wayPoints; ++i) {
            Vector3(static_cast<float>(i), 2.0f, 0.0f);
        }
    }
    Word(1);  // 0x40: AI state, kind 2 with its target
    Byte(2);
    Word(0);
    Byte(2);
    Byte(1);
    Bool(0);
    Bool(1);
    Id(0x80000099u);
    Float(1.5f);  // 0x100
    Float(4.0f);
    Id(0x80000001u);  // 0x40000
    Int(12);          // 0x200
    Int(8);
    for (int16_t v : {20, 24, 3, 27}) {  // 0x400
        Word(static_cast<uint16_t>(v));
    }
    for (int16_t v : {10, 12, 0, 12}) {  // 0x80000
        Word(static_cast<uint16_t>(v));
    }
    LocString("First");  // 0x10000
    LocString("Last");
    for (int v : {0, 1, 0, 0, 1}) {  // 0x4000, invited
        Bool(v);
    }
    Id(0x80000042u);
    LocString("Inviter");
    LocString("Surname");
    Bool(0);
    Bool(1);
    Bool(1);  // 0x8000
    Bool(0);
    Bool(1);
    Byte(0x05);  // 0x20000
    Byte(2);     // 0x800
    Word(6);     // 0x1000
    String("subrace");
    Byte(1);
    Byte(1);
    Word(70);
    Word(55);
    Int(3);
    String("tag_one");
    Bool(0);
    // The class count, then two bytes for each of the two classes.
    Byte(2);
    Byte(4);
    Byte(3);
    Byte(9);
    Byte(1);
}

void ObjectStreamWriter::CreatureWalk(uint64_t id, const Point3& position, const std::vector<Point3>& points) {
    UpdateHead(5, id, 0x1 | 0x4);
    Point(position);
    Float(1.0f);
    Word(10004);
    Byte(0);
    Word(static_cast<uint16_t>(points.size()));
    // With no points the record ends at the zero count, without the flag.
    if (!points.empty()) {
        Bool(0);
        for (const Point3& p : points) {
            Point(p);
        }
    }
}

void ObjectStreamWriter::DoorAdd(uint64_t id, int isStatic, uint8_t appearance, uint8_t genericType,
                                 uint16_t animation) {
    Byte('A');
    Byte(10);
    Id(id);
    Bool(isStatic);
    Byte(appearance);
    if (appearance == 0) {
        Byte(genericType);
    }
    LocString("Gate");
    Bool(0);
    Word(animation);
    Bool(1);  // locked
    Bool(1);  // lockable
    Bool(0);  // plot
    Bool(0);  // not blastable
    Bool(0);  // linked
    LocString("");
}

void ObjectStreamWriter::PlaceableAdd(uint64_t id, const std::string& name, int32_t appearance,
                                      uint16_t animation, int usable) {
    Byte('A');
    Byte(9);
    Id(id);
    LocString(name);
    Bool(0);  // hostile
    Int(appearance);
    Word(animation);
    Bool(0);  // plot
    Bool(usable);
    // These flags are part of the fixed layout even though all are 0.
    for (int i = 0; i < 6; ++i) {
        Bool(0);
    }
}

void ObjectStreamWriter::TriggerAdd(uint64_t id, int trap, int transition, uint8_t trapType,
                                    const std::vector<Point3>& points) {
    Byte('A');
    Byte(7);
    Id(id);
    LocString("Trigger");
    Bool(trap);
    Bool(transition);
    Byte(trap ? 10 : 1);
    // Without a trap both fields are left out and trapType is ignored.
    if (trap) {
        Bool(1);
        Byte(trapType);
    }
    Float(2.0f);
    LocString("");
    Byte(static_cast<uint8_t>(points.size()));
    for (const Point3& p : points) {
        Point(p);
    }
}

void ObjectStreamWriter::ItemRecord(uint64_t id, uint32_t baseItem, uint8_t variation, int extra, uint32_t stack) {
    Id(id);
    Dword(baseItem);
    Byte(variation);
    // The extra fields sit between the variation and the name, so the reader must expect them for
    // this base item.
    if (extra) {
        Byte(1);
        Byte(2);
        Word(static_cast<uint16_t>(4));  // armour class
    }
    LocString("Beam");
    Bool(1);
    Dword(150);  // cost
    Dword(stack);
    Bool(1);
    Bool(0);
    Byte(0);     // no property
    Byte(0);     // active mask
    Byte(0);     // present mask
}

std::vector<uint8_t> ObjectUpdateFrame(uint8_t minor, const std::vector<uint8_t>& body) {
    // Sized in full first because std::copy does not grow the vector: a 10-byte body gives 13
    // bytes, an empty one just the header.
    std::vector<uint8_t> frame(3 + body.size());
    frame[0] = 'P';
    frame[1] = 5;
    frame[2] = minor;
    std::copy(body.begin(), body.end(), frame.begin() + 3);
    return frame;
}

}  // namespace qeltest
