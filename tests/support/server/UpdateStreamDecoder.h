#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qeltest {

// One record of an object-update body as the client would read it.
struct UpdateRecord {
    char m_cLetter = 0;
    uint8_t m_nKind = 0;
    uint64_t m_nId = 0;
    uint32_t m_nMask = 0;
    uint32_t m_nOffset = 0;  // where the record starts in the body
    uint32_t m_nSize = 0;    // its bytes
    // 'P': the equipment entries as "A16" / "D32" (letter and slot bit);
    // 'U': a power's use as "cast <power> <casting item>", then the
    // visual-effect changes as "A4" / "D7" (letter and effect), a creature's
    // stealth as "stealth <mode> <companion flag>";
    // 'I': the power, feat and action-queue changes as "-<power>",
    // "+<power>", "feat <kind><id>", "uses <feat>=<left>", "Q<count>";
    // 'A' of an item: "usable <flag>"; of a door or placeable: "name" and
    // "look" in order;
    // 'G': the kind letter in m_nKind, the action letter first ('U' then
    // "stack/cost"), the slot bit of 'I' in m_nMask; 'G' 'S' as Sheet
    // describes; 'W': the stage in m_nKind and the total in m_nMask.
    std::vector<std::string> m_lEntries;
    std::vector<uint8_t> m_lRawTail;  // 'I': the bytes of sections 0x80 and 0x20
};

// Reads an object-update body record by record the way the client does,
// so that every record must be consumed exactly. The base-item lookups
// answer -1 for a row the rules do not have.
class UpdateStreamDecoder {
public:
    int m_nSkills = 0;
    std::function<int(uint32_t row)> m_fnModelType = [](uint32_t) { return -1; };
    std::function<int(uint32_t row)> m_fnItemType = [](uint32_t) { return -1; };

    // 1 when every record was read to its end and nothing was left over.
    int Decode(const uint8_t* body, uint32_t size, std::vector<UpdateRecord>& out);
    std::string m_sError;
    // Triggers announced as traps: only their updates carry the hostile flag.
    std::set<uint64_t> m_lTrapTriggers;
};

}  // namespace qeltest
