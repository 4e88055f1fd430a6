/*
 * Follows players from joining, through loading a character and entering the module, to being
 * listed, exported and removed. Join describes a player to the fake net layer and has the server
 * take the player in; LoadCharacterStart then builds a creature from a file or from bytes passed
 * with the request. Finishing the load queues script events for the module, which the tests either
 * drain from the AI master or let a frame run. Character files lie under the TEMP and SERVERVAULT
 * aliases, which SetUp points into the isolated environment. The base object that holds the
 * aliases is created before the server and destroyed after it.
 */
#include <sys/stat.h>

#include <memory>

#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResIFO.h"
#include "CResStruct.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

// Adds the login, list and export messages to those FakeMessage records. Most notes end in the
// player's id, so a test can count the messages for one player.
class PlayersMessage : public FakeMessage {
public:
    int SendServerToServerAdminPlayerList(uint32_t) override { return Note("admin list"); }
    int SendServerToPlayerPlayerList_Delete(uint32_t id) override {
        return Note("delete " + std::to_string(id));
    }
    int SendServerToPlayerLogin_Confirm(CQVSPlayer* p) override { return Note("confirm " + Id(p)); }
    int SendServerToPlayerModule_Info(CQVSPlayer* p) override { return Note("module info " + Id(p)); }
    int SendServerToPlayerCharList(CQVSPlayer* p) override { return Note("char list " + Id(p)); }
    int SendServerToPlayerModule_ExportReply(CQVSPlayer* p) override { return Note("export " + Id(p)); }
    int SendServerToPlayerPlayModuleCharacterListResponse(uint32_t id, uint64_t, int) override {
        return Note("list response " + std::to_string(id));
    }

private:
    static std::string Id(CQVSPlayer* p) { return std::to_string(p->m_nPlayerID); }
    static int Note(const std::string& call) {
        gRecord.calls.push_back(call);
        return 1;
    }
};

// A character file: a "QIC " GFF with a first name.
std::vector<uint8_t> CharacterBytes(const char* fileType = "QIC ") {
    CResGFF gff;
    CResStruct top;
    EXPECT_TRUE(gff.CreateGFFFile(&top, fileType, "V2.0"));
    gff.WriteFieldCQelString(&top, CQelString("Tamsin"), "FirstName");
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    EXPECT_TRUE(gff.WriteGFFData(bytes, size));
    // WriteGFFData reports the used length in size; the vector is cut to it so that callers can
    // pass bytes.size() as the data length.
    bytes.resize(size);
    return bytes;
}

// "TEMP:pifo": one stored character with its id and position.
std::vector<uint8_t> PifoBytes() {
    CResGFF gff;
    CResStruct top;
    CResList list;
    CResStruct element;
    EXPECT_TRUE(gff.CreateGFFFile(&top, "IFO ", "V2.0"));
    gff.AddList(&list, &top, "Mod_PlayerList");
    gff.AddListElement(&element, &list, 0xBEAD);
    // Two values to recognise later: the loaded creature must take the position but not the id.
    gff.WriteFieldDWORD(&element, 77, "ObjectId");
    gff.WriteFieldFLOAT(&element, 3.5f, "XPosition");
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    EXPECT_TRUE(gff.WriteGFFData(bytes, size));
    bytes.resize(size);
    return bytes;
}

// ASSERT macros need a function returning void, and a failure leaves this helper without ending
// the calling test.
void WriteAliasFile(const char* path, uint16_t type, const std::vector<uint8_t>& bytes) {
    CQelFile file{CQelString(path), type, CQelString("wb")};
    ASSERT_TRUE(file.FileOpened()) << path;
    ASSERT_EQ(file.Write(bytes.data(), 1, static_cast<unsigned>(bytes.size())), bytes.size());
}

// Existence is tested by opening for reading, so a file that cannot be opened counts as missing.
int AliasFileExists(const char* path, uint16_t type) {
    CQelFile file{CQelString(path), type, CQelString("rb")};
    return file.FileOpened();
}

