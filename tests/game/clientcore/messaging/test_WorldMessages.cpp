// The module clock, item-property uses, chat and spoken lines, the
// character export, the journals and map pins as the server's frames
// change them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "AreaMessageWriter.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCJournal.h"
#include "CQVCMapPin.h"
#include "CQVCModule.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVTlkTable.h"
#include "CQelAliasList.h"
#include "MessagingWorld.h"
#include "PVXPaths.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"
#include "WaveWriter.h"
#include "test_CQelSoundFake.h"

namespace messagingtest {
namespace {

using qeltest::BodyWriter;

constexpr uint64_t kSpeaker = 0x80000031;
constexpr uint64_t kItem = 0x80000032;
constexpr uint64_t kUnknown = 0x8000007E;
constexpr uint32_t kLineWithSound = 10;
constexpr uint32_t kLineWithoutSound = 11;

class Camera : public COzmObject, public COzmCamera {};

class WorldMessagesTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        qeltest::TlkFile file;
        file.entries.resize(20);
        file.entries[0] = qeltest::TlkEntry("L0");
        file.entries[kLineWithSound] = qeltest::TlkEntry("Hello <FirstName>", "vo_hello", 1.5f);
        file.entries[kLineWithoutSound] = qeltest::TlkEntry("Quiet line");
        file.entries[12] = qeltest::TlkEntry("World first");
        file.entries[13] = qeltest::TlkEntry("World second");
        Write("dialog.tlk", qeltest::WriteTlk(file));
        m_pTalk = new CQVTlkTable();
        ASSERT_EQ(m_pTalk->AddFile(CQelString("HD0:dialog"), 0), 1);
        g_pTlkTable = m_pTalk;
        g_pQVTlkTable = m_pTalk;
        App()->InstallGUIStringService(m_pTalk);
        // The service start makes the journals; the object services do not.
        App()->m_pQuestJournal = new CQVCJournal();
        App()->m_pWorldJournal = new CQVCWorldJournal();
    }
    void TearDown() override {
        for (auto& [id, object] : m_lstObjects) {
            App()->m_pGameObjectArray->DeleteObject(id, object);
            delete object;
        }
        delete g_pQelSound;
        g_pQelSound = nullptr;
        delete App()->m_pQuestJournal;
        delete App()->m_pWorldJournal;
        App()->m_pQuestJournal = nullptr;
        App()->m_pWorldJournal = nullptr;
        g_pTlkTable = nullptr;
        g_pQVTlkTable = nullptr;
        delete m_pTalk;
        MessagingTest::TearDown();
    }
    // A module whose current area has a camera, and an initialised GUI.
    CQVCArea* Module() {
        CQVCModule* module = m_cClient.CreateModule();
        module->m_pArea = new CQVCArea();
        module->m_pCamera = &m_cCamera;
        App()->m_pInGameGui->m_bInitialized = 1;
        return module->m_pArea;
    }
    template <typename T>
    T* Add(uint64_t id, T* object) {
        App()->m_pGameObjectArray->AddExternalObject(id, object, 0);
        object->SetId(id);
        m_lstObjects.emplace_back(id, object);
        return object;
    }
    CQVCJournal* Quests() { return m_cClient.GetQuestJournal(); }
    CQVCWorldJournal* World() { return m_cClient.GetWorldJournal(); }
    // The folder an alias names.
    std::filesystem::path Folder(const char* alias) {
        std::string folder;
        EXPECT_TRUE(
            PVX::TranslatePathText(m_base.m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr(), folder));
        std::filesystem::create_directories(folder);
        return std::filesystem::canonical(folder);
    }

    CQVTlkTable* m_pTalk = nullptr;
    Camera m_cCamera;
    std::vector<std::pair<uint64_t, CGameObject*>> m_lstObjects;
};

Bytes WorldMessagesBody(void (*fill)(BodyWriter&)) {
    BodyWriter w;
    fill(w);
    return w.m_bytes;
}

// ---- Object-update records ----

// An item lying in the area whose base item has no row in the rules: the
// server's record of it still has the layout the client reads, so the
// record after it (another object's move) is read and applied.
TEST_F(WorldMessagesTest, ALyingItemWithoutItsBaseRowKeepsTheNextRecordInStep) {
    Module();
    auto* held = Add(kItem, new CQVCItem(kItem));
    CQVSItem lying(0x33);
    lying.m_nBaseItem = 7;
    CQVSMessage server;
    server.CreateWriteMessage(64, 0, 1);
    server.WriteCHAR('A');
    server.WriteBYTE(CQVCMessage::kObjectTypeItem);
    server.WriteOBJECTIDServer(lying.m_idSelf);
    server.AddItemAppearanceToMessage(&lying);
    // Its properties record as the server writes it for a player: a plain
    // name, identified, cost, stack, not usable, not stolen, no properties.
    server.WriteBOOL(0);
    server.WriteCQelString(CQelString("Power cell"));
    server.WriteBOOL(1);
    server.WriteDWORD(25);
    server.WriteDWORD(3);
    server.WriteBOOL(0);
    server.WriteBOOL(0);
    server.WriteBYTE(0);
    server.WriteBYTE(0);
    server.WriteBYTE(0);
    server.WriteCHAR('U');
    server.WriteBYTE(CQVCMessage::kObjectTypeItem);
    server.WriteOBJECTIDServer(kItem & 0x7FFFFFFF);
    server.WriteDWORD(0x1);
    server.WriteVector(Vector(4.0f, 5.0f, 6.0f));
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(server.GetWriteMessage(&frame, &length), 1);
    EXPECT_EQ(Handle(Frame(5, 1, Bytes(frame + 3, frame + length))), 1);
    EXPECT_EQ(held->m_vPosition.x, 4.0f);
    EXPECT_EQ(held->m_vPosition.y, 5.0f);
}

