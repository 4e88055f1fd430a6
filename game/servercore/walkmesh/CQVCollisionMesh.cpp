/*
 * Loads a triangle mesh and converts its points between mesh and world space. LoadMesh picks the
 * source, a binary resource first and model text otherwise, and hands the data to the virtual
 * loaders. The text helpers share one cursor and remaining count, which LoadMeshString advances
 * line by line, and they fill arrays that have to be sized first. Two flags steer the rest:
 * m_bResourceBacked turns resizing triangles, moving and recomputing normals into no-ops, and
 * m_bWorldCoordinates makes the space conversions return their input.
 */
#include "CQVCollisionMesh.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CQelResMan.h"
#include "CResQWM.h"
#include "WalkMeshModelText.h"

namespace {

// Lets go of a walkmesh resource object taken for one load; the manager
// hands the object back when nobody else holds it.
void DropResObject(CResQWM* res) {
    // Only a result of 0 leaves the object to be deleted here; otherwise it must stay alive.
    if (g_pQelResMan->ReleaseResObject(res) == 0) {
        delete res;
    }
}

}  // namespace

CQVCollisionMesh::CQVCollisionMesh(unsigned short textType, unsigned short binaryType)
    : m_bWorldCoordinates(0),
      m_nBinaryResType(binaryType),
      m_nTextResType(textType),
      m_bResourceBacked(0),
      m_nWalkableTriangleCount(0) {}

CQVCollisionMesh::~CQVCollisionMesh() = default;

void CQVCollisionMesh::GetResourceForBinaryWalkMesh(CResRef& name) {
    name = m_cMeshName;
}

void CQVCollisionMesh::GetResourceForTextWalkMesh(CResRef& name) {
    name = m_cMeshName;
}

// Parses nothing; clearing the flag is what lets SetTriangleCount, TransformToWorld and
// ComputeMeshNormals work on the mesh again.
int CQVCollisionMesh::LoadMeshText(const char* /*data*/, uint32_t /*size*/) {
    m_bResourceBacked = 0;
    return 1;
}

int CQVCollisionMesh::LoadMesh(int textOnly) {
    CResRef name;
    GetResourceForBinaryWalkMesh(name);
    if (g_pQelResMan != nullptr && name.IsValid() && g_pQelResMan->Exists(name, m_nBinaryResType, nullptr)) {
        CRes* found = g_pQelResMan->GetResObject(name, m_nBinaryResType);
        CResQWM* res = dynamic_cast<CResQWM*>(found);
        if (found != nullptr && res == nullptr) {
            // Someone registered another kind of object under this name.
            g_pQelResMan->ReleaseResObject(found);
            return 1;
        }
        if (res == nullptr) {
            res = new CResQWM();
            g_pQelResMan->SetResObject(name, m_nBinaryResType, res);
        }
        if (res->Demand() == nullptr) {
            DropResObject(res);
            return 1;
        }
        int result;
        // A resource found under the binary type may still hold text, which is parsed even when
        // textOnly is set; textOnly refuses only truly binary data.
        if (!res->IsBinary()) {
            result = LoadMeshText(reinterpret_cast<const char*>(res->GetQWMDataPtr()), res->GetQWMSize());
        } else if (textOnly) {
            result = 0;
        } else {
            // The arrays are copies, so the resource is not kept.
            m_bResourceBacked = 1;
            result = LoadMeshBinary(res);
        }
        // Has to follow the loaders, which read straight from the resource's data.
        res->Release();
        res->Dump();
        DropResObject(res);
        return result;
    }
    GetResourceForTextWalkMesh(name);
    std::string text;
    if (g_pWalkMeshModelTextSource == nullptr || !name.IsValid() ||
        g_pWalkMeshModelTextSource(name, text) == 0 || text.size() > 0xFFFFFFFFu) {
        return 1;
    }
    return LoadMeshText(text.data(), static_cast<uint32_t>(text.size()));
}

// The terminator overwrites the last byte taken, normally the line feed: "12\n" gives "12". A line
// longer than the buffer is split: with 256 bytes, a call keeps 255 characters, and the next call
// goes on from byte 257.
int CQVCollisionMesh::LoadMeshString(const char*& cursor, uint32_t& remaining, char* buffer,
                                     uint32_t bufferSize) {
    if (remaining == 0 || bufferSize == 0) {
        return 0;
    }
    uint32_t n = 0;
    for (;;) {
        char c = *cursor++;
        --remaining;
        buffer[n++] = c;
        if (c == '\n' || n == bufferSize || remaining == 0) {
            break;
        }
    }
    buffer[n - 1] = 0;
    return 1;
}

void CQVCollisionMesh::SetVertexCount(int n) {
    m_lVertices.assign(n > 0 ? n : 0, Vector());
}

