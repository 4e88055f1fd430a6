#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// A signal to an object's scripts, carried by timed events. Only its type is
// held yet; its parameters and saved form come with the story subsystem.
class CScriptEvent {
public:
    CScriptEvent();
    ~CScriptEvent();

    // Writes nothing yet; 1.
    int SaveEvent(CResGFF* gff, CResStruct* s);
    // 1 when an event was read; 0 until the saved form exists.
    int LoadEvent(CResGFF* gff, CResStruct* s);

    // One of the script event types 0 to 38.
    uint16_t m_nType;
};
