// Shadow and beam projection: an object's part tree is walked with the
// light and the clip plane carried into each part's space; each mesh that
// casts a shadow or a beam finds the silhouette edges of its lit faces and
// hands them to the shadow-volume builder.
#include <cstdio>
#include <cstring>

#include "GLRender.h"
#include "Gob.h"
#include "MdlNode.h"
#include "MdlNodeTriMesh.h"
#include "OzmGL.h"
#include "OzmGLMesh.h"
#include "OzmGLBackEnd.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmModelRender.h"
#include "Part.h"
#include "PartShadowProjection.h"

Vector projectioncolor(1.0f, 1.0f, 1.0f);
// Two entries per silhouette edge, for one mesh at a time: every Project that reaches its edge
// loop starts filling from the front again.
uint16_t PartTriMesh::m_VertexIndices[4096];
int PartTriMesh::m_nVertexIndexCount = 0;

namespace {

constexpr int kMaxFaces = 2048;
// Twice this number must fit in m_VertexIndices, whose 4096 entries are exactly enough.
constexpr int kMaxEdges = 2048;

struct ProcessedFace {
    float facing;
    int16_t neighbours[3];
    uint16_t vertices[3];
};
// Scratch shared by all meshes; just the first faceCount entries belong to the mesh being
// projected.
ProcessedFace processedFaces[kMaxFaces];

// Meshes over the work storage's sizes are refused; each is reported once
// per run (by node) so the frame loop does not flood the log.
void ReportOversized(const MdlNodeTriMesh* node, const char* what) {
    static const MdlNodeTriMesh* reported[16] = {};
    for (const MdlNodeTriMesh* seen : reported)
        if (seen == node)
            return;
    for (const MdlNodeTriMesh*& slot : reported)
        if (slot == nullptr) {
            slot = node;
            break;
        }
    std::fprintf(stderr, "shadow: mesh with too many %s casts no shadow\n", what);
}

void PartProjectShadowPushMatrix() {
    if (g_OzmGlBackEnd.PushMatrix != nullptr)
        g_OzmGlBackEnd.PushMatrix();
}

void PartProjectShadowPopMatrix() {
    if (g_OzmGlBackEnd.PopMatrix != nullptr)
        g_OzmGlBackEnd.PopMatrix();
}

void PartProjectShadowScale(float scale) {
    if (g_OzmGlMesh.Scalef != nullptr)
        g_OzmGlMesh.Scalef(scale, scale, scale);
}

// The light and the plane carried into the frame at position, orientation.
void IntoFrame(Vector& light, Plane& plane, const Vector& position, const Quaternion& orientation) {
    // The conjugate undoes the frame's rotation once its position is taken off. Light and plane
    // must go through the same frames, or Project would compare points of different spaces.
    light = conjugate(orientation) * (light - position);
    plane.Transform(position, orientation);
}

}  // namespace

void ClipProjection(Vector& point, const Vector& from, const Plane& plane) {
    if (plane.Distance(point) > 0.0f)
        point = planelineintersection(plane.normal, plane.d, from, point);
}

void SetBeaming() {
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[2]);
    OzmGlColorMask(true);
    OzmGlDisable(enableTranslationTable[OZM_LIGHTING]);
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(projectioncolor.x, projectioncolor.y, projectioncolor.z, projectionalpha);
    OzmGlStencilMask(0);
}

// light and plane are taken by value, so what a part does to them reaches its children but not its
// siblings. A subtree without geometry is left before the push, which keeps pushes and pops
// paired.
void Gob::PartVolumeProject(Part* part, Vector light, float depth, Plane plane) {
    if (part == nullptr || !part->m_bSubtreeHasGeometry)
        return;
    PartProjectShadowPushMatrix();
    // The root also stands for the object: its position, rotation and scale come first, then the
    // part's own. The walk must therefore start at m_pRootPart to pick them up.
    if (part == m_pRootPart) {
        Transform(m_vPosition, m_qOrientation);
        IntoFrame(light, plane, m_vPosition, m_qOrientation);
        if (m_fObjectScale != 1.0f)
            PartProjectShadowScale(m_fObjectScale);
    }
    IntoFrame(light, plane, part->m_vPosition, part->m_qOrientation);
    Transform(part->m_vPosition, part->m_qOrientation);
    if (part->m_fScale != 1.0f)
        PartProjectShadowScale(part->m_fScale);
    // A light exactly at the part's origin has no direction for Project to normalise. Just this
    // part is skipped; its children have other origins and are still visited.
    if (light.x != 0.0f || light.y != 0.0f || light.z != 0.0f) {
        PartTriMesh* mesh = part->AsPartTriMesh();
        if (mesh != nullptr && mesh->m_pNode != nullptr &&
            static_cast<MdlNodeTriMesh*>(mesh->m_pNode)->m_bBeaming != 0)
            SetBeaming();
        part->Project(light, depth, plane);
    }
    for (int i = 0; i < part->m_pChildren.count; ++i)
        PartVolumeProject(part->m_pChildren[i], light, depth, plane);
    PartProjectShadowPopMatrix();
}

