// Writes the seed corpus of fuzz_mp3_feed into the folder given as the
// argument: short tones the sound tests encode, mono and stereo, at three
// rates.
#include <string>
#include <vector>

#include "Mp3Tone.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        milestest::EncodeMp3Tone(8000, 1, 100),
        milestest::EncodeMp3Tone(22050, 2, 60),
        milestest::EncodeMp3Tone(44100, 1, 40),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".mp3"));
}
