#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// One timed event of the AI master's queue: when it is due (world day and
// time of day in milliseconds), who posted it, its target, its kind (1 to 27)
// and its data. The node owns the data until the event is handed out.
class CServerAIEventNode {
public:
    // What a kind's data is, and so how it is saved and freed.
    enum DataForm : uint8_t {
        DATA_NONE,
        DATA_NUMBER_BYTE,  // a number; its low byte is saved
        DATA_NUMBER_INT,
        DATA_NUMBER_DWORD,
        DATA_SCRIPT_SITUATION,
        DATA_GAME_EFFECT,
        DATA_SPELL_SCRIPT,
        DATA_SCRIPT_EVENT,
        DATA_COMBAT_ATTACK,
        DATA_BODY_BAG,
        DATA_FORCED_ACTION,
        DATA_FEEDBACK
    };

    CServerAIEventNode();

    // DATA_NONE for kinds outside 1 to 27.
    static DataForm GetDataForm(uint32_t kind);
    // The "EventData" struct id of a kind; 0 for kinds without data.
    static uint32_t GetDataStructId(uint32_t kind);
    static void* NumberToData(uint32_t value);
    static uint32_t DataToNumber(const void* data);

    // Writes the node's fields into a list element. 1.
    int SaveNode(CResGFF* gff, CResStruct* s);
    // Reads a list element into this node; 0 when the node must be dropped
    // (a forced action, or data that cannot be read), 1 otherwise.
    int LoadNode(CResGFF* gff, CResStruct* s);

    uint32_t m_nDay;
    uint32_t m_nTime;
    uint64_t m_oidCaller;
    uint64_t m_oidObject;
    uint32_t m_nEventId;
    void* m_pEventData;

private:
    void SaveData(CResGFF* gff, CResStruct* s);
    int LoadData(CResGFF* gff, CResStruct* data);
};
