#pragma once
// Rooms and tiles for the tests: text resources served by name, room and
// tile models built in memory (a floor mesh with its vertices in the
// model's pool, a box-tree mesh over it, lights), and a scene with a small
// space partition.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BSPNode.h"
#include "GLRender.h"
#include "MaxTree.h"
#include "MdlNodeLight.h"
#include "MdlNodeTriMesh.h"
#include "OzmResource.h"
#include "Scene.h"
#include "SceneModelBuilder.h"
#include "TempDir.h"
#include "WorkingFolder.h"
#include "nodedata.h"

namespace roomtest {

inline std::map<std::string, std::string>& Served() {
    static std::map<std::string, std::string> served;
    return served;
}

inline void* Serve(char* name, char* extension, int* size) {
    auto it = Served().find(std::string(name) + extension);
    if (it == Served().end())
        return nullptr;
    *size = static_cast<int>(it->second.size());
    return it->second.data();
}

inline void Release(void*, int) {}

// Serves text resources from memory in a working folder of its own (so
// that nothing is found on disk) and checks that every stream was closed.
class ServedTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Enter(dir.Path()));
        Served().clear();
        OzmGetResource = Serve;
        OzmReleaseResource = Release;
    }
    void TearDown() override {
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        EXPECT_EQ(Resources().count, 0);
        for (Model* model : models)
            scenetest::FreeModel(model);
    }
    // Keeps the model alive until the test ends, whatever the scene does.
    Model* Hold(Model* model) {
        model->AddRef(model);
        models.push_back(model);
        return model;
    }

    qeltest::TempDir dir;
    qeltest::WorkingFolder folder;
    std::vector<Model*> models;
};

// Vertices of 32 bytes (position, normal, two coordinate sets), written
// into a fresh block of the model's pool.
constexpr int kStride = 40;

inline void SetPoolVertices(Model* model, MdlNodeTriMesh* mesh, const std::vector<Vector>& positions,
                            const std::vector<Vector>& normals) {
    const int first = model->m_nVertexDataSize;
    const int bytes = static_cast<int>(positions.size()) * kStride;
    GLRender::ResizePool(model->m_nVertexPool, first + bytes);
    model->m_nVertexDataSize = first + bytes;
    auto* block = static_cast<unsigned char*>(GLRender::LockPool(model->m_nVertexPool, first, bytes, GLRender::kLockWrite));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < positions.size(); ++i) {
        const float vertex[10] = {positions[i].x, positions[i].y, positions[i].z, normals[i].x, normals[i].y,
                                  normals[i].z,   0.25f * i,      0.5f,           0.1f * i,     0.2f * i};
        std::memcpy(block + kStride * i, vertex, sizeof vertex);
    }
    GLRender::UnlockPool(model->m_nVertexPool);
    mesh->m_nVertexStride = kStride;
    mesh->m_nVertexFlags = MdlNodeTriMesh::kVertexPosition | MdlNodeTriMesh::kVertexNormal |
                           MdlNodeTriMesh::kVertexTexCoord0 | MdlNodeTriMesh::kVertexTexCoord1;
    mesh->m_nOffsetPosition = 0;
    mesh->m_nOffsetNormal = 12;
    mesh->m_nOffsetTexCoords[0] = 24;
    mesh->m_nOffsetTexCoords[1] = 32;
    mesh->m_nTextureCount = 2;
    mesh->m_nVertexDataOffset = static_cast<uint32_t>(first);
}

// A flat square floor of side `side` with its corner at the origin, cut
// into two triangles, facing +z, in the node's arrays and the pool.
inline void SetFloor(Model* model, MdlNodeTriMesh* mesh, float side, int material) {
    const std::vector<Vector> corners = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    scenetest::SetMesh(mesh, corners, {{0, 1, 2}, {0, 2, 3}}, material);
    SetPoolVertices(model, mesh, corners, std::vector<Vector>(4, Vector(0, 0, 1)));
}

struct RoomModelOptions {
    bool boxTree = true;
    bool background = false;
    bool animatedNode = false;
    int material = 1;
    float side = 4.0f;
};

// A room model: root, a floor mesh, a box-tree mesh over the same floor,
// a static light, and on request the animated node "<name>a" with a mesh.
inline Model* RoomModel(const char* name, const RoomModelOptions& options = RoomModelOptions()) {
    scenetest::ModelBuilder builder(name);
    Model* model = builder.m_pModel;
    MdlNode* root = builder.Dummy(name);
    auto* floor = builder.Add(new MdlNodeTriMesh, "floor", root);
    SetFloor(model, floor, options.side, options.material);
    floor->m_bBackgroundGeometry = options.background ? 1 : 0;
    if (options.boxTree) {
        auto* walk = builder.Add(new MdlNodeAABB, "walk", root);
        SetFloor(model, walk, options.side, options.material);
    }
    auto* light = builder.Add(new MdlNodeLight, "lamp", root);
    light->m_vPosition = Vector(1, 1, 2);
    light->m_nDynamicType = 0;
    if (options.animatedNode) {
        MdlNode* animated = builder.Dummy((std::string(name) + "a").c_str(), root);
        builder.Add(new MdlNodeTriMesh, "flag", animated);
    }
    return model;
}

}  // namespace roomtest
