// The module's resource sources: its lip-sync files, its archives (added in
// the background by the resource manager's loader thread) and their removal.
#include <cstring>
#include <chrono>
#include <thread>

#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQelModuleLoader.h"
#include "CQelResMan.h"

namespace {

int ModuleResourcesTextLength(const CQelString& text) {
    return static_cast<int>(std::strlen(text.CStr()));
}

const unsigned kPriority = 2;
const unsigned short kTypeMod = 2011;
const unsigned short kTypeSav = 2057;
const unsigned short kTypeRim = 3002;
const unsigned short kTypeErf = 9997;
// About one second of 10 ms polls between load-bar steps.
const int kPollsPerStep = 101;
const float kLoadFrame = 1.0f / 30.0f;

// Null past the last path, or at once when no function is installed; the loops over override
// folders rely on it to stop.
const char* GetOverridePath(int index) {
    return g_pfnQelGetOverridePath != nullptr ? g_pfnQelGetOverridePath(index, false) : nullptr;
}

// The text after the first ':' of the path, or the whole path.
CQelString ModuleNameOf(const CQelString& path) {
    int colon = path.Find(':');
    // For "MODULES:abc" the colon is at 7 and the length is 11, so the last 3 characters, "abc",
    // are kept.
    return colon >= 0 ? path.Right(ModuleResourcesTextLength(path) - colon - 1) : path;
}

// Takes up to two %s; a format with only one ignores b.
CQelString Printf(const char* format, const char* a, const char* b = "") {
    CQelString text;
    text.Format(format, a, b);
    return text;
}

// Searches only the sources registered at that moment, which is why callers add a directory just
// before asking.
int Exists(const CQelString& name, unsigned short type) {
    return g_pQelResMan->Exists(CResRef(name), type, nullptr);
}

int LoadStep(int index) {
    return g_cQVSModuleServices.GetLoadStep != nullptr ? g_cQVSModuleServices.GetLoadStep(index) : 0;
}

}  // namespace

void AddModuleOverrideResourceDirectories() {
    for (int i = 0; const char* path = GetOverridePath(i); ++i) {
        g_pQelResMan->AddResourceDirectory(Printf("%s\\modules", path));
    }
}

// Builds the same strings as the function that adds them, so each directory is matched; change the
// two together.
void RemoveModuleOverrideResourceDirectories() {
    for (int i = 0; const char* path = GetOverridePath(i); ++i) {
        g_pQelResMan->RemoveResourceDirectory(Printf("%s\\modules", path));
    }
}

void CQVSModule::DrawLoadBar(int value) {
    if (g_cQVSModuleServices.SetLoadBarProgress != nullptr) {
        g_cQVSModuleServices.SetLoadBarProgress(value, 1);
    }
    if (g_cQVSModuleServices.UpdateScreen != nullptr) {
        g_cQVSModuleServices.UpdateScreen(kLoadFrame);
    }
}

// The added list keeps a file from being registered twice when two override paths are the same.
void CQVSModule::AddOverrideLips(CQelArrayList<CQelString>& added, const CQelString& name) {
    for (int i = 0; const char* path = GetOverridePath(i); ++i) {
        for (const CQelString& file :
             {Printf("%s\\lips\\%s_loc", path, name.CStr()), Printf("%s\\lips\\localization", path)}) {
            if (added.Contains(file) == 0) {
                added.Add(file);
                g_pQelResMan->AddEncapsulatedResourceFile(file, kPriority);
            }
        }
    }
}

void CQVSModule::AddModuleResources(const CQelString& path) {
    if (g_pQelResMan == nullptr) {
        return;
    }
    const CQelString name = ModuleNameOf(path);
    const int first = LoadStep(0);
    const int span = LoadStep(1);
    const int end = first + span;
    // The bar starts one fifteenth into its span and moves by the same amount: first 10 and span
    // 30 give 12, then 14, up to 40. Without the GetLoadStep service all values are 0 and the loop
    // below draws nothing.
    int bar = first + span / 15;
    DrawLoadBar(bar);
    // Registered just for the look-up that follows. The answer has to be known before the archives
    // are requested, since the loader is told whether this is a saved game.
    g_pQelResMan->AddResourceDirectory("CURRENTGAME:");
    if (Exists(name, kTypeSav)) {
        m_bIsSaveGame = 1;
    }
    g_pQelResMan->RemoveResourceDirectory("CURRENTGAME:");
    g_pQelResMan->AddEncapsulatedResourceFile(Printf("LIPS:%s_loc", name.CStr()), kPriority);
    g_pQelResMan->AddEncapsulatedResourceFile("LIPS:localization", kPriority);
    CQelArrayList<CQelString> added;
    AddOverrideLips(added, name);
    g_pQelResMan->AddResourceImageFilesAsync(name, 1, m_bIsSaveGame);
    // The loader thread holds the manager's lock while it works; the game
    // thread keeps drawing load frames meanwhile.
    for (int polls = 1; g_pQelResMan->m_nAsyncLoadState.load() == CQelModuleLoader::kStateLoading; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The count starts at 1, so the first step comes after 101 sleeps; a quick load ends
        // without one.
        if (bar < end && polls % kPollsPerStep == 0) {
            // Held at end, so the bar cannot run into the next stage's share.
            bar = bar + span / 15 < end ? bar + span / 15 : end;
            DrawLoadBar(bar);
        }
    }
    if (g_cQVSModuleServices.SetModuleResourceLoaded != nullptr) {
        // Read only after the state has left loading, when the loader has finished with it.
        g_cQVSModuleServices.SetModuleResourceLoaded(g_pQelResMan->m_nAsyncLoadFound.load());
    }
    // Brings the bar to the end of its span however few steps the wait took.
    DrawLoadBar(end);
}

