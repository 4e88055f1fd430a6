#pragma once
// The object behind every platform handle. Live handles are listed, so a
// stale or foreign HANDLE is refused instead of followed.
#include "PVXWinTypes.h"

class HANDLE_Mac {
public:
    HANDLE_Mac();
    HANDLE_Mac(const HANDLE_Mac&) = delete;
    HANDLE_Mac& operator=(const HANDLE_Mac&) = delete;

    // Base forms: return 0 at once.
    virtual DWORD WaitForSingleObject(DWORD ms);
    virtual DWORD WaitForSingleObjectEx(DWORD ms);
    virtual int Signal();
    // Drops one reference; the last one destroys the handle. Returns 1.
    virtual int CloseHandle();

    // The listed handle behind h with one more reference, or null.
    static HANDLE_Mac* Acquire(HANDLE h);
    void AddRef();
    void Release();

protected:
    virtual ~HANDLE_Mac();

private:
    int mRefCount;  // guarded by the handle list's lock
};
