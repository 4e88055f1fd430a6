/*
 * Sets up and tears down the script machine and fetches the byte code of compiled scripts by name.
 * Both readers bind the named resource, demand its data, check the header and hand out what
 * follows it: one lends a pointer into the data and keeps the demand, the other copies and
 * releases at once. They share a single binding, m_pRes, so each begins by giving back a loan
 * still open.
 */
#include "CVirtualMachineInternal.h"

#include "QelNames.h"

#include <cstring>

#include "CQelResMan.h"
#include "CQelString.h"
#include "CResRef.h"

CVirtualMachineInternal::CVirtualMachineInternal()
    : m_nReturnValueParameterType(0),
      m_nReturnValue(0),
      m_nInstructionsExecuted(0),
      m_nRecursionLevel(-1),
      m_bValidObjectRunScript{},
      m_oidObjectRunScript{},
      m_nInstructPtrLevel(0),
      m_pnRunTimeInstructPtr{},
      m_nResumeInstructPtr(0),
      m_nStackSizeToSave(0),
      m_nBaseStackSizeToSave(0),
      m_pCmdImplementer(nullptr) {
    m_cRunTimeStack.m_pVMachine = this;
}

CVirtualMachineInternal::~CVirtualMachineInternal() {
    // The demand goes back while the binding in the base class still exists.
    ReturnScriptCode();
    m_cRunTimeStack.ClearStack();
}

int CVirtualMachineInternal::LendScriptCode(const CQelString& name, const uint8_t** code, int* size) {
    ReturnScriptCode();
    *code = nullptr;
    *size = 0;
    if (!QelIsResourceName(name) || g_pQelResMan == nullptr) {
        return VMERR_NO_SCRIPT;
    }
    SetResRef(CResRef(name), 0);
    if (m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        // Demand gave nothing, so only the binding is dropped, with no Release to match.
        SetResRef(CResRef(), 0);
        return VMERR_NO_SCRIPT;
    }
    const uint8_t* data = static_cast<const uint8_t*>(m_pRes->GetJCSDataPtr());
    const uint32_t total = m_pRes->GetJCSSize();
    if (!CResJCS::CheckHeader(data, total)) {
        m_pRes->Release();
        SetResRef(CResRef(), 0);
        return VMERR_BAD_HEADER;
    }
    // Set even for empty code, where *code stays null, because the demand is held all the same and
    // ReturnScriptCode must release it.
    m_bCodeLent = 1;
    if (total > CResJCS::kHeaderSize) {
        *code = data + CResJCS::kHeaderSize;
        *size = static_cast<int>(total - CResJCS::kHeaderSize);
    }
    return 0;
}

void CVirtualMachineInternal::ReturnScriptCode() {
    if (m_bCodeLent) {
        m_bCodeLent = 0;
        m_pRes->Release();
        SetResRef(CResRef(), 0);
    }
}

int CVirtualMachineInternal::ReadScriptCode(const CQelString& name, uint8_t** code, int* size) {
    ReturnScriptCode();
    *code = nullptr;
    *size = 0;
    // Without a resource manager there is no script to read.
    if (!QelIsResourceName(name) || g_pQelResMan == nullptr) {
        return VMERR_NO_SCRIPT;
    }
    SetResRef(CResRef(name.CStr()), 0);
    if (m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        SetResRef(CResRef(), 0);
        return VMERR_NO_SCRIPT;
    }
    const uint8_t* data = static_cast<const uint8_t*>(m_pRes->GetJCSDataPtr());
    const uint32_t total = m_pRes->GetJCSSize();
    int result = 0;
    if (!CResJCS::CheckHeader(data, total)) {
        result = VMERR_BAD_HEADER;
    } else if (total > CResJCS::kHeaderSize) {
        const uint32_t length = total - CResJCS::kHeaderSize;
        *code = new uint8_t[length];
        std::memcpy(*code, data + CResJCS::kHeaderSize, length);
        *size = static_cast<int>(length);
    }
    // A refused header passes through here too; by now the bytes are copied, so the data may go.
    m_pRes->Release();
    SetResRef(CResRef(), 0);
    return result;
}