class PlayersTest : public ServerTest {
protected:
    void SetUp() override {
        // The base and its aliases are set up ahead of ServerTest::SetUp, so the server starts
        // with them in place.
        base = std::make_unique<CQelBase>();
        g_pQelBase = base.get();
        // mkdir creates one level at a time, so "vault" must come before "vault/Alice". Alice is
        // the one player with a folder of her own.
        for (const char* folder : {"temp", "vault", "vault/Alice"}) {
            mkdir(env.Root().Join(folder).c_str(), 0700);
        }
        base->m_pcAliasList->Add("TEMP", env.Root().Join("temp").c_str());
        base->m_pcAliasList->Add("SERVERVAULT", env.Root().Join("vault").c_str());
        ServerTest::SetUp();
        // ServerTest::SetUp has just installed a plain FakeMessage, which is deleted before its
        // place is taken.
        delete Internal()->m_pQVSMessage;
        Internal()->m_pQVSMessage = new PlayersMessage();
        // The call tables are global, so they are emptied here and again in TearDown to keep one
        // test's hooks out of the next. CreateParty and RunScript just leave a note.
        CQVSPlayer::s_cCalls = CQVSPlayer::Calls{};
        CQVSPlayer::s_cCalls.CreateParty = [] { gRecord.calls.push_back("create party"); };
        g_cQVSModuleServices = CQVSModuleServices{};
        g_cQVSModuleServices.RunScript = [](const CQelString& name, uint64_t) {
            gRecord.calls.push_back(std::string("script ") + name.CStr());
        };
    }
    void TearDown() override {
        // Takes things down in the reverse order: the server, then the resource manager, then the
        // base. Each global pointer is cleared before its object is destroyed.
        ServerTest::TearDown();
        // Null unless the test made a resource manager of its own.
        if (man != nullptr) {
            g_pQelResMan = nullptr;
            man.reset();
        }
        g_cQVSModuleServices = CQVSModuleServices{};
        CQVSPlayer::s_cCalls = CQVSPlayer::Calls{};
        g_pQelBase = nullptr;
        base.reset();
    }

    // Puts the server straight into running mode without a staged load. The id that
    // AddInternalObject hands out goes into both the module and m_oidModule, because events are
    // addressed to m_oidModule and have to find this object. The two script names let a test tell
    // entering from dying.
    FakeModule* InstallRunningModule() {
        auto* module = new FakeModule("m", 0);
        uint64_t id = 0;
        EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0),
                  CGameObjectArray::SUCCESS);
        module->m_idSelf = id;
        Internal()->m_oidModule = id;
        Internal()->m_nServerMode = CServerQelAppInternal::SERVER_MODE_RUNNING;
        module->m_sScripts[CQVSModule::SCRIPT_CLIENT_ENTER] = "k_enter";
        module->m_sScripts[CQVSModule::SCRIPT_PLAYER_DEATH] = "k_death";
        return module;
    }

    CQVSPlayer* Join(uint32_t id, const char* name, int player = 1, int admin = 0) {
        // The net layer must know the player before PlayerListChange announces the arrival, since
        // the server looks the name and the two roles up there.
        net->infos[id] = CNetLayerPlayerInfo{player, admin, CQelString(name)};
        // The second argument is 1 for an arrival; the tests pass 0 for a departure.
        Internal()->PlayerListChange(id, 1, 0);
        return static_cast<CQVSPlayer*>(Internal()->GetClientObjectByPlayerId(id, 1));
    }

    CQVSCreature* GiveCreature(CQVSPlayer* player) {
        // A new server object enters the running server's table itself.
        auto* creature = new CQVSCreature();
        EXPECT_EQ(Internal()->GetGameObject(creature->m_idSelf), creature);
        // The pointer and the id are two separate links to the creature and are set together so
        // that they agree.
        player->SetGameObject(creature);
        player->m_oidPCObject = creature->m_idSelf;
        return creature;
    }

    // A flat copy of one queue entry and the needed parts of its script event, which no longer
    // exists once the queue has been drained.
    struct Event {
        uint32_t day, time, kind;
        uint64_t caller, object;
        uint16_t type;
        uint64_t object0;  // the event's first object parameter
    };
    // Takes pending events until none is left and returns them in queue order. The payload belongs
    // to the caller after GetPendingEvent, so its type and first object are read before
    // DeleteEventData frees it. The cast relies on each entry carrying a CScriptEvent.
    std::vector<Event> DrainEvents() {
        std::vector<Event> events;
        Event e{};
        void* data = nullptr;
        while (Internal()->m_pServerAIMaster->GetPendingEvent(&e.day, &e.time, &e.caller, &e.object, &e.kind,
                                                              &data)) {
            e.type = static_cast<CScriptEvent*>(data)->m_nType;
            e.object0 = static_cast<CScriptEvent*>(data)->GetObjectID(0);
            CServerAIMaster::DeleteEventData(e.kind, data);
            events.push_back(e);
        }
        return events;
    }

    std::unique_ptr<CQelBase> base;
    std::unique_ptr<CQelResMan> man;
};

