#pragma once
#include "CQelString.h"

// One directory alias: the name in upper case without the colon, and the
// folder it stands for, always ending in a backslash.
struct CQelAliasNode {
    CQelString m_sName;
    CQelString m_sPath;
    CQelAliasNode* m_pNext;
    CQelAliasNode* m_pPrev;
};

// The alias chain, sorted by ascending name (strcmp order); equal names keep
// the order they were added in. Owns its nodes.
class CQelAliasListInternal {
public:
    CQelAliasListInternal();
    ~CQelAliasListInternal();
    CQelAliasListInternal(const CQelAliasListInternal&) = delete;
    CQelAliasListInternal& operator=(const CQelAliasListInternal&) = delete;

    void Insert(CQelAliasNode* node);
    // The first node in chain order whose name begins with the first n
    // bytes of text, ASCII case ignored; null when none does.
    const CQelAliasNode* FindPrefix(const CQelString& text, int n) const;

    CQelString m_sEmpty;  // the path of an unknown alias
    CQelAliasNode* m_pHead;
    CQelAliasNode* m_pTail;
};
