// Writes the start-up exchange as the server sends it, a player list, the
// custom tokens and administrator replies into the corpus folder given as
// the argument.
#include <cstdint>
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "SeedCorpus.h"

namespace {

// Appends one frame as the fuzz target splits them: low length byte, high length byte, then the
// frame. A frame of 300 bytes gets 0x2C 0x01 in front. The two masks keep 16 bits, so a frame may
// hold at most 65535 bytes; a longer one would be cut up wrongly when read.
void Add(std::string& seed, const std::vector<uint8_t>& frame) {
    seed += static_cast<char>(frame.size() & 0xFF);
    seed += static_cast<char>((frame.size() >> 8) & 0xFF);
    seed.append(frame.begin(), frame.end());
}

// The leading 'P' sends the frame to the message object. It counts towards the length, so a frame
// without a body is three bytes long.
std::vector<uint8_t> Frame(uint8_t major, uint8_t minor, const std::vector<uint8_t>& body = {}) {
    std::vector<uint8_t> frame = {'P', major, minor};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// Any first byte but 'P' leads to the administrator channel. The text follows with no terminator,
// its end being the end of the frame.
std::vector<uint8_t> Admin(const std::string& text) {
    std::vector<uint8_t> frame = {'S'};
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

}  // namespace

// Builds five inputs, each a string whose first byte is the login flag and whose remainder is
// frames in the order the client receives them.
int QelWriteSeedCorpus(int argc, char** argv) {
    // This body is used again in the loads and world seeds, and the cut body is made from it, so a
    // change here reaches three of the five inputs.
    qeltest::BodyWriter module;
    module.String("mod1");
    module.LocString("The Docks");
    module.Byte(2);
    module.ResRef("");
    module.ResRef("extra");
    qeltest::BodyWriter area;
    area.Byte(1);
    area.String("load_docks");
    area.Vector3(1, 2, 3);
    area.Float(0.5f);
    area.Bool(0);
    const std::vector<uint8_t> areaBody = qeltest::WriteAreaBody(qeltest::AreaBody());
    // The default area body goes straight behind the fields written above, so both form the body
    // of one frame.
    area.m_bytes.insert(area.m_bytes.end(), areaBody.begin(), areaBody.end());
    // The count and character constructor is needed to get a string holding one zero byte. Its low
    // bit is clear, so these frames arrive with the login unconfirmed; the seeds starting with
    // '\1' have it confirmed.
    std::string startUp(1, '\0');
    Add(startUp, Frame(1, 1));
    Add(startUp, Frame(1, 3));
    Add(startUp, Frame(2, 5));
    Add(startUp, Frame(3, 1, module.m_bytes));
    Add(startUp, Frame(4, 1, area.m_bytes));

    qeltest::BodyWriter players;
    players.Byte(1);
    players.Dword(1);
    players.Id(0x80000001);
    players.String("one");
    players.Bool(1);
    players.Id(0x80000101);
    players.LocString("Ana");
    players.LocString("Vel");
    players.Word(0xFFFE);
    players.ResRef("po_custom");
    qeltest::BodyWriter tokens;
    // The count matches the two number and text pairs that follow; adding a pair means raising it.
    tokens.Dword(2);
    tokens.Int(11);
    tokens.String("eleven");
    tokens.Int(12);
    tokens.String("twelve");
    std::string lists(1, '\1');
    Add(lists, Frame(10, 1, players.m_bytes));
    Add(lists, Frame(50, 2, tokens.m_bytes));
    Add(lists, Frame(16, 1, {0x7, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0}));
    Add(lists, Frame(44, 3, {2, 0, 0, 0, 0, 0, 0, 0}));

    // Module loads with a resource file named, one body cut short, then a
    // good load followed by the time of day.
    qeltest::BodyWriter hak = module;
    // Empties the copied bytes, or the frame would begin with the fields of the first module.
    hak.m_bytes.clear();
    hak.String("mod2");
    hak.LocString("Hak");
    hak.Byte(5);
    hak.ResRef("../up");
    hak.ResRef("");
    std::vector<uint8_t> cut = module.m_bytes;
    // Drops the last five bytes before the frame is built. Add then writes the shortened length,
    // so the frame itself is whole and the frames after it are still found; just the body ends
    // early. The body must be longer than five bytes, as the subtraction is unsigned.
    cut.resize(cut.size() - 5);
    std::string loads(1, '\1');
    Add(loads, Frame(3, 1, hak.m_bytes));
    Add(loads, Frame(3, 1, cut));
    Add(loads, Frame(3, 1, module.m_bytes));
    Add(loads, Frame(3, 3, {0x1F, 3, 0x90, 0x5F, 0x01, 0x00, 12, 3, 4, 0x3C, 0x05, 0, 0}));

    // The world heard and written down: chat and spoken lines, sound
    // objects, barks, area music, the journals, map pins, an export and the
    // GUI notices.
    std::string world(1, '\1');
    // The module load comes first so that the later frames reach a client that has been sent a
    // module. The fuzz target keeps one client for the whole process, so a seed cannot count on
    // what another left behind.
    Add(world, Frame(3, 1, module.m_bytes));
    qeltest::BodyWriter talk;
    talk.Id(0x80000101);
    talk.String("hello");
    Add(world, Frame(9, 1, talk.m_bytes));
    qeltest::BodyWriter spoken;
    spoken.Id(0x80000101);
    spoken.Id(0x80000101);
    spoken.LocString("<FirstName> speaks");
    spoken.ResRef("vo_line");
    spoken.Id(0x80000101);
    spoken.Int(0);
    Add(world, Frame(9, 11, spoken.m_bytes));
    qeltest::BodyWriter sound;
    sound.Id(0x80000101);
    sound.String("gui_click");
    Add(world, Frame(9, 7, sound.m_bytes));
    qeltest::BodyWriter moved;
    moved.Id(0x80000102);
    moved.Vector3(1, 2, 3);
    Add(world, Frame(23, 5, moved.m_bytes));
    qeltest::BodyWriter bark;
    bark.Id(0x80000101);
    bark.Byte(10);
    Add(world, Frame(26, 1, bark.m_bytes));
    Add(world, Frame(40, 3, {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
    Add(world, Frame(40, 8, {0, 0, 0, 0, 90, 0, 0, 0}));
    qeltest::BodyWriter quest;
    quest.LocString("Find the key");
    quest.LocString("It is lost");
    quest.Dword(1);
    quest.Dword(2);
    quest.String("q_key");
    quest.Int(10);
    quest.Dword(1);
    quest.Word(0);
    quest.Bool(0);
    quest.Int(0);
    quest.Int(-1);
    quest.Int(50);
    Add(world, Frame(28, 6, quest.m_bytes));
    qeltest::BodyWriter full;
    full.Bool(1);
    full.Bool(0);
    // Three entries follow this 3, each led by a Word. The first carries a string, a LocString and
    // an Int, the other two a string alone, so one frame holds both shapes.
    full.Int(3);
    full.Word(0x0011);
    full.String("q_key");
    full.LocString("Key");
    full.Int(20);
    full.Word(0x4000);
    full.String("q_old");
    full.Word(0x8000);
    full.String("q_all");
    Add(world, Frame(28, 9, full.m_bytes));
    qeltest::BodyWriter note;
    note.Int(4);
    note.String("first");
    note.String("second");
    note.Dword(1);
    note.Dword(2);
    Add(world, Frame(28, 1, note.m_bytes));
    qeltest::BodyWriter pin;
    pin.Vector3(4, 5, 6);
    pin.String("cache");
    pin.Dword(3);
    Add(world, Frame(32, 4, pin.m_bytes));
    qeltest::BodyWriter enabled;
    enabled.Id(0x80000003);
    enabled.Bool(0);
    Add(world, Frame(32, 1, enabled.m_bytes));
    qeltest::BodyWriter uses;
    uses.Id(0x80000060);
    uses.Byte(0x05);
    uses.Byte(0x05);
    uses.Byte(3);
    uses.Byte(7);
    Add(world, Frame(24, 1, uses.m_bytes));
    // The underscore is there because export is a C++ keyword.
    qeltest::BodyWriter export_;
    export_.LocString("..\\..\\x");
    export_.LocString("");
    // The length of the data behind it, the four bytes 'G', 'F', 'F' and space.
    export_.Dword(4);
    export_.Byte('G');
    export_.Byte('F');
    export_.Byte('F');
    export_.Byte(' ');
    Add(world, Frame(3, 10, export_.m_bytes));
    Add(world, Frame(43, 3, {3, 0, 0, 0, 'a', 'b', 'c', 1, 0, 0, 0}));
    Add(world, Frame(48, 1, {1, 0, 0, 0, 5, 0, 0, 0, 1}));

    std::string admin(1, '\0');
    Add(admin, Admin("ServerStatus.ModuleRunning mod2"));
    // Two settings share one frame, parted by a line end, while the frames around it hold a single
    // line.
    Add(admin, Admin("JoiningRestrictions.AllowLocal 1\nJoiningRestrictions.AllowServer 0"));
    Add(admin, Admin("Module.SavegameList a b"));
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds({startUp, lists, loads, world, admin}));
}
