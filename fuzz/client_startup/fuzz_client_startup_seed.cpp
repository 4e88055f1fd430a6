// Writes a few start-up inputs into the corpus folder given as the only
// argument: a texture row byte, an item category byte, then the settings
// file, "texpacks" and "inventorysnds", separated by "\n===\n".
#include "SeedCorpus.h"

namespace {

const std::string kSeparator = "\n===\n";

std::string Seed(char row, char category, const std::string& settings, const std::string& texpacks,
                 const std::string& sounds) {
    return std::string{row, category} + settings + kSeparator + texpacks + kSeparator + sounds;
}

const std::string kTexPacks =
    "2DA V2.0\n\n   Texture Gui DynMemRatio Mem\n0  tpa gui_a 0.25 1000\n1  tpb gui_b 0.5 2000\n";
const std::string kSounds = "2DA V2.0\n\n   InventorySound\n0  i_drop\n1  ****\n";

const std::vector<std::string> kSeeds = {
    Seed(1, 0, "[Sound Options]\nSound Init=1\nNumber 2D Voices=300\n", kTexPacks, kSounds),
    Seed(2, 1, "[Graphics Options]\nWidth=1280\nRefreshRate=50\nTexture Quality=-1\n", kTexPacks, kSounds),
    Seed(static_cast<char>(255), static_cast<char>(200),
         "[Graphics Options]\nWidth=99999999999\nHeight=-5\nEnableHardwareMouse=\n"
         "[Game Options]\nTooltipDelay Sec=-3\n[Sound Options]\n2D3D Bias=nan\nEAX=\n",
         "2DA V2.0\n\n Texture\n", "2DA V2.0\n\n"),
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".bin"));
}
