#include "FuzzSeeds.h"

#include <cstdlib>

namespace qelfuzz {

void WriteSeedsIfAsked(char* program) {
    char* folder = std::getenv("QEL_FUZZ_SEED_FOLDER");
    if (folder == nullptr || *folder == 0) {
        return;
    }
    char* args[] = {program, folder, nullptr};
    const int result = QelWriteSeedCorpus(2, args);
    if (result != 0 || std::getenv("QEL_FUZZ_SEED_THEN_RUN") == nullptr) {
        std::exit(result);
    }
}

}  // namespace qelfuzz

// libFuzzer calls this before it reads its corpus; a harness that defines
// its own replaces this one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    return 0;
}
