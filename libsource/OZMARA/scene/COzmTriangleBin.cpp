/*
 * Turns the grassy faces of meshes into upright quads, bends them in the wind and draws them with
 * a fade over distance. AddTriangle collects world-space faces and their blade counts,
 * FinishGeometry settles the bounds, and BuildGrassPolys picks the vertex layout and has
 * CreateArrays fill one block of memory. The flags decide that layout, and the builder, the
 * accessors and the renderer all read them, so they must agree with the stride. Light-mapped bins
 * are split into one segment per mesh, because each mesh brings its own light map; SegmentSpan is
 * the one place that locates a segment inside the block.
 */
#include "COzmTriangleBin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "COzmScene.h"
#include "COzmTexture.h"
#include "GLRender.h"
#include "Gob.h"
#include "Material.h"
#include "MdlNodeTriMesh.h"
#include "MeshVertexAccess.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLExt.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmGrass.h"
#include "OzmModelRender.h"
#include "OzmSwitches.h"
#include "OzmTransform.h"
#include "Part.h"
#include "Quaternion.h"
#include "SceneGlSteps.h"
#include "VertexProgram.h"
#include "WinRuntimeExtras.h"
#include "WindManager.h"

// Squares of 15 and 30 units. Blades are opaque inside the first radius, fade between the two and
// are not drawn from the second on.
float COzmTriangleBin::m_fNearRadiusSquared = 225.0f;
float COzmTriangleBin::m_fFarRadiusSquared = 900.0f;
int newgrass = 1;
int rendertexturedgrass = 1;
int enablegrasswind = 1;
// Scales the whole sway step, the push of the wind and the pull back alike. A larger value makes
// blades follow the wind faster; it does not change how far they finally lean.
float grassstiffness = 1.0f;
// Read when a face is added, so a later change does not alter the layout of a bin that already
// holds faces.
int enablelightmap = 1;

namespace {

using scenegl::kNormalArray;
using scenegl::kTexCoordArray;
using scenegl::kVertexArray;

constexpr unsigned kGlFrontAndBack = 0x0408;
constexpr unsigned kGlAmbient = 0x1200;
constexpr unsigned kGlDiffuse = 0x1201;
constexpr unsigned kGlEmission = 0x1600;
constexpr unsigned kGlTexture2D = 0x0DE1;
constexpr unsigned kGlTextureEnv = 0x2300;
constexpr unsigned kGlTextureEnvMode = 0x2200;
constexpr unsigned kGlModulate = 0x2100;
constexpr unsigned kGlReplace = 0x1E01;

// Position bytes of one blade vertex.
constexpr int kPositionBytes = 12;

// The generator's next number as a fraction in [0, 1).
float NextFraction() {
    // The modulus leaves steps of 0.0001, so the largest result is 0.9999 and a comparison against
    // 1.0 always succeeds.
    return static_cast<float>(rand_wincompatible() % 10000) / 10000.0f;
}

// truncate(c0.x + c1.y + c2.z) as the generator's seed; a sum beyond the
// int range wraps modulo 2^32 and one that is not finite seeds 0.
unsigned FaceSeed(const float* c) {
    // Takes x of the first corner, y of the second and z of the third. The seed depends on the
    // face's place alone, so building the face again gives the same blades.
    const double sum = static_cast<double>(c[0] + c[4] + c[8]);
    if (!std::isfinite(sum))
        return 0;
    // Converting a negative or too large double to unsigned is undefined in C++, so the value is
    // brought into range first. A sum of -3.7 truncates to -3 and becomes 4294967293.
    double whole = std::fmod(std::trunc(sum), 4294967296.0);
    if (whole < 0.0)
        whole += 4294967296.0;
    return static_cast<unsigned>(whole);
}

Vector CornerOf(const List<float>& corners, int k) {
    return Vector(corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]);
}

void Material4(unsigned name, float r, float g, float b, float a) {
    const float values[4] = {r, g, b, a};
    if (g_OzmGlAssets.Materialfv != nullptr)
        g_OzmGlAssets.Materialfv(kGlFrontAndBack, name, values);
}

void Colour(float r, float g, float b, float a) {
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(r, g, b, a);
}