// Wipes all per-triangle arrays, even at an unchanged count. The walkable count is only ever
// lowered here, to keep it within the triangles; raising it is left to the caller.
void CQVCollisionMesh::SetTriangleCount(int n) {
    if (m_bResourceBacked) {
        return;
    }
    size_t count = n > 0 ? n : 0;
    m_lTriangleIndices.assign(3 * count, 0);
    m_lMaterials.assign(count, 0);
    m_lPlaneDistances.assign(count, 0.0f);
    m_lNormals.assign(count, Vector());
    if (m_nWalkableTriangleCount > static_cast<int32_t>(count)) {
        m_nWalkableTriangleCount = static_cast<int32_t>(count);
    }
}

// An index out of range leaves a, b and c untouched, so callers should set them beforehand.
void CQVCollisionMesh::GetTriangleVertices(int triangle, int& a, int& b, int& c) const {
    if (triangle < 0 || triangle >= GetTriangleCount()) {
        return;
    }
    a = m_lTriangleIndices[3 * triangle];
    b = m_lTriangleIndices[3 * triangle + 1];
    c = m_lTriangleIndices[3 * triangle + 2];
}

void CQVCollisionMesh::GetVertex(int index, float& x, float& y, float& z) const {
    if (index < 0 || index >= GetVertexCount()) {
        return;
    }
    Vector v = LocalToWorld(m_lVertices[index]);
    x = v.x;
    y = v.y;
    z = v.z;
}

void CQVCollisionMesh::GetVertex(int index, Vector& v) const {
    GetVertex(index, v.x, v.y, v.z);
}

// Expands the quaternion into its rotation matrix, which holds for unit quaternions only. With w
// and z both 0.7071, a quarter turn about z, (1, 0, 0) becomes (0, 1, 0). At w = 1 or -1 a unit
// quaternion has no vector part, so the point is returned as it is.
Vector CQVCollisionMesh::Rotate(const Quaternion& q, const Vector& p) {
    if (quaternionidentityoptimization && (q.w == 1.0f || q.w == -1.0f)) {
        return p;
    }
    float w = q.w, x = q.x, y = q.y, z = q.z;
    return Vector((1 - 2 * (y * y + z * z)) * p.x + 2 * (x * y - w * z) * p.y + 2 * (x * z + w * y) * p.z,
                  2 * (x * y + w * z) * p.x + (1 - 2 * (x * x + z * z)) * p.y + 2 * (y * z - w * x) * p.z,
                  2 * (x * z - w * y) * p.x + 2 * (y * z + w * x) * p.y + (1 - 2 * (x * x + y * y)) * p.z);
}

Vector CQVCollisionMesh::LocalToWorld(const Vector& p) const {
    if (m_bWorldCoordinates) {
        return p;
    }
    return Rotate(m_qOrientation, p + m_vMeshOffset) + m_vPosition;
}

// Undoes LocalToWorld in reverse order; the conjugate is the inverse rotation of a unit
// quaternion.
Vector CQVCollisionMesh::WorldToLocal(const Vector& p) const {
    if (m_bWorldCoordinates) {
        return p;
    }
    return Rotate(conjugate(m_qOrientation), p - m_vPosition) - m_vMeshOffset;
}

Vector CQVCollisionMesh::NormalLocalToWorld(const Vector& d) const {
    if (m_bWorldCoordinates) {
        return d;
    }
    return Rotate(m_qOrientation, d);
}

// Bakes position and offset into the vertices, without the orientation. Once the flag is set
// LocalToWorld adds nothing more, but a second call here would shift the vertices again.
void CQVCollisionMesh::TransformToWorld(const Vector& position) {
    if (m_bResourceBacked) {
        return;
    }
    m_vPosition = position;
    m_bWorldCoordinates = 1;
    Vector shift = position + m_vMeshOffset;
    for (Vector& v : m_lVertices) {
        v += shift;
    }
}

void CQVCollisionMesh::ComputeMeshNormals() {
    if (m_bResourceBacked) {
        return;
    }
    int count = GetTriangleCount();
    for (int t = 0; t < count; ++t) {
        const Vector& a = TriangleVertex(t, 0);
        Vector n = NormalOf(a, TriangleVertex(t, 1), TriangleVertex(t, 2));
        m_lNormals[t] = n;
        // Puts corner a on the plane: normal (0, 0, 1) and a = (2, 3, 5) give -5, so z - 5 = 0.
        m_lPlaneDistances[t] = -dot(n, a);
    }
}

int CQVCollisionMesh::GetMeshBoundingBox(Vector& min, Vector& max) const {
    if (m_lVertices.empty()) {
        return 0;
    }
    Vector lo = LocalToWorld(m_lVertices[0]);
    Vector hi = lo;
    // Each vertex is converted before comparing, so the box fits the rotated mesh tightly.
    for (const Vector& v : m_lVertices) {
        Vector w = LocalToWorld(v);
        lo = VectorMin(lo, w);
        hi = VectorMax(hi, w);
    }
    min = lo;
    max = hi;
    return 1;
}

