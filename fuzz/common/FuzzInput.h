// Shared by the fuzz programs that turn their input into a series of calls:
// the input read front to back as bytes, words and floats (zeros once it
// runs out), and the base type of a script command's argument.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qelfuzz {

struct InputReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(Byte()) << (8 * i);
        }
        return v;
    }
    float Float() {
        const uint32_t bits = Word();
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    bool Done() const { return at >= size; }
};

// "int", "[float=0.0]" and the like give "int" and "float".
inline std::string ArgumentBase(const std::string& type) {
    const size_t open = !type.empty() && type[0] == '[' ? 1 : 0;
    return type.substr(open, type.find_first_of("=]") - open);
}

// The next part of a multi-part input, up to the separator "\n===\n" or
// the end; the cursor moves past the separator.
inline std::string NextPart(const char*& cursor, const char* end) {
    static const char kSeparator[] = "\n===\n";
    const char* found = std::search(cursor, end, kSeparator, kSeparator + 5);
    std::string part(cursor, found);
    cursor = found == end ? end : found + 5;
    return part;
}

}  // namespace qelfuzz