// ---- Module clock and item-property uses ----

TEST_F(WorldMessagesTest, GameTimeReadsTransitionOnlyForDawnAndDusk) {
    // Flags 0x1E without a module: read, accepted, nothing to change.
    EXPECT_EQ(Handle(Frame(3, 3, {0x1E, 5, 6, 7, 0xE8, 0x03, 0, 0})), 1);
    // A short body is refused.
    EXPECT_EQ(Handle(Frame(3, 3, {0x10, 1})), 0);

    Module();
    CQVCModule* module = m_cClient.GetModule();
    module->m_nCurrentHour = 0;
    // State 3 (dawn) carries a transition time before the hour.
    EXPECT_EQ(Handle(Frame(3, 3, {0x03, 3, 0x10, 0x27, 0, 0, 9})), 1);
    EXPECT_EQ(module->m_nTimeOfDayState, 3);
    EXPECT_EQ(module->m_nCurrentHour, 9);
    // State 1 (day) does not: the next byte is the hour.
    EXPECT_EQ(Handle(Frame(3, 3, {0x03, 1, 14})), 1);
    EXPECT_EQ(module->m_nTimeOfDayState, 1);
    EXPECT_EQ(module->m_nCurrentHour, 14);
    // Day, month and year; the hour stays.
    EXPECT_EQ(Handle(Frame(3, 3, {0x1C, 4, 11, 0xD2, 0x04, 0, 0})), 1);
    EXPECT_EQ(module->m_nCurrentHour, 14);
    EXPECT_EQ(module->m_nCurrentDay, 4);
    EXPECT_EQ(module->m_nCurrentMonth, 11);
    EXPECT_EQ(module->m_nCurrentYear, 1234u);
}

TEST_F(WorldMessagesTest, ItemPropertyUsesFollowTheMasks) {
    auto* item = Add(kItem, new CQVCItem(kItem));
    item->SetNumActiveProperties(3);
    item->GetActiveProperty(1)->m_bUsable = 1;
    auto frame = [](uint8_t minor, uint8_t active, uint8_t uses, const Bytes& left) {
        BodyWriter w;
        w.Id(kItem);
        w.Byte(active);
        w.Byte(uses);
        w.m_bytes.insert(w.m_bytes.end(), left.begin(), left.end());
        return Frame(24, minor, w.m_bytes);
    };
    // Uses mask 0x05: two bytes, for properties 0 and 2.
    EXPECT_EQ(Handle(frame(1, 0x05, 0x05, {3, 7})), 1);
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUsable, 1);
    EXPECT_EQ(item->GetActiveProperty(1)->m_bUsable, 0);
    EXPECT_EQ(item->GetActiveProperty(2)->m_bUsable, 1);
    EXPECT_EQ(item->m_nUsesLeft[0], 3);
    EXPECT_EQ(item->m_nUsesLeft[1], 0);
    EXPECT_EQ(item->m_nUsesLeft[2], 7);
    // A uses byte missing: nothing is applied.
    EXPECT_EQ(Handle(frame(1, 0x02, 0x03, {9})), 0);
    EXPECT_EQ(item->GetActiveProperty(1)->m_bUsable, 0);
    EXPECT_EQ(item->m_nUsesLeft[0], 3);
    // Minor 2 reads the head only.
    EXPECT_EQ(Handle(frame(2, 0x02, 0x03, {})), 1);
    EXPECT_EQ(item->GetActiveProperty(1)->m_bUsable, 0);
}