void TextureEnvMode(unsigned mode) {
    if (g_OzmGlScene.TexEnvi != nullptr)
        g_OzmGlScene.TexEnvi(kGlTextureEnv, kGlTextureEnvMode, static_cast<int>(mode));
}

VertexProgram* StandardGrassProgram() {
    // Made on the first call and kept for the rest of the run, so the value of
    // usearbvertexprograms at that moment settles which program source is used.
    static VertexProgram* program =
        new VertexProgram(usearbvertexprograms ? szStandardVPARB : cStandardVP, cStandardVPDeclaration);
    return program;
}

// What the light-mapped or vertex-coloured attribute of a blade blends.
struct FaceSources {
    // One entry per face corner, to be mixed with the same three weights that place the blade's
    // foot.
    Vector lightMap[3];
    unsigned char colour[3][4] = {};
};

// Clears the output before anything can fail, so a missing node or face, a failed lock or an index
// out of range leaves defaults instead of the previous face's values.
void ReadFaceSources(const COzmTriangleListElem& elem, unsigned char flags, FaceSources& out) {
    out = FaceSources();
    MdlNodeTriMesh* node = elem.m_pMesh != nullptr && elem.m_pMesh->m_pNode != nullptr
                               ? elem.m_pMesh->m_pNode->AsMdlNodeTriMesh()
                               : nullptr;
    if (node == nullptr || elem.m_pFace == nullptr)
        return;
    const int count = node->m_nVertexCount;
    if ((flags & COzmTriangleBin::kLightMapped) != 0) {
        MeshVertexAccess vertices(node, GLRender::kLockRead);
        const int offset = node->m_nOffsetTexCoords[1];
        if (!vertices.Locked() || !vertices.Fits(offset, 8))
            return;
        for (int k = 0; k < 3; ++k) {
            const int v = elem.m_pFace->m_nVertexIndices[k];
            if (v >= count)
                continue;
            float uv[2];
            std::memcpy(uv, vertices.At(v, offset), sizeof uv);
            out.lightMap[k] = Vector(uv[0], uv[1], 0.0f);
        }
    } else if ((flags & COzmTriangleBin::kVertexColoured) != 0 && elem.m_pMesh->m_bOwnsPool) {
        // Colours are read from the start of the mesh's own pool, four bytes per vertex, which is
        // why the lock covers 4 * count bytes and each index is checked against count.
        const int pool = elem.m_pMesh->m_nPositionPool;
        const auto* colours = static_cast<const unsigned char*>(GLRender::LockPool(pool, 0, 4 * count, GLRender::kLockRead));
        if (colours == nullptr)
            return;
        for (int k = 0; k < 3; ++k) {
            const int v = elem.m_pFace->m_nVertexIndices[k];
            if (v < count)
                std::memcpy(out.colour[k], colours + 4 * v, 4);
        }
        // Reached only after a successful lock; the return above must stay ahead of it to keep
        // locks and unlocks paired.
        GLRender::UnlockPool(pool);
    }
}

// Corner values 200, 100 and 0 with weights 0.5, 0.25 and 0.25 give 125. The clamp catches
// rounding that lifts a sum just past 255, which the cast to a byte could not hold.
unsigned char BlendByte(const FaceSources& s, int channel, float a, float b, float c) {
    const float value = a * s.colour[0][channel] + b * s.colour[1][channel] + c * s.colour[2][channel];
    return static_cast<unsigned char>(value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value));
}

}  // namespace

COzmTriangleBin::~COzmTriangleBin() {
    delete[] m_pBlock;
    m_pBlock = nullptr;
    // The member is cleared before the release, so the bin no longer points at the texture when
    // its reference is given up.
    COzmTexture* texture = m_pGrassTexture.Get();
    m_pGrassTexture.Set(nullptr);
    OzmTextureRelease(texture);
}

// Compares meshes only, so faces of one mesh count as equal. std::less is used because the
// built-in < promises no consistent order for pointers to unrelated objects.
int COzmTriangleBin::GrassSortTris(const void* a, const void* b) {
    const PartTriMesh* ma = static_cast<const COzmTriangleListElem*>(a)->m_pMesh;
    const PartTriMesh* mb = static_cast<const COzmTriangleListElem*>(b)->m_pMesh;
    if (ma == mb)
        return 0;
    return std::less<const PartTriMesh*>()(ma, mb) ? -1 : 1;
}

