#pragma once

// Achievement triggers: numbered achievements, the conversation lines that
// unlock them or arm a two-step unlock, and the movies that unlock them.
// Unlocking goes to the store's user statistics; without a store nothing is
// unlocked. Game thread only.
class Achievements {
public:
    // The number of an achievement; its store name is "achievement_<id>".
    enum AchievementId : int {};

    static int UnlockAchievement(AchievementId id);
    // Sets the named achievement and stores the statistics; the store's
    // result, or 0 without user statistics.
    static int UnlockAchievement(const char* name);

    // Called for every talk-table string reference fetched.
    static void EvaluateAchievement(unsigned long stringRef);
    // The player picked reply option; arms nothing, may unlock.
    static void OnDialogOptionChosen(int option);
    // A conversation ended.
    static void OnEndDialog();
    // A module is loading: every armed step is forgotten.
    static void ResetOnLoad();
    // A movie is played or queued; the name is compared ignoring case.
    static void EvaluateAchievementMovie(const char* movie);

    static unsigned char s_sequenceStarted;
    static unsigned char s_sequenceFailed;
    static unsigned char s_endDialog5;
    static unsigned char s_endDialog48;
    static unsigned char s_optionDialog;
};
