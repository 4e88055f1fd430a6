/*
 * Starts a script empty and frees its stack and owned code.
 */
#include "CVirtualMachineScript.h"

#include "CVirtualMachineStack.h"

CVirtualMachineScript::CVirtualMachineScript()
    : m_pStack(nullptr),
      m_nStackSize(0),
      m_nInstructPtr(0),
      m_nSecondaryInstructPtr(0),
      m_pCode(nullptr),
      m_nCodeSize(0),
      m_pPrepared(nullptr),
      m_sRunName{},
      m_bRunName(0),
      m_bCodeCarried(0),
      m_nCRC(0) {}

CVirtualMachineScript::~CVirtualMachineScript() {
    Clear();
}

void CVirtualMachineScript::FreeOwned() {
    delete m_pStack;
    m_pStack = nullptr;
    // Prepared code belongs to that form's vector; Clear resets m_pPrepared only after this call,
    // since the test needs it.
    if (m_pPrepared == nullptr) {
        delete[] m_pCode;
    }
    m_pCode = nullptr;
}
