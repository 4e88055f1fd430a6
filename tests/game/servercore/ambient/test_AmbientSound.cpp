/*
 * Checks how an area's ambient sound state reaches players, files and messages. The fixture
 * installs a recorder as the server's message object, so a setter's sends can be read back as
 * text, one line per player whose creature is in the area. Loading and saving go through GFF bytes
 * held in memory. Packing is checked on the raw bytes in a recorder's write buffer, either against
 * a fixed block or against a second sound object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSAmbientSound.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CServerQelAppInternal.h"

namespace {

const uint64_t kArea = 0x40;

// Records each send as "name(player,args...)" and the raw bytes written.
class RecordingMessage : public CQVSMessage {
public:
    int SendServerToPlayerAmbientMusicPlay(uint32_t p, int on) override { return Log("MusicPlay", p, {on}); }
    int SendServerToPlayerAmbientMusicSetDelay(uint32_t p, int ms) override {
        return Log("MusicDelay", p, {ms});
    }
    int SendServerToPlayerAmbientMusicChangeTrack(uint32_t p, int day, int track, int flag) override {
        return Log("MusicTrack", p, {day, track, flag});
    }
    int SendServerToPlayerAmbientBattleMusicPlay(uint32_t p, int on) override {
        return Log("BattlePlay", p, {on});
    }
    int SendServerToPlayerAmbientBattleMusicChange(uint32_t p, int track) override {
        return Log("BattleTrack", p, {track});
    }
    int SendServerToPlayerAmbientSoundLoopPlay(uint32_t p, int on) override {
        return Log("LoopPlay", p, {on});
    }
    int SendServerToPlayerAmbientSoundLoopChange(uint32_t p, int day, int track) override {
        return Log("LoopTrack", p, {day, track});
    }
    int SendServerToPlayerAmbientSoundVolumeChange(uint32_t p, int day, int volume) override {
        return Log("Volume", p, {day, volume});
    }
    // The bytes written so far (no message was started, so no header).
    std::vector<uint8_t> Written() const { return {m_pWriteBuffer, m_pWriteBuffer + m_nWriteLength}; }

    std::vector<std::string> sent;

private:
    // Builds a line such as "Volume(1,1,100)": the player comes first, then the arguments in call
    // order. It returns 1, which the overrides pass on as their own result.
    int Log(const char* name, uint32_t player, std::vector<int> args) {
        std::string line = std::string(name) + "(" + std::to_string(player);
        for (int a : args) {
            line += "," + std::to_string(a);
        }
        sent.push_back(line + ")");
        return 1;
    }
};

// A server with players 1 and 2 whose creatures stand in the area, player 3
// whose creature stands elsewhere and player 4 without a creature.
class AmbientSound : public ::testing::Test {
protected:
    // The recorder is stored both in the server, where sends arrive, and in the fixture, where
    // tests read them. Player 3 is one area off and player 4 has no creature, so neither may
    // appear in any result.
    void SetUp() override {
        server.m_pGameObjectArray = new CGameObjectArray(1);
        server.m_pQVSMessage = message = new RecordingMessage();
        AddPlayer(1, 0x10, kArea);
        AddPlayer(2, 0x11, kArea);
        AddPlayer(3, 0x12, kArea + 1);
        server.m_lPlayerList.AddTail(new CQVSPlayer(4));
    }

    // A player reaches an area only indirectly: the player holds a creature id, the object array
    // turns it into a creature, and the creature holds the area id. All three links are set here.
    void AddPlayer(uint32_t id, uint64_t creatureId, uint64_t areaId) {
        CQVSCreature* creature = new CQVSCreature(creatureId);
        creature->SetAreaId(areaId);
        server.m_pGameObjectArray->AddObjectAtPos(creatureId, creature);
        CQVSPlayer* player = new CQVSPlayer(id);
        player->m_oidNWSObject = creatureId;
        server.m_lPlayerList.AddTail(player);
    }

    CServerQelAppInternal server{nullptr};
    RecordingMessage* message = nullptr;
    CQVSAmbientSound sound{kArea};
};

TEST_F(AmbientSound, PlayersInTheAreaAreThoseWhoseCreatureStandsThere) {
    CQelArrayList<uint32_t> players;
    // Stops on a wrong count, since the lines below index both entries. They come in the order of
    // the player list.
    ASSERT_EQ(sound.GetPlayersInArea(&players), 2);
    EXPECT_EQ(players[0], 1u);
    EXPECT_EQ(players[1], 2u);
}

TEST_F(AmbientSound, SettersSendToPlayersInTheAreaAsTheyChange) {
    struct Case {
        const char* what;
        std::function<void(CQVSAmbientSound&)> call;
        // Sent for player 1 by the first call; the second call repeats the
        // same value and sends again only for the setters that always send.
        const char* sent;
        // 1 if repeating the same value sends again, 0 if the setter stays silent when nothing
        // changes.
        int repeats;
    };
    // For setters that send only on a change, the first value must differ from the default, or
    // nothing would be sent. SetMusicDayTrack always sends, so it can use track 2, which is
    // already the default.
    const Case cases[] = {
        {"PlayMusic", [](CQVSAmbientSound& s) { s.PlayMusic(0); }, "MusicPlay(1,0)", 1},
        {"SetMusicDelay", [](CQVSAmbientSound& s) { s.SetMusicDelay(900); }, "MusicDelay(1,900)", 0},
        {"SetMusicDayTrack", [](CQVSAmbientSound& s) { s.SetMusicDayTrack(2, 7); }, "MusicTrack(1,1,2,7)", 1},
        {"SetMusicNightTrack", [](CQVSAmbientSound& s) { s.SetMusicNightTrack(9, 1); }, "MusicTrack(1,0,9,1)",
         0},
        {"PlayBattleMusic", [](CQVSAmbientSound& s) { s.PlayBattleMusic(1); }, "BattlePlay(1,1)", 0},
        {"SetBattleMusicTrack", [](CQVSAmbientSound& s) { s.SetBattleMusicTrack(4); }, "BattleTrack(1,4)", 0},
        {"PlayAmbientSound", [](CQVSAmbientSound& s) { s.PlayAmbientSound(1); }, "LoopPlay(1,1)", 1},
        {"SetAmbientDayTrack", [](CQVSAmbientSound& s) { s.SetAmbientDayTrack(5); }, "LoopTrack(1,1,5)", 0},
        {"SetAmbientNightTrack", [](CQVSAmbientSound& s) { s.SetAmbientNightTrack(6); }, "LoopTrack(1,0,6)",
         0},
        {"SetAmbientDayVolume", [](CQVSAmbientSound& s) { s.SetAmbientDayVolume(100); }, "Volume(1,1,100)",
         0},
        {"SetAmbientNightVolume", [](CQVSAmbientSound& s) { s.SetAmbientNightVolume(30); }, "Volume(1,0,30)",
         0},
    };
    for (const Case& c : cases) {
        message->sent.clear();
        c.call(sound);
        std::string second = c.sent;
        // Derives player 2's line from player 1's. Searching for the bracket as well hits only the
        // player number: "MusicTrack(1,1,2,7)" becomes "MusicTrack(2,1,2,7)".
        second.replace(second.find("(1"), 2, "(2");
        EXPECT_EQ(message->sent, (std::vector<std::string>{c.sent, second})) << c.what;
        message->sent.clear();
        c.call(sound);
        // A repeated send reaches both players in the area, hence two lines.
        EXPECT_EQ(message->sent.size(), c.repeats ? 2u : 0u) << c.what;
    }
}

TEST_F(AmbientSound, VolumesOutsideZeroToHundredAreIgnored) {
    // The range is checked on the full int. Cut to a byte first, 300 would become 44 and pass as a
    // valid volume.
    for (int volume : {101, -1, 300}) {
        sound.SetAmbientDayVolume(volume);
        sound.SetAmbientNightVolume(volume);
    }
    EXPECT_TRUE(message->sent.empty());
    EXPECT_EQ(sound.m_nAmbientDayVolume, 0);
    EXPECT_EQ(sound.m_nAmbientNightVolume, 0);
}

std::vector<uint8_t> WriteFields(const std::vector<std::pair<const char*, int32_t>>& fields) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "ARE ", "V2.0");
    for (const auto& field : fields) {
        gff.WriteFieldINT(&top, field.second, field.first);
    }
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);
    return bytes;
}

// Returns -1 when the bytes cannot be read, so that this differs from the 0 or 1 returned by Load.
int LoadFrom(CQVSAmbientSound& sound, const std::vector<uint8_t>& bytes) {
    CResGFF gff;
    CResStruct top;
    if (!gff.LoadGFFFromMemory("ARE ", bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        !gff.GetTopLevelStruct(&top)) {
        return -1;
    }
    return sound.Load(&gff, &top);
}

TEST_F(AmbientSound, LoadKeepsDefaultsAndTheLowByteOfVolumes) {
    CQVSAmbientSound loaded(kArea);
    // Load returns 0 here although it takes over both fields; the night volume is missing. The
    // call below supplies only that field and returns 1.
    EXPECT_EQ(LoadFrom(loaded, WriteFields({{"MusicDay", 12}, {"AmbientSndDayVol", 300}})), 0);
    EXPECT_EQ(loaded.m_nMusicDayTrack, 12);
    // The file has no night track, so the default 3 stays.
    EXPECT_EQ(loaded.m_nMusicNightTrack, 3);
    // Loading keeps the low byte, 300 - 256 = 44, where the setter would have ignored the value.
    EXPECT_EQ(loaded.m_nAmbientDayVolume, 44);
    EXPECT_EQ(LoadFrom(loaded, WriteFields({{"AmbientSndNitVol", 60}})), 1);
    EXPECT_EQ(loaded.m_nAmbientNightVolume, 60);
}

TEST_F(AmbientSound, SaveAndLoadRoundTripWithoutTheFlags) {
    sound.SetMusicDelay(1234);
    sound.SetMusicNightTrack(8, 0);
    sound.SetBattleMusicTrack(6);
    sound.SetAmbientDayTrack(11);
    sound.SetAmbientNightTrack(12);
    sound.SetAmbientDayVolume(55);
    sound.SetAmbientNightVolume(66);
    // Turns the music off to show that this flag is not saved: the loaded object still has its
    // default of 1.
    sound.PlayMusic(0);
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "ARE ", "V2.0");
    EXPECT_EQ(sound.Save(&gff, &top), 1);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);

    CQVSAmbientSound loaded(kArea);
    EXPECT_EQ(LoadFrom(loaded, bytes), 1);
    RecordingMessage a, b;
    // The flag is the one expected difference, so it is set back before comparing. The packed
    // bytes then compare all the other packed values at once.
    sound.m_bMusicPlaying = 1;
    sound.PackIntoMessage(&a);
    loaded.PackIntoMessage(&b);
    EXPECT_EQ(a.Written(), b.Written());
}

// Flags, delay and tracks are written as 4-byte little-endian values, so 0x01020304 appears as 4,
// 3, 2, 1. The volumes take one byte each, which makes 38 bytes in all. The tracks and the music
// and ambient loop flags are defaults.
TEST_F(AmbientSound, PackIntoMessageWritesTheBlock) {
    sound.PlayBattleMusic(1);
    sound.SetMusicDelay(0x01020304);
    sound.SetAmbientDayVolume(100);
    sound.SetAmbientNightVolume(7);
    RecordingMessage out;
    sound.PackIntoMessage(&out);
    const std::vector<uint8_t> golden = {
        1,   0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // music, battle, ambient loop on
        4,   3, 2, 1,                          // music delay
        2,   0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0,  // music day, night, battle
        1,   0, 0, 0, 2, 0, 0, 0,              // ambient day, night
        100, 7,                                // volumes
    };
    EXPECT_EQ(out.Written(), golden);
}

}  // namespace
