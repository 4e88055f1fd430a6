// Model definition trees: node kinds and their dispatch, part instances,
// release lists, reference counts and the model registry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "COzmTexture.h"
#include "GLRender.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "ModelRegistry.h"
#include "Part.h"

namespace {

// Builds nodes, models and parts by hand, without reading any file, and checks what the dispatch
// calls return and what they leave behind. The kind table and the two text helpers turn a node's
// casts and a part's class into short strings, so that one loop can compare twelve kinds. Leaks
// are found through the live pool count, read at the start of a test and expected again at its
// end. Pools, textures, part ids and the registry are shared by the whole process, so tests
// compare with a starting value; the registry order test instead needs an empty registry when it
// begins.
int LivePools() {
    return GLRender::GetPoolManager()->GetLivePoolCount();
}

// A row of the kind table: the type word, a factory and the results expected from it. The letters
// are compared as a whole string, so they must stand in the order in which KindTests appends them:
// a skin is "TS", and "ST" would fail.
struct KindCase {
    uint16_t value;
    std::function<MdlNode*()> make;
    const char* tests;  // letters of the kind tests it passes: L C E R T S A D B G
    // Type word of the node that ConJoinDispatch returns. It equals value except for 0x121, 0x221
    // and 0x821, which fall back to the plain mesh word 0x021.
    uint16_t conJoinKind;
};

// Tries all ten casts instead of stopping at the first match, because a special mesh kind must
// pass the mesh cast as well as its own. A base node or a trigger passes none and gives an empty
// string.
std::string KindTests(MdlNode* node) {
    std::string passed;
    if (node->AsMdlNodeLight())
        passed += 'L';
    if (node->AsMdlNodeCamera())
        passed += 'C';
    if (node->AsMdlNodeEmitter())
        passed += 'E';
    if (node->AsMdlNodeReference())
        passed += 'R';
    if (node->AsMdlNodeTriMesh())
        passed += 'T';
    if (node->AsMdlNodeSkin())
        passed += 'S';
    if (node->AsMdlNodeAnimMesh())
        passed += 'A';
    if (node->AsMdlNodeDanglyMesh())
        passed += 'D';
    if (node->AsMdlNodeAABB())
        passed += 'B';
    if (node->AsMdlNodeGlowblade())
        passed += 'G';
    return passed;
}

const std::vector<KindCase>& Kinds() {
    // The words are sets of bits: 0x061 is the mesh word 0x021 plus 0x040, and 0x021 itself
    // contains the base bit 0x001. Row order matters, since the first test pairs row i with entry
    // i of its part names; a new row needs a new name there.
    static const std::vector<KindCase> kinds = {
        {0x001, [] { return new MdlNode; }, "", 0x001},
        {0x003, [] { return new MdlNodeLight; }, "L", 0x003},
        {0x005, [] { return new MdlNodeEmitter; }, "E", 0x005},
        {0x009, [] { return new MdlNodeCamera; }, "C", 0x009},
        {0x011, [] { return new MdlNodeReference; }, "R", 0x011},
        {0x021, [] { return new MdlNodeTriMesh; }, "T", 0x021},
        {0x061, [] { return new MdlNodeSkin; }, "TS", 0x061},
        {0x0A1, [] { return new MdlNodeAnimMesh; }, "TA", 0x0A1},
        {0x121, [] { return new MdlNodeDanglyMesh; }, "TD", 0x021},
        {0x221, [] { return new MdlNodeAABB; }, "TB", 0x021},
        {0x401, [] { return new MdlNodeTrigger; }, "", 0x401},
        {0x821, [] { return new MdlNodeGlowblade; }, "TG", 0x021},
    };
    return kinds;
}

// The part class made for a node, by name.
std::string PartKind(Part* part) {
    // A null pointer fails every dynamic_cast, so without this test a missing part would reach the
    // end and be reported as "part".
    if (part == nullptr)
        return "none";
    if (dynamic_cast<PartSkin*>(part))
        return "skin";
    if (dynamic_cast<PartAnimMesh*>(part))
        return "anim";
    if (dynamic_cast<PartDanglyMesh*>(part))
        return "dangly";
    if (dynamic_cast<PartAABB*>(part))
        return "aabb";
    if (dynamic_cast<PartGlowblade*>(part))
        return "blade";
    // Has to follow the special mesh classes: a part derived from the plain mesh class passes this
    // cast too and would be named "mesh".
    if (dynamic_cast<PartTriMesh*>(part))
        return "mesh";
    if (dynamic_cast<PartLight*>(part))
        return "light";
    if (dynamic_cast<PartEmitter*>(part))
        return "emitter";
    if (dynamic_cast<PartCamera*>(part))
        return "camera";
    if (dynamic_cast<PartReference*>(part))
        return "reference";
    return "part";
}

}  // namespace

