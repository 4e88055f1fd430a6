// The demo area's renderer content as a player meets it, driven by SDL
// input only: the first room's light casts stencil shadows of the objects
// under it onto the floor once the graphics options turn shadows on.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "CClientOptions.h"
#include "COzmCamera.h"
#include "COzmObjectLightContainer.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVSObject.h"
#include "GLRender.h"
#include "OzmGLExt.h"
#include "OzmSwitches.h"
#include "Part.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "Scene.h"

namespace {

using road::RoadPoint;

class RendererContentDriven : public road::RoadDriven {
protected:
    // Its screenshots are kept as content_<name>.tga.
    RendererContentDriven() { m_shotPrefix = "content_"; }
    // A mark of the graphics options clicked, and back to play.
    void ClickAGraphicsMark(const std::string& mark) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_OPT"));
        ASSERT_TRUE(WaitFor("optionsingame_p")) << TopLayout();
        ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_GRAPHICS"));
        ASSERT_TRUE(WaitFor("optgraphics_p")) << TopLayout();
        ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", mark));
        ASSERT_NO_FATAL_FAILURE(ClickOn("optgraphics_p", "BTN_BACK"));
        ASSERT_TRUE(WaitFor("optionsingame_p")) << TopLayout();
        ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_EXIT"));
        ASSERT_TRUE(WaitFor("mipc28x6_p")) << TopLayout();
        GoOnIfPaused();
    }
    Scene* AreaScene() {
        CQVCModule* module = m_client->GetModule();
        return module != nullptr && module->m_pArea != nullptr ? dynamic_cast<Scene*>(module->m_pArea->m_pScene)
                                                               : nullptr;
    }
    // The screen pixel of a world point through the game camera, y from the
    // top; x -1 when it is off the screen.
    RoadPoint ScreenPoint(const Vector& world) {
        CQVCModule* module = m_client->GetModule();
        COzmCamera* camera = module != nullptr ? module->Camera() : nullptr;
        if (camera == nullptr)
            return RoadPoint{};
        const Vector screen = camera->MapToScreen(world, false);
        const RoadPoint at{static_cast<int>(screen.x), drawngl::kHeight - 1 - static_cast<int>(screen.y)};
        return at.x >= 0 && at.x < drawngl::kWidth && at.y >= 0 && at.y < drawngl::kHeight ? at : RoadPoint{};
    }
    Vector ServerPosition(const char* tag) {
        CGameObject* object = ServerObject(tag);
        CQVSObject* server = object != nullptr ? object->AsQVSObject() : nullptr;
        return server != nullptr ? server->m_vPosition : Vector();
    }
    // The mean of red, green and blue summed over the 9 by 9 pixels around
    // the point.
    static int Brightness(const Shot& shot, RoadPoint at) {
        int sum = 0;
        int count = 0;
        for (int y = at.y - 4; y <= at.y + 4; ++y)
            for (int x = at.x - 4; x <= at.x + 4; ++x)
                if (x >= 0 && y >= 0 && x < drawngl::kWidth && y < drawngl::kHeight) {
                    const unsigned char* p = shot.At(x, y);
                    sum += p[0] + p[1] + p[2];
                    ++count;
                }
        return count > 0 ? sum / count : 0;
    }
};

// The light over the first room is the focus's shadow light; with the
// shadows mark on, the grass just past the workbench, which stands between
// it and the light, is darker (by the soft shadow's blurred share) than with
// the mark off.
TEST_F(RendererContentDriven, TheFirstRoomsLightCastsTheWorkbenchsShadowWithShadowsOn) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    Frames(10);
    EXPECT_GT(OzmGetAvailableStencilBits(), 0) << "the window has a stencil buffer";
    // Soft shadows (on by default where the renderer has them) frame the
    // stencil shadows: their blur program is made.
    EXPECT_TRUE(enablesoftshadows == 0 || GLRender::cm_nSoftShadowShaderARB != 0);
    Scene* scene = AreaScene();
    ASSERT_NE(scene, nullptr);
    COzmObjectLightContainer* lights = scene->m_cFocusGob.m_pLightContainer;
    ASSERT_NE(lights, nullptr);
    PartLight* light = lights->m_pDistinguishedLight;
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->m_bCastShadows, 0);
    EXPECT_GT(light->m_vWorldPosition.z, scene->m_vSceneFocus.z + 1.75f);

    const Vector bench = ServerPosition("workbench01");
    const Vector away = bench - Vector(light->m_vWorldPosition.x, light->m_vWorldPosition.y, bench.z);
    ASSERT_GT(magnitude(away), 0.5f);
    // 1.1 m out from its middle along the light's way: past the bench's
    // 0.6 by 2 m foot whichever way it is turned, short of where its 1 m
    // top's shadow ends.
    const Vector floor = bench + away * (1.1f / magnitude(away));

    CClientOptions* options = m_client->GetClientOptions();
    // The shadow shows on the grass. An earlier case of the same run may
    // have left the renderer's grass off under a new game's mark that says
    // on: the mark is then clicked off and on again.
    for (int i = 0; i < 2 && (options->m_nGrass == 0 || enablegrass == 0); ++i)
        ASSERT_NO_FATAL_FAILURE(ClickAGraphicsMark("CB_GRASS"));
    ASSERT_NE(enablegrass, 0);
    Frames(2);
    // Likewise the renderer's shadows switch may disagree with the mark: a
    // click makes them agree.
    if ((options->m_nShadows != 0) != (enableshadows != 0)) {
        ASSERT_NO_FATAL_FAILURE(ClickAGraphicsMark("CB_SHADOWS"));
    }
    const bool onAtFirst = enableshadows != 0;
    const RoadPoint firstAt = ScreenPoint(floor);
    const Shot first = Screenshot();
    ASSERT_NO_FATAL_FAILURE(ClickAGraphicsMark("CB_SHADOWS"));
    ASSERT_NE(enableshadows != 0, onAtFirst);
    EXPECT_EQ(options->m_nShadows != 0, enableshadows != 0);
    Frames(2);
    const RoadPoint secondAt = ScreenPoint(floor);
    const Shot second = Screenshot();
    SaveShot(onAtFirst ? first : second, "shadows_on");
    SaveShot(onAtFirst ? second : first, "shadows_off");
    ASSERT_GE(firstAt.x, 0) << GameDump();
    ASSERT_GE(secondAt.x, 0) << GameDump();
    const int on = onAtFirst ? Brightness(first, firstAt) : Brightness(second, secondAt);
    const int off = onAtFirst ? Brightness(second, secondAt) : Brightness(first, firstAt);
    EXPECT_LT(on, off * 85 / 100) << "with shadows " << on << " at " << firstAt.x << "," << firstAt.y << ", without "
                            << off;
}

}  // namespace
