/*
 * Checks the character data a player receives: the list to pick from, a single character file, and
 * the entries of the play-module list. Each test writes character files into the vault or builds
 * objects in memory, calls the message object directly and then decodes the frame that arrives at
 * the paired client. The decoder reads fields strictly in order and must end exactly at the last
 * byte, so a field added, dropped or resized on the sending side shows up as a failure. The client
 * layer has to exist before the server starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelLocString.h"
#include "FolderServerTest.h"
#include "GffWriter.h"
#include "RecordingClientApp.h"

// The character lists a player picks from, one character sent as a file and
// the play-module list entries.

namespace {

typedef std::vector<uint8_t> Bytes;

// Reads the fields of a received frame in order.
struct Reader {
    // Starts behind the three header bytes. Only a reference to the frame is kept, so the frame
    // must outlive the reader.
    explicit Reader(const Bytes& frame) : bytes(frame), at(3) {}
    uint32_t Take(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            // Fields are stored low byte first. A byte past the end counts as 0, but the position
            // still moves on, so AtEnd() fails after a short frame as well as after one with bytes
            // left over.
            v |= (at < bytes.size() ? static_cast<uint32_t>(bytes[at]) : 0u) << (8 * i);
            ++at;
        }
        return v;
    }
    std::string Text() {
        const uint32_t n = Take(4);
        std::string out(bytes.begin() + at, bytes.begin() + at + n);
        at += n;
        return out;
    }
    // A localised string written as its own text.
    std::string LocText() {
        EXPECT_EQ(Take(4), 0u) << "a text, not a reference";
        return Text();
    }
    std::string Name16() {
        std::string out(reinterpret_cast<const char*>(bytes.data() + at), 16);
        at += 16;
        // Shorter names are padded with zeros and cut at the first one; a name that fills all 16
        // bytes has none and is returned whole.
        return out.substr(0, out.find('\0'));
    }
    bool AtEnd() const { return at == bytes.size(); }
    const Bytes& bytes;
    size_t at;
};

struct Entry {
    std::string first, last, file;
    int type;
    int portraitId;
    std::string portrait;
    std::vector<std::pair<int, int>> classes;
};

std::vector<Entry> ReadList(const Bytes& frame) {
    Reader r(frame);
    std::vector<Entry> out;
    // Two bytes give the number of entries. In this list the portrait number and the 16-byte
    // portrait name are present in every entry, even when the character has no portrait.
    for (uint32_t n = r.Take(2); n > 0; --n) {
        Entry e;
        e.first = r.LocText();
        e.last = r.LocText();
        e.file = r.Name16();
        e.type = static_cast<int>(r.Take(1));
        e.portraitId = static_cast<int>(r.Take(2));
        e.portrait = r.Name16();
        for (uint32_t c = r.Take(1); c > 0; --c) {
            const int id = static_cast<int>(r.Take(4));
            // A class takes five bytes here: four for its number and one for its level.
            e.classes.emplace_back(id, static_cast<int>(r.Take(1)));
        }
        out.push_back(e);
    }
    EXPECT_TRUE(r.AtEnd());
    return out;
}

CQelLocString Loc(const char* text) {
    CQelLocString out;
    out.AddString(0, CQelString(text));
    return out;
}

// A character file: names, and a portrait and one class when portrait > 0.
std::string Character(const char* first, const char* last, int portrait = 0) {
    return qeltest::WriteGffBytes("QIC ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelLocString(&top, Loc(first), "FirstName");
        gff.WriteFieldCQelLocString(&top, Loc(last), "LastName");
        if (portrait > 0) {
            gff.WriteFieldWORD(&top, static_cast<uint16_t>(portrait), "PortraitId");
            gff.WriteFieldCResRef(&top, CResRef("po_face"), "Portrait");
            CResList list;
            CResStruct element;
            gff.AddList(&list, &top, "ClassList");
            gff.AddListElement(&element, &list, 2);
            gff.WriteFieldINT(&element, 4, "Class");
            // 0x0107 is 263 and does not fit the single byte a level gets in the list. The low
            // byte is what arrives, so the test expects level 7.
            gff.WriteFieldSHORT(&element, 0x0107, "ClassLevel");
        }
    });
}

class CharacterLists : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        // This must come before StartServer, because the server's layer pairs with a client layer
        // that already exists.
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        message = App()->m_pQVSMessage;
        // The player name selects the folder inside the vault, here "Ada", and its letter case
        // matters.
        App()->m_pNetLayer->GetPlayerInfo(kPlayer)->m_sPlayerName = "Ada";
        player = new CQVSPlayer(kPlayer);
        App()->m_lPlayerList.AddHead(player);
    }
    void TearDown() override {
        if (module != nullptr) {
            // The test made the module, so it takes it out of the object array, deletes it and
            // clears the server's module id before the server is stopped. No id is then left that
            // leads to a deleted object.
            App()->m_pGameObjectArray->Delete(module->m_idSelf);
            delete module;
            App()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
        }
        StopServer();
        clientNet.ShutDown();
    }
    std::vector<Bytes> Received() {
        // Clearing first means that each call returns only what arrived since the last one.
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        return clientApp.frames;
    }
    std::vector<Entry> List() {
        EXPECT_EQ(message->SendServerToPlayerCharList(player), 1);
        const std::vector<Bytes> frames = Received();
        EXPECT_EQ(frames.size(), 1u);
        // ASSERT cannot be used in a function that returns a value, so this check keeps the
        // accesses below away from an empty vector.
        if (frames.empty()) {
            return {};
        }
        EXPECT_EQ(frames[0][1], 17);
        EXPECT_EQ(frames[0][2], 2);
        return ReadList(frames[0]);
    }
    // A saved game's module whose player list holds three characters.
    void SavedGameModule() {
        module = new CQVSModule(CQelString("saved"), 0);
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        // The array picks the id and returns it through the parameter. The module and the server
        // must both be given that id afterwards.
        ASSERT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
        module->m_idSelf = id;
        App()->m_oidModule = id;
        module->m_bIsSaveGame = 1;
        // The order matters: a saved character is later listed under its index in this list as
        // file name, so "Ona" becomes "0".
        for (const char* name : {"Ona", "Twa", "Thri"}) {
            auto* item = new VQPlayerListItem_st();
            item->m_lsFirstName = Loc(name);
            item->m_lsLastName = Loc("Saved");
            module->m_lPlayerList.AddTail(item);
        }
    }

    static const uint32_t kPlayer = 5;
    RecordingClientApp clientApp;
    CNetLayer clientNet;
    CQVSMessage* message = nullptr;
    CQVSPlayer* player = nullptr;
    CQVSModule* module = nullptr;
};

TEST_F(CharacterLists, OwnFolderFirstThenTheVaultThenTheSavedGame) {
    WriteInAlias("SERVERVAULT", "Ada/mine.qic", Character("Ada", "Lovelace", 7));
    WriteInAlias("SERVERVAULT", "root.qic", Character("Root", "Char"));
    // The same two names again: the first one found stays.
    WriteInAlias("SERVERVAULT", "again.qic", Character("Ada", "Lovelace"));
    WriteInAlias("SERVERVAULT", "broken.qic", "not a character");
    // An ASSERT failing inside the helper would leave only the helper; this wrapper stops the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(SavedGameModule());
    // A saved game's character named as a vault one is listed all the same:
    // one entry per element of the module's list.
    auto* again = new VQPlayerListItem_st();
    again->m_lsFirstName = Loc("Root");
    again->m_lsLastName = Loc("Char");
    module->m_lPlayerList.AddTail(again);
    const std::vector<Entry> list = List();
    // One from the player's folder, one from the vault itself and four from the saved game.
    // again.qic repeats a name already listed, and broken.qic cannot be read as a character.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].first, "Ada");
    // The type tells the origin of an entry: 17 for the player's own folder, 2 for the vault
    // itself, 14 for the saved game.
    EXPECT_EQ(list[0].type, 17);
    EXPECT_EQ(list[0].file, "mine");
    EXPECT_EQ(list[0].portraitId, 7);
    EXPECT_EQ(list[0].portrait, "po_face");
    EXPECT_EQ(list[0].classes, (std::vector<std::pair<int, int>>{{4, 7}}));
    EXPECT_EQ(list[1].first, "Root");
    EXPECT_EQ(list[1].type, 2);
    EXPECT_EQ(list[1].file, "root");
    // Without "PortraitId": 0xFFFF and an empty name, both written.
    EXPECT_EQ(list[1].portraitId, 0xFFFF);
    EXPECT_EQ(list[1].portrait, "");
    EXPECT_TRUE(list[1].classes.empty());
    const char* names[] = {"Ona", "Twa", "Thri"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[2 + i].first, names[i]);
        EXPECT_EQ(list[2 + i].type, 14);
        EXPECT_EQ(list[2 + i].file, std::to_string(i));
    }
    EXPECT_EQ(list[5].first, "Root");
    EXPECT_EQ(list[5].type, 14);
    EXPECT_EQ(list[5].file, "3");
}

// A folder whose name differs from the player's only in letter case is
// someone else's: its characters are not listed and cannot be fetched.
TEST_F(CharacterLists, ACaseOnlyFolderMatchIsNotThePlayers) {
    WriteInAlias("SERVERVAULT", "ada/theirs.qic", Character("Other", "One"));
    const std::vector<Entry> list = List();
    EXPECT_TRUE(list.empty());
    // Source 5 reads the player's own folder, so a direct request must fail just as the listing
    // does.
    EXPECT_EQ(message->SendServerToPlayerUpdateCharResponse(player, 5, CResRef("theirs")), 0);
    EXPECT_TRUE(Received().empty());
}

TEST_F(CharacterLists, OneCharacterComesAsACharacterFile) {
    WriteInAlias("SERVERVAULT", "root.qic", Character("Root", "Char"));
    WriteInAlias("SERVERVAULT", "Ada/mine.qic", Character("Ada", "Lovelace"));
    // Source 1 reads from the vault itself and source 5 from the player's own folder.
    for (uint8_t source : {1, 5}) {
        const char* name = source == 1 ? "root" : "mine";
        ASSERT_EQ(message->SendServerToPlayerUpdateCharResponse(player, source, CResRef(name)), 1) << int(source);
        const std::vector<Bytes> frames = Received();
        ASSERT_EQ(frames.size(), 1u);
        Reader r(frames[0]);
        EXPECT_EQ(frames[0][1], 17);
        EXPECT_EQ(frames[0][2], 4);
        EXPECT_EQ(r.Take(1), source);
        EXPECT_EQ(r.Name16(), name);
        const uint32_t size = r.Take(4);
        // The file must fill the rest of the frame exactly. This also keeps the check below inside
        // the buffer.
        ASSERT_EQ(r.at + size, frames[0].size());
        EXPECT_EQ(CQVSPlayer::IsCharacterFile(frames[0].data() + r.at, size), 1);
    }
    struct Refused {
        uint8_t source;
        const char* name;
    };
    // A name is looked up only where its source points: "root" exists, but not in the player's
    // folder, so source 5 refuses it. Source 4 fails with a number and with a letter, as this test
    // has no module.
    const Refused refused[] = {{1, "missing"}, {1, ""}, {9, "root"}, {5, "root"}, {4, "0"}, {4, "x"}};
    for (const Refused& c : refused) {
        EXPECT_EQ(message->SendServerToPlayerUpdateCharResponse(player, c.source, CResRef(c.name)), 0) << c.name;
    }
    EXPECT_TRUE(Received().empty());
}

TEST_F(CharacterLists, PlayModuleEntriesCarryTheNameOnlyForNamedPortraits) {
    auto* creature = new CQVSCreature();
    creature->m_pStats->m_lsFirstName = Loc("Ada");
    creature->m_pStats->m_lsLastName = Loc("L");
    creature->m_pStats->m_cPortrait = CResRef("po_ada");
    creature->m_pStats->m_nNumMultiClasses = 1;
    creature->m_pStats->m_ClassInfo[0].m_nClass = 3;
    creature->m_pStats->m_ClassInfo[0].m_nLevel = 6;
    // The two numbers lie on either side of the limit: the portrait name follows only for numbers
    // above 0xFFFD.
    for (uint16_t portraitId : {0xFFFD, 0xFFFE}) {
        creature->m_nPortraitId = portraitId;
        ASSERT_EQ(message->SendServerToPlayerPlayModuleCharacterListResponse(kPlayer, creature->m_idSelf, 1), 1);
        const std::vector<Bytes> frames = Received();
        ASSERT_EQ(frames.size(), 1u);
        Reader r(frames[0]);
        EXPECT_EQ(frames[0][1], 49);
        EXPECT_EQ(frames[0][2], 3);
        EXPECT_EQ(r.Take(4), 1u);
        EXPECT_EQ(r.Take(4), static_cast<uint32_t>(creature->m_idSelf)) << "the server's own id";
        EXPECT_EQ(r.LocText(), "Ada");
        EXPECT_EQ(r.LocText(), "L");
        EXPECT_EQ(r.Take(2), creature->GetPortraitId());
        if (portraitId > 0xFFFD) {
            EXPECT_EQ(r.Name16(), "po_ada");
        }
        EXPECT_EQ(r.Take(1), 1u);
        // Number and level take one byte each here, unlike the five-byte form of the character
        // list.
        EXPECT_EQ(r.Take(1), 3u);
        EXPECT_EQ(r.Take(1), 6u);
        EXPECT_TRUE(r.AtEnd());
    }
    // With 1 as the last argument the creature must exist. With 0 an unknown id is accepted and
    // sent alone: three header bytes, four for the flag and four for the id make 11.
    EXPECT_EQ(message->SendServerToPlayerPlayModuleCharacterListResponse(kPlayer, 0x7EEEEEEE, 1), 0);
    EXPECT_EQ(message->SendServerToPlayerPlayModuleCharacterListResponse(kPlayer, 0x7EEEEEEE, 0), 1);
    const std::vector<Bytes> frames = Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 11u);
    CQVSPlayer::DestroyCharacterObject(creature);
}

}  // namespace
