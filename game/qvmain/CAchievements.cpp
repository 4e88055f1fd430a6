/*
 * Turns game events into numbered achievement unlocks. A fetched string reference is looked up in
 * a sorted table whose row unlocks at once, raises a flag, or closes a sequence judged by two
 * flags; movies have a small table of their own. Three of the flags wait for a later event, a
 * chosen reply or the end of a conversation, which clears the flag and may unlock. ResetOnLoad
 * clears all five flags, so steps taken before a load cannot count after it.
 */
#include "CAchievements.h"

#include <strings.h>

#include <cstdio>

#include "CStore.h"

unsigned char Achievements::s_sequenceStarted = 0;
unsigned char Achievements::s_sequenceFailed = 0;
unsigned char Achievements::s_endDialog5 = 0;
unsigned char Achievements::s_endDialog48 = 0;
unsigned char Achievements::s_optionDialog = 0;

namespace {

enum DialogAction : unsigned char {
    kUnlock,
    kSetFlag,
    kEndSequence,  // unlocks the id when the sequence ran unfailed, then 40
};

struct DialogLine {
    unsigned long stringRef;
    DialogAction action;
    int id;               // kUnlock, kEndSequence
    unsigned char* flag;  // kSetFlag
};

// Sorted by string reference.
constexpr DialogLine kDialogLines[] = {
    {77670, kSetFlag, 0, &Achievements::s_sequenceStarted},
    {85830, kUnlock, 50, nullptr},
    {85832, kUnlock, 50, nullptr},
    {88667, kUnlock, 14, nullptr},
    {92217, kUnlock, 12, nullptr},
    {92249, kUnlock, 11, nullptr},
    {92577, kUnlock, 26, nullptr},
    {100773, kUnlock, 6, nullptr},
    {100776, kSetFlag, 0, &Achievements::s_optionDialog},
    {101914, kUnlock, 56, nullptr},
    {106192, kUnlock, 7, nullptr},
    {108365, kUnlock, 25, nullptr},
    {108488, kUnlock, 20, nullptr},
    {108948, kUnlock, 21, nullptr},
    {108985, kSetFlag, 0, &Achievements::s_endDialog48},
    {108988, kSetFlag, 0, &Achievements::s_endDialog48},
    {109359, kUnlock, 24, nullptr},
    {109376, kUnlock, 24, nullptr},
    {111194, kUnlock, 28, nullptr},
    {111195, kUnlock, 28, nullptr},
    {112148, kUnlock, 40, nullptr},
    {112717, kEndSequence, 35, nullptr},
    {112721, kSetFlag, 0, &Achievements::s_sequenceFailed},
    {113864, kUnlock, 13, nullptr},
    {113927, kUnlock, 23, nullptr},
    {114874, kUnlock, 49, nullptr},
    {115525, kUnlock, 19, nullptr},
    {117029, kUnlock, 27, nullptr},
    {117060, kUnlock, 53, nullptr},
    {117799, kUnlock, 54, nullptr},
    {117913, kUnlock, 53, nullptr},
    {118442, kUnlock, 28, nullptr},
    {118501, kUnlock, 55, nullptr},
    {118783, kUnlock, 29, nullptr},
    {121468, kUnlock, 22, nullptr},
    {122098, kUnlock, 41, nullptr},
    {130040, kUnlock, 0, nullptr},
    {131489, kUnlock, 15, nullptr},
    {132166, kSetFlag, 0, &Achievements::s_endDialog5},
    {133487, kUnlock, 10, nullptr},
    {133785, kUnlock, 16, nullptr},
    {133960, kUnlock, 17, nullptr},
    {133969, kUnlock, 4, nullptr},
    {133971, kUnlock, 3, nullptr},
    {135385, kUnlock, 18, nullptr},
    {135903, kUnlock, 24, nullptr},
};

struct MovieAchievement {
    const char* movie;
    int id;
};

const MovieAchievement kMovies[] = {
    {"zuvmov12", 8},
    {"zuvmov14", 9},
    {"dunmov07", 1},
    {"dunmov06", 2},
};

// Equal neighbours fail as well as falling ones, so a string reference can have only one row. A
// new row in the wrong place stops the build instead of being missed by the search.
constexpr bool IsSorted() {
    for (size_t i = 1; i < sizeof kDialogLines / sizeof kDialogLines[0]; ++i)
        if (kDialogLines[i - 1].stringRef >= kDialogLines[i].stringRef)
            return false;
    return true;
}
static_assert(IsSorted(), "the dialog lines are searched by halving");

// Finds the first row not below stringRef, then tests it for equality. For 85831 the search stops
// at index 2, which holds 85832, so the result is null.
const DialogLine* FindDialogLine(unsigned long stringRef) {
    size_t lo = 0, hi = sizeof kDialogLines / sizeof kDialogLines[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kDialogLines[mid].stringRef < stringRef)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A reference above the last row leaves lo at the row count, so the bound is tested before the
    // row is read.
    return lo < sizeof kDialogLines / sizeof kDialogLines[0] && kDialogLines[lo].stringRef == stringRef
               ? &kDialogLines[lo]
               : nullptr;
}

void Unlock(int id) {
    Achievements::UnlockAchievement(static_cast<Achievements::AchievementId>(id));
}

}  // namespace

int Achievements::UnlockAchievement(AchievementId id) {
    char name[32];
    std::snprintf(name, sizeof name, "achievement_%d", static_cast<int>(id));
    return UnlockAchievement(name);
}

int Achievements::UnlockAchievement(const char* name) {
    IStoreUserStats* stats = CStore::UserStats();
    if (!stats)
        return 0;
    stats->SetAchievement(name);
    return stats->StoreStats();
}

void Achievements::EvaluateAchievement(unsigned long stringRef) {
    const DialogLine* line = FindDialogLine(stringRef);
    if (!line)
        return;
    switch (line->action) {
        case kUnlock:
            Unlock(line->id);
            break;
        case kSetFlag:
            *line->flag = 1;
            break;
        // Achievement 35 needs 77670 to have been fetched and 112721 not to have been, while 40 is
        // unlocked either way. Both flags stay as they are here, so a repeat of the line gives the
        // same result.
        case kEndSequence:
            if (s_sequenceStarted && !s_sequenceFailed)
                Unlock(line->id);
            Unlock(40);
            break;
    }
}

void Achievements::OnDialogOptionChosen(int option) {
    if (!s_optionDialog)
        return;
    // The flag is dropped before the option is tested, so any reply uses up the chance: option 2
    // disarms it and unlocks nothing.
    s_optionDialog = 0;
    if (option == 1)
        Unlock(51);
}

void Achievements::OnEndDialog() {
    // The two flags are independent, so one ending can unlock both 5 and 48. Each is cleared
    // first, which keeps the next conversation's end from unlocking again.
    if (s_endDialog5) {
        s_endDialog5 = 0;
        Unlock(5);
    }
    if (s_endDialog48) {
        s_endDialog48 = 0;
        Unlock(48);
    }
}

void Achievements::ResetOnLoad() {
    s_sequenceStarted = 0;
    s_sequenceFailed = 0;
    s_endDialog5 = 0;
    s_endDialog48 = 0;
    s_optionDialog = 0;
}

void Achievements::EvaluateAchievementMovie(const char* movie) {
    if (!movie)
        return;
    for (const MovieAchievement& row : kMovies)
        if (strcasecmp(movie, row.movie) == 0) {
            Unlock(row.id);
            return;
        }
}
