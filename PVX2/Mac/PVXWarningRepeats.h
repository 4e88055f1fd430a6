#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace PVX {

// The warnings log's repeat rule: an entry (or a group of entries sharing a
// key, such as every fault of one data file) is written at most once a
// minute to one log. Remembers at most kMaxKeys keys; past that the ones
// whose minute is over are forgotten, and when all are still fresh the
// memory starts again (a repeat may then get through, nothing is lost).
// Not thread-safe: the log's writer calls it under its own lock.
class WarningRepeats {
public:
    static constexpr int64_t kWindowMs = 60 * 1000;
    static constexpr size_t kMaxKeys = 512;

    // True when the entry of the key may go to the log at nowMs (a
    // steady clock's milliseconds); it then counts as written. A log of
    // another path than the last one asked about starts with no memory.
    bool Admit(const std::string& log, const std::string& key, int64_t nowMs);

private:
    std::string m_sLog;
    std::unordered_map<std::string, int64_t> m_mWritten;
};

}  // namespace PVX
