// Writes object-update bodies as the server sends them (each led by the
// minor's selector byte) into the corpus folder given as the argument.
#include <string>
#include <vector>

#include "ObjectStreamWriter.h"
#include "SeedCorpus.h"

namespace {

// The selector becomes byte 0, which the fuzz target strips before handing on the body. Its low
// four bits index the frame table there, so a change to that table's order changes what these
// seeds reach.
std::string Seed(uint8_t selector, const std::vector<uint8_t>& body) {
    std::string seed(1, static_cast<char>(selector));
    seed.append(body.begin(), body.end());
    return seed;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    using qeltest::ObjectStreamWriter;
    ObjectStreamWriter adds;
    adds.CreatureAdd(0x80000010u, 1, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
    adds.CreatureAdd(0x80000011u, 0, {4.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 10004);
    adds.WorkRemaining(2, 5);
    ObjectStreamWriter every;
    every.CreatureUpdateEveryGroup(0x80000010u, 3, 0);
    every.CreatureUpdateEveryGroup(0x80000012u, 2, 2);
    ObjectStreamWriter walk;
    // The walk starts at 4, 1, 0, the spot where the first body placed this creature. The deletes
    // come after it in the same body, since a walk for a removed creature would have no object to
    // move.
    walk.CreatureWalk(0x80000011u, {4.0f, 1.0f, 0.0f}, {{5.0f, 1.0f, 0.0f}, {6.0f, 3.0f, 0.0f}});
    walk.CreatureDelete(0x80000011u, 0, 0, 1500, 0);
    walk.CreatureDelete(0x80000010u, 1, 1, 0, 1);
    ObjectStreamWriter appearance;
    appearance.Byte('P');
    appearance.Byte(5);
    appearance.Id(0x80000010u);
    // The bits add up to 0x0A05. The values after the mask carry no labels, so their order and
    // widths have to agree with the bits set here.
    appearance.Word(0x0001 | 0x0004 | 0x0200 | 0x0800);
    appearance.Word(6);
    appearance.Byte(1);
    appearance.Byte(2);
    appearance.Byte(1);
    appearance.Byte('D');
    appearance.Id(0x80000030u);
    appearance.Dword(0x10);
    appearance.Bool(1);
    ObjectStreamWriter control;
    control.Id(0x80000010u);
    ObjectStreamWriter effect;
    effect.Id(0x80000010u);
    effect.Word(7);
    effect.Vector3(1.0f, 2.0f, 3.0f);
    ObjectStreamWriter world;
    world.DoorAdd(0x80000020u, 1, 0, 4, 10050);
    world.PlaceableAdd(0x80000030u, "Plasteel crate", 3, 10000, 1);
    world.TriggerAdd(0x80000040u, 1, 0, 2, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}});
    // A single point, against the three of the trigger before it, gives the reader an outline that
    // encloses no area.
    world.TriggerAdd(0x80000041u, 0, 1, 0, {{0.0f, 0.0f, 0.0f}});
    // Updates the door added at the top of this body, so the add has to stay ahead of it. The mask
    // is 0x14, and the float, the word and the four flags that follow are its hand-written fields.
    world.UpdateHead(10, 0x80000020u, 0x10 | 0x04);
    world.Float(1.0f);
    world.Word(10051);
    for (int flag : {1, 0, 1, 0}) {
        world.Bool(flag);
    }
    world.UpdateHead(7, 0x80000040u, 0x10);
    world.Bool(1);
    world.Byte('D');
    world.Byte(7);
    world.Id(0x80000040u);
    world.Byte(1);
    world.Byte('A');
    world.Byte(11);
    world.Id(0x80000050u);
    world.Int(3);
    world.Id(0x80000010u);
    ObjectStreamWriter items;
    items.Byte('A');
    items.Byte(6);
    // This id comes back near the end of the body and again in the inventory answer, so all three
    // places must change together.
    items.ItemRecord(0x80000060u, 0, 1);
    items.Byte('G');
    items.Byte('I');
    items.Byte('A');
    items.Dword(0x10);
    items.ItemRecord(0x80000061u, 1, 2, 1);
    // An item into the second set's right hand and the slot emptied again.
    items.Byte('G');
    items.Byte('I');
    items.Byte('A');
    items.Dword(0x40000);
    items.ItemRecord(0x80000063u, 0, 1);
    // The same 0x40000 as in the add above, so this empties the slot that was just filled.
    items.Byte('G');
    items.Byte('I');
    items.Byte('D');
    items.Dword(0x40000);
    items.Byte('G');
    items.Byte('C');
    items.Byte('A');
    items.Byte(2);
    items.Byte(3);
    items.ItemRecord(0x80000062u, 0, 1);
    items.Byte('G');
    items.Byte('Q');
    items.Byte(1);
    items.Byte(0);
    items.Byte(0);
    items.Id(0x80000060u);
    items.Byte(0);
    items.Word(4);
    ObjectStreamWriter info;
    info.Byte('I');
    info.Id(0x80000010u);
    // The bits add up to 0x720D; the order in which they are written here has no effect on the
    // value, unlike the order of the fields below.
    info.Dword(0x1000 | 0x0001 | 0x0008 | 0x0004 | 0x2000 | 0x0200 | 0x4000);
    // Appends 18 zero bytes straight to the buffer, in place of that many single-byte writes.
    info.m_bytes.resize(info.m_bytes.size() + 18, 0);
    info.Bool(0);
    info.Dword(1000);
    info.Word(0x0001);
    info.Word(1);
    info.Byte('A');
    info.Word(5);
    info.Word(0);
    info.Dword(0);
    info.Dword(1);
    info.Id(0x80000011u);
    info.Bool(1);
    info.Bool(0);
    info.Bool(0);
    for (int v : {10, 8, 0, 12}) {
        info.Word(static_cast<uint16_t>(v));
    }
    info.Word(2);
    info.Byte('S');
    info.Word(2);
    info.Byte('U');
    info.Word(0);
    info.Bool(1);
    info.Byte(3);
    info.Word(41);
    info.Byte('G');
    info.Byte('S');
    info.Id(0x80000010u);
    info.Dword(0x040 | 0x200);
    info.Byte(1);
    info.m_bytes.resize(info.m_bytes.size() + 9, 0);
    info.Bool(0);
    info.Byte(1);
    info.Byte(2);
    info.Byte(1);
    info.Bool(1);
    info.Byte(3);
    info.Bool(0);
    info.Byte(0);
    info.Word(1);
    info.Word(7);
    info.Word(0);
    ObjectStreamWriter power;
    power.Id(0x80000010u);
    // No body here adds an object with this id, so the frame names one the seeds never create.
    power.Id(0x80000099u);
    power.Vector3(0.0f, 0.0f, 0.0f);
    // From the origin to 3, 4, 0 is a distance of 5, the same as the shot below covers.
    power.Vector3(3.0f, 4.0f, 0.0f);
    power.Dword(800);
    power.Byte(7);
    power.Dword(0);
    power.Int(0);
    power.Dword(4);
    power.Byte(4);
    ObjectStreamWriter shot;
    shot.Id(0x80000010u);
    shot.Id(0x80000011u);
    shot.Vector3(0.0f, 0.0f, 0.0f);
    shot.Vector3(0.0f, 5.0f, 0.0f);
    shot.Int(600);
    shot.Byte(10);
    shot.Int(0);
    shot.Byte(1);
    shot.Byte(1);
    shot.Int(400);
    ObjectStreamWriter answer;
    answer.Id(0x80000060u);
    answer.Dword(0x10);
    answer.Bool(0);
    ObjectStreamWriter buttons;
    buttons.Byte(2);
    buttons.Byte(18);
    buttons.String("a");
    buttons.String("b");
    // Selector 0x1A splits into index 10, whose table entry takes its minor from the high bits,
    // and minor 1. The other selectors are below 16 and pick entries with a fixed minor.
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({Seed(0, adds.m_bytes), Seed(0, every.m_bytes), Seed(0, walk.m_bytes),
                                Seed(0, appearance.m_bytes), Seed(1, control.m_bytes), Seed(2, effect.m_bytes),
                                Seed(0, world.m_bytes), Seed(0, items.m_bytes), Seed(0, info.m_bytes),
                                Seed(8, power.m_bytes), Seed(9, shot.m_bytes), Seed(0x1A, answer.m_bytes),
                                Seed(13, buttons.m_bytes)}));
}
