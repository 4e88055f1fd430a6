#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qeltest {

// One talk-table entry. Flags -1 means: 1 (text), plus 2 when a sound is
// named, plus 4 when the sound length is not 0. The offset and length
// overrides (-1 = computed) make hostile entries.
struct TlkEntry {
    TlkEntry(std::string text_ = "", std::string sound_ = "", float soundLength_ = 0.0f, int64_t flags_ = -1,
             int64_t textOffset_ = -1, int64_t textLength_ = -1)
        : text(std::move(text_)),
          sound(std::move(sound_)),
          soundLength(soundLength_),
          flags(flags_),
          textOffset(textOffset_),
          textLength(textLength_) {}
    std::string text;
    std::string sound;
    float soundLength;
    int64_t flags;
    int64_t textOffset;
    int64_t textLength;
};

// A talk-table file. "V3.0" writes 40-byte entries, any other version 36.
struct TlkFile {
    std::string version = "V3.0";
    uint32_t language = 0;
    std::vector<TlkEntry> entries;
    int64_t countOverride = -1;
    int64_t stringDataOffsetOverride = -1;
};

std::string WriteTlk(const TlkFile& file);

}  // namespace qeltest
