/*
 * Exercises a message payload made of a type number and four growing lists: integers, floats,
 * strings and object ids. The tests fill the lists by index, read them back, copy one payload over
 * another and send them through a GFF structure and back. Two rules run through all of it: a read
 * outside a list gives an empty value instead of failing, and no list grows beyond kMaxElements,
 * whether it is filled by a setter or from saved data.
 */
#include <gtest/gtest.h>

#include "CGameObjectArray.h"
#include "CQVCCMessageData.h"
#include "CResGFF.h"
#include "CResList.h"
#include "GffRoundTrip.h"

namespace {

const uint64_t kNone = CGameObjectArray::INVALIDOBJID;

// Describes a fresh payload: type 0 and no element in any list. It looks at the counts themselves,
// because the getters would return the same empty values for a list that is too short.
void ExpectEmpty(const CQVCCMessageData& d) {
    EXPECT_EQ(d.m_nType, 0);
    EXPECT_EQ(d.m_aIntegers.m_nCount, 0);
    EXPECT_EQ(d.m_aFloats.m_nCount, 0);
    EXPECT_EQ(d.m_aStrings.m_nCount, 0);
    EXPECT_EQ(d.m_aObjectIDs.m_nCount, 0);
}

TEST(FeedbackPayload, ReadsPastTheEndAndNegativeIndexes) {
    CQVCCMessageData d;
    d.SetInteger(0, 5);
    d.SetObjectID(0, 9);
    // The first index past the end, one far past it and a negative one. For floats and strings
    // even index 1 meets a list without any element.
    for (int index : {1, 100, -1}) {
        EXPECT_EQ(d.GetInteger(index), 0) << index;
        EXPECT_EQ(d.GetFloat(index), 0.0f);
        EXPECT_STREQ(d.GetString(index).CStr(), "");
        EXPECT_EQ(d.GetObjectID(index), kNone);
    }
    // Writes outside 0 to kMaxElements - 1 are ignored: kMaxElements itself is already one too
    // far. The counts stay as they were, and the integer at index 0 is not overwritten.
    d.SetInteger(-1, 7);
    d.SetString(-3, "x");
    d.SetFloat(CQVCCMessageData::kMaxElements, 1.0f);
    EXPECT_EQ(d.m_aIntegers.m_nCount, 1);
    EXPECT_EQ(d.m_aStrings.m_nCount, 0);
    EXPECT_EQ(d.m_aFloats.m_nCount, 0);
    EXPECT_EQ(d.GetInteger(0), 5);
}

TEST(FeedbackPayload, SettersGrowTheLists) {
    CQVCCMessageData d;
    // Setting index 3 of an empty list makes it four long, so the highest index set decides the
    // count and not the number of calls.
    d.SetInteger(3, 7);
    EXPECT_EQ(d.m_aIntegers.m_nCount, 4);
    EXPECT_EQ(d.GetInteger(3), 7);
    d.SetString(2, "third");
    ASSERT_EQ(d.m_aStrings.m_nCount, 3);
    // The two skipped elements must be proper empty strings, since a reader cannot tell them from
    // ones that were set.
    EXPECT_STREQ(d.GetString(0).CStr(), "");
    EXPECT_STREQ(d.GetString(1).CStr(), "");
    EXPECT_STREQ(d.GetString(2).CStr(), "third");
    // Filling in ascending order: the storage doubles, it is not reallocated
    // for every element.
    int reallocations = 0;
    const float* storage = d.m_aFloats.m_pData;
    for (int i = 0; i < 100; ++i) {
        d.SetFloat(i, float(i));
        if (d.m_aFloats.m_pData != storage) {
            ++reallocations;
            storage = d.m_aFloats.m_pData;
        }
    }
    // Doubling from 1 goes through 1, 2, 4, 8, 16, 32, 64 and 128, which is eight allocations for
    // 100 elements. The first allocation counts too, as the pointer changes from its initial
    // value.
    EXPECT_LE(reallocations, 8);
    EXPECT_EQ(d.m_aFloats.m_nCount, 100);
    EXPECT_EQ(d.GetFloat(99), 99.0f);
}

// The target starts out longer and with a different type, so anything that survives from it shows
// up as a wrong count or an old value.
TEST(FeedbackPayload, CopyToReplacesTheTarget) {
    CQVCCMessageData source;
    source.m_nType = 6;
    source.SetInteger(0, 1);
    source.SetInteger(1, 2);
    source.SetFloat(0, 2.5f);
    source.SetString(1, "two");
    source.SetObjectID(0, 0x80000005);
    CQVCCMessageData target;
    target.m_nType = 9;
    for (int i = 0; i < 5; ++i) {
        target.SetInteger(i, 100 + i);
        target.SetString(i, "old");
    }
    source.CopyTo(&target);
    // A null target is accepted and does nothing.
    source.CopyTo(nullptr);
    EXPECT_EQ(target.m_nType, 6);
    ASSERT_EQ(target.m_aIntegers.m_nCount, 2);
    EXPECT_EQ(target.GetInteger(1), 2);
    // The target held 102 at this index. It reads as 0 now because the list has shrunk to two
    // elements, not because the slot was set.
    EXPECT_EQ(target.GetInteger(2), 0);
    EXPECT_EQ(target.GetFloat(0), 2.5f);
    // Only string 1 was set in the source; string 0 is the gap below it and is copied as an empty
    // string.
    ASSERT_EQ(target.m_aStrings.m_nCount, 2);
    EXPECT_STREQ(target.GetString(0).CStr(), "") << "not the old text left in the storage";
    EXPECT_STREQ(target.GetString(1).CStr(), "two");
    EXPECT_EQ(target.GetObjectID(0), 0x80000005u);
}

TEST(FeedbackPayload, SurvivesTheGffRoundTrip) {
    CQVCCMessageData source;
    source.m_nType = 3;
    source.SetInteger(0, -4);
    source.SetInteger(1, 1 << 30);
    source.SetFloat(0, 0.25f);
    source.SetString(0, "Mira");
    source.SetString(1, "");
    source.SetObjectID(0, 0x80000005);
    // A value above 32 bits, 7 in the upper part and 12 in the lower. The saved field holds 32
    // bits, so 12 is what comes back.
    source.SetObjectID(1, (uint64_t{7} << 40) | 12);
    CQVCCMessageData loaded;
    // The first function writes into the structure and the second reads from the one loaded back,
    // so both payloads meet only through the saved bytes.
    qeltest::RoundTripGff(
        "GIT ", [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(source.SaveData(&gff, &top), 1); },
        [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(loaded.LoadData(&gff, &top), 1); });
    EXPECT_EQ(loaded.m_nType, 3);
    ASSERT_EQ(loaded.m_aIntegers.m_nCount, 2);
    EXPECT_EQ(loaded.GetInteger(0), -4);
    EXPECT_EQ(loaded.GetInteger(1), 1 << 30);
    EXPECT_EQ(loaded.GetFloat(0), 0.25f);
    ASSERT_EQ(loaded.m_aStrings.m_nCount, 2);
    EXPECT_STREQ(loaded.GetString(0).CStr(), "Mira");
    ASSERT_EQ(loaded.m_aObjectIDs.m_nCount, 2);
    EXPECT_EQ(loaded.GetObjectID(0), 0x80000005u) << "bit 31 kept";
    EXPECT_EQ(loaded.GetObjectID(1), 12u) << "bits 32 to 63 dropped";

    // A fresh payload writes the type and four empty lists and loads back
    // as a fresh one; a struct without any field loads as a fresh one too.
    CQVCCMessageData fresh, reloaded, bare;
    qeltest::RoundTripGff(
        "GIT ",
        [&](CResGFF& gff, CResStruct& top) {
            fresh.SaveData(&gff, &top);
            // The lists have to be present even without elements: GetList must find each label,
            // and only then does a count of 0 mean an empty list and not a missing one.
            for (const char* label : {"IntList", "FloatList", "ObjectIDList", "StringList"}) {
                CResList list;
                ASSERT_EQ(gff.GetList(&list, &top, label), 1) << label;
                EXPECT_EQ(gff.GetListCount(&list), 0u);
            }
        },
        [&](CResGFF& gff, CResStruct& top) { reloaded.LoadData(&gff, &top); });
    ExpectEmpty(reloaded);
    // The structure holds a single unrelated field. Loading still reports success, so missing
    // lists count as empty and not as an error.
    qeltest::RoundTripGff(
        "GIT ", [&](CResGFF& gff, CResStruct& top) { gff.WriteFieldINT(&top, 1, "Other"); },
        [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(bare.LoadData(&gff, &top), 1); });
    ExpectEmpty(bare);
}

// The list is written by hand, because the setters would refuse to go past the limit. It has 50
// elements too many.
TEST(FeedbackPayload, LongSavedListsAreCut) {
    CQVCCMessageData loaded;
    qeltest::RoundTripGff(
        "GIT ",
        [&](CResGFF& gff, CResStruct& top) {
            CResList list;
            gff.AddList(&list, &top, "IntList");
            for (int i = 0; i < CQVCCMessageData::kMaxElements + 50; ++i) {
                CResStruct element;
                gff.AddListElement(&element, &list, CQVCCMessageData::kElementStructId);
                gff.WriteFieldINT(&element, i, "IntegerValue");
            }
        },
        [&](CResGFF& gff, CResStruct& top) { loaded.LoadData(&gff, &top); });
    EXPECT_EQ(loaded.m_aIntegers.m_nCount, CQVCCMessageData::kMaxElements);
    // Each element holds its own index, so this value shows that the first kMaxElements entries
    // were kept and the surplus was cut from the end.
    EXPECT_EQ(loaded.GetInteger(CQVCCMessageData::kMaxElements - 1), CQVCCMessageData::kMaxElements - 1);
}

}  // namespace
