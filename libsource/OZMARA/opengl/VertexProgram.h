#pragma once
// Vertex programs: a named ARB vertex-program text compiled into a GL
// program object on demand, with the light manager's per-light code
// appended when the draw is lit. A program is assembled at most once per
// geometry pass (OzmVertexProgramMakeCurrent advances the pass counter).
//
// The program environment (GL_VERTEX_PROGRAM_ARB, four floats an entry) is
// one layout shared by every text and caller:
//   12  light position (object space, w 1); the bumped-out shell: x the
//       push-out distance along the normal, w the colour of all components
//   13  eye position (object space, w 1) of a skinned bump pass
//   14  light attenuation (constant, linear, quadratic)
//   15  colour constant: the standard texts write (w, w, w, z) of it
//   16  (0, 2, 3, 1): reflection factor 2, entries per bone 3, w 1
//   18 to 68  bone palette, rows 18 + 3 slot + i = (rotation row i, move i)
//   87 downward  five entries per light (82 down with the head light)
//   88  camera position; 89 (0, 0, 0, 1)
//   90, 91, 92  camera-to-world rows (world z, y, x) with the camera in w
//   93, 94, 95  material colours of the light code
// Attributes: position, normal, colour, coordinate sets 0 to 3, generic 1
// bone weights, 4 palette slots, 12 to 14 tangent, binormal and normal.
//
// Programs are owned by whoever made them and live for the run; only
// ResetVertexPrograms drops their GL objects. Game thread only.
#include <string>

#include "List.h"

class Part;

class VertexProgram {
public:
    // Keeps the text (not copied: it must outlive the program); the
    // declaration is kept beside it and read by nothing. No GL call.
    explicit VertexProgram(const char* text, const unsigned* declaration = nullptr);
    // Deletes the GL object, leaves the manager's list.
    ~VertexProgram();
    VertexProgram(const VertexProgram&) = delete;
    VertexProgram& operator=(const VertexProgram&) = delete;

    // Makes the program current for drawing part (may be null), lit or not,
    // assembling and loading it first when it needs that. Enabling
    // GL_VERTEX_PROGRAM_ARB itself is the caller's business.
    void Enable(Part* part, bool lit);

    const char* GetText() const { return m_pText; }
    // The last assembled source: the text, the light code, "END".
    const std::string& GetSource() const { return m_sSource; }
    unsigned GetId() const { return m_nId; }
    int IsBuilt() const { return m_bBuilt; }
    int GetBuildFrame() const { return m_nBuildFrame; }

private:
    friend class VertexProgramManager;
    void Bind();
    void Assemble(Part* part, bool lit);

    const char* m_pText;
    std::string m_sSource;
    unsigned m_nId = 0;
    // Lights the appended code serves.
    int m_nLightCount = 3;
    int m_nBuildFrame = -1;
    int m_bBuilt = 0;
};

class VertexProgramManager {
public:
    // Every program alive, in creation order.
    static List<VertexProgram*> cm_listExistentVertexPrograms;
    // Every program loses its GL object and builds again on its next Enable.
    static void ResetVertexPrograms();
};

// ARB vertex programs are in use (1 at start).
extern int usearbvertexprograms;
// The program-build pass counter, and the text and lit flag of the most
// recent Enable of any program.
extern int currentframe;
extern const char* lastProg;
extern bool wasLit;

// Binds program 0 to the vertex-program target (with ARB programs on).
void TrackMatrices();
// Starts a geometry pass: programs may be assembled once more.
void OzmVertexProgramMakeCurrent();
// Reads the load error of the text just loaded; nothing is reported. The
// error position, -1 when the text loaded cleanly (or no GL to ask).
int OzmGetVertexProgramARBError(const char* text);

// The programs the device builds at every start.
extern VertexProgram* g_pBumpyShinySkinPass1;
extern VertexProgram* g_pBumpyShinySkinPass2;
extern VertexProgram* g_pBumpyShinySkinPass2_3bone;
extern VertexProgram* g_pBumpyShinyPass1;
extern VertexProgram* g_pBumpyShinyPass2;
extern VertexProgram* g_pBumpyShinyPass3;
extern VertexProgram* g_pBumpyShinyPass4;
extern VertexProgram* g_pBumpyShinyPass5;
extern VertexProgram* g_pSkinBumpedOutVP;
extern VertexProgram* g_pSkinBumpedOutWithTangentVP;
extern VertexProgram* g_pBumpedOutVP;

// The catalogue (VertexProgramTexts.cpp): ARB texts without their "END".
extern const char* szStandardVPARB;
extern const char* szStandardFogVPARB;
extern const char* szStandardCubeVPARB;
extern const char* szStandardLightmapCubeVPARB;
extern const char* szSkinVPARB;
extern const char* szSkinFogVPARB;
extern const char* szSkinCubeMapVPARB;
extern const char* szSkinBumpedOutVPARB;
extern const char* szNewSkinBumpyVPARB;
extern const char* szBumpedOutVPARB;
extern const char* cHoloVPARB;
extern const char* cHoloSkinVPARB;
// The skin's motion-blur smear: trailing vertices (normal against the
// motion, entry 12) pulled back along it and fanned sideways (entries 13,
// 14, 17, 69); leading ones moved against their normal.
extern const char* szSkinMotionBlurVPARB;
// The two bumpy-shiny texts are composed by extension detection from a
// set-up half and the tail of its shading path, and freed by the device's
// shut-down (null when not composed).
extern char* szBumpyShinyVPARB;
extern char* szBumpyShinySkinVPARB;
extern const char* szBumpyShinySetupVPARB;
extern const char* szBumpyShinySkinSetupVPARB;
// The older texts: the one used when ARB programs are off (never
// compiled), and the three-bone skin program of the editor start.
extern const char* cStandardVP;
extern const char* cSkin3BoneVP;
// Vertex layouts the render paths name their programs with.
extern const unsigned cStandardVPDeclaration[];
extern const unsigned cBumpMapOnePassVPDeclaration[];
