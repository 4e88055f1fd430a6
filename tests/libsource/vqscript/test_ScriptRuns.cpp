// Script runs by name through the machine facade, nested runs, script
// situations taken, saved, loaded and resumed, and the facade's argument
// pops and pushes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CQelResMan.h"
#include "CQelString.h"
#include "CResGFF.h"
#include "CResJCS.h"
#include "CResRef.h"
#include "CResStruct.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineScript.h"
#include "CodeRunner.h"
#include "FakeCommands.h"
#include "GffWriter.h"
#include "JcsAssembler.h"
#include "QelNames.h"
#include "ScriptSource.h"
#include "StackTestUtil.h"
#include "Vector.h"

namespace {

// The fake commands plus three that reach the machine:
//   6 RunScript(string name): runs the script nested, pushes 1 or 0
//   7 TakeAction(): keeps a situation from the last store-state instruction
//   8 ResumeAction(): resumes the oldest kept situation, pushes 1 or 0
class MachineCommands : public qeltest::FakeCommands {
public:
    enum { kRunScript = 6, kTakeAction = 7, kResumeAction = 8 };

    explicit MachineCommands(CVirtualMachine* vm) : FakeCommands(vm->GetInternal()), m_pVm(vm) {}
    ~MachineCommands() override {
        for (CVirtualMachineScript* s : m_lTaken) {
            m_pVm->DeleteScriptSituation(s);
        }
    }

    int ExecuteCommand(int command, int argumentCount) override {
        switch (command) {
            case kRunScript: {
                CQelString name;
                if (!m_pVm->StackPopString(&name)) {
                    return -2001;
                }
                const int ran = m_pVm->RunScript(name, GetCurrentCaller(), 1);
                m_lCallersSeen.push_back(GetCurrentCaller());
                return m_pVm->StackPushInteger(ran) ? 0 : -2000;
            }
            case kTakeAction: {
                CVirtualMachineScript* s = nullptr;
                m_pVm->StackPopCommand(&s);
                m_lTaken.push_back(s);
                return 0;
            }
            case kResumeAction: {
                if (m_lTaken.empty()) {
                    return -2001;
                }
                CVirtualMachineScript* s = m_lTaken.front();
                m_lTaken.erase(m_lTaken.begin());
                return m_pVm->StackPushInteger(m_pVm->RunScriptSituation(s, 1, 1)) ? 0 : -2000;
            }
            default:
                return FakeCommands::ExecuteCommand(command, argumentCount);
        }
    }

    // Hands the oldest kept situation over.
    CVirtualMachineScript* Take() {
        if (m_lTaken.empty()) {
            return nullptr;
        }
        CVirtualMachineScript* s = m_lTaken.front();
        m_lTaken.erase(m_lTaken.begin());
        return s;
    }

    void RunScriptCallback(const CQelString& name) override {
        FakeCommands::RunScriptCallback(name);
        if (m_fOnRun) {
            m_fOnRun(name);
        }
    }

    CVirtualMachine* m_pVm;
    // Called as each run starts, after its script was found.
    std::function<void(const CQelString&)> m_fOnRun;
    std::vector<CVirtualMachineScript*> m_lTaken;
    std::vector<uint32_t> m_lCallersSeen;
};

// A script that keeps an action: the action records the int 7 it carries.
const char kActionScript[] =
    "CONST.I 7\n"
    "STATE action 0 4\n"
    "CMD 7 0\n"
    "MOVSP -4\n"
    "RETN\n"
    "action: CMD 1 1\n"
    "RETN\n";

class ScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        qeltest::CountedStructure::ResetCounts();
        vm.SetCommandImplementer(&commands);
    }
    void TearDown() override {
        vm.GetInternal()->m_cRunTimeStack.ClearStack();
        EXPECT_EQ(qeltest::CountedStructure::s_nLive, 0) << "engine structures leaked or freed twice";
    }

    CVirtualMachineStack& Stack() { return vm.GetInternal()->m_cRunTimeStack; }

    // Saves the situation into a GFF of its own and gives its bytes.
    std::string Save(CVirtualMachineScript* s) {
        return qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) {
            EXPECT_EQ(vm.SaveScriptSituation(s, &gff, &top), 1);
        });
    }

    qeltest::ScriptSource source;
    CVirtualMachine vm;
    MachineCommands commands{&vm};
};

