#pragma once
// One cell of a room's grass grid: the grass faces of the room's box-tree
// mesh that fell into it, its box, and the blades (upright textured quads)
// built from those faces while the camera is within 30 units. Every face
// reseeds the generator from its corners, so rebuilt blades come back the
// same. Drawing fades the grass out from 15 to 30 units and sways the
// blades of near bins in the wind. Owned by the partition node that holds
// it. Game thread only.
#include <cstdint>

#include "List.h"
#include "COzmTexture.h"
#include "SafePointer.h"
#include "Vector.h"

class MdlNodeTriMesh;
class PartTriMesh;
class WindManager;
struct MaxFace;

// One grass face: its world corners (x, y, z of each corner in face
// order), the face, its ground mesh and its blade count.
struct COzmTriangleListElem {
    List<float> m_pCorners;
    const MaxFace* m_pFace = nullptr;
    PartTriMesh* m_pMesh = nullptr;
    int m_nBlades = 0;
};

class COzmTriangleBin {
public:
    // Flag bits.
    static constexpr unsigned char kArrays = 0x01;
    static constexpr unsigned char kBoxStarted = 0x02;
    static constexpr unsigned char kBuilt = 0x04;
    static constexpr unsigned char kLightMapped = 0x08;
    static constexpr unsigned char kVertexColoured = 0x10;
    // Most blades one bin holds: a denser grass loses the faces beyond.
    static constexpr int kMaxBlades = 65535;

    COzmTriangleBin() = default;
    // Frees the blades and releases the grass texture.
    virtual ~COzmTriangleBin();
    COzmTriangleBin(const COzmTriangleBin&) = delete;
    COzmTriangleBin& operator=(const COzmTriangleBin&) = delete;

    // Adds a face of the ground mesh; a face too small for one blade (or
    // beyond the bin's blade limit) is not kept.
    virtual void AddTriangle(const MaxFace& face, PartTriMesh* mesh, MdlNodeTriMesh* node);
    // The centre and radius from the box, once every face is in.
    virtual void FinishGeometry();
    void SetMinDistanceSquared(float d2) { m_fDistanceSquared = d2; }
    // Builds the blades unless built (nothing without blades).
    virtual void BuildGrassPolys();
    virtual void CreateArrays();
    // Light-mapped bins: the faces grouped by ground mesh, and one run
    // (blade count, light map) per group in blade order.
    virtual void SortTriangles();
    virtual void DestroyGrassPolys();
    // Draws the blades when the bin's material is material.
    virtual void RenderGrassPolys(int material, const Vector& eye, WindManager* wind);
    // Swings the blade tops in the wind (built blades, animating scene).
    virtual void UpdateGrassForWind(WindManager* wind);
    // The colours stay as built.
    virtual void ReloadColor() {}
    // The middle of the box.
    Vector Centre() const { return m_vCentre; }
    int GetBladeCount() const { return m_nBlades; }
    // A blade's four corners (bottom two first) and their attribute
    // records; (0, 0, 0) and null outside the built blades.
    Vector GetBladeCorner(int blade, int corner) const;
    const unsigned char* GetAttributes(int blade, int corner) const;
    // The blades lie in segments, one per light-map run of a light-mapped
    // bin and one for any other bin: the segment's positions, then its
    // attribute records.
    struct Span {
        int first = 0;
        int blades = 0;
        float* positions = nullptr;
        unsigned char* attributes = nullptr;
    };
    int SegmentCount() const;
    Span SegmentSpan(int segment) const;

    // qsort order of faces: by ground-mesh address, lower first.
    static int GrassSortTris(const void* a, const void* b);

    // Squared distances of the sway (15 units) and of the far edge (30).
    static float m_fNearRadiusSquared;
    static float m_fFarRadiusSquared;

    // Bytes per blade vertex: 32, 36 (vertex-coloured) or 40 (light-mapped).
    uint16_t m_nStride = 0;
    unsigned char m_nFlags = 0;
    float m_fDistanceSquared = 0.0f;
    // Half the box's diagonal.
    float m_fRadius = 0.0f;
    int m_nBlades = 0;
    // The surface row of the first face.
    int m_nMaterial = -1;
    Vector m_vBoxMin;
    Vector m_vBoxMax;
    Vector m_vCentre;
    // 4 x blades positions (12 bytes each), then their attribute records.
    float* m_pBlock = nullptr;
    int m_nAttributeOffset = 0;
    List<COzmTriangleListElem> m_pFaces;
    SafePointer<COzmTexture> m_pGrassTexture;
    // Light-mapped bins: consecutive blade runs and their light maps (the
    // ground meshes' materials own the textures).
    List<int> m_pRunCounts;
    List<COzmTexture*> m_pRunLightMaps;

private:
    void SwayBlades(WindManager* wind, float* positions, int blades, float scale, float k, float dt);
};

// Grass switches: sway near bins, draw textured, let the wind blow, the
// spring of the blades, keep light maps.
extern int newgrass;
extern int rendertexturedgrass;
extern int enablegrasswind;
extern float grassstiffness;
extern int enablelightmap;