TEST_F(WorldMessagesTest, GuiNoticesAndCharacterDownload) {
    Module();
    CGuiInGame* gui = App()->m_pInGameGui;
    EXPECT_EQ(Handle(Frame(25, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(0x80000040); w.Int(3); }))), 1);
    EXPECT_EQ(gui->m_oidShownContainer, 0x80000040u);
    EXPECT_EQ(gui->m_nShownContainerValue, 3);
    EXPECT_EQ(Handle(Frame(25, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(0x80000041); }))), 0);
    EXPECT_EQ(gui->m_oidShownContainer, 0x80000040u);

    gui->SetLevelUpMode(1);
    EXPECT_EQ(Handle(Frame(29, 1, {0})), 0);
    EXPECT_EQ(gui->GetLevelUpMode(), 0);

    EXPECT_EQ(Handle(Frame(43, 3, WorldMessagesBody([](BodyWriter& w) { w.String("abc"); w.Bool(1); }))), 1);
    EXPECT_EQ(App()->m_nCharacterFileLength, 3u);
    EXPECT_EQ(App()->m_lstCharacterFile, (Bytes{'a', 'b', 'c', 0}));
    EXPECT_EQ(App()->m_nCharacterFileFlag, 1);
    EXPECT_EQ(Handle(Frame(43, 2, WorldMessagesBody([](BodyWriter& w) {
                         w.LocString("A");
                         w.LocString("B");
                         w.Dword(0x7FFFFFFF);
                         w.Byte(1);
                     }))),
              0);
    EXPECT_EQ(App()->m_nCharacterFileLength, 3u);
    EXPECT_EQ(Handle(Frame(43, 1)), 0);

    for (uint8_t minor : {uint8_t(1), uint8_t(2)}) {
        EXPECT_EQ(Handle(Frame(48, minor, {0, 0, 0, 0})), minor == 1) << int(minor);
    }
    EXPECT_EQ(Handle(Frame(15, 21, {1, 0, 0, 0})), 1);
    EXPECT_EQ(Handle(Frame(15, 21)), 0);
    EXPECT_EQ(Handle(Frame(15, 3)), 0);
}

TEST_F(WorldMessagesTest, ExactBodiesOfTheSmallNotices) {
    struct Case {
        uint8_t major, minor;
        Bytes body;
        int result;
    } cases[] = {
        {3, 13, {2}, 1},
        {3, 13, {2, 0}, 0},
        {19, 1, {7}, 1},
        {19, 4, {}, 1},
        {21, 2, {1, 0, 0, 0x80, 0, 0, 0, 0}, 1},
        {21, 2, {1, 0, 0, 0x80}, 0},
        {21, 1, {1}, 0},
        {29, 2, {}, 1},
        {36, 1, {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 'x'}, 1},
        {36, 1, {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}, 0},
        {36, 2, {}, 1},
        {36, 3, {0, 0, 0, 0}, 1},
        {36, 9, {}, 1},
        {45, 1, {2, 1, 0, 0, 0}, 1},
        {45, 1, {2, 1, 0, 0}, 0},
        {45, 7, {}, 1},
        {47, 0, {1, 0, 0, 0}, 1},
        {47, 0, {1, 0, 0}, 0},
        {15, 12, {1, 0, 0, 0x80, 0, 0, 0, 0, 1, 0, 0, 0}, 1},
        {15, 12, {1, 0, 0, 0x80, 0, 0, 0, 0}, 0},
        {30, 3, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(Frame(c.major, c.minor, c.body)), c.result) << int(c.major) << "/" << int(c.minor);
    }
    EXPECT_TRUE(m_cNet.sent.empty());
}

TEST_F(WorldMessagesTest, EndOfNewModuleAndTheBloodCommand) {
    // The flag clears whatever the body; BOOL 1 asks for the login from the
    // module's own character.
    m_cClient.SetInStartNewModule(1);
    EXPECT_EQ(Handle(Frame(3, 12, {1, 0, 0})), 0);
    EXPECT_EQ(m_cClient.GetInStartNewModule(), 0);
    EXPECT_TRUE(m_cNet.sent.empty());
    m_cClient.SetInStartNewModule(1);
    EXPECT_EQ(Handle(Frame(3, 12, {1, 0, 0, 0})), 1);
    EXPECT_EQ(m_cClient.GetInStartNewModule(), 0);
    EXPECT_EQ(SentBody(2, 15), Bytes{});
    EXPECT_EQ(Handle(Frame(3, 12, {0, 0, 0, 0})), 1);
    EXPECT_TRUE(m_cNet.sent.empty());

    // The blood effect: an id that names no creature is accepted; without
    // its model the command is refused and leaves nothing on the creature.
    EXPECT_EQ(Handle(Frame(15, 11, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); }))), 1);
    auto* creature = Add(kSpeaker, new CQVCCreature());
    EXPECT_EQ(Handle(Frame(15, 11, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); }))), 0);
    EXPECT_EQ(creature->m_pCheatEffect, nullptr);
    EXPECT_EQ(Handle(Frame(15, 11, {1, 0})), 0);
}

// ---- Chat and spoken lines ----

BodyWriter SpokenLine(uint64_t sender, uint32_t textRef, const std::string& sound, uint64_t silenced, int32_t skip) {
    BodyWriter w;
    w.Id(sender);
    w.Id(sender);
    if (textRef == 0xFFFFFFFFu) {
        w.LocString("");
    } else {
        w.Bool(1);
        w.Byte(0);
        w.Dword(textRef);
    }
    w.ResRef(sound);
    w.Id(silenced);
    w.Int(skip);
    return w;
}

