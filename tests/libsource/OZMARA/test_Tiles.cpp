// Tiles in the space partition: their kept parts, named lights and flame
// places, neighbours, and the relighting their light changes queue.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "BSPNode.h"
#include "Gob.h"
#include "LightManager.h"
#include "MdlNodeLight.h"
#include "NewCOzmObject.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "RoomFixture.h"
#include "Scene.h"
#include "SceneBSP.h"
#include "StaticLighting.h"
#include "TileData.h"
#include "nodedata.h"

namespace {

// A tile model: root, a floor of side 10, a box-tree mesh, the main light
// "<name>ml1", the flame place "<name>sl1" and a plain light.
Model* TileModel(const char* name) {
    scenetest::ModelBuilder builder(name);
    Model* model = builder.m_pModel;
    MdlNode* root = builder.Dummy(name);
    auto* floor = builder.Add(new MdlNodeTriMesh, "floor", root);
    roomtest::SetFloor(model, floor, 10.0f, 1);
    auto* walk = builder.Add(new MdlNodeAABB, "walk", root);
    roomtest::SetFloor(model, walk, 10.0f, 1);
    auto* main = builder.Add(new MdlNodeLight, (std::string(name) + "ml1").c_str(), root);
    main->m_nDynamicType = 0;
    builder.Dummy((std::string(name) + "sl1").c_str(), root);
    builder.Dummy("decoration", root);
    return model;
}

// One leaf per quarter round (5, 5): the cells at (0, 0), (0, 10),
// (10, 0) and (10, 10).
BSPNode* TileTree() {
    BSPNode* root = new BSPNode(Vector(1, 0, 0), -5.0f);
    for (BSPNode** half : {&root->left, &root->right}) {
        *half = new BSPNode(Vector(0, 1, 0), -5.0f);
        (*half)->left = new BSPNode(Vector(0, 1, 0), -5.0f);
        (*half)->right = new BSPNode(Vector(0, 1, 0), -5.0f);
        (*half)->left->leaf = (*half)->right->leaf = 1;
    }
    return root;
}

}  // namespace

class TileTest : public roomtest::ServedTest {
protected:
    void SetUp() override {
        roomtest::ServedTest::SetUp();
        scene.m_pBSP = TileTree();
        staticlightbucket.Reset();
    }
    void TearDown() override {
        staticlightbucket.Reset();
        owned.reset();  // before the models it holds parts of
        roomtest::ServedTest::TearDown();
    }
    std::set<TileData*> Neighbours(const Vector& at) {
        TileData* tile = SceneBSPGetTileData(&scene, at);
        std::set<TileData*> out;
        for (int i = 0; tile != nullptr && i < tile->m_pNeighbours.count; ++i)
            out.insert(tile->m_pNeighbours[i]);
        return out;
    }
    std::unique_ptr<Scene> owned = std::make_unique<Scene>("tiles");
    Scene& scene = *owned;
};

TEST_F(TileTest, TilesTenApartAreNeighbours) {
    Hold(TileModel("tile_n"));
    EXPECT_EQ(scene.SpawnTile("tile_n", Vector(0, 0, 0), 0, 0), nullptr);
    scene.SpawnTile("tile_n", Vector(10, 0, 0), 1, 0);
    scene.SpawnTile("tile_n", Vector(0, 10, 0), 2, 0);
    TileData* a = SceneBSPGetTileData(&scene, Vector(0, 0, 0));
    TileData* b = SceneBSPGetTileData(&scene, Vector(10, 0, 0));
    TileData* c = SceneBSPGetTileData(&scene, Vector(0, 10, 0));
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ(Neighbours(Vector(0, 0, 0)), std::set<TileData*>({b, c}));
    EXPECT_EQ(Neighbours(Vector(10, 0, 0)), std::set<TileData*>({a}));
    EXPECT_EQ(Neighbours(Vector(0, 10, 0)), std::set<TileData*>({a}));
    // The second tile is turned a quarter: its floor runs from x 0 to -10.
    EXPECT_NEAR(b->m_vBoxMin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b->m_vBoxMax.x, 10.0f, 1e-3f);
    EXPECT_NEAR(b->m_vBoxMax.y, 10.0f, 1e-3f);
    EXPECT_EQ(b->m_vPosition, Vector(10, 0, 0));
    // Without a model or a partition nothing is spawned.
    EXPECT_EQ(scene.SpawnTile("no_tile", Vector(0, 0, 0), 0, 0), nullptr);
    EXPECT_EQ(SceneBSPGetTileData(&scene, Vector(0, 0, 0)), a);
    Scene flat("flat");
    EXPECT_EQ(flat.SpawnTile("tile_n", Vector(), 0, 0), nullptr);
}

