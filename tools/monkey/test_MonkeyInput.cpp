#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "MonkeyInput.h"
#include "XDriver.h"

namespace {

std::string Describe(const MonkeyAction& a) {
    return std::to_string(a.kind) + " " + std::to_string(a.x) + "," + std::to_string(a.y) + " " +
           std::to_string(a.toX) + "," + std::to_string(a.toY) + " " + a.key + " " +
           std::to_string(a.holdMs) + " " + std::to_string(a.turns) + " " + std::to_string(a.pick) + " " +
           std::to_string(a.pauseMs);
}

// A run repeats from its seed alone; another seed sends other input.
TEST(MonkeyInput, TheSeedAloneGivesTheSequence) {
    MonkeyInput first(20261217), again(20261217), other(20261218);
    bool differs = false;
    for (int i = 0; i < 500; ++i) {
        const MonkeyAction a = first.Next();
        ASSERT_EQ(Describe(a), Describe(again.Next())) << "action " << i;
        differs = differs || Describe(a) != Describe(other.Next());
    }
    EXPECT_TRUE(differs);
}

// Every kind of action comes up, each one sane: a key the X server knows,
// a wheel that turns, holds and pauses of a player's length.
TEST(MonkeyInput, ActionsArePlayersActions) {
    MonkeyInput input(7);
    std::set<int> kinds;
    for (int i = 0; i < 3000; ++i) {
        const MonkeyAction a = input.Next();
        kinds.insert(a.kind);
        ASSERT_TRUE(XDriver::KnownKey(a.key)) << a.key;
        EXPECT_NE(a.turns, 0);
        EXPECT_TRUE(a.holdMs >= 100 && a.holdMs <= 2000) << a.holdMs;
        EXPECT_TRUE(a.pauseMs >= 20 && a.pauseMs <= 500) << a.pauseMs;
    }
    EXPECT_EQ(kinds.size(), static_cast<size_t>(MonkeyAction::kKinds));
    for (int k = 0; k < MonkeyInput::KeyCount(); ++k)
        EXPECT_TRUE(XDriver::KnownKey(MonkeyInput::KeyName(k))) << MonkeyInput::KeyName(k);
}

// A fraction of the window falls on one of its pixels, for any size.
TEST(MonkeyInput, PointsFallInsideTheWindow) {
    struct Case {
        uint16_t fraction;
        int extent, pixel;
    };
    const Case cases[] = {{0, 1024, 0},  {32768, 1024, 512}, {65535, 1024, 1023},
                          {65535, 1, 0}, {65535, 0, 0},      {40000, 767, 468}};
    for (const Case& c : cases)
        EXPECT_EQ(MonkeyInput::ToPixel(c.fraction, c.extent), c.pixel) << c.fraction << " of " << c.extent;
}

}  // namespace