// Each node is taken through its casts, its part and its conjoined scratch node. The trigger is
// the one kind for which no part is expected, hence the null check before the part's fields are
// read.
TEST(ModelNodes, EveryKindPassesItsKindTestsAndDispatches) {
    const char* parts[] = {"part", "light", "emitter", "camera", "reference", "mesh",
                           "skin", "anim",  "dangly",  "aabb",   "none",      "blade"};
    const int poolsBefore = LivePools();
    for (size_t i = 0; i < Kinds().size(); ++i) {
        const KindCase& kind = Kinds()[i];
        SCOPED_TRACE(kind.value);
        std::unique_ptr<MdlNode> node(kind.make());
        EXPECT_EQ(node->m_nTypeFlags, kind.value);
        EXPECT_EQ(KindTests(node.get()), kind.tests);
        // No object is given here, so a part must be constructible without one. Its starting
        // values are the neutral transform: origin, identity rotation and scale 1.
        std::unique_ptr<Part> part(node->CreateInstanceDispatch(nullptr));
        EXPECT_EQ(PartKind(part.get()), parts[i]);
        if (part != nullptr) {
            EXPECT_EQ(part->m_pNode, node.get());
            EXPECT_EQ(part->m_vPosition, Vector(0, 0, 0));
            EXPECT_EQ(part->m_qOrientation, Quaternion(1, 0, 0, 0));
            EXPECT_EQ(part->m_fScale, 1.0f);
        }
        // The caller owns the scratch node. Being declared last, it is destroyed first, then the
        // part, then the node, so the part is gone before the node that m_pNode points to.
        std::unique_ptr<MdlNode> scratch(node->ConJoinDispatch());
        ASSERT_NE(scratch, nullptr);
        EXPECT_EQ(scratch->m_nTypeFlags, kind.conJoinKind);
    }
    // The loop's objects are all destroyed by now, including the 0x821 node, which takes pools
    // when built, so the count must be back where it began.
    EXPECT_EQ(LivePools(), poolsBefore);
}

