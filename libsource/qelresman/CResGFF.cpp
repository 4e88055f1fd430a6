/*
 * Holds a tree of structs, fields and 16-byte labels, either read from a loaded file or built in
 * memory. LoadData checks the header and the bounds of its six blocks, points into the given bytes
 * and builds label ids, repeat states and position tables beside them. Readers go from a struct
 * index through its run of field indices to a field record, matching labels by id or by bytes. The
 * first writing call on a loaded file copies the blocks into owned arrays, which later additions
 * extend and may move. Const searches share m_nSearchHint and the per-struct repeat states, held
 * in relaxed atomics, so a read also changes state.
 */
#include "CResGFF.h"

#include <atomic>

#include <bit>
#include <algorithm>
#include <cstring>
#include <string>

#include "CQelResMan.h"
#include "CResGFFBytes.h"
#include "CResGFFQuickRead.h"

// Four characters and a closing zero: the file holds just the four, so comparisons and copies use
// a length of 4, while the refusal text appends it as an ordinary string.
const char CResGFF::VERSION[5] = "V3.2";

namespace {
// 4 bytes of type, 4 of version, then six pairs of 32-bit offset and count: 8 + 6 * 8 = 56.
constexpr uint32_t kResGFFHeaderSize = 56;
// The answer for "no such" id, position, index or type. FindWidePosition needs a second such value
// and uses kNone - 1, so neither number can serve as a real position.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// A label of 16 characters fills its slot with no closing zero, so code that wants a C string
// copies it into 17 bytes.
constexpr uint32_t kLabelSize = 16;
// Struct and field records are both three 32-bit words; LoadData relies on this when it reads them
// where they lie.
constexpr uint32_t kRecordSize = 12;
// Structs of more fields than this get a position table when loaded.
using CResGFFQuick::kWideStruct;
// What a loaded file knows of a struct's labels.
using CResGFFQuick::kLabelsReady;
using CResGFFQuick::kLabelsUnchecked;
using CResGFFQuick::kLabelsUnique;
// Set once a struct is found to hold one label twice. The states of a loaded file start at zero,
// so kLabelsUnchecked has to be zero for the first search to make the check.
constexpr uint8_t kLabelsRepeated = 2;

// Room of a new file, and the steps by which each part grows.
constexpr uint32_t kStructStep = 110;
constexpr uint32_t kFieldStep = 646;
constexpr uint32_t kLabelStep = 98;
// This step and the two below count bytes; the three above count records.
constexpr uint32_t kFieldDataStep = 1836;
constexpr uint32_t kFieldIndicesStep = 4052;
constexpr uint32_t kListIndicesStep = 4052;

// A block of count records of recordSize bytes at offset must lie within size.
bool BlockFits(uint32_t offset, uint32_t count, uint32_t recordSize, uint32_t size) {
    // The product is taken in 64 bits because the count comes from the file: 0x10000000 labels of
    // 16 bytes would wrap to 0 in 32 bits and pass as empty. A block that really is empty passes
    // with whatever offset it has, and LoadData then gives it a null pointer.
    uint64_t bytes = static_cast<uint64_t>(count) * recordSize;
    return bytes == 0 || static_cast<uint64_t>(offset) + bytes <= size;
}

// Room for at least `needed` entries: the part's step or half again what is
// used, whichever is more, so writing n entries copies O(n) in all.
uint32_t GrownRoom(uint64_t needed, uint32_t step) {
    // With a step of 110, 100 used entries give room for 210 and 1000 give 1500. The sum is made
    // in 64 bits and capped at kNone - 1, so the room cannot wrap to a small number.
    uint64_t room = needed + std::max<uint64_t>(step, needed / 2);
    return static_cast<uint32_t>(std::min<uint64_t>(room, kNone - 1));
}

// Called when entry number count has no room yet; afterwards that index may be written. The old
// array is deleted, so pointers into it, such as a field record handed out by AddField, are dead.
// The entries are copied as raw bytes, so T must stay a plain record.
template <typename T>
void GrowArray(T*& array, uint32_t count, uint32_t& room, uint32_t step) {
    uint32_t newRoom = GrownRoom(count, step);
    T* fresh = new T[newRoom];
    if (count > 0) {
        std::memcpy(fresh, array, sizeof(T) * count);
    }
    delete[] array;
    array = fresh;
    room = newRoom;
}

// The caller owns the result and must pass a room no smaller than count. Entries past count are
// left uninitialised, and a null source gives an array with nothing filled in, which is how a new
// file gets its empty blocks.
template <typename T>
T* CopyOf(const T* source, uint32_t count, uint32_t room) {
    T* copy = new T[room];
    if (source != nullptr && count > 0) {
        std::memcpy(copy, source, sizeof(T) * count);
    }
    return copy;
}
}  // namespace

// A new object is in neither mode: it has no header, and PrepareWrite acts in resource mode alone,
// so the adding methods return kNone or nullptr until CreateGFFFile or a load has run.
CResGFF::CResGFF()
    : m_bLoaded(0),
      m_nStructStep(kStructStep),
      m_nFieldStep(kFieldStep),
      m_nLabelStep(kLabelStep),
      m_nFieldDataStep(kFieldDataStep),
      m_nFieldIndicesStep(kFieldIndicesStep),
      m_nListIndicesStep(kListIndicesStep),
      m_pHeader(nullptr),
      m_pStruct(nullptr),
      m_nStructRoom(0),
      m_pField(nullptr),
      m_nFieldRoom(0),
      m_pLabel(nullptr),
      m_nLabelRoom(0),
      m_pFieldData(nullptr),
      m_nFieldDataRoom(0),
      m_pFieldIndices(nullptr),
      m_nFieldIndicesRoom(0),
      m_nFieldIndicesWaste(0),
      m_pListIndices(nullptr),
      m_nListIndicesRoom(0),
      m_nListIndicesWaste(0),
      m_pExpectedType{},
      m_bResourceMode(0),
      m_bDemanded(0),
      m_bRepeatedLabels(0),
      m_bRecordsInPlace(0),
      m_nSearchHint(0) {}

// Frees nothing itself, so what the object owns must be deleted first, as FreeOwned does. The
// mode, loaded and demand flags are left for the caller to set. Clearing m_nLabelSerial makes
// label handles given out earlier fall back to their bytes, and m_nReadyStructs goes to 0 together
// with the states it bounds.
void CResGFF::Forget() {
    m_pHeader = nullptr;
    m_pStruct = nullptr;
    m_pField = nullptr;
    m_pLabel = nullptr;
    m_pFieldData = nullptr;
    m_pFieldIndices = nullptr;
    m_pListIndices = nullptr;
    m_nStructRoom = m_nFieldRoom = m_nLabelRoom = 0;
    m_nFieldDataRoom = m_nFieldIndicesRoom = m_nListIndicesRoom = 0;
    m_nFieldIndicesWaste = m_nListIndicesWaste = 0;
    m_aLabelId.clear();
    m_nIndexIds = 0;
    m_nLabelSerial = 0;
    m_aLabelLast.clear();
    m_aLabelSlot.clear();
    m_mPositionTable.clear();
    m_aPositionSlot.clear();
    m_bRepeatedLabels = 0;
    // Not 0, because AddField takes its marks as complete when this equals the field count, and an
    // empty file has a count of 0.
    m_nTrackedFields = kNone;
    m_aLabelIdUsed.clear();
    m_pStructLabels.reset();
    m_nReadyStructs = 0;
    m_bRecordsInPlace = 0;
}

namespace {
// Multiplicative hashing: the table takes the top bits of the product.
uint64_t LabelHash(const GffLabelKey& key) {
    // Turning hi by 31 bits before the XOR keeps labels with two equal halves from cancelling to
    // one and the same hash.
    return (key.lo ^ (key.hi << 31 | key.hi >> 33)) * 0x9E3779B97F4A7C15ull;
}
}  // namespace

// Probes slot after slot from the hash until the key or an empty slot turns up. The loop has no
// other end, so it depends on the table keeping free slots. The id returned is the index of the
// first label with these bytes, not of a later copy.
uint32_t CResGFF::FindLabelId(const GffLabelKey& key) const {
    if (m_aLabelSlot.empty()) {
        return kNone;
    }
    uint32_t mask = m_nLabelSlotMask;
    for (uint32_t slot = static_cast<uint32_t>(LabelHash(key) >> m_nLabelSlotShift);; slot = (slot + 1) & mask) {
        const LabelSlot& entry = m_aLabelSlot[slot];
        if (entry.id == kNone) {
            return kNone;
        }
        if (entry.lo == key.lo && entry.hi == key.hi) {
            return entry.id;
        }
    }
}

// Does not look for an equal key: callers enter only labels that own their id, so one key takes
// one slot. The table must already have a size and a free slot.
void CResGFF::InsertLabelSlot(const GffLabelKey& key, uint32_t id) {
    uint32_t mask = m_nLabelSlotMask;
    uint32_t slot = static_cast<uint32_t>(LabelHash(key) >> m_nLabelSlotShift);
    while (m_aLabelSlot[slot].id != kNone) {
        slot = (slot + 1) & mask;
    }
    m_aLabelSlot[slot] = {key.lo, key.hi, id};
}

