#pragma once
#include "CQelString.h"

// The server's party table. Only the player character's name is held so far;
// the rest of the table is built with the story state.
class CQVPartyTable {
public:
    CQVPartyTable();
    virtual ~CQVPartyTable();

    // The name up to its first space (the whole name when it has none).
    CQelString GetPCFirstName() const;
    // The name after its first space; the whole name when there is no space
    // or nothing follows it.
    CQelString GetPCLastName() const;

    CQelString m_sPCName;
};
