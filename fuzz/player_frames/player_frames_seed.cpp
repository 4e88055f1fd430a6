// Writes one well-formed frame of every family the player's reader handles,
// and a character file, into the corpus folder given as the argument.
#include <cstdint>
#include <string>
#include <vector>

#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Builds player messages byte by byte and passes them to the corpus writer as strings. Each seed
// opens with a control byte for the fuzz target, which strips it and uses its bits to set up the
// server, so it is not part of the message. Add and AddText append fields to a body, Frame puts
// the control byte and header before it, and Text turns the result into a seed. Field order and
// widths are the wire layout, so moving or resizing one Add shifts everything after it.
typedef std::vector<uint8_t> Bytes;

// n little-endian bytes of v; bytes past the fourth are zero.
void Add(Bytes& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
        // Shifting a 32-bit value by 32 or more is undefined, so the fifth byte onwards is written
        // as a plain zero. Add(out, 0x80000001u, 8) gives 01 00 00 80 00 00 00 00.
        out.push_back(i < 4 ? static_cast<uint8_t>(v >> (8 * i)) : 0);
    }
}

// The text goes in as a four-byte length and then its characters, with no terminator: "Ada"
// becomes 03 00 00 00 41 64 61.
void AddText(Bytes& out, const std::string& text) {
    Add(out, static_cast<uint32_t>(text.size()), 4);
    out.insert(out.end(), text.begin(), text.end());
}

