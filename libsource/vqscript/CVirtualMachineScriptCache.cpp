#include "CVirtualMachineScriptCache.h"

#include <algorithm>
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
    if (prepared == nullptr) {
        return;
    }
    prepared->m_pCharge = nullptr;
    if (prepared->m_nFrames > 0) {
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

uint64_t HashWords(const uint64_t words[2]) {
    uint64_t hash = (words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full);
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    return hash ^ (hash >> 29);
}

// The two counts of a hash, in a table of mask + 1 counts: from bits above
// those that pick its name slot.
size_t FirstCount(uint64_t hash, size_t mask) {
    return static_cast<size_t>(hash >> 20) & mask;
}

size_t SecondCount(uint64_t hash, size_t mask) {
    return static_cast<size_t>(hash >> 41) & mask;
}

constexpr int kMaxCount = 15;
constexpr size_t kFirstCounts = 4096;

}  // namespace

uint64_t CVirtualMachineScriptCache::HashOf(const Key& key) {
    uint64_t words[2];
    KeyWords(key, words);
    return HashWords(words);
}

__attribute__((always_inline)) inline CVirtualMachineScriptCache::Entry* CVirtualMachineScriptCache::FindName(
    const Key& key, uint64_t hash) const {
    if (m_nNames == 0) {
        return nullptr;
    }
    uint64_t words[2];
    KeyWords(key, words);
    const size_t mask = m_lNameSlots.size() - 1;
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        const NameSlot& slot = m_lNameSlots[at];
        if (slot.m_nGeneration != m_nGeneration) {
            return nullptr;
        }
        if (slot.m_nWords[0] == words[0] && slot.m_nWords[1] == words[1]) {
            return slot.m_pEntry;
        }
    }
}

void CVirtualMachineScriptCache::PutName(const uint64_t words[2], uint64_t hash, Entry* entry) {
    const size_t mask = m_lNameSlots.size() - 1;
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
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

void CVirtualMachineScriptCache::GrowNames() {
    std::vector<NameSlot> old(m_lNameSlots.size() * 2, NameSlot{});
    old.swap(m_lNameSlots);
    m_nNames = 0;
    for (const NameSlot& slot : old) {
        if (slot.m_nGeneration == m_nGeneration) {
            PutName(slot.m_nWords, HashWords(slot.m_nWords), slot.m_pEntry);
        }
    }
}

void CVirtualMachineScriptCache::AddName(const Key& key, uint64_t hash, Entry* entry) {
    if (m_lNameSlots.empty()) {
        m_lNameSlots.assign(kFirstNameSlots, NameSlot{});
    }
    // At most half the slots in use, so that every search meets an empty one
    // soon; past the largest table the names are found again through the
    // manager.
    if (m_nNames + 1 > m_lNameSlots.size() / 2) {
        if (m_lNameSlots.size() < kMaxNameSlots) {
            GrowNames();
        } else {
            ForgetNames();
        }
    }
    if (entry->m_nNameGeneration != m_nGeneration) {
        entry->m_nNames = 0;
        entry->m_nNameGeneration = m_nGeneration;
    }
    bool known = false;
    for (int i = 0; i < entry->m_nNames; ++i) {
        known = known || std::memcmp(entry->m_lNames[i].m_sText, key.m_sText, sizeof key.m_sText) == 0;
    }
    if (!known) {
        if (entry->m_nNames == kEntryNames) {
            // A third spelling of the same name: found through the manager.
            return;
        }
        entry->m_lNames[entry->m_nNames++] = key;
    }
    uint64_t words[2];
    KeyWords(key, words);
    PutName(words, hash, entry);
}

void CVirtualMachineScriptCache::RemoveName(const Key& key) {
    if (m_nNames == 0) {
        return;
    }
    uint64_t words[2];
    KeyWords(key, words);
    const size_t mask = m_lNameSlots.size() - 1;
    size_t at = static_cast<size_t>(HashWords(words)) & mask;
    for (;; at = (at + 1) & mask) {
        const NameSlot& slot = m_lNameSlots[at];
        if (slot.m_nGeneration != m_nGeneration) {
            return;
        }
        if (slot.m_nWords[0] == words[0] && slot.m_nWords[1] == words[1]) {
            break;
        }
    }
    // The names after it in its run move back over the hole when their own
    // slot is not between the hole and where they are.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask;; next = (next + 1) & mask) {
        const NameSlot& slot = m_lNameSlots[next];
        if (slot.m_nGeneration != m_nGeneration) {
            break;
        }
        const size_t home = static_cast<size_t>(HashWords(slot.m_nWords)) & mask;
        const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!between) {
            m_lNameSlots[hole] = slot;
            hole = next;
        }
    }
    // No generation is 0.
    m_lNameSlots[hole].m_nGeneration = 0;
    --m_nNames;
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

