/*
 * Checks CLYT, which reads room, track, obstacle and door-hook lines from layout text. LytLayout
 * and WriteLayout produce the text, the cases damage it or write it by hand, and Check compares
 * the parsed object with an Expect. The last test loads a layout through the resource manager and
 * follows the demand count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLYT.h"
#include "LipLytWriter.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::LytLayout;
using qeltest::WriteLayout;

struct Place {
    const char* name;
    float x, y, z;
};

// The empty defaults let a case name only the sections it fills: {kTwoRooms} expects two rooms and
// nothing else, and {} expects an empty layout.
struct Expect {
    std::vector<Place> rooms{};
    std::vector<Place> tracks{};
    std::vector<Place> obstacles{};
    int doorHooks = 0;
};

void Check(const char* what, CLYT& lyt, const Expect& want) {
    SCOPED_TRACE(what);
    // Rooms, tracks and obstacles have accessors of the same shape, so member pointers let one
    // loop check the three. The places are held by reference, so want must outlive the table.
    struct Section {
        const std::vector<Place>& places;
        int count;
        CResRef (CLYT::*name)(int) const;
        Vector (CLYT::*position)(int) const;
    } sections[] = {
        {want.rooms, lyt.GetRoomCount(), &CLYT::GetRoomName, &CLYT::GetRoomPosition},
        {want.tracks, lyt.GetTrackCount(), &CLYT::GetTrackName, &CLYT::GetTrackPosition},
        {want.obstacles, lyt.GetObstacleCount(), &CLYT::GetObstacleName, &CLYT::GetObstaclePosition},
    };
    for (const Section& s : sections) {
        // The count is compared first because the loop indexes s.places with it. A failed ASSERT
        // leaves only Check, and the caller goes on with its next case.
        ASSERT_EQ(s.count, static_cast<int>(s.places.size()));
        for (int i = 0; i < s.count; ++i) {
            EXPECT_EQ((lyt.*s.name)(i), CResRef(s.places[i].name)) << i;
            Vector v = (lyt.*s.position)(i);
            EXPECT_EQ(v.x, s.places[i].x) << i;
            EXPECT_EQ(v.y, s.places[i].y) << i;
            EXPECT_EQ(v.z, s.places[i].z) << i;
        }
    }
    EXPECT_EQ(lyt.m_nDoorHookCount, want.doorHooks);
}

LytLayout TwoRooms() {
    LytLayout l;
    l.rooms = {{"m01aa_01a", 1.5f, -2.0f, 0.25f}, {"M01AA_02B", 100.0f, 0.0f, -3.0f}};
    return l;
}

// The second name is in lower case here and in upper case in TwoRooms. They still match because
// CResRef folds the case of a C string.
const std::vector<Place> kTwoRooms = {{"m01aa_01a", 1.5f, -2.0f, 0.25f}, {"m01aa_02b", 100.0f, 0.0f, -3.0f}};

TEST(CLYTParse, SectionsAndDamagedText) {
    LytLayout full = TwoRooms();
    full.tracks = {{"track1", 1, 2, 3}};
    full.obstacles = {{"obst1", 4, 5, 6}, {"obst2", 7, 8, 9}};
    full.doorHooks = {{"m01aa_01a", "door_01", 0, 1, 2, 3, {0.5f, 0.5f, 0.5f, 0.5f}}};
    LytLayout preamble = TwoRooms();
    preamble.preamble = {"# made by hand", "filedependancy x.max"};
    LytLayout bareLf = full;
    bareLf.lineEnd = "\n";
    LytLayout noIndent = TwoRooms();
    noIndent.indent = "";
    LytLayout longName;
    // The name has 22 characters, and a CResRef holds 16, so QRSTUV is dropped.
    longName.rooms = {{"abcdefghijklmnopQRSTUV", 1, 2, 3}};
    std::string roomsOnly = WriteLayout(TwoRooms());
    // Everything from donelayout on is removed so that a case can add a trackcount line and then
    // let the text stop.
    roomsOnly.erase(roomsOnly.find("donelayout"));
    const std::string beginRooms = "beginlayout\r\nroomcount 2\r\n";
    // A section's count ends up as the lines really read, not the number announced: roomcount
    // 2147483647 with one line gives one room. In "a 1 x 3" reading stops at x, so y and z stay
    // zero although a 3 follows.
    struct Case {
        const char* what;
        std::string text;
        Expect want;
    } cases[] = {
        {"rooms then donelayout", WriteLayout(TwoRooms()), {kTwoRooms}},
        {"lines before beginlayout", WriteLayout(preamble), {kTwoRooms}},
        {"unindented rooms", WriteLayout(noIndent), {kTwoRooms}},
        {"name cut at 16", WriteLayout(longName), {{{"abcdefghijklmnop", 1, 2, 3}}}},
        {"every section",
         WriteLayout(full),
         {kTwoRooms, {{"track1", 1, 2, 3}}, {{"obst1", 4, 5, 6}, {"obst2", 7, 8, 9}}, 1}},
        {"bare LF line ends",
         WriteLayout(bareLf),
         {kTwoRooms, {{"track1", 1, 2, 3}}, {{"obst1", 4, 5, 6}, {"obst2", 7, 8, 9}}, 1}},
        {"no beginlayout", "roomcount 1\r\n r 1 2 3\r\ndonelayout\r\n", {}},
        {"nothing after beginlayout", "beginlayout\r\n", {}},
        {"count does not parse", "beginlayout\r\nroomcount x\r\ndonelayout\r\n", {}},
        {"negative count", "beginlayout\r\nroomcount -4\r\ndonelayout\r\n", {}},
        {"text ends inside the rooms", beginRooms + " a 1 2 3\r\n", {{{"a", 1, 2, 3}}}},
        {"huge count", "beginlayout\r\nroomcount 2147483647\r\n a 1 2 3", {{{"a", 1, 2, 3}}}},
        {"numbers that do not parse stay zero",
         beginRooms + " a 1 x 3\r\n b 4\r\n",
         {{{"a", 1, 0, 0}, {"b", 4, 0, 0}}}},
        {"zero byte ends the text",
         beginRooms + " a 1 2 3\r\n" + std::string(1, '\0') + " b 4 5 6\r\n",
         {{{"a", 1, 2, 3}}}},
        {"text ends before the track lines", roomsOnly + "trackcount 3\r\n", {kTwoRooms}},
    };
    for (const Case& c : cases) {
        CLYT lyt;
        // The return value is not looked at; a damaged text is judged by what the object holds
        // afterwards.
        lyt.ParseLayout(c.text.data(), static_cast<uint32_t>(c.text.size()));
        Check(c.what, lyt, c.want);
    }
}

TEST(CLYTParse, DoorHooksAndLongWords) {
    LytLayout l = TwoRooms();
    l.tracks = {{"t", 0, 0, 0}};
    l.obstacles = {{"o", 0, 0, 0}};
    const std::string longWord(40, 'w');
    l.doorHooks = {{"room", longWord, -7, 1, 2, 3, {0.1f, 0.2f, 0.3f, 0.4f}}};
    // The extra line lands behind donelayout, so the two edits below raise the count to 2 and take
    // out the 12 characters of donelayout and its line end. The line then directly follows the
    // first door hook.
    std::string text = WriteLayout(l) + "  short only\r\n";
    // A second, short door-hook line keeps the identity orientation.
    text.replace(text.find("doorhookcount 1"), 15, "doorhookcount 2");
    text.erase(text.find("donelayout"), 12);
    CLYT lyt;
    lyt.ParseLayout(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_EQ(lyt.m_nDoorHookCount, 2);
    const CLYT::DoorHook& d = lyt.m_pDoorHooks[0];
    EXPECT_STREQ(d.m_sFirst.CStr(), "room");
    // The 40-letter word is cut at 32 characters, and the cut must not disturb the number after
    // it, which still reads as -7.
    EXPECT_EQ(std::string(d.m_sSecond.CStr()), longWord.substr(0, 32));
    EXPECT_EQ(d.m_nValue, -7);
    EXPECT_EQ(d.m_vPosition.z, 3.0f);
    EXPECT_EQ(d.m_fOrientation[0], 0.1f);
    EXPECT_EQ(d.m_fOrientation[3], 0.4f);
    // This line has two words and no numbers, so the value stays 0 and the orientation keeps 1 in
    // its first place and 0 in the others.
    const CLYT::DoorHook& e = lyt.m_pDoorHooks[1];
    EXPECT_STREQ(e.m_sSecond.CStr(), "only");
    EXPECT_EQ(e.m_nValue, 0);
    const float identity[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.m_fOrientation[i], identity[i]) << i;
    }
}

class CLYTLoadTest : public qeltest::ResManTest {};

TEST_F(CLYTLoadTest, LoadHoldsTheDemandUntilUnload) {
    Write("override/m01aa.lyt", WriteLayout(TwoRooms()));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    CLYT lyt;
    EXPECT_EQ(lyt.LoadLayout(CQelString("missing")), 0);
    EXPECT_EQ(lyt.UnloadLayout(), 0);
    ASSERT_EQ(lyt.LoadLayout(CQelString("M01AA")), 1);
    Check("loaded", lyt, {kTwoRooms});
    EXPECT_EQ(lyt.m_pRes->GetDemands(), 1);
    // The other overload is used while the first load is still held. The count stays at 1, so the
    // earlier demand was released and not added to.
    ASSERT_EQ(lyt.LoadLayout(CResRef("m01aa")), 1);
    EXPECT_EQ(lyt.m_pRes->GetDemands(), 1);
    EXPECT_EQ(lyt.UnloadLayout(), 0);
    EXPECT_EQ(lyt.m_pRes->GetDemands(), 0);
    // The parsed rooms stay after unloading.
    EXPECT_EQ(lyt.GetRoomCount(), 2);
}

}  // namespace