// Accepts a face only if its surface has grass and all three indices lie within the node's
// vertices. Bounds, flags and the face list change only when the face yields at least one blade,
// while the material and texture are taken from the first valid face even if it yields none.
void COzmTriangleBin::AddTriangle(const MaxFace& face, PartTriMesh* mesh, MdlNodeTriMesh* node) {
    const COzmGrassInfo* info = OzmGrassGetInfo(face.m_nSurfaceId);
    if (info == nullptr || mesh == nullptr || node == nullptr || node->m_pVertexPositions == nullptr)
        return;
    for (int k = 0; k < 3; ++k)
        if (face.m_nVertexIndices[k] >= node->m_nVertexCount)
            return;
    if (m_nMaterial == -1) {
        m_nMaterial = face.m_nSurfaceId;
        // Static mode is meant for this one fetch; dynamic mode is set afterwards whatever mode
        // was in force before.
        OzmTextureSetModeStatic();
        COzmTexture* texture = OzmTextureGetReference(info->m_szTextureName, nullptr);
        OzmTextureSetModeDynamic();
        COzmTexture* old = m_pGrassTexture.Get();
        m_pGrassTexture.Set(texture);
        OzmTextureRelease(old);
    }
    Vector P;
    Quaternion Q;
    // Corners are stored in world space as the mesh stands now. A mesh that moves later does not
    // take its grass along.
    mesh->GetWorld(P, Q);
    Vector c[3];
    for (int k = 0; k < 3; ++k) {
        const float* p = node->m_pVertexPositions + 3 * face.m_nVertexIndices[k];
        c[k] = OzmRotate(Q, Vector(p[0], p[1], p[2])) + P;
    }
    // Half the length of the cross product of two edges is the area, and density is blades per
    // unit of area: area 2 at density 3.5 asks for 7 blades.
    const float area = magnitude(cross(c[1] - c[0], c[2] - c[1])) * 0.5f;
    const double wanted = static_cast<double>(area) * static_cast<double>(info->m_fDensity);
    const int room = kMaxBlades - m_nBlades;
    // Written as a negated test so that a NaN area or density is turned away together with counts
    // below one.
    if (!(wanted >= 1.0) || room <= 0)
        return;
    // The limit is applied while the count is still a double, because a huge face could exceed
    // what an int holds. The last face to fit gets only the blades that are left.
    const int blades = wanted >= room ? room : static_cast<int>(wanted);
    MdlNodeTriMesh* meshNode = mesh->m_pNode != nullptr ? mesh->m_pNode->AsMdlNodeTriMesh() : nullptr;
    // The flags describe the whole bin, not one face. A light-mapped mesh arriving after a
    // vertex-coloured one leaves both bits set, so every reader has to test the light-map bit
    // first.
    if (meshNode != nullptr && meshNode->m_bLightmapped && enablelightmap)
        m_nFlags |= kLightMapped;
    else if (mesh->m_bOwnsPool && (m_nFlags & kLightMapped) == 0)
        m_nFlags |= kVertexColoured;
    COzmTriangleListElem elem;
    for (int k = 0; k < 3; ++k) {
        elem.m_pCorners.Add(c[k].x);
        elem.m_pCorners.Add(c[k].y);
        elem.m_pCorners.Add(c[k].z);
    }
    // Only the address is kept, and CreateArrays reads the face and the mesh through these
    // pointers, so both must outlive every build of this bin.
    elem.m_pFace = &face;
    elem.m_pMesh = mesh;
    elem.m_nBlades = blades;
    m_pFaces.Add(elem);
    m_nBlades += blades;
    // The first accepted face starts the box at one of its own corners, so that earlier contents
    // of the members cannot stretch it.
    if ((m_nFlags & kBoxStarted) == 0) {
        m_vBoxMin = m_vBoxMax = c[0];
        m_nFlags |= kBoxStarted;
    }
    for (const Vector& corner : c) {
        m_vBoxMin = VectorMin(m_vBoxMin, corner);
        m_vBoxMax = VectorMax(m_vBoxMax, corner);
    }
    m_vCentre = (m_vBoxMin + m_vBoxMax) * 0.5f;
}

