#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CNetLayer.h"
#include "CPlayBackEventNode.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelBaseResTypes.h"
#include "CQelFile.h"
#include "CQelIni.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"
#include "ClientFrameWorld.h"
#include "TempDir.h"
#include "WinRuntimeExtras.h"

namespace {

using Nodes = CQelLinkedList<CPlayBackEventNode>;

int Read(const std::string& bytes, Nodes& nodes) {
    return ReadCaptureEvents(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nodes);
}

std::vector<CPlayBackEventNode*> All(Nodes& nodes) {
    std::vector<CPlayBackEventNode*> out;
    for (CQelLinkedListNode* pos = nodes.GetHeadPos(); pos != nullptr; pos = pos->m_pNext)
        out.push_back(nodes.GetAtPos(pos));
    return out;
}

// The lines as the client's writers print them.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

class EventCaptureRecordingMessage : public CQVCMessage {
public:
    int HandleServerToPlayerMessage(uint32_t player, uint8_t* frame, uint32_t size) override {
        frames.emplace_back(std::to_string(player) + ":" + std::string(reinterpret_cast<char*>(frame), size));
        return 1;
    }
    std::vector<std::string> frames;
};

std::vector<std::string> gReplayed;

std::string Replayed(char kind, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%c%u", kind, value);
    return text;
}

// A client without its services: a world timer, a recording message
// object, the settings in an isolated user folder and the shell's key and
// character handlers recording what playback hands them.
class EventCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        m_base = std::make_unique<CQelBase>();
        g_pQelBase = m_base.get();
        ASSERT_TRUE(m_env.Root().WriteFile("logs/.keep", ""));
        m_base->m_pcAliasList->Add(CQelString("LOGS"), CQelString(m_env.Root().Join("logs").c_str()));
        m_client = std::make_unique<CClientQelApp>();
        Internal()->m_pWorldTimer = new CWorldTimer();
        m_message = new EventCaptureRecordingMessage();
        Internal()->m_pQVCMessage = m_message;
        gReplayed.clear();
        g_cClientShellServices.HandleWMKeyDownMessage = [](unsigned key) {
            gReplayed.push_back(Replayed('K', key));
            return 0;
        };
        g_cClientShellServices.HandleWMCharMessage = [](unsigned short c) {
            gReplayed.push_back(Replayed('C', c));
            return 0;
        };
    }
    void TearDown() override {
        g_cClientShellServices = CClientShellServices{};
        Internal()->m_pQVCMessage = nullptr;
        delete m_message;
        delete Internal()->m_pWorldTimer;
        Internal()->m_pWorldTimer = nullptr;
        m_client.reset();
        m_base.reset();
        g_pQelBase = nullptr;
    }
    CClientQelAppInternal* Internal() { return m_client->m_pcInternal; }
    void Now(int ms) { Internal()->m_pWorldTimer->m_nSnapshotTime = static_cast<uint64_t>(ms) * 1000u; }
    void AllowPlayBack(const char* value) {
        m_base->m_pcIni->WriteIniEntry(CQelString(value), CClientOptions::kSettingsFile, "Game Options",
                                       "EnableEventPlayBack");
    }
    // Plays back the nodes read from the text, one frame at the time.
    void Load(const std::string& text) {
        ASSERT_EQ(Read(text, Internal()->m_lPlayBackEvents), 1);
        Internal()->m_bCaptureEventPlayBack = 1;
    }

    qeltest::IsolatedEnvironment m_env;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CClientQelApp> m_client;
    EventCaptureRecordingMessage* m_message = nullptr;
};

// A received frame holding line ends and zero bytes is written by the frame
// handler and read back byte for byte, with its player and flag.
TEST_F(EventCaptureTest, FramesWithLineEndsAndZerosReadBackUnchanged) {
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    EXPECT_EQ(m_client->GetCaptureEvents(), 1);
    ASSERT_NE(m_client->GetCaptureEventFile(), nullptr);
    Now(1234);
    const std::string frame("P\x0a\x00\x0a\x00\n", 6);
    std::string bytes = frame;
    EXPECT_EQ(Internal()->HandleMessage(7, reinterpret_cast<uint8_t*>(bytes.data()), 6, 1), 1);
    EXPECT_EQ(Internal()->HandleMessage(3, nullptr, 0, 0), 1);
    m_client->StopEventCapture();
    EXPECT_EQ(m_client->GetCaptureEvents(), 0);
    EXPECT_EQ(m_client->GetCaptureEventFile(), nullptr);

    EXPECT_FALSE(m_env.Root().ReadFile("logs/qvccapture.txt").empty()) << "written into the logs folder";
    Nodes nodes;
    ASSERT_EQ(ReadCaptureEventFile(CQelString(CClientQelAppInternal::kCaptureFileName), nodes), 1);
    const std::vector<CPlayBackEventNode*> read = All(nodes);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->m_cKind, 'M');
    EXPECT_EQ(read[0]->m_nTime, 1234);
    EXPECT_EQ(read[0]->m_nPlayerId, 7u);
    EXPECT_EQ(read[0]->m_nNetLayerFlag, 1);
    ASSERT_EQ(read[0]->m_nFrameLength, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read[0]->m_pFrame), 6), frame);
    EXPECT_EQ(read[1]->m_nPlayerId, 3u);
    EXPECT_EQ(read[1]->m_nFrameLength, 0u);
    ClearPlayBackEventList(nodes);
}

