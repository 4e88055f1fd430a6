#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CVirtualMachinePrepared.h"

class CQelResMan;
class CQelString;
class CResJCS;

// The prepared forms of the scripts a module runs, keyed by the script's
// resource object and the serial of the data it holds: a script found again
// by name is run without reading, copying or decoding its bytes, and a
// script whose data was reloaded (changed on disk, dumped, or freed under
// memory pressure) is prepared again. Each entry keeps its resource object
// bound (a reference, not a demand: the data may still be freed, and a
// source may still be removed). Game thread only.
//
// Holds up to kMaxBytes of prepared forms (their step tables, built as runs
// first ask for them, counted when built) and at most kMaxScripts scripts.
// When a new script needs room, a clock picks the entry to go: the hand
// passes over the entries run since it last passed them, and stops at the
// first one that was not. The new script takes that entry's place only if
// it has been asked for more often lately than the entry (a small table of
// counts keyed by name, halved now and then, keeps how often): scripts that
// take turns in a round larger than the cache then keep most of their
// entries instead of each pushing out the next one due. A script not kept
// runs from a form of its own, held until the next such script.
//
// A name run before finds its entry without asking the resource manager
// again while no source or table changed (the key tables' change count
// stays), so that the name still names the same object.
class CVirtualMachineScriptCache {
public:
    static constexpr size_t kMaxScripts = 65536;
    static constexpr size_t kMaxBytes = size_t{64} << 20;

    CVirtualMachineScriptCache() = default;
    ~CVirtualMachineScriptCache();
    CVirtualMachineScriptCache(const CVirtualMachineScriptCache&) = delete;
    CVirtualMachineScriptCache& operator=(const CVirtualMachineScriptCache&) = delete;

    // A resource name as the cache keys it: its 1 to 16 bytes, zero-padded
    // to 16, compared and hashed as two words.
    struct Key {
        alignas(8) char m_sText[16];
    };

    // The prepared form of the named script: 0, -95 when the script cannot
    // be had (not a resource name, no resource manager, no such resource),
    // -96 when its header is refused. Names from scripts, data and saves are
    // looked up only when they are resource names. key, when given, gets
    // the name's key (its bytes) on success.
    // The form lent stays valid while the cache is not asked again; a frame
    // that runs it holds it (Hold) until it ends (Leave), and an entry
    // dropped meanwhile keeps its form until then.
    int Get(const CQelString& name, Key* key, const CVirtualMachinePrepared** prepared);
    int Get(const CQelString& name, const CVirtualMachinePrepared** prepared);
    static void Hold(const CVirtualMachinePrepared* prepared) { ++prepared->m_nFrames; }
    void Leave(const CVirtualMachinePrepared* prepared) {
        if (--prepared->m_nFrames == 0 && prepared->m_bDropped) {
            FreeDropped(prepared);
        }
    }
    // Lets every entry go.
    void Clear();
    // The bound on the bytes held (kMaxBytes unless set); entries beyond it
    // go as new ones come.
    void SetMaxBytes(size_t bytes) { m_nMaxBytes = bytes; }

    size_t Count() const { return m_lEntries.size(); }
    // Bytes the entries hold, their step tables included.
    size_t Bytes() const { return m_nBytes; }
    // Counts the scripts prepared: a run found in the cache adds nothing.
    int Prepared() const { return m_nPrepared; }

private:
    // The names an entry is known by in the name table (one, or two for a
    // name spelled two ways), recorded under a generation of the table.
    static constexpr int kEntryNames = 2;
    struct Entry {
        CResJCS* m_pRes = nullptr;
        uint32_t m_nSerial = 0;
        // Run since the clock's hand last passed it.
        bool m_bUsed = false;
        uint8_t m_nNames = 0;
        uint32_t m_nNameGeneration = 0;
        // Its place on the clock.
        size_t m_nRing = 0;
        // The hash of the name it was prepared under, for its count.
        uint64_t m_nHash = 0;
        Key m_lNames[kEntryNames] = {};
        std::unique_ptr<CVirtualMachinePrepared> m_pPrepared;
    };
    using EntryMap = std::unordered_map<CResJCS*, Entry>;