TEST_F(ScriptRunTest, ResultsOfARun) {
    struct Case {
        const char* what;
        const char* code;
        int ran;
        int hasInt;
        int value;
    };
    const Case cases[] = {
        {"one int", "CONST.I 42\nRETN", 1, 1, 42},
        {"a negative int", "CONST.I -3\nRETN", 1, 1, -3},
        {"one float", "CONST.F 1.5\nRETN", 1, 0, 0},
        {"nothing", "RETN", 1, 0, 0},
        {"two values", "CONST.I 1\nCONST.S \"left\"\nRETN", 0, 0, 0},
        {"a failing run", "CONST.I 1\nCONST.I 0\nDIV\nRETN", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(source.PutSource("result", c.code)) << c.what;
        EXPECT_EQ(vm.RunScript(CQelString("result"), 5, 1), c.ran) << c.what;
        int type = 0;
        intptr_t value = 0;
        EXPECT_EQ(vm.GetRunScriptReturnValue(&type, &value), c.hasInt) << c.what;
        if (c.hasInt) {
            EXPECT_EQ(type, 3) << c.what;
            EXPECT_EQ(value, c.value) << c.what;
        }
        EXPECT_EQ(Stack().GetStackPointer(), 0) << c.what << ": the values are removed";
        EXPECT_EQ(vm.GetInternal()->m_nRecursionLevel, -1) << c.what;
    }
    EXPECT_EQ(commands.m_lErrors, std::vector<int>({105}));
    EXPECT_EQ(commands.m_lScriptsRun.size(), 6u);
}

TEST_F(ScriptRunTest, EmptyOrMissingNameLeavesTheStackAlone) {
    ASSERT_TRUE(vm.StackPushInteger(11));
    EXPECT_EQ(vm.RunScript(CQelString(""), 5, 1), 0);
    EXPECT_EQ(qeltest::StackText(Stack()), "int 11");
    EXPECT_TRUE(commands.m_lScriptsRun.empty());
    // A missing script fails after the top-level run cleared the stack.
    EXPECT_EQ(vm.RunScript(CQelString("missing"), 5, 1), 0);
    EXPECT_EQ(vm.RunScript(CQelString("../etc/x"), 5, 1), 0);
    EXPECT_EQ(vm.GetInternal()->m_nRecursionLevel, -1);
}

TEST_F(ScriptRunTest, EightRunsNestAndTheNinthFails) {
    // Each level starts the script again and records what its nested run gave.
    ASSERT_TRUE(source.PutSource("nest", "CONST.S \"nest\"\nCMD 6 1\nCMD 1 1\nRETN"));
    EXPECT_EQ(vm.RunScript(CQelString("nest"), 0x42, 1), 1);
    EXPECT_EQ(commands.m_lInts, std::vector<int>({0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(commands.m_lScriptsRun.size(), 8u);
    // After each nested run the caller seen by commands is the outer one's again.
    EXPECT_EQ(commands.m_lCallersSeen, std::vector<uint32_t>(8, 0x42u));
    EXPECT_EQ(vm.GetInternal()->m_nRecursionLevel, -1);

    CVirtualMachineInternal& machine = *vm.GetInternal();
    for (int i = 0; i < CVirtualMachineInternal::kMaxFrames; ++i) {
        ASSERT_EQ(machine.ReadScriptFile(CQelString("nest")), 0) << i;
    }
    EXPECT_EQ(machine.ReadScriptFile(CQelString("nest")), CVirtualMachineInternal::VMERR_TOO_MANY_SCRIPTS);
    EXPECT_EQ(machine.m_nRecursionLevel, 7);
    while (machine.m_nRecursionLevel >= 0) {
        machine.DeleteScript(&machine.m_pVirtualMachineScript[machine.m_nRecursionLevel--]);
    }
}

TEST_F(ScriptRunTest, AFailingNestedRunRestoresTheOuterValues) {
    // The nested run leaves junk and fails: the outer values are where they were.
    ASSERT_TRUE(source.PutSource("junk", "CONST.I 9\nCONST.S \"junk\"\nCONST.I 1\nCONST.I 0\nDIV\nRETN"));
    // This one removes the outer values before failing: their cells come
    // back as plain ints, never as released strings.
    ASSERT_TRUE(source.PutSource("cut", "MOVSP -8\nCONST.I 1\nCONST.I 0\nDIV\nRETN"));
    ASSERT_TRUE(source.PutSource("outer",
                                 "CONST.I 5\nCONST.S \"x\"\nCONST.S \"junk\"\nCMD 6 1\nCMD 1 1\nCMD 2 1\nCMD 1 1\n"
                                 "CONST.I 6\nCONST.S \"y\"\nCONST.S \"cut\"\nCMD 6 1\nCMD 1 1\nCMD 1 1\nCMD 1 1\n"
                                 "RETN"));
    EXPECT_EQ(vm.RunScript(CQelString("outer"), 1, 1), 1);
    EXPECT_EQ(commands.m_lInts, std::vector<int>({0, 5, 0, 0, 0}));
    EXPECT_EQ(commands.m_lStrings, std::vector<std::string>({"x"}));
    EXPECT_EQ(commands.m_lErrors, std::vector<int>({105, 105}));
}

TEST_F(ScriptRunTest, ASavedSituationRunsItsOwnCodeAfterTheScriptChanged) {
    ASSERT_TRUE(source.PutSource("act", kActionScript));
    ASSERT_EQ(vm.RunScript(CQelString("act"), 3, 1), 1);
    CVirtualMachineScript* taken = commands.Take();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->m_pCode, nullptr) << "a script read from its resource makes situations without code";
    const std::string bytes = Save(taken);
    vm.DeleteScriptSituation(taken);

    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(vqtest::LoadGff(bytes, gff, top));
    int found = 0;
    const int codeSize = gff.ReadFieldINT(&top, "CodeSize", found);
    EXPECT_EQ(codeSize, static_cast<int>(source.Scripts().at("act").size()) - 13);
    EXPECT_EQ(gff.ReadFieldDWORD(&top, "CRC", found, 9), 0u);
    EXPECT_EQ(gff.ReadFieldCQelString(&top, "Name", found), CQelString("act"));

    // The resource now records 99; the saved code still records its 7.
    ASSERT_TRUE(source.PutSource("act", "CONST.I 99\nCMD 1 1\nRETN"));
    CVirtualMachine fresh;
    MachineCommands freshCommands(&fresh);
    fresh.SetCommandImplementer(&freshCommands);
    CVirtualMachineScript* loaded = nullptr;
    ASSERT_EQ(fresh.LoadScriptSituation(&loaded, &gff, &top), 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_bCodeCarried, 1);
    EXPECT_EQ(fresh.RunScriptSituation(loaded, 0x10, 1), 1);
    EXPECT_EQ(freshCommands.m_lInts, std::vector<int>({7}));
    EXPECT_EQ(freshCommands.GetCurrentCaller(), 0x10u);
    EXPECT_EQ(fresh.GetInternal()->m_nRecursionLevel, -1);
}

TEST_F(ScriptRunTest, AResumedSituationWithoutCodeReadsTheScriptAgain) {
    ASSERT_TRUE(source.PutSource("act", kActionScript));
    ASSERT_EQ(vm.RunScript(CQelString("act"), 3, 1), 1);
    EXPECT_EQ(vm.RunScriptSituation(commands.Take(), 4, 1), 1);
    EXPECT_EQ(commands.m_lInts, std::vector<int>({7}));
}

TEST_F(ScriptRunTest, ASituationWhoseScriptIsMissingFailsOnResume) {
    ASSERT_TRUE(source.PutSource("gone", kActionScript));
    ASSERT_EQ(vm.RunScript(CQelString("gone"), 3, 1), 1);
    CVirtualMachineScript* taken = commands.Take();
    ASSERT_TRUE(source.Remove("gone"));
    const std::string bytes = Save(taken);
    vm.DeleteScriptSituation(taken);

    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(vqtest::LoadGff(bytes, gff, top));
    int found = 0;
    EXPECT_EQ(gff.ReadFieldINT(&top, "CodeSize", found, 9), 0);
    uint8_t probe = 0;
    gff.ReadFieldVOID(&top, &probe, 1, "Code", found);
    EXPECT_FALSE(found) << "no code is written with CodeSize 0";

    CVirtualMachineScript* loaded = nullptr;
    ASSERT_EQ(vm.LoadScriptSituation(&loaded, &gff, &top), 1);
    EXPECT_EQ(vm.GetInternal()->SetUpScriptSituation(loaded), CVirtualMachineInternal::VMERR_NO_SCRIPT);
    vm.DeleteScriptSituation(loaded);
    ASSERT_EQ(vm.LoadScriptSituation(&loaded, &gff, &top), 1);
    EXPECT_EQ(vm.RunScriptSituation(loaded, 4, 1), 0);
    EXPECT_TRUE(commands.m_lInts.empty());
    EXPECT_EQ(vm.GetInternal()->m_nRecursionLevel, -1);
}

// A saved situation written field by field, to feed the loader what a
// hostile or damaged save holds.
std::string HandMadeSituation(int codeSize, const std::string& code, uint32_t crc, int position,
                              bool withStack = true) {
    return qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, codeSize, "CodeSize");
        gff.WriteFieldVOID(&top, code.data(), static_cast<uint32_t>(code.size()), "Code");
        gff.WriteFieldDWORD(&top, crc, "CRC");
        gff.WriteFieldINT(&top, position, "InstructionPtr");
        gff.WriteFieldINT(&top, 0, "SecondaryPtr");
        gff.WriteFieldCQelString(&top, CQelString("hand"), "Name");
        gff.WriteFieldINT(&top, 1, "StackSize");
        if (withStack) {
            CVirtualMachineStack stack;
            stack.PushValue(CVirtualMachineStack::TYPE_INT, 7);
            CResStruct inner;
            gff.AddStructToStruct(&inner, &top, "Stack", 0);
            stack.SaveStack(&gff, &inner);
        }
    });
}

