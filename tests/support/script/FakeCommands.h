#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CQelRand.h"
#include "CVirtualMachineCmdImplementer.h"

class CVirtualMachineInternal;

namespace qeltest {

// The engine structure of the script tests: a number (which structure it
// is) and a value. Every one made and destroyed is counted, so a test sees
// leaks and double frees as unbalanced counts.
struct CountedStructure {
    int number = 0;
    int value = 0;

    static int s_nLive;
    static int s_nMade;
    static int s_nDestroyed;
    static void ResetCounts() { s_nLive = s_nMade = s_nDestroyed = 0; }

    CountedStructure(int n, int v);
    ~CountedStructure();
    CountedStructure(const CountedStructure&) = delete;
    CountedStructure& operator=(const CountedStructure&) = delete;
};

// A command implementer with a handful of test commands, working on the
// machine's value stack:
//   0 Random(int n): a number 0 to n-1 from the base library's generator
//   1 RecordInt(int)            2 RecordString(string)
//   3 RecordFloat(float)        4 MakeStructure(int number, int value): a
//                                 structure of that number (0 to 3)
//   5 Fail(int code): returns the code (a negative one stops the script)
// Other ids give -2002. Structures 0 to 3 exist; 4 to 9 are null. Saved
// structures write "GameDefinedStrct" with the number as struct id and the
// value as "Value".
class FakeCommands : public CVirtualMachineCmdImplementer {
public:
    enum { kRandom = 0, kRecordInt = 1, kRecordString = 2, kRecordFloat = 3, kMakeStructure = 4, kFail = 5 };

    explicit FakeCommands(CVirtualMachineInternal* machine);

    void InitializeCommands() override { ++m_nInitialized; }
    int ExecuteCommand(int command, int argumentCount) override;
    void RunScriptCallback(const CQelString& name) override;
    void ReportError(const CQelString& name, int error) override;
    void* CreateGameDefinedStructure(int number) override;
    void DestroyGameDefinedStructure(int number, void* structure) override;
    int GetEqualGameDefinedStructure(int number, void* a, void* b) override;
    void* CopyGameDefinedStructure(int number, void* source) override;
    int SaveGameDefinedStructure(int number, void* structure, CResGFF* gff, CResStruct* s) override;
    int LoadGameDefinedStructure(int number, void** out, CResGFF* gff, CResStruct* s) override;

    CVirtualMachineInternal* m_pMachine;
    CQelRand m_cRand;
    int m_nInitialized = 0;
    int m_nCommands = 0;
    std::vector<int> m_lInts;
    std::vector<float> m_lFloats;
    std::vector<std::string> m_lStrings;
    std::vector<std::string> m_lScriptsRun;
    std::vector<int> m_lErrors;

private:
    bool PopInt(int* out);
};

}  // namespace qeltest
