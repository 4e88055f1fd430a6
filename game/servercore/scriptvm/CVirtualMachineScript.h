#pragma once

// A stored script situation: a deferred script action that resumes later.
// Its code, instruction pointers and stack come with the script machine.
class CVirtualMachineScript {
public:
    CVirtualMachineScript();
    ~CVirtualMachineScript();
};
