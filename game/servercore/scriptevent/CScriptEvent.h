#pragma once
#include <cstdint>
#include <vector>

class CResGFF;
struct CResStruct;

// A signal to an object's scripts, carried by timed events: its type and its
// integer and object parameters. The other parameters and the saved form
// come with the story subsystem.
class CScriptEvent {
public:
    CScriptEvent();
    ~CScriptEvent();

    // Writes nothing yet; 1.
    int SaveEvent(CResGFF* gff, CResStruct* s);
    // 1 when an event was read; 0 until the saved form exists.
    int LoadEvent(CResGFF* gff, CResStruct* s);

    // Reads past the end give 0 and no object; writes grow the lists.
    int32_t GetInteger(int index) const;
    void SetInteger(int index, int32_t value);
    uint64_t GetObjectID(int index) const;
    void SetObjectID(int index, uint64_t id);

    // One of the script event types 0 to 38.
    uint16_t m_nType;
    std::vector<int32_t> m_lstIntegers;
    std::vector<uint64_t> m_lstObjects;
};