// The radius is set here and not in AddTriangle, so this has to run after the last face. It is
// half the box diagonal: a flat box of 6 by 8 gives 5.
void COzmTriangleBin::FinishGeometry() {
    m_vCentre = (m_vBoxMin + m_vBoxMax) * 0.5f;
    m_fRadius = magnitude(m_vBoxMax - m_vBoxMin) * 0.5f;
}

void COzmTriangleBin::BuildGrassPolys() {
    if ((m_nFlags & kBuilt) != 0 || m_nBlades == 0)
        return;
    // Bytes per vertex: 12 for position, 12 for normal and 8 for texture coordinates make 32.
    // Light-map coordinates add 8 and a vertex colour adds 4.
    if ((m_nFlags & kLightMapped) != 0)
        m_nStride = 40;
    else if ((m_nFlags & kVertexColoured) != 0)
        m_nStride = 36;
    else
        m_nStride = 32;
    CreateArrays();
}

// Brings the faces of each mesh together and records one blade total and one light map per mesh.
// Faces with 3 and 2 blades of one mesh and 4 of another become runs of 5 and 4. The lists are
// emptied first so that a rebuild does not append to old runs.
void COzmTriangleBin::SortTriangles() {
    m_pRunCounts.Reset();
    m_pRunLightMaps.Reset();
    std::stable_sort(m_pFaces.items, m_pFaces.items + m_pFaces.count,
                     [](const COzmTriangleListElem& a, const COzmTriangleListElem& b) {
                         return GrassSortTris(&a, &b) < 0;
                     });
    for (int i = 0; i < m_pFaces.count; ++i) {
        const COzmTriangleListElem& elem = m_pFaces[i];
        if (i > 0 && elem.m_pMesh == m_pFaces[i - 1].m_pMesh) {
            m_pRunCounts[m_pRunCounts.count - 1] += elem.m_nBlades;
            continue;
        }
        Material* material = elem.m_pMesh != nullptr ? elem.m_pMesh->m_pMaterial : nullptr;
        m_pRunCounts.Add(elem.m_nBlades);
        // A mesh without a material still gets an entry, since both run lists are read with the
        // same index.
        m_pRunLightMaps.Add(material != nullptr ? material->m_pTextures[1].Get() : nullptr);
    }
}

