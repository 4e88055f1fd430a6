// Linked into the fuzz programs whose inputs allocate and free many blocks
// (a decoder's contexts, an object's records). With the address checker's
// default quarantine of 256 MB each input's blocks come from memory untouched
// for hundreds of inputs, and the page faults cost more than the input's own
// work. 16 MB still holds back what the last inputs freed, so a block used
// after its free within an input, or soon after, is still caught.
// ASAN_OPTIONS given at the run overrides this.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
