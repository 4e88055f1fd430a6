// Writes saved script situations into the corpus folder given as the
// argument: one that carries code recording the int on its stack, one whose
// script was missing when it was saved.
#include <string>
#include <vector>

#include "CQelString.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CVirtualMachineStack.h"
#include "GffWriter.h"
#include "JcsAssembler.h"
#include "SeedCorpus.h"

namespace {

std::string Situation(const std::string& code, int position) {
    return qeltest::WriteGffBytes("SAV ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, static_cast<int>(code.size()), "CodeSize");
        if (!code.empty()) {
            gff.WriteFieldVOID(&top, code.data(), static_cast<uint32_t>(code.size()), "Code");
        }
        gff.WriteFieldDWORD(&top, 0, "CRC");
        gff.WriteFieldINT(&top, position, "InstructionPtr");
        gff.WriteFieldINT(&top, 0, "SecondaryPtr");
        gff.WriteFieldCQelString(&top, CQelString("action"), "Name");
        gff.WriteFieldINT(&top, 1, "StackSize");
        CVirtualMachineStack stack;
        stack.PushValue(CVirtualMachineStack::TYPE_INT, 7);
        CResStruct inner;
        gff.AddStructToStruct(&inner, &top, "Stack", 0);
        stack.SaveStack(&gff, &inner);
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::string script = jcsasm::AssembleOrEmpty("JMP action\nRETN\naction: CMD 1 1\nRETN\n");
    const std::string code = script.size() > 13 ? script.substr(13) : std::string();
    std::vector<qeltest::NamedSeed> seeds;
    seeds.push_back({"carried.gff", Situation(code, 0)});
    seeds.push_back({"resume_inside.gff", Situation(code, 8)});
    seeds.push_back({"no_code.gff", Situation(std::string(), 0)});
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
