#pragma once
#include <cstdint>

#include "CQVSExpressionList.h"
#include "CQVSExpressionNode.h"
#include "CQelArrayList.h"
#include "CQelString.h"

// A listen pattern: literal text with groups "(...)", alternatives "|" and
// the classes "**" (any run), "*w" (a space), "*p" (one of "!.?"), "*a" (a
// letter) and "*n" (a digit). Patterns and texts compare in lower case; a
// match must use up the whole text. Owns its graph and matched strings.
// Game thread only.
class CQVSExpression {
public:
    static constexpr int PARSE_OK = 0;
    static constexpr int PARSE_UNCHANGED = 1;
    static constexpr int ERROR_UNOPENED_GROUP = -1000;
    static constexpr int ERROR_UNCLOSED_GROUP = -1001;
    static constexpr int ERROR_EMPTY_ALTERNATIVE = -1002;
    static constexpr int ERROR_CLASS_AT_END = -1003;
    static constexpr int ERROR_UNKNOWN_CLASS = -1004;
    // A test that takes more steps than this ends as no match: backtracking
    // over nested any-runs grows exponentially with the text.
    static constexpr int MAX_TEST_STEPS = 100000;

    CQVSExpression();
    ~CQVSExpression();
    CQVSExpression(const CQVSExpression&) = delete;
    CQVSExpression& operator=(const CQVSExpression&) = delete;

    // 0 parsed; 1 when the pattern equals the stored one (nothing is done);
    // a negative error code otherwise, after which nothing matches until a
    // parse succeeds.
    int ParseString(const CQelString& pattern);
    // 1 match, 0 none. With store set, a match replaces the matched strings:
    // the whole text, then the piece each pattern node took.
    int TestString(const CQelString& text, int store);
    void ClearGraph();
    void ClearMatchedStrings();

    int32_t m_nId;
    CQelArrayList<CQelString*> m_lstMatchedStrings;  // owned
    CQVSExpressionList* m_pGraph;                    // owned; null when none
    CQelString m_sPattern;                           // lower case

private:
    CQVSExpressionNode* NewNode(int32_t type);
    void DeleteGraph();
    static void Append(CQVSExpressionList* chain, CQVSExpressionNode* node);
    static void Splice(CQVSExpressionList* outer, const CQVSExpressionList& inner);
    int Alternative(CQVSExpressionList* chain);
    int Build(const CQelString& pattern, CQVSExpressionList* out);
    static int ClassType(char c);
    static int InClass(int32_t type, char c);
    void StorePieces(const CQelString& text, CQVSExpressionNode* const* path, int depth);

    // Every node of the graph (or of the parse under way).
    CQelArrayList<CQVSExpressionNode*> m_lstNodes;
};
