/*
 * Brings resource data into memory, counts its users and frees it within the budget. Request puts
 * a resource on the queue and Update moves one queued resource on per call, while Demand loads it
 * at once or waits for its running read. ServiceSync and ServiceAsync pick a reader by the
 * source's kind, and FinishService lets the resource accept the data. The last Release normally
 * moves the data to the release list, where it stays usable until FreeChunk, called by Malloc when
 * memory is short, frees it. The counts, status bits and list links in CRes must change together.
 */
#include <cstdlib>
#include <cstring>

#include "CQelFile.h"
#include "CQelKeyTable.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "PVXThreadAPI.h"

namespace {

const uint32_t kHeaderRoom = 10;
const uint32_t kTrailingRoom = 14;
// FreeChunk stops once more than this many bytes were recovered.
const uint64_t kChunkBytes = 0xFFFFF;
// Larger files are refused rather than wrapping the signed budget.
const uint32_t kMaxResourceSize = 0x7FFFFFFF;

}  // namespace

// res must not be on the list already: its old links would be overwritten and its neighbours left
// pointing at it.
void CQelResMan::ReleaseListAddHead(CRes* res) {
    res->m_pReleasePrev = nullptr;
    res->m_pReleaseNext = m_pReleaseHead;
    if (m_pReleaseHead != nullptr) {
        m_pReleaseHead->m_pReleasePrev = res;
    }
    m_pReleaseHead = res;
    res->m_bOnReleaseList = 1;
}

void CQelResMan::ReleaseListRemove(CRes* res) {
    if (!res->m_bOnReleaseList) {
        return;
    }
    if (res->m_pReleasePrev != nullptr) {
        res->m_pReleasePrev->m_pReleaseNext = res->m_pReleaseNext;
    } else {
        m_pReleaseHead = res->m_pReleaseNext;
    }
    if (res->m_pReleaseNext != nullptr) {
        res->m_pReleaseNext->m_pReleasePrev = res->m_pReleasePrev;
    }
    res->m_pReleasePrev = res->m_pReleaseNext = nullptr;
    res->m_bOnReleaseList = 0;
}

void CQelResMan::QueueAddTail(CRes* res) {
    res->m_pQueueNext = nullptr;
    res->m_pQueuePrev = m_pQueueTail;
    if (m_pQueueTail != nullptr) {
        m_pQueueTail->m_pQueueNext = res;
    } else {
        m_pQueueHead = res;
    }
    m_pQueueTail = res;
    res->m_bQueued = 1;
}

// Also clears the current read's record when res is the current resource
// and no read of it is in flight.
void CQelResMan::QueueRemove(CRes* res) {
    if (res->m_bQueued) {
        if (res->m_pQueuePrev != nullptr) {
            res->m_pQueuePrev->m_pQueueNext = res->m_pQueueNext;
        } else {
            m_pQueueHead = res->m_pQueueNext;
        }
        if (res->m_pQueueNext != nullptr) {
            res->m_pQueueNext->m_pQueuePrev = res->m_pQueuePrev;
        } else {
            m_pQueueTail = res->m_pQueuePrev;
        }
        res->m_pQueuePrev = res->m_pQueueNext = nullptr;
        res->m_bQueued = 0;
    }
    res->m_nRequests = 0;
    // While a read is in flight its record has to stay, as the end of the read finds the resource
    // and file through it.
    if (res == m_pCurrentRes && !(res->m_nStatus & CRes::kReading)) {
        ClearCurrent();
    }
}

void CQelResMan::ClearCurrent() {
    m_pCurrentRes = nullptr;
    m_pCurrentFile = nullptr;
}

int CQelResMan::Request(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    if (res == nullptr || (res->m_nStatus & CRes::kLoaded)) {
        return 0;
    }
    // Repeated requests only raise the count; the resource sits in the queue once however often it
    // is asked for.
    if (res->m_nRequests > 0) {
        ++res->m_nRequests;
    } else {
        QueueAddTail(res);
        res->m_nRequests = 1;
    }
    return 1;
}

int CQelResMan::CancelRequest(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    if (res == nullptr || (res->m_nStatus & CRes::kLoaded) || res->m_nRequests == 0) {
        return 0;
    }
    int left = --res->m_nRequests;
    if (left == 0) {
        if (res->m_nStatus & CRes::kReading) {
            EndCurrentRead(res);
        }
        QueueRemove(res);
    }
    return left;
}

