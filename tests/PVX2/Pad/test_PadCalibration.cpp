/*
 * Checks the text file that keeps pad axis ranges between runs. Parsing is tried on literal texts,
 * then Store and Load are run on a file in a temporary directory. The parsed table maps a pad's
 * location to its list of axis ranges.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PadCalibration.h"
#include "TempDir.h"

namespace {

// After the header each line holds location, axis, minimum and maximum, parted by single spaces;
// the last newline may be missing. The location is unsigned, so 4294967295 passes and 4294967296
// fails, while the limits are signed 32-bit numbers.
TEST(PadCalibration, ParsesOnlyWholeWellFormedFiles) {
    const struct {
        const char* text;
        bool ok;
        size_t entries;
    } cases[] = {
        {"PVXPadCalibration 1\n", true, 0},
        {"PVXPadCalibration 1\n337641472 15 -20000 20000\n337641472 17 -32768 32512", true, 2},
        {"PVXPadCalibration 1\n4294967295 20 -2147483648 2147483647\n", true, 1},
        {"", false, 0},
        {"PVXPadCalibration 2\n", false, 0},
        {"PVXPadCalibration 1\n1 15 -20000\n", false, 0},            // field missing
        {"PVXPadCalibration 1\n1 15 -20000 20000 7\n", false, 0},    // field too many
        {"PVXPadCalibration 1\n4294967296 15 0 0\n", false, 0},      // location out of range
        {"PVXPadCalibration 1\n1 15 -2147483649 0\n", false, 0},     // below 32 bits
        {"PVXPadCalibration 1\n1 15 00000000000001 0\n", false, 0},  // too many digits
        {"PVXPadCalibration 1\n-1 15 0 0\n", false, 0},
        {"PVXPadCalibration 1\n1  15 0 0\n", false, 0},  // double space
        {"PVXPadCalibration 1\n1 15 - 0\n", false, 0},
        {"PVXPadCalibration 1\n1 15 0 0\r\n", false, 0},
        {"PVXPadCalibration 1\n\n", false, 0},
    };
    for (const auto& c : cases) {
        PadCalibrationTable table;
        EXPECT_EQ(c.ok, PadCalibration::Parse(c.text, std::strlen(c.text), table)) << c.text;
        // Counted over all pads, so a refused text must also leave no entries from its good lines.
        size_t entries = 0;
        for (const auto& pad : table)
            entries += pad.second.size();
        EXPECT_EQ(c.entries, entries) << c.text;
    }
}

TEST(PadCalibration, RefusesTooManyAxesAndHugeFiles) {
    std::string text = "PVXPadCalibration 1\n";
    for (int i = 0; i < 65; ++i)
        text += "7 15 0 0\n";
    PadCalibrationTable table;
    EXPECT_FALSE(PadCalibration::Parse(text.data(), text.size(), table));
    std::string huge(PadCalibration::kMaxFileBytes + 1, 'x');
    EXPECT_FALSE(PadCalibration::Parse(huge.data(), huge.size(), table));
}

// Store replaces a pad's whole list instead of merging it: the third call gives pad 1 only axis
// 15, so axis 16 is gone, while pad 2 keeps its range.
TEST(PadCalibration, StoreReplacesOnePadAndKeepsTheOthers) {
    qeltest::TempDir dir;
    const std::string path = dir.Join("cache.txt");
    PadCalibration::Store(path, 1, {{15, -1, 1}, {16, -2, 2}});
    PadCalibration::Store(path, 2, {{15, -3, 3}});
    PadCalibration::Store(path, 1, {{15, -4, 4}});
    PadCalibrationTable table;
    ASSERT_TRUE(PadCalibration::Load(path, table));
    ASSERT_EQ(2u, table.size());
    int32_t min = 0, max = 0;
    EXPECT_TRUE(GetMinMax(table[1], 15, &min, &max));
    EXPECT_EQ(-4, min);
    EXPECT_EQ(4, max);
    EXPECT_FALSE(GetMinMax(table[1], 16, &min, &max));
    EXPECT_EQ(-4, min);  // left as it was
    EXPECT_TRUE(GetMinMax(table[2], 15, &min, &max));
    EXPECT_EQ(3, max);

    // An unreadable cache is started afresh.
    ASSERT_TRUE(dir.WriteFile("cache.txt", "garbage"));
    PadCalibration::Store(path, 5, {{20, 0, 9}});
    // The table still holds two pads from the first Load, so the size of 1 also shows that Load
    // replaces the old contents.
    ASSERT_TRUE(PadCalibration::Load(path, table));
    EXPECT_EQ(1u, table.size());
}

}  // namespace
