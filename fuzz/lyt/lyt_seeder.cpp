// Writes a small seed corpus of room layouts into the folder given as the
// only argument.
#include <string>
#include <vector>

#include "LipLytWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::LytLayout full;
    full.preamble = {"#MAXLAYOUT ASCII", "filedependancy m01aa.max"};
    full.rooms = {{"m01aa_01a", 1.5f, 2.0f, 0.0f}, {"m01aa_02b", -10.0f, 4.25f, 1.0f}};
    full.tracks = {{"track01", 0, 0, 0}};
    full.obstacles = {{"obst01", 1, 2, 3}};
    full.doorHooks = {{"m01aa_01a", "door_01", 0, 1, 2, 3, {1, 0, 0, 0}}};
    qeltest::LytLayout rooms;
    rooms.rooms = full.rooms;
    rooms.lineEnd = "\n";
    const std::vector<std::string> seeds = {qeltest::WriteLayout(full), qeltest::WriteLayout(rooms)};
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