TEST_F(PlayersTest, RequestKindsLoadTheirCharacter) {
    // "hero" lies in the vault itself and "mine" in Alice's folder, so the second is found just by
    // a request that goes through the player's name.
    WriteAliasFile("SERVERVAULT:hero", CQVSPlayer::kCharacterResourceType, CharacterBytes());
    WriteAliasFile("SERVERVAULT:Alice\\mine", CQVSPlayer::kCharacterResourceType, CharacterBytes());
    const std::vector<uint8_t> good = CharacterBytes();
    const std::vector<uint8_t> notGff(64, 'x');
    const std::vector<uint8_t> otherGff = CharacterBytes("UTC ");
    // One byte over the limit, the smallest size that must be refused.
    const std::vector<uint8_t> huge(CQVSPlayer::kMaxCharacterFileSize + 1, 0);
    struct Case {
        const char* label;
        uint8_t kind;
        const char* playerName;
        const char* file;
        // Null stands for a request without bytes, passed on as a null pointer and size 0.
        const std::vector<uint8_t>* data;
        // The player already controls a creature, which the load must leave in place.
        bool hadCreature;
        int result;
        bool creature;  // a new character controls
        uint8_t type;
        int parties;
        // Login confirmations sent to this player; 0 goes with a result of 0.
        int confirms;
    };
    // Requests that name a stored character return 1 and confirm the login even when no creature
    // results, as with the name "..". A missing vault file still gives a creature. Requests that
    // bring bytes return 0 and confirm nothing if the bytes are absent, too many, not a GFF or a
    // GFF of another type.
    const Case cases[] = {
        {"vault", 2, "Bob", "hero", nullptr, false, 1, true, CQVSPlayer::CHARACTER_SERVER_VAULT, 0, 1},
        {"vault with creature", 2, "Bob", "hero", nullptr, true, 1, false, 0, 0, 1},
        {"vault missing file", 2, "Bob", "nobody", nullptr, false, 1, true,
         CQVSPlayer::CHARACTER_SERVER_VAULT, 0, 1},
        {"vault unsafe name", 2, "Bob", "..", nullptr, false, 1, false, 0, 0, 1},
        {"player list, no module", 14, "Bob", "0", nullptr, false, 1, false, 0, 0, 1},
        {"player list with creature", 14, "Bob", "0", nullptr, true, 1, false, 0, 0, 1},
        {"module move, no pifo", 15, "Bob", "", nullptr, false, 1, false, 0, 1, 1},
        {"own folder", 17, "Alice", "mine", nullptr, false, 1, true, CQVSPlayer::CHARACTER_PLAYER_FOLDER, 0,
         1},
        {"no own folder", 17, "Bob", "mine", nullptr, false, 1, false, 0, 0, 1},
        {"folder name climbs", 17, "..", "mine", nullptr, false, 1, false, 0, 0, 1},
        {"local", 1, "Bob", "", &good, false, 1, true, CQVSPlayer::CHARACTER_LOCAL, 1, 1},
        {"local new", 19, "Bob", "", &good, false, 1, true, CQVSPlayer::CHARACTER_LOCAL, 1, 1},
        {"other kind stores only", 3, "Bob", "", &good, false, 1, false, 0, 1, 1},
        {"other with creature", 1, "Bob", "", &good, true, 1, false, 0, 0, 1},
        {"not a GFF", 1, "Bob", "", &notGff, false, 0, false, 0, 0, 0},
        {"GFF of another type", 1, "Bob", "", &otherGff, false, 0, false, 0, 0, 0},
        {"over 4 MiB", 1, "Bob", "", &huge, false, 0, false, 0, 0, 0},
        {"no bytes", 1, "Bob", "", nullptr, false, 0, false, 0, 0, 0},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gRecord = Record{};
        // Ids start at 11 and go up by one for each row, as players from earlier rows stay joined.
        // The confirmation text below is thereby unique to this row.
        CQVSPlayer* player = Join(++id, c.playerName);
        ASSERT_NE(player, nullptr);
        CQVSCreature* before = c.hadCreature ? GiveCreature(player) : nullptr;
        const void* data = c.data != nullptr ? c.data->data() : nullptr;
        uint32_t size = c.data != nullptr ? static_cast<uint32_t>(c.data->size()) : 0;
        EXPECT_EQ(Internal()->LoadCharacterStart(c.kind, player, CResRef(c.file), data, size), c.result);
        CQVSObject* now = player->GetGameObject();
        if (c.hadCreature) {
            // The same pointer, so the old creature was kept and not replaced by an equal one.
            EXPECT_EQ(now, before);
        } else {
            EXPECT_EQ(now != nullptr, c.creature);
        }
        EXPECT_EQ(player->m_nCharacterType, c.type);
        EXPECT_EQ(gRecord.Count("create party"), c.parties);
        EXPECT_EQ(gRecord.Count("confirm " + std::to_string(id)), c.confirms);
        // No temporary character file may remain, whether the load succeeded or was refused.
        EXPECT_FALSE(AliasFileExists("TEMP:temp_char", CQVSPlayer::kCharacterResourceType));
        // Removes the row's creature, old or new; rows without one pass null.
        CQVSPlayer::DestroyCharacterObject(player->GetGameObject());
    }
}

