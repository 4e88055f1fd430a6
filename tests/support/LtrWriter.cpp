/*
 * Builds cumulative letter tables and writes them as bytes. Both Make functions go through
 * FillRuns, which sizes the lists and repeats one run for every context. WriteLtr indexes by the
 * letter count alone, so a table filled by hand needs N, N × N and N × N × N values in its lists.
 */
#include "LtrWriter.h"

#include <cstring>

namespace qeltest {

namespace {

void PutFloat(std::string& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
}

// value is a plain function pointer, so the lambdas passed in cannot capture; only is handed
// through as an argument instead.
LtrTable FillRuns(uint8_t letters, float (*value)(uint8_t letters, uint8_t i, uint8_t only), uint8_t only) {
    LtrTable table;
    table.letters = letters;
    const size_t n = letters;
    const size_t sizes[3] = {n, n * n, n * n * n};
    for (int part = 0; part < 3; ++part) {
        std::vector<float>* lists[3] = {&table.single[part], &table.pairs[part], &table.triples[part]};
        for (int level = 0; level < 3; ++level) {
            lists[level]->resize(sizes[level]);
            // k % n is the letter's place in its run: with three letters, indices 3 to 5 repeat
            // the values of 0 to 2. With no letters the lists are empty and the division is never
            // reached.
            for (size_t k = 0; k < sizes[level]; ++k) {
                (*lists[level])[k] = value(letters, static_cast<uint8_t>(k % n), only);
            }
        }
    }
    return table;
}

}  // namespace

LtrTable MakeEvenLtr(uint8_t letters) {
    return FillRuns(
        letters,
        [](uint8_t n, uint8_t i, uint8_t) { return static_cast<float>(i + 1) / static_cast<float>(n); }, 0);
}

LtrTable MakeSingleLetterLtr(uint8_t letters, uint8_t only) {
    return FillRuns(
        letters, [](uint8_t, uint8_t i, uint8_t pick) { return i >= pick ? 1.0f : 0.0f; }, only);
}

std::string WriteLtr(const LtrTable& table, size_t trimBytes) {
    std::string out = "LTR V1.0";
    out.push_back(static_cast<char>(table.letters));
    const size_t n = table.letters;
    for (int part = 0; part < 3; ++part) {
        for (size_t i = 0; i < n; ++i) {
            PutFloat(out, table.single[part][i]);
        }
    }
    // The file groups by first letter, then by part, while the table groups by part first.
    for (size_t a = 0; a < n; ++a) {
        for (int part = 0; part < 3; ++part) {
            for (size_t i = 0; i < n; ++i) {
                PutFloat(out, table.pairs[part][a * n + i]);
            }
        }
    }
    // ab is first × N + second: with three letters, 5 means letters 1 and 2, whose run starts at
    // 15.
    for (size_t ab = 0; ab < n * n; ++ab) {
        for (int part = 0; part < 3; ++part) {
            for (size_t i = 0; i < n; ++i) {
                PutFloat(out, table.triples[part][ab * n + i]);
            }
        }
    }
    // Trimming more than the whole file leaves it empty instead of wrapping the unsigned size.
    out.resize(out.size() > trimBytes ? out.size() - trimBytes : 0);
    return out;
}

}  // namespace qeltest