// Returns the data in one of three ways: already loaded, background read under way, or read now.
// Each success adds one demand that a Release has to match; a null result adds none.
void* CQelResMan::Demand(CRes* res) {
    GameLock lock(*this);
    if (res == nullptr || res->m_nID == QelResId::kNone) {
        return nullptr;
    }
    if ((res->m_nStatus & CRes::kLoaded) && res->m_pResource != nullptr) {
        // Off the release list, the data is out of FreeChunk's reach. With demands still open the
        // kReleased bit stays as Dump set it, so the last Release still frees the data.
        if (res->m_nDemands == 0 && res->m_bOnReleaseList) {
            ReleaseListRemove(res);
            res->m_nStatus &= ~CRes::kReleased;
        }
        ++res->m_nDemands;
        return res->m_pResource;
    }
    if (res->m_nStatus & CRes::kReading) {
        // Only one read runs at a time, so a resource marked kReading is the current one and its
        // file is the one to wait for.
        while (m_pCurrentFile != nullptr && !m_pCurrentFile->ReadAsyncComplete()) {
            Sleep(1);
        }
        if (!ServiceCurrentAsyncRes()) {
            return nullptr;
        }
        ++res->m_nDemands;
        return res->m_pResource;
    }
    if (!ServiceSync(res)) {
        return nullptr;
    }
    QueueRemove(res);
    ++res->m_nDemands;
    return res->m_pResource;
}

// Frees the data of res at once, whatever list it is on.
void CQelResMan::FreeNow(CRes* res) {
    res->OnResourceFreed();
    ReleaseListRemove(res);
    FreeResourceData(res);
    res->m_nStatus &= ~(CRes::kLoaded | CRes::kReading | CRes::kReleased);
}

// Returns the count from before the call while other demands remain: with 3 open it returns 3 and
// leaves 2. The last release returns 0, and one without a demand returns 0xFFFFFFFF.
uint32_t CQelResMan::Release(CRes* res) {
    GameLock lock(*this);
    if (res == nullptr || res->m_nDemands == 0) {
        return 0xFFFFFFFF;
    }
    if (res->m_nDemands >= 2) {
        return res->m_nDemands--;
    }
    res->m_nDemands = 0;
    // kReleased at this point means that Dump ran while the data was in use, so it goes at once.
    // Otherwise it is kept on the list for a cheap next Demand.
    if (res->m_nStatus & CRes::kReleased) {
        FreeNow(res);
    } else {
        ReleaseListAddHead(res);
        res->m_nStatus |= CRes::kReleased;
    }
    return 0;
}

// Data in use is only marked, and the last Release frees it; data nobody demands goes through
// Free, which acts only on the release list.
void CQelResMan::Dump(CRes* res, int) {
    CQelResManLock lock(m_cCriticalSection);
    if (res == nullptr) {
        return;
    }
    if (res->m_nDemands > 0) {
        res->m_nStatus |= CRes::kReleased;
    } else if ((res->m_nStatus & (CRes::kLoaded | CRes::kReading)) && res->m_pResource != nullptr) {
        Free(res);
    }
}

int CQelResMan::Free(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    if (res == nullptr || !res->m_bOnReleaseList) {
        return 0;
    }
    res->OnResourceFreed();
    if (res->m_nStatus & CRes::kReading) {
        return 0;
    }
    ReleaseListRemove(res);
    FreeResourceData(res);
    res->m_nStatus &= ~(CRes::kLoaded | CRes::kReading | CRes::kReleased);
    return 1;
}

void CQelResMan::OnResDestroyed(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    if (res == m_pCurrentRes) {
        if (res->m_nStatus & CRes::kReading) {
            EndCurrentRead(res);
        }
        ClearCurrent();
    }
    QueueRemove(res);
    ReleaseListRemove(res);
    FreeResourceData(res);
    res->m_nStatus = 0;
    // The entry may point at another object by now and is then left alone.
    if (res->m_pKeyEntry != nullptr && res->m_pKeyEntry->m_pRes == res) {
        res->m_pKeyEntry->m_pRes = nullptr;
    }
    res->m_pKeyEntry = nullptr;
}

// Callers set m_nSize first, as the size is taken from there. The result points past the front
// room, and null means that nothing was allocated or charged.
void* CQelResMan::Malloc(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    if (res->m_pResource != nullptr) {
        FreeResourceData(res);
    }
    uint32_t size = res->m_nSize;
    // Each round that succeeds takes at least one resource off the release list, so the loop ends.
    // The budget is a soft limit: with 500000 bytes left and nothing to free, 2000000 bytes are
    // still asked for and -1500000 remain.
    while (static_cast<int64_t>(size) > m_nMemoryLeft && FreeChunk()) {
    }
    m_nMemoryLeft -= static_cast<int32_t>(size);
    uint32_t front = res->m_bAllocHeaderData ? kHeaderRoom : 0;
    uint32_t back = (!res->m_bAllocHeaderData && res->m_bAllocTrailingData) ? kTrailingRoom : 0;
    // 1000 bytes of data take 1011 with front room and 1015 with trailing room, as one more byte
    // is added in either case. The budget counts just the 1000.
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(size) + front + back + 1));
    res->m_pResource = block != nullptr ? block + front : nullptr;
    res->m_bOwnsData = block != nullptr;
    res->m_nSize = size;
    if (block == nullptr) {
        m_nMemoryLeft += static_cast<int32_t>(size);
    }
    return res->m_pResource;
}

