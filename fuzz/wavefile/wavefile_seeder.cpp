// Writes a few small WAVE images into the corpus folder given as argument.
#include <string>
#include <vector>

#include "WaveWriter.h"
#include "SeedCorpus.h"

using namespace qeltest;

int QelWriteSeedCorpus(int argc, char** argv) {
    // A 256-byte mono block of 4-bit ADPCM holds one sample in its 4-byte header and two in each
    // remaining byte: 1 + 252 * 2 = 505, the number the fact chunk repeats.
    const std::string adpcm = WaveFormat(17, 1, 22050, 4, LE16(2) + LE16(505));
    const std::vector<std::string> seeds = {
        WritePcmWave(8000, 1, 8, 5),
        WritePcmWave(11025, 2, 16, 3),
        WriteRiffWave({{"data", "abcd"}, {"fmt ", WaveFormat(1, 1, 8000, 8)}}),
        WriteRiffWave(
            {{"LIST", "INFOabc"}, {"fmt ", adpcm}, {"fact", LE32(505)}, {"data", std::string(256, 0)}}),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".wav"));
}