// Gives the label at index (already in the label block) its id, entering it
// in the table when its bytes are new. The table stays at most half full.
void CResGFF::AddLabelId(uint32_t index) {
    const GffLabelKey key = GffStoredLabelKey(m_pLabel + static_cast<uint64_t>(index) * kLabelSize);
    EnterLabelId(index, key, FindLabelId(key));
}

// AddLabelId's work once the id of the label's bytes is known (kNone when
// they are new).
void CResGFF::EnterLabelId(uint32_t index, const GffLabelKey& key, uint32_t id) {
    // m_nIndexIds counts the leading labels whose id is their own index, letting readers skip the
    // id table for them. Labels A, B, A, C get ids 0, 1, 0, 3; the count stops at 2, since C comes
    // after a repeat. Labels must be entered in index order, because both tables are filled by
    // appending.
    if (id == kNone && index == m_nIndexIds && index == m_aLabelId.size()) {
        ++m_nIndexIds;
    }
    // Entries count only where the position is an id: for A, B, A, C the entry of id 0 ends as 2,
    // which AddLabel returns when asked for A.
    m_aLabelLast.push_back(index);
    if (id != kNone) {
        m_aLabelId.push_back(id);
        m_aLabelLast[id] = index;
        return;
    }
    m_aLabelId.push_back(index);
    // The eighth label outgrows 16 slots, as 2 * (8 + 1) is 18, and the table goes to 32. It is
    // refilled from the stored label bytes, with the new label already in m_aLabelId, so a further
    // insert would enter it twice; hence the early return. The label's bytes must therefore be in
    // the block before this call.
    if (2 * (m_aLabelId.size() + 1) > m_aLabelSlot.size()) {
        SizeLabelSlots(m_aLabelId.size());
        for (uint32_t i = 0; i < m_aLabelId.size(); ++i) {
            if (m_aLabelId[i] == i) {
                InsertLabelSlot(GffStoredLabelKey(m_pLabel + static_cast<uint64_t>(i) * kLabelSize), i);
            }
        }
        return;
    }
    InsertLabelSlot(key, index);
}

// An empty table that holds the ids of that many labels at most half full.
void CResGFF::SizeLabelSlots(size_t labels) {
    size_t room = 16;
    uint32_t shift = 60;
    // Room and shift move together so that the shift leaves exactly enough top bits for a slot
    // number: 10 labels need 40 slots, so the room becomes 64 and the shift 58, leaving 6 bits.
    // Starting at four slots a label lets the count double before the next rebuild.
    while (room < 4 * labels) {
        room *= 2;
        --shift;
    }
    m_aLabelSlot.assign(room, LabelSlot{0, 0, kNone});
    m_nLabelSlotMask = static_cast<uint32_t>(room - 1);
    m_nLabelSlotShift = shift;
}

namespace {
// Serials of label id sets; 0 names none.
uint32_t NextLabelSerial() {
    // One counter serves all objects, so a handle made for one file does not match the ids of
    // another, short of the counter running through its whole 32-bit range. Zero is skipped when
    // it wraps.
    static std::atomic<uint32_t> s_nSerials{0};
    const uint32_t serial = ++s_nSerials;
    return serial != 0 ? serial : ++s_nSerials;
}
}  // namespace

void CResGFF::BuildLabelIds() {
    // Taken before the early return, so handles made under the former ids stop matching even when
    // the new label set is empty.
    m_nLabelSerial = NextLabelSerial();
    m_aLabelId.clear();
    m_nIndexIds = 0;
    m_aLabelLast.clear();
    m_aLabelSlot.clear();
    if (m_pHeader == nullptr || m_pLabel == nullptr) {
        return;
    }
    m_aLabelId.reserve(m_pHeader->m_nLabelCount);
    m_aLabelLast.reserve(m_pHeader->m_nLabelCount);
    // Sized once for every label, so the table is not rebuilt as it fills.
    if (m_pHeader->m_nLabelCount != 0) {
        SizeLabelSlots(m_pHeader->m_nLabelCount);
    }
    for (uint32_t i = 0; i < m_pHeader->m_nLabelCount; ++i) {
        AddLabelId(i);
    }
}

// The position must be below the struct's field count and its run already checked with RunInBlock.
// The field index itself comes from the file and may point past the field block, which gives
// kNone.
inline uint32_t CResGFF::FieldLabelId(const CResGFFStruct* st, uint32_t position) const {
    uint32_t fieldIndex = FieldIndexAt(st, position);
    if (fieldIndex >= m_pHeader->m_nFieldCount) {
        return kNone;
    }
    return LabelIdOf(m_pField[fieldIndex].m_nLabelIndex);
}

// Compares ids rather than label indices, so two fields naming different copies of the same label
// text count as a repeat. With labels A, B, A, fields using labels 0 and 2 both have id 0. A
// struct whose run lies outside the block answers 0; searches refuse such a struct before they
// look at its fields.
int CResGFF::StructRepeatsLabel(const CResGFFStruct* st) const {
    const uint32_t count = st->m_nFieldCount;
    if (count < 2 || !RunInBlock(st)) {
        return 0;
    }
    // One bit per label id; only the bits set here are cleared again.
    const size_t words = (m_aLabelId.size() + 63) / 64;
    // 64 words of 64 bits mark 4096 ids on the stack; a file with more labels uses the heap vector
    // instead.
    uint64_t local[64];
    std::vector<uint64_t> heap;
    uint64_t* seen = local;
    if (words > 64) {
        heap.assign(words, 0);
        seen = heap.data();
    } else {
        std::memset(local, 0, words * sizeof(uint64_t));
    }
    // The ids below 64 (every id of most files) are marked in a register:
    // marks kept in memory would make each field wait on the last store.
    // The members are read once: the stores to the marks could alias them.
    uint64_t low = 0;
    const uint8_t* run = m_pFieldIndices + st->m_nDataOrDataOffset;
    const uint32_t fieldCount = m_pHeader->m_nFieldCount;
    const CResGFFField* fields = m_pField;
    const uint32_t* ids = m_aLabelId.data();
    const size_t idCount = m_aLabelId.size();
    const uint32_t indexIds = m_nIndexIds;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t fieldIndex = GffGet32(run + 4ull * i);
        const uint32_t labelIndex = fieldIndex < fieldCount ? fields[fieldIndex].m_nLabelIndex : kNone;
        // Catches both a field index outside the field block, turned into kNone above, and a label
        // index outside the label block. Such a field has no label, so it cannot repeat one.
        if (labelIndex >= idCount) {
            continue;
        }
        const uint32_t id = labelIndex < indexIds ? labelIndex : ids[labelIndex];
        const uint64_t bit = 1ull << (id % 64);
        // Two branches, not one reference to either word: a reference that
        // may name the register's word puts it in memory.
        if (id < 64) {
            if ((low & bit) != 0) {
                return 1;
            }
            low |= bit;
        } else {
            uint64_t& word = seen[id / 64];
            if ((word & bit) != 0) {
                return 1;
            }
            word |= bit;
        }
    }
    return 0;
}

// Nonzero means a search must start at position 0, because the first of several equal labels is
// the right answer. In writing mode there are no per-struct states and one flag speaks for the
// whole file. The struct must be a record of m_pStruct, as its address gives the state's index.
int CResGFF::SearchFromFirst(const CResGFFStruct* st) const {
    if (m_pStructLabels == nullptr) {
        return m_bRepeatedLabels;
    }
    std::atomic<uint8_t>& known = m_pStructLabels[st - m_pStruct];
    uint8_t state = known.load(std::memory_order_relaxed);
    if (state == kLabelsUnchecked) {
        // Two threads may both get here and both do the check, but loaded records do not change,
        // so they store the same result. The byte is the whole message, which is why relaxed order
        // is enough.
        state = StructRepeatsLabel(st) ? kLabelsRepeated : kLabelsUnique;
        known.store(state, std::memory_order_relaxed);
    }
    return state == kLabelsRepeated;
}

// Folds the per-struct answers into the single flag that writing mode uses. InitializeForWriting
// calls it while the loaded records and label ids are still there.
void CResGFF::CheckRepeatedLabels() {
    m_bRepeatedLabels = 0;
    if (m_pHeader == nullptr || m_pField == nullptr || m_aLabelId.empty()) {
        return;
    }
    for (uint32_t s = 0; s < m_pHeader->m_nStructCount && !m_bRepeatedLabels; ++s) {
        m_bRepeatedLabels = StructRepeatsLabel(&m_pStruct[s]);
    }
}

