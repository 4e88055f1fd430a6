// Writes a small seed corpus of keyword-text models into the folder given
// as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

// Hands four keyword texts to the shared corpus writer, numbered and with a .txt ending. The fuzz
// target serves one input as model, animation and remapping text alike, so a single seed can mix
// node blocks with lines for the other readers.
int QelWriteSeedCorpus(int argc, char** argv) {
    // The second text puts its tverts1offset block after the last endnode, outside the nodes. In
    // the third, "verts 3 raw" is followed by 36 characters, which is three vertices of three
    // four-byte values.
    const std::vector<std::string> seeds = {
        "radius 3\nnode dummy a\nparent NULL\nposition 1 2 3\norientation 0 0 1 1\nendnode\n"
        "node light b\nparent a\ncolor 1 1 1\ntexturenames 1\nflare\nendnode\n",
        "node trimesh c\nparent NULL\nverts 4\n0 0 0\n1 0 0\n1 1 0\n0 1 1\ntverts 2\n0 0 0\n1 1 0\n"
        "texture1 lm\ntverts1 1\n0 0 0\ncolors 4\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n"
        "faces 2\n0 1 2 1 0 1 1 0\n0 2 3 2 0 1 0 0\nscale 2\nendnode\n"
        "node skin s\nparent c\nweights\nbone 1\nendlist\nendnode\n"
        "tverts1offset 4\n1\n0\n0\n1\n",
        "node aabb w\nparent NULL\nverts 3\n0 0 0\n1 0 0\n0 1 0\nfaces 1\n0 1 1 1 0 0 0 0\n"
        "aabb 0 0 0 2 1 1 -1\n0 0 0 1 1 1 0\n1 0 0 2 1 1 -1 4\n1 0 0 2 1 1 1\n1 0 0 2 1 1 2\nendnode\n"
        "node danglymesh d\nparent w\nverts 3 raw\n000011112222333344445555666677778888\n"
        "constraints 3\n0\n1\n2\nfaces 1\n0 1 2 1 0 0 0 0\nendnode\n",
        "animlength x 2\nevent 1 hit\nnode glowblade g\nparent NULL\nverts 2\n0 0 0\n1 0 0\n"
        "colors 2\n0 0 0\n0.004 0 0.004\nfaces 1\n0 1 0 0 0 0 0 0\nendnode\n"
        "node emitter e\nparent g\nupdate Fountain\nbirthrate 3\np2p 1\nrandom 3\nendnode\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".txt"));
}
