/*
 * Feeds hand-built server frames to the client and checks the answer, the state they change and
 * the frames sent back. Handle passes a frame of 'P', major, minor and body to the dispatcher,
 * which gives 0 for a refusal, though some handlers have already changed state by then. The
 * messages depend on each other: the login confirmation sets g_bLoggedIn, without which module
 * information is skipped, and an area can be entered only once a module exists. Recording versions
 * of the area and the camera take the place of the real ones, so loads, effects and camera
 * commands can be counted. The last test runs the whole start-up in its proper order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>

#include "AreaMessageWriter.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "COzmCamera.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"
#include "CQVReentrantServerStats.h"
#include "CQelLinkedList.h"
#include "CTlkTable.h"
#include "MessagingWorld.h"

namespace messagingtest {
namespace {

// An area whose load takes the rest of the body and records that it ran.
class RecordingArea : public CQVCArea {
public:
    int LoadArea(CQVCMessage* message, COzmObject*, void*, int) override {
        // The area body has its own format, which the handler does not know. Taking the rest of
        // the message here leaves no unread bytes behind, as a real load would.
        message->ClearReadMessage();
        ++m_nLoads;
        return m_bLoadResult;
    }
    void UnloadArea() override { ++m_nUnloads; }
    // The count doubles as the result, so it is nonzero from the first call on.
    int ApplyFireAndForgetVisualEffect(int, const Vector&) override { return ++m_nVisuals; }
    int m_nVisuals = 0;
    int m_nLoads = 0;
    int m_nUnloads = 0;
    int m_bLoadResult = 1;
};

// Keeps the text commands in the order they arrive, so a test can compare both their wording and
// their sequence.
class RecordingCamera : public COzmObject, public COzmCamera {
public:
    void BehaviorMessage(const char* text) override { m_vCommands.push_back(text); }
    std::vector<std::string> m_vCommands;
};

// Plain characters with no length in front and no terminator, which is the form of the admin
// frames.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The fields must stay in the order the client reads them: name, display name, minutes per hour,
// then two resource names. The first resource name is a parameter so that a test can put a path
// there.
Bytes ModuleBody(const std::string& hak = "") {
    qeltest::BodyWriter w;
    w.String("mod1");
    w.LocString("The Docks");
    w.Byte(2);
    w.ResRef(hak);
    w.ResRef("extra");
    return w.m_bytes;
}

Bytes AreaEnterBody() {
    qeltest::BodyWriter w;
    w.Byte(1);
    w.String("load_docks");
    w.Vector3(4.0f, 5.0f, 6.0f);
    // The heading. An angle of 0 gives the orientation x = 1 that AreaEntry checks.
    w.Float(0.0f);
    w.Bool(0);
    w.Byte(0xAB);  // the start of the area body
    return w.m_bytes;
}

class ServerToPlayerTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        m_pTalk = new CTlkTable();
        g_pTlkTable = m_pTalk;
    }
    void TearDown() override {
        g_pTlkTable = nullptr;
        delete m_pTalk;
        // Some tests install a service function that refers to their own local objects, so the
        // services go back to empty before the next test can call one.
        g_cClientShellServices = CClientShellServices{};
        MessagingTest::TearDown();
    }
    // A module with a recording area and camera, as a loaded one has.
    RecordingArea* LoadedModule() {
        // The camera is a member of the fixture and is only lent to the module, while the area is
        // allocated for it. The returned pointer goes stale once a module message replaces the
        // area.
        CQVCModule* module = m_cClient.CreateModule();
        auto* area = new RecordingArea();
        module->m_pArea = area;
        module->m_pCamera = &m_cCamera;
        return area;
    }
    // Gives null for an id that is not listed, so check the list before reading through the
    // result.
    CQVCPlayer* Player(uint32_t id) { return m_cClient.GetPlayerByPlayerID(id); }

    CTlkTable* m_pTalk = nullptr;
    RecordingCamera m_cCamera;
};

TEST_F(ServerToPlayerTest, DispatchRefusesWhatHasNoHandler) {
    for (uint8_t major : {0, 6, 7, 17, 31, 46, 51, 255}) {
        EXPECT_EQ(Handle(Frame(major, 1)), 0) << int(major);
    }
    // These majors accept their frames whatever the minor or the body.
    for (uint8_t major : {20, 22, 49}) {
        EXPECT_EQ(Handle(Frame(major, 7, {1, 2, 3})), 1) << int(major);
    }
    // The examine messages: an item the server did not find is the invalid
    // id alone; a body cut short is refused.
    EXPECT_EQ(Handle(Frame(27, 2, {0, 0, 0, 0x7F, 0, 0, 0, 0})), 1);
    EXPECT_EQ(Handle(Frame(27, 2)), 0);
    EXPECT_EQ(Handle(Frame(27, 1)), 0);
    // The first byte gives the direction: 'P' comes from the server, 'p' goes to it. The client
    // must not act on its own kind of frame.
    Bytes wrongDirection = Frame(1, 1);
    wrongDirection[0] = 'p';
    EXPECT_EQ(Handle(wrongDirection), 0);
    // Two bytes cannot hold the three-byte header, so the length has to be tested before the minor
    // is read.
    Bytes shortFrame = {'P', 1};
    EXPECT_EQ(m_pMessage->HandleServerToPlayerMessage(0, shortFrame.data(), 2), 0);
    EXPECT_TRUE(m_cNet.sent.empty());
}

TEST_F(ServerToPlayerTest, ServerStatusAndLogin) {
    // One byte too many refuses the frame before the reply is sent.
    EXPECT_EQ(Handle(Frame(1, 1, {0})), 0);
    EXPECT_TRUE(m_cNet.sent.empty());
    EXPECT_EQ(Handle(Frame(1, 1)), 1);
    ASSERT_EQ(m_cNet.sent.size(), 1u);
    // The answer to a loaded module is an admin frame, the byte 's' and a text, and not a 'p'
    // frame.
    EXPECT_EQ(m_cNet.sent[0], Text("sModule.Run"));
    EXPECT_EQ(m_cNet.to[0], CNetLayer::PLAYERID_SERVER);
    EXPECT_EQ(App()->m_nServerMode, 1);
    EXPECT_EQ(Handle(Frame(1, 2)), 1);
    EXPECT_EQ(App()->m_nServerMode, 0);
    EXPECT_EQ(Handle(Frame(1, 9)), 0);

    // Running with the load-from-module flag: the flag clears, no login.
    m_cNet.sent.clear();
    // A login would normally follow the running notice. With this flag set the client clears the
    // flag and sends nothing, and the character name stays marked as set, whereas the login in
    // StartUpExchange clears that mark.
    m_cClient.SetLoadFromIFO(1);
    m_cClient.SetPlayerCharacterName("nobody");
    EXPECT_EQ(Handle(Frame(1, 3)), 1);
    EXPECT_EQ(App()->m_nServerMode, 2);
    EXPECT_EQ(m_cClient.GetLoadFromIFO(), 0);
    EXPECT_EQ(m_cClient.GetPlayerCharacterSet(), 1);

    // A confirmation with a stray byte must not count as a login, since g_bLoggedIn opens the way
    // for module information.
    EXPECT_EQ(Handle(Frame(2, 5, {0})), 0);
    EXPECT_EQ(g_bLoggedIn, 0);
    EXPECT_EQ(Handle(Frame(2, 5)), 1);
    EXPECT_EQ(g_bLoggedIn, 1);
    EXPECT_EQ(Handle(Frame(2, 18, {1, 2, 3, 4})), 1);
    EXPECT_EQ(Handle(Frame(2, 18, {1, 2, 3})), 0);
    EXPECT_EQ(Handle(Frame(2, 10, {2, 1, 0, 0, 0, 3, 2, 0, 0, 0, 4, 9, 9, 9, 9})), 1);
    EXPECT_EQ(Handle(Frame(2, 16)), 1);
    EXPECT_EQ(Handle(Frame(2, 7)), 0);
    EXPECT_TRUE(m_cNet.sent.empty());
}

TEST_F(ServerToPlayerTest, ModuleInformation) {
    // Before the login confirmation the body is skipped and accepted.
    EXPECT_EQ(Handle(Frame(3, 1, ModuleBody())), 1);
    EXPECT_EQ(m_cClient.GetModule(), nullptr);
    EXPECT_TRUE(m_cNet.sent.empty());

    // Set directly here in place of handling a 2/5 frame first.
    g_bLoggedIn = 1;
    // The trailing byte has to be noticed before the reply, or the server would go on to send the
    // area for a refused module.
    Bytes longer = ModuleBody();
    longer.push_back(0);
    EXPECT_EQ(Handle(Frame(3, 1, longer)), 0);
    EXPECT_TRUE(m_cNet.sent.empty());
    // A resource-file name that is a path is refused before any path is made.
    EXPECT_EQ(Handle(Frame(3, 1, ModuleBody("../x"))), 0);
    EXPECT_TRUE(m_cNet.sent.empty());

    EXPECT_EQ(Handle(Frame(3, 1, ModuleBody())), 1);
    CQVCModule* module = m_cClient.GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->m_sModuleName.CStr(), "mod1");
    EXPECT_STREQ(module->m_sDisplayName.CStr(), "The Docks");
    EXPECT_EQ(module->m_nMinutesPerHour, 2);
    // The handler makes the area and the camera itself, and only then reports the module as loaded
    // with 3/2.
    EXPECT_NE(module->m_pArea, nullptr);
    EXPECT_NE(module->m_pCamera, nullptr);
    EXPECT_TRUE(SentBody(3, 2).empty());

    EXPECT_EQ(Handle(Frame(3, 11)), 1);
    EXPECT_EQ(m_cClient.GetInStartNewModule(), 1);
    EXPECT_EQ(Handle(Frame(3, 14, {1, 0, 0, 0, 'x'})), 1);
    // This drops the module, so the pointer taken above must not be used afterwards.
    EXPECT_EQ(Handle(Frame(3, 8)), 1);
    EXPECT_EQ(m_cClient.GetModule(), nullptr);
    EXPECT_EQ(Handle(Frame(3, 99)), 0);
}

TEST_F(ServerToPlayerTest, AreaEntry) {
    // Without a module the body is skipped and refused.
    EXPECT_EQ(Handle(Frame(4, 1, AreaEnterBody())), 0);
    RecordingArea* area = LoadedModule();
    auto* player = new CQVCCreature();
    uint64_t id = 0x80000021;
    // The creature has to be registered under its id before the client is told that it is the
    // player, because the entry handler finds it by that id.
    App()->m_pGameObjectArray->AddExternalObject(id, player, 0);
    player->SetId(id);
    m_cClient.SetPlayerCreature(id);

    // Cut short before the area body: refused, the area is not loaded.
    Bytes cut = AreaEnterBody();
    // The body ends with a 4-byte float, a 4-byte flag and the first area byte, 9 bytes in all.
    // Cutting 8 leaves a single byte of the float.
    cut.resize(cut.size() - 8);
    EXPECT_EQ(Handle(Frame(4, 1, cut)), 0);
    EXPECT_EQ(area->m_nLoads, 0);

    // The path and the server position of the area left behind.
    const Vector oldPath[2] = {Vector(40.0f, 0.0f, 0.0f), Vector(41.0f, 0.0f, 0.0f)};
    // Coordinates of the old area mean nothing in the new one. If they survived the entry, the
    // creature would set off towards x = 40 from its arrival point at x = 4.
    player->SetWayPoints(2, oldPath);
    player->m_vDesiredPosition = Vector(40.0f, 0.0f, 0.0f);
    EXPECT_EQ(Handle(Frame(4, 1, AreaEnterBody())), 1);
    EXPECT_EQ(area->m_nLoads, 1);
    // The counter has run since the area was made and also covers the refused entry, so 2 is a
    // total for both frames.
    EXPECT_EQ(area->m_nUnloads, 2);
    EXPECT_FLOAT_EQ(player->m_vPosition.x, 4.0f);
    EXPECT_FLOAT_EQ(player->m_vPosition.z, 6.0f);
    EXPECT_FLOAT_EQ(player->m_vOrientation.x, 1.0f);
    // The arrival point is also where the server holds the player, and no
    // old way point is left to walk to.
    EXPECT_FLOAT_EQ(player->m_vDesiredPosition.x, 4.0f);
    EXPECT_FLOAT_EQ(player->m_vDesiredPosition.y, 5.0f);
    EXPECT_FLOAT_EQ(player->m_vDesiredPosition.z, 6.0f);
    uint16_t wayPoints = 0, wayPointIndex = 0;
    const Vector* points = nullptr;
    player->GetWayPoints(wayPoints, points, wayPointIndex);
    EXPECT_EQ(wayPoints, 0u);
    EXPECT_EQ(player->GetCurrentWayPoint(), nullptr);

    // Bodies cut short apply nothing: no weather change, no visual effect.
    area->m_nTargetWeather = 0;
    // The full body is 6 bytes: the weather kind, a 4-byte flag and a value byte. This one ends
    // inside the flag.
    EXPECT_EQ(Handle(Frame(4, 4, {2, 1, 0, 0})), 0);
    EXPECT_EQ(area->m_nTargetWeather, 0);
    // An effect takes a 2-byte row and three floats, 14 bytes. With 10 the last float is absent,
    // and the effect must not be played at a half-read position.
    EXPECT_EQ(Handle(Frame(4, 2, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 0);
    EXPECT_EQ(area->m_nVisuals, 0);
    EXPECT_EQ(Handle(Frame(4, 2, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 1);
    EXPECT_EQ(area->m_nVisuals, 1);

    // Weather on with value 0 keeps the value; a visual needs its four fields.
    area->m_nWeatherValue = 7;
    EXPECT_EQ(Handle(Frame(4, 4, {2, 1, 0, 0, 0, 0})), 1);
    EXPECT_EQ(area->m_nWeatherValue, 7);
    EXPECT_EQ(area->m_nTargetWeather, 2);
    // With the flag at 0 the kind is ignored and the target goes to 0.
    EXPECT_EQ(Handle(Frame(4, 4, {2, 0, 0, 0, 0, 0})), 1);
    EXPECT_EQ(area->m_nTargetWeather, 0);
    EXPECT_EQ(Handle(Frame(4, 9)), 0);
    // The array holds a plain pointer, so the entry goes before the creature is deleted.
    App()->m_pGameObjectArray->DeleteObject(id, player);
    delete player;
}

TEST_F(ServerToPlayerTest, PlayerList) {
    // Writes one player record as the client reads it. Character fields follow only when
    // hasCharacter is exactly 1, and a portrait resource name only for the numbers 0xFFFE and
    // 0xFFFF. A field too many or too few would shift every record after it.
    auto entry = [](qeltest::BodyWriter& w, uint32_t player, int hasCharacter, uint16_t portrait) {
        w.Dword(player);
        w.Id(0x80000000 + player);
        w.String("name" + std::to_string(player));
        w.Dword(static_cast<uint32_t>(hasCharacter));
        if (hasCharacter == 1) {
            w.Id(0x80000100 + player);
            w.LocString("Ana");
            // Player 2 has no last name, which checks that the joined name is "Ana" without a
            // trailing space.
            w.LocString(player == 2 ? "" : "Vel");
            w.Word(portrait);
            if (portrait >= 0xFFFE) {
                w.ResRef("po_missing");
            }
        }
    };
    qeltest::BodyWriter all;
    all.Byte(3);
    // The portrait named in this record cannot be found, so the player ends up with the fallback
    // "po_hu_f_99_". The next record uses 0xFFFD, the highest number that is kept as a table row
    // and brings no name.
    entry(all, 1, 1, 0xFFFE);
    entry(all, 2, 1, 0xFFFD);
    entry(all, 3, 2, 0);
    EXPECT_EQ(Handle(Frame(10, 1, all.m_bytes)), 1);
    // Must hold before the lookups below, which read through the returned pointers.
    ASSERT_EQ(m_cClient.GetPlayerList()->Count(), 3);
    EXPECT_STREQ(Player(1)->m_sCharacterName.CStr(), "Ana Vel");
    EXPECT_STREQ(Player(1)->m_cPrimaryPortrait.m_cResRef.GetResRefStr(), "po_hu_f_99_");
    EXPECT_STREQ(Player(2)->m_sCharacterName.CStr(), "Ana");
    EXPECT_EQ(Player(2)->m_cPrimaryPortrait.m_nPortraitId, 0xFFFD);
    EXPECT_EQ(Player(3)->m_oidCharacterCreature, 0x7F000000u) << "has-character 2 reads no character";

    qeltest::BodyWriter one;
    entry(one, 2, 0, 0);
    one.Byte(0);
    EXPECT_EQ(Handle(Frame(10, 2, one.m_bytes)), 0) << "a byte too many";
    EXPECT_STREQ(Player(2)->m_sPlayerName.CStr(), "name2") << "applied before the length test";
    EXPECT_EQ(Handle(Frame(10, 3, {2, 0, 0, 0})), 1);
    // The player is already gone, so the same removal is now refused.
    EXPECT_EQ(Handle(Frame(10, 3, {2, 0, 0, 0})), 0);
    EXPECT_EQ(m_cClient.GetPlayerList()->Count(), 2);
    // A full list replaces the old one, so a count of 0 empties it. The limit test below relies on
    // starting from an empty list.
    EXPECT_EQ(Handle(Frame(10, 1, {0})), 1);
    EXPECT_EQ(m_cClient.GetPlayerList()->Count(), 0);

    // The list holds at most kMaxPlayers records; a further id is refused
    // until one goes, a listed id is updated in place.
    const int most = CClientQelAppInternal::kMaxPlayers;
    // Ids 100 to 100 + most - 1 fill the list, and the five after them are refused.
    for (int id = 100; id < 100 + most + 5; ++id) {
        qeltest::BodyWriter add;
        entry(add, static_cast<uint32_t>(id), 0, 0);
        EXPECT_EQ(Handle(Frame(10, 2, add.m_bytes)), id < 100 + most ? 1 : 0) << id;
    }
    EXPECT_EQ(m_cClient.GetPlayerList()->Count(), most);
    EXPECT_STREQ(Player(100 + most - 1)->m_sPlayerName.CStr(), ("name" + std::to_string(100 + most - 1)).c_str());
    EXPECT_EQ(Player(100 + most), nullptr);
    qeltest::BodyWriter again;
    entry(again, 100, 0, 0);
    EXPECT_EQ(Handle(Frame(10, 2, again.m_bytes)), 1) << "a listed id";
    // Removing one player frees a single place, which id 500 then takes, so the count is back at
    // the limit.
    EXPECT_EQ(Handle(Frame(10, 3, {100, 0, 0, 0})), 1);
    EXPECT_EQ(Player(100), nullptr);
    qeltest::BodyWriter next;
    entry(next, 500, 0, 0);
    EXPECT_EQ(Handle(Frame(10, 2, next.m_bytes)), 1);
    EXPECT_NE(Player(500), nullptr);
    EXPECT_EQ(m_cClient.GetPlayerList()->Count(), most);
}

TEST_F(ServerToPlayerTest, CameraLoadBarAndParty) {
    LoadedModule();
    qeltest::BodyWriter w;
    // Each set bit announces one float: 0x6 is 0x2 for the distance plus 0x4 for the pitch. Values
    // without their bit are not in the body, and no command is given for them.
    w.Byte(0x6);
    w.Float(12.5f);
    w.Float(0.25f);
    EXPECT_EQ(Handle(Frame(16, 1, w.m_bytes)), 0) << "the camera major always reports 0";
    EXPECT_EQ(m_cCamera.m_vCommands, (std::vector<std::string>{"dist 12.500000", "pitch 0.250000"}));
    EXPECT_EQ(Handle(Frame(16, 2, {3})), 0);
    EXPECT_EQ(App()->m_cOptions.m_nCameraMode, 3);

    // Without a server in the process the client keeps the stall record.
    CQVReentrantServerStats stats;
    // The lambda captures nothing, so it reaches the local record through a static pointer. That
    // pointer outlives the record, but TearDown removes the service before it could be used again.
    static CQVReentrantServerStats* s_pStats = nullptr;
    s_pStats = &stats;
    g_cClientShellServices.GetReentrantServerStats = []() { return s_pStats; };
    EXPECT_EQ(Handle(Frame(44, 1, {1, 0, 0, 0})), 1);
    EXPECT_EQ(stats.m_bActive, 1);
    EXPECT_EQ(stats.m_nKind, 1);
    // The total arrives as 0xFFFFFFFF, which is -1, and is stored as 0.
    EXPECT_EQ(Handle(Frame(44, 2, {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})), 1);
    EXPECT_EQ(stats.m_nProgress, 3);
    EXPECT_EQ(stats.m_nTotal, 0);
    // Two 4-byte values, the second being the error code. With only the first, as in the last
    // stall frame below, the message is refused.
    EXPECT_EQ(Handle(Frame(44, 3, {1, 0, 0, 0, 5, 0, 0, 0})), 1);
    EXPECT_EQ(App()->m_nStallError, 5);
    EXPECT_EQ(stats.m_bFinished, 1);
    EXPECT_EQ(Handle(Frame(44, 3, {1, 0, 0, 0})), 0);

    // A count of 1 and one 8-byte id, 0x80000005.
    EXPECT_EQ(Handle(Frame(14, 1, {1, 0, 0, 0, 5, 0, 0, 0x80, 0, 0, 0, 0})), 1);
    EXPECT_EQ(Handle(Frame(14, 9, {5, 0, 0, 0x80, 0, 0, 0, 0})), 1);
    EXPECT_EQ(Handle(Frame(14, 2)), 0);
    // Without a base-item table there is no item to make.
    EXPECT_EQ(m_pMessage->CreateItem(1, 0, 'M'), nullptr);
}

TEST_F(ServerToPlayerTest, CustomTokensAndHostileCounts) {
    qeltest::BodyWriter two;
    two.Dword(2);
    two.Int(11);
    two.String("eleven");
    two.Int(12);
    two.String("twelve");
    EXPECT_EQ(Handle(Frame(50, 2, two.m_bytes)), 1);
    Bytes longer = two.m_bytes;
    longer.push_back(0);
    // Overwrites what the first frame set, so that "twelve" can only have come from the refused
    // frame.
    m_pTalk->SetCustomToken(12, "old");
    EXPECT_EQ(Handle(Frame(50, 2, longer)), 0);
    CQelString text("<CUSTOM12>");
    m_pTalk->ParseStr(text);
    EXPECT_STREQ(text.CStr(), "twelve") << "set before the length test";

    qeltest::BodyWriter negative;
    // A token number below 0 is refused even though the body is complete.
    negative.Int(-5);
    negative.String("x");
    EXPECT_EQ(Handle(Frame(50, 1, negative.m_bytes)), 0);
    qeltest::BodyWriter one;
    one.Int(13);
    one.String("thirteen");
    EXPECT_EQ(Handle(Frame(50, 1, one.m_bytes)), 1);

    // Counts far beyond the body stop at its end.
    const auto start = std::chrono::steady_clock::now();
    // The count reads 0x7FFFFFFF with two bytes left behind it. A loop that trusted it would run
    // over two billion times, so the time limit below shows that reading stops where the body
    // does.
    for (uint8_t major : {50, 14}) {
        const uint8_t minor = major == 50 ? 2 : 1;
        const Bytes body = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
        const int result = Handle(Frame(major, minor, body));
        // Only the token message has a fixed answer here. For major 14 the test asks no more than
        // a quick end.
        if (major == 50) {
            EXPECT_EQ(result, 0);
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}

// The start-up exchange against a scripted server: each frame the client
// sends is answered as the server answers it.
TEST_F(ServerToPlayerTest, StartUpExchange) {
    WriteInAlias("TEMP", "temp.qic", "CHAR");
    m_cClient.SetPlayerCharacterName("temp");
    RecordingArea* area = LoadedModule();
    std::vector<std::string> log;
    // Plays the server: logs what the client sent and returns the frames to answer with. It must
    // not send through the client, because the caller is walking through m_cNet.sent at that
    // moment.
    auto answer = [&](const Bytes& sent) -> std::vector<Bytes> {
        if (sent == Bytes{'p', 1, 0}) {
            log.push_back("status");
            return {Frame(1, 1)};
        }
        if (sent == Text("sModule.Run")) {
            log.push_back("run");
            return {Frame(1, 3)};
        }
        if (sent.size() > 3 && sent[0] == 'p' && sent[1] == 2 && sent[2] == 1) {
            // The character file starts at offset 7, after three header bytes and the 4-byte
            // length.
            log.push_back("login " + std::string(sent.begin() + 7, sent.end()));
            // The order matters: 2/5 sets g_bLoggedIn, and without it 3/1 would be skipped and the
            // client would never report the module as loaded.
            return {Frame(2, 5), Frame(3, 1, ModuleBody())};
        }
        if (sent == Bytes{'p', 3, 2}) {
            log.push_back("module loaded");
            // The module message made a new area; a recording one stands in.
            CQVCModule* module = m_cClient.GetModule();
            // The real area would try to read the single byte 0xAB as a whole area. The variable
            // outside is updated too, so that the final check counts loads on the area now in use.
            delete module->m_pArea;
            area = new RecordingArea();
            module->m_pArea = area;
            return {Frame(4, 1, AreaEnterBody())};
        }
        log.push_back("unexpected");
        return {};
    };
    std::deque<Bytes> toClient;
    m_pMessage->SendPlayerToServerStatus_RequestStatus();
    // One server frame is handled per turn. The exchange needs five (1/1, 1/3, 2/5, 3/1, 4/1) and
    // leaves the loop when nothing is queued; the limit of 20 stops an endless exchange of
    // replies.
    for (int turn = 0; turn < 20; ++turn) {
        for (const Bytes& sent : m_cNet.sent) {
            for (const Bytes& reply : answer(sent)) {
                toClient.push_back(reply);
            }
        }
        // Cleared before the next frame is handled, since handling adds the new replies to the
        // same record.
        m_cNet.sent.clear();
        if (toClient.empty()) {
            break;
        }
        EXPECT_EQ(Handle(toClient.front()), 1);
        toClient.pop_front();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"status", "run", "login CHAR", "module loaded"}));
    EXPECT_EQ(g_bLoggedIn, 1);
    EXPECT_EQ(App()->m_nServerMode, 2);
    EXPECT_EQ(area->m_nLoads, 1);
    // The login has used the character name, so its mark is cleared.
    EXPECT_EQ(m_cClient.GetPlayerCharacterSet(), 0);
}

}  // namespace
}  // namespace messagingtest
