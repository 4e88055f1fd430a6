/*
 * Keeps an array of string pointers, either in strcmp order or in the order of the calls. Add
 * picks the path: AddSorted finds a slot by binary search, while the unsorted path may scan the
 * list for an equal text. Both end in Introduce, which grows the array and shifts the tail. Slots
 * from m_nCount up to m_nCapacity stay null, and Clear relies on that. Merge sends copies through
 * Add, so the new list's own order and duplicate mode apply.
 */
#include "CQelStringList.h"

#include <cstdlib>
#include <cstring>

#include "PVXMessageBox.h"

namespace {
constexpr int kGrowStep = 5;
}

CQelStringList::CQelStringList()
    : m_ppStrings(nullptr), m_nCount(0), m_nDuplicateMode(0), m_nKeepOrder(0), m_nCapacity(0) {}

CQelStringList::CQelStringList(int keepOrder, int duplicateMode, int capacity)
    : m_ppStrings(nullptr),
      m_nCount(0),
      m_nDuplicateMode(duplicateMode),
      m_nKeepOrder(keepOrder),
      m_nCapacity(0) {
    if (capacity > 0) {
        m_ppStrings = static_cast<CQelString**>(std::calloc(capacity, sizeof(CQelString*)));
        m_nCapacity = capacity;
    }
}

CQelStringList::~CQelStringList() {
    for (int i = 0; i < m_nCount; ++i) {
        delete m_ppStrings[i];
    }
    std::free(m_ppStrings);
}

// Mode 1 drops silently; mode 2 shows the box and returns its answer.
int CQelStringList::RejectDuplicate(const char* text) {
    if (m_nDuplicateMode == 2) {
        return MessageBoxA(nullptr, text, "Error: QelStringList", MB_OKCANCEL);
    }
    return -1;
}

int CQelStringList::Add(CQelString* s) {
    if (m_nKeepOrder == 0) {
        return AddSorted(s);
    }
    if (m_nDuplicateMode == 1 || m_nDuplicateMode == 2) {
        for (int i = 0; i < m_nCount; ++i) {
            if (std::strcmp(m_ppStrings[i]->CStr(), s->CStr()) == 0) {
                return RejectDuplicate("Duplicate string found.");
            }
        }
    }
    return Introduce(s, m_nCount);
}

// Binary search for the ascending strcmp position of s.
int CQelStringList::AddSorted(CQelString* s) {
    const char* text = s->CStr();
    int n = m_nCount;
    if (n == 0) {
        return Introduce(s, 0);
    }
    // Testing both ends first leaves at least two strings for the search, with the text strictly
    // between the first and the last.
    int order = std::strcmp(text, m_ppStrings[0]->CStr());
    if (order <= 0) {
        return (order < 0 || m_nDuplicateMode == 0) ? Introduce(s, 0)
                                                    : RejectDuplicate("Duplicate string detected.");
    }
    order = std::strcmp(text, m_ppStrings[n - 1]->CStr());
    if (order >= 0) {
        return (order > 0 || m_nDuplicateMode == 0) ? Introduce(s, n)
                                                    : RejectDuplicate("Duplicate string detected.");
    }
    int lo = 0;
    int hi = n - 1;
    int mid = n / 2;
    // With two strings the loop is skipped: order is still negative from the test against the last
    // one and mid is 1, so s lands between them.
    if (hi >= 2) {
        do {
            order = std::strcmp(text, m_ppStrings[mid]->CStr());
            if (order == 0) {
                return m_nDuplicateMode == 0 ? Introduce(s, mid)
                                             : RejectDuplicate("Duplicate string detected.");
            }
            int direction = order < 0 ? -1 : 1;
            if (order < 0) {
                hi = mid;
            } else {
                lo = mid;
            }
            // Steps half the remaining gap towards the text. With four strings and a text
            // belonging at index 1, mid goes from 2 to 1, then hi becomes 1 and the loop ends.
            mid += direction * ((hi - lo) / 2);
        } while (hi - lo >= 2);
    }
    return Introduce(s, order > 0 ? mid + 1 : mid);
}

// Grows by five slots when full.
int CQelStringList::Introduce(CQelString* s, int index) {
    if (m_nCount == m_nCapacity) {
        int capacity = m_nCapacity + kGrowStep;
        CQelString** slots =
            static_cast<CQelString**>(std::realloc(m_ppStrings, capacity * sizeof(CQelString*)));
        // realloc leaves the added slots undefined; they must be null because Clear deletes up to
        // the capacity.
        std::memset(slots + m_nCapacity, 0, kGrowStep * sizeof(CQelString*));
        m_ppStrings = slots;
        m_nCapacity = capacity;
    }
    // The ranges overlap, hence memmove; appending moves nothing.
    std::memmove(m_ppStrings + index + 1, m_ppStrings + index, (m_nCount - index) * sizeof(CQelString*));
    m_ppStrings[index] = s;
    ++m_nCount;
    return index;
}

void CQelStringList::Clear() {
    // Deleting the null slots past m_nCount does nothing. The array itself is kept for reuse.
    for (int i = 0; i < m_nCapacity; ++i) {
        delete m_ppStrings[i];
        m_ppStrings[i] = nullptr;
    }
    m_nCount = 0;
}

// A copy the new list drops as a duplicate is deleted here, as nobody else
// holds it.
void CQelStringList::AddCopies(const CQelStringList* from) {
    for (int i = 0; i < from->m_nCount; ++i) {
        CQelString* copy = new CQelString(*from->m_ppStrings[i]);
        int before = m_nCount;
        Add(copy);
        // The count shows whether the copy was stored; Add's result cannot, since a message box
        // answer of 1 or 2 looks like an index.
        if (m_nCount == before) {
            delete copy;
        }
    }
}

CQelStringList* CQelStringList::Merge(CQelStringList* other, int keepOrder, int duplicateMode) {
    CQelStringList* merged = new CQelStringList(keepOrder, duplicateMode, m_nCapacity);
    merged->AddCopies(this);
    if (other != nullptr) {
        merged->AddCopies(other);
    }
    return merged;
}