    // Copies text into key when it is 1 to 16 bytes long, without looking
    // at which bytes they are; false otherwise.
    static bool MakeKey(const char* text, Key* key);
    // The same for a string, read a word at a time where its array allows.
    static bool MakeKey(const CQelString& name, Key* key);
    // Whether the key's bytes are a resource name's (as QelIsResourceName
    // has it).
    static bool IsResourceKey(const Key& key);
    static uint64_t HashOf(const Key& key);

    // The names run under the current stamp, each with its entry: an open
    // table (linear probing, at most half full; it doubles up to
    // kMaxNameSlots, then starts again empty), emptied at once by a new
    // generation. Only resource names are entered, so a name found here
    // needs no check. An entry erased takes its names out with it.
    static constexpr size_t kFirstNameSlots = 256;
    static constexpr size_t kMaxNameSlots = 2 * kMaxScripts;
    struct NameSlot {
        uint64_t m_nWords[2];
        Entry* m_pEntry;
        uint32_t m_nGeneration;
    };
    Entry* FindName(const Key& key, uint64_t hash) const;
    // Get for a name not found under the current stamp: through the
    // resource manager, preparing the script when its data is new.
    int Load(const CQelString& name, const Key& key, uint64_t hash, Key* keyOut,
             const CVirtualMachinePrepared** out);
    void AddName(const Key& key, uint64_t hash, Entry* entry);
    void PutName(const uint64_t words[2], uint64_t hash, Entry* entry);
    void RemoveName(const Key& key);
    void GrowNames();
    void ForgetNames();

    // How often the name of that hash was asked for lately (0 to 15), and
    // the same counted once more. The counts are halved each time as many
    // names were counted as the table has counts times four.
    int CountOf(uint64_t hash) const;
    int Count(uint64_t hash);
    void AgeCounts();

    // The entry's data is still the resource's data, or would be after a
    // demand that reads nothing: no reload since, and no dump asked for.
    static bool IsCurrent(const Entry& entry);
    // Keeps a new form as an entry when there is room for it, or when the
    // entry the clock gives up is asked for less often; the entry kept, or
    // null.
    Entry* Keep(CResJCS* res, uint32_t serial, std::unique_ptr<CVirtualMachinePrepared> prepared,
                uint64_t hash);
    // The entry on the clock to give up next; the hand stops at it.
    Entry* Victim();
    // Whether the entries and what a new one adds are over the bounds.
    bool OverBounds(size_t adding) const;
    // Removes an entry, its names and its place on the clock.
    void Erase(EntryMap::iterator it);
    // Gives back one binding of the resource object, destroying it with the
    // last one.
    void Unbind(CResJCS* res);
    // Destroys a form no frame holds, or keeps it among the dropped ones
    // until its last frame leaves it.
    void Retire(std::unique_ptr<CVirtualMachinePrepared> prepared);
    // Destroys a dropped form its last frame left.
    void FreeDropped(const CVirtualMachinePrepared* prepared);
    // The bytes an entry takes.
    static size_t EntryBytes(const CVirtualMachinePrepared& prepared);

    EntryMap m_lEntries;
    // The clock: every entry once, in no order that matters, and its hand.
    std::vector<Entry*> m_lRing;
    size_t m_nHand = 0;
    std::vector<std::unique_ptr<CVirtualMachinePrepared>> m_lDropped;
    // The last form prepared and not kept, held for the run it was made for.
    std::unique_ptr<CVirtualMachinePrepared> m_pUnkept;
    std::vector<NameSlot> m_lNameSlots;
    uint32_t m_nGeneration = 1;
    size_t m_nNames = 0;
    uint64_t m_nStamp = 0;
    // The counts of the names asked for: four bits' worth in a byte each.
    std::vector<uint8_t> m_lCounts;
    size_t m_nCounted = 0;
    // The manager the entries' objects belong to.
    CQelResMan* m_pResMan = nullptr;
    size_t m_nBytes = 0;
    size_t m_nMaxBytes = kMaxBytes;
    int m_nPrepared = 0;
};