// Data borrowed from an image is only forgotten, as it was not charged. For owned data
// m_bAllocHeaderData and m_nSize must still be as Malloc left them, or the wrong address is freed
// and the wrong amount given back.
void CQelResMan::FreeResourceData(CRes* res) {
    CQelResManLock lock(m_cCriticalSection);
    if (res->m_pResource != nullptr && res->m_bOwnsData) {
        char* block = static_cast<char*>(res->m_pResource) - (res->m_bAllocHeaderData ? kHeaderRoom : 0);
        std::free(block);
        m_nMemoryLeft += static_cast<int32_t>(res->m_nSize);
    }
    res->m_pResource = nullptr;
    res->m_nSize = 0;
    res->m_bOwnsData = 0;
}

// Walks the release list from its head: the most recently released first.
int CQelResMan::FreeChunk() {
    CQelResManLock lock(m_cCriticalSection);
    uint64_t recovered = 0;
    CRes* res = m_pReleaseHead;
    while (res != nullptr && recovered <= kChunkBytes) {
        CRes* next = res->m_pReleaseNext;
        if (res->m_nStatus & CRes::kReading) {
            res = next;
            continue;
        }
        if (res->m_nDemands > 0) {
            res->m_nStatus &= ~CRes::kReleased;
            ReleaseListRemove(res);
        } else {
            recovered += res->m_nSize;
            FreeNow(res);
        }
        res = next;
    }
    return recovered > 0;
}

// One step per call: drop a finished entry, start a read, or complete one whose data has arrived.
// It polls a background read and does not wait for it.
void CQelResMan::Update(unsigned) {
    CQelResManLock lock(m_cCriticalSection);
    RetryPendingRemovals();
    if (m_pQueueHead == nullptr) {
        return;
    }
    if (m_pCurrentRes == nullptr) {
        m_pCurrentRes = m_pQueueHead;
    }
    CRes* res = m_pCurrentRes;
    // This also clears resources that were finished without a background read: one from an image
    // is loaded by ServiceAsync in one call and leaves the queue in the next.
    if (res->m_nID == QelResId::kNone || (res->m_nStatus & CRes::kLoaded)) {
        QueueRemove(res);
        ClearCurrent();
        return;
    }
    if (res->m_nStatus & CRes::kReading) {
        if (m_pCurrentFile != nullptr && m_pCurrentFile->ReadAsyncComplete()) {
            ServiceCurrentAsyncRes();
        }
        return;
    }
    if (!ServiceAsync(res)) {
        return;
    }
    if (!(res->m_nStatus & CRes::kLoaded)) {
        res->m_nStatus |= CRes::kReading;
    }
}

// A key file source can span several archives and the id carries the index; the other kinds use
// the file at index 0. Null makes the readers fail.
CQelPackedFile* CQelResMan::GetPackedFile(CRes* res, CQelKeyTable* table) {
    uint32_t index = QelResId::Kind(res->m_nID) == QelResId::kKindKeyFile ? QelResId::Archive(res->m_nID) : 0;
    if (table->m_ppArchives == nullptr || index >= table->m_nArchiveCount) {
        return nullptr;
    }
    return table->m_ppArchives[index];
}

// The entry's own folder wins over the table's name. The extension is not added: callers pass the
// type to CQelFile, and they must have checked m_pKeyEntry for null.
CQelString CQelResMan::GetDirectoryFileName(CRes* res, CQelKeyTable* table) {
    CKeyTableEntry* entry = res->m_pKeyEntry;
    CQelString path = entry->m_sFolder.CStr()[0] != 0 ? entry->m_sFolder : table->m_sName;
    return path + CQelString("\\") + CQelString(entry->m_cResRef.GetResRefStr());
}