// Every line kind the writers produce, read into its fields; equal times
// keep their file order and earlier times go first.
TEST(CaptureReader, ReadsEveryWrittenKindInTimeOrder) {
    const std::string text = Line("%d %c %d %d\n", 40, 'I', 218, 1) + Line("%d %c %d\n", 20, 'K', 65) +
                             Line("%d %c %d\n", 20, 'C', 97) +
                             Line("%d %c %f %f %f\n", 20, 'X', 1.5, -2.0, 3.25) +
                             Line("%d %c %f %f %f\n", 30, 'V', 7.5, -0.25, 3.0) +
                             Line("%d %c %f %f %f\n", 35, 'T', -1.0, 0.5, -4.0) +
                             Line("%d %c %u\n", 35, 'R', 4294967295u) +
                             Line("%d %c %f %f %f\n", 36, 'O', 0.0, -1.0, 0.0) +
                             Line("%d %c %u %u %u\n", 37, 'S', 103333u, 0u, 4294967295u) +
                             Line("%d %c %x %f %f %f\n", -5, 'Y', 0x80000012u, 1.0, 2.0, -340282346638528859811704183484516925440.0);
    Nodes nodes;
    ASSERT_EQ(Read(text, nodes), 1);
    const std::vector<CPlayBackEventNode*> read = All(nodes);
    ASSERT_EQ(read.size(), 10u);
    std::string kinds;
    for (CPlayBackEventNode* node : read)
        kinds += node->m_cKind;
    EXPECT_EQ(kinds, "YKCXVTROSI");
    EXPECT_EQ(read[0]->m_nTime, -5);
    EXPECT_EQ(read[0]->m_oidObject, 0x80000012u);
    EXPECT_FLOAT_EQ(read[0]->m_fValues[2], -340282346638528859811704183484516925440.0f);
    EXPECT_EQ(read[1]->m_nKey, 65);
    EXPECT_EQ(read[2]->m_nKey, 97);
    EXPECT_FLOAT_EQ(read[3]->m_fValues[0], 1.5f);
    EXPECT_FLOAT_EQ(read[3]->m_fValues[1], -2.0f);
    EXPECT_FLOAT_EQ(read[3]->m_fValues[2], 3.25f);
    EXPECT_FLOAT_EQ(read[4]->m_fValues[0], 7.5f);
    EXPECT_FLOAT_EQ(read[4]->m_fValues[1], -0.25f);
    EXPECT_FLOAT_EQ(read[5]->m_fValues[0], -1.0f);
    EXPECT_FLOAT_EQ(read[5]->m_fValues[2], -4.0f);
    EXPECT_EQ(read[6]->m_nSeed, 4294967295u);
    EXPECT_FLOAT_EQ(read[7]->m_fValues[1], -1.0f);
    EXPECT_EQ(read[8]->m_nServerSteps[0], 103333u);
    EXPECT_EQ(read[8]->m_nServerSteps[1], 0u);
    EXPECT_EQ(read[8]->m_nServerSteps[2], 4294967295u);
    EXPECT_EQ(read[9]->m_nEventId, 218);
    EXPECT_EQ(read[9]->m_nEventValue, 1);
    ClearPlayBackEventList(nodes);

    EXPECT_EQ(Read("", nodes), 1);
    EXPECT_EQ(nodes.Count(), 0);
}

// A file with frame lines keeps its order, as the frames played it: the
// stamps of the messages a load takes in within one frame can go back.
// Each frame line reads whether its frame waited on a module load, and
// what it has of its time's microseconds and the pause timer's distance.
TEST(CaptureReader, AFileWithFrameLinesKeepsItsOrder) {
    Nodes nodes;
    ASSERT_EQ(Read("40 F 1\n60 K 1\n50 K 2\n45 F 0 999\n45 K 3\n70 F 0 3 -2147483648\n80 F 1 0 66666\n", nodes), 1);
    std::string kinds;
    std::vector<int> times, flags, microseconds;
    std::vector<int64_t> pauseOffsets;
    for (CPlayBackEventNode* node : All(nodes)) {
        kinds += node->m_cKind;
        times.push_back(node->m_nTime);
        flags.push_back(node->m_bLoadFrame);
        microseconds.push_back(node->m_bTimeUs ? node->m_nTimeUs : -1);
        pauseOffsets.push_back(node->m_bPauseOffset ? node->m_nPauseOffsetUs : INT64_MAX);
    }
    EXPECT_EQ(kinds, "FKKFKFF");
    EXPECT_EQ(times, (std::vector<int>{40, 60, 50, 45, 45, 70, 80}));
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(microseconds, (std::vector<int>{-1, -1, -1, 999, -1, 3, 0})) << "a frame line without them";
    EXPECT_EQ(pauseOffsets,
              (std::vector<int64_t>{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT32_MIN, 66666}));
    ClearPlayBackEventList(nodes);
}

