// The client's quest journal (merging, moving, sorting, new flags) and world
// journal (order and deletion), without a client: names in language 0, the
// default calendar of five-minute hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CQVCJournal.h"

namespace {

// Builds a quest entry for the journal tests, which pass it to Add with a mask choosing the fields
// that merge into a stored quest of the same tag. Picture, experience and plot index are not set
// here, so they keep the constructor's values, and a test that checks them must set them itself.
// The done argument sets the end flag, which sends the entry to the done list.
SJournalEntry Quest(const char* tag, const char* name, uint32_t date, uint32_t time, int priority = 0,
                    int planet = -1, bool done = false) {
    SJournalEntry e;
    e.m_sTag = CQelString(tag);
    e.m_sName.AddString(0, CQelString(name), 0);
    e.m_sText.AddString(0, CQelString((std::string("text of ") + tag).c_str()), 0);
    e.m_nDate = date;
    e.m_nTime = time;
    e.m_nPriority = priority;
    e.m_nPlanet = planet;
    e.m_nState = 1;
    e.m_nFlags = done ? SJournalEntry::FLAG_END : 0;
    return e;
}

// Reads the tags in display order. The loop has no count and relies on GetActiveEntryAt returning
// null one past the last entry.
std::vector<std::string> ActiveTags(CQVCJournal& j) {
    std::vector<std::string> tags;
    for (int i = 0; j.GetActiveEntryAt(i) != nullptr; ++i)
        tags.push_back(j.GetActiveEntryAt(i)->m_sTag.CStr());
    return tags;
}

using Tags = std::vector<std::string>;

TEST(QuestJournal, CompletedUpdateMovesTheQuestAndKeepsWhatTheMaskLeaves) {
    CQVCJournal j;
    j.Add(Quest("q", "Name", 3, 10, 5, 2), SJournalEntry::UPDATE_ALL);
    // With the changed flag cleared here and absent from the update below, the later check passes
    // only if the second Add sets it. The cast is needed because ~ widens the value to int.
    j.GetActiveEntryAt(0)->m_nFlags &= static_cast<uint8_t>(~SJournalEntry::FLAG_CHANGED);
    // The update carries the end flag and the state only.
    SJournalEntry update;
    update.m_sTag = CQelString("q");
    update.m_nState = 9;
    update.m_nFlags = SJournalEntry::FLAG_END;
    // UPDATE_END moves the quest to the done list, and UPDATE_STATE replaces its state 1 with 9.
    // Priority 5, planet 2, day 3 and the name are outside the mask, so the update's unset values
    // must not overwrite them.
    j.Add(update, SJournalEntry::UPDATE_STATE | SJournalEntry::UPDATE_END);
    EXPECT_EQ(j.GetNumActiveEntries(), 0);
    ASSERT_EQ(j.GetNumDoneEntries(), 1);
    const SJournalEntry* done = j.GetDoneEntryAt(0);
    EXPECT_EQ(done->m_nState, 9);
    EXPECT_EQ(done->m_nPriority, 5);
    EXPECT_EQ(done->m_nPlanet, 2);
    EXPECT_EQ(done->m_nDate, 3u);
    CQelString name;
    done->m_sName.GetString(0, &name, 0);
    EXPECT_STREQ(name.CStr(), "Name");
    EXPECT_TRUE(done->m_nFlags & SJournalEntry::FLAG_END);
    EXPECT_TRUE(done->m_nFlags & SJournalEntry::FLAG_CHANGED);
    // A partial update for an unknown tag is taken as it came.
    SJournalEntry partial;
    partial.m_sTag = CQelString("new");
    partial.m_nState = 4;
    // With no stored quest to merge into, the whole entry is kept despite the narrow mask, so its
    // untouched priority and date show the constructor's values.
    j.Add(partial, SJournalEntry::UPDATE_STATE);
    ASSERT_EQ(j.GetNumActiveEntries(), 1);
    EXPECT_EQ(j.GetActiveEntryAt(0)->m_nState, 4);
    EXPECT_EQ(j.GetActiveEntryAt(0)->m_nPriority, -1);
    EXPECT_EQ(j.GetActiveEntryAt(0)->m_nDate, 0xFFFFFFFFu);
}

TEST(QuestJournal, PictureIsNeverMergedAndFullMaskMergesEveryField) {
    CQVCJournal j;
    j.Add(Quest("q", "Old", 1, 1, 1, 1), SJournalEntry::UPDATE_ALL);
    SJournalEntry next = Quest("q", "New", 2, 2, 7, 3);
    next.m_nPicture = 42;
    next.m_nExperience = 11;
    next.m_nPlotIndex = 6;
    // The picture bit alone changes nothing: priority stays 1 although the update holds 7, and the
    // picture stays 0xFFFF although it holds 42.
    j.Add(next, SJournalEntry::UPDATE_PICTURE);
    EXPECT_EQ(j.GetActiveEntryAt(0)->m_nPicture, 0xFFFF);
    EXPECT_EQ(j.GetActiveEntryAt(0)->m_nPriority, 1);
    j.Add(next, SJournalEntry::UPDATE_ALL);
    const SJournalEntry* e = j.GetActiveEntryAt(0);
    EXPECT_EQ(e->m_nPicture, 0xFFFF);
    EXPECT_EQ(e->m_nPriority, 7);
    EXPECT_EQ(e->m_nPlanet, 3);
    EXPECT_EQ(e->m_nExperience, 11);
    EXPECT_EQ(e->m_nPlotIndex, 6);
    EXPECT_EQ(e->m_nDate, 2u);
    // The picture changes through its own message, and marks the quest new.
    j.GetActiveEntryAt(0)->m_nFlags = 0;
    // The entry's own flags and the list's changed flag are separate, so both are reset before
    // SetJournalPicture has to raise each of them.
    j.ClearActiveHasChanged();
    j.SetJournalPicture(CQelString("q"), 42);
    EXPECT_EQ(j.GetActiveEntryAt(0)->m_nPicture, 42);
    EXPECT_EQ(j.HasNewEntries(), 1);
    EXPECT_EQ(j.m_cActive.m_bChanged, 1);
}

TEST(QuestJournal, RemoveKeepsTheOrderConsistent) {
    CQVCJournal j;
    j.SetActiveSortBy(CQVCSortedJournalArrayList::SORT_NAME);
    for (const char* tag : {"d", "b", "e", "a", "c"})
        j.Add(Quest(tag, tag, 1, 1), SJournalEntry::UPDATE_ALL);
    EXPECT_EQ(ActiveTags(j), (Tags{"a", "b", "c", "d", "e"}));
    j.ClearActiveHasChanged();
    // One tag is present and one is not. Together the calls must leave the list marked as changed
    // and exactly one quest gone.
    j.Remove(CQelString("b"));
    j.Remove(CQelString("absent"));
    EXPECT_EQ(j.m_cActive.m_bChanged, 1);
    EXPECT_EQ(ActiveTags(j), (Tags{"a", "c", "d", "e"}));
    // Every storage index once.
    std::vector<int> order = j.m_cActive.m_lstOrder;
    // The order list holds indices into the entry storage. Five entries use 0 to 4, so after one
    // removal they must be renumbered to 0 to 3, or a stale 4 would point past the end.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    // Tags compare exactly.
    j.Remove(CQelString("A"));
    EXPECT_EQ(j.GetNumActiveEntries(), 4);
}

TEST(QuestJournal, SortKeysAndTheirTieRules) {
    struct Case {
        int key;
        Tags expected;
    };
    // Day, time, priority, planet per quest.
    CQVCJournal j;
    // The days are 1, 3, 2 and 2. The two quests of day 2 are separated by time of day, 100 before
    // 50, which puts mid_p1 ahead of big_pr when sorting by date.
    j.Add(Quest("old_p5", "Charlie", 1, 100, 5, 2), SJournalEntry::UPDATE_ALL);
    j.Add(Quest("new_p5", "alpha", 3, 100, 5, 2), SJournalEntry::UPDATE_ALL);
    j.Add(Quest("mid_p1", "Bravo", 2, 100, 1, 0), SJournalEntry::UPDATE_ALL);
    j.Add(Quest("big_pr", "", 2, 50, -1, 7), SJournalEntry::UPDATE_ALL);
    const Case cases[] = {
        // Newest first.
        {0, {"new_p5", "mid_p1", "big_pr", "old_p5"}},
        // Bytes ascending: empty first, capitals before small letters.
        {1, {"big_pr", "mid_p1", "old_p5", "new_p5"}},
        // Smallest priority first (unsigned: -1 last); equal ones newest first.
        {2, {"mid_p1", "new_p5", "old_p5", "big_pr"}},
        // Largest planet first; equal ones newest first.
        {3, {"big_pr", "new_p5", "old_p5", "mid_p1"}},
    };
    for (const Case& c : cases) {
        // Changing the key must reorder the list at once, since nothing is added before the tags
        // are read back.
        j.SetActiveSortBy(c.key);
        EXPECT_EQ(j.GetActiveSortBy(), c.key);
        EXPECT_EQ(ActiveTags(j), c.expected) << "key " << c.key;
    }
    // Keys 4 and -1 are ignored.
    j.ClearActiveHasChanged();
    // The key stays 3, left by the last case above, and the changed flag stays clear because a
    // rejected key causes no sort.
    j.SetActiveSortBy(4);
    j.SetActiveSortBy(-1);
    EXPECT_EQ(j.GetActiveSortBy(), 3);
    EXPECT_EQ(j.m_cActive.m_bChanged, 0);
}

TEST(QuestJournal, EqualDatesKeepTheSelectionSortOrderAndBadTimesLetTheLaterWin) {
    CQVCJournal j;
    for (const char* tag : {"a", "b", "c"})
        j.Add(Quest(tag, tag, 5, 5), SJournalEntry::UPDATE_ALL);
    // Equal: each position keeps its first candidate.
    EXPECT_EQ(ActiveTags(j), (Tags{"a", "b", "c"}));
    // An out-of-range time of day: the entry scanned later wins.
    CQVCJournal k;
    k.Add(Quest("x", "x", 9, 5), SJournalEntry::UPDATE_ALL);
    // Day 0 is older than day 9, so a plain date comparison would put this quest last; it comes
    // first only because its time is invalid and it is scanned second.
    k.Add(Quest("bad", "bad", 0, 0xFFFFFFF0u), SJournalEntry::UPDATE_ALL);
    EXPECT_EQ(ActiveTags(k), (Tags{"bad", "x"}));
}

TEST(QuestJournal, FullUpdateSortsOnlyAtTheEndAndNewEntriesIgnoreDoneQuests) {
    CQVCJournal j;
    // While sorting is off, Add leaves quests in the order they arrive, so the older one stays in
    // front.
    j.DisableSort();
    j.Add(Quest("old", "old", 1, 1), SJournalEntry::UPDATE_ALL);
    j.Add(Quest("new", "new", 2, 1), SJournalEntry::UPDATE_ALL);
    EXPECT_EQ(ActiveTags(j), (Tags{"old", "new"}));
    j.EnableSort();
    j.ClearActiveHasChanged();
    // Sorting must be enabled again before this call, which then sorts and marks both lists as
    // changed, even the empty done list.
    j.CallFullUpdateComplete();
    EXPECT_EQ(ActiveTags(j), (Tags{"new", "old"}));
    EXPECT_EQ(j.m_cActive.m_bChanged, 1);
    EXPECT_EQ(j.m_cDone.m_bChanged, 1);

    // Clearing the active quests' flags leaves the finished quest below as the sole entry flagged
    // as changed, so HasNewEntries returns 0 only if it skips the done list.
    for (int i = 0; j.GetActiveEntryAt(i) != nullptr; ++i)
        j.GetActiveEntryAt(i)->m_nFlags = 0;
    SJournalEntry done = Quest("finished", "f", 3, 1, 0, -1, true);
    done.m_nFlags |= SJournalEntry::FLAG_CHANGED;
    j.Add(done, SJournalEntry::UPDATE_ALL);
    EXPECT_EQ(j.HasNewEntries(), 0);
    // ClearAll keeps the changed flags as they are.
    j.ClearActiveHasChanged();
    // The active list goes from two quests to none, yet its flag stays 0, so code watching that
    // flag is not told about the clearing.
    j.ClearAll();
    EXPECT_EQ(j.m_cActive.m_bChanged, 0);
    EXPECT_EQ(j.GetActiveEntryAt(0), nullptr);
    EXPECT_EQ(j.GetDoneEntryAt(-1), nullptr);
}

TEST(QuestJournal, UpdatedNoticeAsksForADateSortWithoutAClient) {
    CQVCJournal j;
    g_bOverrideJournalSortType = 0;
    j.JournalUpdated(1, 1, CQelString("Quest"));
    EXPECT_EQ(g_bOverrideJournalSortType, 1);
    // The flag is global and outlives this journal, so it is reset for whatever test runs next.
    g_bOverrideJournalSortType = 0;
}

TEST(WorldJournal, DeletingReexaminesTheMovedEntry) {
    CQVCWorldJournal w;
    // Adjacent duplicates of id 7, in display and in storage order.
    w.AddEntry(7, CQelString("a"), CQelString("1"), 5, 0);
    w.AddEntry(7, CQelString("b"), CQelString("2"), 4, 0);
    w.AddEntry(8, CQelString("c"), CQelString("3"), 3, 0);
    w.AddEntry(7, CQelString("d"), CQelString("4"), 2, 0);
    ASSERT_STREQ(w.GetEntryAt(0)->m_sFirst.CStr(), "a");
    // Removing a shifts another entry into its place. A loop that stepped on without checking that
    // place again could leave one of the duplicates behind.
    w.DeleteEntry(7);
    ASSERT_EQ(w.m_lstEntries.size(), 1u);
    EXPECT_STREQ(w.GetEntryAt(0)->m_sFirst.CStr(), "c");
    // The survivor c was added third but is now the only stored entry, so its index must have
    // become 0.
    EXPECT_EQ(w.m_lstOrder, (std::vector<int>{0}));

    w.DeleteAllEntries();
    w.AddEntryStrRef(90, 91, 1, 0);
    w.AddEntryStrRef(90, 92, 2, 0);
    w.AddEntry(90, CQelString("text"), CQelString("t"), 3, 0);
    // This matches string-reference entries by their first reference, so 90/91 and 90/92 both go,
    // while the text entry with the same number 90 stays.
    w.DeleteEntryStrRef(90);
    ASSERT_EQ(w.m_lstEntries.size(), 1u);
    EXPECT_STREQ(w.GetEntryAt(0)->m_sFirst.CStr(), "text");
    EXPECT_EQ(w.GetEntryAt(1), nullptr);
}

// z comes first with the latest day, 2. x and y share day 1, and y precedes x because its second
// text "a" sorts before "b", although x was added earlier.
TEST(WorldJournal, NewestFirstAndEqualTimesBySecondText) {
    CQVCWorldJournal w;
    w.AddEntry(1, CQelString("x"), CQelString("b"), 1, 0);
    w.AddEntry(2, CQelString("y"), CQelString("a"), 1, 0);
    w.AddEntry(3, CQelString("z"), CQelString("c"), 2, 0);
    std::string order;
    for (int i = 0; w.GetEntryAt(i) != nullptr; ++i)
        order += w.GetEntryAt(i)->m_sFirst.CStr();
    EXPECT_EQ(order, "zyx");
}

}  // namespace