int CQelResMan::ServiceSync(CRes* res) {
    CQelKeyTable* table = FindTable(res);
    if (table == nullptr || (res->m_nStatus & CRes::kLoaded)) {
        return 0;
    }
    switch (QelResId::Kind(res->m_nID)) {
        case QelResId::kKindDirectory:
            return ServiceFromDirectory(res, table, 0);
        case QelResId::kKindImage:
            return ServiceFromImage(res, GetPackedFile(res, table));
        default:
            return ServiceFromArchive(res, GetPackedFile(res, table), 0);
    }
}

int CQelResMan::ServiceAsync(CRes* res) {
    CQelKeyTable* table = FindTable(res);
    if (table == nullptr || (res->m_nStatus & CRes::kLoaded)) {
        return 0;
    }
    switch (QelResId::Kind(res->m_nID)) {
        case QelResId::kKindDirectory:
            return ServiceFromDirectory(res, table, 1);
        case QelResId::kKindImage:
            return ServiceFromImage(res, GetPackedFile(res, table));
        default:
            return ServiceFromArchive(res, GetPackedFile(res, table), 1);
    }
}

// The hook decides whether data read in full counts as loaded; refused data
// is freed so that the next attempt starts clean.
static int FinishService(CQelResMan* man, CRes* res) {
    // Set before the hook runs, so the resource already counts as loaded inside it.
    res->m_nStatus |= CRes::kLoaded;
    if (res->OnResourceServiced()) {
        return 1;
    }
    res->m_nStatus &= ~CRes::kLoaded;
    man->FreeResourceData(res);
    return 0;
}

int CQelResMan::ServiceFromArchive(CRes* res, CQelPackedFile* file, int async) {
    if (file == nullptr) {
        return 0;
    }
    if (async) {
        // The reference comes first, as the open state and the file are read after it. It is given
        // back on both failures, and on success held until the read is completed or ended.
        file->AddAsyncRefCount();
        uint32_t size = file->GetResourceSize(res->m_nID);
        CQelFile* asyncFile = file->GetAsyncFile();
        if (!file->m_bAsyncOpen || asyncFile == nullptr || size == 0 || size > kMaxResourceSize) {
            file->DeleteAsyncRefCount();
            return 0;
        }
        res->m_nSize = size;
        if (Malloc(res) == nullptr) {
            file->DeleteAsyncRefCount();
            return 0;
        }
        m_pCurrentFile = asyncFile;
        file->ReadResourceAsync(res->m_nID, res->m_pResource, size, 0);
        return 1;
    }
    file->AddRefCount();
    uint32_t size = file->GetResourceSize(res->m_nID);
    uint32_t read = 0;
    if (size > 0 && size <= kMaxResourceSize) {
        res->m_nSize = size;
        if (Malloc(res) != nullptr) {
            read = file->ReadResource(res->m_nID, res->m_pResource, size, 0);
        }
    }
    file->DeleteRefCount();
    // read is still 0 when the size was refused or Malloc failed, so one test covers those and a
    // short read.
    if (size == 0 || read != size) {
        FreeResourceData(res);
        return 0;
    }
    return FinishService(this, res);
}

int CQelResMan::ServiceFromImage(CRes* res, CQelPackedFile* file) {
    void* data = file != nullptr ? file->GetResource(res->m_nID) : nullptr;
    if (data == nullptr) {
        return 0;
    }
    if (res->m_pResource != nullptr) {
        FreeResourceData(res);
    }
    res->m_pResource = data;
    res->m_nSize = file->GetResourceSize(res->m_nID);
    // The memory stays the image's: it is neither charged to the budget nor freed with the
    // resource.
    res->m_bOwnsData = 0;
    return FinishService(this, res);
}

int CQelResMan::ServiceFromDirectory(CRes* res, CQelKeyTable* table, int async) {
    if (res->m_pKeyEntry == nullptr) {
        return 0;
    }
    // On the heap because a background read outlives this call. m_pCurrentFile then owns the file
    // until ServiceCurrentAsyncRes or EndCurrentRead deletes it.
    CQelFile* file = new CQelFile(GetDirectoryFileName(res, table), res->m_pKeyEntry->m_nType, "rb");
    uint32_t size = file->FileOpened() ? file->GetSize() : 0;
    if (size == 0 || size > kMaxResourceSize) {
        delete file;
        return 0;
    }
    res->m_nSize = size;
    if (Malloc(res) == nullptr) {
        delete file;
        return 0;
    }
    if (async) {
        m_pCurrentFile = file;
        file->ReadAsync(res->m_pResource, size, 1);
        return 1;
    }
    uint32_t read = file->Read(res->m_pResource, size, 1);
    delete file;
    if (read != size) {
        FreeResourceData(res);
        return 0;
    }
    return FinishService(this, res);
}

