/*
 * Turns a ring of ground corners into a tinted, clickable area and files it with a scene. Creation
 * settles the corners and their bounding box, then Decompose cuts the ring into m_pTriangles, and
 * only the finished part is handed to the partition tree or the rooms. Those triangles serve both
 * the hit test and the fill. Highlighting later derives a band and two caps from the same corners
 * and enlarges the box, and DrawVolume only submits what was built then.
 */
#include "PartTrigger.h"

#include <cmath>
#include <vector>

#include "CHitInfo.h"
#include "Intersect.h"
#include "MdlNode.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "Scene.h"
#include "SceneBSP.h"

MdlNodeTrigger global_nodetrigger;

namespace {

constexpr unsigned kGlTextureBit = 0x00040000;
constexpr unsigned kGlLightingBit = 0x00000040;
constexpr unsigned kGlBlend = 0x0BE2;
constexpr unsigned kPartTriggerGlTexture2D = 0x0DE1;
constexpr unsigned kGlLighting = 0x0B50;
constexpr unsigned kGlLineLoop = 0x0002;
constexpr unsigned kGlTriangles = 0x0004;
constexpr unsigned kGlTriangleStrip = 0x0005;
constexpr unsigned kGlPolygon = 0x0009;
constexpr unsigned kGlOne = 0x0001;
constexpr unsigned kGlSrcAlpha = 0x0302;
constexpr unsigned kGlOneMinusSrcAlpha = 0x0303;

// Corners at or beyond this x are outside what the triangulation handles.
constexpr float kSearchBound = 1000000.0f;
// Corners are dropped from this height to below the floor, and end this
// far above the surface they land on.
constexpr float kDropTop = 1000.0f;
constexpr float kDropBottom = -11.0f;
constexpr float kLift = 0.01f;

// low and high must already hold a point or an inverted box, because they are only ever widened.
void Widen(Vector& low, Vector& high, const Vector& point) {
    low.x = std::fmin(low.x, point.x);
    low.y = std::fmin(low.y, point.y);
    low.z = std::fmin(low.z, point.z);
    high.x = std::fmax(high.x, point.x);
    high.y = std::fmax(high.y, point.y);
    high.z = std::fmax(high.z, point.z);
}

// Closes the gap by shifting, since neighbouring entries are polygon edges and the order must
// survive: removing position 1 from 4, 7, 9 leaves 4, 9. The position must be inside the list.
void RemoveAt(List<int>& list, int position) {
    for (int k = position; k + 1 < list.count; ++k)
        list[k] = list[k + 1];
    --list.count;
}

void DrawList(unsigned mode, const List<Vector>& points) {
    // All three entry points are checked before Begin, so a Begin is never left without its End.
    if (g_OzmGl.Begin == nullptr || g_OzmGl.End == nullptr || g_OzmGl.Vertex3f == nullptr)
        return;
    g_OzmGl.Begin(mode);
    for (int i = 0; i < points.count; ++i)
        g_OzmGl.Vertex3f(points[i].x, points[i].y, points[i].z);
    g_OzmGl.End();
}

// Drops one corner onto the scene: straight down, then once more a hair
// to the side; a hit replaces the corner. Either way it ends raised.
void DropCorner(COzmScene* scene, CHitInfo& info, Vector& corner) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second ray runs 0.01 aside in both x and y, and a hit there moves the corner
        // sideways by that much too.
        const float offset = attempt == 0 ? 0.0f : 0.01f;
        const Vector top(corner.x + offset, corner.y + offset, kDropTop);
        const Vector bottom(corner.x + offset, corner.y + offset, kDropBottom);
        // HitCheck returns the result kept in the record and does not clear a record passed in, so
        // without this reset a hit from the previous corner could be read as one for this ray.
        info.Reset(1, CHitInfo::kDefaultSurfaceMask, 0);
        Vector hit = corner;
        if (scene != nullptr && scene->HitCheck(top, bottom, &hit, &info) != 0) {
            corner = hit;
            break;
        }
    }
    corner.z += kLift;
}

}  // namespace

PartTrigger::PartTrigger() : Part(&global_nodetrigger) {}