// A struct is ready only when all of its fields pass; one that fails stays
// as it was. Called by the searches: the struct's records are then at hand.
int CResGFF::LearnReadyStruct(const CResStruct* s) const {
    // m_nReadyStructs is the number of states allocated by a load and 0 in writing mode, so an
    // index that passes here also proves that m_pStructLabels exists.
    if (s == nullptr || s->m_nStructIndex >= m_nReadyStructs) {
        return 0;
    }
    std::atomic<uint8_t>& known = m_pStructLabels[s->m_nStructIndex];
    const uint8_t state = known.load(std::memory_order_relaxed);
    if (state != kLabelsUnchecked && state != kLabelsUnique) {
        return 0;
    }
    const CResGFFStruct* st = &m_pStruct[s->m_nStructIndex];
    const uint32_t count = st->m_nFieldCount;
    // Empty structs and those wide enough for a position table are left out, as is a run that does
    // not lie in the block.
    if (count == 0 || count > kWideStruct || !RunInBlock(st)) {
        return 0;
    }
    const uint32_t fieldCount = m_pHeader->m_nFieldCount;
    const uint32_t indexIds = m_nIndexIds;
    // The ids below 64 are marked in a register; a struct using others is
    // asked the long way.
    uint64_t low = 0;
    bool repeated = false;
    bool wide = false;
    const CResGFFField* fields = m_pField;
    // A struct with a single field has no run: its own data word is the field index.
    const uint8_t* run = count > 1 ? m_pFieldIndices + st->m_nDataOrDataOffset : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t fieldIndex = run != nullptr ? GffGet32(run + 4ull * i) : st->m_nDataOrDataOffset;
        if (fieldIndex >= fieldCount) {
            return 0;
        }
        const CResGFFField& field = fields[fieldIndex];
        const uint32_t labelIndex = field.m_nLabelIndex;
        // A struct becomes ready only if its label indices are themselves ids. A field naming a
        // label at or after the first repeated one fails here, and the state stays as it was.
        if (labelIndex >= indexIds) {
            return 0;
        }
        if (labelIndex < 64) {
            const uint64_t bit = 1ull << labelIndex;
            repeated |= (low & bit) != 0;
            low |= bit;
        } else {
            wide = true;
        }
    }
    if (wide && !repeated) {
        repeated = StructRepeatsLabel(st) != 0;
    }
    // Both results are worth keeping: a repeat found here also spares SearchFromFirst its own
    // check.
    known.store(repeated ? kLabelsRepeated : kLabelsReady, std::memory_order_relaxed);
    return !repeated;
}

namespace {
inline uint32_t PositionHash(uint32_t id) {
    // The multiplier is odd and the callers keep the low bits, so ids that follow one another land
    // in different slots until the table has been gone round once.
    return id * 0x9E3779B1u;
}
}  // namespace

// The tables of the wide structs lie one after another in a single vector, and m_mPositionTable
// keeps an offset rather than a pointer because the vector moves as it grows. Narrow structs get
// no entry and are searched field by field.
void CResGFF::BuildPositionTables() {
    m_mPositionTable.clear();
    m_aPositionSlot.clear();
    if (m_pHeader == nullptr || m_pField == nullptr || m_aLabelId.empty()) {
        return;
    }
    for (uint32_t s = 0; s < m_pHeader->m_nStructCount; ++s) {
        const CResGFFStruct* st = &m_pStruct[s];
        if (st->m_nFieldCount <= kWideStruct || !RunInBlock(st)) {
            continue;
        }
        uint32_t room = 64;
        // 100 fields would get 256 slots, the first power of two from 64 up that is not below 200.
        // RunInBlock has already held the count below 2^30, so doubling it cannot wrap, and the
        // spare slots guarantee that probing ends.
        while (room < 2 * st->m_nFieldCount) {
            room *= 2;
        }
        const uint32_t first = static_cast<uint32_t>(m_aPositionSlot.size());
        const uint32_t mask = room - 1;
        m_aPositionSlot.resize(static_cast<size_t>(first) + room, PositionSlot{kNone, kNone});
        PositionSlot* table = m_aPositionSlot.data() + first;
        for (uint32_t i = 0; i < st->m_nFieldCount; ++i) {
            const uint32_t id = FieldLabelId(st, i);
            if (id == kNone) {
                continue;
            }
            uint32_t slot = PositionHash(id) & mask;
            while (table[slot].id != kNone && table[slot].id != id) {
                slot = (slot + 1) & mask;
            }
            // A label met again keeps its first position, the same answer a search from the front
            // gives. That is why FindPosition may use the table without asking whether the struct
            // repeats a label.
            if (table[slot].id == kNone) {
                table[slot] = {id, i};
            }
        }
        m_mPositionTable.emplace(s, PositionTable{first, mask});
    }
}

uint32_t CResGFF::FindWidePosition(const CResGFFStruct* st, uint32_t id) const {
    auto it = m_mPositionTable.find(static_cast<uint32_t>(st - m_pStruct));
    if (it == m_mPositionTable.end()) {
        // Says that this struct has no table and must be searched another way. kNone, by contrast,
        // comes from an empty slot and is final: the label is not in the struct.
        return kNone - 1;
    }
    const PositionSlot* table = m_aPositionSlot.data() + it->second.first;
    const uint32_t mask = it->second.mask;
    for (uint32_t slot = PositionHash(id) & mask;; slot = (slot + 1) & mask) {
        if (table[slot].id == id || table[slot].id == kNone) {
            return table[slot].position;
        }
    }
}

// Frees what this object owns in its current mode and forgets every pointer.
void CResGFF::FreeOwned() {
    // The header is an owned copy in both modes; the records are owned unless read in place, the
    // other blocks unless borrowed. The two mode flags must still describe the current contents
    // here, so callers change m_bResourceMode after this call, not before.
    delete m_pHeader;
    if (!m_bRecordsInPlace) {
        delete[] m_pStruct;
        delete[] m_pField;
    }
    if (!m_bResourceMode) {
        delete[] m_pLabel;
        delete[] m_pFieldData;
        delete[] m_pFieldIndices;
        delete[] m_pListIndices;
    }
    Forget();
}

// The bytes are borrowed, not copied, and must outlive the object's use of them or its first
// writing call, which makes a copy. No demand is recorded, so ReleaseResource will not give back a
// resource for them. A type shorter than four characters is padded with zeros and has to match the
// file that way.
int CResGFF::LoadGFFFromMemory(const char* fileType, const void* data, uint32_t size) {
    ReleaseResource();
    std::memset(m_pExpectedType, 0, sizeof(m_pExpectedType));
    for (int i = 0; fileType != nullptr && i < 4 && fileType[i] != 0; ++i) {
        m_pExpectedType[i] = fileType[i];
    }
    return LoadData(static_cast<const uint8_t*>(data), size);
}

// Takes the bytes as the file; every block must lie within them. The struct
// and field records are decoded into owned arrays, the labels and the three
// byte blocks are read in place.
int CResGFF::LoadData(const uint8_t* data, uint32_t size) {
    // The former contents go first, while the old mode still tells what is owned. A refused file
    // therefore leaves the object empty rather than with its earlier data.
    FreeOwned();
    m_bResourceMode = 0;
    m_bLoaded = 0;
    if (data == nullptr || size < kResGFFHeaderSize) {
        return 0;
    }
    CResGFFHeader h;
    std::memcpy(h.m_pFileType, data, 4);
    std::memcpy(h.m_pFileVersion, data + 4, 4);
    uint32_t* words[12] = {&h.m_nStructOffset,      &h.m_nStructCount,       &h.m_nFieldOffset,
                           &h.m_nFieldCount,        &h.m_nLabelOffset,       &h.m_nLabelCount,
                           &h.m_nFieldDataOffset,   &h.m_nFieldDataCount,    &h.m_nFieldIndicesOffset,
                           &h.m_nFieldIndicesCount, &h.m_nListIndicesOffset, &h.m_nListIndicesCount};
    // The words alternate offset and count from byte 8 on: word 4, the label offset, is at byte
    // 24, and word 11 ends at byte 56, the size checked above.
    for (int i = 0; i < 12; ++i) {
        *words[i] = GffGet32(data + 8 + 4 * i);
    }
    if (std::memcmp(h.m_pFileType, m_pExpectedType, 4) != 0 ||
        std::memcmp(h.m_pFileVersion, VERSION, 4) != 0) {
        return 0;
    }
    // The first three counts are in records, the last three in bytes, hence the record size of 1.
    // The accessors later compare against these counts alone, not against the size of the data.
    if (!BlockFits(h.m_nStructOffset, h.m_nStructCount, kRecordSize, size) ||
        !BlockFits(h.m_nFieldOffset, h.m_nFieldCount, kRecordSize, size) ||
        !BlockFits(h.m_nLabelOffset, h.m_nLabelCount, kLabelSize, size) ||
        !BlockFits(h.m_nFieldDataOffset, h.m_nFieldDataCount, 1, size) ||
        !BlockFits(h.m_nFieldIndicesOffset, h.m_nFieldIndicesCount, 1, size) ||
        !BlockFits(h.m_nListIndicesOffset, h.m_nListIndicesCount, 1, size)) {
        return 0;
    }
    // Created only after the last check, so the refusals above leave m_pHeader null, and the
    // accessors take null as "no file".
    m_pHeader = new CResGFFHeader(h);
    // In resource mode the borrowed blocks are never written through.
    uint8_t* bytes = const_cast<uint8_t*>(data);
    // Reading in place needs a little-endian machine, aligned addresses and record types laid out
    // exactly as the three stored words. Adding or reordering a member of either type would break
    // this path, while DecodeRecords would still compile.
    if (std::endian::native == std::endian::little &&
        reinterpret_cast<uintptr_t>(bytes + h.m_nStructOffset) % alignof(CResGFFStruct) == 0 &&
        reinterpret_cast<uintptr_t>(bytes + h.m_nFieldOffset) % alignof(CResGFFField) == 0) {
        // The records are read where they lie, as stored.
        m_bRecordsInPlace = 1;
        m_pStruct = h.m_nStructCount > 0 ? reinterpret_cast<CResGFFStruct*>(bytes + h.m_nStructOffset) : nullptr;
        m_pField = h.m_nFieldCount > 0 ? reinterpret_cast<CResGFFField*>(bytes + h.m_nFieldOffset) : nullptr;
    } else {
        DecodeRecords(data, h);
    }
    // An empty block becomes a null pointer whatever its offset says, and the search methods test
    // for that before they read.
    m_pLabel = h.m_nLabelCount > 0 ? bytes + h.m_nLabelOffset : nullptr;
    m_pFieldData = h.m_nFieldDataCount > 0 ? bytes + h.m_nFieldDataOffset : nullptr;
    m_pFieldIndices = h.m_nFieldIndicesCount > 0 ? bytes + h.m_nFieldIndicesOffset : nullptr;
    m_pListIndices = h.m_nListIndicesCount > 0 ? bytes + h.m_nListIndicesOffset : nullptr;
    m_nStructRoom = h.m_nStructCount;
    m_nFieldRoom = h.m_nFieldCount;
    m_nLabelRoom = h.m_nLabelCount;
    m_nFieldDataRoom = h.m_nFieldDataCount;
    m_nFieldIndicesRoom = h.m_nFieldIndicesCount;
    m_nListIndicesRoom = h.m_nListIndicesCount;
    // The ids must exist before BuildPositionTables runs, since its tables are keyed by them and
    // it builds nothing without them.
    BuildLabelIds();
    // Whether a struct holds a label twice is found when it is first searched.
    if (h.m_nStructCount > 0) {
        m_pStructLabels.reset(new std::atomic<uint8_t>[h.m_nStructCount]());
    }
    m_nReadyStructs = h.m_nStructCount;
    BuildPositionTables();
    m_bLoaded = 1;
    // From here on FreeOwned leaves the borrowed bytes alone and the next writing call makes a
    // copy first.
    m_bResourceMode = 1;
    return 1;
}

