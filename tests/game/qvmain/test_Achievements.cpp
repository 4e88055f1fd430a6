/*
 * Replays short scripts of play against a local achievement store and compares the ids the store
 * then reports as unlocked. The table test turns each step into a call on the Achievements
 * functions, whose tracking state and store file both outlive a case, so every case clears them
 * before its steps and shuts the store down after them. The other tests cover the unlock calls
 * with their stored text, and the talk table as the source of fetched strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CAchievements.h"
#include "CTlkTable.h"
#include "test_WorkshopFixtures.h"

namespace {

class AchievementsTest : public qeltest::LocalStoreTest {
protected:
    void SetUp() override { Achievements::ResetOnLoad(); }
    // Asks the store for ids 0 to 63 by name. The store must be started, since each query has to
    // answer 1, and the ids come back in ascending order.
    std::vector<int> Unlocked() {
        std::vector<int> ids;
        for (int id = 0; id < 64; ++id) {
            bool unlocked = false;
            std::string name = "achievement_" + std::to_string(id);
            EXPECT_EQ(CStore::UserStats()->GetAchievement(name.c_str(), &unlocked), 1);
            if (unlocked)
                ids.push_back(id);
        }
        return ids;
    }
};

// One step of play: a fetched string, a chosen reply, a conversation end,
// a module load or a movie.
struct Step {
    char kind;  // 'S' 'O' 'E' 'L' 'M'
    // The string reference for 'S' or the option number for 'O'; the other kinds ignore it.
    unsigned long value;
    // Read for 'M' alone, where null is a valid input that unlocks nothing.
    const char* movie;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    // In ascending order, to match what Unlocked() returns.
    std::vector<int> unlocked;
};

void RunStep(const Step& step) {
    switch (step.kind) {
        case 'S':
            Achievements::EvaluateAchievement(step.value);
            break;
        case 'O':
            Achievements::OnDialogOptionChosen(static_cast<int>(step.value));
            break;
        case 'E':
            Achievements::OnEndDialog();
            break;
        case 'L':
            Achievements::ResetOnLoad();
            break;
        case 'M':
            Achievements::EvaluateAchievementMovie(step.movie);
            break;
    }
}

Step S(unsigned long ref) {
    return {'S', ref, nullptr};
}
Step O(int option) {
    return {'O', static_cast<unsigned long>(option), nullptr};
}
Step M(const char* movie) {
    return {'M', 0, movie};
}
const Step E{'E', 0, nullptr};
const Step L{'L', 0, nullptr};

// The order of steps decides the result. In "sequence failed", 77670 starts the sequence, 112721
// marks it failed, and 112717 then unlocks 40 but no longer 35.
TEST_F(AchievementsTest, StepsUnlockByTheTable) {
    const Case cases[] = {
        {"sequence finished", {S(77670), S(112717)}, {35, 40}},
        {"sequence failed", {S(77670), S(112721), S(112717)}, {40}},
        {"sequence never started", {S(112717)}, {40}},
        {"load forgets the start", {S(77670), L, S(112717)}, {40}},
        {"load forgets the failure", {S(112721), L, S(77670), S(112717)}, {35, 40}},
        {"option 1 after its line", {S(100776), O(1)}, {51}},
        {"option 2 disarms", {S(100776), O(2), O(1)}, {}},
        {"option without its line", {O(1)}, {}},
        {"conversation ends", {S(132166), S(108985), E}, {5, 48}},
        {"conversation ends before the line", {E, S(108988)}, {}},
        {"load disarms the end", {S(132166), L, E}, {}},
        {"plain lines", {S(130040), S(85832), S(135903), S(118442), S(117913)}, {0, 24, 28, 50, 53}},
        {"other references", {S(0), S(77671), S(112718), S(4294967295ul)}, {}},
        {"movies ignore case", {M("ZUVMOV12"), M("DunMov06"), M("zuvmov14"), M("dunmov07")}, {1, 2, 8, 9}},
        {"other movies", {M("zuvmov13"), M(""), M(nullptr), M("zuvmov12x")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unlocks are written to this file, so it goes before the store starts; otherwise ids from
        // the previous case could show up in this one.
        std::filesystem::remove(StoreDir() + "/achievements.ini");
        Start();
        Achievements::ResetOnLoad();
        for (const Step& step : c.steps)
            RunStep(step);
        EXPECT_EQ(Unlocked(), c.unlocked);
        CStore::Shutdown();
    }
}

// The result tells whether the store took the call, not whether the name is known: "bad name"
// gives 1 yet leaves no line in the file. The id 12 becomes the name achievement_12.
TEST_F(AchievementsTest, UnlockingStoresTheStatistics) {
    EXPECT_EQ(Achievements::UnlockAchievement("achievement_3"), 0);  // no store
    Start();
    EXPECT_EQ(Achievements::UnlockAchievement(static_cast<Achievements::AchievementId>(12)), 1);
    EXPECT_EQ(Achievements::UnlockAchievement("bad name"), 1);  // only the store's answer counts
    std::ifstream in(StoreDir() + "/achievements.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Achievements]\nachievement_12=1\n");
}

// The same pair of references as "sequence finished" in the table, here reported by Fetch itself
// with no direct call to Achievements.
TEST_F(AchievementsTest, TalkTableReportsFetchedStrings) {
    Start();
    CTlkTable table;
    STR_RES result;
    table.Fetch(77670, result, CTlkTable::GENDER_MALE);
    table.Fetch(112717, result, CTlkTable::GENDER_MALE);
    EXPECT_EQ(Unlocked(), (std::vector<int>{35, 40}));
}

}  // namespace