// A type word counts only if it is a known kind as a whole. 0x023 holds both the light bits 0x003
// and the mesh bits 0x021, so both bit tests pass, yet the word names neither kind.
TEST(ModelNodes, UnknownAndMixedWordsAreCarriedButInert) {
    for (uint16_t word : {uint16_t{0x023}, uint16_t{0x000}, uint16_t{0x041}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(word);
        MdlNode node;
        node.m_nTypeFlags = word;
        if (word == 0x023) {
            EXPECT_TRUE(node.HasKindBits(MdlNode::MDLNODE_LIGHT_ID));
            EXPECT_TRUE(node.HasKindBits(MdlNode::MDLNODE_TRIMESH_ID));
            // Built as a plain node, it is never handed out as either kind.
            EXPECT_EQ(node.AsMdlNodeLight(), nullptr);
            EXPECT_EQ(node.AsMdlNodeTriMesh(), nullptr);
        }
        EXPECT_EQ(node.CreateInstanceDispatch(nullptr), nullptr);
        EXPECT_EQ(node.ConJoinDispatch(), nullptr);
        // The parser takes a writable line, so this is an array and not a literal. A base node
        // knows the keyword "position"; the 0 shows that the word stops the line before the
        // keyword matters.
        char line[] = "position 1 2 3";
        EXPECT_EQ(node.ParseFieldDispatch(line), 0);
        // These three calls have no result to compare: returning at all is the check. The node's
        // own destructor still runs after DestructorDispatch, so the dispatch must leave it fit
        // for that.
        node.ControlDispatch(nullptr, 0, 0, 1);
        node.PostProcessDispatch();
        node.DestructorDispatch();
    }
    // A node built as one kind and relabelled as another stays inert too.
    MdlNode plain;
    // The object was allocated as a base node. Handing it out as a light on the strength of its
    // word would give access to fields it does not have.
    plain.m_nTypeFlags = MdlNode::MDLNODE_LIGHT_ID;
    EXPECT_EQ(plain.CreateInstanceDispatch(nullptr), nullptr);
    EXPECT_EQ(plain.AsMdlNodeLight(), nullptr);
    MdlNodeSkin skin;
    // Both the word and the class it was built as count. The mesh cast still works, because a skin
    // really is a mesh, while the anim cast and the conjoin find an object of another class.
    skin.m_nTypeFlags = MdlNode::MDLNODE_ANIM_ID;
    EXPECT_EQ(skin.AsMdlNodeAnimMesh(), nullptr);
    EXPECT_NE(skin.AsMdlNodeTriMesh(), nullptr);
    EXPECT_EQ(skin.ConJoinDispatch(), nullptr);
    // The matching word is put back before the skin leaves scope, so that it is not torn down
    // under a wrong label.
    skin.m_nTypeFlags = MdlNode::MDLNODE_SKIN_ID;
    MdlNodeTrigger trigger;
    char line[] = "anything at all";
    // A trigger reports any line as taken, whereas a node with an unknown word returns 0.
    EXPECT_EQ(trigger.ParseFieldDispatch(line), 1);
}

TEST(ModelNodes, LightPartsMarkTheirObject) {
    struct Case {
        int dynamicType;
        int affectDynamic;
        int marked;
        int listed;
    };
    // The object is marked when either value is nonzero, but only a light of dynamic type 0 enters
    // its light list. So {0, 1} is both marked and listed, while {2, 1} is marked and not listed.
    const Case cases[] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 0}, {2, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dynamicType * 10 + c.affectDynamic);
        MdlNodeLight light;
        light.m_nDynamicType = c.dynamicType;
        light.m_bAffectDynamic = c.affectDynamic;
        light.m_bShadow = 0;
        light.m_bAmbientOnly = 1;
        // Declared before the part, so the object and its light list still exist when the part is
        // destroyed. The part is not made the object's root, which leaves the unique_ptr as its
        // only owner.
        Gob gob("lamp");
        std::unique_ptr<Part> part(light.CreateInstanceDispatch(&gob));
        PartLight* partLight = dynamic_cast<PartLight*>(part.get());
        ASSERT_NE(partLight, nullptr);
        EXPECT_EQ(partLight->m_nDynamicType, c.dynamicType);
        EXPECT_EQ(partLight->m_bAffectDynamic, c.affectDynamic);
        EXPECT_EQ(partLight->m_bCastShadows, 0);
        EXPECT_EQ(partLight->m_bAmbientOnly, 1);
        EXPECT_EQ(gob.m_bHasDynamicLights, c.marked);
        EXPECT_EQ(gob.m_pLights.count, c.listed);
    }
}

