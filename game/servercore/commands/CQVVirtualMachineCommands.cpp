#include "CQVVirtualMachineCommands.h"

CQVVirtualMachineCommands::CQVVirtualMachineCommands() = default;

CQVVirtualMachineCommands::~CQVVirtualMachineCommands() = default;

int CQVVirtualMachineCommands::ExecuteCommand(int, int) {
    return -2002;
}
