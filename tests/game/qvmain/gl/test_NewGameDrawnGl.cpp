// The demo module started through the client's new game on the display and
// drawn by the real device at 800 x 600: the frame is read back and checked
// against the textures of what the game camera sees, and against a tolerant
// golden image made on the Mesa version it records.
#include <gtest/gtest.h>

#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "CQVGuiManager.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCDoor.h"
#include "CQVCModule.h"
#include "CQVCPlaceable.h"
#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CQVSArea.h"
#include "CQVGuiMainInterfaceServices.h"
#include "DemoModule.h"
#include "GLRender.h"
#include "ImageWriter.h"
#include "MacWGL.h"
#include "NewGameFixture.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "WinDeviceContext.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"
#include "DrawnGlFixture.h"

namespace {

using drawngl::kHeight;
using drawngl::kWidth;
// The golden image keeps one pixel per 8 x 8 block.
constexpr int kBlock = 8;

struct Rgb {
    int r, g, b;
};

struct Capture {
    std::vector<unsigned char> rgba;  // bottom row first
    Rgb At(int x, int y) const {      // y from the top
        const size_t at = 4 * (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x));
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }
};

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

Rgb TextureColour(const char* name) {
    for (const demodata::DemoTexture& texture : demodata::kDemoTextures) {
        if (std::string(texture.name) == name) {
            return {texture.rgb[0], texture.rgb[1], texture.rgb[2]};
        }
    }
    return {-1000, -1000, -1000};
}

// The capture as a 24-bit TGA (bottom row first, as read back).
std::string CaptureTga(const Capture& capture) {
    return drawngl::FrameTga(capture.rgba);
}

