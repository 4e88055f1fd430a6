#pragma once
#include <cstdint>

#include "CQelString.h"

// The client's copy of a creature's statistics. So far only what the talk
// table reads: race, subrace, gender, good-evil value and the two class slots.
class CQVCCreatureStats {
public:
    static constexpr int kNumClassSlots = 2;

    CQVCCreatureStats();
    virtual ~CQVCCreatureStats();

    // The subrace text when set, else the race's name.
    CQelString GetRaceString() const;
    // 255 for a slot other than 0 or 1.
    uint8_t GetClass(uint8_t slot) const;
    // 0 for a slot other than 0 or 1.
    uint8_t GetClassLevel(uint8_t slot) const;
    // The text of talk-table reference 0; the form is not used.
    CQelString GetAlignmentString(int form) const;

    uint16_t m_nRace;
    CQelString m_sSubRace;
    uint8_t m_nGender;  // 0 male, 1 female
    uint16_t m_nGoodEvil;
    uint8_t m_nClass[kNumClassSlots];
    uint8_t m_nClassLevel[kNumClassSlots];
};
