#pragma once
#include <cstdint>

#include "CQelString.h"

class CVirtualMachinePrepared;
class CVirtualMachineStack;

// One running script (a frame of the machine) or one stored script
// situation: the code of a script, a position inside it and, for a
// situation, the slice of the value stack the code there needs.
class CVirtualMachineScript {
public:
    CVirtualMachineScript();
    // Frees the stack and the code.
    ~CVirtualMachineScript();
    CVirtualMachineScript(const CVirtualMachineScript&) = delete;
    CVirtualMachineScript& operator=(const CVirtualMachineScript&) = delete;

    // Frees the stack and the code and zeroes the numbers; m_sScriptName
    // stays.
    void Clear() {
        if (m_pStack != nullptr || (m_pPrepared == nullptr && m_pCode != nullptr)) {
            FreeOwned();
        }
        m_pCode = nullptr;
        m_pPrepared = nullptr;
        m_nCodeSize = 0;
        m_nStackSize = 0;
        m_nInstructPtr = 0;
        m_nSecondaryInstructPtr = 0;
        m_bCodeCarried = 0;
        m_nCRC = 0;
        m_bRunName = 0;
    }

    // A situation's slice of values; none in a frame.
    CVirtualMachineStack* m_pStack;
    // The machine's stack pointer when the situation was taken.
    int m_nStackSize;
    // Where a situation resumes.
    int m_nInstructPtr;
    int m_nSecondaryInstructPtr;
    // The code: owned, unless it is the code of m_pPrepared.
    uint8_t* m_pCode;
    int m_nCodeSize;
    // A frame running a script read by name holds the cache's prepared form
    // (the machine lets it go when the frame ends).
    const CVirtualMachinePrepared* m_pPrepared;
    CQelString m_sScriptName;
    // A frame opened for a script read by name keeps that name here (a
    // resource name: at most 16 bytes) instead of in m_sScriptName.
    char m_sRunName[17];
    int m_bRunName;
    // The script's name, wherever it is kept.
    CQelString Name() const { return m_bRunName ? CQelString(m_sRunName) : m_sScriptName; }
    // 1 when the code travels with the situation instead of being read
    // again from the script resource.
    int m_bCodeCarried;
    // 0 in everything the machine makes; a situation with another value is
    // never run.
    uint32_t m_nCRC;

private:
    // Frees the stack and the code the situation owns.
    void FreeOwned();
};