// Takes the bounds in stored coordinates and converts the corners afterwards, so the rectangle
// turns with the mesh. The corners run counter-clockwise in x and y from low x, high y, all at the
// lowest z.
int CQVCollisionMesh::GetMeshOutline(Vector& c1, Vector& c2, Vector& c3, Vector& c4) const {
    if (m_lVertices.empty()) {
        return 0;
    }
    Vector lo = m_lVertices[0];
    Vector hi = lo;
    for (const Vector& v : m_lVertices) {
        lo = VectorMin(lo, v);
        hi = VectorMax(hi, v);
    }
    c1 = LocalToWorld(Vector(lo.x, hi.y, lo.z));
    c2 = LocalToWorld(Vector(lo.x, lo.y, lo.z));
    c3 = LocalToWorld(Vector(hi.x, lo.y, lo.z));
    c4 = LocalToWorld(Vector(hi.x, hi.y, lo.z));
    return 1;
}

const char* CQVCollisionMesh::SkipBlanks(const char* p, int tabsToo) {
    while (*p == ' ' || (tabsToo && *p == '\t')) {
        ++p;
    }
    return p;
}

int CQVCollisionMesh::StartsWith(const char* p, const char* keyword) {
    return std::strncmp(p, keyword, std::strlen(keyword)) == 0 ? 1 : 0;
}

int CQVCollisionMesh::ReadCount(const char* text) {
    int n = 0;
    if (std::sscanf(text, "%d", &n) != 1 || n < 0) {
        return 0;
    }
    return n;
}

// Rounds to 1/512 steps and snaps only when the step is a whole number: 2.0005 gives 1024 and
// returns 2, while 2.01 gives 1029 and stays. The range test is negated because comparisons with
// NaN are false, and converting such values to int would be undefined.
float CQVCollisionMesh::SnapCoordinate(float v) {
    float scaled = v * 512.0f + 0.5f;
    // Out of int range (or NaN): nothing to snap to.
    if (!(scaled > -2147483520.0f && scaled < 2147483520.0f)) {
        return v;
    }
    int whole = static_cast<int>(scaled);
    if (whole % 512 != 0) {
        return v;
    }
    return static_cast<float>(whole >> 9);
}

int CQVCollisionMesh::ReadVertexLines(const char*& cursor, uint32_t& remaining, int n, int snap) {
    // Every line takes at least one byte, so a count beyond the bytes left
    // cannot be met; only what the data can hold is allocated.
    int room = remaining < static_cast<uint32_t>(n) ? static_cast<int>(remaining) : n;
    SetVertexCount(room);
    char line[kLineBufferSize];
    for (int i = 0; i < room; ++i) {
        if (!LoadMeshString(cursor, remaining, line, sizeof(line))) {
            return 0;
        }
        Vector v;
        std::sscanf(line, "%f %f %f", &v.x, &v.y, &v.z);
        if (snap) {
            v.x = SnapCoordinate(v.x);
            v.y = SnapCoordinate(v.y);
        }
        m_lVertices[i] = v;
    }
    // A count cut down to the bytes left is a failure even if every line up to room was read.
    return room == n ? 1 : 0;
}

int CQVCollisionMesh::ReadFaceLines(const char*& cursor, uint32_t& remaining, int n,
                                    std::vector<FaceLine>& faces) {
    int room = remaining < static_cast<uint32_t>(n) ? static_cast<int>(remaining) : n;
    faces.assign(room, FaceLine{{0, 0, 0}, 0});
    char line[kLineBufferSize];
    for (int i = 0; i < room; ++i) {
        if (!LoadMeshString(cursor, remaining, line, sizeof(line))) {
            return 0;
        }
        FaceLine& f = faces[i];
        // Fields four to seven are parsed only to reach the eighth: "0 1 2 1 0 1 2 7" stores
        // corners 0, 1, 2 and material 7. A shorter line keeps material 0.
        int ignored[4] = {0, 0, 0, 0};
        std::sscanf(line, "%d %d %d %d %d %d %d %d", &f.v[0], &f.v[1], &f.v[2], &ignored[0], &ignored[1],
                    &ignored[2], &ignored[3], &f.material);
    }
    return room == n ? 1 : 0;
}

// Needs m_bResourceBacked clear, or SetTriangleCount leaves the arrays at their old size and the
// writes below may run past them. Vertex indices are stored unchecked, and the walkable count is
// not set here.
void CQVCollisionMesh::StoreFaces(const std::vector<FaceLine>& faces) {
    SetTriangleCount(static_cast<int>(faces.size()));
    for (size_t t = 0; t < faces.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            m_lTriangleIndices[3 * t + k] = faces[t].v[k];
        }
        m_lMaterials[t] = faces[t].material;
    }
}
