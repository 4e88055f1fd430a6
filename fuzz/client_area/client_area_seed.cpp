// Writes area message bodies into the corpus folder given as the argument:
// a full body, an empty area, one with weather and a mini-game, and one
// with a hostile count.
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Bytes(const qeltest::AreaBody& body) {
    const std::vector<uint8_t> bytes = qeltest::WriteAreaBody(body);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    qeltest::AreaBody full;
    full.roomAudioNames = {"room01", "room02"};
    full.attached = {{"room01", "snd_a", "", "wind"}, {"room02", "snd_b", "ring", "bell"}};
    full.pins = {{0x80000011, 1, 2, 3, 1, "Well"}};
    full.numbered = {{7, "Cache", 4, 5, 6}};
    full.sounds = {{0x80000012, 7, 8, 9, {"gull", "wave"}}};
    full.lights = {{0x80000013, 0, 1, 1, 0, 0, 0, 0}};
    full.statics = {{0x80000014, 1, 2, 2, 0, 0, 1, 0}};
    qeltest::AreaBody empty;
    qeltest::AreaBody weather;
    weather.miniGame = 1;
    weather.weatherType = 1;
    weather.weatherActive = 1;
    weather.chanceRain = 40;
    weather.chanceLightning = 20;
    weather.timeOfDay = 3;
    qeltest::AreaBody hostile = full;
    hostile.soundCount = 65535;
    const std::vector<std::string> seeds = {Bytes(full), Bytes(empty), Bytes(weather), Bytes(hostile)};
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