PartTrigger::~PartTrigger() {
    Scene::RemoveFromSceneManager(this);
}

// Adding exactly three points at a time keeps the list a multiple of three, which the hit test and
// the triangle drawing count on.
void PartTrigger::EmitTriangle(int a, int b, int c) {
    m_pTriangles.Add(m_pVertices[a]);
    m_pTriangles.Add(m_pVertices[b]);
    m_pTriangles.Add(m_pVertices[c]);
}

// The leftmost corner cannot be a dent in the outline, so the triangle it forms with its
// neighbours is the candidate to cut. If no other corner lies within it, it is removed as an ear;
// otherwise a diagonal to an enclosed corner is used.
bool PartTrigger::DecomposeStep(List<List<int>>& stack) {
    List<int>& polygon = stack[stack.count - 1];
    const int n = polygon.count;
    // The leftmost corner (the first on ties) and its neighbours.
    int j = -1;
    float best = kSearchBound;
    for (int i = 0; i < n; ++i) {
        const int index = polygon[i];
        if (index < 0 || index >= m_pVertices.count)
            return false;
        if (m_pVertices[index].x < best) {
            best = m_pVertices[index].x;
            j = i;
        }
    }
    if (j < 0)
        return false;
    // Adding n keeps the index from going negative: with n 4 and j 0, prev is entry 3 and next is
    // entry 1.
    const int prev = polygon[(j + n - 1) % n];
    const int cur = polygon[j];
    const int next = polygon[(j + 1) % n];
    // The corner of the polygon inside the flattened triangle with the
    // smallest x, tested from above with the front-side crossing rule.
    Vector flat[3] = {m_pVertices[prev], m_pVertices[cur], m_pVertices[next]};
    // Heights are dropped so that uneven ground cannot affect the test; the vertical segment below
    // crosses the plane z = 0.
    for (Vector& corner : flat)
        corner.z = 0.0f;
    int inside = -1;
    best = kSearchBound;
    for (int i = 0; i < n; ++i) {
        const int index = polygon[i];
        // Compared by corner index, so an entry naming one of the triangle's own corners cannot
        // count as lying inside it.
        if (index == prev || index == cur || index == next)
            continue;
        const Vector& p = m_pVertices[index];
        Vector crossing;
        if (p.x < best && polyhit(flat, 3, Vector(p.x, p.y, 1000.0f), Vector(p.x, p.y, -1000.0f), &crossing, nullptr)) {
            best = p.x;
            inside = index;
        }
    }
    if (inside < 0) {
        // For a counter-clockwise square 0 (0,0), 1 (4,0), 2 (4,4), 3 (0,4), corner 0 wins the tie
        // with 3, triangle 3, 0, 1 is emitted and 1, 2, 3 remains. The next step emits 2, 3, 1.
        EmitTriangle(prev, cur, next);
        RemoveAt(polygon, j);
        return true;
    }
    EmitTriangle(inside, cur, next);
    if (j == n - 1) {
        polygon.Add(inside);
        return true;
    }
    // With ring 0, 1, 2, 3, corner 0 leftmost and 2 inside, the ring becomes 0, 2, 1, 2, 3. The
    // entries 1, 2 are cut off, too few for a triangle, and 0, 2, 3 stays.
    polygon.Insert(inside, j + 1);
    // The entries after the first h up to and including the next h form the
    // part cut off by the diagonal; it is worked on before the rest.
    int first = -1;
    for (int i = 0; i < polygon.count && first < 0; ++i)
        if (polygon[i] == inside)
            first = i;
    int last = first + 1;
    while (last < polygon.count && polygon[last] != inside)
        ++last;
    if (last == polygon.count)
        --last;
    List<int> sub;
    for (int k = first + 1; k <= last; ++k)
        sub.Add(polygon[k]);
    const int moved = last - first;
    for (int k = first + 1; k + moved < polygon.count; ++k)
        polygon[k] = polygon[k + moved];
    polygon.count -= moved;
    // Pushed last, because polygon refers to an element of this stack and growing the stack could
    // move it.
    stack.Add(sub);
    return true;
}

