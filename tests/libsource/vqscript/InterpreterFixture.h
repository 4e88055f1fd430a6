#pragma once
#include <gtest/gtest.h>

#include <string>

#include "CVirtualMachineInternal.h"
#include "CodeRunner.h"
#include "FakeCommands.h"
#include "JcsAssembler.h"

// A machine with the fake command implementer; every engine structure made
// during a test must be gone at its end.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        qeltest::CountedStructure::ResetCounts();
        machine.m_pCmdImplementer = &commands;
    }
    void TearDown() override {
        machine.m_cRunTimeStack.ClearStack();
        EXPECT_EQ(qeltest::CountedStructure::s_nLive, 0) << "engine structures leaked or freed twice";
    }

    // Assembles and runs source from position 0; the listing goes to the
    // failure output.
    int Run(const std::string& source, int* position = nullptr) {
        std::string error;
        const std::string bytes = jcsasm::AssembleOrEmpty(source, &error);
        EXPECT_FALSE(bytes.empty()) << error << "\n" << source;
        return qeltest::RunScriptBytes(machine, bytes, position);
    }
    std::string Stack() const { return qeltest::StackText(machine.m_cRunTimeStack); }

    CVirtualMachineInternal machine;
    qeltest::FakeCommands commands{&machine};
};