// For bytes that cannot be read in place. The arrays belong to the object: m_bRecordsInPlace is
// still 0 from FreeOwned, so they are deleted with the rest.
void CResGFF::DecodeRecords(const uint8_t* data, const CResGFFHeader& h) {
    if (h.m_nStructCount > 0) {
        m_pStruct = new CResGFFStruct[h.m_nStructCount];
        const uint8_t* p = data + h.m_nStructOffset;
        for (uint32_t i = 0; i < h.m_nStructCount; ++i, p += kRecordSize) {
            m_pStruct[i] = {GffGet32(p), GffGet32(p + 4), GffGet32(p + 8)};
        }
    }
    if (h.m_nFieldCount > 0) {
        m_pField = new CResGFFField[h.m_nFieldCount];
        const uint8_t* p = data + h.m_nFieldOffset;
        for (uint32_t i = 0; i < h.m_nFieldCount; ++i, p += kRecordSize) {
            m_pField[i] = {GffGet32(p), GffGet32(p + 4), GffGet32(p + 8)};
        }
    }
}

CResGFF::CResGFF(uint16_t resourceType, const char* fileType, const CResRef& name) : CResGFF() {
    // Filled in before the demand, because LoadData compares the file's first four bytes with it.
    for (int i = 0; fileType != nullptr && i < 4 && fileType[i] != 0; ++i) {
        m_pExpectedType[i] = fileType[i];
    }
    if (g_pQelResMan == nullptr) {
        return;
    }
    g_pQelResMan->SetResObject(name, resourceType, this);
    if (Demand() != nullptr) {
        // Notes that one Release is owed. ReleaseResource pays it, also when the object turns to
        // writing.
        m_bDemanded = 1;
    } else {
        g_pQelResMan->ReleaseResObject(this);
    }
}

CResGFF::~CResGFF() {
    ReleaseResource();
}

int CResGFF::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    const int loaded = LoadData(static_cast<const uint8_t*>(m_pResource), m_nSize);
    // The bytes are gone through again for a message only after a refusal, so a good load does no
    // such work. A refusal through LoadGFFFromMemory returns 0 without a report.
    if (!loaded) {
        ReportRefusal(static_cast<const uint8_t*>(m_pResource), m_nSize);
    }
    return loaded;
}

namespace {

std::string Printable(const uint8_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += text[i] >= 0x20 && text[i] < 0x7F ? static_cast<char>(text[i]) : '?';
    }
    return out;
}

}  // namespace

void CResGFF::ReportRefusal(const uint8_t* data, uint32_t size) const {
    std::string place;
    std::string reason;
    if (DescribeRefusal(data, size, &place, &reason)) {
        ReportDataFault(__LINE__, __FILE__, place, reason);
    }
}

// What LoadData found wrong, in the order it checks.
int CResGFF::DescribeRefusal(const uint8_t* data, uint32_t size, std::string* place, std::string* reason) const {
    // A return of 0 means there is nothing to say, and ReportRefusal then stays silent. A check
    // added to LoadData needs its counterpart here in the same place, or that refusal goes
    // unreported or is blamed on something else.
    if (data == nullptr) {
        return 0;
    }
    if (size < kResGFFHeaderSize) {
        *place = "byte " + std::to_string(size);
        *reason = "the file ends inside its " + std::to_string(kResGFFHeaderSize) +
                  "-byte header (it may be cut short), so the game uses none of it";
        return 1;
    }
    const std::string expected = Printable(reinterpret_cast<const uint8_t*>(m_pExpectedType), 4);
    if (std::memcmp(data, m_pExpectedType, 4) != 0) {
        *place = "byte 0";
        *reason = "it is a \"" + Printable(data, 4) + "\" file where the game reads a \"" + expected +
                  "\" file, so the game uses none of it";
        return 1;
    }
    if (std::memcmp(data + 4, VERSION, 4) != 0) {
        *place = "byte 4";
        *reason = "its version is \"" + Printable(data + 4, 4) + "\" where the game reads \"" + VERSION +
                  "\", so the game uses none of it";
        return 1;
    }
    static const struct {
        const char* block;
        uint32_t recordSize;
    } kBlocks[] = {{"struct", kRecordSize}, {"field", kRecordSize}, {"label", kLabelSize},
                   {"field data", 1},       {"field index", 1},     {"list index", 1}};
    // The block names follow the order of the header's pairs. Pair i starts at byte 8 + 8 * i: for
    // the list index block, i = 5, the offset is at byte 48 and the count at byte 52, and the
    // message names byte 48.
    for (int i = 0; i < 6; ++i) {
        const uint32_t offset = GffGet32(data + 8 + 8 * i);
        const uint32_t count = GffGet32(data + 12 + 8 * i);
        if (!BlockFits(offset, count, kBlocks[i].recordSize, size)) {
            *place = "byte " + std::to_string(8 + 8 * i);
            *reason = std::string("its header puts the ") + kBlocks[i].block + " block at byte " +
                      std::to_string(offset) + ", " +
                      std::to_string(static_cast<uint64_t>(count) * kBlocks[i].recordSize) +
                      " bytes long, past the end of the file at byte " + std::to_string(size) +
                      " (it may be cut short), so the game uses none of it";
            return 1;
        }
    }
    return 0;
}

int CResGFF::OnResourceFreed() {
    // The loaded bytes are going away, so pointers into them are dropped. In writing mode the
    // object has its own copy, which stays; only m_bLoaded falls.
    if (m_bResourceMode) {
        FreeOwned();
        m_bResourceMode = 0;
    }
    m_bLoaded = 0;
    return 1;
}

// In resource mode gives up the loaded bytes and the demand on them; in
// writing mode frees the owned copy. Either way the object ends empty.
void CResGFF::ReleaseResource() {
    // Bytes handed in through LoadGFFFromMemory carry no demand and skip this part. The flag is
    // cleared first, so the demand is given back once.
    if (m_bResourceMode && m_bDemanded) {
        m_bDemanded = 0;
        Release();
        if (g_pQelResMan != nullptr) {
            g_pQelResMan->ReleaseResObject(this);
        }
    }
    // Does no harm if the contents were already freed on the way here: Forget left null pointers,
    // and deleting those does nothing.
    FreeOwned();
    m_bResourceMode = 0;
}

// The top-level struct is index 0 by convention, and CreateGFFFile makes it first. This succeeds
// without a file too; GetStruct is what then refuses the index.
int CResGFF::GetTopLevelStruct(CResStruct* out) const {
    if (out == nullptr) {
        return 0;
    }
    out->m_nStructIndex = 0;
    return 1;
}

// Struct handles are plain indices, checked on each use, so they survive a move of the struct
// array. The pointer returned does not: it is good until the next load, release or growth.
const CResGFFStruct* CResGFF::GetStruct(const CResStruct* s) const {
    if (s == nullptr || m_pHeader == nullptr || m_pStruct == nullptr ||
        s->m_nStructIndex >= m_pHeader->m_nStructCount) {
        return nullptr;
    }
    return &m_pStruct[s->m_nStructIndex];
}

// Meant for use after PrepareWrite, when m_pStruct is the owned copy. In resource mode the record
// may lie in the borrowed bytes, which must not be written.
CResGFFStruct* CResGFF::MutableStruct(const CResStruct* s) {
    return const_cast<CResGFFStruct*>(GetStruct(s));
}

