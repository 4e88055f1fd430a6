/*
 * Turns a listen pattern into a graph of nodes and tests texts against it by walking that graph
 * with backtracking. ParseString lower-cases the pattern and has Build join one chain per open
 * group into the graph, whose nodes are all freed through m_lstNodes. TestString keeps the path it
 * has walked in a MatchState, but visit counts and positions live in the nodes themselves, so two
 * tests of one expression must not overlap. After a match StorePieces cuts the text at the
 * positions left in the path's nodes. Without a successfully parsed graph every test answers 0.
 */
#include "CQVSExpression.h"

#include <cstring>
#include <vector>

namespace {
int TextLength(const CQelString& s) {
    return static_cast<int>(std::strlen(s.CStr()));
}
}  // namespace

CQVSExpression::CQVSExpression() : m_nId(0), m_pGraph(nullptr) {}

CQVSExpression::~CQVSExpression() {
    DeleteGraph();
    ClearMatchedStrings();
}

void CQVSExpression::ClearMatchedStrings() {
    for (int i = 0; i < m_lstMatchedStrings.m_nCount; ++i) {
        delete m_lstMatchedStrings[i];
    }
    m_lstMatchedStrings.SetSize(0);
}

// Registers the node in m_lstNodes before anything links to it, so a parse that stops halfway
// leaks none: DeleteGraph still finds them all.
CQVSExpressionNode* CQVSExpression::NewNode(int32_t type) {
    CQVSExpressionNode* node = new CQVSExpressionNode(type);
    m_lstNodes.Add(node);
    return node;
}

// Walks the flat pool and not the links, since a node after a group is reachable through several
// alternatives and would be deleted more than once.
void CQVSExpression::DeleteGraph() {
    for (int i = 0; i < m_lstNodes.m_nCount; ++i) {
        delete m_lstNodes[i];
    }
    m_lstNodes.SetSize(0);
    delete m_pGraph;
    m_pGraph = nullptr;
}

void CQVSExpression::ClearGraph() {
    for (int i = 0; i < m_lstNodes.m_nCount; ++i) {
        m_lstNodes[i]->m_nVisitCount = 0;
    }
}

// Inserts after the tail, which need not be the end: once Alternative has run, the tail is the
// choice node (or a node after it) and the end is the join behind it.
void CQVSExpression::Append(CQVSExpressionList* chain, CQVSExpressionNode* node) {
    if (chain->m_pHead == nullptr) {
        chain->m_pHead = chain->m_pTail = chain->m_pEnd = node;
        return;
    }
    // Taking over the tail's successor keeps the join linked. In "a|b" the choice points at the
    // join when "b" arrives, so the links become choice, "b", join.
    node->m_pNext = chain->m_pTail->m_pNext;
    chain->m_pTail->m_pNext = node;
    if (chain->m_pTail == chain->m_pEnd) {
        chain->m_pEnd = node;
    }
    chain->m_pTail = node;
}

// Puts a closed group's chain where the next node of the outer chain goes.
// An empty group "()" adds nothing.
void CQVSExpression::Splice(CQVSExpressionList* outer, const CQVSExpressionList& inner) {
    if (inner.m_pHead == nullptr) {
        return;
    }
    if (outer->m_pHead == nullptr) {
        outer->m_pHead = inner.m_pHead;
        outer->m_pEnd = inner.m_pEnd;
    } else {
        // The group's last node takes over what followed the outer tail, which is a join when the
        // outer chain already has an alternative and null otherwise.
        inner.m_pEnd->m_pNext = outer->m_pTail->m_pNext;
        outer->m_pTail->m_pNext = inner.m_pHead;
        if (outer->m_pTail == outer->m_pEnd) {
            outer->m_pEnd = inner.m_pEnd;
        }
    }
    outer->m_pTail = inner.m_pEnd;
}

