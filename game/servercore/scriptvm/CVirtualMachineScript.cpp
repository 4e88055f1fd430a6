/*
 * Defines a script situation's constructor and destructor, both defaulted.
 */
#include "CVirtualMachineScript.h"

CVirtualMachineScript::CVirtualMachineScript() = default;

CVirtualMachineScript::~CVirtualMachineScript() = default;