TEST(ModelNodes, MeshPartsTakeFogIdsTextureCoordinatesAndRestPositions) {
    const int poolsBefore = LivePools();
    Model* model = new Model("meshmodel");
    // Brings the count to 1, so that the single DelRef at the end returns 0 and frees the model
    // together with its vertex pool.
    model->AddRef(model);
    model->m_bFog = 0;
    // Four vertices of 20 bytes: position (12) then texture coordinates.
    const int stride = 20;
    ASSERT_EQ(GLRender::ResizePool(model->m_nVertexPool, 8 + 4 * stride), 1);
    unsigned char* bytes =
        static_cast<unsigned char*>(GLRender::LockPool(model->m_nVertexPool, 0, 8 + 4 * stride, 1));
    ASSERT_NE(bytes, nullptr);
    for (int v = 0; v < 4; ++v) {
        const float uv[2] = {static_cast<float>(v), 0.5f * static_cast<float>(v)};
        // Vertex v gets the pair (v, v / 2) at byte 8 + 20v + 12. For vertex 3 that is byte 80,
        // and its 8 bytes end at 88, exactly the size of the pool.
        std::memcpy(bytes + 8 + v * stride + 12, uv, sizeof(uv));
    }
    GLRender::UnlockPool(model->m_nVertexPool);

    MdlNodeDanglyMesh dangly;
    // The owner supplies the vertex pool and the fog flag, so the part's m_bFog of 0 below comes
    // from the model and not from the node.
    dangly.m_pOwner = model;
    dangly.m_nVertexCount = 4;
    dangly.m_nVertexStride = stride;
    dangly.m_nVertexDataOffset = 8;
    dangly.m_nOffsetTexCoords[0] = 12;
    dangly.m_bAnimateUV = 1;
    // Three floats for each of the four vertices. The array is handed to the node; the test does
    // not delete it.
    dangly.m_pRestPositions = new float[12];
    for (int i = 0; i < 12; ++i)
        dangly.m_pRestPositions[i] = static_cast<float>(i);

    // The id counter is shared by all mesh parts in the process, so the test can only expect it to
    // go up by one from here.
    const int nextId = PartTriMesh::m_nNextPartID;
    std::unique_ptr<Part> part(dangly.CreateInstanceDispatch(nullptr));
    PartDanglyMesh* mesh = dynamic_cast<PartDanglyMesh*>(part.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_nPartID, nextId);
    EXPECT_EQ(PartTriMesh::m_nNextPartID, nextId + 1);
    EXPECT_EQ(mesh->m_bFog, 0);
    EXPECT_EQ(mesh->m_fAlpha, 1.0f);
    EXPECT_NE(mesh->m_pMaterial, nullptr);
    ASSERT_NE(mesh->m_pBaseTexCoords, nullptr);
    // Entries 6 and 7 are the pair of vertex 3, so they prove that the stride and both offsets
    // were applied up to the last vertex.
    EXPECT_EQ(mesh->m_pBaseTexCoords[6], 3.0f);
    EXPECT_EQ(mesh->m_pBaseTexCoords[7], 1.5f);
    ASSERT_NE(mesh->m_pRestPositions, nullptr);
    EXPECT_EQ(mesh->m_pRestPositions[11], 11.0f);
    // 48 bytes are 4 vertices of 3 floats. The rest positions must be in this pool as well as in
    // the part's own array.
    const float* pooled = static_cast<const float*>(GLRender::LockPool(mesh->m_nDanglyPool, 0, 48, 8));
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled[5], 5.0f);

    // A layout that points outside the pool copies nothing.
    MdlNodeTriMesh outside;
    outside.m_pOwner = model;
    // 100 vertices of 20 bytes need 2000 bytes, and the pool has 88. The part is still made; only
    // its coordinate copy stays null.
    outside.m_nVertexCount = 100;
    outside.m_nVertexStride = stride;
    outside.m_nOffsetTexCoords[0] = 12;
    outside.m_bAnimateUV = 1;
    std::unique_ptr<Part> outsidePart(outside.CreateInstanceDispatch(nullptr));
    EXPECT_EQ(static_cast<PartTriMesh*>(outsidePart.get())->m_pBaseTexCoords, nullptr);

    // Parts go before the model: the pool check only holds once the dangly part's own pool is
    // returned along with the model's.
    part.reset();
    outsidePart.reset();
    EXPECT_EQ(Model::DelRef(model), 0);
    EXPECT_EQ(LivePools(), poolsBefore);
}