// Bytes the writers cannot have written refuse the whole file and leave
// the list as it was.
TEST(CaptureReader, RefusesMalformedFiles) {
    const std::string oversized = "1 M 0 0 65537 " + std::string(65537, 'x') + "\n";
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"unknown letter", "5 Q 1\n"},
        {"letter no writer writes", "5 Z 1 2\n"},
        {"playback-only connection", "5 L\n"},
        {"frame longer than the file", "5 M 1 0 10 abc\n"},
        {"frame without its line end", "5 M 1 0 3 abc"},
        {"frame followed by another byte", "5 M 1 0 3 abcX\n"},
        {"negative frame length", "5 M 1 0 -1 \n"},
        {"frame above the net layer's limit", oversized},
        {"time beyond int", "99999999999 K 1\n"},
        {"key beyond 16 bits", "5 K 70000\n"},
        {"negative key", "5 C -1\n"},
        {"seed beyond 32 bits", "5 R 4294967296\n"},
        {"negative seed", "5 R -1\n"},
        {"frame line of another flag", "5 F 2\n"},
        {"negative frame flag", "5 F -1\n"},
        {"frame line without its flag", "5 F\n"},
        {"frame line of a whole millisecond's microseconds", "5 F 0 1000\n"},
        {"frame line with a blank and no microseconds", "5 F 0 \n"},
        {"frame line with a blank and no pause offset", "5 F 0 12 \n"},
        {"pause offset beyond 32 bits", "5 F 0 12 2147483648\n"},
        {"pause offset below 32 bits", "5 F 0 12 -2147483649\n"},
        {"server step beyond 32 bits", "5 S 4294967296 0 0\n"},
        {"negative server step", "5 S 1 -1 0\n"},
        {"server steps missing the pause timer's", "5 S 1 2\n"},
        {"not-a-number float", "5 V nan 1.0 2.0\n"},
        {"infinite float", "5 V inf 1.0 2.0\n"},
        {"exponent float", "5 V 1e5 1.0 2.0\n"},
        {"float of too many digits", "5 V " + std::string(60, '9') + " 1.0 2.0\n"},
        {"hex id of nine digits", "5 Y 123456789 1.0 2.0 3.0\n"},
        {"missing field", "5 I 218\n"},
        {"missing last line end", "5 K 1"},
        {"two blanks", "5  K 1\n"},
        {"empty line", "\n"},
        {"good line then garbage", "5 K 1\ngarbage"},
    };
    for (const auto& row : rows) {
        Nodes nodes;
        auto* kept = new CPlayBackEventNode();
        nodes.AddTail(kept);
        EXPECT_EQ(Read(row.bytes, nodes), 0) << row.name;
        EXPECT_EQ(nodes.Count(), 1) << row.name;
        ClearPlayBackEventList(nodes);
    }
    Nodes nodes;
    EXPECT_EQ(ReadCaptureEvents(nullptr, 4, nodes), 0);
}

// Playback replays every node older than the world time, in order; a node
// of the current time waits a frame; the frame's flag keeps a flagged
// frame from the handlers; an emptied list ends playback.
TEST_F(EventCaptureTest, ReplaysPastNodesInTimeOrderAndEnds) {
    const std::string frame("P\x05\x00", 3);
    Load(Line("%d %c %d\n", 100, 'C', 97) + Line("%d %c %d\n", 100, 'K', 38) + "90 M 4 0 3 " + frame + "\n" +
         "90 M 4 1 3 " + frame + "\n" + Line("%d %c %x %f %f %f\n", 95, 'Y', 0x80000009u, 1.0, 1.0, 1.0) +
         Line("%d %c %f %f %f\n", 101, 'V', 1.0, 2.0, 3.0) + Line("%d %c %d\n", 150, 'K', 13));
    EXPECT_EQ(m_client->GetCaptureEventPlayBack(), 1);

    Now(100);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(m_message->frames, std::vector<std::string>{"4:" + frame});
    EXPECT_TRUE(gReplayed.empty()) << "nodes of the current time wait";
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 4);

    Now(101);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "K38"}));
    Now(200);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "K38", "K13"}));
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 0);
    EXPECT_EQ(m_client->GetCaptureEventPlayBack(), 1);

    Internal()->m_pWorldTimer->SetFixedSnapshotRate(1, 30);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(m_client->GetCaptureEventPlayBack(), 0);
    EXPECT_EQ(Internal()->m_pWorldTimer->m_bFixedRateOn, 0);
}

// While the world time stands still the input given during the pause,
// stamped with the time the pause began, is reached for one recorded time
// per frame, however far ahead it is (a replay whose pause came some frames
// before the recorded one does not stall).
TEST_F(EventCaptureTest, PausedWorldTimeReachesForTheInputOfThePause) {
    Load(Line("%d %c %d\n", 130, 'C', 97) + Line("%d %c %d\n", 130, 'K', 38) + Line("%d %c %d\n", 250, 'K', 13) +
         Line("%d %c %d\n", 400, 'K', 27));
    Now(100);
    Internal()->m_pWorldTimer->m_bPaused = 1;
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "K38"}));
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "K38", "K13"})) << "250 is five frames ahead";
    Internal()->m_pWorldTimer->m_bPaused = 0;
    Now(350);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 1) << "running time replays only what has passed";
    ClearPlayBackEventList(Internal()->m_lPlayBackEvents);
}

// Every frame of a pause is stamped with the time the pause began; each
// recorded frame ends with the player's position. A paused frame replays
// one recorded frame, as does a running one a frame behind; two frames
// behind, the running world time catches up.
TEST_F(EventCaptureTest, APausedFrameReplaysOneRecordedFrame) {
    const std::string x = Line("%d %c %f %f %f\n", 100, 'X', 0.0, 0.0, 0.0);
    Load(Line("%d %c %d\n", 100, 'C', 97) + x + Line("%d %c %d\n", 100, 'C', 98) + x +
         Line("%d %c %d\n", 100, 'C', 99) + x + Line("%d %c %d\n", 133, 'C', 100) +
         Line("%d %c %f %f %f\n", 133, 'X', 0.0, 0.0, 0.0) + Line("%d %c %d\n", 166, 'C', 101) +
         Line("%d %c %f %f %f\n", 166, 'X', 0.0, 0.0, 0.0) + Line("%d %c %d\n", 200, 'C', 102));
    Now(133);
    Internal()->m_pWorldTimer->m_bPaused = 1;
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, std::vector<std::string>{"C97"});
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "C98"}));
    Internal()->m_pWorldTimer->m_bPaused = 0;
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "C98", "C99"})) << "one frame behind";
    Now(233);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, (std::vector<std::string>{"C97", "C98", "C99", "C100", "C101"})) << "two frames behind";
    ClearPlayBackEventList(Internal()->m_lPlayBackEvents);
}

