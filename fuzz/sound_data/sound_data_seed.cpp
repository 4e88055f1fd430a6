// Writes the seed corpus of fuzz_sound_data into the folder given as the
// argument: wave resources (PCM, behind the prefix, IMA ADPCM, MP3 data
// behind its tag) and registry names with the wave bytes they read.
#include <string>
#include <vector>

#include "Mp3Tone.h"
#include "SeedCorpus.h"
#include "WaveWriter.h"

using qeltest::LE16;

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::string pcm = qeltest::WritePcmWave(8000, 1, 16, 20);
    std::string blocks;
    for (int i = 0; i < 512; ++i) {
        blocks += static_cast<char>((i * 37) & 0xFF);
    }
    const std::string adpcm = qeltest::WriteRiffWave(
        {{"fmt ", qeltest::WaveFormat(17, 1, 22050, 4, LE16(2) + LE16(505))}, {"data", blocks}});
    const std::string adpcmStereo = qeltest::WriteRiffWave(
        {{"fmt ", qeltest::WaveFormat(17, 2, 11025, 4, LE16(2) + LE16(249))}, {"data", blocks}});
    const std::string mp3 = milestest::EncodeMp3Tone(8000, 1, 60);
    const std::string prefix(470, '\x11');
    const std::vector<qeltest::NamedSeed> seeds = {
        {"pcm", std::string(1, '\0') + pcm},
        {"prefixed", std::string(1, '\0') + prefix + pcm},
        {"adpcm", std::string(1, '\0') + adpcm},
        {"adpcm_prefixed", std::string(1, '\0') + prefix + adpcmStereo},
        {"mp3", std::string(1, '\0') + "QMU V1.0" + mp3},
        {"registered", "\x01," + std::to_string(pcm.size()) + ".wav\n" + pcm},
        {"registered_short", "\x01,100\n" + adpcm},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
