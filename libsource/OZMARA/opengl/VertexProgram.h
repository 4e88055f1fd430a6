#pragma once
// Vertex programs as the renderer device sees them: the standard programs
// it builds at every start and the manager that drops their GL objects at
// shut-down. The programs' texts, assembly and binding come with the
// renderer's vertex-program code; until then a program keeps its text and
// builds nothing.

class Part;

class VertexProgram {
public:
    explicit VertexProgram(const char* text);
    virtual ~VertexProgram();
    VertexProgram(const VertexProgram&) = delete;
    VertexProgram& operator=(const VertexProgram&) = delete;

    // Builds the program when it has no GL object (with the lights when
    // lit) and binds it.
    void Enable(Part* part, bool lit);

    const char* GetText() const { return m_pText; }
    unsigned GetId() const { return m_nId; }
    int IsBuilt() const { return m_bBuilt; }

private:
    friend class VertexProgramManager;
    const char* m_pText;
    unsigned m_nId = 0;
    int m_bBuilt = 0;
};

class VertexProgramManager {
public:
    // Every program loses its GL object and builds again on its next Enable.
    static void ResetVertexPrograms();
};

// ARB vertex programs are in use (1 at start).
extern int usearbvertexprograms;

// Binds program 0 to the vertex-program target.
void TrackMatrices();
// Makes the vertex programs of the frame current; the vertex-program code
// fills it in, until then nothing is bound.
void OzmVertexProgramMakeCurrent();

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

// Their ARB texts. The two bumpy-shiny texts are generated and freed by
// the device's shut-down (null when not generated).
extern const char* szStandardVPARB;
extern const char* szStandardFogVPARB;
extern const char* szSkinVPARB;
extern const char* szSkinBumpedOutVPARB;
extern const char* szBumpedOutVPARB;
extern char* szBumpyShinyVPARB;
extern char* szBumpyShinySkinVPARB;
// The set-up halves of the two bumpy-shiny texts; extension detection
// appends the tail its shading path needs.
extern const char* szBumpyShinySetupVPARB;
extern const char* szBumpyShinySkinSetupVPARB;
// The older texts: the one used when ARB programs are off (never
// compiled), and the three-bone skin program of the editor start.
extern const char* cStandardVP;
extern const char* cSkin3BoneVP;
