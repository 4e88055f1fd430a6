// The driven road recorded with the client's event capture and replayed
// into a fresh game. The recording is switched on as a player switches it
// on: the start-up console script turns capture on, so the capture file in
// the user's logs folder holds the session from the title menu on. The
// replay puts that file back in the logs folder, allows playback in the
// settings file and starts it from the start-up script; from then on the
// game runs on the recorded input alone, at the recorded frame times.
//
// What the session reached is kept beside the recording as lines of text:
// the modal panel on top, the module and the area of the player, the
// player's line of the game dump, the saves of the user's save folder (each
// test has a user folder of its own, so the replay's load list holds only
// what its own replayed save wrote), and the GUI state dump with what can
// differ between two runs of the same input left out. The replay compares
// its own lines with them when the recording has played out; the player's
// position within a small tolerance.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RoadDriver.h"

namespace road {

// The recording (the capture file as written) and the state it reached
// beside it, under one folder of the build tree.
struct RoadRecordingPaths {
    std::string capture;
    std::string state;
};
RoadRecordingPaths RecordingPaths(const std::string& folder, const std::string& name);

// Writes the start-up script line and runs the script as the program's
// start runs it.
void RunStartupLine(const std::string& line);

// The lines that the replay must reach: "top <layout>" (the modal panel on
// top, "in play" without one), "exit <code>" (the code the program's loop
// ended with, -1 while it runs), "module <name>", "area <tag>", "player <x>
// <y> <z> area ..." (or ""), "hit points <current> of <maximum>" (or ""),
// "credits <n>", "equipped <slot> <tag>" for what the player holds, "alive
// <tag>" for each creature and placeable of the area that is not dead,
// "carried <tag> <stack>" for each item the player carries, "save <folder>"
// for each save of the user's save folder (" named" after the one that
// keeps the typed name), "save summary <folder>: ..." with what the save
// list reads of it, "save file <folder>/<file> <size> [<digest>]" for its
// files, "setting <line>" for the settings file's changed mark, "seen
// <name> <value>" for each value the session went through (the module, the
// credits, what is carried, the card table's hands, the race's result),
// then the state dump's panels with their control lines, in the order of
// their names.
std::vector<std::string> RoadEndState(RoadDriven& road);

// Capture on from the start, before the title menu shows; an earlier
// recording at the paths is removed first.
void StartRoadRecording(RoadDriven& road, const RoadRecordingPaths& paths);
// Capture off; the capture file and the end state are copied to the paths.
// The session is let come to rest first, unless the program's loop has
// ended.
void FinishRoadRecording(RoadDriven& road, const RoadRecordingPaths& paths);
// A fresh game replays the recording from the title menu without any
// pushed input and reaches the recorded end state; a recording that ends
// with the program's exit plays out as the replayed loop ends.
void ReplayRoadRecording(RoadDriven& road, const RoadRecordingPaths& paths);

}  // namespace road
