// The road through the door, the second room, the datapad and the guard's
// conversation, recorded with the client's event capture and replayed
// into a fresh game: the replay reaches the same end, the datapad carried
// and the guard's experience given.
#include <gtest/gtest.h>

#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadQuest.h"
#include "RoadReplay.h"
#include "RoadSecondRoom.h"

namespace {

using RoadReplayDriven = road::RoadDriven;

const road::RoadRecordingPaths kSecondRoomPaths = road::RecordingPaths(QEL_ROAD_RECORDINGS, "secondroom");

TEST_F(RoadReplayDriven, RecordsTheDoorTheDatapadAndTheGuard) {
    ASSERT_NO_FATAL_FAILURE(road::StartRoadRecording(*this, kSecondRoomPaths));
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(road::OpenTheDoorAndCross(*this));
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
    ASSERT_NO_FATAL_FAILURE(road::WalkByKeys(*this));
    ASSERT_NO_FATAL_FAILURE(road::TalkToTheGuard(*this));
    ASSERT_NO_FATAL_FAILURE(road::FinishRoadRecording(*this, kSecondRoomPaths));
}

TEST_F(RoadReplayDriven, TheRecordingReplaysToTheSameEnd) {
    ASSERT_NO_FATAL_FAILURE(road::ReplayRoadRecording(*this, kSecondRoomPaths));
}

}  // namespace
