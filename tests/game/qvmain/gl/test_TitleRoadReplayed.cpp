// The new-game road recorded with the client's event capture, then that
// recording replayed into a fresh game, which must reach the same end with
// the player where it stood.
#include <gtest/gtest.h>

#include "RoadReplay.h"

namespace {

using TitleRoadReplayed = road::RoadDriven;

const road::RoadRecordingPaths kTitlePaths = road::RecordingPaths(QEL_ROAD_RECORDINGS, "title");

TEST_F(TitleRoadReplayed, RecordsTheNewGameRoad) {
    ASSERT_NO_FATAL_FAILURE(road::StartRoadRecording(*this, kTitlePaths));
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::FinishRoadRecording(*this, kTitlePaths));
}

TEST_F(TitleRoadReplayed, ReplaysTheRecordingToTheSameEnd) {
    ASSERT_NO_FATAL_FAILURE(road::ReplayRoadRecording(*this, kTitlePaths));
}

}  // namespace
