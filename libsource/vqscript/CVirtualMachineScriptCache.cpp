#include "CVirtualMachineScriptCache.h"

#include <bit>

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

void CVirtualMachineScriptCache::FreeDropped(const CVirtualMachinePrepared* prepared) {
    for (auto it = m_lDropped.begin(); it != m_lDropped.end(); ++it) {
        if (it->get() == prepared) {
            m_lDropped.erase(it);
            return;
        }
    }
}

void CVirtualMachineScriptCache::Retire(std::unique_ptr<CVirtualMachinePrepared> prepared) {
    if (prepared != nullptr && prepared->m_nFrames > 0) {
        prepared->m_bDropped = true;
        m_lDropped.push_back(std::move(prepared));
    }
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

bool CVirtualMachineScriptCache::MakeKey(const char* text, Key* key) {
    if (text == nullptr) {
        return false;
    }
    uint64_t words[2] = {0, 0};
    char* bytes = reinterpret_cast<char*>(words);
    size_t length = 0;
    for (; length < sizeof words; ++length) {
        const char c = text[length];
        if (c == '\0') {
            break;
        }
        bytes[length] = c;
    }
    // text[16] is read only when the 16 bytes before it were not its end.
    if (length == 0 || (length == sizeof words && text[length] != '\0')) {
        return false;
    }
    std::memcpy(key->m_sText, words, sizeof words);
    return true;
}

namespace {

// A mark in the top bit of each zero byte of word, and perhaps of bytes
// above the first zero: the lowest mark is the first zero byte's.
uint64_t ZeroBytes(uint64_t word) {
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// The bytes of word below its first zero byte (marked in zeros), the rest 0;
// the count in *length.
uint64_t BelowFirstZero(uint64_t word, uint64_t zeros, size_t* length) {
    const int bits = std::countr_zero(zeros) & ~7;
    *length = static_cast<size_t>(bits / 8);
    return word & ((uint64_t{1} << bits) - 1);
}

}  // namespace

__attribute__((always_inline)) inline bool CVirtualMachineScriptCache::MakeKey(const CQelString& name, Key* key) {
    const char* text = name.m_pText;
    // The string's array holds m_nCapacity bytes: whole words of it are read
    // where it has them, the bytes after its end masked off.
    if constexpr (std::endian::native != std::endian::little) {
        return MakeKey(name.CStr(), key);
    }
    if (text == nullptr || name.m_nCapacity < 8) {
        return MakeKey(name.CStr(), key);
    }
    uint64_t words[2] = {0, 0};
    std::memcpy(&words[0], text, 8);
    size_t length = 0;
    if (const uint64_t zeros = ZeroBytes(words[0]); zeros != 0) {
        words[0] = BelowFirstZero(words[0], zeros, &length);
    } else if (name.m_nCapacity < 16) {
        return MakeKey(text, key);
    } else {
        std::memcpy(&words[1], text + 8, 8);
        if (const uint64_t more = ZeroBytes(words[1]); more != 0) {
            words[1] = BelowFirstZero(words[1], more, &length);
            length += 8;
        } else if (text[16] != '\0') {
            // Not its end within 16 bytes, so the array holds a 17th.
            return false;
        } else {
            length = 16;
        }
    }
    if (length == 0) {
        return false;
    }
    std::memcpy(key->m_sText, words, sizeof words);
    return true;
}

bool CVirtualMachineScriptCache::IsResourceKey(const Key& key) {
    for (const char c : key.m_sText) {
        if (c == '\0') {
            break;
        }
        if (!kNameBytes.allowed[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return key.m_sText[0] != '\0';
}

namespace {

void KeyWords(const CVirtualMachineScriptCache::Key& key, uint64_t words[2]) {
    std::memcpy(words, key.m_sText, sizeof key.m_sText);
}

size_t SlotOf(const uint64_t words[2], size_t slots) {
    const uint64_t hash = (words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full);
    return static_cast<size_t>(hash ^ (hash >> 29)) & (slots - 1);
}

}  // namespace

__attribute__((always_inline)) inline CVirtualMachineScriptCache::Entry* CVirtualMachineScriptCache::FindName(const Key& key) const {
    if (m_nNames == 0) {
        return nullptr;
    }
    uint64_t words[2];
    KeyWords(key, words);
    for (size_t at = SlotOf(words, kNameSlots);; at = (at + 1) & (kNameSlots - 1)) {
        const NameSlot& slot = m_lNameSlots[at];
        if (slot.m_nGeneration != m_nGeneration) {
            return nullptr;
        }
        if (slot.m_nWords[0] == words[0] && slot.m_nWords[1] == words[1]) {
            return slot.m_pEntry;
        }
    }
}

void CVirtualMachineScriptCache::AddName(const Key& key, Entry* entry) {
    if (m_lNameSlots.empty()) {
        m_lNameSlots.assign(kNameSlots, NameSlot{});
    }
    // At most half the slots in use, so that every search meets an empty one
    // soon; past that the names are found again through the manager.
    if (m_nNames >= kNameSlots / 2) {
        ForgetNames();
    }
    uint64_t words[2];
    KeyWords(key, words);
    for (size_t at = SlotOf(words, kNameSlots);; at = (at + 1) & (kNameSlots - 1)) {
        NameSlot& slot = m_lNameSlots[at];
        if (slot.m_nGeneration != m_nGeneration) {
            slot.m_nWords[0] = words[0];
            slot.m_nWords[1] = words[1];
            slot.m_pEntry = entry;
            slot.m_nGeneration = m_nGeneration;
            ++m_nNames;
            return;
        }
        if (slot.m_nWords[0] == words[0] && slot.m_nWords[1] == words[1]) {
            slot.m_pEntry = entry;
            return;
        }
    }
}

void CVirtualMachineScriptCache::ForgetNames() {
    m_nNames = 0;
    if (++m_nGeneration == 0) {
        for (NameSlot& slot : m_lNameSlots) {
            slot.m_nGeneration = 0;
        }
        m_nGeneration = 1;
    }
}

__attribute__((always_inline)) inline bool CVirtualMachineScriptCache::IsCurrent(const Entry& entry) {
    const CResJCS* res = entry.m_pRes;
    return entry.m_nSerial != 0 && entry.m_nSerial == res->GetLoadSerial() && res->m_pResource != nullptr &&
           (res->m_nStatus & CRes::kLoaded) && !((res->m_nStatus & CRes::kReleased) && res->m_nDemands > 0);
}

void CVirtualMachineScriptCache::Erase(std::unordered_map<CResJCS*, Entry>::iterator it) {
    ForgetNames();
    m_nBytes -= it->second.m_nBytes;
    Retire(std::move(it->second.m_pPrepared));
    CResJCS* res = it->first;
    m_lEntries.erase(it);
    Unbind(res);
}

void CVirtualMachineScriptCache::Clear() {
    ForgetNames();
    for (auto& [res, entry] : m_lEntries) {
        Retire(std::move(entry.m_pPrepared));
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

int CVirtualMachineScriptCache::Get(const CQelString& name, const CVirtualMachinePrepared** out) {
    return Get(name, nullptr, out);
}

int CVirtualMachineScriptCache::Get(const CQelString& name, Key* keyOut, const CVirtualMachinePrepared** out) {
    *out = nullptr;
    Key key;
    if (!MakeKey(name, &key) || g_pQelResMan == nullptr) {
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
        ForgetNames();
        m_nStamp = stamp;
    }
    Entry* known = FindName(key);
    if (known != nullptr && IsCurrent(*known)) {
        known->m_nLastUse = ++m_nClock;
        *out = known->m_pPrepared.get();
        if (keyOut != nullptr) {
            *keyOut = key;
        }
        return 0;
    }
    return Load(name, key, keyOut, out);
}

__attribute__((noinline)) int CVirtualMachineScriptCache::Load(const CQelString& name, const Key& key, Key* keyOut,
                                                                const CVirtualMachinePrepared** out) {
    if (!IsResourceKey(key)) {
        return CVirtualMachineInternal::VMERR_NO_SCRIPT;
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
            *out = entry.m_pPrepared.get();
            AddName(key, &entry);
            Unbind(res);
            if (keyOut != nullptr) {
                *keyOut = key;
            }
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
    auto prepared = std::make_unique<CVirtualMachinePrepared>(
        data + CResJCS::kHeaderSize, static_cast<int>(total - CResJCS::kHeaderSize));
    Entry entry;
    entry.m_pRes = res;
    entry.m_nSerial = res->GetLoadSerial();
    entry.m_nLastUse = ++m_nClock;
    res->Release();
    ++m_nPrepared;
    // The tables are built on the first run; counted with the code here.
    entry.m_nBytes = prepared->Footprint() + static_cast<size_t>(prepared->Size()) * 12;
    m_nBytes += entry.m_nBytes;
    *out = prepared.get();
    entry.m_pPrepared = std::move(prepared);
    Entry* kept = &m_lEntries.emplace(res, std::move(entry)).first->second;
    // The newest entry is never the one used longest ago.
    Trim();
    AddName(key, kept);
    if (keyOut != nullptr) {
        *keyOut = key;
    }
    return 0;
}