int CVirtualMachineScriptCache::CountOf(uint64_t hash) const {
    if (m_lCounts.empty()) {
        return 0;
    }
    const size_t mask = m_lCounts.size() - 1;
    return std::min(m_lCounts[FirstCount(hash, mask)], m_lCounts[SecondCount(hash, mask)]);
}

__attribute__((always_inline)) inline int CVirtualMachineScriptCache::Count(uint64_t hash) {
    if (m_lCounts.empty()) {
        m_lCounts.assign(kFirstCounts, 0);
    }
    const size_t mask = m_lCounts.size() - 1;
    uint8_t& first = m_lCounts[FirstCount(hash, mask)];
    uint8_t& second = m_lCounts[SecondCount(hash, mask)];
    const int least = std::min(first, second);
    // Only the counts at the least go up: another name sharing one of them
    // raises this one's less.
    if (least < kMaxCount) {
        first += first == least ? 1 : 0;
        second += second == least ? 1 : 0;
    }
    if (++m_nCounted >= 4 * m_lCounts.size()) {
        AgeCounts();
    }
    return least < kMaxCount ? least + 1 : least;
}

void CVirtualMachineScriptCache::AgeCounts() {
    m_nCounted = 0;
    for (uint8_t& count : m_lCounts) {
        count = static_cast<uint8_t>(count >> 1);
    }
}

__attribute__((always_inline)) inline bool CVirtualMachineScriptCache::IsCurrent(const Entry& entry) {
    const CResJCS* res = entry.m_pRes;
    return entry.m_nSerial != 0 && entry.m_nSerial == res->GetLoadSerial() && res->m_pResource != nullptr &&
           (res->m_nStatus & CRes::kLoaded) && !((res->m_nStatus & CRes::kReleased) && res->m_nDemands > 0);
}

size_t CVirtualMachineScriptCache::EntryBytes(const CVirtualMachinePrepared& prepared) {
    // The entry, its node in the map and its place on the clock with the form.
    return prepared.Footprint() + sizeof(Entry) + 4 * sizeof(void*);
}

void CVirtualMachineScriptCache::Erase(EntryMap::iterator it) {
    Entry& entry = it->second;
    if (entry.m_nNameGeneration == m_nGeneration) {
        for (int i = 0; i < entry.m_nNames; ++i) {
            RemoveName(entry.m_lNames[i]);
        }
    }
    const size_t place = entry.m_nRing;
    Entry* last = m_lRing.back();
    m_lRing[place] = last;
    last->m_nRing = place;
    m_lRing.pop_back();
    if (m_nHand >= m_lRing.size()) {
        m_nHand = 0;
    }
    m_nBytes -= EntryBytes(*entry.m_pPrepared);
    Retire(std::move(entry.m_pPrepared));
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
    m_lRing.clear();
    m_nHand = 0;
    Retire(std::move(m_pUnkept));
    m_nBytes = 0;
}

bool CVirtualMachineScriptCache::OverBounds(size_t adding) const {
    return !m_lEntries.empty() && (m_nBytes + adding > m_nMaxBytes || m_lEntries.size() + 1 > kMaxScripts);
}