// Byte code (no header) that records the int it finds on the stack.
std::string RecordCode() {
    const std::string bytes = jcsasm::AssembleOrEmpty("CMD 1 1\nRETN\n");
    return bytes.substr(13);
}

TEST_F(ScriptRunTest, LoadedSituationsFromDamagedSaves) {
    const std::string code = RecordCode();
    const int length = static_cast<int>(code.size());
    struct Case {
        const char* what;
        int codeSize;
        uint32_t crc;
        int position;
        int ran;
        int loadedSize;
        std::vector<int> recorded;
        std::vector<int> errors;
    };
    const Case cases[] = {
        {"sound", length, 0, 0, 1, length, {7}, {}},
        {"CodeSize beyond the stored bytes", length + 1000, 0, 0, 1, length, {7}, {}},
        {"CodeSize short of the stored bytes", 2, 0, 0, 0, 2, {}, {107}},
        {"a CRC other than 0", length, 1, 0, 0, length, {}, {}},
        {"InstructionPtr past the code", length, 0, length + 40, 0, length, {}, {107}},
        {"InstructionPtr negative", length, 0, -8, 0, length, {}, {107}},
    };
    for (const Case& c : cases) {
        commands.m_lInts.clear();
        commands.m_lErrors.clear();
        const std::string bytes = HandMadeSituation(c.codeSize, code, c.crc, c.position);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(vqtest::LoadGff(bytes, gff, top)) << c.what;
        CVirtualMachineScript* loaded = nullptr;
        ASSERT_EQ(vm.LoadScriptSituation(&loaded, &gff, &top), 1) << c.what;
        EXPECT_EQ(loaded->m_nCodeSize, c.loadedSize) << c.what;
        EXPECT_EQ(vm.RunScriptSituation(loaded, 2, 1), c.ran) << c.what;
        EXPECT_EQ(commands.m_lInts, c.recorded) << c.what;
        EXPECT_EQ(commands.m_lErrors, c.errors) << c.what;
        EXPECT_EQ(vm.GetInternal()->m_nRecursionLevel, -1) << c.what;
    }
}

