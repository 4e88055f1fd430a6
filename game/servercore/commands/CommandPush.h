#pragma once
// Results of script commands pushed on the machine's stack: 0 when the value
// went on, the command table's push failure otherwise.
#include <cstdint>

#include "CQVVirtualMachineCommands.h"
#include "CVirtualMachine.h"

namespace commandpush {

inline int PushResult(int pushed) {
    return pushed ? 0 : CQVVirtualMachineCommands::kPushFailed;
}

inline int PushInteger(int value) {
    return PushResult(g_pVirtualMachine->StackPushInteger(value));
}

inline int PushObject(uint64_t id) {
    return PushResult(g_pVirtualMachine->StackPushObject(static_cast<uint32_t>(id)));
}

}  // namespace commandpush
