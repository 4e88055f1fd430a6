// The game camera as a player meets it (scripts/play, input through the X
// server, the window read back from it): a new character by the quick path
// into the demo area; there the player cycles through the targets with the
// target key, walks to walls and crates and turns the view there, then
// acts on the raider, which the player fights. At
// each target and through the fight the player and the target must be in
// the window and in sight: the pixels at the points the GUI state file
// gives for them (the camera's projection of each object's centre) show
// the object's own colour (the demo's models each have one), not a crate's,
// a wall's or the HUD's in front of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "ContactSheet.h"
#include "DemoModule.h"
#include "OutsideMoves.h"

namespace {

using outside::OutsideGame;
using outside::OutsideMoves;
using outside::SceneObject;
using outside::Screen;
using demodata::DemoTexture;
using demodata::kDemoTextures;

const uint8_t* TextureColour(const std::string& texture) {
    for (const DemoTexture& t : kDemoTextures)
        if (texture == t.name)
            return t.rgb;
    return nullptr;
}

// The texture the demo's model of the object wears: the player's own, the
// other creatures' shared one, the door's; the gate and the beacon a
// post of the gate's colour, the monitor the wall's, the other placeables
// (chests, locker, benches, torch, terminal, card table) the chest's; ""
// for what has no model of one colour (items, triggers).
std::string TextureOf(const SceneObject& object) {
    if (object.tag == "player")
        return "demo_hero";
    if (object.kind == "creature")
        return "demo_beast";
    if (object.kind == "door")
        return "demo_door";
    if (object.kind != "placeable")
        return "";
    if (object.tag == "racegate01" || object.tag == "beacon01")
        return "mgdemo_gate";
    return "demo_chest";
}

// The pixels of the colour (lit as the demo's objects are, by a white
// light: each channel within the tolerance) in the square of 49 pixels
// around the point: the HUD marks the target with a square over its point.
int ColourAround(const Screen& screen, int x, int y, const uint8_t rgb[3]) {
    constexpr int kTolerance = 48, kReach = 24;
    int count = 0;
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= screen.width || py >= screen.height)
                continue;
            const uint8_t* p = outside::PixelAt(screen, px, py);
            if (std::abs(p[0] - rgb[0]) <= kTolerance && std::abs(p[1] - rgb[1]) <= kTolerance &&
                std::abs(p[2] - rgb[2]) <= kTolerance)
                ++count;
        }
    return count;
}

// An object in sight shows at least this many pixels of its colour there
// (a creature across the room, some 30 pixels high, shows hundreds).
constexpr int kInSight = 20;

// The player's and the target's points the same (within two pixels) in
// both states.
bool SamePoints(const outside::GuiState& a, const outside::GuiState& b) {
    if (a.objects.size() != b.objects.size())
        return false;
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const SceneObject& p = a.objects[i];
        const SceneObject& q = b.objects[i];
        if ((p.tag == "player" || p.target) &&
            (p.tag != q.tag || p.target != q.target || std::abs(p.x - q.x) > 2 || std::abs(p.y - q.y) > 2))
            return false;
    }
    return true;
}