TEST_F(ScriptRunTest, AResumeInsideARunningScriptIsRefused) {
    ASSERT_TRUE(source.PutSource("act", kActionScript));
    ASSERT_EQ(vm.RunScript(CQelString("act"), 3, 1), 1);
    ASSERT_EQ(commands.m_lTaken.size(), 1u);
    // The resuming script keeps its own values; the situation is freed unrun.
    ASSERT_TRUE(source.PutSource("resumer", "CONST.I 5\nCMD 8 0\nCMD 1 1\nCMD 1 1\nRETN"));
    EXPECT_EQ(vm.RunScript(CQelString("resumer"), 3, 1), 1);
    EXPECT_EQ(commands.m_lInts, std::vector<int>({0, 5}));
    EXPECT_TRUE(commands.m_lTaken.empty());
}

TEST_F(ScriptRunTest, ArgumentPopsLeaveWhatTheyRefuse) {
    ASSERT_TRUE(vm.StackPushFloat(2.5f));
    int i = 0;
    EXPECT_EQ(vm.StackPopInteger(&i), 0);
    EXPECT_EQ(qeltest::StackText(Stack()), "float 2.5");
    CQelString text;
    EXPECT_EQ(vm.StackPopString(&text), 0);
    uint32_t id = 0;
    EXPECT_EQ(vm.StackPopObject(&id), 0);
    float f = 0;
    EXPECT_EQ(vm.StackPopFloat(&f), 1);
    EXPECT_EQ(f, 2.5f);

    // Two floats: the vector pop fails and they are gone.
    ASSERT_TRUE(vm.StackPushObject(0x99));
    ASSERT_TRUE(vm.StackPushFloat(1.0f));
    ASSERT_TRUE(vm.StackPushFloat(2.0f));
    Vector v;
    EXPECT_EQ(vm.StackPopVector(&v), 0);
    EXPECT_EQ(qeltest::StackText(Stack()), "object 0x99");
    EXPECT_EQ(vm.StackPopObject(&id), 1);
    EXPECT_EQ(id, 0x99u);

    Vector w;
    w.x = 1;
    w.y = 2;
    w.z = 3;
    ASSERT_TRUE(vm.StackPushVector(w));
    EXPECT_EQ(qeltest::StackText(Stack()), "float 1, float 2, float 3");
    EXPECT_EQ(vm.StackPopVector(&v), 1);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);

    ASSERT_TRUE(vm.StackPushString(CQelString("hello")));
    EXPECT_EQ(vm.StackPopString(&text), 1);
    EXPECT_EQ(text, CQelString("hello"));
    EXPECT_EQ(Stack().GetStackPointer(), 0);
    EXPECT_EQ(vm.StackPopInteger(&i), 0) << "an empty stack";
}

