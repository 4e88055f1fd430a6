// The follow camera in the running demo game on the display: with the player
// near a wall of the second room and the camera turned so that its place
// behind the player lies beyond that wall, the camera stops on the room's
// side, nearer the player, and the frame shows the room with nothing of the
// void beyond its walls; turned away, it eases back out to its full
// distance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCameraOnAStick.h"
#include "CQVGuiManager.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "DrawnGlFixture.h"
#include "OzmGlobals.h"
#include "Quaternion.h"

namespace {

using drawngl::kHeight;
using drawngl::kWidth;

// The second room spans x 10 to 20 and y 0 to 10, walled at x = 20, y = 0
// and y = 10; it opens to the first room at x = 10. The player stands 2.5 m
// from the wall at y = 10 and 2 m from the one at x = 20.
constexpr float kWallY = 10.0f;
const Vector kNearTheWalls(18.0f, kWallY - 2.5f, 0.0f);
// Headings (degrees) of the camera's view that put its place behind the
// player beyond the wall at y = 10, and back into the room.
constexpr float kLookingFromTheWall = 180.0f;
constexpr float kLookingAtTheWall = 0.0f;

class FollowCameraInPlayGl : public drawngl::DrawnGame {
protected:
    CQVCModule* Module() { return m_client->GetModule(); }
    Vector CameraPosition() { return Module()->m_pCamera->GetPosition(); }
    Vector PlayerPosition() { return m_client->GetPlayerCreature()->m_vPosition; }
    // The camera's distance from the player, across the floor.
    float Reach() {
        const Vector d = CameraPosition() - PlayerPosition();
        return std::sqrt(d.x * d.x + d.y * d.y);
    }
    // Jumps the player's creature; the client follows in the next frames.
    void JumpPlayer(const Vector& to) {
        CQVSCreature* player = FirstPlayer()->GetGameObject()->AsQVSCreature();
        player->SetPosition(to, 1, 0, 0);
        player->UpdateSubareasOnJumpPosition(to, player->GetArea()->m_idSelf, 1);
        for (int i = 0; i < 10; ++i) {
            usleep(10000);
            Frame();
        }
    }
    // The follow camera's wanted heading, as the player's turn input sets
    // it, with nothing to frame; then one frame.
    void FrameLooking(float heading) {
        CQVCameraOnAStick* follow = Module()->FollowCamera();
        follow->ClearLookAtTarget();
        follow->m_qDesiredOrientation = YawPitchRoll(heading, follow->m_fPresetPitch, 0.0f);
        Frame();
    }
    // The share of the lower half of the frame (below the level view's
    // horizon) that something drew on.
    static double LowerHalfDrawn(const std::vector<unsigned char>& rgba) {
        int drawn = 0;
        for (size_t i = 0; i < rgba.size() / 2; i += 4)
            drawn += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
        return static_cast<double>(drawn) / (kWidth * kHeight / 2);
    }
    void KeepFailedImage(const std::vector<unsigned char>& rgba, const char* name) {
        const std::string path = std::string(QEL_DRAWN_FAILED) + "/" + name + ".tga";
        std::ofstream(path, std::ios::binary) << drawngl::FrameTga(rgba);
        ADD_FAILURE() << "the frame is kept in " << path;
    }
};

TEST_F(FollowCameraInPlayGl, StopsShortOfAWallAndEasesBackOutWhenTurnedAway) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    WaitForPlay();
    if (HasFatalFailure())
        return;
    JumpPlayer(kNearTheWalls);
    ASSERT_NE(Module()->FollowCamera(), nullptr);
    ASSERT_EQ(Module()->CameraBehavior(-1), Module()->FollowCamera()) << "the follow camera is the one in use";
    const float full = Module()->FollowCamera()->m_fDist;
    ASSERT_GT(full, 2.5f + 1.0f) << "the camera's place lies beyond the wall";

    for (int i = 0; i < 30; ++i)
        FrameLooking(kLookingFromTheWall);
    g_bShowIndicator = 0;
    const std::vector<unsigned char> blocked = DrawAndRead();
    const Vector camera = CameraPosition();
    std::printf("looking from the wall: camera %.3f %.3f %.3f, reach %.3f, lower half drawn %.3f\n", camera.x,
                camera.y, camera.z, Reach(), LowerHalfDrawn(blocked));
    EXPECT_LT(camera.y, kWallY) << "the camera stays on the room's side of the wall";
    EXPECT_GT(camera.y, PlayerPosition().y) << "still behind the player";
    EXPECT_LT(Reach(), full - 1.0f) << "the wall shortened the distance";
    // From outside, the view would pass the end of the wall at x = 20 and
    // show the void beyond it, where nothing is drawn.
    EXPECT_GE(LowerHalfDrawn(blocked), 0.99) << "the frame shows the room alone";
    if (HasFailure())
        KeepFailedImage(blocked, "follow_camera_wall");

    // Turned away, the way behind the player is open: the camera eases out
    // frame by frame to its full distance.
    std::vector<float> reaches;
    for (int i = 0; i < 30; ++i) {
        FrameLooking(kLookingAtTheWall);
        reaches.push_back(Reach());
    }
    std::printf("turned away: reach first %.3f, last %.3f\n", reaches.front(), reaches.back());
    EXPECT_LT(CameraPosition().y, PlayerPosition().y) << "the camera swung to the other side";
    EXPECT_LT(reaches.front(), full - 0.5f) << "it does not jump out at once";
    for (size_t i = 1; i < reaches.size(); ++i)
        EXPECT_GE(reaches[i], reaches[i - 1] - 0.01f) << "frame " << i;
    EXPECT_NEAR(reaches.back(), full, 0.05f);
}

}  // namespace