TEST(ModelNodes, ReleaseListsFreeTexturesAndPools) {
    const int poolsBefore = LivePools();
    MaxTree tree("tree");
    MdlNodeLight light;
    light.m_pOwner = &tree;
    const int basicsBefore = countbasictextures;
    // Both calls name the same texture, so one texture exists with two references, and the count
    // rises by 1 rather than 2.
    light.m_pFlareTextures.Add(OzmTextureGetReference("flare", nullptr));
    light.m_pFlareTextures.Add(OzmTextureGetReference("flare", nullptr));
    EXPECT_EQ(countbasictextures, basicsBefore + 1);
    // Enters the light in its owner's free list. When the tree frees that list, both flare
    // references must be dropped, or the shared texture would stay counted.
    light.AddToFreeList();
    int pool = -1;
    GLRender::RequestPool(1, 64, 2, 0, &pool);
    light.AddToFreeTokenList(pool);
    EXPECT_EQ(LivePools(), poolsBefore + 1);
    tree.FreeTheFreeList();
    EXPECT_EQ(light.m_pFlareTextures.count, 0);
    EXPECT_EQ(countbasictextures, basicsBefore);
    EXPECT_EQ(tree.m_pFreeList.count, 0);
    EXPECT_EQ(tree.m_pFreeTokenList.count, 0);
    EXPECT_EQ(LivePools(), poolsBefore);

    MdlNodeGlowblade* blade = new MdlNodeGlowblade;
    // A glowblade node takes its two pools in the constructor, before any data is read.
    EXPECT_EQ(LivePools(), poolsBefore + 2);
    MdlNode root;
    root.m_pChildren.Add(blade);
    // The dispatch reaches the child and returns its pools, but does not delete it: the blade is
    // still read on the next line. The -1 marks a pool slot as already given back.
    root.DestructorDispatch();
    EXPECT_EQ(blade->m_nPools[0], -1);
    EXPECT_EQ(LivePools(), poolsBefore);
}

TEST(ModelNodes, DelRefFromOneFreesTheModelAndItsSupermodelReference) {
    const int poolsBefore = LivePools();
    Model* super = new Model("Super");
    // Two references are taken: one stands for the child's m_pSupermodel, the other for the test
    // itself, which keeps the supermodel alive to be inspected after the child is gone.
    super->AddRef(super);
    super->AddRef(super);
    Model* model = new Model("child");
    // The cast gives the null argument a type, as AddRef is called with models and with objects. A
    // null holder still counts as one reference.
    model->AddRef(static_cast<Gob*>(nullptr));
    model->m_pSupermodel = super;
    Animation* animation = new Animation("walk");
    animation->m_pModel = model;
    animation->m_pRootNode = new MdlNodeGlowblade;
    model->m_pAnimations.Add(animation);
    MdlNode* root = new MdlNode;
    root->m_pChildren.Add(new MdlNodeGlowblade);
    model->m_pRootNode = root;
    // One pool for each of the two models, and two for each of the two glowblades, one in the
    // animation's tree and one in the model's.
    EXPECT_EQ(LivePools(), poolsBefore + 2 + 4);
    EXPECT_EQ(BinaryFindModel("CHILD"), model);

    // The last reference goes, and with it the animation, both node trees and the child's hold on
    // the supermodel, whose count falls from 2 to 1. Only the supermodel's pool is left.
    EXPECT_EQ(Model::DelRef(model), 0);
    EXPECT_EQ(BinaryFindModel("child"), nullptr);
    EXPECT_EQ(super->m_nRefCount, 1);
    EXPECT_EQ(LivePools(), poolsBefore + 1);
    EXPECT_EQ(Model::DelRef(super), 0);
    EXPECT_EQ(BinaryFindModel("super"), nullptr);
    EXPECT_EQ(LivePools(), poolsBefore);
    // A null tree must be accepted.
    MaxTree::foobar(nullptr);
}

TEST(ModelNodes, ObjectsReleaseTheirModelAndParts) {
    Model* model = new Model("gobmodel");
    Gob* gob = new Gob("g");
    // The link and the count are separate: setting m_pModel adds no reference, so AddRef follows
    // by hand to balance the one the object drops when deleted.
    gob->m_pModel = model;
    EXPECT_EQ(model->AddRef(gob), 1);
    MdlNodeTriMesh node;
    gob->m_pRootPart = node.CreateInstanceDispatch(gob);
    gob->m_pRootPart->AddChild(new Part(nullptr));
    delete gob;
    // Looks the model up by name, because the pointer may no longer be used once the object has
    // released it.
    EXPECT_EQ(BinaryFindModel("gobmodel"), nullptr);
}

TEST(ModelNodes, RegistryIsSortedIgnoringCaseWithEqualNamesInOrder) {
    Model* b = new Model("b");
    Model* a = new Model("A");
    Model* a2 = new Model("a");
    // In ASCII '_' is 95, between 'A' (65) and 'a' (97), so it comes first only if names are
    // folded to lower case.
    Model* under = new Model("_x");  // '_' sorts before the letters once folded
    std::vector<Model*> order;
    for (int i = 0; i < Models().count; ++i)
        order.push_back(Models()[i]);
    // "A" was made before "a" and stays ahead of it, so a new equal name goes in after those
    // already there. The exact match also requires that no earlier test left a model registered.
    EXPECT_EQ(order, (std::vector<Model*>{under, a, a2, b}));
    for (Model* model : {a, a2, b, under})
        MaxTree::foobar(model);
    EXPECT_EQ(Models().count, 0);
}

