#pragma once
#include <cstdint>

// The client party: leader, formation and follow trail. The party comes
// with the client module's party handling; until then it holds the one
// character the client makes the party's (slot 0, its leader) and no other
// member.
class CQVParty {
public:
    CQVParty() = default;
    CQVParty(const CQVParty&) = delete;
    CQVParty& operator=(const CQVParty&) = delete;

    int GetNumMembers() const { return 0; }
    // Makes the creature (0x7F000000 none) the party's character; 1.
    int AddCharacter(uint64_t id) {
        m_oidCharacter = id;
        return 1;
    }
    // The character of a slot; 0x7F000000 when empty.
    uint64_t GetCharacter(int slot) const { return slot == 0 ? m_oidCharacter : 0x7F000000; }
    void Update(float) {}

    uint64_t m_oidCharacter = 0x7F000000;
};
