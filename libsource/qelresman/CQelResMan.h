#pragma once
#include <string>
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelCriticalSection.h"
#include "CQelLinkedList.h"
#include "CQelModuleLoader.h"
#include "CQelResLookupCache.h"
#include "CQelResSource.h"
#include "CQelString.h"
#include "CResRef.h"

class CRes;
class CQelFile;
class CQelKeyTable;
class CQelStringList;

// Holds a recursive critical section for a scope.
class CQelResManLock {
public:
    explicit CQelResManLock(CQelCriticalSection& section) : m_rSection(section) {
        m_rSection.EnterCriticalSection();
    }
    ~CQelResManLock() { m_rSection.LeaveCriticalSection(); }
    CQelResManLock(const CQelResManLock&) = delete;
    CQelResManLock& operator=(const CQelResManLock&) = delete;

private:
    CQelCriticalSection& m_rSection;
};

// The one resource manager of the process (g_pQelResMan). Finds resources by
// name and type across its sources, loads them on demand or one queued read
// per frame, and keeps loaded data within a memory budget.
//
// Threads: the game thread makes every call except that a module's sources
// are added and removed on the loader thread (m_cModuleLoader), which holds
// m_cCriticalSection for the whole load. So every walk of the source lists
// and every change to the lists, queues and budget takes m_cCriticalSection
// (recursive) too, except the calls the game thread makes many times a
// frame (lookups by name, objects bound, demanded and released): while no
// load is posted the loader thread is asleep and touches nothing, so those
// skip the lock (see LoaderIdle and GameLock). Pointers that a lookup hands out (tables, entries,
// objects) stay valid only while the game thread's own sources stay put: the
// loader adds tables and removes only the ones it added itself.
class CQelResMan {
public:
    // A source's name as the player knows it: "MODULES:001grl" is the file
    // 001grl in the game data's modules folder ("modules/001grl"),
    // "OVERRIDE:" its override folder ("override"), "HD0:dialog" the file
    // dialog at the folder's top ("dialog").
    static std::string DataName(const CQelString& name);

    CQelResMan();
    ~CQelResMan();
    CQelResMan(const CQelResMan&) = delete;
    CQelResMan& operator=(const CQelResMan&) = delete;

    // Sources. Names are alias paths without extension ("HD0:MAINKEY").
    int AddKeyTable(const CQelString& name, unsigned kind, unsigned priority);
    int AddFixedKeyTableFile(const CQelString& name) { return AddKeyTable(name, kQelSourceKeyFile, 0); }
    int AddResourceDirectory(const CQelString& name) { return AddKeyTable(name, kQelSourceDirectory, 0); }
    int AddEncapsulatedResourceFile(const CQelString& name, unsigned priority) {
        return AddKeyTable(name, kQelSourceEncapsulated, priority);
    }
    int AddResourceImageFile(const CQelString& name) { return AddKeyTable(name, kQelSourceImage, 0); }
    int RemoveKeyTable(const CQelString& name, unsigned kind);
    int RemoveFixedKeyTableFile(const CQelString& name) { return RemoveKeyTable(name, kQelSourceKeyFile); }
    int RemoveResourceDirectory(const CQelString& name) { return RemoveKeyTable(name, kQelSourceDirectory); }
    int RemoveEncapsulatedResourceFile(const CQelString& name) {
        return RemoveKeyTable(name, kQelSourceEncapsulated);
    }
    int RemoveResourceImageFile(const CQelString& name) { return RemoveKeyTable(name, kQelSourceImage); }
    // Requests to drop character generation's ("RIMS:CHARGEN") and the
    // title menu's ("RIMS:MAINMENU") resource images. Their screens ask as
    // they go; the GUI serves the requests once nothing of those screens
    // is in use (after input is handled, when a GUI scene ends).
    enum : uint32_t { kUnloadCharGenImage = 0x1, kUnloadMainMenuImage = 0x2 };
    uint32_t m_nImageUnloadRequests = 0;
    // Removes each image asked for and clears its request.
    void ServeImageUnloadRequests();
    int UpdateKeyTable(const CQelString& name, unsigned kind);
    int UpdateResourceDirectory(const CQelString& name) { return UpdateKeyTable(name, kQelSourceDirectory); }

