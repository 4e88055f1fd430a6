// Writes a small seed corpus of keyword-text models with emitters of every
// kind into the folder given as the only argument.
#include <string>
#include <vector>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    // Neighbouring literals join into one model, and only a comma starts the next, so a lost comma
    // would merge two seeds. The root node comes first because the emitter names it as parent. The
    // third model goes to extremes: its birthrate of 3000000000 is above 2147483647, the largest
    // signed 32-bit value, and its life is negative.
    const std::vector<std::string> seeds = {
        "node dummy root\nparent NULL\nendnode\n"
        "node emitter fire\nparent root\nupdate Fountain\nrender Normal\nblend Normal\nbirthrate 40\n"
        "lifeExp 1.5\nvelocity 2\nsizeStart 0.5\nsizeEnd 0.1\nxgrid 2\nygrid 2\nendnode\n",
        "node dummy root\nparent NULL\nendnode\n"
        "node emitter trail\nparent root\nupdate Fountain\nspawntype 1\nrender Linked\nbirthrate 1000000\n"
        "lifeExp 3\nendnode\n",
        "node dummy root\nparent NULL\nendnode\n"
        "node emitter burst\nparent root\nupdate Explosion\nrender Motion_blur\nbirthrate 3000000000\n"
        "lifeExp -1\nblastRadius 2\nblastLength 1\nendnode\n",
        "node dummy root\nparent NULL\nendnode\n"
        "node emitter one\nparent root\nupdate Single\nloop 1\nrender Billboard_to_World_Z\nbirthrate 1\n"
        "lifeExp 2\nendnode\n",
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".txt"));
}
