#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

class CQelResMan;
class CQelString;
class CResJCS;
class CVirtualMachinePrepared;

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

    // The prepared form of the named script: 0, -95 when the script cannot
    // be had (not a resource name, no resource manager, no such resource),
    // -96 when its header is refused. Names from scripts, data and saves are
    // looked up only when they are resource names.
    int Get(const CQelString& name, std::shared_ptr<const CVirtualMachinePrepared>* prepared);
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
        std::shared_ptr<const CVirtualMachinePrepared> m_pPrepared;
    };

    // A resource name as given (1 to 16 characters), for the names run
    // under the current stamp.
    struct Name {
        char m_sText[17] = {};
        bool operator==(const Name& other) const { return std::memcmp(m_sText, other.m_sText, sizeof m_sText) == 0; }
    };
    struct NameHash {
        size_t operator()(const Name& name) const;
    };
    // Copies text into name when it is a resource name (as QelIsResourceName
    // has it); false otherwise.
    static bool MakeName(const char* text, Name* name);

    // The entry's data is still the resource's data, or would be after a
    // demand that reads nothing: no reload since, and no dump asked for.
    static bool IsCurrent(const Entry& entry);
    // Removes an entry (the names found under this stamp are forgotten with it).
    void Erase(std::unordered_map<CResJCS*, Entry>::iterator it);
    // Gives back one binding of the resource object, destroying it with the
    // last one.
    void Unbind(CResJCS* res);
    void Trim();

    std::unordered_map<CResJCS*, Entry> m_lEntries;
    std::unordered_map<Name, Entry*, NameHash> m_lNames;
    uint64_t m_nStamp = 0;
    // The manager the entries' objects belong to.
    CQelResMan* m_pResMan = nullptr;
    uint64_t m_nClock = 0;
    size_t m_nBytes = 0;
    int m_nPrepared = 0;
};
