#pragma once
#include <cstdint>

// One queued action of a server object: its type (1 to 71), up to 13 typed
// parameters, its group id and whether it may be interrupted. String (type 4)
// and script-situation (type 5) parameters are owned and freed with the node.
class CQVSObjectActionNode {
public:
    static const int MAX_PARAMETERS = 13;
    enum ParameterType : uint32_t {
        PARAMETER_NONE = 0,
        PARAMETER_INTEGER = 1,
        PARAMETER_FLOAT = 2,
        PARAMETER_OBJECT = 3,
        PARAMETER_STRING = 4,
        PARAMETER_SCRIPT_SITUATION = 5
    };

    explicit CQVSObjectActionNode(uint32_t actionId = 0);
    ~CQVSObjectActionNode();
    CQVSObjectActionNode(const CQVSObjectActionNode&) = delete;
    CQVSObjectActionNode& operator=(const CQVSObjectActionNode&) = delete;

    // Types 1 to 3 as the 32-bit value they hold; 0 for other types.
    int32_t GetInteger(int index) const;
    float GetFloat(int index) const;
    // The owned string of a type-4 slot, or null.
    const char* GetString(int index) const;

    uint32_t m_nActionId;
    uint32_t m_nParamType[MAX_PARAMETERS];
    // Types 1 to 3: the 32-bit value sign-extended; 4: CQelString*; 5: CVirtualMachineScript*.
    int64_t m_pParameter[MAX_PARAMETERS];
    uint16_t m_nGroupActionId;
    // Never above MAX_PARAMETERS.
    uint16_t m_nNumParams;
    int32_t m_bInterruptable;
};