// A struct of two or more fields keeps its run in the field-index block.
int CResGFF::RunInBlock(const CResGFFStruct* st) const {
    if (st->m_nFieldCount < 2) {
        return 1;
    }
    // The data word is a byte offset, not a field number: three fields at offset 8 need the block
    // to hold 20 bytes. The sum is made in 64 bits so that a large offset from the file cannot
    // wrap to a small end.
    uint64_t end = static_cast<uint64_t>(st->m_nDataOrDataOffset) + 4ull * st->m_nFieldCount;
    return m_pFieldIndices != nullptr && end <= m_pHeader->m_nFieldIndicesCount;
}

uint32_t CResGFF::FieldIndexAt(const CResGFFStruct* st, uint32_t index) const {
    // The meaning of the data word depends on the count: with one field it is the field index
    // itself, with more it is the offset of the run. No bounds are tested here; callers check the
    // position and RunInBlock first.
    if (st->m_nFieldCount == 1) {
        return st->m_nDataOrDataOffset;
    }
    return GffGet32(m_pFieldIndices + st->m_nDataOrDataOffset + 4ull * index);
}

// The index is a position within the struct, not in the field block. The field number read from
// the run is file data, so it is checked again before use.
const CResGFFField* CResGFF::GetField(const CResStruct* s, uint32_t index) const {
    const CResGFFStruct* st = GetStruct(s);
    if (st == nullptr || index >= st->m_nFieldCount || m_pField == nullptr || !RunInBlock(st)) {
        return nullptr;
    }
    uint32_t fieldIndex = FieldIndexAt(st, index);
    return fieldIndex < m_pHeader->m_nFieldCount ? &m_pField[fieldIndex] : nullptr;
}

inline uint32_t CResGFF::FindPosition(const CResGFFStruct* st, uint32_t id) const {
    // With no label twice in a struct the one match is the first, wherever
    // the search starts.
    uint32_t count = st->m_nFieldCount;
    // Tables exist only for a loaded file. Turning to writing drops them, since added fields would
    // make them stale, and wide structs are then searched like the others.
    if (count > kWideStruct && !m_mPositionTable.empty()) {
        const uint32_t position = FindWidePosition(st, id);
        if (position != kNone - 1) {
            return position;
        }
    }
    // One hint serves the whole object, across structs and threads. It only chooses where to
    // begin, so a stale value costs time and does not change the answer. With 5 fields and a hint
    // of 3 the order is 3, 4, 0, 1, 2.
    uint32_t start = SearchFromFirst(st) ? 0 : m_nSearchHint.load(std::memory_order_relaxed);
    if (start >= count) {
        start = 0;
    }
    for (uint32_t i = start; i < count; ++i) {
        if (FieldLabelId(st, i) == id) {
            // Points past the match, so a reader asking for fields in stored order finds the next
            // one at the first try.
            m_nSearchHint.store(i + 1, std::memory_order_relaxed);
            return i;
        }
    }
    for (uint32_t i = 0; i < start; ++i) {
        if (FieldLabelId(st, i) == id) {
            m_nSearchHint.store(i + 1, std::memory_order_relaxed);
            return i;
        }
    }
    return kNone;
}

// The index of the field at position of a struct whose run was checked when
// it carries the label, else kNone.
inline uint32_t CResGFF::FieldWithLabelAt(const CResGFFStruct* st, uint32_t position,
                                          const GffLabelKey& key) const {
    const uint32_t fieldIndex = FieldIndexAt(st, position);
    if (fieldIndex >= m_pHeader->m_nFieldCount) {
        return kNone;
    }
    const uint32_t labelIndex = m_pField[fieldIndex].m_nLabelIndex;
    // The label index is tested first because the stored bytes are read straight from the block.
    // The whole 16 bytes are compared through the two-word key, with no need of an id.
    if (labelIndex >= m_aLabelId.size() ||
        !(GffStoredLabelKey(m_pLabel + static_cast<uint64_t>(labelIndex) * kLabelSize) == key)) {
        return kNone;
    }
    return fieldIndex;
}

// FindPosition's answer found on the label's bytes, without hashing them,
// for a reader that asks in stored order, or asks again for the field it
// found last or for the struct's last field (a writer adding element after
// element to the list it just added): the field where the search starts, the
// one before it, the struct's last field, or else its first. All but the
// first only when the struct holds no label twice (then any match is the
// only one). kNone when none carries the label; else *fieldIndex receives
// the field's index.
inline uint32_t CResGFF::FindHintedPosition(const CResGFFStruct* st, const GffLabelKey& key,
                                            uint32_t* fieldIndex) const {
    const uint32_t count = st->m_nFieldCount;
    // Wide structs with a table go to FindPosition, which looks them up there. An empty struct has
    // no last field, and count - 1 below would wrap.
    if (count == 0 || (count > kWideStruct && !m_mPositionTable.empty())) {
        return kNone;
    }
    const uint32_t hint = SearchFromFirst(st) ? 0 : m_nSearchHint.load(std::memory_order_relaxed);
    // The hint may lie one past the struct's last field: then the one before
    // it is that last field.
    const uint32_t tries[4] = {hint < count ? hint : kNone, hint != 0 && hint <= count ? hint - 1 : kNone,
                                hint != 0 && hint != count ? count - 1 : kNone, hint != 0 ? 0 : kNone};
    // With 5 fields, a hint of 3 tries 3, 2, 4, 0; a hint of 5 tries 4, 0; a hint of 0 tries 0
    // alone. The last case also covers structs that may repeat a label, where only position 0 is
    // sure to be the first match.
    for (uint32_t position : tries) {
        if (position == kNone) {
            continue;
        }
        *fieldIndex = FieldWithLabelAt(st, position, key);
        if (*fieldIndex != kNone) {
            m_nSearchHint.store(position + 1, std::memory_order_relaxed);
            return position;
        }
    }
    return kNone;
}

inline uint32_t CResGFF::FieldWithLabelAt(const CResGFFStruct* st, uint32_t position, uint32_t id) const {
    return FieldLabelId(st, position) == id ? FieldIndexAt(st, position) : kNone;
}

// FindHintedPosition for a label id: the same fields tried in the same order.
inline uint32_t CResGFF::FindHintedPosition(const CResGFFStruct* st, uint32_t id, uint32_t* fieldIndex) const {
    const uint32_t count = st->m_nFieldCount;
    if (count == 0 || (count > kWideStruct && !m_mPositionTable.empty())) {
        return kNone;
    }
    const uint32_t hint = SearchFromFirst(st) ? 0 : m_nSearchHint.load(std::memory_order_relaxed);
    const uint32_t tries[4] = {hint < count ? hint : kNone, hint != 0 && hint <= count ? hint - 1 : kNone,
                                hint != 0 && hint != count ? count - 1 : kNone, hint != 0 ? 0 : kNone};
    for (uint32_t position : tries) {
        if (position == kNone) {
            continue;
        }
        *fieldIndex = FieldWithLabelAt(st, position, id);
        if (*fieldIndex != kNone) {
            m_nSearchHint.store(position + 1, std::memory_order_relaxed);
            return position;
        }
    }
    return kNone;
}

CResGFFLabel CResGFF::GetLabel(const char* label) const {
    CResGFFLabel handle;
    if (label == nullptr) {
        return handle;
    }
    // The handle keeps the label's bytes beside the id, so it still works after the ids are
    // rebuilt or with another file; the id is a shortcut valid under one serial.
    const GffLabelKey key = GffMakeLabelKey(label);
    handle.lo = key.lo;
    handle.hi = key.hi;
    if (m_pLabel != nullptr) {
        handle.id = FindLabelId(key);
        handle.serial = m_nLabelSerial;
    }
    return handle;
}

inline const CResGFFField* CResGFF::FirstFieldWithIdAt(const CResGFFStruct* st, uint32_t position,
                                                       uint32_t id) const {
    const uint32_t fieldIndex = FieldIndexAt(st, position);
    if (fieldIndex >= m_pHeader->m_nFieldCount) {
        return nullptr;
    }
    if (LabelIdOf(m_pField[fieldIndex].m_nLabelIndex) != id) {
        return nullptr;
    }
    // Position 0 is the first match in either case; a later one counts only if the struct holds no
    // label twice. That question comes last, so the check it may set off runs only for a field
    // that already matches.
    return position == 0 || !SearchFromFirst(st) ? &m_pField[fieldIndex] : nullptr;
}

// The handle's id when it was made under the file's ids, else the id of its
// bytes.
const CResGFFField* CResGFF::FindFieldByHandle(const CResGFFStruct* st, const CResGFFLabel& label) const {
    uint32_t id = label.id;
    // An id of kNone under the current serial is looked up again as well: AddLabel may have
    // entered the label since the handle was made, and that does not change the serial.
    if (label.serial != m_nLabelSerial || label.serial == 0 || id >= m_aLabelId.size()) {
        id = FindLabelId(GffLabelKey{label.lo, label.hi});
    }
    if (id == kNone) {
        return nullptr;
    }
    // A reader of many structs of one kind asks in stored order: the field
    // where the search starts is tried first, on ids alone.
    const uint32_t count = st->m_nFieldCount;
    const uint32_t hint = m_nSearchHint.load(std::memory_order_relaxed);
    // Wide structs with a table skip this step and the hinted one below, and are answered by the
    // table in FindPosition.
    if (hint < count && (count <= kWideStruct || m_mPositionTable.empty())) {
        if (const CResGFFField* field = FirstFieldWithIdAt(st, hint, id)) {
            m_nSearchHint.store(hint + 1, std::memory_order_relaxed);
            return field;
        }
    }
    uint32_t fieldIndex = kNone;
    if (FindHintedPosition(st, id, &fieldIndex) == kNone) {
        const uint32_t position = FindPosition(st, id);
        if (position == kNone) {
            return nullptr;
        }
        fieldIndex = FieldIndexAt(st, position);
    }
    return fieldIndex < m_pHeader->m_nFieldCount ? &m_pField[fieldIndex] : nullptr;
}