// The alternatives so far end at a new join and hang off a new choice node;
// what follows goes between the choice node and the join.
int CQVSExpression::Alternative(CQVSExpressionList* chain) {
    if (chain->m_pHead == nullptr) {
        return ERROR_EMPTY_ALTERNATIVE;
    }
    // With "a|b|c" the second join is inserted between "b" and the first join, and the second
    // choice has the first choice as its alternative. The chain's end stays the first join, so
    // every branch still leads there.
    CQVSExpressionNode* join = NewNode(CQVSExpressionNode::JOIN);
    Append(chain, join);
    CQVSExpressionNode* choice = NewNode(CQVSExpressionNode::CHOICE);
    choice->m_pAlternative = chain->m_pHead;
    choice->m_pNext = join;
    // The end is left at the join on purpose: nodes of the next alternative go in before it, while
    // Splice and Build attach whatever follows the whole chain after it.
    chain->m_pHead = chain->m_pTail = choice;
    return PARSE_OK;
}

int CQVSExpression::ClassType(char c) {
    switch (c) {
        case '*':
            return CQVSExpressionNode::ANY_RUN;
        case 'w':
            return CQVSExpressionNode::CLASS_SPACE;
        case 'p':
            return CQVSExpressionNode::CLASS_PUNCTUATION;
        case 'a':
            return CQVSExpressionNode::CLASS_LETTER;
        case 'n':
            return CQVSExpressionNode::CLASS_DIGIT;
        default:
            return -1;
    }
}

// Expects a lower-case character, as TestString supplies: only "a" to "z" count as letters, so
// accented letters belong to no class.
int CQVSExpression::InClass(int32_t type, char c) {
    switch (type) {
        case CQVSExpressionNode::CLASS_SPACE:
            return c == ' ';
        case CQVSExpressionNode::CLASS_PUNCTUATION:
            return c == '!' || c == '.' || c == '?';
        case CQVSExpressionNode::CLASS_LETTER:
            return c >= 'a' && c <= 'z';
        case CQVSExpressionNode::CLASS_DIGIT:
            return c >= '0' && c <= '9';
        default:
            return 0;
    }
}

static int EndsLiteral(char c) {
    return c == 0 || c == '(' || c == ')' || c == '*' || c == '|';
}

// Keeps a stack of chains, the outermost first and one more for each open group. Reports the first
// error met and leaves out untouched then; the nodes made so far stay in the pool for the caller
// to free.
int CQVSExpression::Build(const CQelString& pattern, CQVSExpressionList* out) {
    std::vector<CQVSExpressionList> chains(1);
    const char* p = pattern.CStr();
    int length = TextLength(pattern);
    int literalStart = -1;
    for (int i = 0; i < length; ++i) {
        char c = p[i];
        if (c == '(') {
            chains.emplace_back();
        } else if (c == ')') {
            if (chains.size() == 1) {
                return ERROR_UNOPENED_GROUP;
            }
            // Copied before the pop, which destroys the stacked element. In "x(a|b)y" the splice
            // leaves the outer tail at the group's join, so "y" is linked once and shared by both
            // alternatives.
            CQVSExpressionList inner = chains.back();
            chains.pop_back();
            Splice(&chains.back(), inner);
        } else if (c == '*') {
            if (i == length - 1) {
                return ERROR_CLASS_AT_END;
            }
            // Steps over the class letter as well, so it is not read as the start of a literal; in
            // "**" the second star is used up here.
            int type = ClassType(p[++i]);
            if (type < 0) {
                return ERROR_UNKNOWN_CLASS;
            }
            Append(&chains.back(), NewNode(type));
        } else if (c == '|') {
            if (Alternative(&chains.back()) != PARSE_OK) {
                return ERROR_EMPTY_ALTERNATIVE;
            }
        } else {
            if (literalStart < 0) {
                literalStart = i;
            }
            // Looks one character ahead so that a literal is closed before any special character
            // is handled. At the last character this reads the terminating zero, which also ends a
            // literal.
            if (EndsLiteral(p[i + 1])) {
                CQVSExpressionNode* node = NewNode(CQVSExpressionNode::LITERAL);
                node->m_sText = pattern.SubString(literalStart, i + 1 - literalStart);
                Append(&chains.back(), node);
                literalStart = -1;
            }
        }
    }
    if (chains.size() > 1) {
        return ERROR_UNCLOSED_GROUP;
    }
    CQVSExpressionNode* end = NewNode(CQVSExpressionNode::END);
    CQVSExpressionList& outer = chains[0];
    // Attached to the end and not the tail, because in a top-level "a|b" the tail is "b" while
    // both branches meet at the join. A pattern such as "()" has no nodes, and its graph is the
    // end node alone, matching only an empty text.
    if (outer.m_pEnd != nullptr) {
        outer.m_pEnd->m_pNext = end;
    } else {
        outer.m_pHead = end;
    }
    out->m_pHead = outer.m_pHead;
    out->m_pTail = end;
    out->m_pEnd = end;
    return PARSE_OK;
}

