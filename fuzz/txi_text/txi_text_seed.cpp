// Writes a small seed corpus of texture parameter texts into the folder
// given as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "mipmap 0\nclamp 3\ndownsamplemin 2\ndownsamplemax 4\nfilter TRUE\nisbumpmap 2\n",
        "proceduretype perlin\nproceduretype\nproceduretype dirty\nnumx 2\nnumy 2\ncube 1\n",
        "numchars 2\nfontheight 0.5\nupperleftcoords 2\n0 0 0\n0.5 0 0\nlowerrightcoords\n0.5 1 0\nendlist\n",
        "upperleftcoords 1 raw\n0123456789ab",
        "blending additive\nenvmaptexture NULL\nbumpmaptexture rock\ndecal 1\nwateralpha 0.5\n",
        "specularcolor 1 0.5 0.25\ngamma 2.2\nalphamean 0.5\n" + std::string(9000, 'x') + "\nclamp 1",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".txi"));
}