    // Posts a module load to the loader thread and returns at once (after
    // waiting for an earlier load to end); poll m_nAsyncLoadState.
    void AddResourceImageFilesAsync(const CQelString& name, int moduleMode, int savedState) {
        m_cModuleLoader.AddResourceImageFilesAsync(name, moduleMode, savedState);
    }

    // Lookup: directories, encapsulated files of priority 1, images,
    // encapsulated files of priority 2, key files; newest first in each.
    int GetKeyEntry(const CResRef& name, unsigned short type, CQelKeyTable** table, CKeyTableEntry** entry);
    int GetKeyEntryFromTable(CQelLinkedList<CQelKeyTable>* list, const CResRef& name, unsigned short type,
                             CQelKeyTable** table, CKeyTableEntry** entry, unsigned priority);
    int Exists(const CResRef& name, unsigned short type, unsigned* kind);
    int Exists(const CResRef& name, unsigned short type, unsigned kind);
    CQelKeyTable* GetTable(CRes* res);
    CRes* GetResObject(const CResRef& name, unsigned short type);
    void SetResObject(const CResRef& name, unsigned short type, CRes* res);
    uint32_t ReleaseResObject(CRes* res);
    CQelStringList* GetResOfType(unsigned short type, int encapsulatedOnly);
    CQelStringList* GetResOfType(unsigned short type, CRes* res);
    uint32_t GetTableCount(CRes* res, int all);
    static bool GetIsStaticType(unsigned short type);
    static void GetResRefFromFile(CResRef& name, const CQelString& fileName);
    static unsigned short GetResTypeFromFile(const CQelString& fileName);

    // Loading (CRes forwards here).
    int Request(CRes* res);
    int CancelRequest(CRes* res);
    void* Demand(CRes* res);
    uint32_t Release(CRes* res);
    void Dump(CRes* res, int unused = 0);
    int Free(CRes* res);
    void Update(unsigned unused = 0);
    int ReadRaw(CRes* res, int size, char* buffer);
    // Called by ~CRes: frees its data and takes it out of every list and off
    // its key entry, so that nothing points at the object afterwards.
    void OnResDestroyed(CRes* res);

    // Memory.
    void* Malloc(CRes* res);
    int FreeChunk();
    void FreeResourceData(CRes* res);

    // File services on alias paths.
    int GetFreeDiskSpace(const CQelString& path, unsigned long long* bytes);
    int CreateDirectory2(const CQelString& path);
    int RemoveFile(const CQelString& path, unsigned short type);
    int FileCopy(const CQelString& from, const CQelString& to, unsigned short fromType,
                 unsigned short toType);
    int WipeDirectory(const CQelString& path, int files, int removeSelf, int subdirectories, int allLevels);
    int CleanDirectory(const CQelString& path, int allLevels, int subdirectories) {
        return WipeDirectory(path, 1, 0, subdirectories, allLevels);
    }
    int NukeDirectory(const CQelString& path, int files, int allLevels) {
        return WipeDirectory(path, files, 1, 0, allLevels);
    }
    CQelString CacheResource(const CQelString& name, unsigned short /*type*/) { return name; }
    int FindModuleDownloadedPkg(const CQelString& /*name*/) { return 0; }
    int CreateSignatureFile(const CQelString& /*name*/) { return 1; }

    static uint16_t ByteSwap(uint16_t v) { return v; }
    static uint32_t ByteSwap(uint32_t v) { return v; }
    static uint64_t ByteSwap(uint64_t v) { return v; }
    static float ByteSwap(float v) { return v; }