// Returns the field's position in the struct, the number GetField takes, not its index in the
// field block.
uint32_t CResGFF::GetFieldByLabel(const CResStruct* s, const char* label) const {
    const CResGFFStruct* st = GetStruct(s);
    if (st == nullptr || label == nullptr || m_pLabel == nullptr || m_pField == nullptr || !RunInBlock(st)) {
        return kNone;
    }
    const GffLabelKey key = GffMakeLabelKey(label);
    uint32_t fieldIndex = kNone;
    uint32_t position = FindHintedPosition(st, key, &fieldIndex);
    if (position != kNone) {
        return position;
    }
    uint32_t id = FindLabelId(key);
    // A label with no id is not in the file at all, so the struct's fields need not be looked
    // through.
    return id != kNone ? FindPosition(st, id) : kNone;
}

// A missing struct gives kNone, not 0, so a caller must test for it before looping up to the
// result.
uint32_t CResGFF::GetFieldCount(const CResStruct* s) const {
    const CResGFFStruct* st = GetStruct(s);
    return st != nullptr ? st->m_nFieldCount : kNone;
}

uint32_t CResGFF::GetElementType(const CResStruct* s) const {
    const CResGFFStruct* st = GetStruct(s);
    // kNone here can also be a real stored type: CreateGFFFile gives its top-level struct exactly
    // that value.
    return st != nullptr ? st->m_nType : kNone;
}

// A label, when given, takes precedence and the index passed in is ignored.
uint32_t CResGFF::GetFieldType(const CResStruct* s, const char* label, uint32_t index) const {
    if (label != nullptr) {
        index = GetFieldByLabel(s, label);
        if (index == kNone) {
            return kNone;
        }
    }
    const CResGFFField* field = GetField(s, index);
    return field != nullptr ? field->m_nType : kNone;
}

uint32_t CResGFF::GetFieldIndex(const CResGFFField* field) const {
    if (field == nullptr || m_pField == nullptr || m_pHeader == nullptr) {
        return kNone;
    }
    // Compared as addresses: a record of another array gives no index.
    const uintptr_t at = reinterpret_cast<uintptr_t>(field);
    const uintptr_t first = reinterpret_cast<uintptr_t>(m_pField);
    // With 12-byte records, an address 36 bytes past the first is index 3, while one 30 bytes past
    // it is no record's start and is refused.
    if (at < first || (at - first) % sizeof(CResGFFField) != 0) {
        return kNone;
    }
    const uintptr_t index = (at - first) / sizeof(CResGFFField);
    return index < m_pHeader->m_nFieldCount ? static_cast<uint32_t>(index) : kNone;
}

int CResGFF::GetFieldLabel(const CResGFFField* field, char out[17]) const {
    out[0] = 0;
    if (field == nullptr || m_pLabel == nullptr || m_pHeader == nullptr ||
        field->m_nLabelIndex >= m_pHeader->m_nLabelCount) {
        return 0;
    }
    // The buffer takes 17 bytes: a label using its full 16 has no zero of its own, so one is added
    // after the copy.
    std::memcpy(out, m_pLabel + static_cast<uint64_t>(field->m_nLabelIndex) * kLabelSize, kLabelSize);
    out[kLabelSize] = 0;
    return 1;
}

int CResGFF::GetFileTypeAndVersion(char type[5], char version[5]) const {
    type[0] = version[0] = 0;
    if (m_pHeader == nullptr) {
        return 0;
    }
    std::memcpy(type, m_pHeader->m_pFileType, 4);
    std::memcpy(version, m_pHeader->m_pFileVersion, 4);
    type[4] = version[4] = 0;
    return 1;
}

// Reads the data word as a byte offset into the field data, which is true only for field types
// that keep their value there, so the caller must know the type. On success at least one byte
// remains; a length stored inside the data is not checked here and must be held against remaining.
// On failure remaining is not set.
const uint8_t* CResGFF::GetDataField(const CResGFFField* field, uint32_t& remaining) const {
    if (field == nullptr || m_pHeader == nullptr || m_pFieldData == nullptr ||
        field->m_nDataOrDataOffset >= m_pHeader->m_nFieldDataCount) {
        return nullptr;
    }
    remaining = m_pHeader->m_nFieldDataCount - field->m_nDataOrDataOffset;
    return m_pFieldData + field->m_nDataOrDataOffset;
}

// As GetDataField, but for the list block: the result points at the list's count word, which may
// still be cut short, so callers ask for 4 bytes remaining.
const uint8_t* CResGFF::GetDataLayoutList(const CResGFFField* field, uint32_t& remaining) const {
    if (field == nullptr || m_pHeader == nullptr || m_pListIndices == nullptr ||
        field->m_nDataOrDataOffset >= m_pHeader->m_nListIndicesCount) {
        return nullptr;
    }
    remaining = m_pHeader->m_nListIndicesCount - field->m_nDataOrDataOffset;
    return m_pListIndices + field->m_nDataOrDataOffset;
}

const CResGFFField* CResGFF::FindField(const CResStruct* s, LabelArg labelArg, uint32_t type) const {
    const CResGFFStruct* st = GetStruct(s);
    const char* label = labelArg.text;
    if (st == nullptr || (label == nullptr && labelArg.handle == nullptr) || m_pLabel == nullptr ||
        m_pField == nullptr || !RunInBlock(st)) {
        return nullptr;
    }
    if (labelArg.handle != nullptr) {
        const CResGFFField* field = FindFieldByHandle(st, *labelArg.handle);
        // The first field with the label decides: if its type differs the answer is nullptr, and a
        // later field of the same label is not tried.
        return field != nullptr && field->m_nType == type ? field : nullptr;
    }
    const GffLabelKey key = GffMakeLabelKey(label);
    uint32_t fieldIndex = kNone;
    if (FindHintedPosition(st, key, &fieldIndex) == kNone) {
        uint32_t id = FindLabelId(key);
        uint32_t position = id != kNone ? FindPosition(st, id) : kNone;
        if (position == kNone) {
            return nullptr;
        }
        fieldIndex = FieldIndexAt(st, position);
    }
    if (fieldIndex >= m_pHeader->m_nFieldCount || m_pField[fieldIndex].m_nType != type) {
        return nullptr;
    }
    return &m_pField[fieldIndex];
}

int CResGFF::GetStructFromStruct(CResStruct* out, const CResStruct* parent, const char* label) const {
    const CResGFFField* field = out != nullptr ? FindField(parent, label, CRESGFF_FIELD_STRUCT) : nullptr;
    if (field == nullptr) {
        return 0;
    }
    // A struct field holds the child's index in its data word. It is passed on as stored;
    // GetStruct refuses it later if it lies past the struct block.
    out->m_nStructIndex = field->m_nDataOrDataOffset;
    return 1;
}

int CResGFF::GetList(CResList* out, const CResStruct* parent, const char* label) const {
    const CResGFFField* field = out != nullptr ? FindField(parent, label, CRESGFF_FIELD_LIST) : nullptr;
    uint32_t remaining = 0;
    if (field == nullptr || GetDataLayoutList(field, remaining) == nullptr || remaining < 4) {
        return 0;
    }
    // The handle remembers the owner, the label and the position rather than an address, so it
    // stays usable when writing moves the blocks.
    out->m_nStructIndex = parent->m_nStructIndex;
    GffMakeLabel(label, out->m_pLabel);
    out->m_nPosition = PositionOfField(GetStruct(parent), field);
    return 1;
}

// Where field sits in the run of st, looked for at the position a search
// for its label names; kNone when it is not there.
uint32_t CResGFF::PositionOfField(const CResGFFStruct* st, const CResGFFField* field) const {
    if (st == nullptr || field == nullptr || m_pField == nullptr || !RunInBlock(st)) {
        return kNone;
    }
    // The subtraction needs a record of m_pField, such as FindField returns.
    const uint32_t fieldIndex = static_cast<uint32_t>(field - m_pField);
    CResStruct owner{static_cast<uint32_t>(st - m_pStruct)};
    char label[kLabelSize + 1] = {};
    if (field->m_nLabelIndex < m_aLabelId.size()) {
        std::memcpy(label, m_pLabel + static_cast<uint64_t>(field->m_nLabelIndex) * kLabelSize, kLabelSize);
    }
    const uint32_t position = GetFieldByLabel(&owner, label);
    // A struct with repeated labels may yield another field of the same label, so the index found
    // is compared. kNone sends later uses of the list handle through the search by label.
    return position < st->m_nFieldCount && FieldIndexAt(st, position) == fieldIndex ? position : kNone;
}