// Removes the archive by its given path, then works through each source by the bare module name.
// An empty path changes nothing.
void CQVSModule::RemoveModuleResources(const CQelString& path) {
    if (g_pQelResMan == nullptr || ModuleResourcesTextLength(path) == 0) {
        return;
    }
    CQelResMan* man = g_pQelResMan;
    man->RemoveEncapsulatedResourceFile(path);
    const CQelString name = ModuleNameOf(path);
    // Points into name, which must stay unchanged and alive for the rest of the function.
    const char* n = name.CStr();
    man->AddResourceDirectory("CURRENTGAME:");
    // The name is removed both as an image and as an encapsulated file, without checking which of
    // the two was added.
    man->RemoveResourceImageFile(Printf("CURRENTGAME:%s", n));
    man->RemoveEncapsulatedResourceFile(Printf("CURRENTGAME:%s", n));
    man->RemoveResourceDirectory("CURRENTGAME:");
    // The module folders are registered for the length of the Exists checks below and taken out
    // again afterwards.
    man->AddResourceDirectory("MODULES:");
    AddModuleOverrideResourceDirectories();
    // A module in a single archive needs just that name removed; otherwise its _dlg and _s parts
    // are looked for separately, and either may be absent.
    if (Exists(name, kTypeMod)) {
        man->RemoveEncapsulatedResourceFile(Printf("MODULES:%s", n));
        for (int i = 0; const char* over = GetOverridePath(i); ++i) {
            man->RemoveEncapsulatedResourceFile(Printf("%s\\modules\\%s", over, n));
        }
    } else {
        // The resource manager keeps no downloaded packages, so the module's
        // own and the override folders' files are the ones to remove.
        if (Exists(name + CQelString("_dlg"), kTypeErf)) {
            man->RemoveEncapsulatedResourceFile(Printf("MODULES:%s_dlg", n));
            for (int i = 0; const char* over = GetOverridePath(i); ++i) {
                man->RemoveEncapsulatedResourceFile(Printf("%s\\modules\\%s_dlg", over, n));
            }
        }
        if (Exists(name + CQelString("_s"), kTypeRim)) {
            man->RemoveResourceImageFile(Printf("MODULES:%s_s", n));
            for (int i = 0; const char* over = GetOverridePath(i); ++i) {
                man->RemoveResourceImageFile(Printf("%s\\modules\\%s_s", over, n));
            }
        }
    }
    man->RemoveResourceDirectory("MODULES:");
    RemoveModuleOverrideResourceDirectories();
    // Undoes the lip-sync files of AddModuleResources and AddOverrideLips; a file added there
    // needs its removal here.
    man->RemoveEncapsulatedResourceFile(Printf("LIPS:%s_loc", n));
    man->RemoveEncapsulatedResourceFile("LIPS:localization");
    for (int i = 0; const char* over = GetOverridePath(i); ++i) {
        man->RemoveEncapsulatedResourceFile(Printf("%s\\lips\\%s_loc", over, n));
        man->RemoveEncapsulatedResourceFile(Printf("%s\\lips\\localization", over));
    }
    // For a module "abc" these are "RIMS:abc_a" and "RIMS:abc_adx", each removed only if found.
    for (const char* suffix : {"_a", "_adx"}) {
        if (Exists(name + CQelString(suffix), kTypeRim)) {
            man->RemoveResourceImageFile(Printf("RIMS:%s%s", n, suffix));
        }
    }
    man->RemoveEncapsulatedResourceFile("HD0:players");
    // Clears what SetModuleResourceLoaded reported after the load.
    if (g_cQVSModuleServices.ResetModuleResourcesLoaded != nullptr) {
        g_cQVSModuleServices.ResetModuleResourcesLoaded();
    }
}