TEST(ModelNodes, AnimationEventsGoBeforeEqualTimes) {
    Animation animation("anim");
    animation.AddEvent(1.0f, "late");
    animation.AddEvent(0.5f, "early");
    // Going in at the front of its equals, this event lands between "early" and "late".
    animation.AddEvent(1.0f, "second");
    ASSERT_EQ(animation.m_pEvents.count, 3);
    EXPECT_STREQ(animation.m_pEvents[0].m_szName, "early");
    EXPECT_STREQ(animation.m_pEvents[1].m_szName, "second");
    EXPECT_STREQ(animation.m_pEvents[2].m_szName, "late");
}

TEST(ModelNodes, ControllerCodesResolveOncePerKind) {
    struct Case {
        uint32_t code;
        uint16_t kind;
        uint32_t resolved;
    };
    const uint32_t none = NewController::kDrivesNothing;
    // A resolved code holds the table in its upper 16 bits and the code in the lower 16. The kind
    // picks the table: 100 is in the light table for a light and in the mesh table for an AABB
    // node. The mixed word 0x023 resolves nothing.
    const Case cases[] = {
        {8, MdlNode::MDLNODE_LIGHT_ID, (kControllerTableCommon << 16) | 8},
        {36, MdlNode::MDLNODE_EMITTER_ID, (kControllerTableCommon << 16) | 36},
        {4, MdlNode::MDLNODE_BASE_ID, none},
        {76, MdlNode::MDLNODE_LIGHT_ID, (kControllerTableLight << 16) | 76},
        {76, MdlNode::MDLNODE_TRIMESH_ID, none},
        {100, MdlNode::MDLNODE_LIGHT_ID, (kControllerTableLight << 16) | 100},
        {100, MdlNode::MDLNODE_AABB_ID, (kControllerTableMesh << 16) | 100},
        {132, MdlNode::MDLNODE_ANIM_ID, (kControllerTableMesh << 16) | 132},
        {132, MdlNode::MDLNODE_CAMERA_ID, none},
        {502, MdlNode::MDLNODE_EMITTER_ID, (kControllerTableEmitter << 16) | 502},
        {502, 0x023, none},
    };
    for (const Case& c : cases) {
        // Joins both inputs in one readable number: code 502 with kind 0x023, which is 35, shows
        // as 5020035.
        SCOPED_TRACE(c.code * 10000 + c.kind);
        EXPECT_EQ(GetOffset64(c.code, c.kind), c.resolved);
        NewController controller{};
        controller.m_nType = c.code | NewController::kUnresolvedMark;
        ResolveController(controller, c.kind);
        EXPECT_EQ(controller.m_nType, c.resolved);
        // Resolving clears the mark, so a second call must change nothing. Code 100 on an AABB
        // node would otherwise move from the mesh table to the light table here.
        ResolveController(controller, MdlNode::MDLNODE_LIGHT_ID);
        EXPECT_EQ(controller.m_nType, c.resolved);
    }
    EXPECT_STREQ(ControllerKeyword(kControllerTableEmitter, 392), "colorStart");
    EXPECT_EQ(ControllerValues(kControllerTableEmitter, 392), 3);
    EXPECT_EQ(Part::GetDefaultOffset64(16), 16);
    EXPECT_EQ(Part::GetDefaultOffset64(28), 28);
    EXPECT_EQ(Part::GetDefaultOffset64(-1), -1);
    // A code without a default offset gives -1, the same value that -1 itself gives.
    EXPECT_EQ(Part::GetDefaultOffset64(20), -1);
}