// The camera update's turn is held key state, which no input line records:
// its "T" line, written after the frame's "X" line, still belongs to that
// frame, and the camera update of the frame that replays it takes the turn
// in place of live input, once. Capture during playback records it again
// as it was.
TEST_F(EventCaptureTest, ARecordedCameraTurnTurnsTheCameraInItsFrame) {
    auto module = std::make_unique<CQVCModule>();
    Internal()->m_pModule = module.get();
    const std::string x = Line("%d %c %f %f %f\n", 100, 'X', 0.0, 0.0, 0.0);
    Load(x + Line("%d %c %f %f %f\n", 100, 'T', 0.5, 0.0, 0.0) + Line("%d %c %d\n", 100, 'C', 97) + x);
    Now(133);
    Internal()->m_pWorldTimer->m_bPaused = 1;
    Internal()->PlayBackInputEvents();
    EXPECT_TRUE(gReplayed.empty()) << "the next recorded frame waits";
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    Internal()->UpdateCamera(1.0f / 30.0f);
    EXPECT_EQ(module->m_bCameraMoved, 1) << "the recorded turn turns the camera";
    m_client->StopEventCapture();
    module->m_bCameraMoved = 0;
    Internal()->UpdateCamera(1.0f / 30.0f);
    EXPECT_EQ(module->m_bCameraMoved, 0) << "a frame without a turn line does not turn";
    CQelFile file(CQelString(CClientQelAppInternal::kCaptureFileName), kQelResTypeUnknown, CQelString("rb"));
    ASSERT_TRUE(file.FileOpened());
    std::string written(file.GetSize(), '\0');
    ASSERT_EQ(file.Read(written.data(), 1, static_cast<unsigned>(written.size())), written.size());
    EXPECT_EQ(written, Line("%d %c %f %f %f\n", 133, 'T', 0.5, 0.0, 0.0));
    Internal()->m_pModule = nullptr;
    ClearPlayBackEventList(Internal()->m_lPlayBackEvents);
}

// The recorded positions replay the walk's steps: where the recorded
// player stood still, the replayed one, a little off the recorded place,
// is neither moved nor turned towards it; a recorded step turns it along
// the step, unless the frame recorded where the player faced: a walk
// pressed against a wall goes back and forth facing the wall.
TEST_F(EventCaptureTest, AStandingRecordedPlayerIsNotTurnedByTheReplay) {
    auto player = std::make_unique<CQVCCreature>();
    player->m_vPosition = Vector(1.0f, 1.05f, 0.0f);
    player->SetOrientation(Vector(1.0f, 0.0f, 0.0f));
    const uint64_t noPlayer = Internal()->m_oidPlayerCreature;
    Internal()->m_oidPlayerCreature = Internal()->m_oidCachedCreature = 0x80000005u;
    Internal()->m_pCachedCreature = player.get();
    auto x = [](int time, double y) { return Line("%d %c %f %f %f\n", time, 'X', 1.0, y, 0.0); };
    Load(x(100, 1.0) + x(133, 1.0) + x(166, 1.5) + x(200, 1.45) + Line("%d %c %f %f %f\n", 200, 'O', 0.0, 2.0, 0.0));
    Now(200);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 3);
    EXPECT_FLOAT_EQ(player->m_vOrientation.x, 1.0f);
    EXPECT_FLOAT_EQ(player->m_vOrientation.y, 0.0f);
    Now(233);
    Internal()->PlayBackInputEvents();
    EXPECT_NEAR(player->m_vOrientation.x, 0.0f, 1e-5f);
    EXPECT_NEAR(player->m_vOrientation.y, 1.0f, 1e-5f);
    Now(266);
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 0) << "the facing line belongs to its frame";
    EXPECT_NEAR(player->m_vOrientation.y, 1.0f, 1e-5f) << "the step back faces as recorded";
    Internal()->m_pCachedCreature = nullptr;
    Internal()->m_oidPlayerCreature = Internal()->m_oidCachedCreature = noPlayer;
}

// The game's random draws are not recorded: each captured frame starts its
// draws from a seed of its own, written down, and the frame that replays
// it draws the same numbers from both generators, whatever was drawn
// before.
TEST_F(EventCaptureTest, AReplayedFrameDrawsTheRecordedRandomNumbers) {
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    std::vector<int> recorded;
    for (int frame = 0; frame < 2; ++frame) {
        Now(100 + 33 * frame);
        Internal()->CaptureRandomSeed();
        recorded.push_back(rand_wincompatible());
        recorded.push_back(std::rand());
    }
    m_client->StopEventCapture();
    AllowPlayBack("1");
    ASSERT_EQ(m_client->StartEventPlayBack(), 1);
    std::vector<int> replayed;
    for (int frame = 0; frame < 2; ++frame) {
        // Draws the replay makes elsewhere change nothing.
        for (int i = 0; i < 3 + frame; ++i) {
            rand_wincompatible();
            std::rand();
        }
        Internal()->m_pWorldTimer->SetSnapshotTime();
        Internal()->PlayBackInputEvents();
        replayed.push_back(rand_wincompatible());
        replayed.push_back(std::rand());
    }
    EXPECT_EQ(replayed, recorded);
    ClearPlayBackEventList(Internal()->m_lPlayBackEvents);
}