TEST_F(ScriptRunTest, EngineStructuresCrossByCopy) {
    auto* mine = new qeltest::CountedStructure(2, 31);
    ASSERT_EQ(vm.StackPushEngineStructure(2, mine), 1);
    delete mine;
    void* out = nullptr;
    EXPECT_EQ(vm.StackPopEngineStructure(1, &out), 0) << "another structure number";
    ASSERT_EQ(vm.StackPopEngineStructure(2, &out), 1);
    EXPECT_EQ(static_cast<qeltest::CountedStructure*>(out)->value, 31);
    commands.DestroyGameDefinedStructure(2, out);

    vm.SetCommandImplementer(nullptr);
    qeltest::CountedStructure other(0, 1);
    EXPECT_EQ(vm.StackPushEngineStructure(0, &other), 0);
    EXPECT_EQ(Stack().GetStackPointer(), 0);
}

TEST_F(ScriptRunTest, ScriptParametersAndTheInputLock) {
    EXPECT_EQ(commands.m_nInitialized, 1) << "installing the implementer builds its commands";
    vm.SetScriptParams(1, 2, 3, 4, 5, CQelString("text"));
    const int expected[] = {0, 0, 1, 2, 3, 4, 5, 0};
    for (int index = -1; index <= 6; ++index) {
        EXPECT_EQ(vm.GetScriptParameter(index), expected[index + 1]) << index;
    }
    EXPECT_EQ(vm.GetScriptStringParameter(), CQelString("text"));

    g_inputDisabledTime = 0.0f;
    EXPECT_EQ(vm.RunScript(CQelString("xa_createzr52y"), 1, 1), 0);
    EXPECT_EQ(g_inputDisabledTime, 1.0f) << "set before the run, even for a missing script";
    g_inputDisabledTime = 0.0f;
    EXPECT_EQ(vm.RunScript(CQelString("a_createzr5"), 1, 1), 0);
    EXPECT_EQ(g_inputDisabledTime, 0.0f);
}

}  // namespace