TEST_F(PlayersTest, ModuleMoveLoadsTheStoredCharacterWithANewId) {
    // Stored player characters are read through the resource search.
    man = std::make_unique<CQelResMan>();
    g_pQelResMan = man.get();
    WriteAliasFile("TEMP:pifo", CResIFO::RESOURCE_TYPE, PifoBytes());
    CQVSPlayer* player = Join(3, "Bob");
    // Picks the first, and here sole, element of "Mod_PlayerList".
    player->m_nSavedCharacterIndex = 0;
    EXPECT_EQ(Internal()->LoadCharacterStart(15, player, CResRef(""), nullptr, 0), 1);
    CQVSObject* creature = player->GetGameObject();
    ASSERT_NE(creature, nullptr);
    // The stored id 77 is not taken over, while the position of 3.5 is, which shows that the
    // creature was read from the list element.
    EXPECT_NE(creature->m_idSelf, 77u);
    EXPECT_FLOAT_EQ(creature->m_vPosition.x, 3.5f);
    EXPECT_EQ(player->m_bRestoredFromPlayerList, 0);
    CQVSPlayer::DestroyCharacterObject(creature);
}

TEST(PlayerCharacterInfo, ClassesAndExperienceOfAListElement) {
    struct Case {
        const char* label;
        int classes;  // entries in "ClassList"; -1: no list
        bool experience;
        // The expected number of classes, at most 2 because the output arrays below have two
        // slots.
        uint8_t count;
        uint32_t xp;
    } cases[] = {
        {"two classes", 2, true, 2, 900},
        {"three entries keep two", 3, true, 2, 900},
        {"no list, no experience", -1, false, 0, 0},
        {"empty list", 0, true, 0, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateGFFFile(&top, "IFO ", "V2.0"));
        if (c.experience) {
            gff.WriteFieldDWORD(&top, 900, "Experience");
        }
        if (c.classes >= 0) {
            CResList list;
            gff.AddList(&list, &top, "ClassList");
            // Entry i holds class 10 + i at level i + 1, so the second is class 11 at level 2. A
            // mix-up of order or fields would show.
            for (int i = 0; i < c.classes; ++i) {
                CResStruct entry;
                gff.AddListElement(&entry, &list, 2);
                gff.WriteFieldINT(&entry, 10 + i, "Class");
                gff.WriteFieldSHORT(&entry, static_cast<int16_t>(i + 1), "ClassLevel");
            }
        }
        // The outputs start at values that no row expects, 9 classes and 1 experience, so
        // ReadCharacterInfo must also write them when the list or the field is absent.
        uint8_t count = 9;
        int32_t classes[2] = {-1, -1};
        uint8_t levels[2] = {0, 0};
        uint32_t xp = 1;
        CQVSPlayer::ReadCharacterInfo(&gff, &top, count, classes, levels, xp);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(xp, c.xp);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(classes[i], 10 + i);
            EXPECT_EQ(levels[i], i + 1);
        }
    }
}

TEST_F(PlayersTest, AFakePlayerJoinsAndItsModuleRunsTheEnterScript) {
    InstallRunningModule();
    const std::vector<uint8_t> bytes = CharacterBytes();
    CQVSPlayer* player = Join(4, "Bob");
    ASSERT_EQ(Internal()->LoadCharacterStart(1, player, CResRef(""), bytes.data(),
                                             static_cast<uint32_t>(bytes.size())),
              1);
    ASSERT_NE(player->GetGameObject(), nullptr);
    // A successful start leaves the player in the loading state; the enter script has to wait for
    // the frame below.
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_LOADING);
    // Cleared so that the counts cover that frame alone.
    gRecord = Record{};
    Frame(10);
    EXPECT_EQ(gRecord.Count("script k_enter"), 1);
    EXPECT_EQ(gRecord.Count("script k_death"), 0);
}

