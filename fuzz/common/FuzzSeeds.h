// A fuzz program that carries a seed writer writes its seed corpus, instead
// of fuzzing, when QEL_FUZZ_SEED_FOLDER names a folder; with
// QEL_FUZZ_SEED_THEN_RUN set too it goes on to run as asked (replaying the
// corpus it wrote, in one process).
#pragma once

// The seed writer a fuzz program links: writes the corpus into argv[1] and
// returns the program's exit status.
int QelWriteSeedCorpus(int argc, char** argv);

namespace qelfuzz {

// Writes the seeds and exits when QEL_FUZZ_SEED_FOLDER is set (returns
// after writing them under QEL_FUZZ_SEED_THEN_RUN); returns otherwise. A harness with its own LLVMFuzzerInitialize calls it first.
void WriteSeedsIfAsked(char* program);

}  // namespace qelfuzz