namespace {

// The prepared-script cache: a script found again by name runs without
// being prepared again, until its resource holds other data.
TEST_F(ScriptRunTest, AScriptIsPreparedOnceUntilItsDataChanges) {
    const CVirtualMachineScriptCache& cache = vm.GetInternal()->m_cScriptCache;
    ASSERT_TRUE(source.PutSource("cached", "CONST.I 7\nRETN"));
    int type = 0;
    intptr_t value = 0;
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(vm.RunScript(CQelString("cached"), 1, 1), 1);
        ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
        EXPECT_EQ(value, 7);
    }
    EXPECT_EQ(cache.Prepared(), 1);
    // The same length, other bytes: found by its resource's new data, not
    // by its size.
    ASSERT_TRUE(source.PutSource("cached", "CONST.I 8\nRETN"));
    ASSERT_EQ(vm.RunScript(CQelString("cached"), 1, 1), 1);
    ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(cache.Prepared(), 2);
    // A script removed is gone, whatever the cache held.
    ASSERT_TRUE(source.Remove("cached"));
    EXPECT_EQ(vm.RunScript(CQelString("cached"), 1, 1), 0);
}

// A script changed and read again by another reader before the next run:
// its data is loaded and in place, as the cache's was, but the run must be
// of the new code.
TEST_F(ScriptRunTest, AScriptReloadedByAnotherReaderRunsItsNewCode) {
    ASSERT_TRUE(source.PutSource("reread", "CONST.I 7\nRETN"));
    int type = 0;
    intptr_t value = 0;
    ASSERT_EQ(vm.RunScript(CQelString("reread"), 1, 1), 1);
    ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
    ASSERT_EQ(value, 7);
    ASSERT_TRUE(source.PutSource("reread", "CONST.I 8\nRETN"));
    // The other reader demands the script's resource, which reads the new
    // bytes, and holds it over the run, then lets it go; a run after that
    // finds the data loaded and released.
    CRes* reader = g_pQelResMan->GetResObject(CResRef("reread"), CResJCS::kResType);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->Demand(), nullptr);
    for (int held = 1; held >= 0; --held) {
        ASSERT_EQ(vm.RunScript(CQelString("reread"), 1, 1), 1) << held;
        ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
        EXPECT_EQ(value, 8) << (held ? "the other reader holding it" : "let go");
        if (held) {
            reader->Release();
        }
    }
    if (g_pQelResMan->ReleaseResObject(reader) == 0) {
        delete reader;
    }
}