    // Total and remaining budget in bytes; the remainder may go negative.
    int32_t m_nTotalMemory;
    int32_t m_nMemoryLeft;
    CQelLinkedList<CQelKeyTable> m_lKeyTables;       // key files
    CQelLinkedList<CQelKeyTable> m_lDirectories;     // directories
    CQelLinkedList<CQelKeyTable> m_lEncapsulated;    // encapsulated files
    CQelLinkedList<CQelKeyTable> m_lResourceImages;  // resource images
    // Loaded resources nobody demands, newest at the head (intrusive links).
    CRes* m_pReleaseHead;
    // Resources waiting for a background read, first in first out.
    CRes* m_pQueueHead;
    CRes* m_pQueueTail;
    // The one background read in flight and the file it runs on.
    CRes* m_pCurrentRes;
    CQelFile* m_pCurrentFile;
    CQelCriticalSection m_cCriticalSection;
    // Built after the critical section and stopped first in the destructor.
    CQelModuleLoader m_cModuleLoader{this};
    // The load's state (CQelModuleLoader::kState*) and found bits
    // (kFound*), read without the lock; the bits are final once the state
    // has left kStateLoading.
    const std::atomic<uint8_t>& m_nAsyncLoadState{m_cModuleLoader.m_nAsyncLoadState};
    const std::atomic<uint8_t>& m_nAsyncLoadFound{m_cModuleLoader.m_nAsyncLoadFound};
    // Sources whose removal waits until none of their resources is demanded
    // or being read; disabled for lookups meanwhile.
    CQelLinkedList<CQelKeyTable> m_lPendingRemoval;

private:
    CQelLinkedList<CQelKeyTable>* GetList(unsigned kind);
    // Whether the loader thread is out of the manager: no load is posted or
    // the last one has published its end (after its last change to the
    // sources). Only the game thread posts loads, so while this holds the
    // game thread is the manager's one user.
    bool LoaderIdle() const {
        return m_cModuleLoader.m_nAsyncLoadState.load(std::memory_order_acquire) !=
               CQelModuleLoader::kStateLoading;
    }
    // Holds the critical section for a scope unless the loader thread is out
    // of the manager: for the calls the game thread makes many times a frame.
    class GameLock {
    public:
        explicit GameLock(CQelResMan& man)
            : m_pSection(man.LoaderIdle() ? nullptr : &man.m_cCriticalSection) {
            if (m_pSection != nullptr) {
                m_pSection->EnterCriticalSection();
            }
        }
        ~GameLock() {
            if (m_pSection != nullptr) {
                m_pSection->LeaveCriticalSection();
            }
        }
        GameLock(const GameLock&) = delete;
        GameLock& operator=(const GameLock&) = delete;

    private:
        CQelCriticalSection* m_pSection;
    };
    // A list of sources gained or lost a table.
    void ListChanged() { ++m_nListChanges; }
    // Unlocked forms of the lookups; callers hold m_cCriticalSection.
    int FindKeyEntry(const CResRef& name, unsigned short type, CQelKeyTable** table, CKeyTableEntry** entry);
    // FindKeyEntry answered from m_cLookupCache while no source changed.
    int FindKeyEntryCached(const CResRef& name, unsigned short type, CQelKeyTable** table,
                           CKeyTableEntry** entry);
    static int FindInTables(CQelLinkedList<CQelKeyTable>* list, const CResRef& name, unsigned short type,
                            CQelKeyTable** table, CKeyTableEntry** entry, unsigned priority, uint32_t nameHash);
    CQelKeyTable* FindTable(CRes* res);
    unsigned NextTableIndex(unsigned kind);
    void ReleaseListRemove(CRes* res);
    void ReleaseListAddHead(CRes* res);
    void QueueRemove(CRes* res);
    void QueueAddTail(CRes* res);
    void ClearCurrent();
    int ServiceSync(CRes* res);
    int ServiceAsync(CRes* res);
    int ServiceCurrentAsyncRes();
    int ServiceFromArchive(CRes* res, CQelPackedFile* file, int async);
    int ServiceFromDirectory(CRes* res, CQelKeyTable* table, int async);
    int ServiceFromImage(CRes* res, CQelPackedFile* file);
    CQelPackedFile* GetPackedFile(CRes* res, CQelKeyTable* table);
    CQelString GetDirectoryFileName(CRes* res, CQelKeyTable* table);
    void EndCurrentRead(CRes* res);
    int ReadRawFrom(CRes* res, CQelKeyTable* table, uint32_t want, char* buffer, uint32_t& sizeField);
    void FreeNow(CRes* res);
    int TableBusy(CQelKeyTable* table);
    void DestroyKeyTable(CQelLinkedList<CQelKeyTable>* list, CQelLinkedListNode* pos);
    void RetryPendingRemovals();
    int WipeResolved(int dirFd, int files, int subdirectories, int allLevels, int depth);

    CQelResLookupCache m_cLookupCache;
    // Bumped by every table linked into or out of the lists; with the key
    // tables' own change count it names the state the cache answers for.
    uint32_t m_nListChanges = 0;
};

extern CQelResMan* g_pQelResMan;