// A random choice the player sees (the card game's deal) starts from a seed
// of its own: capture writes it as a "D" line, and playback gives the
// recorded seeds back in order, one per choice, apart from the frames'
// nodes, wherever the choices come. A recording without them (an older
// one), or one whose seeds are used up, leaves the generators as they are;
// so does a choice without capture or playback.
TEST_F(EventCaptureTest, EachRandomChoiceTakesTheNextRecordedSeed) {
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    std::vector<int> recorded;
    for (int choice = 0; choice < 2; ++choice) {
        Now(100 + 33 * choice);
        Internal()->CaptureRandomSeed();
        Internal()->SeedRecordedChoice();
        recorded.push_back(rand_wincompatible());
        recorded.push_back(std::rand());
    }
    m_client->StopEventCapture();
    Nodes written;
    ASSERT_EQ(ReadCaptureEventFile(CQelString(CClientQelAppInternal::kCaptureFileName), written), 1);
    std::string kinds;
    for (CPlayBackEventNode* node : All(written))
        kinds += node->m_cKind;
    EXPECT_EQ(kinds, "RDRD");
    ClearPlayBackEventList(written);

    AllowPlayBack("1");
    ASSERT_EQ(m_client->StartEventPlayBack(), 1);
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 2) << "the frames' seeds";
    ASSERT_EQ(Internal()->m_lPlayBackChoiceSeeds.Count(), 2);
    std::vector<int> replayed;
    for (int choice = 0; choice < 2; ++choice) {
        // Draws before the choice, and a frame's seed other than the
        // recorded one, change nothing.
        srand_wincompatible(static_cast<unsigned>(1000 + choice));
        for (int i = 0; i < 3 + choice; ++i)
            rand_wincompatible();
        Internal()->SeedRecordedChoice();
        replayed.push_back(rand_wincompatible());
        replayed.push_back(std::rand());
    }
    EXPECT_EQ(replayed, recorded);
    ClearPlayBackEventList(Internal()->m_lPlayBackEvents);

    const struct {
        const char* name;
        int playBack;
    } untouched[] = {{"playback without seeds left", 1}, {"neither capture nor playback", 0}};
    for (const auto& row : untouched) {
        Internal()->m_bCaptureEventPlayBack = row.playBack;
        srand_wincompatible(55);
        rand_wincompatible();
        const int next = rand_wincompatible();
        srand_wincompatible(55);
        rand_wincompatible();
        Internal()->SeedRecordedChoice();
        EXPECT_EQ(rand_wincompatible(), next) << row.name;
    }
    Internal()->m_bCaptureEventPlayBack = 0;
}

// The frame's received frames step, which runs while a load holds the
// input step back, replays the recorded frames at the head of the list
// whose time has come, and stops at the first node of another kind.
TEST_F(EventCaptureTest, TheReceivedFramesStepReplaysTheRecordedFrames) {
    const std::string frame("P\x05\x00", 3);
    auto m = [&frame](int time) { return std::to_string(time) + " M 4 0 3 " + frame + "\n"; };
    Load(m(90) + m(95) + Line("%d %c %d\n", 96, 'C', 97) + m(97) + m(120));
    Now(100);
    Internal()->DrainReceivedFrames(1);
    EXPECT_EQ(m_message->frames.size(), 2u);
    EXPECT_TRUE(gReplayed.empty());
    Internal()->PlayBackInputEvents();
    Internal()->DrainReceivedFrames(1);
    EXPECT_EQ(m_message->frames.size(), 3u);
    EXPECT_EQ(gReplayed, std::vector<std::string>{"C97"});
    Internal()->DrainReceivedFrames(0);
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 1) << "only playback replays them";
    ClearPlayBackEventList(Internal()->m_lPlayBackEvents);
}

// Playback starts only behind the developer switch, from the capture file.
TEST_F(EventCaptureTest, PlayBackNeedsTheDeveloperSwitch) {
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    m_client->GetCaptureEventFile()->Write(CQelString("5000 K 65\n5040 C 97\n"));
    m_client->StopEventCapture();

    EXPECT_EQ(m_client->StartEventPlayBack(), 0);
    for (const char* value : {"0", "2", ""}) {
        AllowPlayBack(value);
        EXPECT_EQ(m_client->StartEventPlayBack(), 0) << value;
    }
    EXPECT_EQ(m_client->GetCaptureEventPlayBack(), 0);
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 0);

    AllowPlayBack("1");
    ASSERT_EQ(m_client->StartEventPlayBack(), 1);
    EXPECT_EQ(m_client->GetCaptureEventPlayBack(), 1);
    EXPECT_EQ(Internal()->m_pWorldTimer->m_bFixedRateOn, 1);
    EXPECT_EQ(Internal()->m_pWorldTimer->GetSnapshotTime(), 0u);
    // The times count from the first node: it replays in the first frame
    // after the start, the second 40 ms later.
    const std::vector<CPlayBackEventNode*> nodes = All(Internal()->m_lPlayBackEvents);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->m_nTime, 0);
    EXPECT_EQ(nodes[1]->m_nTime, 40);
    Internal()->PlayBackInputEvents();
    EXPECT_TRUE(gReplayed.empty());
    Internal()->m_pWorldTimer->SetSnapshotTime();
    Internal()->PlayBackInputEvents();
    EXPECT_EQ(gReplayed, std::vector<std::string>{"K65"});

    // A refused file changes nothing.
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    m_client->GetCaptureEventFile()->Write(CQelString("5 Q 65\n"));
    m_client->StopEventCapture();
    EXPECT_EQ(m_client->StartEventPlayBack(), 0);
    EXPECT_EQ(Internal()->m_lPlayBackEvents.Count(), 1);
    EXPECT_EQ(m_client->GetCaptureEventPlayBack(), 1);
}

// The client's frame hands its input step to playback: the recorded key
// replays in place of live input, and the frame after the last node ends
// playback.
TEST(EventCaptureFrame, TheInputStepReplaysWhilePlaybackRuns) {
    clientframetest::ClientFrameWorld world;
    gReplayed.clear();
    g_cClientShellServices.HandleWMKeyDownMessage = [](unsigned key) {
        gReplayed.push_back(Replayed('K', key));
        return 0;
    };
    ASSERT_EQ(Read("1 K 65\n", world.App()->m_lPlayBackEvents), 1);
    world.App()->m_bCaptureEventPlayBack = 1;
    EXPECT_EQ(world.Frame(0.05), 0);
    EXPECT_EQ(gReplayed, std::vector<std::string>{"K65"});
    EXPECT_EQ(world.m_cClient.GetCaptureEventPlayBack(), 1);
    EXPECT_EQ(world.Frame(0.05), 0);
    EXPECT_EQ(world.m_cClient.GetCaptureEventPlayBack(), 0);
}

