// What a player does in the demo area, by SDL input alone, and what it
// brings: the gameplay option that turns mouse look on says so and leaves
// the screens and questions their pointer; the sidestep keys go the way the
// key-mapping screen names them; walking into the corner the area map's
// note names leads to the second module; the guard answers the gate's
// question once, with his experience once; the raider hits back and stands
// a few blows; one key press or click does one thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CClientOptions.h"
#include "COzmCamera.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVGuiInGameOptKeyMappings.h"
#include "CQVGuiKeyMapButton.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "DemoFoes.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"
#include "RoadSecondRoom.h"

namespace playermoves {

using road::RoadPoint;

constexpr int kOptionsAction = 216;
constexpr int kForwardAxis = 280;
constexpr int kTurnAxis = 284;
constexpr const char* kHud = "mipc28x6_p";
constexpr float kDegrees = 57.29578f;

class PlayerMovesDriven : public road::RoadDriven {
protected:
    Vector CameraAt() {
        CQVCModule* module = m_client->GetModule();
        COzmCamera* camera = module != nullptr ? module->Camera() : nullptr;
        return camera != nullptr ? camera->GetPosition() : Vector();
    }
    CQVSCreature* ServerCreature(const char* tag) {
        CGameObject* object = ServerObject(tag);
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    uint32_t Experience() {
        CQVSCreature* player = PlayerCreature();
        return player != nullptr && player->m_pStats != nullptr ? player->m_pStats->m_nExperience : 0u;
    }
    int GameplayFlag(int flag) { return m_client->m_pcInternal->m_cOptions.GetGameplayFlag(flag); }

    // Once the mouse is captured (mouse look), SDL drops the next two
    // motions, the jumps a capture makes where a window system makes them;
    // Xvfb makes none, so two motions of the pointer's are spent on them.
    void SpendTheCapturesMotions() {
        for (int i = 0; i < 2; ++i) {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = WindowId();
            event.motion.x = drawngl::kWidth / 2;
            event.motion.y = drawngl::kHeight / 2;
            event.common.timestamp = SDL_GetTicks();
            if (SDL_PushEvent(&event) == 1)
                break;
        }
        Frames(1);
    }
    void ClickWithMouseLook(const std::string& layout, const std::string& tag) {
        SpendTheCapturesMotions();
        ClickOn(layout, tag);
    }

    // The in-game options by their key, then their gameplay page.
    void OpenTheGameplayOptions() {
        PressAction(kOptionsAction);
        ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
        DismissHelp();
        ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_GAMEPLAY"));
        ASSERT_TRUE(WaitFor("optgameplay_p")) << Dump();
    }
    void CloseTheGameplayOptions() {
        ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_BACK"));
        ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_EXIT"));
        ASSERT_TRUE(WaitFor(kHud)) << Dump();
        Frames(5);
    }

    // The view's heading on the ground: the way the camera looks.
    Vector ViewHeading() {
        CQVCModule* module = m_client->GetModule();
        COzmCamera* camera = module != nullptr ? module->Camera() : nullptr;
        if (camera == nullptr)
            return Vector();
        Vector back = camera->GetOrientation() * Vector(0.0f, 0.0f, 1.0f);
        const float length = std::hypot(back.x, back.y);
        return length > 0.0f ? Vector(-back.x / length, -back.y / length, 0.0f) : Vector();
    }
    // The way the player faces once the key of the action's half has been
    // held a second: degrees from the view's heading, to the left positive
    // (the player turns toward the way the keys send him as he walks).
    float FacingFromTheView(const std::string& rowKey) {
        int action = 0;
        char half[2] = {};
        if (std::sscanf(rowKey.c_str(), "Action%d%1s", &action, half) != 2)
            return 0.0f;
        const SDL_Scancode key = KeyOf(action, half);
        CQVCCreature* player = m_client->GetPlayerCreature();
        if (key == SDL_SCANCODE_UNKNOWN || player == nullptr)
            return 0.0f;
        Key(SDL_KEYDOWN, key);
        Frames(30);
        const Vector view = ViewHeading();
        const Vector facing = player->m_vOrientation;
        Key(SDL_KEYUP, key);
        Frames(10);
        float angle = (std::atan2(facing.y, facing.x) - std::atan2(view.y, view.x)) * kDegrees;
        while (angle > 180.0f)
            angle -= 360.0f;
        while (angle < -180.0f)
            angle += 360.0f;
        return angle;
    }

    // Walks the player to the point by the turn and forward keys; true once
    // within the distance of it or in another area.
    bool WalkTo(float x, float y, const std::string& area, float within = 0.2f) {
        for (int step = 0; step < 300; ++step) {
            const PlayerPlace p = Player();
            if (p.area != area)
                return true;
            const float dx = x - p.x, dy = y - p.y;
            if (std::hypot(dx, dy) < within)
                return true;
            const Vector c = CameraAt();
            const float fx = p.x - c.x, fy = p.y - c.y;
            const float angle = std::atan2(fx * dy - fy * dx, fx * dx + fy * dy) * kDegrees;
            if (std::fabs(angle) > 12.0f)
                HoldAction(kTurnAxis, angle > 0 ? "A" : "B", 1);
            else
                HoldAction(kForwardAxis, "A", std::hypot(dx, dy) > 1.0f ? 4 : 1);
        }
        return false;
    }

    // The door's open state from its object line; -1 without the line.
    int DoorOpenState(const std::string& tag) {
        const std::string line = DumpLine("object " + tag + " ");
        const size_t open = line.find(" open ");
        int state = -1;
        if (open != std::string::npos)
            std::sscanf(line.c_str() + open, " open %d", &state);
        return state;
    }

    // The player talks to the guard again (a click on him, a second to
    // talk); he calls out a line of the text.
    void TalkToTheGuardAgain(const std::string& text) {
        GoOnIfPaused();
        ASSERT_NO_FATAL_FAILURE(road::TargetAndUse(*this, "demo_guard", AtRest("demo_guard")));
        ASSERT_TRUE(
            FramesUntil([&] { return Dump().find(text) != std::string::npos; }, 300, road::kRoadPauseAction))
            << Dump();
    }
};

// The gameplay option of the settings' "Mouse Look" is named for what it
// does, sets that setting alone, and with mouse look on the in-game options,
// their gameplay page and the quit question still take the pointer's
// clicks; the right button held frees the pointer over the HUD.
TEST_F(PlayerMovesDriven, TheMouseLookOptionSaysWhatItDoesAndLeavesTheScreensThePointer) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(OpenTheGameplayOptions());
    EXPECT_EQ(ControlText("optgameplay_p", "CB_INVERTCAM"), "Mouse look") << Dump();
    const int reversed = GameplayFlag(CClientOptions::GAMEPLAY_REVERSE_INGAME_Y);
    ASSERT_EQ(GameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK), 0);
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "CB_INVERTCAM"));
    Frames(2);
    EXPECT_EQ(GameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK), 1);
    EXPECT_EQ(GameplayFlag(CClientOptions::GAMEPLAY_REVERSE_INGAME_Y), reversed);
    ASSERT_NO_FATAL_FAILURE(ClickWithMouseLook("optgameplay_p", "BTN_BACK"));
    ASSERT_NO_FATAL_FAILURE(ClickWithMouseLook("optionsingame_p", "BTN_EXIT"));
    ASSERT_TRUE(WaitFor(kHud)) << Dump();
    Frames(5);

    // In play with mouse look on: the options by their key take clicks.
    ASSERT_NO_FATAL_FAILURE(OpenTheGameplayOptions());
    ASSERT_NO_FATAL_FAILURE(ClickWithMouseLook("optgameplay_p", "BTN_BACK"));
    ASSERT_NO_FATAL_FAILURE(ClickWithMouseLook("optionsingame_p", "BTN_QUIT"));
    ASSERT_TRUE(WaitFor("confirm_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickWithMouseLook("confirm_p", "BTN_CANCEL"));
    EXPECT_TRUE(WaitFor("optionsingame_p")) << "the quit question's Cancel\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickWithMouseLook("optionsingame_p", "BTN_EXIT"));
    ASSERT_TRUE(WaitFor(kHud)) << Dump();
    Frames(5);

    // The right button held: the HUD's options button takes the click.
    const RoadPoint options = Centre(kHud, "BTN_OPT");
    ASSERT_GE(options.x, 0) << Dump();
    SpendTheCapturesMotions();
    MoveTo(options);
    Button(SDL_MOUSEBUTTONDOWN, options, SDL_BUTTON_RIGHT);
    Frames(3);
    SpendTheCapturesMotions();
    MoveTo(options);
    Click(options);
    Button(SDL_MOUSEBUTTONUP, options, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(WaitFor("optionsingame_p")) << "the HUD's options with the right button held\n" << Dump();
}

// The key-mapping screen's sidestep rows name the way their keys turn the
// player, and the corner the area map's note names leads to the second
// module.
TEST_F(PlayerMovesDriven, TheSidestepsGoWhereTheKeyMapSaysAndTheNotesCornerLeadsOn) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(OpenTheGameplayOptions());
    ASSERT_NO_FATAL_FAILURE(ClickOn("optgameplay_p", "BTN_KEYMAP"));
    ASSERT_TRUE(WaitFor("optkeymapping_p")) << Dump();
    auto* keys = dynamic_cast<CQVGuiInGameOptKeyMappings*>(Manager()->GetTopModalPanel());
    ASSERT_NE(keys, nullptr);
    std::string left, right;
    for (const CQVGuiKeyMapButton* row : keys->GetRows()) {
        const std::string name = const_cast<CQVGuiKeyMapButton*>(row)->GetText().CStr();
        if (name == "Sidestep left")
            left = row->GetRowKey().CStr();
        else if (name == "Sidestep right")
            right = row->GetRowKey().CStr();
    }
    ASSERT_FALSE(left.empty()) << Dump();
    ASSERT_FALSE(right.empty()) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("optkeymapping_p", "BTN_Cancel"));
    ASSERT_TRUE(WaitFor("optgameplay_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(CloseTheGameplayOptions());
    const float toTheRight = FacingFromTheView(right);
    EXPECT_TRUE(toTheRight < -45.0f && toTheRight > -135.0f)
        << "the key of 'Sidestep right' (" << right << ") turns the player " << toTheRight << " degrees\n"
        << GameDump();
    const float toTheLeft = FacingFromTheView(left);
    EXPECT_TRUE(toTheLeft > 45.0f && toTheLeft < 135.0f)
        << "the key of 'Sidestep left' (" << left << ") turns the player " << toTheLeft << " degrees\n"
        << GameDump();
    ASSERT_EQ(Player().area, "demoarea") << GameDump();

    // The note of the area map stands in the corner that leads on.
    const std::string note = DumpLine("object wp_to_second ");
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(std::sscanf(note.c_str(), "object wp_to_second %f %f", &x, &y), 2) << GameDump();
    ASSERT_TRUE(WalkTo(x, y, "demoarea")) << GameDump();
    EXPECT_TRUE(FramesUntil([&] { return Player().area == "demoarea2"; }, 300, road::kRoadPauseAction))
        << "walked onto the note\n"
        << GameDump();
}

// The guard answers the door's question, opens the door between the rooms
// as he says and gives his experience once; the raider strikes back and
// stands two of the player's blows; his kill is worth the second level,
// once.
TEST_F(PlayerMovesDriven, TheGuardAnswersOnceAndTheRaiderFightsBack) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_EQ(DoorOpenState("door01"), 0) << "the door between the rooms is shut\n" << GameDump();
    // The road's word with the guard (the first reply chosen, its
    // experience given); the guard answers it.
    bool answer = false;
    m_afterFrame = [&] { answer = answer || Dump().find("There, it is open.") != std::string::npos; };
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
    m_afterFrame = nullptr;
    EXPECT_TRUE(answer) << "the guard answers the question";
    EXPECT_TRUE(FramesUntil([&] { return DoorOpenState("door01") > 0; }, 300, road::kRoadPauseAction))
        << "the guard opens the door\n"
        << GameDump();
    const uint32_t answered = Experience();
    // Asked again, the guard says the door is open, and gives nothing more.
    ASSERT_NO_FATAL_FAILURE(TalkToTheGuardAgain("The door is open."));
    EXPECT_FALSE(Shown("dialog_p")) << Dump();
    ASSERT_TRUE(FramesUntil([&] { return Dump().find("The door is open.") == std::string::npos; }, 600,
                            road::kRoadPauseAction))
        << Dump();
    EXPECT_EQ(Experience(), answered) << GameDump();

    // The fight: each blow the raider takes, and what the player takes.
    CQVSCreature* raider = ServerCreature("demo_raider");
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(raider, nullptr);
    ASSERT_NE(player, nullptr);
    int blows = 0, standingAfterTwo = -1;
    int raiderLast = raider->GetCurrentHitPoints(0);
    int playerLowest = player->GetCurrentHitPoints(0);
    const int playerFull = playerLowest;
    m_afterFrame = [&] {
        const int now = raider->GetCurrentHitPoints(0);
        if (now < raiderLast) {
            ++blows;
            if (blows == 2)
                standingAfterTwo = now > 0 ? 1 : 0;
        }
        raiderLast = now;
        playerLowest = std::min(playerLowest, static_cast<int>(player->GetCurrentHitPoints(0)));
    };
    const uint32_t beforeTheKill = Experience();
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    m_afterFrame = nullptr;
    std::printf("the raider fell after %d blows; the player went down to %d of %d hit points\n", blows,
                playerLowest, playerFull);
    EXPECT_EQ(standingAfterTwo, 1) << blows << " blows";
    EXPECT_LT(playerLowest, playerFull) << "the raider struck no blow home";
    Frames(10);
    EXPECT_EQ(Experience() - beforeTheKill, 1000u) << GameDump();
}

// A player who walks up in front of the raider (where he sees him) and
// lets him strike dies: the death display shows.
TEST_F(PlayerMovesDriven, APlayerWhoLetsTheRaiderStrikeLoses) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSCreature* raider = ServerCreature("demo_raider");
    ASSERT_NE(raider, nullptr);
    // He looks along his facing; the player stops a metre and a bit in
    // front of him.
    const Vector at = raider->m_vPosition + raider->m_vOrientation * 1.2f;
    WalkTo(at.x, at.y, "demoarea", 0.6f);
    EXPECT_TRUE(FramesUntil([&] { return Shown("gameover_p"); }, 4000, road::kRoadPauseAction))
        << "the raider's blows\n"
        << Dump();
}

