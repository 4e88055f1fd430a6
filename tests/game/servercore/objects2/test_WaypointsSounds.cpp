/*
 * Checks waypoints and sound objects: how they load and save their fields, how they enter and
 * leave the area and the tag table, and what a sound tells its twin and the players. Load and save
 * tests go through RoundTripGff, whose first callback fills a structure and whose second reads it
 * back. Tag entries are counted through the fixture's module, and sound output is read from
 * gRecord. Several tests use an inner scope so that the destructor's effect can be checked
 * afterwards.
 */
#include <cmath>

#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "CResList.h"
#include "CResStruct.h"
#include "Objects2World.h"

using namespace obj2test;

class Waypoints : public Objects2World {};
class Sounds : public Objects2World {};

namespace {

// The facing is stored as three separate float fields, not as one vector field.
void WriteFacing(CResGFF& g, CResStruct& t, const Vector& f) {
    g.WriteFieldFLOAT(&t, f.x, "XOrientation");
    g.WriteFieldFLOAT(&t, f.y, "YOrientation");
    g.WriteFieldFLOAT(&t, f.z, "ZOrientation");
}

CQelLocString Text(const char* s) {
    CQelLocString out;
    out.AddString(0, CQelString(s));
    return out;
}

}  // namespace

// (3, 4, 0) has length 5 and must come back as (0.6, 0.8, 0), and (0, 2, 0) as (0, 1, 0). A facing
// that already has length 1 comes back unchanged.
TEST_F(Waypoints, FacingIsNormalisedUnlessItsLengthIsOne) {
    struct Case {
        Vector in;
        Vector out;
    } cases[] = {
        {{0, 2, 0}, {0, 1, 0}},
        {{1, 0, 0}, {1, 0, 0}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        CQVSWaypoint w(0x300);
        qeltest::RoundTripGff(
            "TST ", [&](CResGFF& g, CResStruct& t) { WriteFacing(g, t, c.in); },
            [&](CResGFF& g, CResStruct& t) { EXPECT_EQ(w.LoadWaypoint(&g, &t), 1); });
        // Dividing by the length can round, hence the small tolerance. Only x and y are compared,
        // since z is 0 in every case.
        EXPECT_NEAR(w.m_vOrientation.x, c.out.x, 1e-6f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(w.m_vOrientation.y, c.out.y, 1e-6f) << c.in.x << "," << c.in.y;
    }
}

// The note counts only if the flag is present and set and the text exists too; a missing flag acts
// like 0.
TEST_F(Waypoints, MapNoteNeedsItsFlagAndItsText) {
    struct Case {
        int hasNote;  // -1: field absent
        bool withText;
        int32_t expectHas;
    } cases[] = {{1, true, 1}, {1, false, 0}, {0, true, 0}, {-1, true, 0}};
    for (const Case& c : cases) {
        CQVSWaypoint w(0x300);
        qeltest::RoundTripGff(
            "TST ",
            [&](CResGFF& g, CResStruct& t) {
                if (c.hasNote >= 0) {
                    g.WriteFieldBYTE(&t, uint8_t(c.hasNote), "HasMapNote");
                }
                // Written as 1 in every case, yet the loaded value must follow m_bHasMapNote:
                // without a note the enabled flag is dropped as well.
                g.WriteFieldBYTE(&t, 1, "MapNoteEnabled");
                if (c.withText) {
                    g.WriteFieldCQelLocString(&t, Text("note"), "MapNote");
                }
            },
            [&](CResGFF& g, CResStruct& t) { w.LoadWaypoint(&g, &t); });
        EXPECT_EQ(w.m_bHasMapNote, c.expectHas) << c.hasNote << c.withText;
        EXPECT_EQ(w.m_bMapNoteEnabled, c.expectHas) << c.hasNote << c.withText;
    }
}

TEST_F(Waypoints, SaveWritesTheNoteOnlyWhenThereIsOne) {
    for (int has : {0, 1}) {
        CQVSWaypoint w(0x300);
        w.m_sTag = CQelString("wp_a");
        // The text and the enabled flag are set in both rounds, so m_bHasMapNote alone decides
        // whether they are written.
        w.m_bHasMapNote = has;
        w.m_bMapNoteEnabled = 1;
        w.m_sMapNote = Text("note");
        qeltest::RoundTripGff(
            "TST ", [&](CResGFF& g, CResStruct& t) { w.SaveWaypoint(&g, &t); },
            [&](CResGFF& g, CResStruct& t) {
                // Each read sets found to tell whether the field exists, so comparing it with has
                // checks presence and not the value. The tag must be there in both rounds.
                int found = 0;
                g.ReadFieldBYTE(&t, "MapNoteEnabled", found);
                EXPECT_EQ(found, has);
                g.ReadFieldCQelLocString(&t, "MapNote", found, CQelLocString());
                EXPECT_EQ(found, has);
                EXPECT_STREQ(g.ReadFieldCQelString(&t, "Tag", found).CStr(), "wp_a");
            });
    }
}

TEST_F(Waypoints, LoadRegistersTheLowerCasedTagAndDestructionRemovesIt) {
    {
        CQVSWaypoint w(0x300);
        qeltest::RoundTripGff(
            "TST ",
            [](CResGFF& g, CResStruct& t) { g.WriteFieldCQelString(&t, CQelString("WP_Start"), "Tag"); },
            [&](CResGFF& g, CResStruct& t) { w.LoadWaypoint(&g, &t); });
        // The file holds "WP_Start" but the entry is looked up in lower case. The waypoint is
        // destroyed at the end of this scope, and the count after it must be back to 0.
        EXPECT_EQ(TagEntries("wp_start"), 1);
    }
    EXPECT_EQ(TagEntries("wp_start"), 0);
}

TEST_F(Waypoints, DestroyEventDeletesOnlyADestroyableWaypoint) {
    for (int destroyable : {0, 1}) {
        // Allocated with new because the handler deletes the object itself when it is destroyable.
        CQVSWaypoint* w = new CQVSWaypoint(0x300);
        w->m_bDestroyable = destroyable;
        w->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, 0x300, nullptr, 0, 0);
        CGameObject* found = nullptr;
        // The pointer may already be dangling here, so the test asks the table for the id instead
        // of touching w.
        int result = m_cTable.GetGameObject(0x300, found);
        EXPECT_EQ(result == CGameObjectArray::SUCCESS, destroyable == 0);
        // Only the waypoint that survived the event is deleted; doing it in the other round would
        // free it twice.
        if (!destroyable) {
            delete w;
        }
    }
}

// Removal does more than unlink: the position goes back to the origin too, so a caller that still
// needs it must copy it first.
TEST_F(Waypoints, RemovingFromTheAreaClearsAreaAndPosition) {
    CQVSWaypoint w(0x300);
    w.AddToArea(m_pArea, 4.0f, 5.0f, 6.0f, 0);
    EXPECT_EQ(w.GetArea(), m_pArea);
    EXPECT_EQ(w.m_vPosition, Vector(4, 5, 6));
    w.RemoveFromArea();
    EXPECT_EQ(w.GetArea(), nullptr);
    EXPECT_EQ(w.m_vPosition, Vector(0, 0, 0));
}

// Volumes are limited to 0 to 127, so 200 is stored as 127 and -5 as 0.
TEST_F(Sounds, VolumeIsClampedAndOnlyChangesReachTheTwin) {
    struct Case {
        int32_t in;
        uint8_t stored;
    } cases[] = {{200, 127}, {-5, 0}, {64, 64}, {127, 127}};
    for (const Case& c : cases) {
        CQVSSoundObject s(0x400);
        // 10 differs from each stored result, so the first call is a real change in every case.
        s.m_nVolume = 10;
        gRecord.twin.clear();
        s.ChangeVolume(c.in);
        // The repeat must stay silent. With an input of 200 this works only if the clamped 127 is
        // compared with the stored volume; comparing 200 itself would notify the twin again.
        s.ChangeVolume(c.in);
        EXPECT_EQ(s.m_nVolume, c.stored) << c.in;
        EXPECT_EQ(gRecord.twin, std::vector<std::string>{"volume " + std::to_string(c.stored)}) << c.in;
    }
}

// The return value reflects the last read alone, not the whole load. Two sounds without a position
// give 1, while a position followed by a list whose last element has no sound gives 0. With an
// empty or absent list, the position decides.
TEST_F(Sounds, LoadReportsWhetherTheLastFieldReadWasPresent) {
    struct Case {
        const char* name;
        bool withPosition;
        std::vector<const char*> sounds;  // "" writes an element without "Sound"
        bool withList;
        int result;
        int count;
    } cases[] = {
        {"empty list, position", true, {}, true, 1, 0},
        {"empty list, no position", false, {}, true, 0, 0},
        {"no list, position", true, {}, false, 1, 0},
        {"two sounds", false, {"as_a", "as_b"}, true, 1, 2},
        {"last without sound", true, {"as_a", ""}, true, 0, 1},
        {"first without sound", false, {"", "as_b"}, true, 1, 1},
    };
    for (const Case& c : cases) {
        CQVSSoundObject s(0x400);
        // Starts at a value no case expects, so a callback that never ran would be noticed.
        int result = -1;
        qeltest::RoundTripGff(
            "TST ",
            [&](CResGFF& g, CResStruct& t) {
                if (c.withPosition) {
                    g.WriteFieldFLOAT(&t, 1.0f, "XPosition");
                    g.WriteFieldFLOAT(&t, 2.0f, "YPosition");
                    g.WriteFieldFLOAT(&t, 3.0f, "ZPosition");
                }
                if (!c.withList) {
                    // Returning before AddList leaves the field out entirely, which is a different
                    // input from the empty list the first two cases write.
                    return;
                }
                CResList list;
                g.AddList(&list, &t, "Sounds");
                for (const char* name : c.sounds) {
                    CResStruct e;
                    g.AddListElement(&e, &list, 0);
                    if (*name) {
                        g.WriteFieldCResRef(&e, CResRef(name), "Sound");
                    } else {
                        // Gives the element some other field, so it exists in the list but lacks
                        // the one the loader looks for. Such an element is not counted: "as_a"
                        // followed by one of these gives a count of 1.
                        g.WriteFieldBYTE(&e, 1, "Other");
                    }
                }
            },
            [&](CResGFF& g, CResStruct& t) { result = s.Load(&g, &t); });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(s.m_aSounds.m_nCount, c.count) << c.name;
    }
}

TEST_F(Sounds, SaveAndLoadKeepEverySetting) {
    CQVSSoundObject a(0x400);
    a.m_sTag = CQelString("brook");
    a.m_bLooping = 1;
    a.m_nVolume = 90;
    a.m_fPitchVariation = 0.25f;
    a.m_nHours = 0xFF00;
    a.m_nInterval = 5000;
    a.m_fMaxDistance = 33.0f;
    a.m_bRandomPosition = 1;
    a.m_fRandomRangeY = 4.5f;
    a.m_aSounds.Add(CResRef("as_water"));
    a.SetPosition(Vector(7, 8, 9), 1, 1, 0);
    // A separate object with its own id, so a value can reach b only through the saved data.
    CQVSSoundObject b(0x401);
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& g, CResStruct& t) { a.Save(&g, &t); },
        [&](CResGFF& g, CResStruct& t) { EXPECT_EQ(b.Load(&g, &t), 1); });
    EXPECT_STREQ(b.m_sTag.CStr(), "brook");
    EXPECT_EQ(b.m_bLooping, 1);
    EXPECT_EQ(b.m_nVolume, 90);
    // Exact comparison is fine for these floats: 0.25, 33 and 4.5 have exact binary forms and are
    // stored as floats.
    EXPECT_EQ(b.m_fPitchVariation, 0.25f);
    EXPECT_EQ(b.m_nHours, 0xFF00u);
    EXPECT_EQ(b.m_nInterval, 5000u);
    EXPECT_EQ(b.m_fMaxDistance, 33.0f);
    EXPECT_EQ(b.m_bRandomPosition, 1);
    EXPECT_EQ(b.m_fRandomRangeY, 4.5f);
    ASSERT_EQ(b.m_aSounds.m_nCount, 1);
    EXPECT_TRUE(b.m_aSounds[0] == CResRef("as_water"));
    EXPECT_EQ(b.m_vPosition, Vector(7, 8, 9));
}

