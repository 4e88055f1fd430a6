#pragma once

#include <utility>

// Growable array shared by the geometry code and the renderer. The fields are
// public because callers walk `items[0 .. count)` directly. A full list grows
// to 16 entries when it has none, else to twice its capacity. New storage is
// value-initialised, so lists of scalars, pointers and vectors start zeroed.
// Not thread-safe; a list belongs to one thread at a time.
template <typename T>
class List {
public:
    T* items = nullptr;
    int count = 0;
    int capacity = 0;

    List() = default;
    List(const List& other) { CopyFrom(other); }
    List(List&& other) noexcept { Take(other); }
    List& operator=(const List& other) {
        if (this != &other) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~List() { Free(); }

    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }

    void Add(const T& item) {
        if (count == capacity) {
            T copy = item;  // item may live in our own storage
            allocate(capacity == 0 ? 16 : capacity * 2);
            items[count++] = std::move(copy);
            return;
        }
        items[count++] = item;
    }

    // Inserts before `position`; a position past the end appends.
    void Insert(const T& item, int position) {
        T copy = item;
        if (count == capacity) {
            allocate(capacity == 0 ? 16 : capacity * 2);
        }
        if (position < 0) {
            position = 0;
        }
        if (position > count) {
            position = count;
        }
        for (int i = count; i > position; --i) {
            items[i] = std::move(items[i - 1]);
        }
        items[position] = std::move(copy);
        ++count;
    }

    // Removes the last occurrence of item; a list without it is left unchanged.
    void Remove(const T& item) {
        for (int i = count - 1; i >= 0; --i) {
            if (items[i] == item) {
                for (int j = i; j + 1 < count; ++j) {
                    items[j] = std::move(items[j + 1]);
                }
                --count;
                items[count] = T();
                return;
            }
        }
    }

    // Grows the storage to at least n entries; never shrinks, keeps the items.
    void allocate(int n) {
        if (n <= capacity) {
            return;
        }
        T* grown = new T[n]();
        for (int i = 0; i < count; ++i) {
            grown[i] = std::move(items[i]);
        }
        delete[] items;
        items = grown;
        capacity = n;
    }

    // Empties the list and keeps its storage for reuse.
    void Reset() { count = 0; }

    // Empties the list and releases its storage.
    void Free() {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

private:
    void CopyFrom(const List& other) {
        if (other.count > 0) {
            allocate(other.count);
            for (int i = 0; i < other.count; ++i) {
                items[i] = other.items[i];
            }
            count = other.count;
        }
    }
    void Take(List& other) {
        items = std::exchange(other.items, nullptr);
        count = std::exchange(other.count, 0);
        capacity = std::exchange(other.capacity, 0);
    }
};