// One RGB triple per block: the block's mean.
std::string Reduce(const Capture& capture) {
    std::string out;
    for (int by = 0; by < kHeight / kBlock; ++by) {
        for (int bx = 0; bx < kWidth / kBlock; ++bx) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < kBlock; ++y) {
                for (int x = 0; x < kBlock; ++x) {
                    const Rgb c = capture.At(bx * kBlock + x, by * kBlock + y);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                }
            }
            for (int s : sum) {
                out.push_back(static_cast<char>(s / (kBlock * kBlock)));
            }
        }
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class NewGameDrawnGl : public drawngl::DrawnGame {
protected:
    Capture DrawAndCapture() {
        Capture capture;
        capture.rgba = DrawAndRead();
        return capture;
    }
    // The screen pixel of a world point through the game camera, y from the
    // top.
    bool ScreenPoint(const Vector& world, int& x, int& y) {
        CQVCModule* module = m_client->GetModule();
        COzmCamera* camera = module != nullptr ? module->Camera() : nullptr;
        if (camera == nullptr) {
            return false;
        }
        // Window pixels, y upwards.
        const Vector screen = camera->MapToScreen(world, false);
        x = static_cast<int>(screen.x);
        y = kHeight - 1 - static_cast<int>(screen.y);
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
    }
    // The golden image's blocks a creature of the area may cover: a box
    // 0.8 m wide and 2 m tall about its place, grown by the halo a
    // highlighted figure draws. Creatures move, turn and light up as
    // targets; the probes check them, and the golden image the rest.
    std::vector<bool> CreatureBlocks() {
        constexpr int kHalo = 24;  // pixels around a highlighted figure
        std::vector<bool> covered(static_cast<size_t>(kWidth / kBlock) * (kHeight / kBlock), false);
        CGameObject* guard = ServerObject("demo_guard");
        CQVSCreature* anyone = guard != nullptr ? guard->AsQVSCreature() : nullptr;
        CQVSArea* area = anyone != nullptr ? anyone->GetArea() : nullptr;
        if (area == nullptr) {
            return covered;
        }
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            CGameObject* object = Server()->GetGameObject(area->m_aGameObjects[i]);
            CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
            int x = 0;
            int y = 0;
            if (creature == nullptr || !ScreenPoint(creature->m_vPosition + Vector(0.0f, 0.0f, 1.0f), x, y)) {
                continue;
            }
            int left = x, right = x, top = y, bottom = y;
            for (const float dx : {-0.4f, 0.4f}) {
                for (const float dy : {-0.4f, 0.4f}) {
                    for (const float up : {0.0f, 2.0f}) {
                        ScreenPoint(creature->m_vPosition + Vector(dx, dy, up), x, y);
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            for (int by = std::max(0, (top - kHalo) / kBlock); by <= std::min(kHeight / kBlock - 1, (bottom + kHalo) / kBlock);
                 ++by) {
                for (int bx = std::max(0, (left - kHalo) / kBlock);
                     bx <= std::min(kWidth / kBlock - 1, (right + kHalo) / kBlock); ++bx) {
                    covered[static_cast<size_t>(by) * (kWidth / kBlock) + bx] = true;
                }
            }
        }
        return covered;
    }
    Vector ServerPosition(const char* tag) {
        CGameObject* object = ServerObject(tag);
        CQVSObject* server = object != nullptr ? object->AsQVSObject() : nullptr;
        return server != nullptr ? server->m_vPosition : Vector();
    }
    void KeepFailedImage(const Capture& capture, const char* name) {
        const std::string path = std::string(QEL_DRAWN_FAILED) + "/" + name + ".tga";
        WriteFile(path, CaptureTga(capture));
        ADD_FAILURE() << "the frame is kept in " << path;
    }
};

// The textured objects in view show their textures, the walls and the
// patterned floor fill the frame, and the frame matches the golden image
// made on the same Mesa version.
TEST_F(NewGameDrawnGl, DemoAreaDrawsItsTexturedRoomsAndDoor) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    // The area's fade-in runs on the pause timer: the probes wait for it.
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    for (int i = 0; i < 600 && (gui->IsGlobalFading() || gui->IsGlobalFadeObscuring()); ++i) {
        Frame();
    }
    EXPECT_EQ(gui->IsGlobalFadeObscuring(), 0);
    // As the fade-in ends the raider is sighted and the view turns to it:
    // the frame is taken once it stands still.
    const Vector doorLeaf = ServerPosition("door01") + Vector(0.0f, 0.0f, 1.25f);
    int lastX = -1;
    int lastY = -1;
    for (int i = 0, still = 0; i < 300 && still < 5; ++i) {
        Frame();
        int nowX = -1;
        int nowY = -1;
        ScreenPoint(doorLeaf, nowX, nowY);
        still = nowX == lastX && nowY == lastY ? still + 1 : 0;
        lastX = nowX;
        lastY = nowY;
    }
    ASSERT_EQ(g_nScreenWidth, static_cast<unsigned>(kWidth));
    ASSERT_EQ(g_nScreenHeight, static_cast<unsigned>(kHeight));
    // The world alone: the HUD draws none of its controls while the
    // indicator switch is off (its own probes follow at the end).
    g_bShowIndicator = 0;
    const Capture frame = DrawAndCapture();
    const std::vector<bool> creatures = CreatureBlocks();
    bool failed = false;

    int drawn = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        drawn += (frame.rgba[i] | frame.rgba[i + 1] | frame.rgba[i + 2]) != 0 ? 1 : 0;
    }
    const double fraction = static_cast<double>(drawn) / (kWidth * kHeight);
    std::printf("drawn fraction %.3f\n", fraction);
    EXPECT_GE(fraction, 0.30);
    failed |= fraction < 0.30;

    // The textured objects in view (the view has turned to the raider, away
    // from the door): the door's leaf 1.25 m up at its centre, the guard at
    // the middle of its body.
    struct ObjectProbe {
        const char* tag;
        float up;
        const char* texture;
    };
    const ObjectProbe objects[] = {{"door01", 1.25f, "demo_door"}, {"demo_guard", 0.3f, "demo_beast"}};
    int x = 0;
    int y = 0;
    int shown = 0;
    bool guardShown = false;
    Rgb guard{-1, -1, -1};
    int guardX = 0;
    int guardY = 0;
    for (const ObjectProbe& o : objects) {
        if (!ScreenPoint(ServerPosition(o.tag) + Vector(0.0f, 0.0f, o.up), x, y)) {
            std::printf("%s out of view at %d, %d\n", o.tag, x, y);
            continue;
        }
        ++shown;
        const Rgb at = frame.At(x, y);
        EXPECT_TRUE(Near(at, TextureColour(o.texture), 8)) << o.tag << ": " << Describe(at) << " at " << x << ", " << y;
        failed |= !Near(at, TextureColour(o.texture), 8);
        if (std::string(o.tag) == "demo_guard") {
            guardShown = true;
            guard = at;
            guardX = x;
            guardY = y;
        }
    }
    EXPECT_GE(shown, 1);
    failed |= shown < 1;

    // The guard walks 2 m aside (in game time: the frames it takes depend on
    // how fast the machine draws them); where it stood, the frame changes.
    CGameObject* walker = ServerObject("demo_guard");
    CQVSCreature* guardCreature = walker != nullptr ? walker->AsQVSCreature() : nullptr;
    ASSERT_NE(guardCreature, nullptr);
    const Vector start = guardCreature->m_vPosition;
    ASSERT_EQ(guardCreature->AddMoveToPointAction(0xFFFF, start + Vector(0.0f, 2.0f, 0.0f),
                                                  guardCreature->GetArea()->m_idSelf, CGameObject::INVALID_OBJECT_ID, 0, 0.0f,
                                                  10.0f),
              1);
    for (int i = 0; i < 2000 && magnitude(guardCreature->m_vPosition - start) < 1.5f; ++i) {
        Frame();
    }
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_GE(magnitude(guardCreature->m_vPosition - start), 1.5f);
    const Capture moved = DrawAndCapture();
    if (guardShown) {
        const Rgb after = moved.At(guardX, guardY);
        EXPECT_FALSE(Near(after, guard, 8)) << Describe(after) << " at " << guardX << ", " << guardY;
        failed |= Near(after, guard, 8);
    }

    // The HUD over the world: the screen button "BTN_EQU" (beside its
    // letter; not the inventory's, whose border pulses while the party
    // carries items), the leader's full vitality bar and the pause toggle
    // show the demo layout's flat colours (hud_screenbutton, hud_toggle; the
    // bar's hud_vitality tinted with the HUD's red, 0.74, 0.11, 0).
    g_bShowIndicator = 1;
    Frame();
    const Capture hud = DrawAndCapture();
    struct HudProbe {
        const char* what;
        int x, y;
        Rgb colour;
    };
    const HudProbe probes[] = {{"BTN_EQU", 492, 10, {20, 70, 110}},
                               {"PB_VIT1", 8, 536, {140, 3, 0}},
                               {"TB_PAUSE", 776, 296, {64, 96, 96}}};
    bool hudFailed = false;
    for (const HudProbe& p : probes) {
        const Rgb at = hud.At(p.x, p.y);
        EXPECT_TRUE(Near(at, p.colour, 8)) << p.what << ": " << Describe(at);
        hudFailed |= !Near(at, p.colour, 8);
    }
    if (hudFailed) {
        KeepFailedImage(hud, "demo_hud");
    }

    const char* version =
        reinterpret_cast<const char*>(drawngl::GlEntry<const GLubyte*(APIENTRY*)(GLenum)>("glGetString")(GL_VERSION));
    const std::string golden = std::string(QEL_DRAWN_GOLDEN) + "/demo_area";
    const std::string reduced = Reduce(frame);
    if (std::getenv("QEL_UPDATE_GOLDENS") != nullptr) {
        WriteFile(golden + ".rgb", reduced);
        WriteFile(golden + ".mesa", std::string(version != nullptr ? version : "") + "\n");
        WriteFile(std::string(QEL_DRAWN_FAILED) + "/demo_area_golden.tga", CaptureTga(frame));
    } else if (!failed && ReadFile(golden + ".mesa") == std::string(version != nullptr ? version : "") + "\n") {
        const std::string expected = ReadFile(golden + ".rgb");
        EXPECT_EQ(expected.size(), reduced.size());
        failed |= expected.size() != reduced.size();
        // The rooms, the door and the grass: the blocks no creature may
        // cover.
        int off = 0;
        int compared = 0;
        for (size_t i = 0; i + 2 < std::min(reduced.size(), expected.size()); i += 3) {
            if (creatures[i / 3]) {
                continue;
            }
            const Rgb a{static_cast<unsigned char>(reduced[i]), static_cast<unsigned char>(reduced[i + 1]),
                        static_cast<unsigned char>(reduced[i + 2])};
            const Rgb b{static_cast<unsigned char>(expected[i]), static_cast<unsigned char>(expected[i + 1]),
                        static_cast<unsigned char>(expected[i + 2])};
            ++compared;
            off += Near(a, b, 16) ? 0 : 1;
        }
        std::printf("blocks off the golden image: %d of %d (%zu about creatures left out)\n", off, compared,
                    reduced.size() / 3 - static_cast<size_t>(compared));
        // Up to 1% of them may differ: grass blades in the wind and the
        // edges (a few dozen at most). The area drawn without its shadows
        // is some 100 blocks off, without its grass some 400.
        EXPECT_LE(off, compared / 100);
        failed |= off > compared / 100;
    } else {
        std::printf("golden made on %s; this is %s: compared by probes only\n",
                    ReadFile(golden + ".mesa").c_str(), version);
    }
    if (failed) {
        KeepFailedImage(frame, "demo_area");
    }
}

