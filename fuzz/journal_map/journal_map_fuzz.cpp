// Drives the client's quest and world journals with the updates the server's
// journal messages carry (tags, masks, flags, dates, sort keys from the
// input), checking after each step that every display order holds each
// storage index once; then queues the area map's fog for an explored-bits
// grid of the input's size and words, checking the dots stay within the
// grid and the words given.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "CQVCJournal.h"
#include "CQVGuiInGameMap.h"

namespace {

// Turns the input into a run of journal updates followed by one fog grid, all drawn in order from
// a single cursor. The first byte sets the number of steps, and each step spends one byte on
// choosing the operation and more on its arguments. What is left supplies the grid size and its
// words. A broken rule traps, so the fuzzer records the input as a crash.
struct JournalInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Past the end it returns 0 without moving, so callers need no bounds checks and a truncated
    // input still runs to the end of its step.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Dword() {
        uint32_t v = 0;
        // Builds the value low byte first; bytes 01 02 and then the end of the input give 0x0201.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    bool More() const { return at < size; }
};

// Equal sizes, indices in range and no repeats together prove that the order is a permutation.
// With three entries, 2 0 1 passes and 1 0 1 traps at the second 1.
void CheckOrder(const std::vector<int>& order, size_t count) {
    if (order.size() != count)
        __builtin_trap();
    std::vector<uint8_t> seen(count, 0);
    for (int index : order) {
        // The range tests come first so that seen is indexed only with a valid value; the
        // increment marks the index as used.
        if (index < 0 || static_cast<size_t>(index) >= count || seen[static_cast<size_t>(index)]++)
            __builtin_trap();
    }
}

// Only six tags exist, so updates often hit an entry that is already there: both 1 and 7 give q1.
CQelString FuzzTag(uint8_t n) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "q%u", n % 6u);
    return CQelString(tag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JournalInput in{data, size};
    CQVCJournal journal;
    CQVCWorldJournal world;
    // A first byte of 0, or any multiple of 64, skips the journals and goes straight to the fog
    // grid.
    const int steps = in.Byte() % 64;
    for (int step = 0; step < steps && in.More(); ++step) {
        switch (in.Byte() % 12) {
            case 0: {
                SJournalEntry e;
                e.m_sTag = FuzzTag(in.Byte());
                e.m_nFlags = static_cast<uint8_t>(in.Byte() & 7);
                e.m_nDate = in.Byte();
                e.m_nTime = in.Dword();
                // The cast makes bytes from 128 up negative, so 0xFF gives a priority of -1.
                e.m_nPriority = static_cast<int8_t>(in.Byte());
                e.m_nPlanet = static_cast<int8_t>(in.Byte());
                const auto mask = static_cast<uint16_t>(in.Byte() | (in.Byte() << 8));
                journal.Add(e, mask);
                break;
            }
            case 1:
                journal.Remove(FuzzTag(in.Byte()));
                break;
            case 2:
                journal.SetJournalPicture(FuzzTag(in.Byte()), static_cast<int>(in.Dword()));
                break;
            case 3:
                journal.SetActiveSortBy(static_cast<int>(in.Dword()));
                break;
            case 4:
                journal.SetDoneSortBy(static_cast<int>(in.Dword()));
                break;
            case 5:
                journal.DisableSort();
                break;
            case 6:
                journal.EnableSort();
                journal.CallFullUpdateComplete();
                break;
            case 7:
                journal.ClearAll();
                break;
            case 8:
                world.AddEntry(in.Byte() % 4u, CQelString("a"), CQelString(in.Byte() & 1 ? "b" : "c"), in.Byte(),
                               in.Dword());
                break;
            case 9:
                world.DeleteEntry(in.Byte() % 4u);
                break;
            case 10:
                world.AddEntryStrRef(in.Byte() % 4u, 0, in.Byte(), in.Dword());
                break;
            default:
                world.DeleteEntryStrRef(in.Byte() % 4u);
                break;
        }
        // Checking within the loop ties a trap to the step that broke the order.
        CheckOrder(journal.m_cActive.m_lstOrder, journal.m_cActive.m_lstEntries.size());
        CheckOrder(journal.m_cDone.m_lstOrder, journal.m_cDone.m_lstEntries.size());
        CheckOrder(world.m_lstOrder, world.m_lstEntries.size());
        // The index runs from -8 to 247, which covers negative positions and ones past the end of
        // a list.
        journal.GetActiveEntryAt(static_cast<int>(in.Byte()) - 8);
        journal.GetDoneEntryAt(static_cast<int>(in.Byte()) - 8);
    }

    // The fog of a grid of the input's size over the remaining words.
    const int32_t columns = static_cast<int8_t>(in.Byte());
    // Signed like the columns, so zero and negative grid sizes are tried too.
    const int32_t rows = static_cast<int8_t>(in.Byte());
    std::vector<uint32_t> words;
    // Stops at 256 words; a last word cut short is filled up with zero bits.
    while (in.More() && words.size() < 256)
        words.push_back(in.Dword());
    CQVGuiMapHider hider(nullptr);
    const int dots = hider.QueueFog(words.empty() ? nullptr : words.data(), static_cast<uint32_t>(words.size()),
                                    columns, rows, 3.0f, 3.0f, 588.0f, 294.0f);
    // A grid has one more point than cells in each direction: 10 columns and 5 rows give 11 * 6 =
    // 66. A size of zero or less leaves no points, so no dot may be queued.
    const int64_t points = columns > 0 && rows > 0 ? (int64_t{columns} + 1) * (int64_t{rows} + 1) : 0;
    // Each word covers 32 points at most, so three words allow 96 dots and the 66 grid points are
    // the tighter limit.
    if (dots < 0 || dots > points || dots > static_cast<int64_t>(words.size()) * 32)
        __builtin_trap();
    return 0;
}
