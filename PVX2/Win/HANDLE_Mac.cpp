/*
 * Counts references to handles and keeps the set of live ones, with a single lock over both. A
 * handle starts with one reference; Acquire and AddRef add one, and CloseHandle gives one up
 * through Release.
 */
#include "HANDLE_Mac.h"

#include <mutex>
#include <unordered_set>

namespace {

struct HandleList {
    std::mutex lock;
    std::unordered_set<const HANDLE_Mac*> live;
};

// Never destroyed: threads may close handles while the process exits.
HandleList& Handles() {
    static HandleList* list = new HandleList;
    return *list;
}

}  // namespace

HANDLE_Mac::HANDLE_Mac() : mRefCount(1) {
    HandleList& list = Handles();
    std::lock_guard<std::mutex> guard(list.lock);
    list.live.insert(this);
}

HANDLE_Mac::~HANDLE_Mac() {}

DWORD HANDLE_Mac::WaitForSingleObject(DWORD) {
    return 0;
}

DWORD HANDLE_Mac::WaitForSingleObjectEx(DWORD) {
    return 0;
}

int HANDLE_Mac::Signal() {
    return 0;
}

int HANDLE_Mac::CloseHandle() {
    Release();
    return 1;
}

HANDLE_Mac* HANDLE_Mac::Acquire(HANDLE h) {
    HANDLE_Mac* handle = static_cast<HANDLE_Mac*>(h);
    HandleList& list = Handles();
    std::lock_guard<std::mutex> guard(list.lock);
    if (h == nullptr || list.live.count(handle) == 0)
        return nullptr;
    ++handle->mRefCount;
    return handle;
}

void HANDLE_Mac::AddRef() {
    HandleList& list = Handles();
    std::lock_guard<std::mutex> guard(list.lock);
    ++mRefCount;
}

void HANDLE_Mac::Release() {
    HandleList& list = Handles();
    {
        std::lock_guard<std::mutex> guard(list.lock);
        // Count and listing change under one lock, so Acquire can't revive a handle whose count
        // has reached zero.
        if (--mRefCount > 0)
            return;
        list.live.erase(this);
    }
    // Runs after the lock is gone: a destructor that released another handle would otherwise
    // deadlock on it.
    delete this;
}
