// The energy blade the player starts with, taken into the right hand on
// the equipment screen by clicks and seen in the area: standing, its two
// glowing ribbons above the hand; running, its trail as well, which the
// blade sweeps from the hand down as far as it reaches up. Input goes only
// through SDL events; checks read the frame after it is drawn and the
// blade part's recorded motion. On the way, the area's sun: its light
// parts take the area's daylight colours by the renderer's control lines.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "CQVCCreature.h"
#include "DrawnGlFixture.h"
#include "Gob.h"
#include "GuiStateDump.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "Part.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadStoreToQuit.h"

namespace {

// The blade's colour on the screen: its texture's (40, 230, 240) as the
// area's frame shows it, green and blue at their full, red low; nothing
// else in the demo area shows it.
bool IsBladeColour(const unsigned char* p) {
    return p[0] <= 100 && p[1] >= 220 && p[2] >= 220;
}
// The key map's forward and back axis.
constexpr int kBladeForwardAxis = 280;
// The right hand's wielded-model part of a creature's wrapper.
constexpr uint8_t kRightHandModel = 247;

// Where the blade's colour shows in a frame: how many pixels, and the rows
// and columns they span (y from the top).
struct BladePixels {
    int count = 0;
    int top = drawngl::kHeight, bottom = -1, left = drawngl::kWidth, right = -1;
    int Height() const { return count > 0 ? bottom - top + 1 : 0; }
};

BladePixels FindBlade(const road::RoadDriven::Shot& shot) {
    BladePixels found;
    for (int y = 0; y < drawngl::kHeight; ++y) {
        for (int x = 0; x < drawngl::kWidth; ++x) {
            if (!IsBladeColour(shot.At(x, y)))
                continue;
            ++found.count;
            found.top = std::min(found.top, y);
            found.bottom = std::max(found.bottom, y);
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

std::string Describe(const BladePixels& b) {
    char text[128];
    std::snprintf(text, sizeof text, "%d blade pixels, rows %d-%d, columns %d-%d", b.count, b.top, b.bottom,
                  b.left, b.right);
    return text;
}

// The first energy-blade part under the part, depth first.
PartGlowblade* FindBladePart(Part* part) {
    if (part == nullptr)
        return nullptr;
    if (auto* blade = dynamic_cast<PartGlowblade*>(part))
        return blade;
    for (int i = 0; i < part->m_pChildren.count; ++i)
        if (PartGlowblade* blade = FindBladePart(part->m_pChildren[i]))
            return blade;
    return nullptr;
}

class EnergyBladeDriven : public road::RoadDriven {
protected:
    // Its frames are kept as blade_<name>.tga.
    EnergyBladeDriven() { m_shotPrefix = "blade_"; }
    // A screen's first-time help box is put away by its OK.
    void DismissHelp() {
        for (int i = 0; i < 3 && TopLayout() == "confirm_p"; ++i) {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
            Frames(1);
        }
    }
    // The blade part of the model the player's creature holds in its right
    // hand; null while it holds none.
    PartGlowblade* HeldBlade() {
        CQVCCreature* player = Client()->GetPlayerCreature();
        COzmObject* held = player != nullptr ? player->GetModel(kRightHandModel, 0) : nullptr;
        Gob* gob = dynamic_cast<Gob*>(held);
        return gob != nullptr ? FindBladePart(gob->m_pRootPart) : nullptr;
    }
    // The quoted texts of the panel's visible controls, one a line, from
    // the state dump.
    std::string VisibleTextsOf(const std::string& layout) {
        std::istringstream dump(qeltest::GuiStateDump(*Manager()));
        std::string out;
        bool inPanel = false;
        for (std::string line; std::getline(dump, line);) {
            if (line.compare(0, 6, "panel ") == 0)
                inPanel = line.compare(6, layout.size() + 1, layout + " ") == 0;
            else if (inPanel && line.find(" v1 ") != std::string::npos && line.find('\'') != std::string::npos)
                out += line.substr(line.find('\'')) + "\n";
        }
        return out;
    }
    // The equipment screen from the HUD: the right hand's slot opens its
    // choice, the blade's row puts it in the hand, Equip keeps it, Back
    // closes the screen.
    void EquipTheBlade() {
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_EQU"));
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitFor("equip_p")) << Dump();
        for (const char* heading : {"'Attack'", "'Defence'"})
            EXPECT_NE(VisibleTextsOf("equip_p").find(heading), std::string::npos) << heading << "\n" << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_INV_WEAP_R"));
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitFor("equip_p")) << Dump();
        const road::RoadPoint row = RowWith("equip_p", "LB_ITEMS", "Energy blade");
        ASSERT_GE(row.x, 0) << "the blade is carried from the start\n" << RowTexts("equip_p", "LB_ITEMS") << Dump();
        // The choice hides the weapon figures and the armour class: their
        // headings go with them.
        for (const char* heading : {"'Attack'", "'Defence'"})
            EXPECT_EQ(VisibleTextsOf("equip_p").find(heading), std::string::npos) << heading << "\n" << Dump();
        Click(row);
        ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_EQUIP"));
        Frames(2);
        EXPECT_GE(RowWith("equip_p", "LB_ITEMS", "Energy blade (equipped)").x, 0) << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("equip_p", "BTN_BACK"));
        Frames(2);
        ASSERT_EQ(TopLayout(), "mipc28x6_p") << Dump();
        EXPECT_NE(road::RoadWorldDump(*this).find("equipped 10 demo_blade"), std::string::npos)
            << road::RoadWorldDump(*this);
    }
};

TEST_F(EnergyBladeDriven, HeldStillAndSweptByARun) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();