// A module's working set, a few hundred scripts taking turns, stays
// prepared: the second round prepares nothing.
TEST_F(ScriptRunTest, AModulesWorkingSetStaysPrepared) {
    constexpr int kScripts = 300;
    std::vector<CQelString> names;
    for (int k = 0; k < kScripts; ++k) {
        const std::string name = "ws" + std::to_string(k);
        ASSERT_TRUE(source.PutSource(name, "CONST.I " + std::to_string(k) + "\nRETN"));
        names.emplace_back(name.c_str());
    }
    const CVirtualMachineScriptCache& cache = vm.GetInternal()->m_cScriptCache;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < kScripts; ++k) {
            int type = 0;
            intptr_t value = 0;
            ASSERT_EQ(vm.RunScript(names[k], 1, 1), 1) << k;
            ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
            ASSERT_EQ(value, k);
        }
        EXPECT_EQ(cache.Prepared(), kScripts) << "round " << round;
    }
    EXPECT_EQ(cache.Count(), size_t(kScripts));
}

// Scripts taking turns in a round larger than the cache: each round finds
// most of them still prepared instead of each new one pushing out the next
// one due, and the cache keeps to its bound in bytes, the tables the runs
// built included.
TEST_F(ScriptRunTest, ARoundLargerThanTheCacheKeepsMostOfItPrepared) {
    constexpr int kScripts = 60;
    constexpr int kRoom = 40;
    std::vector<CQelString> names;
    for (int k = 0; k < kScripts; ++k) {
        const std::string name = "turn" + std::to_string(k);
        ASSERT_TRUE(source.PutSource(name, "CONST.I " + std::to_string(k) + "\nRETN"));
        names.emplace_back(name.c_str());
    }
    CVirtualMachineScriptCache& cache = vm.GetInternal()->m_cScriptCache;
    ASSERT_EQ(vm.RunScript(names[0], 1, 1), 1);
    const size_t each = cache.Bytes();
    ASSERT_GT(each, 0u);
    cache.SetMaxBytes(each * kRoom);
    for (int round = 0; round < 6; ++round) {
        const int before = cache.Prepared();
        for (int k = 0; k < kScripts; ++k) {
            int type = 0;
            intptr_t value = 0;
            ASSERT_EQ(vm.RunScript(names[k], 1, 1), 1) << k;
            ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
            ASSERT_EQ(value, k);
        }
        if (round > 0) {
            EXPECT_LE(cache.Prepared() - before, kScripts - kRoom / 2) << "round " << round;
        }
        EXPECT_LE(cache.Bytes(), each * kRoom) << "round " << round;
        EXPECT_LE(cache.Count(), size_t(kRoom)) << "round " << round;
    }
}

