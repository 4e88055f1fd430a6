#include "CQVPartyTable.h"

#include <cstring>

CQVPartyTable::CQVPartyTable() = default;

CQVPartyTable::~CQVPartyTable() = default;

CQelString CQVPartyTable::GetPCFirstName() const {
    const char* name = m_sPCName.CStr();
    const char* space = std::strchr(name, ' ');
    return space != nullptr ? CQelString(name, static_cast<int>(space - name)) : m_sPCName;
}

CQelString CQVPartyTable::GetPCLastName() const {
    const char* name = m_sPCName.CStr();
    const char* space = std::strchr(name, ' ');
    return space != nullptr && space[1] != 0 ? CQelString(space + 1) : m_sPCName;
}
