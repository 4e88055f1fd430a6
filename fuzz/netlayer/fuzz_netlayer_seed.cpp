// Writes a small seed corpus of net-layer step lists into the folder given
// as the only argument.
#include <string>
#include <vector>

#include "NetLayerScript.h"
#include "SeedCorpus.h"

using namespace netlayerfuzz;

int QelWriteSeedCorpus(int argc, char** argv) {
    // The explicit length keeps the embedded zero bytes, which would otherwise end the string.
    // "Ada" is a separate literal because its letters are hex digits and would be taken into the
    // \x03 escape.
    const std::string request = std::string("XQCSU\0\0\x10\x03", 9) + "Ada";
    const std::string reply("XQCRAC\x10U\0\0", 10);
    // In the third seed 0x10 makes the near-wrap distance 4 bytes, so the 100-byte payload runs
    // past the mark.
    const std::vector<std::string> seeds = {
        Step(kClientSends, request) + Step(kServerDrains, "") + Step(kClientDrains | kConnecting, ""),
        Step(kServerSends | kConnecting, reply) + Step(kClientDrains, ""),
        Step(kClientSends | kNearWrap | 0x10, std::string(100, 'p')) + Step(kClientSends, "sModule.Load") +
            Step(kServerDrains, ""),
        Step(kClientSends, std::string("XQCSU\0\0\x20\x05", 9) + "Bo") + Step(kServerDrains, ""),
        Step(kClientSends, "pe-echo") + Step(kServerDrains, "") + Step(kClientDrains, ""),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
