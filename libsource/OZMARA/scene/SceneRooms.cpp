// Rooms of a room-built area: the layout text that names them, spawning a
// room model into a room of its own, the visibility graph between rooms
// and the grass grid of a room's walkable mesh.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "COzmRoom.h"
#include "COzmTexture.h"
#include "COzmTriangleBin.h"
#include "Gob.h"
#include "LightManager.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmGrass.h"
#include "OzmResource.h"
#include "OzmTransform.h"
#include "PVXFiles.h"
#include "PVXPaths.h"
#include "Part.h"
#include "Scene.h"
#include "SceneBSP.h"
#include "WinRuntimeExtras.h"
#include "nodedata.h"

// Builds the rooms of an area and links them. The layout text is read line by line; each room line
// turns a model into a part tree, flattens it and sorts the parts into the room's meshes, lights
// and emitters, while the walkable meshes also fill a grid of grass bins. Only when the rooms are
// in the scene's list can the visibility text be read, since it refers to them by name. The room
// list and each room's list of visible rooms are the shared state, and visibility is kept the same
// in both directions. The grid's cell size is the value below.
float Scene::binsize = 2.6f;

namespace {

// Longest model name a layout line gives, and the longest room name a
// visibility line gives.
constexpr int kLayoutNameChars = 127;
// The scan formats spell out this width as %63s, so the two must change together; buffers have one
// more byte for the terminator.
constexpr int kVisibilityNameChars = 63;
// The longest path SaveVisibility writes to.
constexpr size_t kVisibilityPathChars = 255;
// A grass grid larger than this is not built (its box is not a room's).
constexpr int kMaxGrassCells = 1 << 20;

// The minimum lies above the maximum, so the first box merged in replaces both, and a box left
// like this contains no point.
constexpr float kEmptyBoxMin = 100000.0f;
constexpr float kEmptyBoxMax = -100000.0f;

char* SkipLeadingBlanks(char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

// The line's first blank-separated word equals keyword, in any case.
bool FirstWordIs(const char* line, const char* keyword) {
    const size_t n = std::strlen(keyword);
    if (strncasecmp(line, keyword, n) != 0)
        return false;
    // The character after the match must end the word, so "roomcounter" is not taken for
    // "roomcount".
    const char next = line[n];
    return next == '\0' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// The count after the keyword: an integer, or TRUE / FALSE as 1 / 0.
int CountAfter(const char* line, size_t keywordChars) {
    const char* at = line + keywordChars;
    while (*at == ' ' || *at == '\t')
        ++at;
    if (strncasecmp(at, "TRUE", 4) == 0)
        return 1;
    if (strncasecmp(at, "FALSE", 5) == 0)
        return 0;
    // Text that is no number gives 0, a negative count becomes 0 and one too large for an int is
    // held at 2147483647.
    long value = std::strtol(at, nullptr, 10);
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return value < 0 ? 0 : static_cast<int>(value);
}

// "%s %f%f%f": a name of at most 127 characters and a position.
bool ReadPlacedName(const char* line, char (&name)[kLayoutNameChars + 1], Vector& position) {
    // All four fields must be read; on failure name and position may be unset or half filled, so
    // callers use them only when this returns true.
    return std::sscanf(line, "%127s %f%f%f", name, &position.x, &position.y, &position.z) == 4;
}

Model* ModelOfPart(Part* part) {
    // Null when the part has no node, the node has no owner or the owner is not a model; callers
    // then skip the reference count.
    MaxTree* owner = part->m_pNode != nullptr ? part->m_pNode->m_pOwner : nullptr;
    return owner != nullptr ? owner->AsModel() : nullptr;
}

void GrowBox(Vector& low, Vector& high, const Vector& a, const Vector& b) {
    low = VectorMin(low, a);
    high = VectorMax(high, b);
}

}  // namespace

int Scene::SpawnRooms(const char* name) {
    if (name == nullptr)
        return 0;
    int size = 0;
    OpenResource* stream = OzmResGet(name, ".lyt", &size, false);
    if (stream == nullptr)
        return 0;
    int rooms = 0;
    int tracks = 0;
    while (char* raw = OzmResGetNextLine(stream)) {
        char* line = SkipLeadingBlanks(raw);
        char model[kLayoutNameChars + 1];
        Vector position;
        // Placing comes before the keyword test, so the "roomcount" line does not count as a room
        // itself. With "roomcount 2" the next two lines are used up, and one that cannot be parsed
        // still takes its turn.
        if (rooms > 0) {
            if (ReadPlacedName(line, model, position))
                SpawnRoom(model, position, Quaternion());
            --rooms;
        }
        if (FirstWordIs(line, "roomcount"))
            rooms = CountAfter(line, 9);
        if (tracks > 0) {
            if (ReadPlacedName(line, model, position))
                if (Gob* track = NewCOzmObject(model, model, nullptr, nullptr)) {
                    track->AttachToScene(this);
                    track->SetPosition(position);
                }
            --tracks;
        }
        if (FirstWordIs(line, "trackcount"))
            tracks = CountAfter(line, 10);
    }
    OzmResFree(stream, size);
    // This has to follow the loop, because the rooms are looked up by name. The count returned
    // afterwards covers rooms that were in the scene before the call too.
    LoadVisibility(name);
    return m_pRooms.count;
}

COzmObject* Scene::SpawnRoom(const char* modelName, const Vector& position, const Quaternion& orientation) {
    if (modelName == nullptr)
        return nullptr;
    // The texture mode is global, so every way out from here on has to switch it back to dynamic.
    OzmTextureSetModeStatic();
    Model* model = FindModel(modelName);
    if (model == nullptr) {
        OzmTextureSetModeDynamic();
        return nullptr;
    }
    model->m_nClassBits |= kModelInEveryRoom;
    COzmRoom* room = new COzmRoom(modelName);
    room->boxmin = Vector(kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin);
    room->boxmax = Vector(kEmptyBoxMax, kEmptyBoxMax, kEmptyBoxMax);
    // A node named like the model with an "a" added, such as "hall01a" for "hall01", makes the
    // room a full object; otherwise a bare part tree is enough.
    char animated[MaxTree::kNameBytes + 2];
    std::snprintf(animated, sizeof animated, "%sa", model->m_szName);
    Gob* roomObject = nullptr;
    Part* root = nullptr;
    if (findnode(model->m_pRootNode, animated) != nullptr) {
        roomObject = NewCOzmObject(modelName, "", nullptr, nullptr);
        if (roomObject != nullptr) {
            roomObject->SetPosition(position);
            roomObject->SetOrientation(orientation);
            roomObject->AttachToScene(this);
            room->m_pRoomGob = roomObject;
            root = roomObject->m_pRootPart;
        }
    }
    // Also reached when creating the object failed, so the room still gets its geometry.
    if (roomObject == nullptr && model->m_pRootNode != nullptr) {
        root = CreateInstanceTree(model->m_pRootNode, nullptr);
        if (root != nullptr)
            PartInitMaterial(nullptr, root, modelName);
    }
    List<Part*> parts;
    if (root != nullptr)
        CollapsePartTree(roomObject, root, parts, position, orientation, this, room);
    nodedata* data = NodeDataMake(room);
    List<PartAABB*> aabbs;
    Vector grassMin(1000000.0f, 1000000.0f, 1000000.0f);
    Vector grassMax(-1000000.0f, -1000000.0f, -1000000.0f);
    for (int i = 0; i < parts.count; ++i) {
        Part* part = parts[i];
        Model* owner = ModelOfPart(part);
        if (PartTriMesh* mesh = part->AsPartTriMesh()) {
            // Only meshes that are not animated have their world box computed here. Animated and
            // background meshes are left out of the room's box, so they cannot stretch it.
            const bool computed = mesh->AsPartAnimMesh() == nullptr;
            if (computed)
                ComputePartBBox(mesh);
            else
                room->m_bHasAnimatedGeometry = true;
            MdlNodeTriMesh* node = mesh->m_pNode != nullptr ? mesh->m_pNode->AsMdlNodeTriMesh() : nullptr;
            if (node != nullptr && node->m_bBackgroundGeometry)
                room->m_bHasBackgroundGeometry = true;
            else if (computed)
                GrowBox(room->boxmin, room->boxmax, mesh->m_vWorldBoxMin, mesh->m_vWorldBoxMax);
            // A mesh, light or emitter that is kept adds one reference to its model.
            if (owner != nullptr)
                owner->AddRef(owner);
            data->m_pMeshes.Add(mesh);
            // The test sits inside the mesh branch because this part is a mesh as well. With
            // several in one model the room keeps the last, but all of them count for the grass
            // grid.
            if (PartAABB* aabb = part->AsPartAABB()) {
                data->m_pAABB = aabb;
                aabbs.Add(aabb);
                GrowBox(grassMin, grassMax, mesh->m_vWorldBoxMin, mesh->m_vWorldBoxMax);
            }
        } else if (PartLight* light = part->AsPartLight()) {
            m_pLightManager->AddLight(light);
            data->m_pLights.Add(light);
            if (light->m_nDynamicType != 0)
                SceneBSPAddPart(this, light, nullptr);
            if (owner != nullptr)
                owner->AddRef(owner);
        } else if (PartEmitter* emitter = part->AsPartEmitter()) {
            data->m_pEmitters.Add(emitter);
            if (owner != nullptr)
                owner->AddRef(owner);
        } else {
            // Parts of other kinds go into none of the room's lists and end here.
            delete part;
        }
    }
    if (aabbs.count > 0) {
        List<List<COzmTriangleBin*>> bins;
        InitGrassBins(grassMin, grassMax, bins);
        for (int i = 0; i < aabbs.count; ++i)
            AddFacesToBins(aabbs[i], grassMin, bins);
        // Cells that received no face are null and are passed over. The grid is local, so the
        // finished bins live on through the room's list.
        for (int x = 0; x < bins.count; ++x)
            for (int y = 0; y < bins[x].count; ++y)
                if (COzmTriangleBin* bin = bins[x][y]) {
                    bin->FinishGeometry();
                    data->m_pBins.Add(bin);
                }
    }
    m_pRooms.Add(room);
    OzmTextureSetModeDynamic();
    // Without a walkable mesh the box gathered from the meshes is thrown away and turned inside
    // out again, so no point lies within such a room.
    if (aabbs.count == 0) {
        room->boxmin = Vector(kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin);
        room->boxmax = Vector(kEmptyBoxMax, kEmptyBoxMax, kEmptyBoxMax);
    }
    // Null here also means a room built from a bare part tree, which has been added all the same;
    // it is not a sign of failure.
    return roomObject;
}

COzmRoom* Scene::FindRoom(const char* name) {
    if (name == nullptr)
        return nullptr;
    // Case does not matter, and of several rooms with the same name the first one added is found.
    for (int i = 0; i < m_pRooms.count; ++i)
        if (_stricmp(m_pRooms[i]->m_szName, name) == 0)
            return m_pRooms[i];
    return nullptr;
}

COzmRoom* Scene::GetRoom(int index) {
    return index >= 0 && index < m_pRooms.count ? m_pRooms[index] : nullptr;
}

void Scene::SetCurrentRoom(COzmRoom* room) {
    m_pCurrentRoom = room;
}

void Scene::SetCurrentRoom(int index) {
    // An index out of range, such as -1, leaves the scene without a current room.
    m_pCurrentRoom = GetRoom(index);
}

int Scene::EnableVisibilityGraph() {
    // The graph is switched on in any case; the result only tells whether there is a current room
    // to start from.
    m_bIgnoreVisibilityGraph = 0;
    return m_pCurrentRoom != nullptr ? 1 : 0;
}

void Scene::DisableVisibilityGraph() {
    m_bIgnoreVisibilityGraph = 1;
}

void Scene::SetVisibility(COzmRoom* a, COzmRoom* b, int visible) {
    if (a == nullptr || b == nullptr)
        return;
    // Looking through one list is enough because both are always changed together. The check also
    // keeps a pair from being entered twice when the text names it under both rooms.
    bool listed = false;
    for (int i = 0; i < a->m_pVisibleRooms.count && !listed; ++i)
        listed = a->m_pVisibleRooms[i] == b;
    if (visible != 0 && !listed) {
        a->m_pVisibleRooms.Add(b);
        b->m_pVisibleRooms.Add(a);
    } else if (visible == 0 && listed) {
        a->m_pVisibleRooms.Remove(b);
        b->m_pVisibleRooms.Remove(a);
    }
}

int Scene::LoadVisibility(const char* name) {
    // Old links go first, so a missing name or file leaves the rooms with no links at all.
    for (int i = 0; i < m_pRooms.count; ++i)
        m_pRooms[i]->m_pVisibleRooms.Reset();
    if (name == nullptr)
        return 0;
    int size = 0;
    OpenResource* stream = OzmResGet(name, ".vis", &size, false);
    if (stream == nullptr)
        return 0;
    while (char* line = OzmResGetNextLine(stream)) {
        char roomName[kVisibilityNameChars + 1];
        int count = 0;
        // A heading needs a name and a positive count. When a heading's room is unknown its
        // entries are not skipped as a block; they arrive here as single words and fail this test
        // one by one.
        if (std::sscanf(line, "%63s%d", roomName, &count) != 2 || count <= 0)
            continue;
        COzmRoom* room = FindRoom(roomName);
        if (room == nullptr)
            continue;
        for (int i = 0; i < count; ++i) {
            char* entry = OzmResGetNextLine(stream);
            if (entry == nullptr)
                break;
            char otherName[kVisibilityNameChars + 1];
            if (std::sscanf(entry, "%63s", otherName) != 1)
                continue;
            if (COzmRoom* other = FindRoom(otherName))
                SetVisibility(room, other, 1);
        }
    }
    OzmResFree(stream, size);
    return 1;
}

int Scene::SaveVisibility(const char* directory, const char* name) {
    // The name is one file name: no folder separator, no "..".
    if (name == nullptr || !IsSafePathComponent(name))
        return 0;
    const char* folder = directory != nullptr && *directory != '\0' ? directory : ".";
    char path[kVisibilityPathChars + 2];
    // snprintf returns the length the full path would need, so a path that is too long is refused
    // rather than written under a shortened name.
    const int length = std::snprintf(path, sizeof path, "%s/%s.VIS", folder, name);
    if (length < 0 || static_cast<size_t>(length) > kVisibilityPathChars)
        return 0;
    FILE* file = PVX_fopen(path, "w");
    if (file == nullptr)
        return 0;
    for (int i = 0; i < m_pRooms.count; ++i) {
        COzmRoom* room = m_pRooms[i];
        // This is the layout LoadVisibility reads: a name with its count, then that many names,
        // whose indent the scan skips.
        std::fprintf(file, "%s %d\n", room->m_szName, room->m_pVisibleRooms.count);
        for (int k = 0; k < room->m_pVisibleRooms.count; ++k)
            std::fprintf(file, "  %s\n", room->m_pVisibleRooms[k]->m_szName);
    }
    std::fclose(file);
    return 1;
}

void Scene::InitGrassBins(const Vector& minimum, const Vector& maximum, List<List<COzmTriangleBin*>>& bins) {
    bins.Reset();
    // Sizes round up so that a partly covered strip gets a cell: a box 10 by 6 with cells of 2.6
    // gives 4 columns (3.85) and 3 rows (2.31).
    const double columns = std::ceil((static_cast<double>(maximum.x) - minimum.x) / binsize);
    const double rows = std::ceil((static_cast<double>(maximum.y) - minimum.y) / binsize);
    // The negated tests also catch values that are not numbers. Each side is checked apart from
    // the product because a huge side times 0 would pass. On refusal the grid stays empty, which
    // AddFacesToBins takes as nothing to do.
    if (!(columns >= 0.0) || !(rows >= 0.0) || columns * rows > kMaxGrassCells || columns > kMaxGrassCells ||
        rows > kMaxGrassCells)
        return;
    const int nx = static_cast<int>(columns);
    const int ny = static_cast<int>(rows);
    bins.allocate(nx);
    for (int x = 0; x < nx; ++x) {
        List<COzmTriangleBin*> column;
        column.allocate(ny);
        column.count = ny;
        bins.Add(column);
    }
}

void Scene::AddFacesToBins(PartAABB* aabb, const Vector& origin, List<List<COzmTriangleBin*>>& bins) {
    MdlNodeTriMesh* node = aabb != nullptr && aabb->m_pNode != nullptr ? aabb->m_pNode->AsMdlNodeTriMesh() : nullptr;
    if (node == nullptr || node->m_pVertexPositions == nullptr || bins.count == 0 || bins[0].count == 0)
        return;
    // The columns all have the same length, so the first one stands for the rest.
    const int nx = bins.count;
    const int ny = bins[0].count;
    Vector P;
    Quaternion Q;
    aabb->GetWorld(P, Q);
    for (int f = 0; f < node->m_pFaces.count; ++f) {
        const MaxFace& face = node->m_pFaces[f];
        // Faces whose surface carries no grass never reach a bin.
        if (!OzmGrassMaterialInUse(face.m_nSurfaceId))
            continue;
        Vector sum;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const int v = face.m_nVertexIndices[k];
            // A face that points past the vertex array is dropped as a whole.
            inside = v < node->m_nVertexCount;
            if (inside)
                sum = sum + Vector(node->m_pVertexPositions[3 * v], node->m_pVertexPositions[3 * v + 1],
                                   node->m_pVertexPositions[3 * v + 2]);
        }
        if (!inside)
            continue;
        // The mean of the three corners, turned and moved into the world, decides the cell; a face
        // that spans several cells still goes into just one.
        const Vector centre = Round(OzmRotate(Q, sum / 3.0f) + P, 0.001f);
        // The origin must be the minimum the grid was built from. With origin 10 and centre 17, 7
        // / 2.6 is 2.69, so the face lands in column 2.
        const double fx = std::floor((static_cast<double>(centre.x) - origin.x) / binsize);
        const double fy = std::floor((static_cast<double>(centre.y) - origin.y) / binsize);
        if (!std::isfinite(fx) || !std::isfinite(fy))
            continue;
        // Limiting happens before the cast, so a far-off value cannot overflow the int; a centre
        // on the upper edge falls into the last cell.
        const int x = fx < 0.0 ? 0 : (fx > nx - 1 ? nx - 1 : static_cast<int>(fx));
        const int y = fy < 0.0 ? 0 : (fy > ny - 1 ? ny - 1 : static_cast<int>(fy));
        // A reference to the grid's own pointer, so a bin created on first use is stored there for
        // later faces.
        COzmTriangleBin*& bin = bins[x][y];
        if (bin == nullptr)
            bin = new COzmTriangleBin;
        bin->AddTriangle(face, aabb, node);
        m_bHasGrass = true;
    }
}