// Fills the block face by face in sorted order, so blades arrive in the order of the runs they are
// counted in. Sorting therefore has to come before the first SegmentSpan call.
void COzmTriangleBin::CreateArrays() {
    const COzmGrassInfo* info = OzmGrassGetInfo(m_nMaterial);
    delete[] m_pBlock;
    // Sized in floats: stride / 4 per vertex, four vertices per blade. Ten blades at stride 40
    // take 400 floats, all zeroed.
    m_pBlock = new float[static_cast<size_t>(m_nStride / 4) * 4 * m_nBlades]();
    m_nAttributeOffset = 48 * m_nBlades;
    if ((m_nFlags & kLightMapped) != 0)
        SortTriangles();
    m_nFlags |= kArrays;
    const float w = info != nullptr ? info->m_fQuadSize : 0.0f;
    const float* chance = info != nullptr ? info->m_fProbability : nullptr;
    const int attributeBytes = m_nStride - kPositionBytes;
    int segment = 0;
    int inSegment = 0;
    Span span = SegmentSpan(0);
    for (int f = 0; f < m_pFaces.count; ++f) {
        const COzmTriangleListElem& elem = m_pFaces[f];
        if (elem.m_nBlades == 0)
            continue;
        // Seeding per face keeps its blades independent of other faces. The sort goes by address
        // and may order meshes differently from run to run, yet each face still grows the same
        // grass.
        srand_wincompatible(FaceSeed(elem.m_pCorners.items));
        const Vector c0 = CornerOf(elem.m_pCorners, 0);
        const Vector c1 = CornerOf(elem.m_pCorners, 1);
        const Vector c2 = CornerOf(elem.m_pCorners, 2);
        FaceSources sources;
        ReadFaceSources(elem, m_nFlags, sources);
        const Vector normal = elem.m_pFace != nullptr ? elem.m_pFace->m_vNormal : Vector(0.0f, 0.0f, 1.0f);
        for (int b = 0; b < elem.m_nBlades; ++b, ++inSegment) {
            // Moves on when the current run is full, passing over empty ones. With runs of 5 and
            // 4, the sixth blade becomes blade 0 of segment 1.
            while (inSegment >= span.blades && segment + 1 < SegmentCount()) {
                span = SegmentSpan(++segment);
                inSegment = 0;
            }
            // Every blade draws six numbers in a fixed order: three weights, turn, variant and
            // height. Adding, dropping or moving a draw changes the layout of all grass that
            // follows in the face.
            float a = NextFraction();
            float bw = NextFraction();
            float cw = NextFraction();
            const float sum = a + bw + cw;
            // Dividing by the sum makes the weights add up to 1, which keeps the foot inside the
            // triangle: 0.4, 0.4 and 0.8 become 0.25, 0.25 and 0.5. Blades gather somewhat towards
            // the middle of the face.
            if (sum != 0.0f) {
                a /= sum;
                bw /= sum;
                cw /= sum;
            }
            const Vector foot = c0 * a + c1 * bw + c2 * cw;
            float extra[2] = {0.0f, 0.0f};
            unsigned char colour[4] = {0, 0, 0, 0};
            if ((m_nFlags & kLightMapped) != 0) {
                const Vector lm = sources.lightMap[0] * a + sources.lightMap[1] * bw + sources.lightMap[2] * cw;
                extra[0] = lm.x;
                extra[1] = lm.y;
            } else if ((m_nFlags & kVertexColoured) != 0) {
                for (int ch = 0; ch < 4; ++ch)
                    colour[ch] = BlendByte(sources, ch, a, bw, cw);
            }
            const Quaternion turn(Vector(0.0f, 0.0f, 1.0f), 6.2831855f * NextFraction());
            float r = NextFraction();
            int variant = 0;
            // Walks the chances and takes each one off the number drawn. With 0.5, 0.3 and 0.2, a
            // draw of 0.6 fails the first test, leaves 0.1 and picks variant 1. If none matches,
            // variant 0 stays.
            for (int k = 0; k < 4 && chance != nullptr; ++k) {
                if (r < chance[k]) {
                    variant = k;
                    break;
                }
                r -= chance[k];
            }
            // The texture holds the four variants as a two by two grid; variant 3 starts at 0.5,
            // 0.5.
            const float u = (variant & 1) != 0 ? 0.5f : 0.0f;
            const float v = variant >= 2 ? 0.5f : 0.0f;
            // Ranges from 0.8 up to just under 1.2. It scales the top corners only, both sideways
            // and upwards, so the base edge keeps its width and stays on the ground.
            const float s = (NextFraction() - 0.5f) * 0.4f + 1.0f;
            const Vector corners[4] = {foot + turn * Vector(-w / 2.0f, 0.0f, 0.0f),
                                       foot + turn * Vector(w / 2.0f, 0.0f, 0.0f),
                                       foot + (turn * Vector(w / 2.0f, 0.0f, w)) * s,
                                       foot + (turn * Vector(-w / 2.0f, 0.0f, w)) * s};
            const float uv[4][2] = {{u, v}, {u + 0.5f, v}, {u + 0.5f, v + 0.5f}, {u, v + 0.5f}};
            for (int k = 0; k < 4; ++k) {
                const int vertex = 4 * inSegment + k;
                std::memcpy(span.positions + 3 * vertex, &corners[k], kPositionBytes);
                // The record holds the normal at byte 0, texture coordinates at 12 and the
                // light-map coordinates or colour at 20. These offsets must match the strides
                // chosen in BuildGrassPolys.
                unsigned char* record = span.attributes + attributeBytes * vertex;
                std::memcpy(record, &normal, 12);
                std::memcpy(record + 12, uv[k], 8);
                if ((m_nFlags & kLightMapped) != 0)
                    std::memcpy(record + 20, extra, 8);
                else if ((m_nFlags & kVertexColoured) != 0)
                    std::memcpy(record + 20, colour, 4);
            }
        }
    }
    m_nFlags |= kBuilt;
}

