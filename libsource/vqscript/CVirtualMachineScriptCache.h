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
// source may still be removed). Holds up to kMaxScripts scripts and
// kMaxBytes of prepared forms; the one used longest ago goes first. Game
// thread only.
//
// A name run before finds its entry without asking the resource manager
// again while no source or table changed (the key tables' change count
// stays), so that the name still names the same object.
class CVirtualMachineScriptCache {
public:
    static constexpr size_t kMaxScripts = 1024;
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

    size_t Count() const { return m_lEntries.size(); }
    // Counts the scripts prepared: a run found in the cache adds nothing.
    int Prepared() const { return m_nPrepared; }

private:
    struct Entry {
        CResJCS* m_pRes = nullptr;
        uint32_t m_nSerial = 0;
        uint64_t m_nLastUse = 0;
        size_t m_nBytes = 0;
        std::unique_ptr<CVirtualMachinePrepared> m_pPrepared;
    };

    // Copies text into key when it is 1 to 16 bytes long, without looking
    // at which bytes they are; false otherwise.
    static bool MakeKey(const char* text, Key* key);
    // The same for a string, read a word at a time where its array allows.
    static bool MakeKey(const CQelString& name, Key* key);
    // Whether the key's bytes are a resource name's (as QelIsResourceName
    // has it).
    static bool IsResourceKey(const Key& key);

    // The names run under the current stamp, each with its entry: an open
    // table of kNameSlots slots, emptied at once by a new generation. Only
    // resource names are entered, so a name found here needs no check.
    static constexpr size_t kNameSlots = 2 * kMaxScripts;
    struct NameSlot {
        uint64_t m_nWords[2];
        Entry* m_pEntry;
        uint32_t m_nGeneration;
    };
    Entry* FindName(const Key& key) const;
    // Get for a name not found under the current stamp: through the
    // resource manager, preparing the script when its data is new.
    int Load(const CQelString& name, const Key& key, Key* keyOut, const CVirtualMachinePrepared** out);
    void AddName(const Key& key, Entry* entry);
    void ForgetNames();

    // The entry's data is still the resource's data, or would be after a
    // demand that reads nothing: no reload since, and no dump asked for.
    static bool IsCurrent(const Entry& entry);
    // Removes an entry (the names found under this stamp are forgotten with it).
    void Erase(std::unordered_map<CResJCS*, Entry>::iterator it);
    // Gives back one binding of the resource object, destroying it with the
    // last one.
    void Unbind(CResJCS* res);
    // Destroys a form no frame holds, or keeps it among the dropped ones
    // until its last frame leaves it.
    void Retire(std::unique_ptr<CVirtualMachinePrepared> prepared);
    // Destroys a dropped form its last frame left.
    void FreeDropped(const CVirtualMachinePrepared* prepared);
    void Trim();

    std::unordered_map<CResJCS*, Entry> m_lEntries;
    std::vector<std::unique_ptr<CVirtualMachinePrepared>> m_lDropped;
    std::vector<NameSlot> m_lNameSlots;
    uint32_t m_nGeneration = 1;
    size_t m_nNames = 0;
    uint64_t m_nStamp = 0;
    // The manager the entries' objects belong to.
    CQelResMan* m_pResMan = nullptr;
    uint64_t m_nClock = 0;
    size_t m_nBytes = 0;
    int m_nPrepared = 0;
};