int CQVSExpression::ParseString(const CQelString& pattern) {
    CQelString lower = pattern.LowerCase();
    if (lower == m_sPattern) {
        return PARSE_UNCHANGED;
    }
    DeleteGraph();
    CQVSExpressionList* graph = new CQVSExpressionList();
    // Built aside and stored in m_pGraph only on success. On failure the list is deleted here and
    // its nodes by the second DeleteGraph.
    int result = Build(lower, graph);
    if (result != PARSE_OK) {
        delete graph;
        DeleteGraph();
        // Otherwise parsing the same text again would answer "unchanged"
        // and leave the pattern without a graph.
        m_sPattern = "";
        return result;
    }
    m_pGraph = graph;
    m_sPattern = lower;
    return PARSE_OK;
}

namespace {

// The walk of one test: the path of entered nodes (a sentinel first), the
// position in the text and the steps taken.
struct MatchState {
    std::vector<CQVSExpressionNode*> path;
    // Marks the bottom of the path: popping it means there is nothing left to retry. StorePieces
    // skips it by starting at index 1.
    CQVSExpressionNode sentinel{CQVSExpressionNode::END};
    int position = 0;
    int steps = 0;
    int failed = 0;
};

// Entering a node from its predecessor starts its count afresh, so the walk sees 1. Nodes handed
// back by Backtrack bypass this and see 2 or more, which is how any-runs and choices recognise a
// retry.
CQVSExpressionNode* Forward(CQVSExpressionNode* node) {
    if (node != nullptr) {
        node->m_nVisitCount = 0;
    }
    return node;
}

// Pops back to the last node that is not a literal and resumes there with
// the position stored in it; null (and failed) at the sentinel.
CQVSExpressionNode* Backtrack(MatchState& state) {
    while (!state.path.empty()) {
        if (++state.steps > CQVSExpression::MAX_TEST_STEPS) {
            break;
        }
        CQVSExpressionNode* node = state.path.back();
        state.path.pop_back();
        if (node == &state.sentinel) {
            break;
        }
        // A literal that failed to match may hold an old position here. That does no harm, as the
        // loop goes on until another kind of node overwrites it or the test ends.
        state.position = node->m_nPosition;
        if (node->m_nType != CQVSExpressionNode::LITERAL) {
            return node;
        }
    }
    state.failed = 1;
    return nullptr;
}

int LiteralMatches(const CQVSExpressionNode* node, const char* text, int length, int position) {
    int n = TextLength(node->m_sText);
    // The length check comes first so that the comparison cannot read beyond the text.
    return n <= length - position && std::memcmp(text + position, node->m_sText.CStr(), n) == 0;
}

}  // namespace

