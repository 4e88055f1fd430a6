// jcsrun <file.jcs>: runs a compiled script from its start on a fresh
// machine with the test commands and prints the result code and the final
// stack. Exit status 0 when the script ran to its end.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "CResJCS.h"
#include "CVirtualMachineInternal.h"
#include "CodeRunner.h"
#include "FakeCommands.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jcsrun <file.jcs>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jcsrun: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CVirtualMachineInternal machine;
    qeltest::FakeCommands commands(&machine);
    machine.m_pCmdImplementer = &commands;
    int result = CVirtualMachineInternal::VMERR_BAD_HEADER;
    int position = 0;
    if (CResJCS::CheckHeader(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        result = qeltest::RunScriptBytes(machine, bytes, &position);
    }
    std::printf("result: %d\n", result);
    if (result != 0) {
        std::printf("position: %d\n", position);
    }
    std::printf("instructions: %d\n", machine.m_nInstructionsExecuted);
    std::printf("stack: %s\n", qeltest::StackText(machine.m_cRunTimeStack).c_str());
    machine.m_cRunTimeStack.ClearStack();
    return result == 0 ? 0 : 1;
}
