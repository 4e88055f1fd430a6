#include "CVirtualMachineScriptCache.h"

#include "CQelResMan.h"
#include "CQelString.h"
#include "CResJCS.h"
#include "CResRef.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachinePrepared.h"
#include "QelNames.h"

CVirtualMachineScriptCache::~CVirtualMachineScriptCache() {
    Clear();
}

void CVirtualMachineScriptCache::Unbind(CResJCS* res) {
    if (g_pQelResMan != nullptr && g_pQelResMan == m_pResMan) {
        if (g_pQelResMan->ReleaseResObject(res) == 0) {
            delete res;
        }
        return;
    }
    // Its manager is gone: the object was let go of by its sources and
    // holds no data; only the bindings are left to count.
    if (res->m_nRefs > 1) {
        --res->m_nRefs;
    } else if (g_pQelResMan == nullptr) {
        delete res;
    }
}

void CVirtualMachineScriptCache::Clear() {
    for (auto& [res, entry] : m_lEntries) {
        Unbind(res);
    }
    m_lEntries.clear();
    m_nBytes = 0;
}

void CVirtualMachineScriptCache::Trim() {
    while (m_lEntries.size() > kMaxScripts || (m_nBytes > kMaxBytes && m_lEntries.size() > 1)) {
        auto oldest = m_lEntries.begin();
        for (auto it = m_lEntries.begin(); it != m_lEntries.end(); ++it) {
            if (it->second.m_nLastUse < oldest->second.m_nLastUse) {
                oldest = it;
            }
        }
        m_nBytes -= oldest->second.m_nBytes;
        CResJCS* res = oldest->first;
        m_lEntries.erase(oldest);
        Unbind(res);
    }
}

int CVirtualMachineScriptCache::Get(const CQelString& name, std::shared_ptr<const CVirtualMachinePrepared>* out) {
    out->reset();
    if (!QelIsResourceName(name) || g_pQelResMan == nullptr) {
        return CVirtualMachineInternal::VMERR_NO_SCRIPT;
    }
    if (g_pQelResMan != m_pResMan) {
        Clear();
        m_pResMan = g_pQelResMan;
    }
    const CResRef ref(name);
    auto* res = static_cast<CResJCS*>(g_pQelResMan->GetResObject(ref, CResJCS::kResType));
    if (res == nullptr) {
        res = new CResJCS();
        g_pQelResMan->SetResObject(ref, CResJCS::kResType, res);
        if (res->m_pKeyEntry == nullptr) {
            delete res;
            return CVirtualMachineInternal::VMERR_NO_SCRIPT;
        }
    }
    // From here this call holds one binding of res.
    auto found = m_lEntries.find(res);
    if (found != m_lEntries.end()) {
        Entry& entry = found->second;
        // The data it was prepared from is still the data the resource
        // holds, or would hold after a demand that reads nothing: no reload
        // since, and no dump asked for.
        if (entry.m_nSerial != 0 && entry.m_nSerial == res->GetLoadSerial() && res->m_pResource != nullptr &&
            (res->m_nStatus & CRes::kLoaded) && !(res->m_nStatus & CRes::kReleased && res->m_nDemands > 0)) {
            entry.m_nLastUse = ++m_nClock;
            *out = entry.m_pPrepared;
            Unbind(res);
            return 0;
        }
        m_nBytes -= entry.m_nBytes;
        m_lEntries.erase(found);
        Unbind(res);
    }
    if (res->Demand() == nullptr) {
        Unbind(res);
        return CVirtualMachineInternal::VMERR_NO_SCRIPT;
    }
    const uint8_t* data = static_cast<const uint8_t*>(res->GetJCSDataPtr());
    const uint32_t total = res->GetJCSSize();
    if (!CResJCS::CheckHeader(data, total)) {
        res->Release();
        Unbind(res);
        return CVirtualMachineInternal::VMERR_BAD_HEADER;
    }
    auto prepared = std::make_shared<CVirtualMachinePrepared>(
        data + CResJCS::kHeaderSize, static_cast<int>(total - CResJCS::kHeaderSize));
    Entry entry;
    entry.m_nSerial = res->GetLoadSerial();
    entry.m_nLastUse = ++m_nClock;
    entry.m_pPrepared = prepared;
    res->Release();
    ++m_nPrepared;
    // The tables are built on the first run; counted with the code here.
    entry.m_nBytes = prepared->Footprint() + static_cast<size_t>(prepared->Size()) * 12;
    m_nBytes += entry.m_nBytes;
    m_lEntries.emplace(res, std::move(entry));
    *out = std::move(prepared);
    Trim();
    return 0;
}
