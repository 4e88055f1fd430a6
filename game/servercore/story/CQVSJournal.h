#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CQelString.h"

class CQVSPlayer;
class CResGFF;
struct CQVSPlayerJournalState;

// One quest of the journal: what the journal screen shows of it and the
// state it has reached. The client's journal keeps the same records.
struct SJournalEntry {
    // Bits of the update mask: which fields of a quest changed.
    enum : uint16_t {
        UPDATE_NAME = 0x1,
        UPDATE_TEXT = 0x2,
        UPDATE_DATE = 0x4,
        UPDATE_TIME = 0x8,
        UPDATE_STATE = 0x10,
        UPDATE_PRIORITY = 0x20,
        UPDATE_PICTURE = 0x40,
        UPDATE_END = 0x80,
        UPDATE_LOADING = 0x100,
        UPDATE_PLOT_INDEX = 0x200,
        UPDATE_PLANET = 0x400,
        UPDATE_EXPERIENCE = 0x800,
        UPDATE_REMOVED = 0x4000,
        UPDATE_ALL = 0x8000,
    };
    // Bits of the flags.
    enum : uint8_t { FLAG_END = 0x1, FLAG_CLIENT = 0x2, FLAG_CHANGED = 0x4 };

    CQelLocString m_sName;
    CQelLocString m_sText;
    uint32_t m_nDate = 0xFFFFFFFFu;
    uint32_t m_nTime = 0xFFFFFFFFu;
    CQelString m_sTag;
    int32_t m_nState = -1;
    int32_t m_nPriority = -1;
    uint16_t m_nPicture = 0xFFFF;
    uint8_t m_nFlags = 0;
    int32_t m_nPlotIndex = 0;
    int32_t m_nPlanet = -1;
    int32_t m_nExperience = 0;

    // Copies the tag, and every field whose mask bit (or 0x8000) is set, the
    // picture excepted; then marks the entry changed.
    void Update(const SJournalEntry& from, uint16_t mask);
};

// The party's quest journal: one entry per quest the story has touched, in
// the order first touched. Texts, priorities and experience come from the
// journal definition ("Global", "JRL "); every change is told to the player
// steering the party, at once while the journal screen is open and otherwise
// as pending updates. Tags compare without regard to case. Game thread only.
class CQVSJournal {
public:
    // What the journal needs of the server's player and its messages;
    // installed at server start-up. With GetPlayer null or answering null,
    // no player is told.
    struct Calls {
        // The player whose controlled object is the player's creature.
        CQVSPlayer* (*GetPlayer)() = nullptr;
        CQVSPlayerJournalState* (*GetJournalState)(CQVSPlayer* player) = nullptr;
        // The add-quest message: the lower-case tag, the state and the rest
        // of the entry.
        void (*SendAddQuest)(CQVSPlayer* player, const CQelString& tag, int32_t state,
                             SJournalEntry& entry) = nullptr;
        void (*SendRemoveQuest)(CQVSPlayer* player, const CQelString& tag) = nullptr;
        void (*SendUpdated)(CQVSPlayer* player, int32_t end, CQelLocString& name) = nullptr;
    };
    static Calls s_cCalls;

    CQVSJournal();
    ~CQVSJournal();

    // The state of the quest, 0 when there is none.
    int32_t GetState(const CQelString& tag) const;
    // The experience the quest's state is worth, 0 when there is none.
    int32_t GetQuestEntryXP(const CQelString& tag) const;
    // The "XP" of the definition's first category whose "Tag" is the tag,
    // compared case by case; 0 when none matches or there is no definition.
    static int32_t GetCategoryExperience(CResGFF* definition, const CQelString& tag);
    // The same over the journal definition "Global".
    static int32_t GetDefinitionExperience(const CQelString& tag);
    // Sets the quest's state from the journal definition "Global".
    void SetState(const CQelString& tag, uint32_t state, int loading);
    // The same with a definition already loaded (null: none).
    void SetStateFrom(CResGFF* definition, const CQelString& tag, uint32_t state, int loading);
    void SetDate(const CQelString& tag, uint32_t day, int loading);
    void SetTime(const CQelString& tag, uint32_t time, int loading);
    // Pictures come from the definition; nothing.
    void SetPicture(const CQelString& tag, int32_t picture, int loading);
    // Removes the last quest with the tag.
    void Destroy(const CQelString& tag);

    // The first entry with the tag, or null.
    SJournalEntry* Find(const CQelString& tag);
    const SJournalEntry* Find(const CQelString& tag) const;

    CQelArrayList<SJournalEntry> m_aEntries;

private:
    // The index of the first entry with the tag; -1.
    int IndexOf(const CQelString& tag) const;
    // The entry with the tag; appended with the lower-case tag when new.
    int FindOrAdd(const CQelString& tag, int& isNew);
    // Adds mask to the player's pending record of the tag (0x4000 cleared),
    // or appends one; newMask replaces the mask for a quest that is new.
    static void RecordPending(CQVSPlayerJournalState* state, const CQelString& tag, uint16_t mask);
    static CQVSPlayer* Player();
    static CQVSPlayerJournalState* State(CQVSPlayer* player);
    void SetDateOrTime(const CQelString& tag, uint32_t value, int loading, int isTime);
};
