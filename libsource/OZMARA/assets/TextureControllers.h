#pragma once
// The procedural texture controllers a texture's parameter text can name
// ("proceduretype"): water, waves, a cellular pattern, drifting noise,
// ripples, sprite-sheet cycling, random static, rings and the dirt of
// areas. Kinds whose texture does not suit them (a size, a texel size) do
// nothing.
#include <vector>

#include "TextureController.h"

// Where each texel of a texture samples a coarser grid: the two rows and
// columns (the second wrapping) and the share of the second, worked out
// once per size.
struct GridSampler {
    void Build(int gridWidth, int gridHeight, int width, int height);
    // The bilinear sample of the grid (gridWidth x gridHeight values) at a texel.
    float Sample(const float* grid, int y, int x) const {
        const float* a = grid + m_Rows[2 * y];
        const float* b = grid + m_Rows[2 * y + 1];
        const int c0 = m_Columns[2 * x], c1 = m_Columns[2 * x + 1];
        const float ax = m_ColumnShare[x], ay = m_RowShare[y];
        const float top = a[c0] * (1.0f - ax) + a[c1] * ax;
        const float bottom = b[c0] * (1.0f - ax) + b[c1] * ax;
        return top * (1.0f - ay) + bottom * ay;
    }
    // Row starts (grid index of column 0) and columns, two per texel row or column.
    std::vector<int> m_Rows;
    std::vector<int> m_Columns;
    std::vector<float> m_RowShare;
    std::vector<float> m_ColumnShare;
};

class WaterTextureController : public TextureController {
public:
    explicit WaterTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    ~WaterTextureController() override;
    void ParseField(char* line) override;
    void Init() override;
    void Control() override;

    int m_nGridWidth = 31;
    int m_nGridHeight = 31;
    float* m_pHeights = nullptr;
    float* m_pNewHeights = nullptr;
    float* m_pVelocities = nullptr;
    float m_fForceAngle = 0.0f;
    float m_fDirectionAngle = 0.0f;
    float m_fForceCycleSpeed = 57.2957763671875f;
    float m_fDirectionCycleSpeed = 2.864788770675659f;
    unsigned char* m_pImage = nullptr;
    unsigned char* m_pImage2 = nullptr;
    int m_nFrameParity = 0;
    GridSampler m_Sampler;

private:
    void Release();
    void Simulate(float dt);
    void Resample();
};

class WaveTextureController : public TextureController {
public:
    explicit WaveTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    ~WaveTextureController() override;
    void Init() override;
    void Control() override;

    float* m_pCurrent = nullptr;
    float* m_pPrevious = nullptr;
    unsigned char* m_pBytes = nullptr;

private:
    void Release();
};

class LifeTextureController : public TextureController {
public:
    explicit LifeTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    ~LifeTextureController() override;
    void Init() override;
    void Control() override;

    unsigned char* m_pCells = nullptr;
    unsigned char* m_pSnapshot = nullptr;

private:
    void Release();
};

class PerlinTextureController : public TextureController {
public:
    explicit PerlinTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    ~PerlinTextureController() override;
    void Init() override;
    void Control() override;
    // n x n noise texels of the octaves n needs into image.
    virtual void BuildPerlinImage(unsigned char* image, int n);

    unsigned char* m_pFrom = nullptr;
    unsigned char* m_pTo = nullptr;
    unsigned char* m_pBlended = nullptr;
    float m_fBlend = 0.0f;

private:
    void Release();
};

class PellocTextureController : public TextureController {
public:
    explicit PellocTextureController(COzmTextureBasic* texture);
    ~PellocTextureController() override;
    void ParseField(char* line) override;
    void Init() override;
    void Control() override;
    // One ripple step of the grid (with a random impulse).
    virtual void BuildPellocImage();

    int m_nGridWidth = 15;
    int m_nGridHeight = 15;
    float* m_pNew = nullptr;
    float* m_pCurrent = nullptr;
    float* m_pPrevious = nullptr;
    unsigned char* m_pOutput = nullptr;
    float m_fBlend = 0.0f;
    GridSampler m_Sampler;

    // Shared by every ripple texture.
    static int s_nCounter;
    static float s_fTime;

private:
    void Release();
};

class CycleTIDTextureController : public TextureController {
public:
    explicit CycleTIDTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    void ParseField(char* line) override;
    void Init() override {}
    void Control() override;

    float m_fFPS = 1.0f;
    int m_nIndex = 0;
    float m_fTime = 0.0f;
};

class RandomTextureController : public TextureController {
public:
    explicit RandomTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    ~RandomTextureController() override;
    void Init() override;
    void Control() override;

    unsigned char* m_pNoise = nullptr;
};

class RingDistortTextureController : public TextureController {
public:
    explicit RingDistortTextureController(COzmTextureBasic* texture) : TextureController(texture) {}
    ~RingDistortTextureController() override;
    bool IsLinear() override { return true; }
    void Init() override;
    void Control() override;

    unsigned char* m_pImage = nullptr;
    float m_fPhase = 0.0f;
};

// The dirt parameters of an area for one dirt kind (0 to 2).
struct OzmDirtParameters {
    int m_nColour = 0;
    int m_nSize = 0;
    int m_nFormula = 0;
    int m_nFunction = 0;
};
// The current area's dirt of a kind; false without a world server, module
// or area. The client installs it; null answers false.
extern bool (*OzmGetAreaDirt)(int kind, OzmDirtParameters* out);

class DirtyTextureController : public TextureController {
public:
    DirtyTextureController(COzmTextureBasic* texture, int dirtKind)
        : TextureController(texture), m_nDirtKind(dirtKind) {}
    ~DirtyTextureController() override;
    int GetDirtKind() const { return m_nDirtKind; }
    void Init() override;
    void Control() override;
    // A size^3 voxel image of the colour's channels (sizes above
    // kMaxDirtSize are cut to it).
    virtual void Init(int colour, int size, int formula, int function);

    int m_nDirtKind;
    int m_nFormula = 0;
    unsigned char* m_pVoxels = nullptr;
};

// A new controller of the kind the word names (compared exactly) for the
// texture; null for any other word. Sets *threeD for the dirt kinds.
TextureController* NewTextureController(const char* word, COzmTextureBasic* texture, bool* threeD);
// The frame's time step.
extern float DeltaT;
// Fixed settings of the kinds.
extern int enablerandomimpulses;
extern int filterwater;
extern int lowqualityblur2;
