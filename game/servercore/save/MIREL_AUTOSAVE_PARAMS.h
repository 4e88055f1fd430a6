#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CStatusSummary.h"

class CResGFF;
struct CResStruct;

// What an autosave keeps so that the front end can resume the module move:
// the load music, the start waypoint, the move's movies, the world time and
// the status summary.
class MIREL_AUTOSAVE_PARAMS {
public:
    static const int kMovieCount = 6;
    MIREL_AUTOSAVE_PARAMS() { Reset(); }
    // Every text empty, every number 0, the status summary all 0.
    void Reset();
    // 1 when every field was written.
    int SaveToGFF(CResGFF* gff, CResStruct* s) const;
    // Reads the record: a missing text keeps its value, a missing number
    // reads 0; the status summary is read only from a "STATUSSUMMARY"
    // struct. 1 when that struct was there, else 0.
    int LoadFromGFF(CResGFF* gff, CResStruct* s);

    CQelString m_sLoadMusic;
    CQelString m_sStartWaypoint;
    CQelString m_sMovies[kMovieCount];
    uint32_t m_nYear = 0;
    uint8_t m_nMonth = 0;
    uint8_t m_nDay = 0;
    uint8_t m_nHour = 0;
    uint16_t m_nMinute = 0;
    uint16_t m_nSecond = 0;
    uint16_t m_nMillisecond = 0;
    uint32_t m_nPausedDay = 0;
    uint32_t m_nPausedTime = 0;
    CStatusSummary m_cStatusSummary;
};
