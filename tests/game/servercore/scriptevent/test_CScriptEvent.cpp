/*
 * Checks a script event as a type number with four separate parameter lists, for integers, floats,
 * strings and object ids. The tests set parameters by index and read them back through the
 * getters, and look at the list counts to see how far a list has grown. For saving, the first
 * callback of the GFF round trip writes an event into the top struct and the second reads it into
 * a fresh one. The last test goes through the ScriptEventCalls functions, which take an event
 * pointer that may be null.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CScriptEvent.h"
#include "GffRoundTrip.h"
#include "ScriptEventCalls.h"

namespace {

// The object id read for a missing parameter or a filled gap; the other three kinds read as 0 or
// an empty string there.
const uint64_t kNone = 0x7F000000;

TEST(ScriptEvent, AbsentParametersReadAsNothing) {
    CScriptEvent event;
    for (int index : {-1, 0, 3, 1000}) {
        EXPECT_EQ(event.GetInteger(index), 0) << index;
        EXPECT_EQ(event.GetFloat(index), 0.0f) << index;
        EXPECT_STREQ(event.GetString(index).CStr(), "") << index;
        EXPECT_EQ(event.GetObjectID(index), kNone) << index;
    }
}

TEST(ScriptEvent, SettingPastTheEndGrowsTheListAndFillsTheGap) {
    CScriptEvent event;
    event.SetInteger(3, 5);
    // Index 3 needs entries 0 to 3, so a single set gives a count of 4.
    ASSERT_EQ(event.m_lstIntegers.m_nCount, 4);
    EXPECT_EQ(event.GetInteger(3), 5);
    EXPECT_EQ(event.GetInteger(4), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(event.GetInteger(i), 0) << i;
    }
    event.SetFloat(2, 1.5f);
    event.SetString(1, "b");
    // The gap in the object list is filled with kNone and not with 0, so index 0 reads as no
    // object after index 2 is set.
    event.SetObjectID(2, 7);
    EXPECT_EQ(event.m_lstFloats.m_nCount, 3);
    EXPECT_EQ(event.GetFloat(0), 0.0f);
    EXPECT_STREQ(event.GetString(0).CStr(), "");
    EXPECT_STREQ(event.GetString(1).CStr(), "b");
    EXPECT_EQ(event.GetObjectID(0), kNone);
    EXPECT_EQ(event.GetObjectID(2), 7u);
}

TEST(ScriptEvent, NegativeAndHugeIndexesAreIgnored) {
    CScriptEvent event;
    event.SetInteger(-1, 9);
    event.SetFloat(-5, 1.0f);
    // kMaxIndex itself is the last index accepted, so one above it is the first to be refused. A
    // refused set leaves the list at its old length.
    event.SetString(CScriptEvent::kMaxIndex + 1, "x");
    event.SetObjectID(2000000000, 1);
    EXPECT_EQ(event.m_lstIntegers.m_nCount, 0);
    EXPECT_EQ(event.m_lstFloats.m_nCount, 0);
    EXPECT_EQ(event.m_lstStrings.m_nCount, 0);
    EXPECT_EQ(event.m_lstObjects.m_nCount, 0);
    event.SetInteger(CScriptEvent::kMaxIndex, 4);
    EXPECT_EQ(event.m_lstIntegers.m_nCount, CScriptEvent::kMaxIndex + 1);
}

TEST(ScriptEvent, EqualityComparesParametersButNotTheType) {
    CScriptEvent a;
    CScriptEvent b;
    a.m_nType = 7;
    b.m_nType = 8;
    a.SetInteger(0, 1);
    b.SetInteger(0, 1);
    a.SetString(0, "Hello");
    b.SetString(0, "Hello");
    EXPECT_TRUE(a == b);
    b.SetString(0, "hello");
    EXPECT_FALSE(a == b) << "strings compare case-sensitively";
    b.SetString(0, "Hello");
    // b now holds the integers {1, 0} and a holds {1}. GetInteger(1) reads 0 from both, so the
    // difference lies in the list length.
    b.SetInteger(1, 0);
    EXPECT_FALSE(a == b) << "a trailing zero is still one more integer";
    CScriptEvent c;
    CScriptEvent d;
    c.SetFloat(0, std::nanf(""));
    d.SetFloat(0, std::nanf(""));
    EXPECT_FALSE(c == d) << "a float that is not a number never compares equal";
    // Comparing an event with itself must also look at the values; a shortcut for equal addresses
    // would return true here.
    EXPECT_FALSE(c == c);
}

TEST(ScriptEvent, CopyTakesTypeAndEveryParameter) {
    CScriptEvent source;
    source.m_nType = 18;
    source.SetInteger(1, -4);
    source.SetFloat(0, 2.5f);
    source.SetString(2, "words");
    source.SetObjectID(0, 42);
    CScriptEvent copy;
    // The target starts with six integers, so the count of 2 at the end shows that copying
    // replaces a list instead of merging into it.
    copy.SetInteger(5, 1);
    copy.CopyScriptEvent(&source);
    // A null source leaves the target as it was.
    copy.CopyScriptEvent(nullptr);
    EXPECT_EQ(copy.m_nType, 18);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(copy.m_lstIntegers.m_nCount, 2);
}

TEST(ScriptEvent, AnEmptyEventSavesOnlyItsType) {
    CScriptEvent event;
    event.m_nType = 22;
    qeltest::RoundTripGff(
        "EVT ", [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(event.SaveEvent(&gff, &top), 1); },
        [](CResGFF& gff, CResStruct& top) {
            // The single field is the type: empty lists add no field of their own.
            EXPECT_EQ(gff.GetFieldCount(&top), 1u);
            CScriptEvent loaded;
            EXPECT_EQ(loaded.LoadEvent(&gff, &top), 1);
            EXPECT_EQ(loaded.m_nType, 22);
            EXPECT_EQ(loaded.m_lstIntegers.m_nCount + loaded.m_lstFloats.m_nCount + loaded.m_lstStrings.m_nCount +
                          loaded.m_lstObjects.m_nCount,
                      0);
        });
}

TEST(ScriptEvent, SaveAndLoadKeepEveryParameterAndLoadingAppends) {
    CScriptEvent event;
    event.m_nType = 7;
    event.SetInteger(0, 3);
    event.SetInteger(1, -8);
    event.SetFloat(0, 0.25f);
    // An empty string and kNone must be written as real entries. Dropping them would move
    // "matched" from index 1 to 0, and the equality after loading would fail.
    event.SetString(0, "");
    event.SetString(1, "matched");
    event.SetObjectID(0, kNone);
    event.SetObjectID(1, 0x12345678);
    qeltest::RoundTripGff(
        "EVT ", [&](CResGFF& gff, CResStruct& top) { event.SaveEvent(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            CScriptEvent loaded;
            loaded.LoadEvent(&gff, &top);
            EXPECT_EQ(loaded.m_nType, 7);
            EXPECT_TRUE(loaded == event);
            EXPECT_EQ(loaded.GetObjectID(0), kNone);
            CScriptEvent twice;
            // Loading puts 3 and -8 behind the 99, giving {99, 3, -8}. Reading back exactly what
            // was saved therefore needs an empty event.
            twice.SetInteger(0, 99);
            twice.LoadEvent(&gff, &top);
            EXPECT_EQ(twice.m_lstIntegers.m_nCount, 3);
            EXPECT_EQ(twice.GetInteger(0), 99);
            EXPECT_EQ(twice.GetInteger(2), -8);
        });
}

TEST(ScriptEvent, TheCallTablesMakeAndReadEvents) {
    const int32_t ints[2] = {4, 5};
    // Takes the type, an object id, and an integer array with its length. The id becomes object
    // parameter 0, and the caller owns the event and deletes it.
    CScriptEvent* event = ScriptEventCalls::Make(10, 77, ints, 2);
    EXPECT_EQ(event->m_nType, 10);
    EXPECT_EQ(ScriptEventCalls::GetObject(event, 0), 77u);
    EXPECT_EQ(ScriptEventCalls::GetInteger(event, 1), 5);
    ScriptEventCalls::SetString(event, 1, "two");
    EXPECT_STREQ(ScriptEventCalls::GetString(event, 1).CStr(), "two");
    delete event;
    EXPECT_EQ(ScriptEventCalls::GetInteger(nullptr, 0), 0);
    EXPECT_EQ(ScriptEventCalls::GetObject(nullptr, 0), kNone);
}

}  // namespace
