#pragma once
// Hand-built models for the scene-object tests: named node trees, meshes
// with faces, box trees, and a text dump of an object's part tree.
#include <cstdio>
#include <string>
#include <vector>

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "MdlNodeLight.h"
#include "MdlNodeTriMesh.h"
#include "ModelRegistry.h"
#include "Part.h"

namespace scenetest {

// A model registered under its name; nodes are added under a parent (the
// first one without a parent becomes the root). The registry owns it.
class ModelBuilder {
public:
    explicit ModelBuilder(const char* name) : m_pModel(new Model(name)) {}

    template <typename Node>
    Node* Add(Node* node, const char* name, MdlNode* parent = nullptr) {
        node->m_pOwner = m_pModel;
        node->m_nNameIndex = m_pModel->AddName(name);
        node->m_nNodeNumber = static_cast<uint16_t>(m_nNext++);
        if (parent == nullptr) {
            m_pModel->m_pRootNode = node;
        } else {
            node->m_pParent = parent;
            parent->m_pChildren.Add(node);
        }
        return node;
    }
    MdlNode* Dummy(const char* name, MdlNode* parent = nullptr) { return Add(new MdlNode, name, parent); }

    Model* m_pModel;
    int m_nNext = 0;
};

// Gives the mesh the vertices and faces (three vertex indices each, facing
// the side from which the corners run counter-clockwise), with planes,
// surface materials, box and sphere worked out from the corners.
inline void SetMesh(MdlNodeTriMesh* mesh, const std::vector<Vector>& vertices,
                    const std::vector<std::vector<int>>& faces, int material = 0) {
    mesh->m_nVertexCount = static_cast<uint16_t>(vertices.size());
    delete[] mesh->m_pVertexPositions;
    mesh->m_pVertexPositions = new float[vertices.size() * 3];
    Vector low = vertices[0], high = vertices[0];
    for (size_t i = 0; i < vertices.size(); ++i) {
        mesh->m_pVertexPositions[3 * i] = vertices[i].x;
        mesh->m_pVertexPositions[3 * i + 1] = vertices[i].y;
        mesh->m_pVertexPositions[3 * i + 2] = vertices[i].z;
        low = VectorMin(low, vertices[i]);
        high = VectorMax(high, vertices[i]);
    }
    mesh->m_vBoundingMin = low;
    mesh->m_vBoundingMax = high;
    mesh->m_vAveragePoint = (low + high) * 0.5f;
    mesh->m_fRadius = magnitude(high - low) * 0.5f;
    mesh->m_pFaces.Reset();
    for (const std::vector<int>& f : faces) {
        MaxFace face{};
        const Vector& a = vertices[f[0]];
        face.m_vNormal = NormalOf(a, vertices[f[1]], vertices[f[2]]);
        face.m_fPlaneDistance = -dot(face.m_vNormal, a);
        face.m_nSurfaceId = material;
        for (int c = 0; c < 3; ++c) {
            face.m_nVertexIndices[c] = static_cast<uint16_t>(f[c]);
            face.m_nAdjacentFaces[c] = -1;
        }
        mesh->m_pFaces.Add(face);
    }
}

// A square of side 2 round (0, 0, z) facing +z, as two triangles.
inline void SetSquare(MdlNodeTriMesh* mesh, float z, int material = 0) {
    SetMesh(mesh, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}}, {{0, 1, 2}, {0, 2, 3}}, material);
}

// A cube of side 2 round the origin (only its box matters in box mode).
inline void SetCube(MdlNodeTriMesh* mesh) {
    SetMesh(mesh, {{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}}, {{0, 1, 2}});
}

inline AABB* NewBox(const Vector& low, const Vector& high, int face, AABB* left = nullptr, AABB* right = nullptr,
                    int plane = 0) {
    return new AABB{low, high, left, right, face, plane};
}

inline std::string Format(const Vector& v) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%g,%g,%g)", v.x, v.y, v.z);
    return text;
}

inline const char* KindOf(Part* part) {
    if (part->AsPartLight() != nullptr)
        return "light";
    if (part->AsPartReference() != nullptr)
        return "reference";
    if (part->AsPartAABB() != nullptr)
        return "aabb";
    if (part->AsPartTriMesh() != nullptr)
        return "mesh";
    return "dummy";
}

// One line per part in pre-order: indent, name, kind, local position, and
// the geometry flag once worked out.
inline void DumpPart(Part* part, int depth, std::string& out) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + part->Name() + " " + KindOf(part) + " " +
           Format(part->m_vPosition) + (part->m_bSubtreeHasGeometry ? " geom" : "") + "\n";
    for (int i = 0; i < part->m_pChildren.count; ++i)
        DumpPart(part->m_pChildren[i], depth + 1, out);
}

inline std::string Dump(Gob* gob) {
    std::string out;
    if (gob->m_pRootPart != nullptr)
        DumpPart(gob->m_pRootPart, 0, out);
    return out;
}

// Releases the model's last reference (the registry holds none).
inline void FreeModel(Model* model) {
    if (model->m_nRefCount > 0)
        while (Model::DelRef(model) > 0) {
        }
    else
        MaxTree::foobar(model);
}

}  // namespace scenetest