// A recorded frame may come long after the one before it: a slow frame,
// or the first after a pause, whose snapshot took in the time paused. The
// replay's world time follows by whole frames, so the recorded frame after
// is replayed by the next frame, not after frames of waiting the recording
// never had; a slow frame keeps its length, and a pause's end still leaves
// no time difference, as the recording's did.
TEST(EventCaptureFrame, TheReplayFollowsTheRecordedFrameTimes) {
    struct Case {
        const char* name;
        bool paused;
        uint64_t difference;  // the world timer's, microseconds
    };
    const uint64_t kFrameUs = 33333;
    for (const Case& c : {Case{"a slow frame", false, 1000000}, Case{"a pause", true, 0}}) {
        SCOPED_TRACE(c.name);
        clientframetest::ClientFrameWorld world;
        gReplayed.clear();
        g_cClientShellServices.HandleWMKeyDownMessage = [](unsigned key) {
            gReplayed.push_back(Replayed('K', key));
            return 0;
        };
        CClientQelAppInternal* app = world.App();
        ASSERT_EQ(Read("0 K 65\n33 K 66\n1033 K 67\n1066 K 68\n", app->m_lPlayBackEvents), 1);
        app->m_bCaptureEventPlayBack = 1;
        app->m_pWorldTimer->SetFixedSnapshotRate(1, 30);
        EXPECT_EQ(world.Frame(0.05), 0);
        EXPECT_EQ(world.Frame(0.05), 0);
        ASSERT_EQ(gReplayed, (std::vector<std::string>{"K65", "K66"}));
        if (c.paused) {
            app->SetPauseState(1, 1, nullptr);
            app->SetPauseState(1, 0, nullptr);
        }
        const uint64_t before = app->m_pWorldTimer->GetSnapshotTime();
        if (!c.paused) {
            EXPECT_EQ(world.Frame(0.05), 0);
        }
        EXPECT_EQ((app->m_pWorldTimer->GetSnapshotTime() - before) % kFrameUs, 0u) << "whole frames";
        EXPECT_NEAR(static_cast<double>(app->m_pWorldTimer->GetSnapshotTimeDifference()),
                    static_cast<double>(c.difference), kFrameUs);
        if (c.paused) {
            EXPECT_EQ(world.Frame(0.05), 0);
        }
        EXPECT_EQ(gReplayed, (std::vector<std::string>{"K65", "K66", "K67"})) << "the next frame replays it";
        EXPECT_EQ(world.Frame(0.05), 0);
        EXPECT_EQ(gReplayed, (std::vector<std::string>{"K65", "K66", "K67", "K68"})) << "and one frame after";
        ClearPlayBackEventList(app->m_lPlayBackEvents);
        g_cClientShellServices = CClientShellServices{};
    }
}

// The client's frame with the keys playback hands over, frame by frame.
class FramedPlayBack {
public:
    explicit FramedPlayBack(const std::string& capture) {
        gReplayed.clear();
        g_cClientShellServices.HandleWMKeyDownMessage = [](unsigned key) {
            gReplayed.push_back(Replayed('K', key));
            return 0;
        };
        CClientQelAppInternal* app = m_world.App();
        m_read = Read(capture, app->m_lPlayBackEvents);
        app->m_bCaptureEventPlayBack = 1;
        app->m_bPlayBackFramed = 1;
        app->m_pWorldTimer->SetFixedSnapshotRate(1, 30);
    }
    ~FramedPlayBack() { ClearPlayBackEventList(m_world.App()->m_lPlayBackEvents); }
    // One frame, waiting on a module load or not; the keys it replayed.
    std::string Frame(bool loading) {
        m_world.m_cStats.m_bActive = loading ? 1 : 0;
        m_world.m_cStats.m_nKind = CQVReentrantServerStats::KIND_MODULE_LOAD;
        gReplayed.clear();
        m_world.Frame(0.05);
        std::string keys;
        for (const std::string& key : gReplayed)
            keys += (keys.empty() ? "" : " ") + key;
        return keys;
    }

    clientframetest::ClientFrameWorld m_world;
    int m_read = 0;
};

// A capture with frame lines replays one recorded frame per frame, never
// two and never a part, whatever the stamps say: two frames stamped alike
// (a pause, the frames of a load) stay two, and a frame whose lines were
// stamped at several times stays one. The world time still follows a
// recorded frame that came later.
TEST(EventCaptureFrame, AFramedCaptureReplaysOneRecordedFramePerFrame) {
    FramedPlayBack playBack("0 F 0\n0 K 1\n0 F 0\n0 K 2\n40 K 3\n20 F 0\n20 K 4\n1000 F 0\n1000 K 5\n");
    ASSERT_EQ(playBack.m_read, 1);
    CClientQelAppInternal* app = playBack.m_world.App();
    EXPECT_EQ(playBack.Frame(false), "K1");
    EXPECT_EQ(playBack.Frame(false), "K2 K3");
    EXPECT_EQ(playBack.Frame(false), "K4");
    EXPECT_EQ(playBack.Frame(false), "K5");
    EXPECT_GT(app->m_pWorldTimer->GetSnapshotTime(), 1000000u) << "the time of the recorded frame";
    EXPECT_EQ(app->m_bCaptureEventPlayBack, 1);
    EXPECT_EQ(playBack.Frame(false), "");
    EXPECT_EQ(app->m_bCaptureEventPlayBack, 0) << "the frame after the last ends playback";
}