TEST_F(WorldMessagesTest, ChatSendersAndSpeakerData) {
    Module();
    CGuiInGame* gui = App()->m_pInGameGui;
    // Minor 1 (talk) from a sender the client does not know: refused.
    EXPECT_EQ(Handle(Frame(9, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); w.String("hi"); }))), 0);
    // Minor 4 (tell) carries speaker data: accepted, no dialogue voice.
    EXPECT_EQ(Handle(Frame(9, 4, WorldMessagesBody([](BodyWriter& w) {
                         w.Id(kUnknown);
                         w.String("psst");
                         w.Vector3(1, 2, 3);
                         w.LocString("Ann");
                         w.LocString("Bee");
                     }))),
              1);
    EXPECT_EQ(gui->m_oidDialogSpeaker, CQVCMessage::kNoObject);
    // The speaker block cut short: refused.
    EXPECT_EQ(Handle(Frame(9, 4, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); w.String("psst"); }))), 0);
    // Minor 5 is only a reference; minor 13 is refused after its text.
    EXPECT_EQ(Handle(Frame(9, 5, {0, 0, 0, 0})), 1);
    auto* speaker = Add(kSpeaker, new CQVCCreature());
    EXPECT_EQ(Handle(Frame(9, 13, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); w.String("x"); }))), 0);
    // A known sender's talk records it as the dialogue voice.
    EXPECT_EQ(Handle(Frame(9, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); w.String("hi"); }))), 1);
    EXPECT_EQ(gui->m_oidDialogSpeaker, kSpeaker);
    // Without an initialised GUI nothing is accepted.
    gui->m_bInitialized = 0;
    EXPECT_EQ(Handle(Frame(9, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); w.String("hi"); }))), 0);
    gui->m_bInitialized = 1;
    // Minor 7 names a sound; a path is never played (no engine is needed
    // to refuse it, and a valid name without an engine plays nothing).
    EXPECT_EQ(Handle(Frame(9, 7, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); w.String("../../x"); }))), 1);
    EXPECT_NE(speaker, nullptr);
}

TEST_F(WorldMessagesTest, SpokenLinesTakeTheirVoice) {
    Module();
    auto* speaker = Add(kSpeaker, new CQVCCreature());
    speaker->m_pStats->m_sFullName = CQelString("Mira");

    // An empty text with skip 1 ends the frame at once, accepted, and no
    // voice is made.
    EXPECT_EQ(Handle(Frame(9, 11, SpokenLine(kSpeaker, 0xFFFFFFFFu, "", kSpeaker, 1).m_bytes)), 1);
    EXPECT_EQ(speaker->GetVocalization(), nullptr);
    EXPECT_EQ(App()->m_pInGameGui->m_oidDialogSpeaker, CQVCMessage::kNoObject);

    // No resource name and a talk-table line without sound: no voice.
    EXPECT_EQ(Handle(Frame(9, 11, SpokenLine(kSpeaker, kLineWithoutSound, "", CQVCMessage::kNoObject, 0).m_bytes)), 1);
    EXPECT_EQ(speaker->GetVocalization(), nullptr);
    // An empty resource name falls back to the line's own sound.
    EXPECT_EQ(Handle(Frame(9, 12, SpokenLine(kSpeaker, kLineWithSound, "", CQVCMessage::kNoObject, 0).m_bytes)), 1);
    EXPECT_NE(speaker->GetVocalization(), nullptr);
    EXPECT_EQ(App()->m_pInGameGui->m_oidDialogSpeaker, kSpeaker);

    // The line's tokens expand against the speaker; the talk table forgets
    // the speaker when it is destroyed.
    EXPECT_EQ(m_pTalk->m_pCurrentObject, static_cast<CGameObject*>(speaker));
    App()->m_pGameObjectArray->DeleteObject(kSpeaker, speaker);
    delete speaker;
    m_lstObjects.clear();
    EXPECT_EQ(m_pTalk->m_pCurrentObject, nullptr);
}

// ---- Sound objects, barks and the area's music ----

class RecordingAmbient : public CQVCAmbientSound {
public:
    using CQVCAmbientSound::CQVCAmbientSound;
    void PlayMusic(int on) override { Log("PlayMusic", on); }
    void SetMusicDelay(int ms) override { Log("SetMusicDelay", ms); }
    void SetMusicDayTrack(int row, int movie) override { Log("SetMusicDayTrack", row, movie); }
    void SetMusicNightTrack(int row, int movie) override { Log("SetMusicNightTrack", row, movie); }
    void PlayBattleMusic(int on) override { Log("PlayBattleMusic", on); }
    void SetBattleMusicTrack(int row) override { Log("SetBattleMusicTrack", row); }
    void PlayAmbientSound(int on) override { Log("PlayAmbientSound", on); }
    void SetAmbientDayTrack(int row) override { Log("SetAmbientDayTrack", row); }
    void SetAmbientNightTrack(int row) override { Log("SetAmbientNightTrack", row); }
    void Log(const char* call, int a, int b = -1) {
        m_sLast = call;
        m_sLast.append(" ").append(std::to_string(a));
        if (b >= 0) {
            m_sLast.append(" ").append(std::to_string(b));
        }
    }
    std::string m_sLast;
};