TEST_F(PlayersTest, EnterThenDeathEventsAtTheSameTime) {
    InstallRunningModule();
    struct Case {
        const char* label;
        bool creature;
        // The creature's own hit points; 0 is enough for a death event, even outside the party.
        int objectHitPoints;
        int partyHitPoints;  // what the creature state reports; -1: not asked
        int inParty;
        // Expected event types in order: 14 for entering, then 10 for a death. "dying party
        // member" has 5 hit points of its own, but the service reports 0, and being in the party
        // makes that count; the next row differs in party membership alone and gets no death
        // event.
        std::vector<uint16_t> types;
    } cases[] = {
        {"alive", true, 5, -1, 1, {14}},
        {"dead", true, 0, -1, 0, {14, 10}},
        {"dying party member", true, 5, 0, 1, {14, 10}},
        {"dying, not in the party", true, 5, 0, 0, {14}},
        {"no creature", false, 0, -1, 0, {14}},
    };
    // Static so that the lambdas below, which cannot capture, can reach the current row.
    static const Case* current;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        current = &c;
        g_cServerQelAppServices.GetIsInParty = [](CQVSCreature*) { return current->inParty; };
        // Reset first, or a row that sets no value would keep the lambda of the row before it.
        g_cServerQelAppServices.GetCurrentHitPoints = nullptr;
        if (c.partyHitPoints >= 0) {
            g_cServerQelAppServices.GetCurrentHitPoints = [](CQVSCreature*) {
                return current->partyHitPoints;
            };
        }
        CQVSPlayer* player = Join(5, "Bob");
        CQVSCreature* creature = nullptr;
        if (c.creature) {
            creature = GiveCreature(player);
            creature->m_nCurrentHitPoints = c.objectHitPoints;
        }
        EXPECT_EQ(Internal()->LoadCharacterFinish(player, 0), 1);
        std::vector<Event> events = DrainEvents();
        // Stops the test on a mismatch, since events[0] and c.types[i] are read below.
        ASSERT_EQ(events.size(), c.types.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].type, c.types[i]);
            EXPECT_EQ(events[i].kind, CServerAIMaster::EVENT_SIGNAL_EVENT);
            EXPECT_EQ(events[i].object, Internal()->m_oidModule);
            // Both events carry the same day and time, so the queue must keep equal times in the
            // order they were added, or the death could come before the entry.
            EXPECT_EQ(events[i].day, events[0].day);
            EXPECT_EQ(events[i].time, events[0].time);
        }
        // The enter event names the player's id as its caller, while a death event names the
        // creature.
        EXPECT_EQ(events[0].caller, 5u);
        // The module's enter script asks who entered.
        EXPECT_EQ(events[0].object0, creature != nullptr ? creature->m_idSelf : +CGameObject::INVALID_OBJECT_ID);
        if (events.size() == 2) {
            EXPECT_EQ(events[1].caller, creature->m_idSelf);
        }
        // The creature goes and the player leaves, so that the next row can join under id 5 again.
        CQVSPlayer::DestroyCharacterObject(creature);
        Internal()->PlayerListChange(5, 0, 0);
    }
}

TEST_F(PlayersTest, DuplicateCharacterListRequestsAreAnsweredOnce) {
    Join(6, "Bob");
    Internal()->AddCharListRequest(6);
    Internal()->AddCharListRequest(6);
    EXPECT_EQ(Internal()->m_aCharListRequests.m_nCount, 1);
    stats = CQVReentrantServerStats{};
    // The server reads its load request from these stats, the same object in which FakeModule
    // keeps its progress.
    stats.m_bActive = 1;
    stats.m_nKind = 1;
    stats.m_sModuleName = "m";
    // Four frames at most, so a load that never finishes fails at the ASSERT below instead of
    // looping on.
    for (int i = 0; i < 4 && !stats.m_bFinished; ++i) {
        Frame(10);
    }
    ASSERT_EQ(stats.m_bFinished, 1);
    // The answer belongs to the single entry left in the request list, so the second request
    // brings no second message.
    EXPECT_EQ(gRecord.Count("char list 6"), 1);
}

