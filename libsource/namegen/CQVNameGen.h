#pragma once
#include <cstdint>
#include <vector>

#include "CQelString.h"
#include "CResHelper.h"
#include "CResLTR.h"

// Makes random names from letter tables ("ltr" resources), drawing from the
// per-thread rand_wincompatible. Holds at most one table, with one demand on
// it while loaded. Game thread only.
class CQVNameGen : public CResHelper<CResLTR, 2036> {
public:
    // Restarts and redraws allowed for one name before giving up; only a
    // table whose runs can never pick a letter comes near it.
    static constexpr int kMaxRestarts = 10000;
    // Filtered names redrawn before giving up (a filter may hold every name
    // a table can make).
    static constexpr int kMaxFilterRetries = 100;

    CQVNameGen();
    ~CQVNameGen() override;

    int LoadNameTable(const CQelString& name);
    void UnloadNameTable();
    CQelString GetRandomName(uint8_t maximumLength);
    CQelString GetRandomName(uint16_t race, uint32_t parts, uint8_t maximumLength);

    int m_bLoaded;

private:
    CQelString MakeName(uint8_t maximumLength);
    int PickLetter(const float* run, float u) const;
    int IsFiltered(const CQelString& name) const;
    CQelString MakeFromTable(const CQelString& table, uint8_t maximumLength);
    CQelString MakeFullName(const CQelString& first, const CQelString& last, uint8_t maximumLength);
};
