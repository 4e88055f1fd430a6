// Writes keyword-text models with meshes into the folder given as the only
// argument: a closed cube that casts a shadow under a light, an open square
// that beams, coloured and textured faces, and a light that only lights.
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

const char kCube[] =
    "node trimesh cube\nparent root\nshadow 1\nverts 8\n-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n"
    "1 1 1\n-1 1 1\nfaces 12\n0 2 1 1 0 0 0 0\n0 3 2 1 0 0 0 0\n4 5 6 1 0 0 0 0\n4 6 7 1 0 0 0 0\n"
    "0 1 5 1 0 0 0 0\n0 5 4 1 0 0 0 0\n1 2 6 1 0 0 0 0\n1 6 5 1 0 0 0 0\n2 3 7 1 0 0 0 0\n2 7 6 1 0 0 0 0\n"
    "3 0 4 1 0 0 0 0\n3 4 7 1 0 0 0 0\nendnode\n";

const char kSquare[] =
    "node trimesh square\nparent root\nbeaming 1\nverts 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\ntverts 4\n0 0 0\n1 0 0\n"
    "1 1 0\n0 1 0\ncolors 4\n1 0 0\n0 1 0\n0 0 1\n1 1 1\nbitmap fmtex\nselfillumcolor 0.2 0.2 0.2\n"
    "faces 2\n0 1 2 1 0 1 2 0\n0 2 3 1 0 2 3 0\nendnode\n";

const char kLight[] =
    "node light lamp\nparent root\nposition 0 0 4\ncolor 1 0.8 0.6\nradius 10\nmultiplier 1\nshadow 1\n"
    "endnode\n";

const char kRoot[] = "node dummy root\nparent NULL\nendnode\n";

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::string root = kRoot;
    const std::vector<std::string> seeds = {
        root + kCube + kLight,
        root + kSquare + kLight,
        root + kCube + kSquare,
        root + kLight + "node light dim\nparent root\nambientonly 1\ncolor 0.1 0.1 0.1\nradius 2\nendnode\n" +
            kSquare,
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".txt"));
}