class BarkingCreature : public CQVCCreature {
public:
    void PlaySoundSetSound(int entry, int threeDimensional) override {
        m_nEntry = entry;
        m_nThreeDimensional = threeDimensional;
    }
    int m_nEntry = -1;
    int m_nThreeDimensional = -1;
};

TEST_F(WorldMessagesTest, AreaMusicFollowsTheServer) {
    // Without an area the frames are read and change nothing.
    EXPECT_EQ(Handle(Frame(40, 1, {1, 0, 0, 0})), 1);
    CQVCArea* area = Module();
    delete area->m_pAmbientSound;
    auto* ambient = new RecordingAmbient(area);
    area->m_pAmbientSound = ambient;
    struct Case {
        uint8_t minor;
        Bytes body;
        const char* call;
    } cases[] = {
        {1, {1, 0, 0, 0}, "PlayMusic 1"},
        {2, {0x40, 0x1F, 0, 0}, "SetMusicDelay 8000"},
        // The day track's second argument is always 0.
        {3, {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}, "SetMusicDayTrack 2 0"},
        {3, {0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}, "SetMusicNightTrack 3 1"},
        {4, {0, 0, 0, 0}, "PlayBattleMusic 0"},
        {5, {4, 0, 0, 0}, "SetBattleMusicTrack 4"},
        {6, {1, 0, 0, 0}, "PlayAmbientSound 1"},
        {7, {1, 0, 0, 0, 5, 0, 0, 0}, "SetAmbientDayTrack 5"},
        {7, {0, 0, 0, 0, 6, 0, 0, 0}, "SetAmbientNightTrack 6"},
    };
    for (const Case& c : cases) {
        ambient->m_sLast.clear();
        EXPECT_EQ(Handle(Frame(40, c.minor, c.body)), 1) << c.call;
        EXPECT_EQ(ambient->m_sLast, c.call);
        // One byte too many or too few: refused, nothing called.
        ambient->m_sLast.clear();
        Bytes longer = c.body;
        longer.push_back(0);
        EXPECT_EQ(Handle(Frame(40, c.minor, longer)), 0) << c.call;
        Bytes shorter(c.body.begin(), c.body.end() - 1);
        EXPECT_EQ(Handle(Frame(40, c.minor, shorter)), 0) << c.call;
        EXPECT_EQ(ambient->m_sLast, "") << c.call;
    }
    EXPECT_EQ(Handle(Frame(40, 8, {1, 0, 0, 0, 70, 0, 0, 0})), 1);
    EXPECT_EQ(Handle(Frame(40, 8, {0, 0, 0, 0, 30, 0, 0, 0})), 1);
    EXPECT_EQ(ambient->m_nAmbientDayVolume, 70);
    EXPECT_EQ(ambient->m_nAmbientNightVolume, 30);
    EXPECT_EQ(Handle(Frame(40, 9, {1, 0, 0, 0})), 0);
    EXPECT_EQ(Handle(Frame(40, 0)), 0);
}

TEST_F(WorldMessagesTest, SoundObjectsAndBarks) {
    Module();
    // A sound object the client does not hold: accepted, nothing changes.
    EXPECT_EQ(Handle(Frame(23, 2, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); }))), 1);
    EXPECT_EQ(Handle(Frame(23, 3, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); w.Byte(0); }))), 0);
    EXPECT_EQ(Handle(Frame(23, 5, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); w.Vector3(1, 2, 3); }))), 1);
    EXPECT_EQ(Handle(Frame(23, 5, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); w.Float(1); }))), 0);
    EXPECT_EQ(Handle(Frame(23, 4, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); }))), 0);

    auto* creature = Add(kSpeaker, new BarkingCreature());
    EXPECT_EQ(Handle(Frame(26, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); w.Byte(12); w.Byte(0); }))), 0);
    EXPECT_EQ(creature->m_nEntry, -1);
    EXPECT_EQ(Handle(Frame(26, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(kSpeaker); w.Byte(12); }))), 1);
    EXPECT_EQ(creature->m_nEntry, 12);
    EXPECT_EQ(creature->m_nThreeDimensional, 1);
    EXPECT_EQ(Handle(Frame(26, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(kUnknown); w.Byte(3); }))), 1);
    EXPECT_EQ(Handle(Frame(26, 2, {1, 2, 3})), 1);
}

