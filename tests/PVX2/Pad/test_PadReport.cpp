/*
 * Checks the translation between raw pad bytes and the XInput records, with no host or driver
 * involved. Decode takes reports of both protocols and tells gamepad, lights and ignored ones
 * apart. ConvertNewerButtons is also tried alone, and the Build functions are compared byte for
 * byte with the expected messages.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PadReport.h"
#include "PadReports.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool SameGamepad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b) {
    return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger &&
           a.bRightTrigger == b.bRightTrigger && a.sThumbLX == b.sThumbLX && a.sThumbLY == b.sThumbLY &&
           a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

// One report with the kind and outputs expected from it; gamepad and lights stay zero where Decode
// must not fill them.
struct DecodeCase {
    const char* name;
    Bytes report;
    PadReport::Kind kind;
    XINPUT_GAMEPAD gamepad;
    uint8_t lights;
};

TEST(PadReport, DecodesEachReportKindAndRefusesShortOnes) {
    // The values differ from field to field and include both 16-bit extremes, so swapped fields or
    // a lost sign would show.
    const XINPUT_GAMEPAD full{0xF3FF, 200, 17, -32768, 32767, 1234, -5};
    Bytes shortOlder = padtest::OlderReport(full);
    Bytes older14 = padtest::OlderReport(full);
    // The last stick value sits in bytes 12 and 13, so 14 bytes are enough and 13 are not.
    older14.resize(14);
    shortOlder.resize(13);
    Bytes shortNewer = padtest::NewerReport(0, 0, 0, 0, 0, 0, 0, 0);
    // The newer report's last stick value ends at byte 17, so all 18 bytes are needed.
    shortNewer.resize(17);
    // Newer triggers shrink from 10 bits to 8 by dropping the low two: 1023 becomes 255 and 4
    // becomes 1.
    const DecodeCase cases[] = {
        {"older gamepad", padtest::OlderReport(full), PadReport::kGamepad, full, 0},
        {"older gamepad, 14 bytes", older14, PadReport::kGamepad, full, 0},
        {"older gamepad too short", shortOlder, PadReport::kIgnored, {}, 0},
        {"lights", {0x01, 0x03, 0x07}, PadReport::kLights, {}, 7},
        {"lights too short", {0x01, 0x03}, PadReport::kIgnored, {}, 0},
        {"newer: byte 4 bit 2 is start",
         padtest::NewerReport(0x04, 0, 0, 0, 0, 0, 0, 0),
         PadReport::kGamepad,
         {XINPUT_GAMEPAD_START, 0, 0, 0, 0, 0, 0},
         0},
        {"newer: byte 5 bit 4 is left shoulder",
         padtest::NewerReport(0, 0x10, 0, 0, 0, 0, 0, 0),
         PadReport::kGamepad,
         {XINPUT_GAMEPAD_LEFT_SHOULDER, 0, 0, 0, 0, 0, 0},
         0},
        {"newer: triggers and sticks",
         padtest::NewerReport(0x10, 0x01, 1023, 4, -1, 2, -3, 4),
         PadReport::kGamepad,
         {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_UP, 255, 1, -1, 2, -3, 4},
         0},
        {"newer too short", shortNewer, PadReport::kIgnored, {}, 0},
        {"unknown first byte", {0x08, 0x03, 0x00}, PadReport::kIgnored, {}, 0},
        {"empty", {}, PadReport::kIgnored, {}, 0},
    };
    for (const DecodeCase& c : cases) {
        XINPUT_GAMEPAD gamepad{};
        uint8_t lights = 0;
        // For the empty report data() may be null, so the length has to be checked before the
        // first byte is read.
        EXPECT_EQ(c.kind, PadReport::Decode(c.report.data(), c.report.size(), &gamepad, &lights)) << c.name;
        EXPECT_TRUE(SameGamepad(c.gamepad, gamepad)) << c.name;
        EXPECT_EQ(c.lights, lights) << c.name;
    }
}

// The two bytes form one word, high byte first. 0x0F and 0x30 make 0x0F30: the shoulder bits
// 0x0030 move up to 0x0300, then 0x0C00 moves down to 0x0030, giving 0x0330. In the other order
// start would land on 0x0010 and be taken for the left shoulder.
TEST(PadReport, NewerButtonsMoveInOrder) {
    const struct {
        uint8_t high, low;
        WORD expected;
    } cases[] = {
        {0x00, 0x10, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {0x00, 0x20, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {0x04, 0x00, XINPUT_GAMEPAD_START},
        {0x08, 0x00, XINPUT_GAMEPAD_BACK},
        // A raw 0x0100 or 0x0200 is overwritten by the shoulder moves.
        {0x03, 0x00, 0},
        {0x0F, 0x30, 0x0330},
        {0xF0, 0x0F, 0xF00F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, PadReport::ConvertNewerButtons(c.high, c.low))
            << int(c.high) << " " << int(c.low);
}

TEST(PadReport, OutputMessages) {
    const struct {
        // Lambdas without captures convert to this plain function pointer, so builders with
        // different parameters fit one table.
        size_t (*build)(uint8_t* out);
        Bytes expected;
    } cases[] = {
        {[](uint8_t* out) { return PadReport::BuildRumble(false, 0x12, 0x34, out); },
         {0x00, 0x08, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00}},
        {[](uint8_t* out) { return PadReport::BuildRumble(true, 0x12, 0x34, out); },
         {0x09, 0x00, 0x00, 0x09, 0x00, 0x0F, 0x00, 0x00, 0x12, 0x34, 0xFF, 0x00, 0x00}},
        {[](uint8_t* out) { return PadReport::BuildLights(8, out); }, {0x01, 0x03, 0x08}},
        {[](uint8_t* out) { return PadReport::BuildStart(out); }, {0x05, 0x20}},
    };
    for (const auto& c : cases) {
        uint8_t buffer[PadReport::kMaxMessage];
        const size_t length = c.build(buffer);
        // The buffer is not initialised, so only the returned length may be compared.
        EXPECT_EQ(c.expected, Bytes(buffer, buffer + length));
    }
}

}  // namespace
