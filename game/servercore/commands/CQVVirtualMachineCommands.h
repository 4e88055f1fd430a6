#pragma once
#include "CVirtualMachineCmdImplementer.h"

// The engine commands that scripts call, implemented for the script machine.
// The command table is not filled yet: every command answers that it does
// not exist, and no engine structure is made. Game thread only.
class CQVVirtualMachineCommands : public CVirtualMachineCmdImplementer {
public:
    CQVVirtualMachineCommands();
    ~CQVVirtualMachineCommands() override;

    void InitializeCommands() override {}
    // -2002: no such command.
    int ExecuteCommand(int command, int argumentCount) override;
    void RunScriptCallback(const CQelString&) override {}
    // Failing scripts stop silently.
    void ReportError(const CQelString&, int) override {}
    void* CreateGameDefinedStructure(int) override { return nullptr; }
    void DestroyGameDefinedStructure(int, void*) override {}
    int GetEqualGameDefinedStructure(int, void*, void*) override { return 0; }
    void* CopyGameDefinedStructure(int, void*) override { return nullptr; }
    int SaveGameDefinedStructure(int, void*, CResGFF*, CResStruct*) override { return 0; }
    int LoadGameDefinedStructure(int, void** out, CResGFF*, CResStruct*) override {
        *out = nullptr;
        return 0;
    }
};
