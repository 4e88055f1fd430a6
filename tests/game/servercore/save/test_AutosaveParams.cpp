/*
 * Checks that autosave parameters and their status summary survive being written to GFF and read
 * back, and what loading does with missing fields. The first test compares a full round trip, then
 * loads a nearly empty struct and calls Reset. The second loads a summary alone, where some
 * missing fields keep their value and others become 0.
 */
#include <gtest/gtest.h>

#include "CResGFF.h"
#include "MIREL_AUTOSAVE_PARAMS.h"

namespace {

TEST(AutosaveParams, RoundTripAndDefaults) {
    MIREL_AUTOSAVE_PARAMS written;
    written.m_sLoadMusic = "mus_load";
    written.m_sStartWaypoint = "*";
    written.m_sMovies[5] = "outro";
    written.m_nYear = 3950;
    written.m_nMonth = 4;
    written.m_nMinute = 700;
    written.m_nPausedTime = 12345;
    written.m_cStatusSummary.m_nFlags = CStatusSummary::FLAG_JOURNAL | CStatusSummary::FLAG_CREDITS_NET;
    written.m_cStatusSummary.m_nLightShift = 7;
    // A negative value shows that the field keeps its sign on the way through the file.
    written.m_cStatusSummary.m_nValues[0] = -50;
    written.m_cStatusSummary.m_nValues[5] = 0x12;
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateGFFFile(&top, "NFO ", "V2.0"));
    CResStruct params;
    ASSERT_TRUE(gff.AddStructToStruct(&params, &top, "AUTOSAVEPARAMS", 0));
    ASSERT_TRUE(written.SaveToGFF(&gff, &params));

    MIREL_AUTOSAVE_PARAMS read;
    // Set to something else beforehand, so the 0x12 expected below can only come from the file.
    read.m_cStatusSummary.m_nValues[5] = 99;
    EXPECT_EQ(read.LoadFromGFF(&gff, &params), 1);
    EXPECT_STREQ(read.m_sLoadMusic.CStr(), "mus_load");
    EXPECT_STREQ(read.m_sStartWaypoint.CStr(), "*");
    EXPECT_STREQ(read.m_sMovies[5].CStr(), "outro");
    EXPECT_EQ(read.m_nYear, 3950u);
    EXPECT_EQ(read.m_nMonth, 4);
    EXPECT_EQ(read.m_nMinute, 700);
    EXPECT_EQ(read.m_nPausedTime, 12345u);
    EXPECT_EQ(read.m_cStatusSummary.m_nFlags, written.m_cStatusSummary.m_nFlags);
    EXPECT_EQ(read.m_cStatusSummary.m_nLightShift, 7);
    EXPECT_EQ(read.m_cStatusSummary.m_nValues[0], -50);
    EXPECT_EQ(read.m_cStatusSummary.m_nValues[5], 0x12);

    // Without a "STATUSSUMMARY" struct the summary stays as Reset left it;
    // missing times read 0, missing texts keep their value.
    CResGFF bare;
    CResStruct bareTop;
    ASSERT_TRUE(bare.CreateGFFFile(&bareTop, "NFO ", "V2.0"));
    ASSERT_TRUE(bare.WriteFieldCQelString(&bareTop, CQelString("wp_start"), "STARTWAYPOINT"));
    MIREL_AUTOSAVE_PARAMS resumed;
    // No music is written to the bare struct, so this text has to outlive the load.
    resumed.m_sLoadMusic = "kept";
    // The result is 0 because there is no summary struct, yet the fields of the parameters
    // themselves have been read, as the start waypoint shows.
    EXPECT_EQ(resumed.LoadFromGFF(&bare, &bareTop), 0);
    EXPECT_STREQ(resumed.m_sLoadMusic.CStr(), "kept");
    EXPECT_STREQ(resumed.m_sStartWaypoint.CStr(), "wp_start");
    EXPECT_EQ(resumed.m_nYear, 0u);
    EXPECT_EQ(resumed.m_cStatusSummary.m_nFlags, 0);
    EXPECT_EQ(resumed.m_cStatusSummary.m_nValues[0], 0);
    resumed.m_sLoadMusic = "x";
    resumed.m_cStatusSummary.m_nLightShift = 3;
    // Reset reaches into the nested summary as well as clearing the texts.
    resumed.Reset();
    EXPECT_STREQ(resumed.m_sLoadMusic.CStr(), "");
    EXPECT_EQ(resumed.m_cStatusSummary.m_nLightShift, 0);
}

TEST(AutosaveParams, SummaryFieldDefaults) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateGFFFile(&top, "NFO ", "V2.0"));
    // Only the lowest bit of a flag byte counts: 3 has it and sets the flag, 2 lacks it and clears
    // the flag, so a plain test for non-zero would get JOURNAL wrong.
    ASSERT_TRUE(gff.WriteFieldBYTE(&top, 3, "ITEMLOST"));
    ASSERT_TRUE(gff.WriteFieldBYTE(&top, 2, "JOURNAL"));
    CStatusSummary summary;
    // JOURNAL starts set so that clearing it can be seen, and SOUND_PENDING has no field in the
    // struct, so it must stay.
    summary.m_nFlags = CStatusSummary::FLAG_JOURNAL | CStatusSummary::FLAG_SOUND_PENDING;
    summary.m_nValues[1] = 40;   // XP: kept when missing
    summary.m_nValues[3] = 1;    // suppressed: kept when missing
    summary.m_nValues[4] = 0x7;  // influence gained: 0 when missing
    summary.m_nValues[7] = 9;    // maximum Psi points lost: 0 when missing
    summary.LoadFromGFF(&gff, &top);
    EXPECT_EQ(summary.m_nFlags, CStatusSummary::FLAG_ITEM_LOST | CStatusSummary::FLAG_SOUND_PENDING)
        << "a byte of 3 sets its bit, one of 2 clears it, a missing one keeps it";
    EXPECT_EQ(summary.m_nValues[1], 40);
    EXPECT_EQ(summary.m_nValues[3], 1);
    EXPECT_EQ(summary.m_nValues[4], 0);
    EXPECT_EQ(summary.m_nValues[7], 0);
}

}  // namespace
