// A fuzz program that carries a seed writer writes its seed corpus, instead
// of fuzzing, when QEL_FUZZ_SEED_FOLDER names a folder.
#pragma once

// The seed writer a fuzz program links: writes the corpus into argv[1] and
// returns the program's exit status.
int QelWriteSeedCorpus(int argc, char** argv);

namespace qelfuzz {

// Writes the seeds and exits when QEL_FUZZ_SEED_FOLDER is set; returns
// otherwise. A harness with its own LLVMFuzzerInitialize calls it first.
void WriteSeedsIfAsked(char* program);

}  // namespace qelfuzz
