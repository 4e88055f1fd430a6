#include "MIREL_AUTOSAVE_PARAMS.h"

#include <cstdio>

#include "CResGFF.h"

int MIREL_AUTOSAVE_PARAMS::SaveToGFF(CResGFF* gff, CResStruct* s) const {
    int ok = 1;
    ok &= gff->WriteFieldCQelString(s, m_sLoadMusic, "LOADMUSIC");
    ok &= gff->WriteFieldCQelString(s, m_sStartWaypoint, "STARTWAYPOINT");
    for (int i = 0; i < kMovieCount; ++i) {
        char label[16];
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
    return ok && m_cStatusSummary.SaveToGFF(gff, &summary);
}