    // By day the area's sun holds the area's sun colours (white ambient,
    // 0x808080 diffuse) in its two light parts, set by control lines.
    Gob* sun = FindGob("sun");
    ASSERT_NE(sun, nullptr);
    const struct {
        const char* part;
        float level;
    } sunLights[] = {{"gidy_sun_amb", 1.0f}, {"gidy_sun_diff", 128.0f / 255.0f}};
    for (const auto& light : sunLights) {
        auto* part = dynamic_cast<PartLight*>(static_cast<Part*>(sun->GetPart(light.part)));
        ASSERT_NE(part, nullptr) << light.part;
        EXPECT_NEAR(part->m_vColor.x, light.level, 0.01f) << light.part;
        EXPECT_NEAR(part->m_vColor.y, light.level, 0.01f) << light.part;
        EXPECT_NEAR(part->m_vColor.z, light.level, 0.01f) << light.part;
        EXPECT_NE(OzmGetControlPart((std::string("sun ") + light.part + " color").c_str()), "") << light.part;
    }

    const BladePixels unarmed = FindBlade(Screenshot());
    EXPECT_EQ(unarmed.count, 0) << "nothing of the blade's colour before it is held: " << Describe(unarmed);

    ASSERT_NO_FATAL_FAILURE(EquipTheBlade());
    GoOnIfPaused();
    Frames(20);
    ASSERT_NE(HeldBlade(), nullptr) << "the blade's model hangs on the player's right hand\n" << Dump();

    // Standing: at most one recorded place, the still blade's two ribbons.
    const Shot still = Screenshot();
    SaveShot(still, "still");
    const BladePixels standing = FindBlade(still);
    EXPECT_LE(HeldBlade()->m_nCount, 1);
    ASSERT_GE(standing.count, 100) << Describe(standing);
    // Upright: taller than wide.
    EXPECT_GT(standing.Height(), standing.right - standing.left) << Describe(standing);

    // Running forward: each frame records the blade's new place beside the
    // one before, and the trail's closing ribbon runs from the hand down as
    // the still blade runs up, so the blade's colour reaches further down.
    const SDL_Scancode forward = KeyOf(kBladeForwardAxis, "A");
    ASSERT_NE(forward, SDL_SCANCODE_UNKNOWN);
    Key(SDL_KEYDOWN, forward);
    Frames(8);
    const PlayerPlace from = Player();
    const Shot moving = Screenshot();
    const PlayerPlace to = Player();
    const int samples = HeldBlade()->m_nCount;
    Key(SDL_KEYUP, forward);
    Frames(1);
    SaveShot(moving, "moving");
    EXPECT_GT(std::abs(to.x - from.x) + std::abs(to.y - from.y), 0.05f) << "the player runs in the frame\n" << Dump();
    EXPECT_GE(samples, 2) << "the trail holds more than the newest place";
    const BladePixels running = FindBlade(moving);
    ASSERT_GE(running.count, 100) << Describe(running);
    EXPECT_GT(running.Height(), standing.Height() + standing.Height() / 5)
        << "running: " << Describe(running) << "; standing: " << Describe(standing);

    // At rest again the trail falls back to the newest place and the blade
    // stands as before.
    Frames(30);
    const BladePixels rested = FindBlade(Screenshot());
    EXPECT_LE(HeldBlade()->m_nCount, 1);
    EXPECT_LT(rested.Height(), running.Height()) << "rested: " << Describe(rested) << "; running: "
                                                 << Describe(running);
}

}  // namespace
