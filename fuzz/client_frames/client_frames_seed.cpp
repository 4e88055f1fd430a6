// Writes the start-up exchange as the server sends it, a player list, the
// custom tokens and administrator replies into the corpus folder given as
// the argument.
#include <cstdint>
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "SeedCorpus.h"

namespace {

void Add(std::string& seed, const std::vector<uint8_t>& frame) {
    seed += static_cast<char>(frame.size() & 0xFF);
    seed += static_cast<char>((frame.size() >> 8) & 0xFF);
    seed.append(frame.begin(), frame.end());
}

std::vector<uint8_t> Frame(uint8_t major, uint8_t minor, const std::vector<uint8_t>& body = {}) {
    std::vector<uint8_t> frame = {'P', major, minor};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::vector<uint8_t> Admin(const std::string& text) {
    std::vector<uint8_t> frame = {'S'};
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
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
    area.m_bytes.insert(area.m_bytes.end(), areaBody.begin(), areaBody.end());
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
    hak.m_bytes.clear();
    hak.String("mod2");
    hak.LocString("Hak");
    hak.Byte(5);
    hak.ResRef("../up");
    hak.ResRef("");
    std::vector<uint8_t> cut = module.m_bytes;
    cut.resize(cut.size() - 5);
    std::string loads(1, '\1');
    Add(loads, Frame(3, 1, hak.m_bytes));
    Add(loads, Frame(3, 1, cut));
    Add(loads, Frame(3, 1, module.m_bytes));
    Add(loads, Frame(3, 3, {0x1F, 3, 0x90, 0x5F, 0x01, 0x00, 12, 3, 4, 0x3C, 0x05, 0, 0}));

    std::string admin(1, '\0');
    Add(admin, Admin("ServerStatus.ModuleRunning mod2"));
    Add(admin, Admin("JoiningRestrictions.AllowLocal 1\nJoiningRestrictions.AllowServer 0"));
    Add(admin, Admin("Module.SavegameList a b"));
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds({startUp, lists, loads, admin}));
}
