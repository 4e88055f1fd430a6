#pragma once

struct CQVSExpressionNode;

// One node chain under construction: nodes are inserted after the tail; the
// end is the chain's last node, to which what follows the chain attaches.
// Borrows its nodes.
struct CQVSExpressionList {
    CQVSExpressionNode* m_pHead = nullptr;
    CQVSExpressionNode* m_pTail = nullptr;
    CQVSExpressionNode* m_pEnd = nullptr;
};
