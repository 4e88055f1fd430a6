#include "CQVVirtualMachineCommands.h"

CQVVirtualMachineCommands::CQVVirtualMachineCommands() = default;

CQVVirtualMachineCommands::~CQVVirtualMachineCommands() = default;
