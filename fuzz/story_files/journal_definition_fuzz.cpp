// Reads the input as the journal definition ("JRL " GFF) while quests are
// set, advanced, dated and removed, with no player to tell, and asks it
// for the experience of its categories.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVSJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVSJournal journal;
    for (const char* tag : {"q_main", "Q_MAIN", "q_side", ""}) {
        for (uint32_t state : {0u, 1u, 10u, 20u, 0xFFFFFFFFu}) {
            journal.SetStateFrom(&gff, CQelString(tag), state, state & 1);
        }
        journal.SetDate(CQelString(tag), 3, 0);
        journal.SetTime(CQelString(tag), 4, 1);
    }
    journal.GetQuestEntryXP(CQelString("q_main"));
    CQVSJournal::GetCategoryExperience(&gff, CQelString("Q_Main"));
    CQVSJournal::GetCategoryExperience(&gff, CQelString(""));
    journal.Destroy(CQelString("q_side"));
    journal.Destroy(CQelString("q_main"));
    return 0;
}
