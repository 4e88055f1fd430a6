#pragma once
#include <cstdint>

#include "CQelString.h"

class CQVSJournal;

// The server's party table. Held so far: the player character's name, the
// companion slots' object ids and influence, the regeneration switch and the
// controlled companion; the rest of the table is built with the story state.
class CQVPartyTable {
public:
    static const int kNumNPCSlots = 12;
    static const uint64_t kNoObject = 0x7F000000;

    CQVPartyTable();
    virtual ~CQVPartyTable();
    CQVPartyTable(const CQVPartyTable&) = delete;
    CQVPartyTable& operator=(const CQVPartyTable&) = delete;

    // The name up to its first space (the whole name when it has none).
    CQelString GetPCFirstName() const;
    // The name after its first space; the whole name when there is no space
    // or nothing follows it.
    CQelString GetPCLastName() const;

    // The companion slot (0 to 11) whose object the id is; -1 for none.
    int GetNPCID(uint64_t objectId) const;
    // The object id of companion slot 0 to 11; 0x7F000000 for none.
    uint64_t GetNPCObject(int slot) const;
    // The influence of companion slot 0 to 11; -1 unset (and for other slots).
    int32_t GetInfluence(int slot) const;
    void SetInfluence(int slot, int32_t value);

    // The party's quest journal, created empty on first use.
    CQVSJournal* GetPartyJournal();

    // Levels up every active party member that can level up. Levelling comes
    // with the creature statistics; until then no member can.
    void AutoLevelUpNPCs() {}

    CQelString m_sPCName;
    uint64_t m_oidNPCObjects[kNumNPCSlots];
    int32_t m_nInfluence[kNumNPCSlots];
    // PT_DISABLEREGEN: no hit points regenerate while set.
    int32_t m_bDisableRegen;
    // PT_CONTROLLED_NPC: the controlled companion's slot; -1 while the player
    // character itself is controlled.
    int32_t m_nControlledNPC;

private:
    CQVSJournal* m_pJournal = nullptr;  // owned
};