// Each placing used to add a tag entry that outlived the object.
TEST_F(Sounds, TagEntryFollowsPlacingRemovalAndDestruction) {
    {
        CQVSSoundObject s(0x400);
        s.m_sTag = CQelString("brook");
        s.AddToArea(m_pArea, 0);
        // Placing the sound a second time without removing it must still leave one entry.
        s.AddToArea(m_pArea, 0);
        EXPECT_EQ(TagEntries("brook"), 1);
        s.RemoveFromArea();
        EXPECT_EQ(TagEntries("brook"), 0);
        // Placed again so that the scope ends with an entry in the table, which the destructor
        // then has to remove.
        s.AddToArea(m_pArea, 0);
        EXPECT_EQ(TagEntries("brook"), 1);
    }
    EXPECT_EQ(TagEntries("brook"), 0);
}

// Player 0x10 is a creature and gets one message per call. Object 0x11 is in the player list but
// is a placeable, so no text with 17 may appear.
TEST_F(Sounds, StopThenPlayTellsEachPlayerWithACreatureOnce) {
    FakeObject hero(CGameObject::OBJECT_TYPE_CREATURE, 0x10);
    FakeObject other(CGameObject::OBJECT_TYPE_PLACEABLE, 0x11);
    gPlayers = {&hero, &other};
    CQVSSoundObject s(0x400);
    // A new sound is already active, as the message test below shows in byte 8, so Stop comes
    // first to make a real change.
    s.Stop();
    EXPECT_EQ(s.m_bActive, 0);
    s.Play();
    EXPECT_EQ(s.m_bActive, 1);
    EXPECT_EQ(gRecord.sent, (std::vector<std::string>{"stop 16", "play 16"}));
}

