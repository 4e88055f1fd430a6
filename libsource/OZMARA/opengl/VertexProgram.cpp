#include "VertexProgram.h"

#include <algorithm>
#include <vector>

int usearbvertexprograms = 1;

VertexProgram* g_pBumpyShinySkinPass1 = nullptr;
VertexProgram* g_pBumpyShinySkinPass2 = nullptr;
VertexProgram* g_pBumpyShinySkinPass2_3bone = nullptr;
VertexProgram* g_pBumpyShinyPass1 = nullptr;
VertexProgram* g_pBumpyShinyPass2 = nullptr;
VertexProgram* g_pBumpyShinyPass3 = nullptr;
VertexProgram* g_pBumpyShinyPass4 = nullptr;
VertexProgram* g_pBumpyShinyPass5 = nullptr;
VertexProgram* g_pSkinBumpedOutVP = nullptr;
VertexProgram* g_pSkinBumpedOutWithTangentVP = nullptr;
VertexProgram* g_pBumpedOutVP = nullptr;

const char* szStandardVPARB = "";
const char* szStandardFogVPARB = "";
const char* szSkinVPARB = "";
const char* szSkinBumpedOutVPARB = "";
const char* szBumpedOutVPARB = "";
char* szBumpyShinyVPARB = nullptr;
char* szBumpyShinySkinVPARB = nullptr;
const char* szBumpyShinySetupVPARB = "";
const char* szBumpyShinySkinSetupVPARB = "";
const char* cStandardVP = "";
const char* cSkin3BoneVP = "";

namespace {

// Every live program, in creation order.
std::vector<VertexProgram*>& Programs() {
    static std::vector<VertexProgram*>* programs = new std::vector<VertexProgram*>;
    return *programs;
}

}  // namespace

VertexProgram::VertexProgram(const char* text) : m_pText(text) {
    Programs().push_back(this);
}

VertexProgram::~VertexProgram() {
    std::vector<VertexProgram*>& programs = Programs();
    programs.erase(std::remove(programs.begin(), programs.end(), this), programs.end());
}

void VertexProgram::Enable(Part*, bool) {}

void VertexProgramManager::ResetVertexPrograms() {
    for (VertexProgram* program : Programs()) {
        program->m_nId = 0;
        program->m_bBuilt = 0;
    }
}

void TrackMatrices() {}

void OzmVertexProgramMakeCurrent() {}
