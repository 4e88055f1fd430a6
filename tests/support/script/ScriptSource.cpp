/*
 * Feeds compiled scripts to the resource manager from a temporary directory mounted under an
 * alias, and drops data held from earlier reads when a script changes. PutSource assembles text
 * and passes the bytes to Put. Put, PutAll and Remove change the files and m_scripts, have the
 * directory read again and then dump the object held for the name. The constructor creates
 * whichever of the two globals is null, and the destructor undoes that in reverse.
 */
#include "ScriptSource.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "CResJCS.h"
#include "CResRef.h"
#include "JcsAssembler.h"

namespace qeltest {

namespace {

const char kAlias[] = "JCSTEST";
const char kDirectory[] = "JCSTEST:";

}  // namespace

ScriptSource::ScriptSource() {
    if (g_pQelBase == nullptr) {
        m_env = std::make_unique<IsolatedEnvironment>();
        m_base = std::make_unique<CQelBase>();
        g_pQelBase = m_base.get();
    }
    // The alias must be registered before the directory that is named by it can be added.
    g_pQelBase->m_pcAliasList->Add(kAlias, m_dir.Path().c_str());
    if (g_pQelResMan == nullptr) {
        m_resman = std::make_unique<CQelResMan>();
        g_pQelResMan = m_resman.get();
    }
    g_pQelResMan->AddResourceDirectory(kDirectory);
}

ScriptSource::~ScriptSource() {
    g_pQelResMan->RemoveResourceDirectory(kDirectory);
    if (m_resman) {
        g_pQelResMan = nullptr;
        m_resman.reset();
    }
    if (m_base) {
        g_pQelBase = nullptr;
        m_base.reset();
    }
}

void ScriptSource::Refresh(const std::string& name) {
    g_pQelResMan->UpdateResourceDirectory(kDirectory);
    DumpHeld(name);
}

void ScriptSource::DumpHeld(const std::string& name) {
    // A copy still held from an earlier read must not outlive the change.
    CRes* res = g_pQelResMan->GetResObject(CResRef(name.c_str()), CResJCS::kResType);
    // GetResObject binds the object once more: given back here, so that a
    // cache holding the object can let it go at the end.
    if (res != nullptr) {
        // Dump comes before the release, because res may be deleted right after it.
        res->Dump();
        if (g_pQelResMan->ReleaseResObject(res) == 0) {
            delete res;
        }
    }
}

bool ScriptSource::Put(const std::string& name, const std::string& bytes) {
    if (!m_dir.WriteFile(name + ".jcs", bytes)) {
        return false;
    }
    // Recorded only once the file is written, so a failed write leaves the earlier bytes in place
    // here.
    m_scripts[name] = bytes;
    Refresh(name);
    return true;
}

bool ScriptSource::PutSource(const std::string& name, const std::string& source) {
    std::string error;
    const std::string bytes = jcsasm::AssembleOrEmpty(source, &error);
    if (bytes.empty()) {
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller still gets
        // false and can leave early.
        ADD_FAILURE() << "script " << name << " does not assemble: " << error;
        return false;
    }
    return Put(name, bytes);
}

bool ScriptSource::PutAll(const std::vector<std::pair<std::string, std::string>>& scripts) {
    for (const auto& [name, bytes] : scripts) {
        if (!m_dir.WriteFile(name + ".jcs", bytes)) {
            return false;
        }
        m_scripts[name] = bytes;
    }
    g_pQelResMan->UpdateResourceDirectory(kDirectory);
    for (const auto& script : scripts) {
        DumpHeld(script.first);
    }
    return true;
}

bool ScriptSource::Remove(const std::string& name) {
    // The map is asked first, so a name that was never stored returns false without touching the
    // disk.
    if (m_scripts.erase(name) == 0 || std::remove(m_dir.Join(name + ".jcs").c_str()) != 0) {
        return false;
    }
    Refresh(name);
    return true;
}

}  // namespace qeltest