// One key press or click does one thing: Escape on the locker's screen and
// on the quit question the window's close button brings shuts them and
// leaves the game's menu shut (a second Escape opens it); a click beside
// the summary of gains is the box's, not an attack on the foe behind it.
TEST_F(PlayerMovesDriven, OneEscapeOrClickDoesOneThing) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    // The area as the game starts it, up to the summary of the first
    // journal entry (the raider sighted, the target; the pause let go on).
    Frames(50);
    ASSERT_EQ(DumpLine("target "), "target demo_raider") << Dump();
    PressAction(road::kRoadPauseAction);
    ASSERT_TRUE(WaitFor("statussummary_p")) << Dump();
    const RoadPoint raider = ObjectOnScreen("demo_raider");
    ASSERT_GE(raider.x, 0) << Dump();
    EXPECT_FALSE(UnderTheGui(raider, 0)) << "the raider shows beside the box\n" << Dump();
    MoveTo(raider);
    Frames(3);
    Click(raider);
    Frames(10);
    EXPECT_EQ(ControlLine(kHud, "LBL_QUEUE0").find(" v1 "), std::string::npos)
        << "a click beside the box attacked\n"
        << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor(kHud)) << Dump();
    GoOnIfPaused();

    // The locker's screen.
    const RoadPoint locker = TurnIntoView("lockertsfinv");
    ASSERT_GE(locker.x, 0) << Dump();
    ASSERT_NO_FATAL_FAILURE(road::TargetAndUse(*this, "lockertsfinv", locker));
    ASSERT_TRUE(FramesUntil([&] { return TopLayout() == "container_p"; }, 600, road::kRoadPauseAction))
        << Dump();
    Tap(SDL_SCANCODE_ESCAPE);
    Frames(10);
    EXPECT_FALSE(Shown("container_p")) << Dump();
    EXPECT_FALSE(Shown("optionsingame_p")) << "one Escape on the locker opened the menu\n" << Dump();
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(WaitFor("optionsingame_p")) << "a second Escape opens the menu\n" << Dump();
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor(kHud)) << Dump();

    // The window's close button: the quit question.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(close);
    ASSERT_TRUE(WaitFor("confirm_p")) << Dump();
    Tap(SDL_SCANCODE_ESCAPE);
    Frames(10);
    EXPECT_FALSE(Shown("confirm_p")) << Dump();
    EXPECT_FALSE(Shown("optionsingame_p")) << "one Escape on the quit question opened the menu\n" << Dump();
    EXPECT_EQ(m_exitCode, -1);
}

}  // namespace playermoves

