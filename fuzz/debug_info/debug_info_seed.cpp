// Writes a creature, an item and a placeable debug-information body, each
// after its kind byte, into the corpus folder given as the argument.
#include <cstdint>
#include <string>

#include "AreaMessageWriter.h"
#include "SeedCorpus.h"

namespace {

// The harness takes the first byte modulo 3, so kinds 0, 1 and 2 reach the creature, item and
// placeable readers; the rest is the body they parse.
std::string Seed(uint8_t kind, const qeltest::BodyWriter& body) {
    std::string seed(1, static_cast<char>(kind));
    seed.append(body.m_bytes.begin(), body.m_bytes.end());
    return seed;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // A body carries no field names, so the order and width of these writes are the format itself;
    // moving or resizing one shifts what is read after it.
    qeltest::BodyWriter creature;
    creature.String("guard01");
    creature.String("Hostile");
    creature.ResRef("guard_dlg");
    creature.Word(12);
    creature.Word(20);
    creature.Word(3);
    creature.Int(2);
    creature.Float(1.5f);
    creature.String("dock_area");
    // 0x300 | 0x800 is 0xB00, which has three bits set, and three names follow.
    creature.Dword(0x300 | 0x800);
    creature.String("arm_band");
    creature.String("amulet");
    creature.String("belt");
    // This 2 equals the number of names after it, so change them together.
    creature.Dword(2);
    creature.String("medpac");
    creature.String("grenade");

    qeltest::BodyWriter item;
    item.String("vest01");
    item.Int(2);
    item.Word(0);
    item.Word(7);

    qeltest::BodyWriter placeable;
    placeable.LocString("Old Crate");
    placeable.String("crate07");
    placeable.Byte(5);
    placeable.Word(30);
    placeable.Byte(1);
    placeable.Byte(2);
    placeable.Byte(3);
    placeable.ResRef("plc_crate");
    placeable.String("Neutral");

    return qeltest::WriteSeedCorpus(
        argc, argv, qeltest::NumberedSeeds({Seed(0, creature), Seed(1, item), Seed(2, placeable)}));
}
