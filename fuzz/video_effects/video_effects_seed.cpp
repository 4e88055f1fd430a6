// Writes a few inputs into the corpus folder given as the only argument: a
// row, then a "VideoEffects" table with every effect's columns.
#include "SeedCorpus.h"

namespace {

const std::string kTable =
    "2DA V2.0\n\n   EnableScanNoise EnableSaturation ModulationRed_PC ModulationGreen_PC ModulationBlue_PC "
    "Saturation_PC EnableClairvoyance EnablePsiSight EnableClairvoyanceFull EnableFury\n"
    "0 1 0 **** **** **** **** 0 0 0 0\n"
    "1 0 1 1.0 0.5 0.25 0.75 0 0 0 0\n"
    "2 0 0 **** **** **** **** 1 1 0 0\n"
    "3 0 0 **** **** **** **** 0 0 1 3\n"
    "4 1 1 nan -1e39 2 x 1 1 1 -32769\n";

const std::vector<std::string> kSeeds = {
    std::string{'\0'} + kTable, std::string{'\1'} + kTable, std::string{'\3'} + kTable,
    std::string{'\4'} + kTable, std::string{'\xff'} + kTable,
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".bin"));
}
