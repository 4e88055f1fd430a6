#pragma once
// One spawned tile of a tiled area: its main lights, flame places, kept
// parts, live object, box, fade and fog. Owned by the partition node that
// holds it (nodedata::m_pTile). The tile spawning code fills it in; the
// frame reads the fade, draw countdown and fog scale. Game thread only.
#include "List.h"
#include "Vector.h"

class Gob;
class Part;
class PartLight;
class PartTriMesh;

struct TileData {
    TileData() = default;
    // Destroys the object and the flames; the parts are not destroyed.
    ~TileData();
    TileData(const TileData&) = delete;
    TileData& operator=(const TileData&) = delete;

    PartLight* m_pMainLight1 = nullptr;
    PartLight* m_pMainLight2 = nullptr;
    Part* m_pFlamePosition1 = nullptr;
    Part* m_pFlamePosition2 = nullptr;
    Gob* m_pFlameObject1 = nullptr;
    Gob* m_pFlameObject2 = nullptr;
    List<Part*> m_pParts;
    // The tile's live object; owned.
    Gob* m_pObject = nullptr;
    Vector m_vPosition;
    int m_nStaticTile = 0;
    Vector m_vBoxMin{1000000.0f, 1000000.0f, 1000000.0f};
    Vector m_vBoxMax{1000000.0f, 1000000.0f, 1000000.0f};
    float m_fFade = 1.0f;
    float m_fFadeTarget = 1.0f;
    int m_nUnused = 0;
    List<TileData*> m_pNeighbours;
    List<void*> m_pSpare;
    List<PartTriMesh*> m_pNeighbourLitMeshes;
    List<PartTriMesh*> m_pLitMeshes;
    int m_nDrawCountdown = 4;
    // While set, the fog scale stays where it is.
    bool m_bHoldFog = false;
    float m_fFogScale = 1.0f;
};