// m_pVertices must be filled first. Triangles are appended without clearing the list, so a second
// call would add to the first result, and those emitted before a polygon is given up stay.
void PartTrigger::Decompose(List<int> polygon) {
    // Every step of a simple polygon emits a triangle and splits or shrinks
    // it; anything needing many more steps than that is not one.
    long long budget = 8LL * polygon.count + 16;
    List<List<int>> stack;
    stack.Add(polygon);
    // The budget also pays for the rounds that only pop: four corners allow 8 * 4 + 16 = 48
    // rounds.
    while (stack.count > 0 && budget-- > 0) {
        if (stack[stack.count - 1].count <= 2 || !DecomposeStep(stack)) {
            // Lowering the count runs no destructor, so the inner list gives up its storage first.
            stack[stack.count - 1].Free();
            --stack.count;
        }
    }
}

void PartTrigger::SetHighlighted(bool on, float height, bool latePass) {
    m_bHighlighted = on;
    m_bLatePass = latePass;
    // A negative height acts like its positive twin, so the top cap cannot end up below the bottom
    // one.
    m_fHighlightHeight = std::fabs(height);
    if (m_pVertices.count <= 1 || !on)
        return;
    const float h = m_fHighlightHeight;
    m_pBand.Reset();
    m_pTopCap.Reset();
    m_pBottomCap.Reset();
    // Each corner gives an upper and then a lower point, the zigzag a triangle strip needs. Four
    // corners make 8 band points, and the closing pair below makes 10.
    for (int i = 0; i < m_pVertices.count; ++i) {
        const Vector& v = m_pVertices[i];
        m_pBand.Add(Vector(v.x, v.y, v.z + h));
        m_pTopCap.Add(Vector(v.x, v.y, v.z + h));
        m_pBand.Add(Vector(v.x, v.y, v.z - h));
    }
    // The reversed order makes the bottom cap face down, opposite to the top cap.
    for (int i = m_pVertices.count - 1; i >= 0; --i) {
        const Vector& v = m_pVertices[i];
        m_pBottomCap.Add(Vector(v.x, v.y, v.z - h));
    }
    m_pBand.Add(m_pBand[0]);
    m_pBand.Add(m_pBand[1]);
    // The box now spans the full band: corners at z 0.01 with height 2 reach from -1.99 to 2.01.
    // Switching off does not shrink it again.
    m_vBoxMin = m_pBand[0];
    m_vBoxMax = m_pBand[0];
    for (int i = 1; i < m_pBand.count; ++i)
        Widen(m_vBoxMin, m_vBoxMax, m_pBand[i]);
}

// The cheap mask and box tests come before the triangles. The first triangle crossed in list order
// wins, not the nearest, and end is pulled back to the crossing so that a caller's later tests
// stop there.
int PartTrigger::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float) {
    if (info == nullptr)
        info = &DefaultHitInfo;
    if ((info->m_nSurfaceMask & CHitInfo::kTriggerSurface) == 0)
        return 0;
    if (BoxIntersect(start, end, m_vBoxMin, m_vBoxMax) == 0)
        return 0;
    for (int i = 0; i + 2 < m_pTriangles.count; i += 3) {
        Vector crossing;
        Vector normal;
        if (polyhit(&m_pTriangles[i], 3, start, end, &crossing, &normal) == 0)
            continue;
        info->m_vHitNormal = normal;
        end = crossing;
        // User data and surface are written only when the caller asks for the point; with a null
        // hit it gets just the normal and the shortened end.
        if (hit != nullptr) {
            *hit = end;
            info->m_pHitUserData = m_pUserData;
            info->m_nHitSurface = CHitInfo::kTriggerSurface;
        }
        return 1;
    }
    return 0;
}

