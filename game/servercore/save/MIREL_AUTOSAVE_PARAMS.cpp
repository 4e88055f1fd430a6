/*
 * Stores and restores the autosave's module-move record as labelled fields of one struct, with the
 * status summary in a nested struct that CStatusSummary handles itself. Loading writes over a
 * record in place, so its earlier contents matter unless Reset has run first.
 */
#include "MIREL_AUTOSAVE_PARAMS.h"

#include <cstdio>

#include "CResGFF.h"

int MIREL_AUTOSAVE_PARAMS::SaveToGFF(CResGFF* gff, CResStruct* s) const {
    int ok = 1;
    ok &= gff->WriteFieldCQelString(s, m_sLoadMusic, "LOADMUSIC");
    ok &= gff->WriteFieldCQelString(s, m_sStartWaypoint, "STARTWAYPOINT");
    for (int i = 0; i < kMovieCount; ++i) {
        char label[16];
        // Labels count from 1 while the array counts from 0: m_sMovies[0] is "MOVIE1" and
        // m_sMovies[5] is "MOVIE6". LoadFromGFF builds them the same way.
        std::snprintf(label, sizeof(label), "MOVIE%d", i + 1);
        ok &= gff->WriteFieldCQelString(s, m_sMovies[i], label);
    }
    ok &= gff->WriteFieldDWORD(s, m_nYear, "TIME_YEAR");
    ok &= gff->WriteFieldBYTE(s, m_nMonth, "TIME_MONTH");
    ok &= gff->WriteFieldBYTE(s, m_nDay, "TIME_DAY");
    ok &= gff->WriteFieldBYTE(s, m_nHour, "TIME_HOUR");
    ok &= gff->WriteFieldWORD(s, m_nMinute, "TIME_MINUTE");
    ok &= gff->WriteFieldWORD(s, m_nSecond, "TIME_SECOND");
    ok &= gff->WriteFieldWORD(s, m_nMillisecond, "TIME_MILLISECOND");
    ok &= gff->WriteFieldDWORD(s, m_nPausedDay, "TIME_PAUSEDAY");
    ok &= gff->WriteFieldDWORD(s, m_nPausedTime, "TIME_PAUSETIME");
    CResStruct summary;
    ok &= gff->AddStructToStruct(&summary, s, "STATUSSUMMARY", 0);
    // The && skips the summary's fields once anything before has failed, so they are never written
    // through a struct that could not be added.
    return ok && m_cStatusSummary.SaveToGFF(gff, &summary);
}

void MIREL_AUTOSAVE_PARAMS::Reset() {
    m_sLoadMusic = "";
    m_sStartWaypoint = "";
    for (CQelString& movie : m_sMovies) {
        movie = "";
    }
    m_nYear = 0;
    m_nMonth = m_nDay = m_nHour = 0;
    m_nMinute = m_nSecond = m_nMillisecond = 0;
    m_nPausedDay = m_nPausedTime = 0;
    m_cStatusSummary = CStatusSummary();
}

// A result of 0 does not mean an untouched record: the texts and times have already been replaced
// by then, and only m_cStatusSummary is still as it was.
int MIREL_AUTOSAVE_PARAMS::LoadFromGFF(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_sLoadMusic = gff->ReadFieldCQelString(s, "LOADMUSIC", found, m_sLoadMusic);
    m_sStartWaypoint = gff->ReadFieldCQelString(s, "STARTWAYPOINT", found, m_sStartWaypoint);
    for (int i = 0; i < kMovieCount; ++i) {
        char label[16];
        std::snprintf(label, sizeof(label), "MOVIE%d", i + 1);
        m_sMovies[i] = gff->ReadFieldCQelString(s, label, found, m_sMovies[i]);
    }
    m_nYear = gff->ReadFieldDWORD(s, "TIME_YEAR", found, 0);
    m_nMonth = gff->ReadFieldBYTE(s, "TIME_MONTH", found, 0);
    m_nDay = gff->ReadFieldBYTE(s, "TIME_DAY", found, 0);
    m_nHour = gff->ReadFieldBYTE(s, "TIME_HOUR", found, 0);
    m_nMinute = gff->ReadFieldWORD(s, "TIME_MINUTE", found, 0);
    m_nSecond = gff->ReadFieldWORD(s, "TIME_SECOND", found, 0);
    m_nMillisecond = gff->ReadFieldWORD(s, "TIME_MILLISECOND", found, 0);
    m_nPausedDay = gff->ReadFieldDWORD(s, "TIME_PAUSEDAY", found, 0);
    m_nPausedTime = gff->ReadFieldDWORD(s, "TIME_PAUSETIME", found, 0);
    CResStruct summary;
    if (!gff->GetStructFromStruct(&summary, s, "STATUSSUMMARY")) {
        return 0;
    }
    m_cStatusSummary.LoadFromGFF(gff, &summary);
    return 1;
}
