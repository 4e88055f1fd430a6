#pragma once
#include <type_traits>

// A growable array. Elements are copied only by assignment; the array is
// allocated and destroyed as a whole, so slots past m_nCount stay
// constructed and keep their last value. Indices are unchecked: callers keep
// 0 <= i < m_nCount (0 <= i <= m_nCount for Insert).
template <typename T>
class CQelArrayList {
public:
    CQelArrayList() : m_pData(nullptr), m_nCount(0), m_nCapacity(0) {}
    CQelArrayList(const CQelArrayList& other) : m_pData(nullptr), m_nCount(0), m_nCapacity(0) {
        for (int i = 0; i < other.m_nCount; ++i) {
            Add(other.m_pData[i]);
        }
    }
    ~CQelArrayList() {
        delete[] m_pData;
        m_pData = nullptr;
    }

    CQelArrayList& operator=(const CQelArrayList& other) {
        if (this != &other) {
            m_nCount = 0;
            for (int i = 0; i < other.m_nCount; ++i) {
                Add(other.m_pData[i]);
            }
        }
        return *this;
    }

    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }

    // Grows to 16 elements first, then doubles. x is taken by value, so it
    // may be an element of this array.
    void Add(T x) {
        if (m_nCount == m_nCapacity) {
            Allocate(m_nCapacity == 0 ? 16 : 2 * m_nCount);
        }
        m_pData[m_nCount++] = x;
    }

    void Insert(T x, int i) {
        Add(x);
        for (int j = m_nCount - 2; j >= i; --j) {
            m_pData[j + 1] = m_pData[j];
        }
        m_pData[i] = x;
    }

    // Keeps the first min(count, n) elements; a smaller n also cuts the count
    // so it never exceeds the capacity.
    void Allocate(int n) {
        T* fresh = new T[n]();
        int keep = m_nCount < n ? m_nCount : n;
        for (int i = 0; i < keep; ++i) {
            fresh[i] = m_pData[i];
        }
        delete[] m_pData;
        m_pData = fresh;
        m_nCapacity = n;
        m_nCount = keep;
    }

    void SetSize(int n) {
        if (n == 0) {
            delete[] m_pData;
            m_pData = nullptr;
            m_nCapacity = 0;
            m_nCount = 0;
            return;
        }
        Allocate(n);
        m_nCount = n;
    }

    void DelIndex(int i) {
        --m_nCount;
        for (int j = i; j < m_nCount; ++j) {
            m_pData[j] = m_pData[j + 1];
        }
    }

    void Remove(T x) {
        for (int i = 0; i < m_nCount; ++i) {
            if (m_pData[i] == x) {
                DelIndex(i);
                return;
            }
        }
    }

    // The number of elements equal to x.
    int Contains(T x) const {
        int found = 0;
        for (int i = 0; i < m_nCount; ++i) {
            if (m_pData[i] == x) {
                ++found;
            }
        }
        return found;
    }

    void AddUnique(T x) {
        if (Contains(x) == 0) {
            Add(x);
        }
    }

    // 1 when some element points to a record equal to *p.
    int DerefContains(T p) const requires std::is_pointer_v<T> {
        for (int i = 0; i < m_nCount; ++i) {
            if (*m_pData[i] == *p) {
                return 1;
            }
        }
        return 0;
    }

    T* m_pData;
    int m_nCount;
    int m_nCapacity;
};