CVirtualMachineScriptCache::Entry* CVirtualMachineScriptCache::Victim() {
    // Stops within one turn: the hand clears each mark it passes.
    for (;;) {
        Entry* entry = m_lRing[m_nHand];
        if (!entry->m_bUsed) {
            return entry;
        }
        entry->m_bUsed = false;
        m_nHand = m_nHand + 1 == m_lRing.size() ? 0 : m_nHand + 1;
    }
}

CVirtualMachineScriptCache::Entry* CVirtualMachineScriptCache::Keep(
    CResJCS* res, uint32_t serial, std::unique_ptr<CVirtualMachinePrepared> prepared, uint64_t hash) {
    const size_t bytes = EntryBytes(*prepared);
    if (OverBounds(bytes)) {
        const Entry* victim = Victim();
        if (CountOf(hash) <= CountOf(victim->m_nHash)) {
            // Not asked for more often than what it would push out: run
            // from a form of its own. The hand goes on, so that the next
            // script asks about another entry.
            m_nHand = m_nHand + 1 == m_lRing.size() ? 0 : m_nHand + 1;
            Retire(std::move(m_pUnkept));
            m_pUnkept = std::move(prepared);
            Unbind(res);
            return nullptr;
        }
        while (OverBounds(bytes)) {
            Erase(m_lEntries.find(Victim()->m_pRes));
        }
    }
    Entry entry;
    entry.m_pRes = res;
    entry.m_nSerial = serial;
    entry.m_nHash = hash;
    prepared->m_pCharge = &m_nBytes;
    m_nBytes += bytes;
    entry.m_pPrepared = std::move(prepared);
    Entry* kept = &m_lEntries.emplace(res, std::move(entry)).first->second;
    // Just behind the hand: the last the hand comes to.
    if (m_nHand < m_lRing.size()) {
        Entry* moved = m_lRing[m_nHand];
        moved->m_nRing = m_lRing.size();
        m_lRing.push_back(moved);
        m_lRing[m_nHand] = kept;
        kept->m_nRing = m_nHand;
        m_nHand = m_nHand + 1 == m_lRing.size() ? 0 : m_nHand + 1;
    } else {
        kept->m_nRing = m_lRing.size();
        m_lRing.push_back(kept);
    }
    // Enough counts for the entries: four for each, the counts kept (each
    // pair of new counts starts from the one it splits from).
    if (m_lEntries.size() * 4 > m_lCounts.size() && m_lCounts.size() < 4 * kMaxScripts) {
        const size_t had = m_lCounts.size();
        m_lCounts.resize(had * 2);
        std::copy(m_lCounts.begin(), m_lCounts.begin() + static_cast<std::ptrdiff_t>(had),
                  m_lCounts.begin() + static_cast<std::ptrdiff_t>(had));
    }
    return kept;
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
    const uint64_t hash = HashOf(key);
    Count(hash);
    Entry* known = FindName(key, hash);
    if (known != nullptr && IsCurrent(*known)) {
        known->m_bUsed = true;
        *out = known->m_pPrepared.get();
        if (keyOut != nullptr) {
            *keyOut = key;
        }
        return 0;
    }
    return Load(name, key, hash, keyOut, out);
}

__attribute__((noinline)) int CVirtualMachineScriptCache::Load(const CQelString& name, const Key& key,
                                                               uint64_t hash, Key* keyOut,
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
            entry.m_bUsed = true;
            *out = entry.m_pPrepared.get();
            AddName(key, hash, &entry);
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
    const uint32_t serial = res->GetLoadSerial();
    res->Release();
    ++m_nPrepared;
    *out = prepared.get();
    // Keep takes the binding over.
    Entry* kept = Keep(res, serial, std::move(prepared), hash);
    if (kept != nullptr) {
        AddName(key, hash, kept);
    }
    if (keyOut != nullptr) {
        *keyOut = key;
    }
    return 0;
}
