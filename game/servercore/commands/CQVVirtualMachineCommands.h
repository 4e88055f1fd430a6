#pragma once

// The engine commands that scripts call, implemented for the script machine.
// None exist yet. Game thread only.
class CQVVirtualMachineCommands {
public:
    CQVVirtualMachineCommands();
    virtual ~CQVVirtualMachineCommands();
};