// The list's field at the position its handle remembers, when that field
// carries the handle's label (its bytes up to the first zero, as a search
// compares them), is a list and is the first with the label whenever the
// owner may hold a label twice; else nullptr.
const CResGFFField* CResGFF::ListFieldAtPosition(const CResList* list) const {
    CResStruct owner{list->m_nStructIndex};
    const CResGFFStruct* st = GetStruct(&owner);
    const uint32_t position = list->m_nPosition;
    // Past position 0, a struct that may hold a label twice is left to the search by label, as
    // this field need not be the first one.
    if (st == nullptr || position >= st->m_nFieldCount || m_pField == nullptr || m_pLabel == nullptr ||
        !RunInBlock(st) || (position != 0 && SearchFromFirst(st))) {
        return nullptr;
    }
    const uint32_t fieldIndex = FieldIndexAt(st, position);
    if (fieldIndex >= m_pHeader->m_nFieldCount) {
        return nullptr;
    }
    const CResGFFField* field = &m_pField[fieldIndex];
    if (field->m_nType != CRESGFF_FIELD_LIST || field->m_nLabelIndex >= m_aLabelId.size()) {
        return nullptr;
    }
    const GffLabelKey bytes = GffStoredLabelKey(reinterpret_cast<const uint8_t*>(list->m_pLabel));
    bool ended = false;
    GffLabelKey key{GffWordBeforeZero(bytes.lo, ended), 0};
    // A zero among the first eight bytes ends the label, and hi stays 0 whatever the handle's
    // second half holds.
    if (!ended) {
        key.hi = GffWordBeforeZero(bytes.hi, ended);
    }
    const uint8_t* stored = m_pLabel + static_cast<uint64_t>(field->m_nLabelIndex) * kLabelSize;
    return GffStoredLabelKey(stored) == key ? field : nullptr;
}

// The list's field in its owner and its entry, which has at least 4 bytes.
const CResGFFField* CResGFF::FindListField(const CResList* list, uint32_t& remaining,
                                           const uint8_t*& entry) const {
    if (list == nullptr) {
        return nullptr;
    }
    // The remembered position is a shortcut checked against the current fields. If it no longer
    // fits, the label is searched again, with a closing zero added since the handle's 16 bytes may
    // lack one.
    const CResGFFField* field = ListFieldAtPosition(list);
    if (field == nullptr) {
        char label[kLabelSize + 1] = {};
        std::memcpy(label, list->m_pLabel, kLabelSize);
        CResStruct owner{list->m_nStructIndex};
        field = FindField(&owner, label, CRESGFF_FIELD_LIST);
    }
    entry = GetDataLayoutList(field, remaining);
    return (entry != nullptr && remaining >= 4) ? field : nullptr;
}

uint32_t CResGFF::GetListCount(const CResList* list) const {
    uint32_t remaining = 0;
    const uint8_t* entry = nullptr;
    if (FindListField(list, remaining, entry) == nullptr) {
        return 0;
    }
    // A count from the file is never more than the entries its block holds,
    // so a reader looping up to it ends.
    uint32_t fits = remaining >= 4 ? (remaining - 4) / 4 : 0;
    uint32_t count = GffGet32(entry);
    // An entry is a count word and then one word for each struct. With 20 bytes left in the block,
    // 4 words fit, so a stored count of 1000 is returned as 4.
    return count < fits ? count : fits;
}

int CResGFF::GetListElement(CResStruct* out, const CResList* list, uint32_t index) const {
    uint32_t remaining = 0;
    const uint8_t* entry = nullptr;
    // Element index needs the count word and index + 1 words after it: element 2 needs (2 + 2) * 4
    // = 16 bytes. The index is widened first so that a huge one cannot wrap past the test.
    if (out == nullptr || FindListField(list, remaining, entry) == nullptr ||
        (static_cast<uint64_t>(index) + 2) * 4 > remaining || index >= GffGet32(entry)) {
        return 0;
    }
    uint32_t structIndex = GffGet32(entry + 4 + 4ull * index);
    // The struct number comes from the file; one outside the struct block is refused here, and out
    // is left as it was.
    if (structIndex >= m_pHeader->m_nStructCount) {
        return 0;
    }
    out->m_nStructIndex = structIndex;
    return 1;
}

// Called first by the adding methods. On a loaded file it replaces the blocks, so record pointers
// obtained earlier are dead afterwards, while struct indices still hold. In writing mode it does
// nothing.
void CResGFF::PrepareWrite() {
    if (m_bResourceMode) {
        InitializeForWriting();
    }
}

int CResGFF::InitializeForWriting() {
    CResGFFHeader* h = new CResGFFHeader{};
    const CResGFFHeader* old = m_pHeader;
    if (old != nullptr) {
        std::memcpy(h->m_pFileType, old->m_pFileType, 4);
        std::memcpy(h->m_pFileVersion, old->m_pFileVersion, 4);
        h->m_nStructCount = old->m_nStructCount;
        h->m_nFieldCount = old->m_nFieldCount;
        h->m_nLabelCount = old->m_nLabelCount;
        h->m_nFieldDataCount = old->m_nFieldDataCount;
        h->m_nFieldIndicesCount = old->m_nFieldIndicesCount;
        h->m_nListIndicesCount = old->m_nListIndicesCount;
    }
    uint32_t structRoom = h->m_nStructCount + m_nStructStep;
    uint32_t fieldRoom = h->m_nFieldCount + m_nFieldStep;
    uint32_t labelRoom = h->m_nLabelCount + m_nLabelStep;
    uint32_t dataRoom = h->m_nFieldDataCount + m_nFieldDataStep;
    uint32_t indicesRoom = h->m_nFieldIndicesCount + m_nFieldIndicesStep;
    uint32_t listRoom = h->m_nListIndicesCount + m_nListIndicesStep;
    // Copies are made while the old blocks are still there, and kept in locals until the old ones
    // are freed, because freeing goes through Forget, which clears the members.
    CResGFFStruct* structs = CopyOf(m_pStruct, h->m_nStructCount, structRoom);
    CResGFFField* fields = CopyOf(m_pField, h->m_nFieldCount, fieldRoom);
    uint8_t* labels = CopyOf(m_pLabel, h->m_nLabelCount * kLabelSize, labelRoom * kLabelSize);
    uint8_t* data = CopyOf(m_pFieldData, h->m_nFieldDataCount, dataRoom);
    uint8_t* indices = CopyOf(m_pFieldIndices, h->m_nFieldIndicesCount, indicesRoom);
    uint8_t* lists = CopyOf(m_pListIndices, h->m_nListIndicesCount, listRoom);
    uint32_t fieldWaste = m_nFieldIndicesWaste;
    uint32_t listWaste = m_nListIndicesWaste;
    // Only a loaded file has per-struct states, some perhaps still unchecked. They are settled
    // into one flag now, as the release below drops both the states and the records they describe.
    if (m_pStructLabels != nullptr) {
        CheckRepeatedLabels();
    }
    int repeated = m_bRepeatedLabels;
    // Gives back the demand along with the borrowed bytes; nothing below reads them any more.
    // Already owned blocks are simply freed.
    if (m_bResourceMode) {
        ReleaseResource();
    } else {
        FreeOwned();
    }
    m_pHeader = h;
    m_pStruct = structs;
    m_nStructRoom = structRoom;
    m_pField = fields;
    m_nFieldRoom = fieldRoom;
    m_pLabel = labels;
    m_nLabelRoom = labelRoom;
    m_pFieldData = data;
    m_nFieldDataRoom = dataRoom;
    m_pFieldIndices = indices;
    m_nFieldIndicesRoom = indicesRoom;
    m_nFieldIndicesWaste = fieldWaste;
    m_pListIndices = lists;
    m_nListIndicesRoom = listRoom;
    m_nListIndicesWaste = listWaste;
    // Needs the new header and label block in place. The ids get a new serial, so existing label
    // handles go by their bytes from here on.
    BuildLabelIds();
    // Restored after the release, which reset the flag.
    m_bRepeatedLabels = repeated;
    TrackFields();
    return 1;
}

// Marks the label id of every field the file holds, so that a field added
// under a label no field uses yet skips the look through its struct's
// fields, also after a load.
void CResGFF::TrackFields() {
    const uint32_t count = m_pHeader->m_nFieldCount;
    // Sized for the label room, so labels added within that room need no resize. The marks are
    // kept by id, which makes two copies of one label share a mark.
    m_aLabelIdUsed.assign(std::max<size_t>(m_aLabelId.size(), m_nLabelRoom), 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t labelIndex = m_pField[i].m_nLabelIndex;
        if (labelIndex < m_aLabelId.size()) {
            m_aLabelIdUsed[m_aLabelId[labelIndex]] = 1;
        }
    }
    // AddField takes the marks as covering the whole file while this equals the field count.
    m_nTrackedFields = count;
}

int CResGFF::CreateGFFFile(CResStruct* out, const char* fileType, const char* /*version*/) {
    // The first four characters of the type are stored and a shorter one is refused. The version
    // argument is ignored: VERSION is what LoadData will accept.
    if (out == nullptr || fileType == nullptr || std::strlen(fileType) < 4) {
        return 0;
    }
    // A new file starts empty, also on an object that already held one.
    ReleaseResource();
    InitializeForWriting();
    std::memcpy(m_pHeader->m_pFileType, fileType, 4);
    std::memcpy(m_pHeader->m_pFileVersion, VERSION, 4);
    // The blocks are empty, so this struct gets index 0, the one GetTopLevelStruct names.
    out->m_nStructIndex = AddStruct(kNone);
    return 1;
}

