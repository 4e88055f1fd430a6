#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Little-endian reads and writes of GFF numbers at any alignment.
inline uint32_t GffGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void GffPut32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline float GffGetFloat(const uint8_t* p) {
    uint32_t bits = GffGet32(p);
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

inline void GffPutFloat(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    GffPut32(p, bits);
}

// The label cut or zero-padded to the 16 bytes it is stored and compared as.
inline void GffMakeLabel(const char* label, char out[16]) {
    std::memset(out, 0, 16);
    for (int i = 0; i < 16 && label[i] != 0; ++i) {
        out[i] = label[i];
    }
}

// The 16 label bytes as two little-endian words. Built in registers: a key
// written byte by byte and read back as words would stall each lookup on
// the store.
struct GffLabelKey {
    uint64_t lo;
    uint64_t hi;
    bool operator==(const GffLabelKey& other) const { return lo == other.lo && hi == other.hi; }
};

inline GffLabelKey GffMakeLabelKeyBytes(const char* label) {
    GffLabelKey key{0, 0};
    int i = 0;
    for (; i < 8 && label[i] != 0; ++i) {
        key.lo |= static_cast<uint64_t>(static_cast<uint8_t>(label[i])) << (8 * i);
    }
    if (i == 8) {
        for (int j = 0; j < 8 && label[8 + j] != 0; ++j) {
            key.hi |= static_cast<uint64_t>(static_cast<uint8_t>(label[8 + j])) << (8 * j);
        }
    }
    return key;
}

// The bytes of word up to its first zero byte, and whether it held one.
inline uint64_t GffWordBeforeZero(uint64_t word, bool& ended) {
    uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
    ended = zeros != 0;
    if (!ended) {
        return word;
    }
    // The lowest flagged byte is the first zero; flags above it may be borrows.
    unsigned shift = static_cast<unsigned>(__builtin_ctzll(zeros)) & ~7u;
    return shift == 0 ? 0 : word & (~0ull >> (64 - shift));
}

// Reads 16 bytes at label, which may run past the text's end but stays within
// its memory page, so the read cannot fault; only the bytes before the text's
// zero are used. Hidden from the address checker for that reason.
#if defined(__clang__)
__attribute__((no_sanitize("address")))
#else
__attribute__((no_sanitize_address))
#endif
inline GffLabelKey GffMakeLabelKeyWords(const char* label) {
    // The compiler must not reason about the object the pointer came from.
    __asm__("" : "+r"(label));
    uint64_t words[2];
    __builtin_memcpy(words, label, sizeof(words));
    bool ended = false;
    GffLabelKey key{GffWordBeforeZero(words[0], ended), 0};
    if (!ended) {
        key.hi = GffWordBeforeZero(words[1], ended);
    }
    return key;
}

inline GffLabelKey GffMakeLabelKey(const char* label) {
    constexpr uintptr_t kPage = 4096;
    if constexpr (std::endian::native == std::endian::little) {
        if ((reinterpret_cast<uintptr_t>(label) & (kPage - 1)) <= kPage - 16) {
            return GffMakeLabelKeyWords(label);
        }
    }
    return GffMakeLabelKeyBytes(label);
}

inline uint64_t GffGet64(const uint8_t* p) {
    return static_cast<uint64_t>(GffGet32(p)) | static_cast<uint64_t>(GffGet32(p + 4)) << 32;
}

// The key of 16 stored label bytes.
inline GffLabelKey GffStoredLabelKey(const uint8_t* stored) {
    return GffLabelKey{GffGet64(stored), GffGet64(stored + 8)};
}
