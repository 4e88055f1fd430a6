#pragma once
#include <cstdint>
#include <string>

#include "CResRef.h"

struct CKeyTableEntry;

// Base of every loaded resource. The resource manager (g_pQelResMan) keeps
// the bookkeeping; every operation here forwards to it. Game thread only.
class CRes {
public:
    enum : uint32_t {
        kLoaded = 0x4,
        kReading = 0x10,
        // On the release list, or, while demanded, marked to have its data
        // freed when the last demand is released.
        kReleased = 0x100,
    };
    static constexpr uint32_t kNoId = 0xFFFFFFFF;

    CRes();
    CRes(const CRes&) = delete;
    CRes& operator=(const CRes&) = delete;
    // Asks the manager to dump whatever data is still held.
    virtual ~CRes();

    virtual uint32_t GetFixedResourceSize() { return 0xFFFFFFFF; }
    virtual uint32_t GetFixedResourceDataOffset() { return 0; }
    // Called just before the manager frees the data.
    virtual int OnResourceFreed() { return 1; }
    // Called once the data has been read in full; non-zero means the data is
    // good and the resource counts as loaded.
    virtual int OnResourceServiced() { return 1; }

    int Request();
    int CancelRequest();
    void* Demand();
    uint32_t Release();
    void Dump(int unused = 0);
    int ReadRaw(int size, char* buffer);
    void* GetData() const { return m_pResource; }
    uint32_t GetSize() const { return m_nSize; }
    uint16_t GetDemands() const { return m_nDemands; }
    // The name and type of the attached key entry; 0 when not attached.
    int GetResRef(CResRef& name, unsigned short& type) const;
    // The attached resource as a modder names its file: "name.ext" ("" when
    // not attached).
    std::string DataFileName() const;
    // Names the resource's file in the warnings log as the game data file
    // it cannot use (CQelDebug::DataWarning): the place in it and what is
    // wrong there (nothing for a resource without a name). Readers call it
    // when they refuse the data.
    void ReportDataFault(int line, const char* source, const std::string& place, const std::string& reason) const;

    uint16_t m_nDemands;
    uint16_t m_nRequests;
    uint32_t m_nID;
    uint32_t m_nStatus;
    void* m_pResource;
    uint32_t m_nSize;
    CKeyTableEntry* m_pKeyEntry;
    uint32_t m_nRefs;
    // 10 bytes of room in front of every data buffer (m_pResource points past them).
    int m_bAllocHeaderData;
    // 14 bytes of room after every data buffer (when the header room is not set).
    int m_bAllocTrailingData;

    // Manager bookkeeping: links of the release list and of the request
    // queue, so that neither needs an allocation.
    CRes* m_pReleasePrev;
    CRes* m_pReleaseNext;
    CRes* m_pQueuePrev;
    CRes* m_pQueueNext;
    int m_bOnReleaseList;
    int m_bQueued;
    // The data buffer was allocated by the manager (not image memory).
    int m_bOwnsData;
};