// The recorded frames' steps are not all one frame long, and the game's
// countdowns (the auto-pause's) run down by them: a replay that took whole
// frames of its own instead ran ahead of the recording by up to a frame and
// ended a countdown a frame early. A frame line with its time to the
// microsecond gives the replayed frame the recorded step.
TEST(EventCaptureFrame, AFrameLineToTheMicrosecondGivesTheRecordedStep) {
    FramedPlayBack playBack("0 F 0 0\n0 K 1\n43 F 0 250\n43 K 2\n76 F 0 600\n76 K 3\n1076 F 0 0\n1076 K 4\n");
    ASSERT_EQ(playBack.m_read, 1);
    CWorldTimer* timer = playBack.m_world.App()->m_pWorldTimer;
    EXPECT_EQ(playBack.Frame(false), "K1");
    const struct {
        const char* keys;
        uint64_t step;
    } frames[] = {{"K2", 43250}, {"K3", 33350}, {"K4", 999400}};
    for (const auto& frame : frames) {
        EXPECT_EQ(playBack.Frame(false), frame.keys);
        EXPECT_EQ(timer->GetSnapshotTimeDifference(), frame.step) << frame.keys;
    }
}

// The GUI's time (fades, conversation waits) runs on the pause timer, which
// follows the clock, and in a replay after a resynchronisation the world
// timer's fixed rate: a replayed fade-in ended a frame before the recorded
// one, and the enemy sighting it held back, which pauses the game, came a
// frame early. A frame line with the pause timer's distance from the world
// timer puts the replay's pause timer where the recorded one stood, and
// the frame's step is never negative.
TEST(EventCaptureFrame, AFrameLineWithThePauseTimersDistancePutsItThere) {
    FramedPlayBack playBack("0 F 0 0 0\n0 K 1\n43 F 0 250 -20000\n43 K 2\n76 F 0 600 5000000\n76 K 3\n"
                            "110 F 0 0\n110 K 4\n");
    ASSERT_EQ(playBack.m_read, 1);
    CWorldTimer* world = playBack.m_world.App()->m_pWorldTimer;
    CWorldTimer* pause = playBack.m_world.App()->m_pPauseTimer;
    ASSERT_NE(pause, nullptr);
    const struct {
        const char* keys;
        int64_t offset;
    } frames[] = {{"K1", 0}, {"K2", -20000}, {"K3", 5000000}};
    for (const auto& frame : frames) {
        EXPECT_EQ(playBack.Frame(false), frame.keys);
        EXPECT_EQ(static_cast<int64_t>(pause->GetSnapshotTime()) - static_cast<int64_t>(world->GetSnapshotTime()),
                  frame.offset)
            << frame.keys;
        EXPECT_LE(pause->m_nPrevSnapshotTime, pause->GetSnapshotTime()) << frame.keys;
    }
    // A frame line without it leaves the pause timer to its own step.
    const uint64_t before = pause->GetSnapshotTime();
    EXPECT_EQ(playBack.Frame(false), "K4");
    EXPECT_GE(pause->GetSnapshotTime(), before);
}

// The replay's module load takes as many frames as the background load
// gives it, not as many as the recorded one took. The recorded frames after
// the load wait until the replay's load has ended, and a replay whose load
// ends first takes the rest of the recorded load at once: either way the
// first frame after the load replays the recorded first frame after it
// (its seed, its input), and so on.
TEST(EventCaptureFrame, TheRecordedFramesAfterALoadReplayAfterTheLiveLoad) {
    // A frame before the load, two frames of the load and two after it.
    const std::string capture = "0 F 0\n0 K 1\n33 F 1\n33 K 2\n66 F 1\n66 K 3\n100 F 0\n100 K 4\n133 F 0\n133 K 5\n";
    for (int loadFrames : {1, 2, 4}) {
        SCOPED_TRACE(loadFrames);
        FramedPlayBack playBack(capture);
        ASSERT_EQ(playBack.m_read, 1);
        EXPECT_EQ(playBack.Frame(false), "K1");
        std::string duringLoad;
        for (int i = 0; i < loadFrames; ++i)
            duringLoad += playBack.Frame(true);
        const std::string firstAfter = playBack.Frame(false);
        EXPECT_EQ(firstAfter.substr(firstAfter.size() - 2), "K4") << firstAfter;
        EXPECT_EQ(playBack.Frame(false), "K5");
        EXPECT_EQ(duringLoad.find("K4"), std::string::npos) << duringLoad;
    }
}

// The server's timers as its frame takes them: each one on a clock of its
// own rate, so that a replayed step shows against the step read.
struct ServerClock {
    ServerClock() {
        const int rates[3] = {10, 20, 40};
        for (int i = 0; i < 3; ++i) {
            m_aTimers[i].SetFixedSnapshotRate(1, rates[i]);
            timers.m_pTimers[i] = &m_aTimers[i];
        }
    }
    // A server frame: the world timer's snapshot and a pause's end
    // (another), the time-stop and pause timers' snapshots. The steps each
    // timer took.
    std::vector<uint64_t> Frame(CClientQelAppInternal* app) {
        uint64_t before[3];
        for (int i = 0; i < 3; ++i)
            before[i] = m_aTimers[i].GetSnapshotTime();
        app->StartServerFrame(timers);
        for (int i : {0, 0, 1, 2})
            m_aTimers[i].SetSnapshotTime();
        app->EndServerFrame(timers);
        std::vector<uint64_t> steps;
        for (int i = 0; i < 3; ++i)
            steps.push_back(m_aTimers[i].GetSnapshotTime() - before[i]);
        return steps;
    }

    CWorldTimer m_aTimers[3];
    CClientQelAppInternal::ServerTimers timers;
};

