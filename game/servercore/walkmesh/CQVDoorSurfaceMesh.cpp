/*
 * Loads and saves the walkmesh of a single door state. SetDoorType has to come before loading,
 * because the state name selects the nodes of a text model and the state number completes the name
 * of the binary file. Text goes through ParseDoorText, after which LoadMeshText validates the
 * result and decides between the parsed, an empty and the default mesh. The binary path wraps the
 * base class and adds use positions in world coordinates, kept in the header.
 */
#include "CQVDoorSurfaceMesh.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "CQelString.h"
#include "CResQWM.h"
#include "PVXFiles.h"
#include "QWMFormat.h"

using namespace QWMFormat;

namespace {

// The node name carries prefix (any letter case) after `skip` characters.
bool NameHas(const char* name, size_t skip, const char* prefix) {
    // The length test comes first so that name + skip never points past the end of the string.
    return std::strlen(name) >= skip && strncasecmp(name + skip, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

CQVDoorSurfaceMesh::CQVDoorSurfaceMesh() : CQVCollisionMesh(RESTYPE_MDL, RESTYPE_DWK), m_nDoorState(0) {
    SetDoorType(DOOR_STATE_CLOSED);
}

void CQVDoorSurfaceMesh::SetDoorType(int state) {
    static const char* const kNames[3] = {"closed", "open1", "open2"};
    m_nDoorState = state;
    // The range check keeps the state from indexing outside kNames. The longest name takes seven
    // bytes with its terminator and fits the eight-byte buffer.
    const char* name = state >= 0 && state < 3 ? kNames[state] : " ";
    std::snprintf(m_szStateName, sizeof(m_szStateName), "%s", name);
}

void CQVDoorSurfaceMesh::GetResourceForBinaryWalkMesh(CResRef& name) {
    CQelString text;
    // A mesh name "gate" in state 1 gives "gate1".
    text.Format("%s%d", m_cMeshName.GetResRefStr(), m_nDoorState);
    name = CResRef(text);
}

int CQVDoorSurfaceMesh::LoadMeshBinary(CResQWM* res) {
    // Success here means that the resource exists and holds at least a full header, which the
    // reads below need.
    if (!CQVCollisionMesh::LoadMeshBinary(res)) {
        return 0;
    }
    // Taken as stored, without conversion.
    Vector world1 = GetVector(res->GetQWMDataPtr() + kUse1World);
    Vector world2 = GetVector(res->GetQWMDataPtr() + kUse2World);
    // A zero vector means that no world position was stored, so the one read by the base class
    // stays.
    if (!(world1 == Vector())) {
        m_vUsePosition1 = world1;
    }
    if (!(world2 == Vector())) {
        m_vUsePosition2 = world2;
    }
    return 1;
}

int CQVDoorSurfaceMesh::SaveBinaryMesh(const char* path) {
    int result = CQVCollisionMesh::SaveBinaryMesh(path);
    // Passes on both 0 and -1, so an existing file is never opened for the header change below.
    if (result != 1) {
        return result;
    }
    FILE* file = PVX_fopen(path, "rb+");
    if (file == nullptr) {
        return 0;
    }
    uint8_t header[kHeaderSize];
    bool written = std::fread(header, 1, kHeaderSize, file) == kHeaderSize;
    if (written) {
        PutVector(header + kUse1World, LocalToWorld(m_vUsePosition1));
        PutVector(header + kUse2World, LocalToWorld(m_vUsePosition2));
        // The seek returns to the header and is also required by C between reading from and
        // writing to the same stream.
        written =
            std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize;
    }
    written = std::fclose(file) == 0 && written;
    return written ? 1 : 0;
}

// Invalid data leaves an empty mesh, and a text without any door node gets the default one.
// Clearing the resource flag allows the mesh to be saved.
int CQVDoorSurfaceMesh::LoadMeshText(const char* data, uint32_t size) {
    m_bResourceBacked = 0;
    int seenDoorNode = 0;
    ParseDoorText(data, size, seenDoorNode);
    if (!MeshDataValid()) {
        // A face naming a vertex that is not there: the door blocks nothing.
        ClearMesh();
    } else if (!seenDoorNode) {
        LoadDefaultMesh();
    }
    return 1;
}

void CQVDoorSurfaceMesh::ParseDoorText(const char* data, uint32_t size, int& seenDoorNode) {
    enum { kOther, kWalkGroup, kUsePoint } node = kOther;
    bool mine = false;
    // 1 or 2 once a use-point node of this state has chosen a use position.
    int selected = 0;
    char line[kLineBufferSize];
    while (LoadMeshString(data, size, line, sizeof(line))) {
        const char* p = SkipBlanks(line, 1);
        if (StartsWith(p, "node")) {
            node = kOther;
            mine = false;
            // "node" and " trimesh " take 13 characters, so the name starts at p + 13. Two free
            // characters and the eight of the prefix put the state name 10 further on.
            if (StartsWith(p + 4, " trimesh ") && NameHas(p + 13, 2, "_DWK_wg_")) {
                node = kWalkGroup;
                // Set for nodes of the other states as well, so a model that has door nodes but
                // none for this state does not get the default mesh.
                seenDoorNode = 1;
                // Five characters tell the three states apart: "close", "open1" and "open2".
                // Unlike the prefix, they must match in letter case.
                mine = std::strncmp(p + 13 + 10, m_szStateName, 5) == 0;
            } else if (StartsWith(p + 4, " dummy ") && NameHas(p + 11, 2, "_DWK_dp_")) {
                node = kUsePoint;
                seenDoorNode = 1;
                const char* tail = p + 11 + 10;
                mine = std::strncmp(tail, m_szStateName, 5) == 0;
                if (mine) {
                    // Steps over the state name without passing the end of a shorter string. A
                    // tail other than "_01" or "_02" keeps the earlier selection.
                    tail += strnlen(tail, std::strlen(m_szStateName));
                    selected = StartsWith(tail, "_01") ? 1 : (StartsWith(tail, "_02") ? 2 : selected);
                }
            }
            continue;
        }
        if (StartsWith(p, "endnode")) {
            node = kOther;
            mine = false;
            continue;
        }
        if (!mine) {
            continue;
        }
        if (StartsWith(p, "position")) {
            Vector v;
            std::sscanf(p + 8, "%f %f %f", &v.x, &v.y, &v.z);
            if (node == kWalkGroup) {
                m_vMeshOffset = v;
            } else if (selected != 0) {
                (selected == 1 ? m_vUsePosition1 : m_vUsePosition2) = WorldToLocal(v);
            }
        } else if (node != kWalkGroup) {
            continue;
        } else if (StartsWith(p, "verts") || StartsWith(p, "vertices")) {
            int n = ReadCount(p + (StartsWith(p, "verts") ? 5 : 8));
            if (!ReadVertexLines(data, size, n, 0)) {
                // A vertex block that is cut short discards the parsed shape in favour of the
                // default mesh, whereas a cut face block keeps the faces read so far.
                LoadDefaultMesh();
                return;
            }
        } else if (StartsWith(p, "faces")) {
            std::vector<FaceLine> faces;
            int complete = ReadFaceLines(data, size, ReadCount(p + 5), faces);
            StoreFaces(faces);
            if (!complete) {
                return;
            }
        }
    }
}
