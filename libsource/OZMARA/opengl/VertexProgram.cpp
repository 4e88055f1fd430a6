/*
 * Builds ARB vertex programs from text on demand and binds them for drawing. Enable takes the
 * cheapest path that fits: a plain rebind when nothing has changed since the previous Enable, a
 * reload of the light constants with a rebind, or a full Assemble. The globals lastProg, wasLit
 * and currentframe, together with the light manager's update flag, are shared by all programs and
 * decide between these paths. Constructors enter each program in the manager's list, which
 * ResetVertexPrograms walks to drop the GL objects.
 */
#include "VertexProgram.h"

#include "COzmInternal.h"
#include "Gob.h"
#include "LightManager.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLExt.h"
#include "OzmGLMesh.h"
#include "Part.h"
#include "Scene.h"

#include <GL/gl.h>
#include <GL/glext.h>

int usearbvertexprograms = 1;
int currentframe = 0;
const char* lastProg = nullptr;
bool wasLit = false;

List<VertexProgram*> VertexProgramManager::cm_listExistentVertexPrograms;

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

char* szBumpyShinyVPARB = nullptr;
char* szBumpyShinySkinVPARB = nullptr;

namespace {

// The light manager of the scene being drawn, or null.
LightManager* SceneLights() {
    Scene* scene = static_cast<Scene*>(currentscene);
    return scene != nullptr ? scene->m_pLightManager : nullptr;
}

// A null part counts as having an object. The same answer goes to the light code and to its
// constants, so the two agree.
bool WithoutObject(Part* part) {
    return part != nullptr && part->m_pGob == nullptr;
}

// Does nothing without a current scene or when that scene has no light manager.
void LoadLightConstants(Part* part, int count) {
    if (LightManager* lights = SceneLights())
        lights->SetUpVertexProgramLightShaderConstants(count, WithoutObject(part) ? 1 : 0);
}

}  // namespace

// The vertex declaration is the shader's inputs, which the program text
// names itself here.
VertexProgram::VertexProgram(const char* text, const unsigned*) : m_pText(text != nullptr ? text : "") {
    VertexProgramManager::cm_listExistentVertexPrograms.Add(this);
}

VertexProgram::~VertexProgram() {
    // GL is asked whether the name still denotes a program before it is deleted; the list entry
    // goes in either case.
    if (usearbvertexprograms && m_nId != 0 && g_OzmGlMesh.IsProgramARB != nullptr &&
        g_OzmGlMesh.DeleteProgramsARB != nullptr && g_OzmGlMesh.IsProgramARB(m_nId))
        g_OzmGlMesh.DeleteProgramsARB(1, &m_nId);
    VertexProgramManager::cm_listExistentVertexPrograms.Remove(this);
}

void VertexProgram::Bind() {
    if (usearbvertexprograms && g_OzmGl.BindProgramARB != nullptr)
        g_OzmGl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, m_nId);
}

void VertexProgram::Enable(Part* part, bool lit) {
    // The text is compared by pointer, not by content. Bind is still called on this path, because
    // something else, such as TrackMatrices, may have changed the binding.
    if (m_nId != 0 && m_pText == lastProg && LightManager::cm_bLightManagerUpdated == 0 && lit == wasLit &&
        OzmNonRadeon8500Validate()) {
        Bind();
        return;
    }
    lastProg = m_pText;
    wasLit = lit;
    // Cleared even by an unlit call that loads no constants. A later lit call then differs from
    // wasLit, so it misses the short path and loads them if it has a part.
    LightManager::cm_bLightManagerUpdated = 0;
    if (part != nullptr && lit)
        LoadLightConstants(part, m_nLightCount);
    // At most one assembly per program per geometry pass; an unlit program
    // never needs another; a lit one only while the head light may change
    // its light code.
    if (m_nBuildFrame == currentframe ||
        (usearbvertexprograms && m_nId != 0 && !lit && g_OzmGlMesh.IsProgramARB != nullptr &&
         g_OzmGlMesh.IsProgramARB(m_nId)) ||
        (m_bBuilt && COzmInternal::m_nHeadLightEnabled == 0)) {
        Bind();
        return;
    }
    Assemble(part, lit);
}

void VertexProgram::Assemble(Part* part, bool lit) {
    m_nBuildFrame = currentframe;
    // Starts again from the bare text, so light code from an earlier assembly does not pile up.
    m_sSource = m_pText;
    if (lit && m_nLightCount > 0)
        LightManager::SetupVertexProgramLights(m_sSource, m_nLightCount, WithoutObject(part) ? 1 : 0);
    // An ARB program ends at this word, so it has to follow the light code.
    m_sSource += "END";
    // A rebuild keeps its existing name and replaces the text loaded under it.
    if (m_nId == 0 && usearbvertexprograms && g_OzmGl.GenProgramsARB != nullptr)
        g_OzmGl.GenProgramsARB(1, &m_nId);
    if (usearbvertexprograms) {
        // ProgramStringARB loads into whichever program is bound, so the bind has to come first.
        Bind();
        if (g_OzmGl.ProgramStringARB != nullptr)
            g_OzmGl.ProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                                     static_cast<int>(m_sSource.size()), m_sSource.data());
        OzmGetVertexProgramARBError(m_sSource.c_str());
    }
    if (part != nullptr && currentscene != nullptr && lit)
        LoadLightConstants(part, m_nLightCount);
    m_bBuilt = 1;
}

void VertexProgramManager::ResetVertexPrograms() {
    for (int i = 0; i < cm_listExistentVertexPrograms.count; ++i) {
        VertexProgram* program = cm_listExistentVertexPrograms[i];
        if (program->m_nId != 0 && g_OzmGlMesh.DeleteProgramsARB != nullptr)
            g_OzmGlMesh.DeleteProgramsARB(1, &program->m_nId);
        // Name and built flag are cleared together: a zero name makes Assemble generate a new one,
        // and a built flag left set could let Enable skip the assembly.
        program->m_nId = 0;
        program->m_bBuilt = 0;
    }
}

// Binding is all that is needed, since the texts read the matrices from GL state themselves.
void TrackMatrices() {
    if (usearbvertexprograms && g_OzmGl.BindProgramARB != nullptr)
        g_OzmGl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
}

void OzmVertexProgramMakeCurrent() {
    // Until this advances, a program already assembled in the pass is just bound again, even if
    // the head light has changed since.
    ++currentframe;
}

int OzmGetVertexProgramARBError(const char*) {
    if (g_OzmGlBackEnd.GetString == nullptr || g_OzmGlBackEnd.GetIntegerv == nullptr)
        return -1;
    const unsigned char* error = g_OzmGlBackEnd.GetString(GL_PROGRAM_ERROR_STRING_ARB);
    int position = -1;
    // An empty error string means the load succeeded, so the position stays -1.
    if (error != nullptr && error[0] != 0)
        g_OzmGlBackEnd.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    return position;
}