TEST(ModelNodes, NewNodesAndTreesHaveTheirDefaults) {
    MdlNodeAABB box;
    EXPECT_EQ(box.m_bRender, 0);
    EXPECT_EQ(box.m_bShadow, 0);
    MdlNodeTriMesh mesh;
    EXPECT_EQ(mesh.m_bRender, 1);
    EXPECT_EQ(mesh.m_vDiffuse, Vector(0.8f, 0.8f, 0.8f));
    EXPECT_FALSE(mesh.HasTangentBases());
    MdlNodeLight light;
    EXPECT_EQ(light.m_nLightPriority, 5);
    MdlNodeEmitter emitter;
    emitter.EnableRandomOrder();
    emitter.EnableInheritVelocity();
    // The two settings live in different words. Comparing whole words also shows that neither call
    // sets a stray bit.
    EXPECT_EQ(emitter.m_sData.m_nFlags, 0x80);
    EXPECT_EQ(emitter.m_sData.m_nFlags2, 0x10);

    const std::string longName(40, 'n');
    Model* model = new Model(longName.c_str());
    EXPECT_EQ(std::strlen(model->m_szName), 31u);
    EXPECT_EQ(model->AsModel(), model);
    EXPECT_EQ(model->AsAnimation(), nullptr);
    // GetType must leave this bit out of its answer. The plain kind is restored before foobar, so
    // that the model is freed as what it was built as.
    model->m_nKind |= MaxTree::MAXTREE_BINARY_BIT;
    EXPECT_EQ(model->GetType(), MaxTree::MAXTREE_MODEL_ID);
    model->m_nKind = MaxTree::MAXTREE_MODEL_ID;
    const int index = model->AddName("root");
    MdlNode node;
    node.m_pOwner = model;
    node.m_nNameIndex = index;
    EXPECT_STREQ(node.TranslateNodeName(), "root");
    // Only one name was added, so 7 is out of range and gives an empty string, not null.
    node.m_nNameIndex = 7;
    EXPECT_STREQ(node.TranslateNodeName(), "");
    MaxTree::foobar(model);
}

TEST(ModelNodes, PartTreesFollowTheNodeTree) {
    MdlNode root;
    root.m_nNodeNumber = 1;
    MdlNodeLight* light = new MdlNodeLight;
    light->m_nNodeNumber = 2;
    // Type 0 is what puts the light into the object's list, checked further down.
    light->m_nDynamicType = 0;
    MdlNodeTrigger* trigger = new MdlNodeTrigger;
    trigger->m_pChildren.Add(new MdlNode);
    MdlNodeTriMesh* mesh = new MdlNodeTriMesh;
    mesh->m_nNodeNumber = 4;
    MdlNodeSkin* skin = new MdlNodeSkin;
    skin->m_nNodeNumber = 5;
    mesh->m_pChildren.Add(skin);
    // The list type is spelled out because the three pointers have different types and none could
    // be deduced.
    for (MdlNode* child : std::initializer_list<MdlNode*>{light, trigger, mesh})
        root.m_pChildren.Add(child);

    // Declared after the root node, so the object and the parts it owns are destroyed before the
    // nodes those parts point to.
    Gob gob("tree");
    gob.m_pRootPart = CreateInstanceTreeR(&root, &gob);
    Part* top = gob.m_pRootPart;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_nNodeNumber, 1);
    // Three child nodes give two parts: the trigger makes none, and its own child, though a base
    // node, is passed over with it. Part indices therefore need not match node indices.
    ASSERT_EQ(top->m_pChildren.count, 2);
    EXPECT_EQ(PartKind(top->m_pChildren[0]), "light");
    EXPECT_EQ(top->m_pChildren[0]->m_nNodeNumber, 2);
    EXPECT_EQ(gob.m_pLights.count, 1);
    Part* meshPart = top->m_pChildren[1];
    EXPECT_EQ(PartKind(meshPart), "mesh");
    EXPECT_EQ(meshPart->m_pParent, top);
    ASSERT_EQ(meshPart->m_pChildren.count, 1);
    EXPECT_EQ(PartKind(meshPart->m_pChildren[0]), "skin");
    EXPECT_EQ(meshPart->m_pChildren[0]->m_nNodeNumber, 5);
    EXPECT_EQ(meshPart->m_pChildren[0]->m_pGob, &gob);
    EXPECT_EQ(CreateInstanceTreeR(trigger, &gob), nullptr);
}
