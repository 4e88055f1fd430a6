// jcsdis <file.jcs>: prints a compiled script as jcsasm source.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "JcsAssembler.h"

// Exit status 2 means wrong arguments and 1 an unreadable file; after that the status is 0,
// whatever text Disassemble gives.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jcsdis <file.jcs>\n");
        return 2;
    }
    // Binary mode keeps the script's bytes unchanged where text mode would translate line ends.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jcsdis: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fputs(jcsasm::Disassemble(bytes).c_str(), stdout);
    return 0;
}
