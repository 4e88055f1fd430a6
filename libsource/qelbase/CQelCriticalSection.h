#pragma once
// The base library's recursive lock. The owning thread may enter again and
// must leave as often.

class CQelCriticalSectionInternal;

class CQelCriticalSection {
public:
    CQelCriticalSection();
    ~CQelCriticalSection();
    CQelCriticalSection(const CQelCriticalSection&) = delete;
    CQelCriticalSection& operator=(const CQelCriticalSection&) = delete;

    void EnterCriticalSection();
    void LeaveCriticalSection();

    CQelCriticalSectionInternal* m_pInternal;
};
