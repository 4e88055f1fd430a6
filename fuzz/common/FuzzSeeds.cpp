#include "FuzzSeeds.h"

#include <cstdlib>

namespace qelfuzz {

void WriteSeedsIfAsked(char* program) {
    char* folder = std::getenv("QEL_FUZZ_SEED_FOLDER");
    if (folder == nullptr || *folder == 0) {
        return;
    }
    char* args[] = {program, folder, nullptr};
    std::exit(QelWriteSeedCorpus(2, args));
}

}  // namespace qelfuzz

// libFuzzer calls this before it reads its corpus; a harness that defines
// its own replaces this one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    return 0;
}
