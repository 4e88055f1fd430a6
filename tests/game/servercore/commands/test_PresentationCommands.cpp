/*
 * Runs presentation commands such as music, movies, fades, messages and map pins, and checks what
 * they ask of the client or send to a player. Client calls and server messages are replaced by
 * recorders that append one line of text each to g_calls, so a test compares the whole sequence,
 * its order included. Effects that stay on the server, such as area tracks and queued actions, are
 * read from the objects themselves. SetUp puts the recorders into global and server state and
 * TearDown must take them out again. Within a test the log grows until it is cleared by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVCCMessageData.h"
#include "CQVCommandClientServices.h"
#include "CQVRules.h"
#include "CQVSAmbientSound.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlayer.h"
#include "CQVSWaypoint.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CommandHarness.h"
#include "TwoDAWriter.h"

namespace {

using qeltest::CommandArg;
using qeltest::CommandHarness;
using qeltest::ObjectArg;

const uint32_t kArea = 0x51;
// The log prints ids in decimal, so the creature 0x52 appears as 82 and the waypoint 0x53 as 83 in
// the expected lines.
const uint32_t kCreature = 0x52;
const uint32_t kWaypoint = 0x53;
const uint32_t kPlayerId = 7;

// What the client was asked, in order, as "call(args)".
std::vector<std::string> g_calls;

// The signature is dereferenced at once, so the name must be one the signature table knows. It
// serves the calls that need a caller, which take a number instead of a name.
int Id(const char* name) {
    return qeltest::FindCommandSignature(name)->id;
}

void Log(const std::string& line) {
    g_calls.push_back(line);
}

// The client calls the client application installs, recorded.
CQVCommandClientServices RecordingClient() {
    // The functions capture nothing and write to the global log, so the returned object can be
    // copied into the global services and used after this function ends.
    CQVCommandClientServices s;
    s.SetMusicVolume = [](float v, int save) { Log("volume(" + std::to_string(v) + "," + std::to_string(save) + ")"); };
    // Just the mode is recorded; the second argument is left out of the log, so the tests say
    // nothing about it.
    s.SetSoundMode = [](int mode, int) { Log("mode(" + std::to_string(mode) + ")"); };
    s.ClearInputEvents = [] { Log("clear"); };
    s.PlayMovie = [](const CResRef& movie, int flag) {
        Log(std::string("movie(") + movie.GetResRefStr() + "," + std::to_string(flag) + ")");
        return 0;
    };
    s.AddMovieToMovieQueue = [](const CResRef& movie, int flag) {
        Log(std::string("queue(") + movie.GetResRefStr() + "," + std::to_string(flag) + ")");
    };
    // Of the colour only the x component is logged. The fade test therefore picks colours that
    // differ in x.
    s.StartGlobalFade = [](int in, float delay, float duration, const Vector& c) {
        Log("fade(" + std::to_string(in) + "," + std::to_string(delay) + "," + std::to_string(duration) + "," +
            std::to_string(c.x) + ")");
    };
    s.SetSpeedBlurRatio = [](float ratio) { Log("ratio(" + std::to_string(ratio) + ")"); };
    s.EnableSpeedBlur = [](int on) { Log("blur(" + std::to_string(on) + ")"); };
    s.SetFeedbackInfo = [](uint64_t id, const CQelString& text) {
        Log("feedback(" + std::to_string(id) + "," + text.CStr() + ")");
    };
    s.DisplayMessageBox = [](uint32_t ref, const CResRef& icon) {
        Log("box(" + std::to_string(ref) + "," + icon.GetResRefStr() + ")");
    };
    s.SetTutorialWindowsEnabled = [](int on) { Log("tutorials(" + std::to_string(on) + ")"); };
    s.StartCreditSequence = [](const Vector& c, const CQelString& text) {
        Log("credits(" + std::to_string(c.x) + "," + text.CStr() + ")");
    };
    return s;
}

// The messages the commands send to players, recorded instead of sent.
class RecordingMessage : public CQVSMessage {
public:
    // Integer 9 of the message data is what tells the messages apart in the log: the panel test
    // expects 204, 93 and 94 there. Returning 1 reports the message as sent.
    int SendServerToPlayerCCMessage(uint32_t player, uint8_t minor, CQVCCMessageData* data, void*) override {
        Log("cc(" + std::to_string(player) + "," + std::to_string(minor) + "," +
            std::to_string(data->GetInteger(9)) + ")");
        return 1;
    }
    // The two flags are written next to each other without a comma, so 01 in an expected line
    // means first 0 and second 1.
    int SendServerToPlayerPopUpGUIPanel(uint64_t id, int kind, int first, int second, int32_t value,
                                        const CQelString& text) override {
        Log("popup(" + std::to_string(id) + "," + std::to_string(kind) + "," + std::to_string(first) +
            std::to_string(second) + "," + std::to_string(value) + "," + text.CStr() + ")");
        return 1;
    }
    int SendServerToPlayerMapPinEnabled(CQVSPlayer* player, uint64_t pin, int enabled) override {
        Log("pin(" + std::to_string(player->m_nPlayerID) + "," + std::to_string(pin) + "," +
            std::to_string(enabled) + ")");
        return 1;
    }
    int SendServerToPlayerCamera_SetMode(CQVSPlayer* player, uint8_t mode) override {
        Log("camera(" + std::to_string(player->m_nPlayerID) + "," + std::to_string(mode) + ")");
        return 1;
    }
};

// A server with an area, a creature that player 7 controls and a waypoint
// with a map note; the client and the server's messages are recorded.
class PresentationCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is global and would otherwise still hold the lines of the test before.
        g_calls.clear();
        g_cQVCommandClientServices = RecordingClient();
        CServerQelAppInternal* server = harness.world->Internal();
        // The server's own message object is kept so that TearDown can put it back. The recorder
        // is a member declared after the harness and so is destroyed before it; the server must
        // not point at it by then.
        oldMessage = server->m_pQVSMessage;
        server->m_pQVSMessage = &message;
        area = Add(kArea, new CQVSArea(kArea));
        creature = Add(kCreature, new CQVSCreature(kCreature));
        // Set here so that the action commands accept the creature as caller; one test clears it
        // to see them refuse.
        creature->m_bCommandable = 1;
        waypoint = Add(kWaypoint, new CQVSWaypoint(kWaypoint));
        waypoint->m_bHasMapNote = 1;
        player = new CQVSPlayer(kPlayerId);
        // The player is tied to the creature by id. This link is what lets a message addressed to
        // creature 82 arrive at player 7.
        player->m_oidNWSObject = kCreature;
        server->m_lPlayerList.AddTail(player);
    }
    void TearDown() override {
        CServerQelAppInternal* server = harness.world->Internal();
        // The player is taken out of the server's list before it is deleted, so the list holds no
        // dead pointer. The loop stops right after the removal, because pos no longer names a
        // valid node to step on from.
        for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            if (server->m_lPlayerList.GetAtPos(pos) == player) {
                server->m_lPlayerList.Remove(pos);
                break;
            }
        }
        delete player;
        // An object is deleted only after the array has given it up. The creature is not in this
        // loop, since it goes through DestroyCharacterObject.
        for (uint32_t id : {kArea, kWaypoint}) {
            CGameObject* object = nullptr;
            if (harness.world->ObjectArray()->Delete(id, object) == CGameObjectArray::SUCCESS) {
                delete object;
            }
        }
        CQVSPlayer::DestroyCharacterObject(creature);
        server->m_pQVSMessage = oldMessage;
        // An empty set of services replaces the recorders, so code that runs later no longer
        // writes to the log.
        g_cQVCommandClientServices = CQVCommandClientServices();
    }

    // Registers the object unless the id already resolves, as it does when the object has entered
    // itself on construction. A second entry under the same id is avoided that way.
    template <typename T>
    T* Add(uint32_t id, T* object) {
        if (harness.world->Internal()->GetGameObject(id) == nullptr) {
            harness.world->ObjectArray()->AddObjectAtPos(id, object);
        }
        return object;
    }

    // New actions are expected at the tail of the queue. An empty queue gives null, so the tests
    // check the result before they read it.
    CQVSObjectActionNode* LastAction(CQVSObject* object) {
        CQelLinkedListNode* pos = object->m_lQueuedActions.GetTailPos();
        return pos != nullptr ? object->m_lQueuedActions.GetAtPos(pos) : nullptr;
    }

    CommandHarness harness;
    RecordingMessage message;
    CQVSMessage* oldMessage = nullptr;
    CQVSArea* area = nullptr;
    CQVSCreature* creature = nullptr;
    CQVSWaypoint* waypoint = nullptr;
    CQVSPlayer* player = nullptr;
};

TEST_F(PresentationCommands, MusicAndAmbienceChangeTheAreaAndTracksReadBack) {
    CQVSAmbientSound* sound = area->m_pAmbientSound;
    ASSERT_NE(sound, nullptr);
    // The play command with the area alone pops only the area.
    qeltest::CommandCall call = harness.Call("MusicBackgroundPlay", {ObjectArg{kArea}});
    EXPECT_EQ(call.code, 0);
    // Equal heights show that the one argument was taken off the stack and nothing was left in its
    // place.
    EXPECT_EQ(call.heightAfter, call.heightBefore);
    EXPECT_EQ(sound->m_bMusicPlaying, 1);
    // Each track gets a number of its own, 7, 8, 4 and 5, so a command that wrote to the wrong
    // field would show up when the values are read back.
    harness.CallVoid("MusicBackgroundChangeDay", {ObjectArg{kArea}, 7, 1});
    harness.CallVoid("MusicBackgroundChangeNight", {ObjectArg{kArea}, 8, 0});
    harness.CallVoid("MusicBattleChange", {ObjectArg{kArea}, 4});
    harness.CallVoid("MusicBattlePlay", {ObjectArg{kArea}});
    harness.CallVoid("AmbientSoundChangeDay", {ObjectArg{kArea}, 5});
    harness.CallVoid("AmbientSoundSetNightVolume", {ObjectArg{kArea}, 60});
    EXPECT_EQ(harness.CallInt("GetDayTrack", {ObjectArg{kArea}}), 7);
    EXPECT_EQ(harness.CallInt("GetNightTrack", {ObjectArg{kArea}}), 8);
    EXPECT_EQ(harness.CallInt("GetBattleTrack", {ObjectArg{kArea}}), 4);
    EXPECT_EQ(sound->m_bBattleMusicPlaying, 1);
    EXPECT_EQ(sound->m_nAmbientDayTrack, 5);
    EXPECT_EQ(sound->m_nAmbientNightVolume, 60);
    // Any other object: nothing changes and the tracks read 0.
    harness.CallVoid("MusicBackgroundStop", {ObjectArg{kCreature}});
    EXPECT_EQ(sound->m_bMusicPlaying, 1);
    EXPECT_EQ(harness.CallInt("GetDayTrack", {ObjectArg{kCreature}}), 0);
}

TEST_F(PresentationCommands, MusicVolumeIsClampedAndAFailedPopIsAPushFailure) {
    // 1.7 is cut to 1 and -0.2 to 0, while 0.25 passes unchanged. The six decimals come from
    // std::to_string, and the expected text must keep them.
    const struct {
        float in;
        const char* sent;
    } cases[] = {{1.7f, "volume(1.000000,1)"}, {-0.2f, "volume(0.000000,1)"}, {0.25f, "volume(0.250000,1)"}};
    for (const auto& c : cases) {
        g_calls.clear();
        harness.CallVoid("SetMusicVolume", {c.in});
        EXPECT_EQ(g_calls, std::vector<std::string>{c.sent}) << c.in;
    }
    g_calls.clear();
    // A string lies where the command wants a float, so the pop fails and the client is not
    // called.
    EXPECT_EQ(harness.Call("SetMusicVolume", {std::string("loud")}).code, -2000);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(PresentationCommands, MoviesSwitchTheSoundModeAndStayResourceNames) {
    harness.CallVoid("PlayMovie", {std::string("Intro01"), 0});
    // Input is cleared first, and mode 3 is set before the movie and mode 0 after it. The name
    // arrives in lower case.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"clear", "mode(3)", "movie(intro01,0)", "mode(0)"}));
    g_calls.clear();
    harness.CallVoid("PlayMovie", {std::string("intro01"), 2});
    // With a second argument of 2 the switch to mode 3 is left out and the flag reaches the client
    // as 1, but mode 0 is still set at the end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"clear", "movie(intro01,1)", "mode(0)"}));
    // A name that is no resource name plays nothing.
    for (const char* bad : {"../intro", "movies/intro", "", "a_name_far_too_long"}) {
        g_calls.clear();
        harness.CallVoid("PlayMovie", {std::string(bad), 0});
        harness.CallVoid("QueueMovie", {std::string(bad), 0});
        EXPECT_TRUE(g_calls.empty()) << bad;
    }
    harness.CallVoid("QueueMovie", {std::string("credits"), 1});
    EXPECT_EQ(g_calls, std::vector<std::string>{"queue(credits,1)"});
    EXPECT_EQ(harness.Call("PlayMovie", {std::string("intro01")}).code, -2001);
}

TEST_F(PresentationCommands, FadesBlurAndCreditsReachTheClient) {
    harness.CallVoid("SetFadeOut", {0.5f, 2.0f, 0.0f, 0.0f, 0.0f});
    harness.CallVoid("SetFadeIn", {0.0f, 1.0f, 1.0f, 0.0f, 0.0f});
    // The count of 1 leaves the ratio out, so just the switch is sent. The next call passes a
    // ratio, which must reach the client before the switch does.
    harness.CallVoid("SetSpeedBlurEffect", {1}, 1);
    harness.CallVoid("SetSpeedBlurEffect", {0, 0.75f});
    // The first argument selects the x value handed to the client: 1 gives -1 and 0 gives 0.
    harness.CallVoid("StartCreditSequence", {1, std::string("end")});
    harness.CallVoid("StartCreditSequence", {0, std::string("end")});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fade(0,0.500000,2.000000,0.000000)",
                                                 "fade(1,0.000000,1.000000,1.000000)", "blur(1)",
                                                 "ratio(0.750000)", "blur(0)", "credits(-1.000000,end)",
                                                 "credits(0.000000,end)"}));
}

// These commands act through the caller's action queue instead of calling the client, so the
// checks read the newest node: action 23 for the sound and 22 for the camera.
TEST_F(PresentationCommands, PlaySoundAndCameraFacingQueueActionsOnACommandableCaller) {
    EXPECT_EQ(harness.Call(Id("PlaySound"), {std::string("gui_click")}, -1, kCreature, 1).code, 0);
    CQVSObjectActionNode* node = LastAction(creature);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_nActionId, 23u);
    EXPECT_EQ(harness.Call(Id("SetCameraLocation"), {1.0f}, -1, kCreature, 1).code, 0);
    node = LastAction(creature);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_nActionId, 22u);
    EXPECT_EQ(node->GetInteger(0), 1);
    // The argument is an angle in radians and the node stores degrees: 1 x 180 / pi is about
    // 57.2958.
    EXPECT_NEAR(node->GetFloat(1), 57.295776f, 1e-4f);
    // Without a caller, or with one that takes no commands, nothing is queued.
    const int queued = creature->m_lQueuedActions.Count();
    harness.CallVoid("PlaySound", {std::string("gui_click")});
    creature->m_bCommandable = 0;
    harness.Call(Id("PlaySound"), {std::string("gui_click")}, -1, kCreature, 1);
    harness.Call(Id("SetCameraLocation"), {1.0f}, -1, kCreature, 1);
    EXPECT_EQ(creature->m_lQueuedActions.Count(), queued);
}

TEST_F(PresentationCommands, MessagesAndPanelsGoToTheControllingPlayer) {
    harness.CallVoid("SendMessageToPC", {ObjectArg{kCreature}, std::string("hi")});
    harness.CallVoid("FloatingTextStrRef", {12, ObjectArg{kCreature}, 0});
    harness.CallVoid("FloatingTextString", {std::string("x"), ObjectArg{kCreature}, 0});
    // Broadcast (also when left out) and non-creatures: built and dropped.
    harness.CallVoid("FloatingTextStrRef", {12, ObjectArg{kCreature}});
    harness.CallVoid("FloatingTextString", {std::string("x"), ObjectArg{kWaypoint}, 0});
    // Without further arguments the log shows both flags as 1 and the value as 0. In the next call
    // the flag given as 5 arrives as 1, while 42 is passed on unchanged.
    harness.CallVoid("PopUpGUIPanelOfKind", {ObjectArg{kCreature}, 2});
    harness.CallVoid("PopUpGUIPanelWithText", {ObjectArg{kCreature}, 0, 5, 42, std::string("t")});
    harness.CallVoid("PopUpGUIPanelOfKind", {ObjectArg{0x7F000000}, 0});
    harness.CallVoid("SetCameraMode", {ObjectArg{kCreature}, 3});
    harness.CallVoid("SetCameraMode", {ObjectArg{kWaypoint}, 3});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cc(7,11,204)", "cc(7,11,93)", "cc(7,11,94)",
                                                 "popup(82,2,11,0,)", "popup(82,0,01,42,t)", "camera(7,3)"}));
}

TEST_F(PresentationCommands, SendMessageToPCNeedsExactlyTwoArgumentsAndLeavesTheStackOtherwise) {
    // Two arguments are pushed while the declared count is one too few or one too many. The
    // command must refuse before it pops, so both stay on the stack and have to be cleared before
    // the next round.
    for (int count : {1, 3}) {
        qeltest::CommandCall call = harness.Call("SendMessageToPC", {ObjectArg{kCreature}, std::string("hi")}, count);
        EXPECT_EQ(call.code, -2001) << count;
        EXPECT_EQ(call.heightAfter, call.heightArguments) << count;
        harness.ClearStack();
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(PresentationCommands, MapPinsChangeOnlyWaypointsWithANote) {
    harness.CallVoid("SetMapPinEnabled", {ObjectArg{kWaypoint}, 1});
    EXPECT_EQ(waypoint->m_bMapNoteEnabled, 1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"pin(7,83,1)"});
    g_calls.clear();
    // Without a note the command must neither change the waypoint nor tell the player, so the flag
    // keeps the 1 from the first call although 0 is asked for.
    waypoint->m_bHasMapNote = 0;
    harness.CallVoid("SetMapPinEnabled", {ObjectArg{kWaypoint}, 0});
    EXPECT_EQ(waypoint->m_bMapNoteEnabled, 1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(PresentationCommands, FeedbackTextOfAZeroStringReferenceShowsBadStrRef) {
    qeltest::TwoDATable rows;
    rows.columns = {"StrRef"};
    rows.rowLabels = {"0", "1"};
    rows.cells = {{"0"}, {"4"}};
    const std::string text = qeltest::WriteTwoDAText(rows);
    C2DA table;
    ASSERT_TRUE(table.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
    ASSERT_NE(g_pRules, nullptr);
    // The shared rules point at a local table for the three calls. The old pointer has to return
    // before the table is destroyed, so nothing between the two assignments may leave the test
    // early.
    C2DA* old = g_pRules->m_p2DArrays->m_pFeedBackTextTable;
    g_pRules->m_p2DArrays->m_pFeedBackTextTable = &table;
    // Row 0 holds reference 0 and row 9 does not exist, and both show the same fixed text. Row 1
    // holds 4, which appears as the text <4>.
    harness.CallVoid("DisplayFeedBackText", {ObjectArg{kCreature}, 0});
    harness.CallVoid("DisplayFeedBackText", {ObjectArg{kCreature}, 1});
    harness.CallVoid("DisplayFeedBackText", {ObjectArg{kCreature}, 9});
    g_pRules->m_p2DArrays->m_pFeedBackTextTable = old;
    EXPECT_EQ(g_calls, (std::vector<std::string>{"feedback(82,BAD STRREF)", "feedback(82,<4>)",
                                                 "feedback(82,BAD STRREF)"}));
}

TEST_F(PresentationCommands, MessageBoxTutorialsAndStatusSummary) {
    // Leaving out the icon gives an empty name, a given one arrives in lower case, and the switch
    // value 3 is reduced to 1.
    harness.CallVoid("DisplayMessageBox", {5}, 1);
    harness.CallVoid("DisplayMessageBox", {5, std::string("Icon_Warn")});
    harness.CallVoid("SetTutorialWindowsEnabled", {3});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"box(5,)", "box(5,icon_warn)", "tutorials(1)"}));
    // One argument is declared but none is pushed, so the command fails on its pop.
    EXPECT_EQ(harness.Call("SuppressStatusSummaryEntry", {}, 1).code, -2000);
}

}  // namespace