// The server's timers read the program's clock, which a replay reads at
// other moments than the recording did: its AI and combat then run on other
// steps. With capture on, each server frame writes the steps its timers
// took.
TEST_F(EventCaptureTest, EachServerFrameWritesTheStepsItsTimersTook) {
    ServerClock recorded;
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    EXPECT_EQ(recorded.Frame(Internal()), (std::vector<uint64_t>{200000, 50000, 25000}));
    Internal()->EndServerFrame(CClientQelAppInternal::ServerTimers{});  // a server gone writes nothing
    m_client->StopEventCapture();
    Nodes written;
    ASSERT_EQ(ReadCaptureEventFile(CQelString(CClientQelAppInternal::kCaptureFileName), written), 1);
    ASSERT_EQ(written.Count(), 1);
    const CPlayBackEventNode* line = All(written)[0];
    EXPECT_EQ(line->m_cKind, 'S');
    EXPECT_EQ(std::vector<uint32_t>(line->m_nServerSteps, line->m_nServerSteps + 3),
              (std::vector<uint32_t>{200000, 50000, 25000}));
    ClearPlayBackEventList(written);
}

// A captured session and its replay run the server's AI pass without its
// wall-clock limits, so that the replay updates the objects the recording
// did in each frame; other frames keep the limits.
TEST_F(EventCaptureTest, CaptureAndPlaybackTakeTheAIPassOffTheClock) {
    const CClientQelAppInternal::ServerTimers none{};
    Internal()->StartServerFrame(none);
    EXPECT_EQ(CServerAIMaster::TimeBudgets(), 1) << "neither";
    ASSERT_EQ(m_client->StartEventCapture(), 1);
    Internal()->StartServerFrame(none);
    EXPECT_EQ(CServerAIMaster::TimeBudgets(), 0) << "capture";
    m_client->StopEventCapture();
    Internal()->StartServerFrame(none);
    EXPECT_EQ(CServerAIMaster::TimeBudgets(), 1) << "capture stopped";
    Internal()->m_bCaptureEventPlayBack = 1;
    Internal()->StartServerFrame(none);
    EXPECT_EQ(CServerAIMaster::TimeBudgets(), 0) << "playback";
    Internal()->m_bCaptureEventPlayBack = 0;
    Internal()->StartServerFrame(none);
    EXPECT_EQ(CServerAIMaster::TimeBudgets(), 1) << "playback ended";
}

// In a replay the server's frame takes the recorded frame's steps whatever
// the clock says: also the steps of a recorded frame that waited on a load,
// whose nodes the replay leaves for the frame after. A frame without the
// line, and the frames after playback, run on the clock.
TEST(EventCaptureFrame, TheServersFramesTakeTheRecordedSteps) {
    FramedPlayBack playBack("0 F 0\n0 K 1\n0 S 103333 7 66666\n33 F 1\n33 K 2\n33 S 83333 0 1\n"
                            "66 F 0\n66 K 3\n100 F 0\n100 K 4\n");
    ASSERT_EQ(playBack.m_read, 1);
    CClientQelAppInternal* app = playBack.m_world.App();
    ServerClock replayed;
    EXPECT_EQ(playBack.Frame(false), "K1");
    EXPECT_EQ(replayed.Frame(app), (std::vector<uint64_t>{103333, 7, 66666}));
    EXPECT_EQ(playBack.Frame(true), "");
    EXPECT_EQ(replayed.Frame(app), (std::vector<uint64_t>{83333, 0, 1})) << "the load frame's steps";
    EXPECT_EQ(playBack.Frame(false), "K2 K3");
    EXPECT_EQ(replayed.Frame(app), (std::vector<uint64_t>{200000, 50000, 25000})) << "no line: the clock";
    EXPECT_EQ(playBack.Frame(false), "K4");
    EXPECT_EQ(playBack.Frame(false), "");
    EXPECT_EQ(app->m_bCaptureEventPlayBack, 0);
    EXPECT_EQ(replayed.Frame(app), (std::vector<uint64_t>{200000, 50000, 25000}));
}

// With capture on, each frame writes its frame line where it either waits
// on a module load ("F 1") or runs on ("F 0"), and playback of such a file
// replays it frame by frame.
TEST(EventCaptureFrame, CaptureWritesEachFramesLine) {
    qeltest::IsolatedEnvironment env;
    ASSERT_TRUE(env.Root().WriteFile("logs/.keep", ""));
    auto base = std::make_unique<CQelBase>();
    g_pQelBase = base.get();
    base->m_pcAliasList->Add(CQelString("LOGS"), CQelString(env.Root().Join("logs").c_str()));
    {
        clientframetest::ClientFrameWorld world;
        CClientQelAppInternal* app = world.App();
        ASSERT_EQ(app->StartEventCapture(), 1);
        std::string frames;
        for (int loading : {0, 1, 1, 0}) {
            world.m_cStats.m_bActive = loading;
            world.m_cStats.m_nKind = CQVReentrantServerStats::KIND_MODULE_LOAD;
            world.Frame(0.05);
        }
        app->StopEventCapture();
        Nodes nodes;
        ASSERT_EQ(ReadCaptureEventFile(CQelString(CClientQelAppInternal::kCaptureFileName), nodes), 1);
        for (CPlayBackEventNode* node : All(nodes))
            if (node->m_cKind == 'F')
                frames += std::to_string(node->m_bLoadFrame) + (node->m_bTimeUs ? "u" : "") +
                          (node->m_bPauseOffset ? "p" : "");
        ClearPlayBackEventList(nodes);
        EXPECT_EQ(frames, "0up1up1up0up") << "each with its time's microseconds and the pause timer's distance";
        base->m_pcIni->WriteIniEntry(CQelString("1"), CClientOptions::kSettingsFile, "Game Options",
                                     "EnableEventPlayBack");
        ASSERT_EQ(app->StartEventPlayBack(), 1);
        EXPECT_EQ(app->m_bPlayBackFramed, 1);
        ClearPlayBackEventList(app->m_lPlayBackEvents);
    }
    base.reset();
    g_pQelBase = nullptr;
}

}  // namespace
