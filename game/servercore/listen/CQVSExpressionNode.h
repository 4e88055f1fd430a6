#pragma once
#include <cstdint>

#include "CQelString.h"

// One node of a parsed listen pattern. The graph is a directed acyclic graph
// (the alternatives of a group share the nodes after the group), so nodes are
// owned by the expression's node pool, never by each other.
struct CQVSExpressionNode {
    enum Type : int32_t {
        LITERAL = 0,
        ANY_RUN = 1,
        CHOICE = 2,
        JOIN = 3,
        CLASS_SPACE = 4,
        CLASS_PUNCTUATION = 5,
        CLASS_LETTER = 6,
        CLASS_DIGIT = 7,
        END = 9
    };

    explicit CQVSExpressionNode(int32_t type) : m_nType(type) {}

    // Entries since the node was last entered forward; used during a test.
    int32_t m_nVisitCount = 0;
    int32_t m_nType;
    // Index into the tested text, set during a test.
    int32_t m_nPosition = 0;
    CQVSExpressionNode* m_pNext = nullptr;
    CQelString m_sText;                            // LITERAL only
    CQVSExpressionNode* m_pAlternative = nullptr;  // CHOICE only
};
