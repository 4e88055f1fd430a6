#pragma once

// The client party: leader, formation and follow trail. The party comes
// with the client module's party handling; until then it holds no member.
class CQVParty {
public:
    CQVParty() = default;
    CQVParty(const CQVParty&) = delete;
    CQVParty& operator=(const CQVParty&) = delete;

    int GetNumMembers() const { return 0; }
};
