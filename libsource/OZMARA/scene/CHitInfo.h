#pragma once
// The query and answer of every segment hit check of the renderer: what may
// be hit, how meshes are tested, and the nearest hit found. Callers reuse
// one record with Reset or ClearOutput; a null record means DefaultHitInfo,
// whose outputs every such test overwrites. Game thread only.
#include "List.h"
#include "SafePointer.h"
#include "Vector.h"

class COzmObject;

class CHitInfo {
public:
    // Every surface material, no trigger volume.
    static constexpr int kDefaultSurfaceMask = static_cast<int>(0xBFFFFFFF);
    // Bit of surfaceMask that lets trigger volumes be hit; also their hitSurface.
    static constexpr int kTriggerSurface = 0x40000000;

    CHitInfo(int staticOnly, int surfaceMask, int boxMode);
    ~CHitInfo();
    CHitInfo(const CHitInfo&) = delete;
    CHitInfo& operator=(const CHitInfo&) = delete;

    // As the constructor, keeping the ignore list's storage.
    void Reset(int staticOnly, int surfaceMask, int boxMode);
    // Clears every answer field.
    void ClearOutput();

    int m_nStaticOnly;
    int m_nSurfaceMask;
    // Objects the scene's test skips; not owned.
    List<COzmObject*> m_pIgnoreList;
    // Non-zero: mesh parts are tested by their widened bounding boxes.
    int m_nBoxMode;
    // 0 nothing, 1 static geometry, 2 an object (the scene sets it).
    int m_nResult;
    // World coordinates after an object test.
    Vector m_vHitPoint;
    // In the frame of the part hit.
    Vector m_vLocalHitPoint;
    int m_nHitSurface;
    SafePointer<COzmObject> m_pHitObject;
    // Face of a box-tree mesh; -1 none.
    int m_nHitFace;
    Vector m_vHitNormal;
    // Points into the model's name table; not owned.
    const char* m_pHitPartName;
    void* m_pHitUserData;
    void* m_pHitNode;
    // Set: a segment starting inside a tested box does not hit that box.
    int m_nKeepEnd;
    bool m_bSkipClassifiedModels;
    bool m_bSkipFaded;
    bool m_bHonourIgnoreFlag;
    bool m_bSkipStaticGeometry;
    bool m_bIncludeFlaggedModels;
};

// The record of every test given none.
extern CHitInfo DefaultHitInfo;
// Added on each side of a mesh's box in box mode; the client's camera
// update sets it.
extern Vector g_HitCheckBoxExpansion;
// An object this transparent or more is not hit while skipFaded is set.
extern float mindooralpha;
// Widening of a computed object bounding sphere.
extern float gobspherescaling;
// Non-zero: every part merges its children's spheres, geometry or not.
extern int alwaysdominspheres;
