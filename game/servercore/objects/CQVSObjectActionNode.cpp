/*
 * Stores one action's parameters as 64-bit slots with a type tag beside each. The tag decides how
 * the bits are read: the getters check it and fall back to 0 or null, and the destructor uses it
 * to tell owned pointers from plain values.
 */
#include "CQVSObjectActionNode.h"

#include <cstring>

#include "CQelString.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"

CQVSObjectActionNode::CQVSObjectActionNode(uint32_t actionId)
    : m_nActionId(actionId), m_nGroupActionId(0), m_nNumParams(0), m_bInterruptable(1) {
    for (int i = 0; i < MAX_PARAMETERS; ++i) {
        m_nParamType[i] = PARAMETER_NONE;
        m_pParameter[i] = 0;
    }
}

CQVSObjectActionNode::~CQVSObjectActionNode() {
    int count = m_nNumParams < MAX_PARAMETERS ? m_nNumParams : MAX_PARAMETERS;
    for (int i = 0; i < count; ++i) {
        if (m_nParamType[i] == PARAMETER_STRING) {
            delete reinterpret_cast<CQelString*>(m_pParameter[i]);
        } else if (m_nParamType[i] == PARAMETER_SCRIPT_SITUATION && g_pVirtualMachine != nullptr) {
            g_pVirtualMachine->DeleteScriptSituation(
                reinterpret_cast<CVirtualMachineScript*>(m_pParameter[i]));
        }
        m_pParameter[i] = 0;
    }
}

int32_t CQVSObjectActionNode::GetInteger(int index) const {
    // Integer, float and object are the adjoining types 1 to 3, so one range test covers them; the
    // other slots hold pointers that must not be cut to 32 bits.
    if (index < 0 || index >= MAX_PARAMETERS || m_nParamType[index] < PARAMETER_INTEGER ||
        m_nParamType[index] > PARAMETER_OBJECT) {
        return 0;
    }
    return static_cast<int32_t>(m_pParameter[index]);
}

float CQVSObjectActionNode::GetFloat(int index) const {
    // GetInteger also accepts float slots, so a bad index gives bits 0, read as 0.0f.
    int32_t bits = GetInteger(index);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* CQVSObjectActionNode::GetString(int index) const {
    if (index < 0 || index >= MAX_PARAMETERS || m_nParamType[index] != PARAMETER_STRING ||
        m_pParameter[index] == 0) {
        return nullptr;
    }
    return reinterpret_cast<const CQelString*>(m_pParameter[index])->CStr();
}
