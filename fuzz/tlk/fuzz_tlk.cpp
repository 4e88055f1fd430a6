/*
 * Writes each input to a file in a private folder, opens it as a talk table, then fetches strings
 * and parses their text. The folder is entered once per process, and the file must be written
 * before the table adds it by name.
 */
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "CTlkTable.h"

namespace {

// The talk table reads files: each input is written to a private folder and
// opened from there.
bool EnterFolder() {
    static bool entered = chdir(qelfuzz::ScratchFolder("fuzz_tlk").c_str()) == 0;
    return entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!EnterFolder()) {
        return 0;
    }
    if (!qelfuzz::WriteBytes("fz.tlk", data, size)) {
        return 0;
    }
    CTlkTable table;
    table.SetCustomToken(0, CQelString("custom"));
    if (!table.AddFile(CQelString("HD0:fz"), 0)) {
        return 0;
    }
    STR_RES result;
    for (uint32_t ref = 0; ref < 32; ++ref) {
        for (unsigned char gender = 0; gender < 2; ++gender) {
            // The number is repeated in the top byte, so 3 is fetched as 0x03000003.
            table.Fetch(ref | (ref << 24), result, gender);
            table.ParseStr(result.szText);
        }
    }
    table.FetchInternal(0xFFFFFFFFu, result, 1);
    table.FetchInternal(0x00FFFFFFu, result, 1);
    return 0;
}
