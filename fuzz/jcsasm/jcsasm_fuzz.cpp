// Treats the input both as assembler source and as a compiled script; a
// disassembly that does not assemble back to the same bytes aborts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "JcsAssembler.h"

namespace {

void CheckRoundTrip(const std::vector<uint8_t>& bytes) {
    const std::string listing = jcsasm::Disassemble(bytes.data(), bytes.size());
    std::vector<uint8_t> again;
    std::string error;
    if (!jcsasm::Assemble(listing, &again, &error) || again != bytes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 14)) {
        return 0;
    }
    CheckRoundTrip(std::vector<uint8_t>(data, data + size));
    std::vector<uint8_t> bytes;
    std::string error;
    const std::string source(reinterpret_cast<const char*>(data), size);
    if (jcsasm::Assemble(source, &bytes, &error) && bytes.size() < (1u << 16)) {
        CheckRoundTrip(bytes);
    }
    return 0;
}