// While the demo module loads, the load screen covers the frame with the
// module's loading picture, its progress bar below.
TEST_F(NewGameDrawnGl, LoadScreenShowsTheModulesPictureWhileLoading) {
    ASSERT_EQ(m_client->StartNewGame(CQelString("demo")), 1);
    Frame();
    ASSERT_EQ(m_client->GetLoadScreenVisible(), 1);
    // A loading frame: the frame loop ends early while the module loads,
    // and the loading steps draw the GUI alone.
    OzmGlClear(kOzmGlColorBufferBit | kOzmGlDepthBufferBit | kOzmGlStencilBufferBit);
    m_client->GetQVGuiManager()->Draw(1.0f / 30.0f);
    Capture frame;
    frame.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    drawngl::ReadBack(0, 0, kWidth, kHeight, frame.rgba.data());
    const Rgb picture{40, 90, 60};
    for (const auto& [x, y] : {std::pair{400, 300}, std::pair{100, 100}, std::pair{700, 400}}) {
        const Rgb at = frame.At(x, y);
        EXPECT_TRUE(Near(at, picture, 8)) << Describe(at) << " at " << x << ", " << y;
        if (!Near(at, picture, 8)) {
            KeepFailedImage(frame, "load_screen");
            break;
        }
    }
}

// The title menu the game opens on: its background fills the frame and
// the menu buttons show their fill, each with its text drawn on it.
TEST_F(NewGameDrawnGl, TitleMenuDrawsItsBackgroundAndButtons) {
    m_client->DisplayMainMenu(1);
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    const Capture frame = DrawAndCapture();
    auto colour = [](const char* name) {
        for (const demodata::DemoTexture& texture : demodata::kDemoGuiTextures) {
            if (std::string(texture.name) == name) {
                return Rgb{texture.rgb[0], texture.rgb[1], texture.rgb[2]};
            }
        }
        return Rgb{-1000, -1000, -1000};
    };
    bool failed = false;
    for (const auto& [x, y] : {std::pair{780, 20}, std::pair{700, 580}}) {
        const Rgb at = frame.At(x, y);
        EXPECT_TRUE(Near(at, colour("800x600back"), 8)) << Describe(at) << " at " << x << ", " << y;
        failed |= !Near(at, colour("800x600back"), 8);
    }
    // Each button is its fill (the active New Game its highlight), with its
    // text drawn on it.
    for (int row = 0; row < 5; ++row) {
        const int top = 150 + row * 60;
        const Rgb expected = colour(row == 0 ? "uibit_hilite" : "uibit_fill_2bt");
        const Rgb corner = frame.At(250, top + 34);
        EXPECT_TRUE(Near(corner, expected, 8)) << Describe(corner) << " button " << row;
        int textPixels = 0;
        for (int y = top; y < top + 40; ++y) {
            for (int x = 60; x < 260; ++x) {
                textPixels += Near(frame.At(x, y), expected, 24) ? 0 : 1;
            }
        }
        EXPECT_GT(textPixels, 20) << "button " << row << " shows its text";
        failed |= !Near(corner, expected, 8) || textPixels <= 20;
    }
    if (failed) {
        KeepFailedImage(frame, "title_menu");
    }
}

}  // namespace
