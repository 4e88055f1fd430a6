// A command file run from disk, and the same bytes read as a memory stream
// through every line and block reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "OzmConsole.h"
#include "OzmResource.h"

namespace {

volatile size_t gSink = 0;
void Say(char* text) {
    std::string copy(text);
    gSink = gSink + copy.size();
}
ConsoleFunc gSay("say", Say);

const uint8_t* gData = nullptr;
int gSize = 0;

// Hands out the input itself without a copy, whatever name is asked for. Release therefore has
// nothing to free.
void* Serve(char*, char*, int* size) {
    *size = gSize;
    return const_cast<uint8_t*>(gData);
}
void Release(void*, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folder change happens once per process, and config.txt below is a relative name that
    // relies on it.
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_console_script").c_str()) == 0;
    if (!entered)
        return 0;
    if (!qelfuzz::WriteBytes("config.txt", data, size))
        return 0;
    char name[] = "config.txt";
    dofile(name);

    gData = data;
    gSize = static_cast<int>(size);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    int got = 0;
    OpenResource* stream = OzmResGet("m", ".txt", &got, true);
    if (stream != nullptr) {
        // An empty input has no first byte to read, so it uses 1. A first byte of 16 asks for
        // blocks of 16 % 7 = 2 bytes between lines, then blocks of 16.
        const unsigned step = size > 0 ? data[0] : 1;
        while (OzmResGetNextLine() != nullptr && OzmResGetDataBytes(step % 7, stream) != nullptr)
            gSink = gSink + 1;
        while (OzmResGetData(static_cast<int>(step)) != nullptr)
            gSink = gSink + 1;
        OzmResFree(stream, got);
    }
    // The hooks serve a pointer that is valid only during this call, so they are cleared before
    // returning.
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    return 0;
}
