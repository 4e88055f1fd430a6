/*
 * Reads a placeable's walkmesh and its two use positions from model text. ParsePlaceableText goes
 * through the lines, remembering whether it is in the mesh node and which use position is pending,
 * and LoadMeshText then validates what was stored.
 */
#include "CQVPlaceableSurfaceMesh.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

CQVPlaceableSurfaceMesh::CQVPlaceableSurfaceMesh() : CQVCollisionMesh(RESTYPE_MDL, RESTYPE_PWK) {}

int CQVPlaceableSurfaceMesh::LoadMeshText(const char* data, uint32_t size) {
    m_bResourceBacked = 0;
    int result = ParsePlaceableText(data, size);
    // Invalid data is wiped. If only the parse failed, the part read so far stays in the mesh
    // although the result is 0.
    if (!MeshDataValid()) {
        ClearMesh();
        return 0;
    }
    return result;
}

int CQVPlaceableSurfaceMesh::ParsePlaceableText(const char* data, uint32_t size) {
    bool inMesh = false;
    // 1 or 2: the use position the next "position" line sets.
    int pending = 0;
    char line[kLineBufferSize];
    while (LoadMeshString(data, size, line, sizeof(line))) {
        const char* p = SkipBlanks(line, 1);
        if (StartsWith(p, "node")) {
            inMesh = StartsWith(p + 4, " trimesh ");
            // For any node but a dummy the name is empty, so the length test below skips it.
            const char* name = !inMesh && StartsWith(p + 4, " dummy ") ? p + 11 : "";
            if (std::strlen(name) >= 4) {
                const char* choice = nullptr;
                // Four free characters come before the tag: in "abc_pwk_use01" the choice starts
                // at character 11 and selects position 1. With the longer tag it starts at 15.
                if (strncasecmp(name + 4, "pwk_use", 7) == 0) {
                    choice = name + 11;
                } else if (strncasecmp(name + 4, "pwk_dp_use_", 11) == 0) {
                    choice = name + 15;
                }
                if (choice != nullptr) {
                    pending = StartsWith(choice, "01") ? 1 : (StartsWith(choice, "02") ? 2 : pending);
                }
            }
            continue;
        }
        if (StartsWith(p, "position")) {
            Vector v;
            std::sscanf(p + 8, "%f %f %f", &v.x, &v.y, &v.z);
            // A pending use point takes precedence over the mesh offset and is used up by one
            // line.
            if (pending != 0) {
                (pending == 1 ? m_vUsePosition1 : m_vUsePosition2) = WorldToLocal(v);
                pending = 0;
            } else if (inMesh) {
                m_vMeshOffset = v;
            } else {
                return 0;
            }
            continue;
        }
        if (!inMesh) {
            continue;
        }
        // Reached only within the mesh node, so the end of a dummy node does not cancel a pending
        // use point.
        if (StartsWith(p, "endnode")) {
            inMesh = false;
            pending = 0;
        } else if (StartsWith(p, "verts") || StartsWith(p, "vertices")) {
            int n = ReadCount(p + (StartsWith(p, "verts") ? 5 : 8));
            if (!ReadVertexLines(data, size, n, 0)) {
                return 0;
            }
        } else if (StartsWith(p, "faces")) {
            std::vector<FaceLine> faces;
            int complete = ReadFaceLines(data, size, ReadCount(p + 5), faces);
            StoreFaces(faces);
            if (!complete) {
                return 0;
            }
        }
    }
    return 1;
}
