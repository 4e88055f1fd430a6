#pragma once
#include <cstdint>
#include <memory>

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

    // Frees the stack and the code and zeroes the numbers; the name stays.
    void Clear();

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
    // A frame running a script read by name shares the cache's prepared form.
    std::shared_ptr<const CVirtualMachinePrepared> m_pPrepared;
    CQelString m_sScriptName;
    // 1 when the code travels with the situation instead of being read
    // again from the script resource.
    int m_bCodeCarried;
    // 0 in everything the machine makes; a situation with another value is
    // never run.
    uint32_t m_nCRC;
};
