// Writes tuning lines for the death and navigate cameras into the corpus
// folder given as the argument.
#include <string>

#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        qeltest::NumberedSeeds({"m_speedYaw 45\nm_desiredDistance 6\nm_logPitch 0.5",
                                "M_YAW 359.5\nm_desiredPitch -20\nm_logYaw 1",
                                "turn 30\ntilt -10\nspeed 2\nstrafe 1\nroll 15\nraise 3",
                                "m_yaw 1e30\nm_desiredPitch -1e30\nspeed inf\nturn nan"},
                               ".txt"));
}
