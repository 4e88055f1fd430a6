#pragma once
#include <cstdint>

#include "Quaternion.h"
#include "Vector.h"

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
    // 1 with the formation anchor and its orientation; 0 while the party
    // keeps none (its formation comes with the party handling).
    int GetFormationAnchor(Vector* position, Quaternion* orientation) const {
        if (!m_bHasFormationAnchor) {
            return 0;
        }
        *position = m_vFormationAnchor;
        *orientation = m_qFormationOrientation;
        return 1;
    }
    // Metres the followers may lag; the follow modes and their ranges come
    // with the party handling, until then the range of no mode.
    float GetFollowRange() const { return 5.0f; }

    uint64_t m_oidCharacter = 0x7F000000;
    int32_t m_bHasFormationAnchor = 0;
    Vector m_vFormationAnchor;
    Quaternion m_qFormationOrientation;
};
