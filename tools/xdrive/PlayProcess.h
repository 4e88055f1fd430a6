#pragma once
// The game started from outside as a player starts it: scripts/play run
// in a folder of its own, with a user folder of its own there.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct PlayProcess {
    // The folder holding scripts/play; the run's files go there: play.log
    // (the script's and the game's output), gui.txt (the game's GUI state
    // file) and user/ (data, config, state, cache, run and tmp).
    std::string folder;
    // The X display (":N") and the built tree the script takes the game from.
    std::string display, buildDir;
    // Adds to an earlier run's play.log instead of starting it again.
    bool appendLog = false;
    // More variables of the game's environment.
    std::vector<std::pair<std::string, std::string>> env;

    // Forks and runs the script; the child's pid, -1 without a fork.
    pid_t Start() const;
};