int COzmTriangleBin::SegmentCount() const {
    // Before the runs are counted, and for bins without light maps, the whole block is one
    // segment.
    return (m_nFlags & kLightMapped) != 0 && m_pRunCounts.count > 0 ? m_pRunCounts.count : 1;
}

COzmTriangleBin::Span COzmTriangleBin::SegmentSpan(int segment) const {
    Span span;
    if (m_pBlock == nullptr)
        return span;
    int first = 0;
    span.blades = m_nBlades;
    if ((m_nFlags & kLightMapped) != 0 && m_pRunCounts.count > 0) {
        for (int i = 0; i < segment && i < m_pRunCounts.count; ++i)
            first += m_pRunCounts[i];
        span.blades = segment < m_pRunCounts.count ? m_pRunCounts[segment] : 0;
    }
    span.first = first;
    // Each segment stores all its positions and then all its attributes, so it starts after the
    // complete data of the blades before it. At stride 40 with runs of 5 and 4, segment 1 starts
    // at float 200 and its attributes follow 192 bytes later.
    span.positions = m_pBlock + (m_nStride / 4) * 4 * first;
    span.attributes = reinterpret_cast<unsigned char*>(span.positions) + 48 * span.blades;
    return span;
}

// Gives back the arrays but keeps the faces and the blade count, so BuildGrassPolys can make the
// same blades again, upright and without the bend the wind had given them.
void COzmTriangleBin::DestroyGrassPolys() {
    if ((m_nFlags & kBuilt) == 0)
        return;
    delete[] m_pBlock;
    m_pBlock = nullptr;
    m_nFlags &= static_cast<unsigned char>(~kArrays);
    if ((m_nFlags & kLightMapped) != 0) {
        m_pRunCounts.Free();
        m_pRunLightMaps.Reset();
    }
    m_nFlags &= static_cast<unsigned char>(~kBuilt);
}

// Blades are numbered in storage order, which in a light-mapped bin is the order after sorting. An
// index out of range, or a bin without arrays, gives a default Vector.
Vector COzmTriangleBin::GetBladeCorner(int blade, int corner) const {
    Vector p;
    if (blade < 0 || blade >= m_nBlades || corner < 0 || corner >= 4)
        return p;
    for (int i = 0; i < SegmentCount(); ++i) {
        const Span span = SegmentSpan(i);
        if (span.positions != nullptr && blade >= span.first && blade < span.first + span.blades) {
            const float* at = span.positions + 3 * (4 * (blade - span.first) + corner);
        p = Vector(at[0], at[1], at[2]);
            break;
        }
    }
    return p;
}

const unsigned char* COzmTriangleBin::GetAttributes(int blade, int corner) const {
    if (blade < 0 || blade >= m_nBlades || corner < 0 || corner >= 4)
        return nullptr;
    for (int i = 0; i < SegmentCount(); ++i) {
        const Span span = SegmentSpan(i);
        if (span.positions != nullptr && blade >= span.first && blade < span.first + span.blades)
            return span.attributes + (m_nStride - kPositionBytes) * (4 * (blade - span.first) + corner);
    }
    return nullptr;
}

void COzmTriangleBin::UpdateGrassForWind(WindManager* wind) {
    if ((m_nFlags & kBuilt) == 0 || m_pBlock == nullptr || wind == nullptr || !enablegrasswind)
        return;
    if (currentscene == nullptr || !currentscene->IsAnimating())
        return;
    const COzmGrassInfo* info = OzmGrassGetInfo(m_nMaterial);
    // A long frame counts as 0.1 seconds at most, since a large step would throw the blade tops
    // past the point where they come to rest.
    const float dt = std::fmin(DeltaT, 0.1f);
    const float g = magnitude(wind->m_vGlobalWind);
    // Winds stronger than 5 are scaled down to 5: a strength of 10 gives a factor of 0.5. Point
    // winds are not limited by this.
    const float scale = g <= 5.0f ? 1.0f : 5.0f / g;
    const float k = (info != nullptr ? info->m_fQuadSize : 0.0f) * dt * grassstiffness;
    for (int segment = 0; segment < SegmentCount(); ++segment) {
        const Span span = SegmentSpan(segment);
        if (span.positions != nullptr)
            SwayBlades(wind, span.positions, span.blades, scale, k, dt);
    }
}