TEST_F(PlayersTest, PlayerListStringAndLeaving) {
    // Root is an admin without being a player, Bob is both, and Alice is just a player. Bob is
    // therefore listed and counted twice, which makes a total of 4 for three people. Names come
    // out in alphabetical order, not in the order of joining.
    Join(1, "Root", 0, 1);
    Join(2, "Bob", 1, 1);
    Join(3, "Alice");
    EXPECT_STREQ(
        Internal()->GetPlayerListString().CStr(),
        "ServerAdmins: 2\nBob [ServerAdmin]\nRoot [ServerAdmin]\nPlayers: 2\nAlice [Player]\nBob [Player]"
        "\nTotal: 4");
    // The player iteration stands on Alice, the head; it moves on when she leaves.
    Internal()->GetFirstPCObject();
    // Taken before Alice leaves, because the node the iterator stands on goes with her.
    CQelLinkedListNode* next = Internal()->m_pPlayerIterator->m_pNext;
    Internal()->PlayerListChange(3, 0, 0);
    EXPECT_EQ(Internal()->m_pPlayerIterator, next);
    Join(3, "Alice");
    gRecord = Record{};
    // Set to zero so that a value found at the end comes from Bob's departure and not from Alice's
    // earlier one.
    Internal()->m_nShutdownWait = 0;
    Internal()->PlayerListChange(2, 0, 0);
    EXPECT_EQ(gRecord.Count("delete 2"), 1);
    EXPECT_STREQ(Internal()->GetPlayerListString().CStr(),
                 "ServerAdmins: 1\nRoot [ServerAdmin]\nPlayers: 1\nAlice [Player]\nTotal: 2");
    // A player allowed to save takes the server down with it.
    EXPECT_NE(Internal()->m_nShutdownWait, 0u);
}

TEST_F(PlayersTest, ResolveByFirstNameAndExport) {
    CQVSPlayer* bob = Join(7, "Bob");
    CQVSPlayer* eve = Join(8, "Eve");
    CQVSCreature* creature = GiveCreature(bob);
    // An unknown name gives the invalid object id and not 0.
    EXPECT_EQ(Internal()->ResolvePlayerByFirstName(CQelString("Nobody")), 0x7F000000u);
    // Bob has a local character and a creature; Eve's is of the server vault type and she has no
    // creature. One export is expected, and comparing the whole record also rules out other
    // messages.
    bob->m_nCharacterType = CQVSPlayer::CHARACTER_LOCAL;
    eve->m_nCharacterType = CQVSPlayer::CHARACTER_SERVER_VAULT;
    gRecord = Record{};
    EXPECT_EQ(Internal()->ExportAllPlayers(), 1);
    EXPECT_EQ(gRecord.calls, std::vector<std::string>{"export 7"});
    CQVSPlayer::DestroyCharacterObject(creature);
}

TEST_F(PlayersTest, PrimaryPlayerComesFromTheSavedPlayerList) {
    FakeModule* module = InstallRunningModule();
    CQVSPlayer* player = Join(9, "Bob");
    // The saved list is still empty, so there is no primary player to find.
    EXPECT_EQ(Internal()->LoadPrimaryPlayer(player), 0);
    // The first item is not primary and the second is, so the search has to pass index 0 and store
    // index 1.
    for (uint8_t primary : {0, 1}) {
        auto* item = new VQPlayerListItem_st;
        item->m_bPrimaryPlayer = primary;
        module->m_lPlayerList.AddTail(item);
    }
    EXPECT_EQ(Internal()->LoadPrimaryPlayer(player), 1);
    EXPECT_EQ(player->m_nPlayerListIndex, 1);
    // A single event, as for other players who enter without a creature.
    EXPECT_EQ(DrainEvents().size(), 1u);
    // A saved game's module reaches the same through its service call.
    CServerQelAppInternal::InstallPlayerCalls();
    gRecord = Record{};
    // Put back to -1 so that the 1 below must come from the second search.
    player->m_nPlayerListIndex = -1;
    g_cQVSModuleServices.LoadPrimaryPlayerAndCreateParty(player);
    EXPECT_EQ(player->m_nPlayerListIndex, 1);
    // Unlike LoadPrimaryPlayer alone, this call is also expected to create the party.
    EXPECT_EQ(gRecord.Count("create party"), 1);
    EXPECT_EQ(DrainEvents().size(), 1u);
}

}  // namespace
}  // namespace servertest
