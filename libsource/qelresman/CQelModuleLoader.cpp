/*
 * Loads a module's resource files on one background thread, or on the caller's when no thread
 * could be created. AddResourceImageFilesAsync waits for the previous load, copies the request
 * into members and wakes the thread; Run picks it up and AsyncLoad registers the files with the
 * resource manager. Finish then publishes the found bits and the final state for pollers. Two
 * locks are involved: the manager's critical section is taken first and the hand-off mutex inside
 * it, and the reverse order could deadlock.
 */
#include "CQelModuleLoader.h"

#include "CQelResMan.h"
#include "CResRef.h"
#include "PVXThreadAPI.h"

QelOverridePathSource g_pfnQelGetOverridePath = nullptr;

namespace {

const unsigned short kTypeMod = 2011;
const unsigned short kTypeRim = 3002;
const unsigned short kTypeRsv = 3009;
const unsigned kModulePriority = 2;

CQelString ModulesFolder(const CQelString& overridePath) {
    return overridePath + CQelString("\\modules");
}

CQelString InModules(const CQelString& overridePath, const CQelString& file) {
    return ModulesFolder(overridePath) + CQelString("\\") + file;
}

}  // namespace

CQelModuleLoader::CQelModuleLoader(CQelResMan* manager)
    : m_nAsyncLoadState(kStateIdle),
      m_nAsyncLoadFound(0),
      m_pResMan(manager),
      m_hThread(nullptr),
      m_nThreadId(0),
      m_bStop(0),
      m_bModuleMode(0),
      m_bSavedState(0),
      m_bPending(false),
      m_bResumed(false),
      m_nFound(0) {
    // Created suspended, so the thread costs nothing until the first Wake. A null handle is a
    // supported outcome and makes each load run synchronously.
    m_hThread = CreateThread(nullptr, 0, &CQelModuleLoader::AsyncRimLoadThreadProc, this, CREATE_SUSPENDED,
                             &m_nThreadId);
}

CQelModuleLoader::~CQelModuleLoader() {
    Stop();
}

