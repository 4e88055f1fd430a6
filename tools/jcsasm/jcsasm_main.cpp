// jcsasm <source> <output.jcs>: assembles a compiled script.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JcsAssembler.h"

// Exit status 2 means wrong arguments; 1 means that the source could not be read or assembled, or
// the output not written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jcsasm <source> <output.jcs>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jcsasm: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    if (!jcsasm::Assemble(source, &bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Opened after assembling has succeeded, because trunc empties an existing output at once and
    // a faulty source would otherwise destroy the last good one.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test because buffered bytes may reach the disk, and fail, only here.
    out.close();
    if (out.fail()) {
        std::fprintf(stderr, "jcsasm: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