namespace playermoves {

// One key, one action, where the first summary of gains shows over play and
// where a target waits for the key that acts on it: Escape on the summary
// puts it away and leaves the game's menu shut; Alt+Return is the system's
// key (the window offers no full screen of its own), so the player does not
// walk to the door it names, while Return alone does.
TEST_F(PlayerMovesDriven, EscapeOnTheGainsAndAltReturnOnTheDoorDoOneThingOrNone) {
    constexpr int kNextTargetAction = 205;
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    Frames(50);
    PressAction(road::kRoadPauseAction);
    ASSERT_TRUE(WaitFor("statussummary_p")) << Dump();
    Tap(SDL_SCANCODE_ESCAPE);
    Frames(10);
    EXPECT_FALSE(Shown("statussummary_p")) << "Escape left the summary\n" << Dump();
    EXPECT_FALSE(Shown("optionsingame_p")) << "one Escape on the summary opened the menu\n" << Dump();
    if (Shown("optionsingame_p")) {
        Tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(WaitFor(kHud)) << Dump();
    }
    if (Shown("statussummary_p")) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("statussummary_p", "BTN_OK"));
    }
    ASSERT_TRUE(WaitFor(kHud)) << Dump();
    DismissHelp();
    GoOnIfPaused();

    for (int i = 0; i < 20 && DumpLine("target ") != "target door01"; ++i) {
        PressAction(kNextTargetAction);
        Frames(2);
    }
    ASSERT_EQ(DumpLine("target "), "target door01") << Dump();
    Frames(30);
    const PlayerPlace before = Player();
    Key(SDL_KEYDOWN, SDL_SCANCODE_LALT);
    Frames(1);
    Tap(SDL_SCANCODE_RETURN);
    Key(SDL_KEYUP, SDL_SCANCODE_LALT);
    Frames(60);
    const PlayerPlace after = Player();
    EXPECT_LT(std::hypot(after.x - before.x, after.y - before.y), 0.2f)
        << "Alt+Return walked the player from " << before.x << "," << before.y << " to " << after.x << ","
        << after.y << "\n"
        << Dump();
    EXPECT_EQ(DumpLine("target "), "target door01") << Dump();
    Tap(SDL_SCANCODE_RETURN);
    Frames(60);
    const PlayerPlace walked = Player();
    EXPECT_GT(std::hypot(walked.x - after.x, walked.y - after.y), 0.5f) << "Return did not walk to the door\n"
                                                                        << Dump();
}

}  // namespace playermoves