// A script whose file changes while it runs: a nested run by its name runs
// the new code, and the outer run goes on with the code it started with,
// though the cache dropped that entry.
TEST_F(ScriptRunTest, AScriptChangedWhileItRunsFinishesItsOwnCode) {
    ASSERT_TRUE(source.PutSource("outer", "CONST.S \"inner\"\nCMD 6 1\nCMD 1 1\nCONST.I 11\nCMD 1 1\nRETN"));
    ASSERT_TRUE(source.PutSource("inner", "CONST.S \"outer\"\nCMD 6 1\nCMD 1 1\nRETN"));
    commands.m_fOnRun = [&](const CQelString& name) {
        if (name == "inner") {
            EXPECT_TRUE(source.PutSource("outer", "CONST.I 22\nCMD 1 1\nRETN"));
        }
    };
    EXPECT_EQ(vm.RunScript(CQelString("outer"), 1, 1), 1);
    EXPECT_EQ(commands.m_lInts, std::vector<int>({22, 1, 1, 11}));
    EXPECT_EQ(vm.GetInternal()->m_cScriptCache.Prepared(), 3);
    commands.m_fOnRun = nullptr;
    commands.m_lInts.clear();
    EXPECT_EQ(vm.RunScript(CQelString("outer"), 1, 1), 1);
    EXPECT_EQ(commands.m_lInts, std::vector<int>({22}));
}

// A name is keyed by its text alone, whatever its string's array is long
// enough for or held before: a longer name is never taken for the 16-byte
// name it starts with, and a short one is read no further than its array.
TEST_F(ScriptRunTest, NamesAreKeyedByTheirTextAlone) {
    struct Case {
        const char* before;  // what the string held first, its array reused
        const char* name;
        int value;           // what the script gives; 0: no such script
    };
    const Case cases[] = {
        {"", "sixteen_chars_ok", 16},
        {"", "sixteen_chars_okX", 0},
        {"", "sixteen_chars_ok_and_more", 0},
        {"sixteen_chars_ok_and_more", "sixteen_chars_ok", 16},
        {"sixteen_chars_ok_and_more", "sixteen_chars_o", 15},
        {"", "sixteen_chars_o", 15},
        {"", "eight_ch", 8},
        {"", "nine_char", 9},
        {"nine_char", "eight_ch", 8},
        {"", "seven_c", 7},
        {"a_much_longer_earlier_name", "a", 1},
        {"a_much_longer_earlier_name", "eight_ch", 8},
        {"a_much_longer_earlier_name", "", 0},
    };
    for (const Case& c : cases) {
        if (c.value != 0) {
            ASSERT_TRUE(source.PutSource(c.name, "CONST.I " + std::to_string(c.value) + "\nRETN")) << c.name;
        }
    }
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            CQelString name(c.before);
            name = c.name;
            int type = 0;
            intptr_t value = 0;
            ASSERT_EQ(vm.RunScript(name, 1, 1), c.value != 0 ? 1 : 0) << c.before << " then " << c.name;
            if (c.value != 0) {
                ASSERT_EQ(vm.GetRunScriptReturnValue(&type, &value), 1);
                EXPECT_EQ(value, c.value) << c.before << " then " << c.name;
            }
        }
    }
}

// The cache looks up exactly the resource names: 1 to 16 of [a-zA-Z0-9_].
TEST_F(ScriptRunTest, OnlyResourceNamesAreLookedUp) {
    struct Case {
        const char* name;
        bool resource;
    };
    const Case cases[] = {
        {"a", true},          {"abc_09", true},     {"sixteen_chars_ok", true}, {"seventeen_chars_x", false},
        {"a.b", false},       {"a/b", false},       {"a b", false},             {"a-b", false},
        {"tab\there", false}, {"caf\xc3\xa9", false}, {"", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QelIsResourceName(c.name) != 0, c.resource) << c.name;
        if (c.resource) {
            ASSERT_TRUE(source.PutSource(c.name, "CONST.I 7\nRETN")) << c.name;
        }
        const CVirtualMachinePrepared* prepared = nullptr;
        EXPECT_EQ(vm.GetInternal()->m_cScriptCache.Get(CQelString(c.name), &prepared), c.resource ? 0 : -95) << c.name;
        EXPECT_EQ(prepared != nullptr, c.resource) << c.name;
        // Found again by name.
        EXPECT_EQ(vm.GetInternal()->m_cScriptCache.Get(CQelString(c.name), &prepared), c.resource ? 0 : -95) << c.name;
    }
}

}  // namespace