void CQelModuleLoader::Stop() {
    if (m_hThread == nullptr) {
        return;
    }
    {
        // Set under the mutex so that the change cannot slip in between Run's test of the flag and
        // its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> hold(m_hHandOff);
        m_bStop = 1;
    }
    // Also needed when no load was ever posted: a thread still suspended would never see the flag,
    // and the wait below would not end.
    Wake();
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

void CQelModuleLoader::AddResourceImageFilesAsync(const CQelString& name, int moduleMode, int savedState) {
    {
        // Waits without the manager's critical section, because the running load needs that
        // section in order to finish. Once it has ended, the loader no longer reads the request
        // members, so they can be replaced.
        std::unique_lock<std::mutex> hold(m_hHandOff);
        m_cWake.wait(hold, [this] { return m_nAsyncLoadState.load() != kStateLoading; });
    }
    // The override list belongs to the game thread: copy it here rather than
    // read it from the loader.
    std::vector<CQelString> paths;
    // The list ends at the first null path; without a path source it stays empty and only the
    // standard folders are used.
    for (int i = 0; g_pfnQelGetOverridePath != nullptr; ++i) {
        const char* path = g_pfnQelGetOverridePath(i, false);
        if (path == nullptr) {
            break;
        }
        paths.emplace_back(path);
    }
    {
        CQelResManLock lock(m_pResMan->m_cCriticalSection);
        std::lock_guard<std::mutex> hold(m_hHandOff);
        m_sModuleName = name;
        m_bModuleMode = moduleMode;
        m_bSavedState = savedState;
        m_lOverridePaths.swap(paths);
        m_nAsyncLoadFound.store(0);
        // Set before the request can be picked up, so a poller cannot mistake the previous load's
        // result for this one.
        m_nAsyncLoadState.store(kStateLoading);
        m_bPending = m_hThread != nullptr;
    }
    if (m_hThread == nullptr) {
        // No loader thread could be started: a poller would wait for ever.
        AsyncLoad();
        return;
    }
    Wake();
}

void CQelModuleLoader::Wake() {
    // The thread is resumed just once. If it is not waiting yet when the notification comes, it
    // still finds the pending flag, which Run tests before it sleeps.
    if (!m_bResumed) {
        m_bResumed = true;
        ResumeThread(m_hThread);
    }
    m_cWake.notify_all();
}

DWORD CQelModuleLoader::AsyncRimLoadThreadProc(void* self) {
    return static_cast<CQelModuleLoader*>(self)->Run();
}

DWORD CQelModuleLoader::Run() {
    std::unique_lock<std::mutex> hold(m_hHandOff);
    while (!m_bStop) {
        if (!m_bPending) {
            m_cWake.wait(hold);
            continue;
        }
        m_bPending = false;
        // Released for the load because Finish locks the same mutex, which is not recursive. The
        // loop then tests both flags again, which also covers spurious wake-ups.
        hold.unlock();
        AsyncLoad();
        hold.lock();
    }
    return 0;
}

int CQelModuleLoader::Known(const CQelString& name, unsigned short type) {
    CQelKeyTable* table = nullptr;
    CKeyTableEntry* entry = nullptr;
    return m_pResMan->GetKeyEntry(CResRef(name), type, &table, &entry);
}

int CQelModuleLoader::AddImage(const CQelString& path, uint8_t bit) {
    if (!m_pResMan->AddResourceImageFile(path)) {
        return 0;
    }
    // Callers that pass 0 load the file without reporting it among the found parts.
    m_nFound |= bit;
    return 1;
}

int CQelModuleLoader::AddEncapsulated(const CQelString& path, uint8_t bit) {
    if (!m_pResMan->AddEncapsulatedResourceFile(path, kModulePriority)) {
        return 0;
    }
    m_nFound |= bit;
    return 1;
}

// The module's area images from "RIMS:"; 0 when one fails.
int CQelModuleLoader::AddAreaImages() {
    const struct {
        const char* suffix;
        uint8_t bit;
    } images[] = {{"_a", kFoundArea}, {"_adx", kFoundAreaDx}};
    for (const auto& image : images) {
        CQelString file = m_sModuleName + CQelString(image.suffix);
        // For a module "m01" these are "m01_a" and "m01_adx". An image that is not known is
        // skipped; only one that is known but cannot be added fails the load.
        if (Known(file, kTypeRim) && !AddImage(CQelString("RIMS:") + file, image.bit)) {
            return 0;
        }
    }
    return 1;
}

// The module file, or else the "_s" image and the dialog file, from the
// override folders and "MODULES:", which are searched meanwhile.
int CQelModuleLoader::AddModuleFiles(int& addedStatic) {
    const CQelString& name = m_sModuleName;
    // Registering the folders lets Known see their files. There is no early return before they are
    // removed again at the end, so a failed load does not leave them behind.
    m_pResMan->AddResourceDirectory(CQelString("MODULES:"));
    for (const CQelString& p : m_lOverridePaths) {
        m_pResMan->AddResourceDirectory(ModulesFolder(p));
    }
    int ok = 1;
    if (Known(name, kTypeMod)) {
        int any = AddEncapsulated(CQelString("MODULES:") + name, kFoundModule);
        for (const CQelString& p : m_lOverridePaths) {
            // Every copy is added, as |= calls the function whatever the result so far; one
            // success is enough.
            any |= AddEncapsulated(InModules(p, name), kFoundModule);
        }
        ok = any;
    } else {
        CQelString staticImage = name + CQelString("_s");
        if (Known(staticImage, kTypeRim)) {
            int added = 0;
            // Unlike the module file, a single image is used: the first override folder that
            // supplies it wins, and "MODULES:" is tried only when none does.
            for (size_t i = 0; i < m_lOverridePaths.size() && !added; ++i) {
                added = AddImage(InModules(m_lOverridePaths[i], staticImage), kFoundStatic);
            }
            if (!added) {
                added = AddImage(CQelString("MODULES:") + staticImage, kFoundStatic);
            }
            addedStatic = added;
            ok = added;
        }
        CQelString dialog = name + CQelString("_dlg");
        // The dialog file is optional, so its results do not affect the outcome.
        AddEncapsulated(CQelString("MODULES:") + dialog, 0);
        for (const CQelString& p : m_lOverridePaths) {
            AddEncapsulated(InModules(p, dialog), 0);
        }
    }
    for (const CQelString& p : m_lOverridePaths) {
        m_pResMan->RemoveResourceDirectory(ModulesFolder(p));
    }
    m_pResMan->RemoveResourceDirectory(CQelString("MODULES:"));
    return ok;
}

// The module's saved image in the current game, when there is one.
int CQelModuleLoader::AddSavedImage() {
    const CQelString folder("CURRENTGAME:");
    m_pResMan->AddResourceDirectory(folder);
    int ok = 1;
    if (Known(m_sModuleName, kTypeRsv) || Known(m_sModuleName, kTypeRim)) {
        ok = AddImage(folder + m_sModuleName, kFoundSavedImage);
    }
    m_pResMan->RemoveResourceDirectory(folder);
    return ok;
}

void CQelModuleLoader::AsyncLoad() {
    // Held for the whole load, so other users of this lock do not see the temporary folders or a
    // half-added module.
    CQelResManLock lock(m_pResMan->m_cCriticalSection);
    m_nFound = 0;
    if (!m_bModuleMode) {
        Finish(AddImage(CQelString("RIMS:") + m_sModuleName, 0) ? kStateDone : kStateFailed);
        return;
    }
    // A failure anywhere before the saved state leaves the saved encapsulated
    // file as the load's result.
    int addedStatic = 0;
    // If an area image fails, AddModuleFiles is not called at all and no folders are registered.
    int ok = AddAreaImages() && AddModuleFiles(addedStatic);
    if (!m_bSavedState && ok) {
        ok = AddSavedImage();
    } else {
        // This overwrites the earlier result: with saved state requested, or after a failure, the
        // load succeeds exactly when this file can be added.
        ok = AddEncapsulated(CQelString("CURRENTGAME:") + m_sModuleName, kFoundSavedModule);
    }
    Finish(!ok ? kStateFailed : addedStatic ? kStateDoneWithStaticImage : kStateDone);
}

// Publishes the result inside the critical section; a poster waiting for
// this load to end is woken.
void CQelModuleLoader::Finish(uint8_t state) {
    {
        std::lock_guard<std::mutex> hold(m_hHandOff);
        // The bits are stored before the state, so whoever sees a finished state also reads the
        // bits that belong to it.
        m_nAsyncLoadFound.store(m_nFound);
        m_nAsyncLoadState.store(state);
    }
    m_cWake.notify_all();
}