namespace playermoves {

// While the raider strikes, the target stays on him, whichever way the
// player turns, until the player changes it.
TEST_F(PlayerMovesDriven, TheTargetStaysOnTheRaiderWhileHeStrikes) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSCreature* raider = ServerCreature("demo_raider");
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(raider, nullptr);
    ASSERT_NE(player, nullptr);
    const Vector at = raider->m_vPosition + raider->m_vOrientation * 1.2f;
    WalkTo(at.x, at.y, "demoarea", 0.6f);
    const int full = player->GetCurrentHitPoints(0);
    ASSERT_TRUE(
        FramesUntil([&] { return player->GetCurrentHitPoints(0) < full; }, 1500, road::kRoadPauseAction))
        << "the raider struck no blow\n"
        << Dump();
    ASSERT_EQ(DumpLine("target "), "target demo_raider") << Dump();
    // The player turns away from him, a step at a time, while he strikes.
    std::string wrong;
    for (int step = 0; step < 12 && wrong.empty() && !Shown("gameover_p"); ++step) {
        GoOnIfPaused();
        HoldAction(kTurnAxis, "A", 6);
        for (int i = 0; i < 10 && wrong.empty(); ++i) {
            Frames(1);
            const std::string target = DumpLine("target ");
            if (player->GetCurrentHitPoints(0) > 0 && target != "target demo_raider")
                wrong = "turn " + std::to_string(step + 1) + ": " + target;
        }
    }
    EXPECT_EQ(wrong, "") << "the target left the raider while he strikes\n" << Dump();
}

}  // namespace playermoves

namespace playermoves {

// A player who walks up behind the raider in his corner is struck: the
// raider backs away from him toward the wall he faces, which stops him
// short of the reach he would fight from, and he fights from there.
TEST_F(PlayerMovesDriven, TheRaiderInHisCornerStrikesAPlayerBehindHim) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSCreature* raider = ServerCreature("demo_raider");
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(raider, nullptr);
    ASSERT_NE(player, nullptr);
    // A metre and a bit behind him, against the way he looks.
    const Vector at = raider->m_vPosition - raider->m_vOrientation * 1.2f;
    WalkTo(at.x, at.y, "demoarea", 0.6f);
    const int full = player->GetCurrentHitPoints(0);
    EXPECT_TRUE(
        FramesUntil([&] { return player->GetCurrentHitPoints(0) < full; }, 1500, road::kRoadPauseAction))
        << "the raider struck no blow; he stands at " << raider->m_vPosition.x << "," << raider->m_vPosition.y
        << ", the player at " << player->m_vPosition.x << "," << player->m_vPosition.y << "\n"
        << Dump();
}

}  // namespace playermoves