uint32_t CResGFF::AddStruct(uint32_t structType) {
    PrepareWrite();
    if (m_pHeader == nullptr || m_pStruct == nullptr) {
        return kNone;
    }
    uint32_t index = m_pHeader->m_nStructCount;
    if (index >= m_nStructRoom) {
        GrowArray(m_pStruct, index, m_nStructRoom, m_nStructStep);
    }
    // The data word has no meaning while the count is 0; AddField fills it with the first field.
    // Growth above may have moved the array, so struct pointers from before the call are dead.
    m_pStruct[index] = {structType, kNone, 0};
    m_pHeader->m_nStructCount = index + 1;
    return index;
}

uint32_t CResGFF::AddLabel(const char* label) {
    PrepareWrite();
    if (m_pHeader == nullptr || m_pLabel == nullptr || label == nullptr) {
        return kNone;
    }
    const GffLabelKey key = GffMakeLabelKey(label);
    uint32_t known = FindLabelId(key);
    if (known != kNone) {
        // The last label of these bytes, as a file may hold one twice.
        return m_aLabelLast[known];
    }
    uint32_t index = m_pHeader->m_nLabelCount;
    if (index >= m_nLabelRoom) {
        uint32_t newRoom = GrownRoom(index, m_nLabelStep);
        uint8_t* fresh = CopyOf(m_pLabel, index * kLabelSize, newRoom * kLabelSize);
        delete[] m_pLabel;
        m_pLabel = fresh;
        m_nLabelRoom = newRoom;
    }
    // The bytes go in before the id is entered, as EnterLabelId may rebuild its table from the
    // stored labels, this one included.
    GffMakeLabel(label, reinterpret_cast<char*>(m_pLabel + static_cast<uint64_t>(index) * kLabelSize));
    m_pHeader->m_nLabelCount = index + 1;
    // The stored bytes give the same key: the label cut or padded to 16.
    EnterLabelId(index, key, kNone);
    return index;
}

CResGFFField* CResGFF::AddField(const CResStruct* s, const char* label, uint32_t fieldType) {
    // Comes before the struct is looked up: the copy to owned arrays would free the record that st
    // points at. AddLabel, further down, can move only the label block by then.
    PrepareWrite();
    CResGFFStruct* st = MutableStruct(s);
    if (label == nullptr || st == nullptr || m_pField == nullptr) {
        return nullptr;
    }
    uint32_t labelIndex = AddLabel(label);
    uint32_t n = st->m_nFieldCount;
    uint32_t newIndex = m_pHeader->m_nFieldCount;
    // The limit keeps the new run's length, 4 * n + 4, within 32 bits: the largest n let through,
    // 0x3FFFFFFE, gives 0xFFFFFFFC.
    if (labelIndex == kNone || n >= 0x3FFFFFFFu) {
        return nullptr;
    }
    const uint32_t labelId = m_aLabelId[labelIndex];
    const bool tracked = m_nTrackedFields == newIndex;
    bool look = true;
    // A label that no field of the file uses cannot already be in this struct, so its fields need
    // not be read. Building a struct of n different new labels thus avoids n growing scans.
    if (tracked) {
        if (m_aLabelIdUsed.size() <= labelId) {
            // Grown with the label block, not by one label at a time.
            m_aLabelIdUsed.resize(std::max<size_t>({m_aLabelId.size(), labelId + 1u, m_nLabelRoom}), 0);
        }
        look = m_aLabelIdUsed[labelId] != 0;
        m_aLabelIdUsed[labelId] = 1;
    }
    // Once set, the flag stays set for the whole file, and searches in it then start from the
    // first field. When it is already set there is nothing left to learn, so the loop does not
    // run.
    for (uint32_t i = 0; look && !m_bRepeatedLabels && i < n && RunInBlock(st); ++i) {
        m_bRepeatedLabels = FieldLabelId(st, i) == labelId;
    }
    if (n == 1) {
        // The second field turns the inline field index into a run: a fresh 8 bytes at the end of
        // the block take the old index and the new one. The old length of 0 means nothing is
        // copied.
        uint8_t* run = AddDataLayoutField(kNone, 0, 8);
        if (run == nullptr) {
            return nullptr;
        }
        GffPut32(run, st->m_nDataOrDataOffset);
        GffPut32(run + 4, newIndex);
        st->m_nDataOrDataOffset = static_cast<uint32_t>(run - m_pFieldIndices);
    } else if (n >= 2) {
        // A run that ends the block grows where it is; another moves to the end. Three fields at
        // offset 0 with 40 bytes used: the 12 bytes are copied to 40, the new index goes in at 52,
        // 56 bytes are used and 12 more count as waste.
        uint8_t* run = AddDataLayoutField(st->m_nDataOrDataOffset, 4 * n, 4 * n + 4);
        if (run == nullptr) {
            return nullptr;
        }
        GffPut32(run + 4 * n, newIndex);
        // The offset is taken from the block pointer as it is after the call, since the block may
        // have moved.
        st->m_nDataOrDataOffset = static_cast<uint32_t>(run - m_pFieldIndices);
    } else {
        st->m_nDataOrDataOffset = newIndex;
    }
    st->m_nFieldCount = n + 1;
    if (newIndex >= m_nFieldRoom) {
        GrowArray(m_pField, newIndex, m_nFieldRoom, m_nFieldStep);
    }
    // The data word is kNone until the caller stores the value or offset through the returned
    // pointer. That pointer holds only until the field array is next grown or freed.
    m_pField[newIndex] = {fieldType, labelIndex, kNone};
    m_pHeader->m_nFieldCount = newIndex + 1;
    if (tracked) {
        m_nTrackedFields = newIndex + 1;
    }
    return &m_pField[newIndex];
}

// Room for newLength bytes continuing the oldLength bytes at oldOffset; see
// AddDataField. Old data that does not lie within the block is refused.
uint8_t* CResGFF::ReserveBlock(uint8_t*& block, uint32_t& used, uint32_t& room, uint32_t step,
                               uint32_t* waste, uint32_t oldOffset, uint32_t oldLength, uint32_t newLength) {
    if (block == nullptr) {
        return nullptr;
    }
    uint64_t oldEnd = static_cast<uint64_t>(oldOffset) + oldLength;
    // Data that ends exactly where the used bytes end can be extended without a copy. Filling one
    // list or run to the end before starting another therefore keeps the block compact.
    bool inPlace = oldEnd == used;
    if (!inPlace && oldLength > 0 && oldEnd > used) {
        return nullptr;
    }
    uint64_t start = inPlace ? oldOffset : used;
    uint64_t newUsed = start + newLength;
    // Keeps the used count, and so the offsets handed out, within 32 bits with a step to spare; a
    // request beyond that changes nothing and returns nullptr.
    if (newUsed + step > kNone) {
        return nullptr;
    }
    if (newUsed >= room) {
        uint32_t newRoom = GrownRoom(newUsed, step);
        uint8_t* fresh = CopyOf(block, used, newRoom);
        delete[] block;
        block = fresh;
        room = newRoom;
    }
    // Done after the growth, from the block's new address; the old offset still holds because the
    // used bytes were copied across unchanged. The old bytes stay where they were, unused, and are
    // counted when the block keeps a waste count.
    if (!inPlace && oldLength > 0) {
        std::memmove(block + start, block + oldOffset, oldLength);
        if (waste != nullptr) {
            *waste += oldLength;
        }
    }
    // Bytes beyond the copied old data are uninitialised, and the caller must write them.
    used = static_cast<uint32_t>(newUsed);
    return block + start;
}

// No waste is counted for this block. The returned pointer may be in a new allocation, so an
// offset to store in a field has to be worked out from the block as it is after the call.
uint8_t* CResGFF::AddDataField(uint32_t oldOffset, uint32_t oldLength, uint32_t newLength) {
    PrepareWrite();
    if (m_pHeader == nullptr) {
        return nullptr;
    }
    return ReserveBlock(m_pFieldData, m_pHeader->m_nFieldDataCount, m_nFieldDataRoom, m_nFieldDataStep,
                        nullptr, oldOffset, oldLength, newLength);
}

// Holds the structs' runs of field indices; offsets and lengths are in bytes, four to a field.
uint8_t* CResGFF::AddDataLayoutField(uint32_t oldOffset, uint32_t oldLength, uint32_t newLength) {
    PrepareWrite();
    if (m_pHeader == nullptr) {
        return nullptr;
    }
    return ReserveBlock(m_pFieldIndices, m_pHeader->m_nFieldIndicesCount, m_nFieldIndicesRoom,
                        m_nFieldIndicesStep, &m_nFieldIndicesWaste, oldOffset, oldLength, newLength);
}

// Serves the list entries, a count word followed by struct indices, so a list of n elements takes
// 4 * n + 4 bytes. An entry that is not last in the block moves when it grows, and its field's
// data word must then be given the new offset.
uint8_t* CResGFF::AddDataLayoutList(uint32_t oldOffset, uint32_t oldLength, uint32_t newLength) {
    PrepareWrite();
    if (m_pHeader == nullptr) {
        return nullptr;
    }
    return ReserveBlock(m_pListIndices, m_pHeader->m_nListIndicesCount, m_nListIndicesRoom,
                        m_nListIndicesStep, &m_nListIndicesWaste, oldOffset, oldLength, newLength);
}