TEST_F(Sounds, MessageBodyHoldsTheSettingsAndSixteenBytesPerSound) {
    CQVSSoundObject s(0x400);
    s.m_nVolume = 90;
    // Larger than the single byte the message has for it; byte 35 must come out as 0xFF.
    s.m_nGeneratedType = 0x1FF;
    s.m_aSounds.Add(CResRef("as_a"));
    s.m_aSounds.Add(CResRef("as_b"));
    std::vector<uint8_t> body;
    s.PackIntoMessage(body);
    // id 8 (the client's form), three BOOLs of 4, three bytes, two floats,
    // hours, type byte, two intervals, two distances, three BOOLs, five
    // floats, the count.
    const size_t head = 8 + 12 + 3 + 8 + 4 + 1 + 8 + 8 + 12 + 20 + 2;
    // The fixed part adds up to 86 bytes and two sounds add 16 each, giving 118.
    ASSERT_EQ(body.size(), head + 32);
    // The id 0x400 is sent low byte first, so 0x04 is the second byte. The 0x80 in byte 3 is the
    // top bit of the lower four bytes, which the client's form adds.
    EXPECT_EQ(body[0], 0x00);
    EXPECT_EQ(body[1], 0x04);
    EXPECT_EQ(body[3], 0x80);
    EXPECT_EQ(body[8], 1) << "active";
    // Offsets follow from the sizes above: 8 for the id plus 12 for three BOOLs gives 20 for the
    // volume, and 3 + 8 + 4 more gives 35 for the type.
    EXPECT_EQ(body[20], 90);
    EXPECT_EQ(body[35], 0xFF);
    EXPECT_EQ(body[head - 2], 2);
    // Names have a fixed width of 16 bytes, so the second one starts 16 after the first, however
    // short that is.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[head + 16]), 4), "as_b");
}
