// The game played on the display from the title menu to the program's end,
// driven only by SDL input events as a player gives them, and recorded
// whole with the client's event capture; the second case replays that
// recording into a fresh game, with a user folder and a settings file of
// its own, to the program's end, and compares what it left (the saves it
// wrote, the changed setting, the screens) and what the game went through
// on the way (the modules, the player's experience, level and hit points,
// the credits, what was carried, the card hand's draws, the race's end). The replay runs one recorded frame per frame,
// each at the recorded frame's time with the pause timer (the GUI's time)
// where the recorded one stood, its server's timers take the steps the
// recorded server's took, and each of its module loads (the new game's,
// the save's, the race's) lines up with the recorded one however many
// frames either took. The road's first look at the demo area is kept as a
// PNG beside the test's build files (the README's picture of the demo).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <string>
#include <vector>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadMiniGame.h"
#include "RoadQuest.h"
#include "RoadReplay.h"
#include "RoadSecondRoom.h"
#include "RoadStoreToQuit.h"

namespace {

using RoadEndToEnd = road::RoadDriven;

const road::RoadRecordingPaths kRoadPaths = road::RecordingPaths(QEL_ROAD_RECORDINGS, "road");

// The screenshot as a PNG, top row first.
bool SavePicture(const road::RoadDriven::Shot& shot, const std::string& path) {
    std::vector<unsigned char> rows(shot.rgba.size());
    const size_t pitch = static_cast<size_t>(drawngl::kWidth) * 4;
    for (int y = 0; y < drawngl::kHeight; ++y)
        std::copy_n(shot.At(0, y), pitch, rows.begin() + static_cast<std::ptrdiff_t>(y * pitch));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), drawngl::kWidth, drawngl::kHeight, 32,
                                                              static_cast<int>(pitch), SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr)
        return false;
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

TEST_F(RoadEndToEnd, TitleMenuToTheProgramsEnd) {
    ASSERT_NO_FATAL_FAILURE(road::StartRoadRecording(*this, kRoadPaths));
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    const Shot shot = Screenshot();
    ExpectAreaDrawn(shot);
    EXPECT_TRUE(SavePicture(shot, std::string(QEL_DRAWN_FAILED) + "/road_demo_area.png")) << SDL_GetError();
    ASSERT_NO_FATAL_FAILURE(road::WalkByKeys(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByMouse(*this));
    ASSERT_NO_FATAL_FAILURE(road::OpenTheDoorAndCross(*this));
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
    ASSERT_NO_FATAL_FAILURE(road::FightTheRaider(*this));
    ASSERT_NO_FATAL_FAILURE(road::LevelUpFromTheFight(*this));
    ASSERT_NO_FATAL_FAILURE(road::BuyAndEquipAtTheMerchant(*this));
    ASSERT_NO_FATAL_FAILURE(road::ChangeASettingKeptInTheFile(*this));
    ASSERT_NO_FATAL_FAILURE(road::SaveAndQuitToTheTitle(*this));
    ASSERT_NO_FATAL_FAILURE(road::LoadTheSaveFromTheTitle(*this));
    ASSERT_NO_FATAL_FAILURE(road::FindTheDatapadCarried(*this));
    ASSERT_NO_FATAL_FAILURE(road::PlayACardHandWithAWager(*this));
    ASSERT_NO_FATAL_FAILURE(road::PlayMiniGameRun(*this));
    ASSERT_NO_FATAL_FAILURE(road::QuitTheGameWithExitCodeZero(*this));
    ASSERT_NO_FATAL_FAILURE(road::FinishRoadRecording(*this, kRoadPaths));
}

TEST_F(RoadEndToEnd, TheRecordedRoadReplaysToTheSameEnd) {
    ASSERT_NO_FATAL_FAILURE(road::ReplayRoadRecording(*this, kRoadPaths));
}

}  // namespace
