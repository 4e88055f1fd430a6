// Writes a small seed corpus of keyword-text skinned models into the folder
// given as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        "node dummy root\nparent NULL\nendnode\nnode dummy b1\nparent root\nposition 1 0 0\nendnode\n"
        "node skin body\nparent root\nverts 4\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\ntverts 1\n0 0 0\n"
        "faces 2\n0 1 2 1 0 0 0 0\n0 2 3 1 0 0 0 0\nweights 4\nb1 1\nb1 0.5 root 0.5\nroot 1\nnone 1\n"
        "endnode\n",
        "node dummy root\nparent NULL\nendnode\n"
        "node skin s\nparent root\nverts 3\n0 0 0\n1 0 0\n0 1 0\nfaces 1\n0 1 2 1 0 0 0 0\n"
        "weights 2\nroot 1 s 0.5 x 0.25 y 0.25\nroot -1\ntbone_ref_inv 1\n0 0 0\nendnode\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".txt"));
}
