#pragma once
// Per-thread iconv descriptors, opened on first use for each encoding pair and
// closed when the thread ends. A descriptor is only ever used by the thread
// that opened it, so no lock is needed.
#include <iconv.h>

#include "MacUtils.h"

class PVXIconvCache {
public:
    enum Mode {
        kLossy = 0,   // transliterate what the destination lacks, drop invalid input
        kStrict = 1,  // stop at the first character that cannot be converted
    };

    // The calling thread's descriptor for the pair, reset to its initial
    // state, or (iconv_t)-1 when iconv cannot convert between the two.
    // Both encodings must already be resolved (no Windows ANSI value).
    static iconv_t Get(PVX::StrEnc from, PVX::StrEnc to, Mode mode);
};