TEST_F(WorldMessagesTest, SkippedSpokenLineStillSilencesTheNamedVoice) {
    // The sound engine on the recording audio API, with one voice sound.
    qeltest::FakeAudio audio;
    qeltest::TwoDATable groups;
    groups.columns = {"Priority",         "Volume_PC",        "MaxPlaying",      "Interrupt",
                      "MaxVolumeDist_PC", "MinVolumeDist_PC", "PlaybackVariance"};
    for (const std::vector<std::string>& row : qeltest::DefaultGroupRows()) {
        groups.rowLabels.push_back(std::to_string(groups.rowLabels.size()));
        groups.cells.push_back(row);
    }
    Write("prioritygroups.2da", qeltest::WriteTwoDAText(groups));
    Write("vo_old.wav", qeltest::WritePcmWave(22050, 1, 16, 500));
    g_pQelResMan->AddResourceDirectory(CQelString("HD0:"));
    g_pQelSound = new CQelSound(24, 16, 0, 0);
    Module();
    auto* talker = Add(kSpeaker, new CQVCCreature());
    talker->NewVocalization(CResRef("vo_old"), 1);
    talker->GetVocalization()->Play();
    ASSERT_EQ(talker->GetVocalization()->IsHardwarePlayingSoundPleaseDontUseThis(), 1);

    // An empty line with skip 1 from an unknown speaker that names the
    // talker as the object to silence.
    EXPECT_EQ(Handle(Frame(9, 11, SpokenLine(kUnknown, 0xFFFFFFFFu, "", kSpeaker, 1).m_bytes)), 1);
    EXPECT_EQ(talker->GetVocalization()->IsHardwarePlayingSoundPleaseDontUseThis(), 0);

    // Minor 7 plays a sound resource by name at the sender; a text that is
    // no resource name plays nothing.
    auto playSound = [&](const std::string& name) {
        BodyWriter w;
        w.Id(kSpeaker);
        w.String(name);
        audio.Clear();
        EXPECT_EQ(Handle(Frame(9, 7, w.m_bytes)), 1) << name;
        return audio.Lines("resume").size();
    };
    EXPECT_EQ(playSound("vo_old"), 1u);
    EXPECT_EQ(playSound("../vo_old"), 0u);
    EXPECT_EQ(playSound("vo_old.wav"), 0u);
    // The voice goes before the engine it plays on.
    for (auto& [id, object] : m_lstObjects) {
        App()->m_pGameObjectArray->DeleteObject(id, object);
        delete object;
    }
    m_lstObjects.clear();
    delete g_pQelSound;
    g_pQelSound = nullptr;
}

// ---- Character export ----

Bytes ExportBody(const std::string& name, uint32_t size, const std::string& bytes) {
    BodyWriter w;
    w.LocString(name);
    w.LocString("");
    w.Dword(size);
    w.m_bytes.insert(w.m_bytes.end(), bytes.begin(), bytes.end());
    return w.m_bytes;
}

TEST_F(WorldMessagesTest, ExportWritesOnlyIntoTheVault) {
    Module();
    auto* player = Add(0x80000010, new CQVCCreature());
    m_cClient.SetPlayerCreature(0x80000010);
    player->m_pStats->m_sFullName = CQelString("..\\..\\x");
    const std::filesystem::path vault = Folder("LOCALVAULT");
    const uint32_t lines = App()->m_pInGameGui->GetMessageBufferSize();

    // Short: nothing written, a notice all the same.
    EXPECT_EQ(Handle(Frame(3, 10, ExportBody("..\\..\\x", 8, "GFF"))), 1);
    EXPECT_TRUE(std::filesystem::is_empty(vault));
    // A quest count of 0x7FFFFFFF inside a 20-byte body is just a size.
    EXPECT_EQ(Handle(Frame(3, 10, ExportBody("..\\..\\x", 0x7FFFFFFF, "12345678901234567890"))), 1);
    EXPECT_TRUE(std::filesystem::is_empty(vault));

    EXPECT_EQ(Handle(Frame(3, 10, ExportBody("..\\..\\x", 8, "GFF V3.2"))), 1);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(vault)) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find(".."), std::string::npos);
    EXPECT_EQ(names[0].find('\\'), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(vault / names[0]), 8u);
    EXPECT_FALSE(std::filesystem::exists(vault.parent_path() / "x.qic"));
    EXPECT_FALSE(std::filesystem::exists(vault.parent_path().parent_path() / "x.qic"));
    EXPECT_EQ(App()->m_pInGameGui->GetMessageBufferSize(), lines + 3);
}

// ---- Journals and map pins ----

Bytes QuestBody(const std::string& tag, int end, int extra = 0) {
    BodyWriter w;
    w.LocString("Name " + tag);
    w.LocString("Text");
    w.Dword(5);
    w.Dword(6);
    w.String(tag);
    w.Int(10);
    w.Dword(2);
    w.Word(4);
    w.Bool(end);
    w.Int(1);
    w.Int(3);
    w.Int(100);
    for (int i = 0; i < extra; ++i) {
        w.Byte(0);
    }
    return w.m_bytes;
}

