#pragma once
// Counted weak pointers: every SafePointer registers in its target's
// SafePointerList, so the number of entries is the target's reference count,
// and a target that goes clears every pointer still aimed at it.
#include "List.h"

template <typename T>
class SafePointer;

template <typename T>
class SafePointerList {
public:
    SafePointerList() = default;
    SafePointerList(const SafePointerList&) = delete;
    SafePointerList& operator=(const SafePointerList&) = delete;
    ~SafePointerList() { ClearAll(); }

    int Count() const { return m_Pointers.count; }
    // Points every registered pointer at nothing.
    void ClearAll();

    List<SafePointer<T>*> m_Pointers;
};

template <typename T>
class SafePointer {
public:
    SafePointer() = default;
    explicit SafePointer(T* target) { Set(target); }
    SafePointer(const SafePointer&) = delete;
    SafePointer& operator=(const SafePointer&) = delete;
    ~SafePointer() { Set(nullptr); }

    T* Get() const { return m_pTarget; }
    // Leaves the old target's list and joins the new one's.
    void Set(T* target) {
        if (target == m_pTarget)
            return;
        if (m_pTarget != nullptr)
            m_pTarget->m_SafePointers.m_Pointers.Remove(this);
        m_pTarget = target;
        if (m_pTarget != nullptr)
            m_pTarget->m_SafePointers.m_Pointers.Add(this);
    }

private:
    friend class SafePointerList<T>;
    T* m_pTarget = nullptr;
};

template <typename T>
void SafePointerList<T>::ClearAll() {
    while (m_Pointers.count > 0) {
        SafePointer<T>* pointer = m_Pointers[m_Pointers.count - 1];
        m_Pointers.Remove(pointer);
        pointer->m_pTarget = nullptr;
    }
}