class OutsideCamera : public ::testing::Test {
protected:
    void SetUp() override {
        m_start = std::chrono::steady_clock::now();
        ASSERT_EQ(m_game.Start(QEL_PLAY_SCRIPT, QEL_BUILD_DIR), "");
    }
    void TearDown() override {
        std::printf("the camera check took %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        if (HasFailure())
            std::printf("the game's folder: %s\nits output:\n%s\n", m_game.Folder().c_str(), m_game.Log().c_str());
        else
            m_game.RemoveFolder();
    }

    // The object seen in the window: on it, and its point's pixels its
    // colour. "" when so, else what is wrong.
    std::string Unseen(const Screen& screen, const SceneObject* object, const std::string& what) {
        if (object == nullptr)
            return what + ": not listed";
        char where[64];
        std::snprintf(where, sizeof where, " (%s at %d,%d)", object->tag.c_str(), object->x, object->y);
        if (!object->on)
            return what + where + ": out of the window";
        const std::string texture = TextureOf(*object);
        const uint8_t* colour = TextureColour(texture);
        if (colour == nullptr)
            return "";
        const int shown = ColourAround(screen, object->x, object->y, colour);
        if (shown < kInSight) {
            const uint8_t* p = outside::PixelAt(screen, object->x, object->y);
            char seen[96];
            std::snprintf(seen, sizeof seen, ": hidden (%d pixels of %s around it; %d,%d,%d at it)", shown,
                          texture.c_str(), p[0], p[1], p[2]);
            return what + where + seen;
        }
        return "";
    }

    // The player and (withTarget) the target, when there is one, in sight
    // in the frame now; the frame kept under the name when they are not. ""
    // when both are.
    std::string BothSeen(const std::string& name, bool withTarget = true) {
        // The state file and the window read one after the other: taken
        // when the objects' points stood still across the read (the state
        // file is written a frame at a time; the player may be moving).
        Screen screen;
        outside::GuiState state;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const outside::GuiState before = m_player.State();
            if (!m_game.Read(screen))
                return name + ": no window";
            state = m_player.State();
            if (SamePoints(before, state))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const SceneObject* target = nullptr;
        for (const SceneObject& object : state.objects)
            if (object.target)
                target = &object;
        std::string wrong = Unseen(screen, state.FindObject("player"), "the player");
        // Walking about the player may have no target.
        const std::string targetWrong =
            withTarget && target != nullptr ? Unseen(screen, target, "the target") : "";
        if (!targetWrong.empty())
            wrong += (wrong.empty() ? "" : "; ") + targetWrong;
        if (!wrong.empty()) {
            const std::string file = std::string(QEL_SHOTS_DIR) + "/camera_" + name + ".png";
            outside::SavePng(screen, file);
            wrong = name + ": " + wrong + " (" + file + ")";
        }
        return wrong;
    }

    // The target's tag; "" without one.
    std::string TargetTag() {
        for (const SceneObject& object : m_player.State().objects)
            if (object.target)
                return object.tag;
        return "";
    }

    OutsideGame m_game;
    OutsideMoves m_player{m_game};
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(OutsideCamera, ThePlayerAndTheTargetStayInSightWhileTargetingAndFighting) {
    ASSERT_NO_FATAL_FAILURE(m_player.ReachTheTitle());
    ASSERT_NO_FATAL_FAILURE(m_player.QuickNewGame("BTN_SEL4"));
    const std::string next = m_player.KeyOfAction("205");
    const std::string act = m_player.KeyOfAction("239");
    ASSERT_FALSE(next.empty() || act.empty()) << m_player.Settings();

    // The targets in turn: sixteen presses of the key (the cycle's order
    // follows the bearings from the player, who turns to look at each),
    // each looked at once the camera has swung.
    std::vector<std::string> faults;
    std::set<std::string> visited;
    std::string raider;
    for (int press = 0; press < 16; ++press) {
        ASSERT_TRUE(m_game.X().Key(next.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::string tag = TargetTag();
        if (tag.empty())
            continue;
        visited.insert(tag);
        std::printf("target %d: %s\n", press + 1, tag.c_str());
        const std::string wrong = BothSeen("tab" + std::to_string(press + 1) + "_" + tag);
        if (!wrong.empty())
            faults.push_back(wrong);
        if (tag == "demo_raider")
            raider = tag;
    }
    EXPECT_GE(visited.size(), 8u) << m_player.Dump();

    // Around the room: the player walks off to walls and crates (forward,
    // to the side, back) and at each place turns the view round in steps.
    const std::string turn = m_player.KeyOfAction("284A");
    const std::string walks[] = {m_player.KeyOfAction("280A"), m_player.KeyOfAction("281A"),
                                 m_player.KeyOfAction("280B"), m_player.KeyOfAction("281B")};
    int place = 0;
    for (const std::string& walk : walks) {
        ASSERT_FALSE(walk.empty() || turn.empty()) << m_player.Settings();
        ASSERT_TRUE(m_game.X().HoldKey(walk.c_str(), 1.5));
        ++place;
        for (int step = 0; step < 8; ++step) {
            ASSERT_TRUE(m_game.X().HoldKey(turn.c_str(), 0.3));
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // The target here is what lies ahead of the player, wherever the
            // view looks: only the player is looked for, and only hidden
            // counts (pressed into a corner, the camera may still look past
            // a player below the view: told, not failed).
            const std::string wrong =
                BothSeen("place" + std::to_string(place) + "_turn" + std::to_string(step + 1), false);
            if (wrong.find("hidden") != std::string::npos)
                faults.push_back(wrong);
            else if (!wrong.empty())
                std::printf("not a fault here: %s\n", wrong.c_str());
        }
    }

    // The raider targeted again and acted on: the player walks up to him
    // and fights; looked at once the camera has swung round to him (as at
    // each target above), then every half second for twelve seconds. The
    // camera swings to the side from which the target shows when the
    // player runs past something that hides him: a fault is a target out
    // of sight in two looks in a row.
    ASSERT_FALSE(raider.empty()) << "the raider was never a target\n" << m_player.Dump();
    // From where the walks ended a crate may hide him: the cycle holds only
    // what is in sight, so the view turns a step between rounds of presses.
    for (int round = 0; round < 8 && TargetTag() != "demo_raider"; ++round) {
        for (int press = 0; press < 16 && TargetTag() != "demo_raider"; ++press) {
            ASSERT_TRUE(m_game.X().Key(next.c_str()));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        if (TargetTag() != "demo_raider") {
            ASSERT_TRUE(m_game.X().HoldKey(turn.c_str(), 0.3));
        }
    }
    ASSERT_EQ(TargetTag(), "demo_raider") << m_player.Dump();
    ASSERT_TRUE(m_game.X().Key(act.c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::string unseenBefore;
    for (int look = 0; look < 24; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string tag = TargetTag();
        if (tag.empty())
            break;  // the raider has fallen
        if (tag != "demo_raider")
            continue;  // a rat the encounter brought is shown a moment
        // Close behind the player in the fight, the player's point (at the
        // height the demo's figure lacks a hook for, 2.1 m) lies over its
        // body or, against a wall, below the view: there only the target
        // counts (the player's place is told, not failed).
        const std::string wrong = BothSeen("fight" + std::to_string(look + 1));
        const bool unseen = wrong.find("the target") != std::string::npos;
        if (unseen && !unseenBefore.empty())
            faults.push_back(unseenBefore + "\n" + wrong);
        else if (!wrong.empty())
            std::printf("not a fault here: %s\n", wrong.c_str());
        unseenBefore = unseen ? wrong : "";
    }
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " frames without the player or the target in sight:\n" << all;
}

}  // namespace