TEST_F(WorldMessagesTest, QuestsAddMoveAndRemove) {
    // Two bytes too many: the quest is added, the answer is 0.
    EXPECT_EQ(Handle(Frame(28, 6, QuestBody("q_a", 0, 2))), 0);
    ASSERT_EQ(Quests()->GetNumActiveEntries(), 1);
    SJournalEntry* a = Quests()->GetActiveEntryAt(0);
    EXPECT_EQ(a->m_sTag, CQelString("q_a"));
    EXPECT_EQ(a->m_nState, 10);
    EXPECT_EQ(a->m_nExperience, 100);
    EXPECT_TRUE(a->m_nFlags & SJournalEntry::FLAG_CHANGED);
    // Cut short: refused, nothing added.
    Bytes cut = QuestBody("q_b", 0);
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Handle(Frame(28, 6, cut)), 0);
    EXPECT_EQ(Quests()->GetNumActiveEntries(), 1);
    // The quest ends: it moves to the completed list.
    EXPECT_EQ(Handle(Frame(28, 6, QuestBody("q_a", 1))), 1);
    EXPECT_EQ(Quests()->GetNumActiveEntries(), 0);
    EXPECT_EQ(Quests()->GetNumDoneEntries(), 1);
    EXPECT_EQ(Handle(Frame(28, 8, WorldMessagesBody([](BodyWriter& w) { w.String("q_a"); w.Int(9); }))), 1);
    EXPECT_EQ(Quests()->GetDoneEntryAt(0)->m_nPicture, 9);
    EXPECT_EQ(Handle(Frame(28, 7, WorldMessagesBody([](BodyWriter& w) { w.String("q_a"); }))), 1);
    EXPECT_EQ(Quests()->GetNumDoneEntries(), 0);
    for (uint8_t minor : {uint8_t(0), uint8_t(10), uint8_t(11), uint8_t(13)}) {
        EXPECT_EQ(Handle(Frame(28, minor, {0, 0, 0, 0})), 0) << int(minor);
    }
}

TEST_F(WorldMessagesTest, FullQuestUpdateRecords) {
    // BOOL 0: only the completion, answer 1.
    EXPECT_EQ(Handle(Frame(28, 9, {0, 0, 0, 0})), 1);
    EXPECT_EQ(Quests()->m_nFullUpdatesCompleted, 1);
    EXPECT_EQ(Quests()->GetNumActiveEntries(), 0);

    Handle(Frame(28, 6, QuestBody("old", 0)));
    // Replace-all: the journal is cleared and the record reads all eleven
    // fields, though its mask names only the state.
    BodyWriter all;
    all.Bool(1);
    all.Bool(1);
    all.Int(1);
    all.Word(0x0010);
    all.String("q_new");
    const Bytes fields = QuestBody("q_new", 0);
    BodyWriter tail;
    tail.LocString("Name q_new");
    tail.LocString("Text");
    tail.Dword(5);
    tail.Dword(6);
    tail.Int(10);
    tail.Dword(2);
    tail.Word(4);
    tail.Bool(0);
    tail.Int(1);
    tail.Int(3);
    tail.Int(100);
    all.m_bytes.insert(all.m_bytes.end(), tail.m_bytes.begin(), tail.m_bytes.end());
    EXPECT_EQ(Handle(Frame(28, 9, all.m_bytes)), 1);
    ASSERT_EQ(Quests()->GetNumActiveEntries(), 1);
    EXPECT_EQ(Quests()->GetActiveEntryAt(0)->m_sTag, CQelString("q_new"));
    EXPECT_EQ(Quests()->GetActiveEntryAt(0)->m_nExperience, 100);
    EXPECT_EQ(Quests()->m_nFullUpdatesCompleted, 2);
    EXPECT_TRUE(Quests()->GetSortEnabled());
    (void)fields;

    // Mask 0x0011 without replace-all: the name and the state only; then a
    // removal record whose successor starts right after its tag.
    BodyWriter partial;
    partial.Bool(1);
    partial.Bool(0);
    partial.Int(2);
    partial.Word(0x0011);
    partial.String("q_part");
    partial.LocString("Partial");
    partial.Int(42);
    partial.Word(0x4000);
    partial.String("q_new");
    EXPECT_EQ(Handle(Frame(28, 9, partial.m_bytes)), 1);
    ASSERT_EQ(Quests()->GetNumActiveEntries(), 1);
    SJournalEntry* entry = Quests()->GetActiveEntryAt(0);
    EXPECT_EQ(entry->m_sTag, CQelString("q_part"));
    EXPECT_EQ(entry->m_nState, 42);
    EXPECT_TRUE(entry->m_nFlags & SJournalEntry::FLAG_CHANGED);

    // Mask 0x0100 sends the record seen (not new).
    BodyWriter seen;
    seen.Bool(1);
    seen.Bool(0);
    seen.Int(1);
    seen.Word(0x0110);
    seen.String("q_seen");
    seen.Int(7);
    EXPECT_EQ(Handle(Frame(28, 9, seen.m_bytes)), 1);
    EXPECT_EQ(Quests()->GetNumActiveEntries(), 2);
}

