#pragma once
#include <cstdint>

class CQelString;
class CResGFF;
struct CResStruct;

// The executor of engine commands that the script machine calls: runs the
// command opcode and owns everything about engine structures (effect, event,
// location, talent and whatever else a number 0 to 9 names), which reach the
// machine only as opaque pointers.
class CVirtualMachineCmdImplementer {
public:
    static constexpr uint32_t kInvalidObjectId = 0x7F000000;

    CVirtualMachineCmdImplementer() = default;
    CVirtualMachineCmdImplementer(const CVirtualMachineCmdImplementer&) = delete;
    CVirtualMachineCmdImplementer& operator=(const CVirtualMachineCmdImplementer&) = delete;
    virtual ~CVirtualMachineCmdImplementer() = default;

    virtual void InitializeCommands() = 0;
    // 0, or a negative code that stops the script.
    virtual int ExecuteCommand(int command, int argumentCount) = 0;
    virtual void RunScriptCallback(const CQelString& name) = 0;
    // The error as a positive number; m_nErrorPosition holds the byte offset
    // of the instruction that failed.
    virtual void ReportError(const CQelString& name, int error) = 0;
    virtual void* CreateGameDefinedStructure(int number) = 0;
    virtual void DestroyGameDefinedStructure(int number, void* structure) = 0;
    virtual int GetEqualGameDefinedStructure(int number, void* a, void* b) = 0;
    // A copy owned by the caller; a null source gives a default structure.
    virtual void* CopyGameDefinedStructure(int number, void* source) = 0;
    // Adds the struct "GameDefinedStrct" (struct id: number) to s and saves into it.
    virtual int SaveGameDefinedStructure(int number, void* structure, CResGFF* gff, CResStruct* s) = 0;
    // Reads "GameDefinedStrct" from s; *out gets a new structure or stays null.
    virtual int LoadGameDefinedStructure(int number, void** out, CResGFF* gff, CResStruct* s) = 0;

    // The object the running script runs for, when the flag is 1.
    int m_bValidObjectRunScript = 0;
    uint32_t m_oidObjectRunScript = kInvalidObjectId;
    // Set by the machine before each ReportError.
    int m_nErrorPosition = 0;

    // The script's own object: the caller id when the flag is 1, else none.
    uint32_t GetCurrentCaller() const {
        return m_bValidObjectRunScript == 1 ? m_oidObjectRunScript : kInvalidObjectId;
    }
};