void PartTriMesh::Project(const Vector& light, float depth, const Plane& plane) {
    auto* node = static_cast<MdlNodeTriMesh*>(m_pNode);
    if (node == nullptr || (node->m_bShadow == 0 && node->m_bBeaming == 0))
        return;
    const bool beaming = node->m_bBeaming != 0;
    const Vector invVp = normalize(-light);
    Vector cap(0.0f, 0.0f, 0.0f);
    // The sink lies at the given depth from the light, on the line through the part's origin. A
    // light at (0, 0, 10) with depth 30 puts it at (0, 0, -20).
    Vector sink = light + invVp * depth;
    // Beams keep the full depth here; shadows are cut at the plane.
    if (!beaming) {
        if (plane.Distance(sink) > 0.0f) {
            // With the sink in front of the plane and d above zero nothing is cast. Otherwise the
            // sink is pulled back to where its line from the origin meets the plane.
            if (plane.d > 0.0f)
                return;
            sink = planelineintersection(plane.normal, plane.d, cap, sink);
        }
        if (plane.Distance(cap) > 0.0f)
            cap = planelineintersection(plane.normal, plane.d, cap, sink);
    }

    const int faceCount = node->m_pFaces.count;
    const int vertexCount = node->m_nVertexCount;
    // Both limits are checked before the shared arrays are written, as those have fixed sizes.
    if (faceCount > kMaxFaces) {
        ReportOversized(node, "faces");
        return;
    }
    if (vertexCount > GLRender::kMaxMeshVertices) {
        ReportOversized(node, "vertices");
        return;
    }
    // Just this mesh's entries are cleared; those past vertexCount may still hold marks of a
    // larger mesh.
    std::memset(GLRender::m_UsedVertices, 0, sizeof(uint16_t) * static_cast<size_t>(vertexCount));
    for (int f = 0; f < faceCount; ++f) {
        const MaxFace& face = node->m_pFaces[f];
        ProcessedFace& out = processedFaces[f];
        // The light's signed distance from the face's plane. Normal (0, 0, 1) with plane distance
        // -2 gives 8 for a light at z = 10, lit, and -1 for one at z = 1, unlit. All values must
        // exist before the edge loop, which looks ahead to neighbours.
        out.facing = dot(face.m_vNormal, light) + face.m_fPlaneDistance;
        for (int k = 0; k < 3; ++k) {
            out.neighbours[k] = face.m_nAdjacentFaces[k];
            out.vertices[k] = face.m_nVertexIndices[k];
        }
    }

    int edges = 0;
    m_nVertexIndexCount = 0;
    for (int f = 0; f < faceCount; ++f) {
        const ProcessedFace& face = processedFaces[f];
        // Edges are taken from the lit side alone, so a border between a lit and an unlit face is
        // found once and runs in the lit face's winding.
        if (face.facing < 0.0f)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int n = face.neighbours[k];
            // A neighbour index outside the mesh means a free edge, which belongs to the outline
            // of a lit face.
            const bool open = n < 0 || n >= faceCount;
            // Same signs mean no outline: 3 * 2 is skipped, 3 * -2 is kept. A product of zero,
            // from a face seen edge-on, is kept too.
            if (!open && face.facing * processedFaces[n].facing > 0.0f)
                continue;
            const uint16_t a = face.vertices[k];
            // Edge k runs from corner k to the next, and k = 2 wraps round to corner 0. Neighbour
            // k must be the face across that same edge.
            const uint16_t b = face.vertices[(k + 1) % 3];
            if (a >= vertexCount || b >= vertexCount)
                continue;
            // Too many edges drop the whole mesh, since part of an outline would give a volume
            // with gaps.
            if (edges == kMaxEdges) {
                ReportOversized(node, "silhouette edges");
                return;
            }
            m_VertexIndices[2 * edges] = a;
            m_VertexIndices[2 * edges + 1] = b;
            ++edges;
            m_nVertexIndexCount = 2 * edges;
            GLRender::m_UsedVertices[a] = 1;
            GLRender::m_UsedVertices[b] = 1;
        }
    }
    if (edges == 0)
        return;
    const float* positions = node->m_pVertexPositions;
    // The edges index either array, so a dangly mesh's current positions must be laid out like the
    // node's, with as many vertices.
    if (PartDanglyMesh* dangly = AsPartDanglyMesh())
        positions = dangly->m_pCurrentPositions;
    if (positions == nullptr)
        return;
    // The floats are read as RenderVertexV, so that type must stay three packed floats. The
    // builder's result is handed on to the drawing call with the number of edges, not of indices.
    const int b = GLRender::BuildShadowArray(light, depth, plane, cap, sink, vertexCount,
                                             reinterpret_cast<const RenderVertexV*>(positions));
    GLRender::RenderShadowArray(b, edges);
}