// Moves each blade's top one step towards balance between wind and a pull back over the base. With
// no wind the pull alone sets the blade upright again; in steady wind it rests where its offset
// equals the wind. Heights are left alone, so a blade shears and does not tip over.
void COzmTriangleBin::SwayBlades(WindManager* wind, float* p, int blades, float scale, float k, float dt) {
    for (int blade = 0; blade < blades; ++blade, p += 12) {
        float* b0 = p;
        float* b1 = p + 3;
        float* t2 = p + 6;
        float* t3 = p + 9;
        const Vector middle((b0[0] + b1[0]) * 0.5f, (b0[1] + b1[1]) * 0.5f, b0[2]);
        const Vector W = wind->GetGlobalWindNoPoint(middle, 1.0f) * scale;
        const Vector L = wind->GetGlobalPointWind(middle, dt);
        const float fx = W.x + (b0[0] - t3[0]) + L.x;
        const float fy = W.y + (b0[1] - t3[1]) + L.y;
        if (fx == 0.0f && fy == 0.0f)
            continue;
        t3[0] += k * fx;
        t3[1] += k * fy;
        // The second top corner takes its offset from the first, which makes the top edge parallel
        // to the base and equally wide.
        t2[0] = b1[0] + (t3[0] - b0[0]);
        t2[1] = b1[1] + (t3[1] - b0[1]);
    }
}