int CQVSExpression::TestString(const CQelString& text, int store) {
    if (m_pGraph == nullptr || m_pGraph->m_pHead == nullptr) {
        return 0;
    }
    CQelString lower = text.LowerCase();
    const char* t = lower.CStr();
    const int length = TextLength(lower);
    MatchState state;
    // The graph has no cycles, so a path holds each node at most once, plus the sentinel. For the
    // same reason one position per node is enough.
    state.path.reserve(m_lstNodes.m_nCount + 1);
    state.path.push_back(&state.sentinel);
    int matched = 0;
    CQVSExpressionNode* node = Forward(m_pGraph->m_pHead);
    while (node != nullptr && !matched && !state.failed) {
        if (++state.steps > MAX_TEST_STEPS) {
            state.failed = 1;
            break;
        }
        ++node->m_nVisitCount;
        switch (node->m_nType) {
            case CQVSExpressionNode::LITERAL:
                state.path.push_back(node);
                if (!LiteralMatches(node, t, length, state.position)) {
                    node = Backtrack(state);
                    break;
                }
                state.position += TextLength(node->m_sText);
                node->m_nPosition = state.position;
                node = Forward(node->m_pNext);
                break;
            case CQVSExpressionNode::ANY_RUN:
                state.path.push_back(node);
                // The first entry takes no characters and each retry one more, so the shortest run
                // is tried first. For "**b" on "aab" the run grows from 0 to 2 characters before
                // "b" fits.
                if (node->m_nVisitCount > 1) {
                    if (state.position == length) {
                        state.failed = 1;
                        break;
                    }
                    ++state.position;
                }
                node->m_nPosition = state.position;
                node = Forward(node->m_pNext);
                break;
            case CQVSExpressionNode::CHOICE:
                node->m_nPosition = state.position;
                state.path.push_back(node);
                // The branch written last is tried first: in "(a|b)" the first visit goes to "b"
                // and the second, from the same position, to "a".
                if (node->m_nVisitCount == 1) {
                    node = Forward(node->m_pNext);
                } else if (node->m_nVisitCount == 2) {
                    node = Forward(node->m_pAlternative);
                } else {
                    // Takes the choice itself off the path first; otherwise Backtrack would hand
                    // back this same exhausted node.
                    state.path.pop_back();
                    node = Backtrack(state);
                }
                break;
            case CQVSExpressionNode::JOIN:
                // Joins stay off the path, so they are never retried and yield no matched piece.
                node = Forward(node->m_pNext);
                break;
            case CQVSExpressionNode::CLASS_SPACE:
            case CQVSExpressionNode::CLASS_PUNCTUATION:
            case CQVSExpressionNode::CLASS_LETTER:
            case CQVSExpressionNode::CLASS_DIGIT:
                if (state.position == length) {
                    state.failed = 1;
                    break;
                }
                state.path.push_back(node);
                // The stored position lies after the character taken, so a retry goes on from
                // there and extends the piece. For "*nx" on "12x" the class takes "1", "x" fails
                // on "2", the retry takes "2" as well, and the pieces are "12" and "x".
                if (InClass(node->m_nType, t[state.position])) {
                    node->m_nPosition = ++state.position;
                    node = Forward(node->m_pNext);
                } else {
                    state.path.pop_back();
                    node = Backtrack(state);
                }
                break;
            case CQVSExpressionNode::END:
            default:
                if (node->m_nType == CQVSExpressionNode::END && state.position == length) {
                    matched = 1;
                } else {
                    // The end node was not pushed, so there is nothing to pop before going back
                    // for another way to use up the text.
                    node = Backtrack(state);
                }
                break;
        }
    }
    if (matched && store) {
        // Passes the text as given, so the pieces keep their capitals; this relies on the
        // lower-case copy having the same character positions. Without a match the earlier strings
        // stay.
        StorePieces(text, state.path.data(), static_cast<int>(state.path.size()));
    }
    ClearGraph();
    return matched;
}

void CQVSExpression::StorePieces(const CQelString& text, CQVSExpressionNode* const* path, int depth) {
    ClearMatchedStrings();
    m_lstMatchedStrings.Add(new CQelString(text));
    int previous = 0;
    for (int i = 1; i < depth; ++i) {
        const CQVSExpressionNode* node = path[i];
        if (node->m_nType == CQVSExpressionNode::CHOICE) {
            continue;
        }
        // Each node stores where its piece ends, so a piece runs from the previous end to this
        // one. An any-run that took nothing still adds an empty string, which keeps the later
        // pieces at their expected indexes.
        int n = node->m_nPosition - previous;
        m_lstMatchedStrings.Add(new CQelString(n > 0 ? text.SubString(previous, n) : CQelString()));
        if (n > 0) {
            previous = node->m_nPosition;
        }
    }
}