// Mode byte, 'p', major, minor, body.
Bytes Frame(uint8_t mode, uint8_t major, uint8_t minor, const Bytes& body) {
    // The target takes the server mode from the control byte modulo 3 and the login state from its
    // lowest bit. So 1 gives mode 1 with state 1, 2 gives mode 2 with state 0, and 3 gives mode 0
    // with state 1.
    Bytes out{mode, 'p', major, minor};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string Text(const Bytes& bytes) {
    // The iterator pair keeps zero bytes, which a conversion through a C string would cut at.
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<std::string> seeds;
    seeds.push_back(Text(Frame(2, 1, 0, {})));
    seeds.push_back(Text(Frame(3, 4, 3, {})));
    Bytes gold;
    Add(gold, 0x7F000000, 4);
    Add(gold, 0, 4);
    Add(gold, 50, 4);
    Add(gold, 0, 12);
    seeds.push_back(Text(Frame(2, 8, 1, gold)));
    Bytes tell;
    Add(tell, 1, 4);
    AddText(tell, "Ada");
    AddText(tell, "hello");
    seeds.push_back(Text(Frame(2, 9, 4, tell)));
    Bytes reply;
    // The low half and then the high half are written separately, giving the same eight bytes as
    // one Add of width 8.
    Add(reply, 0x80000001u, 4);
    Add(reply, 0, 4);
    Add(reply, 2, 4);
    reply.push_back(1);
    Add(reply, 0, 4);
    seeds.push_back(Text(Frame(2, 20, 3, reply)));
    Bytes sheet{1};
    Add(sheet, 0x80000001u, 4);
    Add(sheet, 0, 4);
    seeds.push_back(Text(Frame(2, 21, 1, sheet)));
    seeds.push_back(Text(Frame(2, 22, 0, {7, 0})));
    seeds.push_back(Text(Frame(2, 37, 1, {})));
    seeds.push_back(Text(Frame(2, 43, 1, {})));
    seeds.push_back(Text(Frame(2, 47, 0, {1, 0, 0, 0})));
    seeds.push_back(Text(Frame(2, 49, 1, {})));
    // Logins, the module, character lists, journal, level-up and map pins.
    Bytes name(16, 0);
    // This name is a fixed field of 16 bytes padded with zeros, unlike the length-prefixed texts
    // from AddText. The update frame below reuses it after one leading byte.
    name[0] = 'a';
    seeds.push_back(Text(Frame(2, 2, 2, name)));
    seeds.push_back(Text(Frame(1, 2, 15, {})));
    seeds.push_back(Text(Frame(2, 2, 11, {1, 0, 0, 0})));
    seeds.push_back(Text(Frame(3, 3, 2, {})));
    Bytes save;
    Add(save, 4, 4);
    AddText(save, "slot");
    AddText(save, "Game");
    seeds.push_back(Text(Frame(2, 3, 4, save)));
    seeds.push_back(Text(Frame(2, 3, 5, save)));
    seeds.push_back(Text(Frame(1, 3, 7, {})));
    seeds.push_back(Text(Frame(1, 17, 1, {})));
    Bytes update{1};
    update.insert(update.end(), name.begin(), name.end());
    seeds.push_back(Text(Frame(1, 17, 3, update)));
    seeds.push_back(Text(Frame(2, 28, 10, {})));
    Bytes world;
    AddText(world, "a");
    AddText(world, "b");
    seeds.push_back(Text(Frame(2, 28, 13, world)));
    Bytes level{0, 2};
    Add(level, 5, 4);
    level.insert(level.end(), {1, 2});
    Add(level, 4, 2);
    level.insert(level.end(), {1, 7, 0, 1});
    Add(level, 9, 4);
    level.push_back(0);
    seeds.push_back(Text(Frame(2, 29, 0, level)));
    Bytes pin;
    Add(pin, 0, 12);
    AddText(pin, "note");
    seeds.push_back(Text(Frame(2, 32, 2, pin)));
    // The earlier seed has already copied the 20-byte body, so appending here changes only the
    // next frame, which carries the same pin plus four more bytes.
    Add(pin, 7, 4);
    seeds.push_back(Text(Frame(2, 32, 5, pin)));
    seeds.push_back(Text(Frame(2, 32, 3, {2, 0, 0, 0})));
    // Input commands, items, the inventory and container panels, the party.
    Bytes walk;
    Add(walk, 0x80000002u, 8);
    Add(walk, 0, 12);
    walk.push_back(3);
    Add(walk, 1, 4);
    Add(walk, 0, 4);
    walk.push_back(1);
    Add(walk, 0x7F000000, 8);
    seeds.push_back(Text(Frame(2, 6, 1, walk)));
    Bytes door;
    Add(door, 0x80000005u, 8);
    // A two-byte field: 10021 is 0x2725 and goes out as 25 27.
    Add(door, 10021, 2);
    seeds.push_back(Text(Frame(2, 6, 3, door)));
    Bytes useItem;
    Add(useItem, 0x80000006u, 8);
    useItem.push_back(0);
    Add(useItem, 1, 4);
    useItem.push_back(2);
    Add(useItem, 1, 4);
    Add(useItem, 0x80000001u, 8);
    Add(useItem, 1, 4);
    Add(useItem, 0, 12);
    seeds.push_back(Text(Frame(2, 6, 9, useItem)));
    Bytes cast;
    Add(cast, 7, 4);
    cast.insert(cast.end(), {0, 0, 0, 3});
    Add(cast, 0x80000001u, 8);
    Add(cast, 0, 12);
    seeds.push_back(Text(Frame(2, 6, 18, cast)));
    seeds.push_back(Text(Frame(2, 6, 24, {})));
    Bytes equip;
    Add(equip, 0x80000006u, 8);
    Add(equip, 0x40000, 4);
    seeds.push_back(Text(Frame(2, 12, 1, equip)));
    Bytes pair;
    Add(pair, 0x80000006u, 8);
    Add(pair, 1, 4);
    Add(pair, 0x80000007u, 8);
    seeds.push_back(Text(Frame(2, 12, 11, pair)));
    seeds.push_back(Text(Frame(2, 13, 1, {1})));
    Bytes container;
    Add(container, 0x80000008u, 8);
    Add(container, 1, 4);
    seeds.push_back(Text(Frame(2, 25, 2, container)));
    seeds.push_back(Text(Frame(2, 14, 2, {})));
    Bytes invite;
    // One eight-byte body serves both minors that follow.
    Add(invite, 0x80000001u, 8);
    seeds.push_back(Text(Frame(2, 14, 9, invite)));
    seeds.push_back(Text(Frame(2, 14, 11, invite)));
    // Developer commands and object edits, with the debug mode on (bit 2).
    const uint8_t kDebug = 2 | 4;
    // The control byte is now 6, which sets bit 2 but also changes the server mode, since 6 modulo
    // 3 is 0. The target shows its module only to majors 5 and 15, the two used in this group.
    seeds.push_back(Text(Frame(kDebug, 15, 2, {})));
    seeds.push_back(Text(Frame(kDebug, 15, 4, {})));
    seeds.push_back(Text(Frame(kDebug, 15, 21, {1, 0, 0, 0})));
    Bytes teleport;
    AddText(teleport, "");
    // Add takes integers, so a float has to be passed as its bit pattern. Read as 32-bit floats,
    // these three are 6, 5 and 0.
    Add(teleport, 0x40C00000u, 4);
    Add(teleport, 0x40A00000u, 4);
    Add(teleport, 0, 4);
    seeds.push_back(Text(Frame(kDebug, 15, 1, teleport)));
    Bytes cheatCast;
    Add(cheatCast, 7, 4);
    cheatCast.push_back(3);
    Add(cheatCast, 0x80000001u, 8);
    Add(cheatCast, 0, 12);
    seeds.push_back(Text(Frame(kDebug, 15, 3, cheatCast)));
    Bytes kill;
    Add(kill, 0x7F000000, 8);
    Add(kill, 0x80000001u, 8);
    seeds.push_back(Text(Frame(kDebug, 15, 7, kill)));
    Bytes script;
    AddText(script, "k_test");
    seeds.push_back(Text(Frame(kDebug, 15, 8, script)));
    Bytes visual;
    Add(visual, 0x80000001u, 8);
    Add(visual, 5, 2);
    Add(visual, 0x40000000u, 4);
    Add(visual, 0x7F000000, 8);
    visual.push_back(1);
    seeds.push_back(Text(Frame(kDebug, 15, 10, visual)));
    // These four minors share one four-byte body, and each becomes a seed of its own.
    for (uint8_t minor : {9, 11, 13, 22}) {
        seeds.push_back(Text(Frame(kDebug, 15, minor, {1, 0, 0, 0})));
    }
    Bytes spawn;
    Add(spawn, 0x7F000000, 8);
    spawn.push_back(1);
    // A width of 16 works because Add fills everything past the fourth byte with zeros.
    Add(spawn, 0, 16);
    seeds.push_back(Text(Frame(kDebug, 15, 14, spawn)));
    for (uint8_t minor : {15, 18, 32}) {
        seeds.push_back(Text(Frame(kDebug, 15, minor, {})));
    }
    seeds.push_back(Text(Frame(kDebug, 15, 25, {9})));
    // The object edits below all use major 5 and minor 1, so the letter that opens the body is
    // what tells them apart.
    Bytes appearance{'P'};
    Add(appearance, 0x80000001u, 8);
    Add(appearance, 2, 2);
    appearance.insert(appearance.end(), {1, 2, 3, 4});
    seeds.push_back(Text(Frame(kDebug, 5, 1, appearance)));
    Bytes byKind{'L'};
    Add(byKind, 0x80000001u, 8);
    byKind.insert(byKind.end(), {6, 7});
    seeds.push_back(Text(Frame(kDebug, 5, 1, byKind)));
    Bytes summon{'C'};
    Add(summon, 0x7F000000, 8);
    Add(summon, 0, 12);
    AddText(summon, "c_goon");
    seeds.push_back(Text(Frame(kDebug, 5, 1, summon)));
    Bytes remove{'D'};
    Add(remove, 0x80000002u, 8);
    seeds.push_back(Text(Frame(kDebug, 5, 1, remove)));
    Bytes item{'A'};
    Add(item, 0x7F000000, 8);
    Add(item, 0, 12);
    item.insert(item.end(), {1, 0, 0});
    Add(item, 0, 16);
    seeds.push_back(Text(Frame(kDebug, 5, 1, item)));
    // This seed is a whole GFF file instead of a frame. It needs no 'p' header, because the target
    // hands everything after the control byte to the character file reader.
    const std::string file = qeltest::WriteGffBytes("QIC ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldBYTE(&top, 1, "StealthMode");
        gff.WriteFieldINT(&top, 2, "CreatureSize");
        gff.WriteFieldBYTE(&top, 1, "PM_IsDisguised");
        gff.WriteFieldWORD(&top, 9, "PM_Appearance");
    });
    // The control byte 0x80 has only the top bit set, which makes the target read the file into a
    // fresh creature and return before any frame is routed.
    seeds.push_back(std::string(1, '\x80') + file);
    // Routing: a player frame from a connection that is not a player, an
    // administrator frame from one that is an administrator and from one
    // that is not, and a frame of neither kind.
    const uint8_t kNotPlayer = 2 | 8;
    // Bit 4 also moves the server mode: 18 modulo 3 is 0, while the plain 2 used for the
    // non-administrator seed gives mode 2.
    const uint8_t kAdmin = 2 | 16;
    // The value 10 sets bit 3, so the target clears the connection's player flag. It also selects
    // server mode 1.
    seeds.push_back(Text(Frame(kNotPlayer, 1, 0, {})));
    // These messages are plain text whose first character takes the place of 'p', so they are
    // built without Frame and have no major or minor byte.
    seeds.push_back(std::string(1, char(kAdmin)) + "sServerStatus.GetStatus");
    seeds.push_back(std::string(1, char(2)) + "sServerStatus.GetStatus");
    // The same text and administrator flag as two seeds earlier, with only the leading letter
    // changed, so any difference in routing comes from that byte.
    seeds.push_back(std::string(1, char(kAdmin)) + "xServerStatus.GetStatus");
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
