#include "CVirtualMachineScriptCache.h"

#include "CQelKeyTable.h"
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

namespace {

// The bytes of a resource name (1 to 16 of [a-zA-Z0-9_]).
struct NameBytes {
    bool allowed[256] = {};
    constexpr NameBytes() {
        for (int c = 0; c < 256; ++c) {
            allowed[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        }
    }
};
constexpr NameBytes kNameBytes;

}  // namespace

bool CVirtualMachineScriptCache::MakeName(const char* text, Name* name) {
    // The check of a resource name and the key's copy in one pass.
    if (text == nullptr) {
        return false;
    }
    int length = 0;
    for (; text[length] != '\0'; ++length) {
        const unsigned char c = static_cast<unsigned char>(text[length]);
        if (length >= kQelMaxResourceName || !kNameBytes.allowed[c]) {
            return false;
        }
        name->m_sText[length] = static_cast<char>(c);
    }
    return length > 0;
}

size_t CVirtualMachineScriptCache::NameHash::operator()(const Name& name) const {
    // The two words of the 16 name bytes (the 17th is always 0), mixed.
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, name.m_sText, sizeof a);
    std::memcpy(&b, name.m_sText + 8, sizeof b);
    const uint64_t hash = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
    return static_cast<size_t>(hash ^ (hash >> 29));
}

bool CVirtualMachineScriptCache::IsCurrent(const Entry& entry) {
    const CResJCS* res = entry.m_pRes;
    return entry.m_nSerial != 0 && entry.m_nSerial == res->GetLoadSerial() && res->m_pResource != nullptr &&
           (res->m_nStatus & CRes::kLoaded) && !((res->m_nStatus & CRes::kReleased) && res->m_nDemands > 0);
}

void CVirtualMachineScriptCache::Erase(std::unordered_map<CResJCS*, Entry>::iterator it) {
    m_lNames.clear();
    m_nBytes -= it->second.m_nBytes;
    CResJCS* res = it->first;
    m_lEntries.erase(it);
    Unbind(res);
}

void CVirtualMachineScriptCache::Clear() {
    m_lNames.clear();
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
        Erase(oldest);
    }
}

int CVirtualMachineScriptCache::Get(const CQelString& name, std::shared_ptr<const CVirtualMachinePrepared>* out) {
    out->reset();
    Name key;
    if (!MakeName(name.CStr(), &key) || g_pQelResMan == nullptr) {
        return CVirtualMachineInternal::VMERR_NO_SCRIPT;
    }
    if (g_pQelResMan != m_pResMan) {
        Clear();
        m_pResMan = g_pQelResMan;
    }
    // Every change of a source or table that a lookup could see counts here:
    // a source added or removed builds or destroys its table as well.
    const uint64_t stamp = CQelKeyTable::s_nChanges.load(std::memory_order_acquire);
    if (stamp != m_nStamp) {
        m_lNames.clear();
        m_nStamp = stamp;
    }
    const auto known = m_lNames.find(key);
    if (known != m_lNames.end() && IsCurrent(*known->second)) {
        Entry& entry = *known->second;
        entry.m_nLastUse = ++m_nClock;
        *out = entry.m_pPrepared;
        return 0;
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
        if (IsCurrent(entry)) {
            entry.m_nLastUse = ++m_nClock;
            *out = entry.m_pPrepared;
            m_lNames[key] = &entry;
            Unbind(res);
            return 0;
        }
        Erase(found);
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
    entry.m_pRes = res;
    entry.m_nSerial = res->GetLoadSerial();
    entry.m_nLastUse = ++m_nClock;
    entry.m_pPrepared = prepared;
    res->Release();
    ++m_nPrepared;
    // The tables are built on the first run; counted with the code here.
    entry.m_nBytes = prepared->Footprint() + static_cast<size_t>(prepared->Size()) * 12;
    m_nBytes += entry.m_nBytes;
    *out = std::move(prepared);
    Entry* kept = &m_lEntries.emplace(res, std::move(entry)).first->second;
    // The newest entry is never the one used longest ago.
    Trim();
    m_lNames[key] = kept;
    return 0;
}