void COzmTriangleBin::RenderGrassPolys(int material, const Vector&, WindManager* wind) {
    const bool shaders = OzmNV1xLevelShadersAvailable() != 0;
    if (!shaders && !OzmMultiTextureAvailable())
        return;
    // A bin draws only for its own material, so a caller can go through the materials one by one
    // and offer each to every bin.
    if ((m_nFlags & kBuilt) == 0 || m_pBlock == nullptr || m_nBlades == 0 || m_nMaterial != material)
        return;
    const float d2 = m_fDistanceSquared;
    if (d2 >= m_fFarRadiusSquared)
        return;
    float alpha = 1.0f;
    // Linear in the squared distance: 562.5 lies halfway between 225 and 900 and gives 0.5. The
    // far test above has already returned for anything that would go below zero.
    if (d2 >= m_fNearRadiusSquared)
        alpha = 1.0f - (d2 - m_fNearRadiusSquared) / (m_fFarRadiusSquared - m_fNearRadiusSquared);
    if (alpha == 0.0f)
        return;
    const COzmGrassInfo* info = OzmGrassGetInfo(m_nMaterial);
    const Vector emissive = info != nullptr ? info->m_vEmissive : Vector();
    // Light-mapped blades take their light from the map; the others are lit
    // as objects are, with the grass's own ambient and diffuse colours (with
    // none, a grass without an emissive colour would draw black).
    const bool lit = (m_nFlags & kLightMapped) == 0 || !rendertexturedgrass;
    const Vector ambient = lit && info != nullptr ? info->m_vAmbient : Vector();
    const Vector diffuse = lit && info != nullptr ? info->m_vDiffuse : Vector();
    Material4(kGlAmbient, ambient.x, ambient.y, ambient.z, 1.0f);
    // Under OpenGL lighting the alpha of a vertex comes from the diffuse material, so the fade has
    // to travel in this colour.
    Material4(kGlDiffuse, diffuse.x, diffuse.y, diffuse.z, alpha);
    Material4(kGlEmission, emissive.x, emissive.y, emissive.z, alpha);
    // Only near blades are swayed; those in the fading band keep their last shape, which saves the
    // work on every vertex.
    if (newgrass && d2 < m_fNearRadiusSquared)
        UpdateGrassForWind(wind);
    COzmTexture* grass = m_pGrassTexture.Get();
    if (rendertexturedgrass && grass != nullptr) {
        // The pass before may have left texturing off (a frame without
        // textured meshes); blades drawn untextured would show flat.
        GLRender::SelectTextureStage(0);
        OzmGlEnable(kGlTexture2D);
        grass->Bind();
    }
    GLRender::EnableClientState(kVertexArray);
    GLRender::EnableClientState(kNormalArray);
    GLRender::EnableClientState(kTexCoordArray);
    const int attributeStride = m_nStride - kPositionBytes;
    // Each light-map run is a block of its own (positions, then attributes),
    // so that every draw finds its attributes after its own positions.
    auto draw = [&](int segment) {
        const Span span = SegmentSpan(segment);
        GLRender::DrawLightmappedGrass(span.positions, kPositionBytes, nullptr, attributeStride, 0, span.blades);
    };
    if (lit) {
        if (g_PsiSight) {
            OzmSelectPixelShading(56, grass);
            OzmGlProgramEnvParameter(kOzmGlFragmentProgramARB, 1, 0.0f, 0.0f, 0.0f, 1.0f);
        }
        // A bin without light maps is a single segment, so one draw covers all its blades.
        draw(0);
        if (g_PsiSight)
            OzmSelectPixelShading(74);
        return;
    }
    const bool program = !OzmNonRadeon8500Validate();
    if (program) {
        OzmGlEnable(kOzmGlVertexProgramARB);
        StandardGrassProgram()->Enable(nullptr, true);
        // The material colours were set to black for light-mapped grass, so the program gets the
        // grass's own diffuse and ambient colours, with the fade, through these parameters.
        if (usearbvertexprograms && info != nullptr) {
            OzmGlProgramEnvParameter(kOzmGlVertexProgramARB, 94, info->m_vDiffuse.x, info->m_vDiffuse.y,
                                     info->m_vDiffuse.z, alpha);
            OzmGlProgramEnvParameter(kOzmGlVertexProgramARB, 95, info->m_vAmbient.x, info->m_vAmbient.y,
                                     info->m_vAmbient.z, 1.0f);
        }
    }
    // The light map needs a second set of coordinates. The client stage goes back to 0 so that
    // later array calls address the first set.
    GLRender::SelectClientTextureStage(1);
    GLRender::EnableClientState(kTexCoordArray);
    GLRender::SelectClientTextureStage(0);
    // Taking the shorter list keeps the loops within both.
    const int runs = m_pRunCounts.count < m_pRunLightMaps.count ? m_pRunCounts.count : m_pRunLightMaps.count;
    if (shaders) {
        for (int i = 0; i < runs; ++i) {
            if (g_PsiSight) {
                OzmSelectPixelShading(57, grass, m_pRunLightMaps[i]);
                OzmGlProgramEnvParameter(kOzmGlFragmentProgramARB, 1, 0.0f, 0.0f, 0.0f, 0.75f);
            } else {
                OzmSelectPixelShading(26, grass, m_pRunLightMaps[i]);
            }
            draw(i);
        }
        OzmSelectPixelShading(g_PsiSight ? 74 : 0);
    } else {
        scenegl::Disable(OZM_LIGHTING);
        Colour(1.0f, 1.0f, 1.0f, 1.0f);
        GLRender::SelectTextureStage(0);
        OzmGlEnable(kGlTexture2D);
        if (grass != nullptr)
            grass->Bind();
        // The first stage passes the grass texel on and the second multiplies it by the light map:
        // 0.8 under a light of 0.5 gives 0.4. Lighting is off because the map already holds the
        // light.
        TextureEnvMode(kGlReplace);
        for (int i = 0; i < runs; ++i) {
            GLRender::SelectTextureStage(1);
            OzmGlEnable(kGlTexture2D);
            if (m_pRunLightMaps[i] != nullptr)
                m_pRunLightMaps[i]->Bind();
            TextureEnvMode(kGlModulate);
            draw(i);
            GLRender::SelectTextureStage(0);
        }
        // Puts back what the loop changed: modulate on stage 0, stage 1 off, stage 0 selected and
        // lighting on.
        TextureEnvMode(kGlModulate);
        GLRender::SelectTextureStage(1);
        OzmGlDisable(kGlTexture2D);
        GLRender::SelectTextureStage(0);
        Colour(0.0f, 0.0f, 0.0f, 1.0f);
        scenegl::Enable(OZM_LIGHTING);
    }
    // Left enabled, the second coordinate array would make later draws read coordinates they never
    // supplied.
    GLRender::SelectClientTextureStage(1);
    GLRender::DisableClientState(kTexCoordArray);
    GLRender::SelectClientTextureStage(0);
    if (program)
        OzmGlDisable(kOzmGlVertexProgramARB);
}
