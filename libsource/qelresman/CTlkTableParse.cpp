/*
 * Expands the tokens of a text in place. ParseStr hands the text to ScanText, which cuts it into
 * literal runs, '{...}' comments and '<...>' tokens; literals are copied to a buffer, comments
 * dropped, and the answer of ResolveToken is appended for a token. CUSTOM tokens are looked up by
 * number, others by name hash in m_lstTokens and then valued by GetTokenValue. m_nParseDepth
 * counts the ParseStr calls under way, which bounds texts that expand into one another.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "CResGFFFieldIDHash.h"
#include "CTlkTable.h"

namespace {

const char kUnrecognized[] = "<UNRECOGNIZED TOKEN>";
const char kCustomPrefix[] = "CUSTOM";
const uint32_t kCustomPrefixLength = 6;

// Scans the text for "<<", "{{", comments and tokens; calls onLiteral for
// literal text and onToken for each token's characters. Returns whether any
// of them occurred.
template <typename Literal, typename Token>
bool ScanText(const char* s, uint32_t n, Literal onLiteral, Token onToken) {
    bool special = false;
    uint32_t i = 0;
    while (i < n) {
        char c = s[i];
        if (c != '<' && c != '{') {
            uint32_t run = i;
            while (run < n && s[run] != '<' && s[run] != '{') {
                ++run;
            }
            onLiteral(s + i, run - i);
            i = run;
            continue;
        }
        special = true;
        // A doubled opener stands for one literal character: "a<<b" gives "a<b".
        if (i + 1 < n && s[i + 1] == c) {
            onLiteral(s + i, 1);
            i += 2;
            continue;
        }
        const char close = c == '<' ? '>' : '}';
        const char* end = static_cast<const char*>(std::memchr(s + i + 1, close, n - i - 1));
        uint32_t stop = end != nullptr ? static_cast<uint32_t>(end - s) : n;
        // A token with no '>' after it names nothing, whatever it holds.
        if (c == '<') {
            onToken(s + i + 1, end != nullptr ? stop - i - 1 : 0);
        }
        // Without a closer the rest of the text is consumed: "Hi {note" leaves "Hi ".
        i = end != nullptr ? stop + 1 : n;
    }
    return special;
}

}  // namespace

void CTlkTable::ParseStr(CQelString& text) {
    m_bSuppressText = 0;
    const char* s = text.CStr();
    uint32_t n = static_cast<uint32_t>(std::strlen(s));
    if (std::memchr(s, '<', n) == nullptr && std::memchr(s, '{', n) == nullptr) {
        return;
    }
    // The outermost call runs at depth 1, so with a limit of 8 named tokens still resolve at depth
    // 8 but not at 9. CUSTOM tokens are answered before that check, at whatever depth.
    ++m_nParseDepth;
    std::string out;
    out.reserve(n);
    bool special = ScanText(
        s, n,
        [&](const char* literal, uint32_t length) {
            if (!m_bSuppressText) {
                out.append(literal, length);
            }
        },
        [&](const char* token, uint32_t length) {
            CQelString value;
            ResolveToken(token, length, value);
            out.append(value.CStr());
        });
    --m_nParseDepth;
    if (special) {
        // s points into text, so text may be replaced only once the scan is over.
        text = out.c_str();
    }
}

void CTlkTable::ResolveToken(const char* token, uint32_t length, CQelString& value) {
    // The placeholder is set first, so the early returns below leave it as the answer.
    value = kUnrecognized;
    if (length >= kCustomPrefixLength + 1 && std::memcmp(token, kCustomPrefix, kCustomPrefixLength) == 0) {
        uint32_t id = 0;
        for (uint32_t i = kCustomPrefixLength; i < length; ++i) {
            if (token[i] < '0' || token[i] > '9') {
                return;
            }
            id = id * 10 + static_cast<uint32_t>(token[i] - '0');
        }
        const CTlkTableCustomToken* custom = FindCustomToken(static_cast<int>(id));
        if (custom != nullptr) {
            // The custom text is inserted as it stands; tokens inside it are not expanded in this
            // pass.
            value = custom->m_sText;
        }
        return;
    }
    // A text nested deeper than the limit (a token whose value names itself)
    // leaves its named tokens unresolved instead of recursing on.
    if (length == 0 || m_lstTokens.empty() || m_nParseDepth > kMaxParseDepth) {
        return;
    }
    uint32_t hash = CResGFFFieldIDHash::Hash(token, length);
    size_t low = 0;
    size_t high = m_lstTokens.size();
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        uint32_t midHash = m_lstTokens[mid].m_nHash;
        if (midHash == hash) {
            const CTlkTableToken& entry = m_lstTokens[mid];
            const char* name = entry.m_sName.CStr();
            if (std::strlen(name) == length && std::memcmp(name, token, length) == 0) {
                GetTokenValue(entry, value);
            }
            return;
        }
        if (midHash < hash) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
}
