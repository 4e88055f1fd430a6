/*
 * Keeps a table of iconv descriptors for each thread, indexed by mode, source and destination
 * encoding. Get opens an entry on its first use, remembers a pair that iconv refuses, and resets
 * the descriptor before handing it out; the table's destructor closes the open ones.
 */
#include "PVXIconvCache.h"

#include <string>

namespace {

constexpr unsigned kEncCount = 20;
const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

struct ThreadDescriptors {
    iconv_t cd[2][kEncCount][kEncCount];
    bool failed[2][kEncCount][kEncCount];

    ThreadDescriptors() {
        for (unsigned m = 0; m < 2; ++m) {
            for (unsigned f = 0; f < kEncCount; ++f) {
                for (unsigned t = 0; t < kEncCount; ++t) {
                    cd[m][f][t] = kNotOpen;
                    failed[m][f][t] = false;
                }
            }
        }
    }
    ~ThreadDescriptors() {
        for (auto& mode : cd) {
            for (auto& row : mode) {
                for (iconv_t& d : row) {
                    if (d != kNotOpen) {
                        iconv_close(d);
                    }
                }
            }
        }
    }
};

thread_local ThreadDescriptors t_descriptors;

// A value of 20 or more falls back to entry 0, which keeps the table index in range.
unsigned Index(PVX::StrEnc enc) {
    return enc < kEncCount ? static_cast<unsigned>(enc) : 0u;
}

}  // namespace

iconv_t PVXIconvCache::Get(PVX::StrEnc from, PVX::StrEnc to, Mode mode) {
    const unsigned f = Index(from);
    const unsigned t = Index(to);
    iconv_t& cd = t_descriptors.cd[mode][f][t];
    if (cd == kNotOpen) {
        bool& failed = t_descriptors.failed[mode][f][t];
        // A refused pair is not tried again on this thread.
        if (failed) {
            return kNotOpen;
        }
        std::string toName = PVX::StrEncIconvName(static_cast<PVX::StrEnc>(t));
        if (mode == kLossy) {
            // The suffixes belong on the destination name, where iconv_open looks for them.
            toName += "//TRANSLIT//IGNORE";
        }
        cd = iconv_open(toName.c_str(), PVX::StrEncIconvName(static_cast<PVX::StrEnc>(f)));
        if (cd == kNotOpen) {
            failed = true;
            return kNotOpen;
        }
    }
    // Null buffers return the descriptor to its initial shift state, so a conversion broken off
    // earlier does not affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}