TEST_F(TileTest, TileKeepsItsNamedPartsUnlessStatic) {
    Hold(TileModel("tile_k"));
    scene.SpawnTile("tile_k", Vector(0, 0, 0), 0, 0);
    scene.SpawnTile("tile_k", Vector(10, 0, 0), 0, 1);
    TileData* kept = SceneBSPGetTileData(&scene, Vector(0, 0, 0));
    TileData* bare = SceneBSPGetTileData(&scene, Vector(10, 0, 0));
    // floor, walk, main light and flame place; the plain dummies go.
    EXPECT_EQ(kept->m_pParts.count, 4);
    ASSERT_NE(kept->m_pMainLight1, nullptr);
    ASSERT_NE(kept->m_pFlamePosition1, nullptr);
    EXPECT_STREQ(kept->m_pFlamePosition1->Name(), "tile_ksl1");
    EXPECT_EQ(kept->m_pMainLight2, nullptr);
    for (int i = 0; i < kept->m_pParts.count; ++i) {
        PartTriMesh* mesh = kept->m_pParts[i]->AsPartTriMesh();
        if (mesh != nullptr) {
            EXPECT_EQ(mesh->m_pTile, kept);
        }
    }
    // A static tile keeps its floor alone: no box-tree mesh, no lights.
    ASSERT_EQ(bare->m_pParts.count, 1);
    EXPECT_EQ(bare->m_pParts[0]->AsPartAABB(), nullptr);
    EXPECT_NE(bare->m_pParts[0]->AsPartTriMesh(), nullptr);
    EXPECT_EQ(bare->m_pMainLight1, nullptr);
    EXPECT_EQ(bare->m_pFlamePosition1, nullptr);
    EXPECT_EQ(bare->m_nStaticTile, 1);
    // What the static tile lacks, the tile operations leave alone.
    scene.SetTileLights(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0));
    scene.SetTileFlames(Vector(10, 0, 0), nullptr, nullptr);
    EXPECT_EQ(staticlightbucket.count, 0);
    scene.DeleteTile(Vector(10, 0, 0));
    EXPECT_EQ(SceneBSPGetTileData(&scene, Vector(10, 0, 0)), nullptr);
    scene.DeleteTile(Vector(10, 0, 0));
}

TEST_F(TileTest, ChangedTileLightsQueueAndRelight) {
    Hold(TileModel("tile_l"));
    scene.SpawnTile("tile_l", Vector(0, 0, 0), 0, 0);
    TileData* tile = SceneBSPGetTileData(&scene, Vector(0, 0, 0));
    PartLight* light = tile->m_pMainLight1;
    ASSERT_NE(light, nullptr);
    light->m_fRadius = 30.0f;
    light->m_vWorldPosition = Vector(5, 5, 3);
    // The same colour changes nothing.
    scene.SetTileLights(Vector(0, 0, 0), light->m_vColor, Vector(0, 0, 0));
    EXPECT_EQ(staticlightbucket.count, 0);
    EXPECT_EQ(light->m_fShadowRadius, -1.0f) << "as built";
    // A new colour relights every leaf the light reaches, each once.
    scene.SetTileLights(Vector(0, 0, 0), Vector(0.5f, 0.25f, 0), Vector(0, 0, 0));
    scene.SetTileLights(Vector(0, 0, 0), Vector(0.5f, 0.5f, 0), Vector(0, 0, 0));
    EXPECT_EQ(staticlightbucket.count, 4);
    EXPECT_EQ(light->m_bCastShadows, 1);
    EXPECT_EQ(light->m_fShadowRadius, 12.0f);
    EXPECT_EQ(light->m_nPriority, 5);
    PartTriMesh* floor = nullptr;
    for (int i = 0; i < tile->m_pParts.count; ++i)
        if (tile->m_pParts[i]->AsPartTriMesh() != nullptr && tile->m_pParts[i]->AsPartAABB() == nullptr)
            floor = tile->m_pParts[i]->AsPartTriMesh();
    ASSERT_NE(floor, nullptr);
    EXPECT_FALSE(floor->m_bOwnsPool);
    DoStaticLightBuckets(&scene);
    EXPECT_TRUE(floor->m_bOwnsPool);
    // Nothing at a position without a tile.
    staticlightbucket.Reset();
    scene.SetTileLights(Vector(10, 0, 0), Vector(1, 1, 1), Vector(1, 1, 1));
    EXPECT_EQ(staticlightbucket.count, 0);
    // A dynamic light never queues.
    light->m_nDynamicType = 1;
    UpdateStaticLighting(&scene, light);
    EXPECT_EQ(staticlightbucket.count, 0);
    light->m_nDynamicType = 0;
}

TEST_F(TileTest, FlamesTakeTheirPlaceAndReplaceEachOther) {
    Hold(TileModel("tile_f"));
    Hold(roomtest::RoomModel("flame_f"));
    scene.SpawnTile("tile_f", Vector(0, 0, 0), 0, 0);
    TileData* tile = SceneBSPGetTileData(&scene, Vector(0, 0, 0));
    ASSERT_NE(tile->m_pFlamePosition1, nullptr);
    tile->m_pFlamePosition1->m_vPosition = Vector(2, 3, 1);
    Gob* first = NewCOzmObject("flame_f", "flame1", nullptr, nullptr);
    Gob* second = NewCOzmObject("flame_f", "flame2", nullptr, nullptr);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    scene.SetTileFlames(Vector(0, 0, 0), first, nullptr);
    EXPECT_EQ(tile->m_pFlameObject1, first);
    EXPECT_EQ(first->GetPosition(), Vector(2, 3, 1));
    EXPECT_EQ(first->GetScene(), &scene);
    EXPECT_EQ(first->m_pTile, tile);
    // The second flame replaces (and destroys) the first.
    scene.SetTileFlames(Vector(0, 0, 0), second, nullptr);
    EXPECT_EQ(tile->m_pFlameObject1, second);
    EXPECT_EQ(FindGob("flame1"), nullptr);
    // The tile's flames go with it.
}