int CQelResMan::ServiceCurrentAsyncRes() {
    CRes* res = m_pCurrentRes;
    if (res == nullptr) {
        return 0;
    }
    CQelKeyTable* table = FindTable(res);
    // Callers make sure first that the read is complete. A directory read has a file of its own to
    // delete; an archive's file belongs to the CQelPackedFile, so only the reference goes back.
    if (QelResId::Kind(res->m_nID) == QelResId::kKindDirectory) {
        delete m_pCurrentFile;
    } else if (CQelPackedFile* file = table != nullptr ? GetPackedFile(res, table) : nullptr) {
        file->DeleteAsyncRefCount();
    }
    m_pCurrentFile = nullptr;
    res->m_nStatus &= ~CRes::kReading;
    res->m_nStatus |= CRes::kLoaded;
    if (res->m_pResource == nullptr) {
        return 0;
    }
    res->m_nRequests = 0;
    int ok = FinishService(this, res);
    QueueRemove(res);
    ClearCurrent();
    return ok;
}

// Ends the background read of res without using it. The file worker may
// still be filling the buffer, so the read is waited for before the file is
// let go and the buffer freed.
void CQelResMan::EndCurrentRead(CRes* res) {
    if (res != m_pCurrentRes) {
        return;
    }
    while (m_pCurrentFile != nullptr && !m_pCurrentFile->ReadAsyncComplete()) {
        Sleep(1);
    }
    CQelKeyTable* table = FindTable(res);
    if (QelResId::Kind(res->m_nID) == QelResId::kKindDirectory) {
        delete m_pCurrentFile;
    } else if (CQelPackedFile* file = table != nullptr ? GetPackedFile(res, table) : nullptr) {
        file->DeleteAsyncRefCount();
    }
    // res may still be queued afterwards; CancelRequest and OnResDestroyed take it off themselves.
    ClearCurrent();
    res->m_nStatus &= ~CRes::kReading;
    FreeResourceData(res);
}

// The size field is updated only while no data is held, so that the
// budget accounting of loaded data stays right.
int CQelResMan::ReadRaw(CRes* res, int size, char* buffer) {
    // Copies bytes straight to the caller's buffer, which must hold size bytes, without loading,
    // demanding or charging anything.
    CQelResManLock lock(m_cCriticalSection);
    CQelKeyTable* table = FindTable(res);
    if (table == nullptr || buffer == nullptr || size < 0) {
        return 0;
    }
    uint32_t want = static_cast<uint32_t>(size);
    uint32_t sizeField = res->m_nSize;
    int result = ReadRawFrom(res, table, want, buffer, sizeField);
    if (res->m_pResource == nullptr) {
        res->m_nSize = sizeField;
    }
    return result;
}

int CQelResMan::ReadRawFrom(CRes* res, CQelKeyTable* table, uint32_t want, char* buffer,
                            uint32_t& sizeField) {
    switch (QelResId::Kind(res->m_nID)) {
        case QelResId::kKindDirectory: {
            if (res->m_pKeyEntry == nullptr) {
                return 0;
            }
            CQelFile file(GetDirectoryFileName(res, table), res->m_pKeyEntry->m_nType, "rb");
            if (!file.FileOpened()) {
                return 0;
            }
            file.Read(buffer, want, 1);
            sizeField = want;
            return 1;
        }
        case QelResId::kKindImage: {
            CQelPackedFile* image = GetPackedFile(res, table);
            const char* data =
                image != nullptr ? static_cast<const char*>(image->GetResource(res->m_nID)) : nullptr;
            if (data == nullptr) {
                return 0;
            }
            uint32_t stored = image->GetResourceSize(res->m_nID);
            // No more than the stored bytes are copied; asking for more returns 0 with the buffer
            // partly filled.
            uint32_t n = want < stored ? want : stored;
            std::memcpy(buffer, data, n);
            sizeField = want;
            return n == want;
        }
        default: {
            CQelPackedFile* file = GetPackedFile(res, table);
            if (file == nullptr) {
                return 0;
            }
            file->AddRefCount();
            uint32_t stored = file->GetResourceSize(res->m_nID);
            uint32_t n = want < stored ? want : stored;
            uint32_t read = file->ReadResource(res->m_nID, buffer, n, 0);
            file->DeleteRefCount();
            bool keyFile = QelResId::Kind(res->m_nID) == QelResId::kKindKeyFile;
            // With 100 bytes stored and 160 wanted, a key file reports 100 and succeeds, while an
            // encapsulated file reports 160 and fails although 100 bytes were read.
            sizeField = keyFile ? n : want;
            return keyFile ? read == n : read == want;
        }
    }
}