void PartTrigger::Draw(bool) {
    // Alpha 0 is also the default, so a trigger created without a colour draws nothing here.
    if (m_fColour[3] == 0.0f)
        return;
    // The saved groups cover the texture and lighting switches turned off below. Blending belongs
    // to neither, so it is still on after the pop.
    OzmGlPushAttrib(kGlTextureBit | kGlLightingBit);
    OzmGlDisable(kGlBlend);
    OzmGlDisable(kPartTriggerGlTexture2D);
    OzmGlDisable(kGlLighting);
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(m_fColour[0], m_fColour[1], m_fColour[2], m_fColour[3]);
    DrawList(kGlLineLoop, m_pVertices);
    OzmGlEnable(kGlBlend);
    // Additive fill adds the colour in full and ignores alpha; otherwise alpha 0.25 mixes a
    // quarter of the colour with three quarters of the background.
    if (m_bAdditive)
        OzmGlBlendFunc(kGlOne, kGlOne);
    else
        OzmGlBlendFunc(kGlSrcAlpha, kGlOneMinusSrcAlpha);
    DrawList(kGlTriangles, m_pTriangles);
    OzmGlPopAttrib();
}

void PartTrigger::DrawVolume() {
    DrawList(kGlTriangleStrip, m_pBand);
    DrawList(kGlPolygon, m_pTopCap);
    DrawList(kGlPolygon, m_pBottomCap);
}

PartTrigger* OzmPartTriggerCreate(COzmScene* scene, Vector* corners, int count, int haveHeights,
                                  const float* colour, void* userData) {
    if (corners == nullptr || count <= 0)
        return nullptr;
    PartTrigger* trigger = new PartTrigger;
    CHitInfo info(0, static_cast<int>(0xBFFFFFFF), 0);
    for (int i = 0; i < count; ++i) {
        if (haveHeights == 0)
            DropCorner(scene, info, corners[i]);
        trigger->m_pVertices.Add(corners[i]);
    }
    // The inverted box lets the first corner set both ends: x = 5 gives a minimum and a maximum of
    // 5.
    trigger->m_vBoxMin = Vector(100000.0f, 100000.0f, 100000.0f);
    trigger->m_vBoxMax = Vector(-100000.0f, -100000.0f, -100000.0f);
    for (int i = 0; i < count; ++i)
        Widen(trigger->m_vBoxMin, trigger->m_vBoxMax, trigger->m_pVertices[i]);
    if (colour != nullptr)
        for (int c = 0; c < 4; ++c)
            trigger->m_fColour[c] = colour[c];
    trigger->m_pUserData = userData;
    List<int> polygon;
    for (int i = 0; i < count; ++i)
        polygon.Add(i);
    trigger->Decompose(polygon);
    // The cast is unchecked, so scene must really be a Scene. With a null scene the finished
    // trigger is returned without being filed anywhere.
    Scene* target = static_cast<Scene*>(scene);
    if (target != nullptr) {
        if (target->m_pBSP != nullptr)
            SceneBSPAddPart(target, trigger, nullptr);
        else
            SceneAddPartToRooms(target, trigger);
    }
    return trigger;
}

// Chooses tree or rooms by the same test as creation, so the scene must not gain or lose its tree
// in between. With release false the part stays allocated for its holder.
void OzmPartTriggerDelete(COzmScene* scene, PartTrigger* part, bool release) {
    if (part == nullptr)
        return;
    Scene* target = static_cast<Scene*>(scene);
    if (target != nullptr) {
        if (target->m_pBSP != nullptr)
            SceneBSPRemovePart(target, part);
        else
            SceneRemovePartFromRooms(target, part);
    }
    if (release)
        delete part;
}

void OzmPartTriggerReleaseMemory(PartTrigger* part) {
    delete part;
}

void OzmPartTriggerSetHighlight(PartTrigger* part, bool on, float height, bool latePass) {
    if (part != nullptr)
        part->SetHighlighted(on, height, latePass);
}

// Stores values without rebuilding the volume; additive also changes how Draw blends the fill.
void OzmPartTriggerSetHighlightParams(PartTrigger* part, const Vector& colour, float alpha, bool pulse,
                                      float pulseRate, bool additive) {
    if (part == nullptr)
        return;
    part->m_vHighlightColour = colour;
    part->m_fHighlightAlpha = alpha;
    part->m_bPulse = pulse;
    part->m_fPulseRate = pulseRate;
    part->m_bAdditive = additive;
}
