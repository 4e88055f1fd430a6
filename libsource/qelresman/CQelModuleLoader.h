#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "CQelString.h"
#include "PVXWinTypes.h"

class CQelResMan;

// The override folders the game searches for replacement content (the
// localised folder, workshop items, the user mods folder): the index-th one
// counted from the front (or from the end), null past the last. The layer
// that owns the list installs it at start-up; without it there are none.
typedef const char* (*QelOverridePathSource)(int index, bool fromEnd);
extern QelOverridePathSource g_pfnQelGetOverridePath;

// Adds a module's own sources (its resource images, module file, dialog file
// and saved state in the current game) to the resource manager on a loader
// thread of its own, so that the game thread can keep drawing the load
// screen meanwhile and poll m_nAsyncLoadState.
//
// Threads: AddResourceImageFilesAsync and the destructor run on the game
// thread; AsyncLoad runs on the loader thread and holds the manager's
// critical section for the whole load.
class CQelModuleLoader {
public:
    enum : uint8_t {
        kStateIdle = 0,
        kStateLoading = 1,
        kStateDoneWithStaticImage = 2,  // succeeded and the "_s" image was added
        kStateDone = 3,
        kStateFailed = 4,
    };
    enum : uint8_t {
        kFoundSavedImage = 0x01,   // "CURRENTGAME:" + name as a resource image
        kFoundModule = 0x02,       // the "mod" file
        kFoundSavedModule = 0x04,  // "CURRENTGAME:" + name as an encapsulated file
        kFoundStatic = 0x08,       // the "_s" image
        kFoundArea = 0x10,         // the "_a" image
        kFoundAreaDx = 0x20,       // the "_adx" image
    };

    // Creates the loader thread suspended; it first runs with the first load.
    explicit CQelModuleLoader(CQelResMan* manager);
    // Stops the loader thread (after the load it may be running).
    ~CQelModuleLoader();
    CQelModuleLoader(const CQelModuleLoader&) = delete;
    CQelModuleLoader& operator=(const CQelModuleLoader&) = delete;

    // Posts a load and returns at once; first waits while an earlier load
    // still runs. moduleMode 0 adds only the image "RIMS:" + name.
    // savedState: the current game holds a saved state of this module.
    // Without a loader thread the load runs here before returning.
    void AddResourceImageFilesAsync(const CQelString& name, int moduleMode, int savedState);
    // Sets the stop flag, wakes the loader thread and waits for it to end.
    void Stop();

    static DWORD AsyncRimLoadThreadProc(void* self);
    // One load, on the loader thread, under the manager's critical section.
    void AsyncLoad();

    // Read afresh by the game thread on every poll; m_nAsyncLoadFound is
    // final once the state has left kStateLoading.
    std::atomic<uint8_t> m_nAsyncLoadState;
    std::atomic<uint8_t> m_nAsyncLoadFound;

    CQelResMan* m_pResMan;
    HANDLE m_hThread;
    DWORD m_nThreadId;
    int32_t m_bStop;
    // The posted request, guarded by the manager's critical section.
    CQelString m_sModuleName;
    int32_t m_bModuleMode;
    int32_t m_bSavedState;
    // The override folders as they were when the load was posted.
    std::vector<CQelString> m_lOverridePaths;

private:
    DWORD Run();
    void Wake();
    int Known(const CQelString& name, unsigned short type);
    int AddImage(const CQelString& path, uint8_t bit);
    int AddEncapsulated(const CQelString& path, uint8_t bit);
    // The steps of a module-mode load; each returns 0 when the load failed.
    int AddAreaImages();
    int AddModuleFiles(int& addedStatic);
    int AddSavedImage();
    void Finish(uint8_t state);

    // Hand-off between the game thread and the loader: m_bPending is set by
    // a post and cleared by the loader under m_hHandOff, and the loader
    // sleeps only while it is clear, so no wake-up is lost. The same
    // condition tells a waiting poster that a load ended.
    std::mutex m_hHandOff;
    std::condition_variable m_cWake;
    bool m_bPending;
    bool m_bResumed;
    uint8_t m_nFound;  // loader thread only, published at the end of a load
};