TEST_F(WorldMessagesTest, FullQuestUpdateStopsAtTheBodysEnd) {
    // A count of 0x7FFFFFFF in a 20-byte body: the first record that runs
    // short ends the update promptly, refused; the complete one before it
    // is kept.
    BodyWriter w;
    w.Bool(1);
    w.Bool(0);
    w.Int(0x7FFFFFFF);
    w.Word(0x0010);
    w.String("q");
    w.Byte(1);
    ASSERT_EQ(w.m_bytes.size(), 20u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Handle(Frame(28, 9, w.m_bytes)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Quests()->GetNumActiveEntries(), 0);
    EXPECT_EQ(Quests()->m_nFullUpdatesCompleted, 1);
    EXPECT_TRUE(Quests()->GetSortEnabled());

    // Records of tags only (removals) under a hostile count end as well.
    BodyWriter removals;
    removals.Bool(1);
    removals.Bool(0);
    removals.Int(0x7FFFFFFF);
    for (int i = 0; i < 3; ++i) {
        removals.Word(0x4000);
        removals.String("");
    }
    EXPECT_EQ(Handle(Frame(28, 9, removals.m_bytes)), 0);
}

TEST_F(WorldMessagesTest, WorldJournalAndUpdatedNotice) {
    EXPECT_EQ(Handle(Frame(28, 1, WorldMessagesBody([](BodyWriter& w) {
                         w.Int(7);
                         w.String("first");
                         w.String("second");
                         w.Dword(1);
                         w.Dword(2);
                     }))),
              1);
    EXPECT_EQ(Handle(Frame(28, 2, WorldMessagesBody([](BodyWriter& w) {
                         w.Dword(12);
                         w.Dword(13);
                         w.Dword(1);
                         w.Dword(3);
                     }))),
              1);
    ASSERT_EQ(World()->m_lstEntries.size(), 2u);
    EXPECT_EQ(World()->m_lstEntries[1].m_sFirst, CQelString("World first"));
    EXPECT_EQ(World()->m_lstEntries[1].m_sSecond, CQelString("World second"));
    // The text entry 12 is not the reference entry 12.
    EXPECT_EQ(Handle(Frame(28, 3, {12, 0, 0, 0})), 1);
    EXPECT_EQ(World()->m_lstEntries.size(), 2u);
    EXPECT_EQ(Handle(Frame(28, 4, {12, 0, 0, 0})), 1);
    EXPECT_EQ(World()->m_lstEntries.size(), 1u);
    EXPECT_EQ(Handle(Frame(28, 3, {7, 0})), 0);
    EXPECT_EQ(World()->m_lstEntries.size(), 1u);
    EXPECT_EQ(Handle(Frame(28, 5, {1})), 1);
    EXPECT_TRUE(World()->m_lstEntries.empty());

    g_bOverrideJournalSortType = 0;
    EXPECT_EQ(Handle(Frame(28, 12, WorldMessagesBody([](BodyWriter& w) { w.LocString("Quest"); w.Bool(1); w.Bool(0); }))), 1);
    EXPECT_EQ(g_bOverrideJournalSortType, 1);
    g_bOverrideJournalSortType = 0;
}

TEST_F(WorldMessagesTest, MapPins) {
    CQVCArea* area = Module();
    auto* pin = new CQVCMapPin();
    pin->m_oidPin = 0x80000050;
    area->AddMapPin(pin);
    EXPECT_EQ(Handle(Frame(32, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(0x80000050); w.Bool(1); }))), 1);
    EXPECT_EQ(pin->m_bEnabled, 1);
    EXPECT_EQ(Handle(Frame(32, 1, WorldMessagesBody([](BodyWriter& w) { w.Id(0x80000051); w.Bool(0); }))), 1);
    EXPECT_EQ(pin->m_bEnabled, 1);

    auto numbered = [](int extra) {
        BodyWriter w;
        w.Vector3(1, 2, 3);
        w.String("cache");
        w.Dword(4);
        for (int i = 0; i < extra; ++i) {
            w.Byte(0);
        }
        return w.m_bytes;
    };
    EXPECT_EQ(Handle(Frame(32, 4, numbered(1))), 0);
    EXPECT_EQ(area->m_aMapPins.size(), 1u);
    EXPECT_EQ(Handle(Frame(32, 4, numbered(0))), 1);
    CQVCMapPin* added = area->GetMapPin(4, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_sNote, CQelString("cache"));
    EXPECT_EQ(added->m_bEnabled, 1);
    EXPECT_FLOAT_EQ(added->m_vPosition.y, 2.0f);
    EXPECT_EQ(Handle(Frame(32, 2)), 0);
}

}  // namespace
}  // namespace messagingtest
