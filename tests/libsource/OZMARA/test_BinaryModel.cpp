// Binary models: every node kind read back from a test-written file, hostile
// files, the model registry's lookups and the object factory.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BinaryModelFixture.h"
#include "Gob.h"
#include "IODispatcher.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "PVXFiles.h"
#include "Part.h"
#include "WarningsLog.h"

namespace {

using modeltest::BinaryModelTest;
using modeltest::Requests;
using modeltest::Served;
using qeltest::ModelWriter;

// Copies a whole index pool into a vector, so the pool is unlocked again before anything is
// compared. The pool size is in bytes, hence the halving; an empty pool is not locked and gives an
// empty vector.
std::vector<uint16_t> PoolShorts(int pool) {
    const int bytes = static_cast<int>(GLRender::GetPoolManager()->GetPoolSize(static_cast<unsigned>(pool)));
    std::vector<uint16_t> shorts(static_cast<size_t>(bytes) / 2);
    if (bytes > 0) {
        std::memcpy(shorts.data(), GLRender::LockPool(pool, 0, bytes, GLRender::kLockRead), shorts.size() * 2);
        GLRender::UnlockPool(pool);
    }
    return shorts;
}

// One node of every kind the binary form holds, an animation and a node
// that is both a child and the model's animation root.
struct Golden {
    ModelWriter w{"golden"};
    // Offsets of the records within the model data. They are kept as members so that a test can
    // overwrite a single field of a chosen node after the file has been built.
    uint32_t root, light, emitter, reference, mesh, skin, dangly, boxes, blade, animation, animRoot;

    // Records are appended one after another and linked by offset, so a node has to be added
    // before its offset can be written elsewhere; that is why the child list and the root come
    // after the nodes. AddNode takes the kind, the owning tree (0 is the model itself), the parent
    // and an index into the names, where 0 is "root" and 1 is "mesh".
    Golden() {
        w.AddName("root");
        w.AddName("mesh");
        root = w.AddNode(ModelWriter::kBase, 0, 0, 0);
        w.F32(root + 16, 1.0f);
        // Two keys of three values: the times 0 and 1 start at index 0 and the values at index 2,
        // giving (3,4,5) and (6,7,8). That makes eight floats in all, the count the reader must
        // report.
        w.SetControllers(root, {{8, -1, 2, 0, 2, 3}}, {0.0f, 1.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f});

        light = w.AddNode(ModelWriter::kLight, 0, root, 0);
        w.F32(light + 80, 2.5f);
        w.WordArray(light + 132, {w.String("flare_a"), w.String("flare_b")});
        w.FloatArray(light + 96, {1.0f, 2.0f});
        w.FloatArray(light + 108, {0.5f, 0.25f});
        // Two entries of three floats each, so the second one's z is 6.
        w.Array(light + 120, w.Floats({1, 2, 3, 4, 5, 6}), 2);
        w.U32(light + 144, 7);

        emitter = w.AddNode(ModelWriter::kEmitter, 0, root, 0);
        w.Text(emitter + 112, "Fountain");
        w.U8(emitter + 300, 0x21);

        reference = w.AddNode(ModelWriter::kReference, 0, root, 0);
        w.Text(reference + 80, "refmodel");
        w.U32(reference + 112, 1);

        mesh = w.AddNode(ModelWriter::kMesh, 0, root, 1);
        w.SetMeshVertices(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 0}, 24);
        w.SetFaces(mesh, {{0, 1, 2}, {2, 3, 4}});
        w.SetStrips(mesh, {{0, 1, 2, 3, 4}});
        // Two offsets are followed to reach the indices: the mesh holds the offset of a list, and
        // the list's first entry is the offset of the strip. Five 16-bit indices take 10 bytes, so
        // strip + 10 is the first place after them.
        uint32_t strip = 0;
        std::memcpy(&strip, &w.Data()[mesh + 268], 4);
        std::memcpy(&strip, &w.Data()[strip], 4);
        w.U16(strip + 10, 0xBEEF);  // the 16 bits after the five indices
        const uint32_t leftover = w.Shorts({0, 1, 2});
        // The three leftover indices take 6 bytes, so this value lies just after them. It has to
        // show up as the fourth entry when the count is rounded up to an even number.
        w.U16(leftover + 6, 0x1234);
        w.U32(mesh + 292, leftover);
        w.U32(mesh + 296, 0);
        w.U32(mesh + 300, 3);
        w.Text(mesh + 168, "tex0");

        skin = w.AddNode(ModelWriter::kSkin, 0, root, 0);
        w.SetMeshVertices(skin, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 44);
        // The weights start after the 12 bytes of position and the bone indices 16 bytes later, at
        // 28; another 16 bytes fill the 44-byte vertex.
        w.U32(skin + 432, 12);
        w.U32(skin + 436, 28);
        // The bone map is stored as floats here and read back as whole numbers.
        w.U32(skin + 440, w.Floats({-1, 1}));
        w.U32(skin + 444, 2);
        w.Array(skin + 448, w.Floats({1, 0, 0, 0}), 1);
        w.Array(skin + 460, w.Floats({1, 2, 3}), 1);
        w.WordArray(skin + 472, {5});
        w.U16(skin + 484, 3);

        dangly = w.AddNode(ModelWriter::kDangly, 0, root, 0);
        w.SetMeshVertices(dangly, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 12);
        w.FloatArray(dangly + 420, {0.0f, 0.5f, 1.0f});
        w.F32(dangly + 432, 0.1f);
        w.U32(dangly + 444, w.Floats({9, 8, 7, 6, 5, 4, 3, 2, 1}));

        boxes = w.AddNode(ModelWriter::kBoxTree, 0, root, 0);
        w.SetMeshVertices(boxes, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 12);
        w.SetFaces(boxes, {{0, 1, 2}, {0, 2, 1}});
        // The leaves are added before the box above them, which needs their offsets. Leaves carry
        // a face, 0 and 1 here, and the inner box carries -1.
        const uint32_t left = w.AddBox(0, 1, 0, 0, 0);
        const uint32_t right = w.AddBox(1, 2, 0, 0, 1);
        w.U32(boxes + 420, w.AddBox(0, 2, left, right, -1));

        blade = w.AddNode(ModelWriter::kBlade, 0, root, 0);
        w.SetMeshVertices(blade, {0, 0, 0, 0, 0, 1}, 12);
        w.U32(blade + 420, w.Floats({1, 1, 1, 2, 2, 2}));
        w.U32(blade + 424, w.Floats({0, 0, 1, 1}));
        w.U32(blade + 428, w.Floats({0, 0, 1, 0, 0, 1}));

        w.SetChildren(root, {light, emitter, reference, mesh, skin, dangly, boxes, blade});
        w.SetRoot(0, root);
        // The model's animation root reuses an offset that is already in the child list, so the
        // reader has to recognise a node it has built before instead of building it twice.
        w.U32(168, mesh);

        animation = w.AddAnimation("walk", 2.0f, 0.25f, {{0.5f, "hit"}, {1.5f, "step"}});
        // The owner is the animation instead of 0, and the reader must keep that difference in
        // m_pOwner.
        animRoot = w.AddNode(ModelWriter::kBase, animation, 0, 0);
        w.SetControllers(animRoot, {{20, 28, 1, 0, 1, 4}}, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        w.SetRoot(animation, animRoot);
        w.U16(80, 0x10);
    }
};

TEST_F(BinaryModelTest, EveryNodeKindReadsBack) {
    Golden golden;
    Put("golden", golden.w);
    Model* model = FindModel("golden");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->m_szName, "golden");
    EXPECT_EQ(model->m_nKind, MaxTree::MAXTREE_MODEL_ID | MaxTree::MAXTREE_BINARY_BIT);
    EXPECT_EQ(model->m_nClassBits, 0x10);
    // The read model is registered, and the registry finds it in any letter case.
    EXPECT_EQ(BinaryFindModel("GOLDEN"), model);
    // "NULL" names no supermodel and adds no reference.
    EXPECT_EQ(model->m_pSupermodel, nullptr);
    // Finding a model takes no reference, so the count is still zero and the test has to free the
    // model itself at the end.
    EXPECT_EQ(model->m_nRefCount, 0);
    EXPECT_EQ(Requests()["NULL.mdl"], 0);
    ASSERT_EQ(model->m_pNames.count, 2);
    EXPECT_STREQ(model->m_pNames[1], "mesh");

    // The arena holds the model exactly.
    const MemoryBlock64* block = PointerMap::s_pointerMap.FindBlock(model);
    ASSERT_NE(block, nullptr);
    // Equality catches an error in either direction: a block sized too large would leave space at
    // its end, and one sized too small could not hold the model.
    EXPECT_EQ(block->m_nTake, block->m_nEnd);

    // The vertex pool holds the vertex data.
    const std::string vertex = golden.w.VertexFile();
    ASSERT_EQ(model->m_nVertexDataSize, static_cast<int>(vertex.size()));
    // The comparison runs while the pool is locked, because the pointer belongs to the lock; the
    // pool is unlocked straight after.
    EXPECT_EQ(std::memcmp(GLRender::LockPool(model->m_nVertexPool, 0, 0, GLRender::kLockRead), vertex.data(),
                          vertex.size()),
              0);
    GLRender::UnlockPool(model->m_nVertexPool);

    MdlNode* root = model->m_pRootNode;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_pOwner, model);
    EXPECT_EQ(root->m_vPosition.x, 1.0f);
    ASSERT_EQ(root->m_pChildren.count, 8);
    // Parent and owner are stored in the file as offsets and must come back as pointers to the
    // objects built from them. The indices used below follow the order given to SetChildren.
    for (int i = 0; i < root->m_pChildren.count; ++i) {
        EXPECT_EQ(root->m_pChildren[i]->m_pParent, root);
        EXPECT_EQ(root->m_pChildren[i]->m_pOwner, model);
    }
    ASSERT_EQ(root->m_pControllers.count, 1);
    // Reading leaves the mark on the type, so a plain comparison with 8 would fail at this stage.
    EXPECT_EQ(root->m_pControllers[0].m_nType, 8u | NewController::kUnresolvedMark);
    EXPECT_EQ(root->m_pControllerData.count, 8);

    MdlNodeLight* light = root->m_pChildren[0]->AsMdlNodeLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->m_fFlareRadius, 2.5f);
    ASSERT_EQ(light->m_pFlareTextureNames.count, 2);
    EXPECT_STREQ(light->m_pFlareTextureNames[1], "flare_b");
    // The textures get one slot for each name, although only the names were written.
    EXPECT_EQ(light->m_pFlareTextures.count, 2);
    EXPECT_EQ(light->m_pFlareSizes[1], 2.0f);
    EXPECT_EQ(light->m_pFlarePositions[0], 0.5f);
    EXPECT_EQ(light->m_pFlareColorShifts[1].z, 6.0f);
    EXPECT_EQ(light->m_nLightPriority, 7);
    // The light is the one node of this model on the free list.
    ASSERT_EQ(model->m_pFreeList.count, 1);
    EXPECT_EQ(model->m_pFreeList[0], light);

    MdlNodeEmitter* emitter = root->m_pChildren[1]->AsMdlNodeEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_STREQ(emitter->m_sData.m_szUpdate, "Fountain");
    EXPECT_EQ(emitter->m_sData.m_nFlags, 0x21);

    MdlNodeReference* reference = root->m_pChildren[2]->AsMdlNodeReference();
    ASSERT_NE(reference, nullptr);
    EXPECT_STREQ(reference->m_szRefModel, "refmodel");
    EXPECT_EQ(reference->m_bReattachable, 1);

    MdlNodeTriMesh* mesh = root->m_pChildren[3]->AsMdlNodeTriMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->TranslateNodeName(), "mesh");
    EXPECT_EQ(mesh->m_nVertexCount, 5);
    // Three floats per vertex, so index 12 is the x of the fifth vertex.
    EXPECT_EQ(mesh->m_pVertexPositions[12], 2.0f);
    EXPECT_EQ(mesh->m_pFaces.count, 2);
    EXPECT_EQ(mesh->m_pFaces[1].m_nVertexIndices[2], 4);
    EXPECT_STREQ(mesh->m_szTextureName0, "tex0");
    // A strip of five indices gets a pool of six: the sixth is the next 16
    // bits of the model data.
    ASSERT_EQ(mesh->m_pVertexIndicesPools.count, 1);
    EXPECT_EQ(mesh->m_pVertexIndicesCount[0], 6u);
    EXPECT_EQ(PoolShorts(mesh->m_pVertexIndicesPools[0]), (std::vector<uint16_t>{0, 1, 2, 3, 4, 0xBEEF}));
    // Three indices were written and four are counted, the last being the value placed after them.
    EXPECT_EQ(mesh->m_nLeftOverCount, 4u);
    EXPECT_EQ(PoolShorts(mesh->m_nLeftOverPool), (std::vector<uint16_t>{0, 1, 2, 0x1234}));
    // The node that is both a child and the animation root exists once.
    EXPECT_EQ(model->m_pAnimationRoot, mesh);

    MdlNodeSkin* skin = root->m_pChildren[4]->AsMdlNodeSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->m_nOffsetBoneWeights, 12);
    EXPECT_EQ(skin->m_nOffsetBoneIndices, 28);
    EXPECT_EQ(skin->m_pBoneMap.count, 2);
    EXPECT_EQ(skin->m_pBoneMap[1], 1);
    EXPECT_EQ(skin->m_pInverseRotations.count, 1);
    EXPECT_EQ(skin->m_pInverseTranslations[0].y, 2.0f);
    EXPECT_EQ(skin->m_pBoneConstantIndices[0], 5);
    EXPECT_EQ(skin->m_nBoneNodeNumbers[0], 3);

    MdlNodeDanglyMesh* dangly = root->m_pChildren[5]->AsMdlNodeDanglyMesh();
    ASSERT_NE(dangly, nullptr);
    EXPECT_EQ(dangly->m_pConstraints[1], 0.5f);
    EXPECT_EQ(dangly->m_fDisplacement, 0.1f);
    EXPECT_EQ(dangly->m_pRestPositions[8], 1.0f);

    MdlNodeAABB* boxes = root->m_pChildren[6]->AsMdlNodeAABB();
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(boxes->m_pAABBRoot, nullptr);
    EXPECT_EQ(boxes->m_pAABBRoot->m_nFace, -1);
    ASSERT_NE(boxes->m_pAABBRoot->m_pRight, nullptr);
    EXPECT_EQ(boxes->m_pAABBRoot->m_pRight->m_nFace, 1);
    EXPECT_EQ(boxes->m_pAABBRoot->m_pLeft->m_vMax.x, 1.0f);

    MdlNodeGlowblade* blade = root->m_pChildren[7]->AsMdlNodeGlowblade();
    ASSERT_NE(blade, nullptr);
    // Index 3 is the x of the second blade vertex, and in the texture coordinates, at two floats
    // each, index 3 is its second value.
    EXPECT_EQ(blade->m_pBladePositions[3], 2.0f);
    EXPECT_EQ(blade->m_pBladeTexCoords[3], 1.0f);
    // -1 would mean that no pool was made for the blade.
    EXPECT_NE(blade->m_nPools[1], -1);

    ASSERT_EQ(model->m_pAnimations.count, 1);
    Animation* animation = model->m_pAnimations[0];
    EXPECT_STREQ(animation->m_szName, "walk");
    EXPECT_EQ(animation->m_fLength, 2.0f);
    EXPECT_EQ(animation->m_pModel, model);
    ASSERT_EQ(animation->m_pEvents.count, 2);
    EXPECT_STREQ(animation->m_pEvents[1].m_szName, "step");
    ASSERT_NE(animation->m_pRootNode, nullptr);
    // Nodes inside an animation belong to the animation; m_pModel is what leads from there to the
    // model.
    EXPECT_EQ(animation->m_pRootNode->m_pOwner, animation);
    EXPECT_EQ(animation->m_pRootNode->m_pControllers[0].m_nBase, 28);

    // The model must be freed first, since the check after it expects nothing to remain.
    Free(model);
    ExpectNothingLeft();
}

// The file broken in one way each; none yields a model or leaves anything.
struct HostileCase {
    const char* what;
    // Runs on a freshly built, valid file, so the one change it makes is the sole reason for the
    // file to be refused.
    std::function<void(Golden&)> edit;
};

TEST_F(BinaryModelTest, HostileFilesGiveNoModel) {
    const std::vector<HostileCase> cases = {
        {"child offset past the data", [](Golden& g) { g.w.SetChildren(g.root, {g.light, 0x7FFFFFF0}); }},
        {"child offset 0", [](Golden& g) { g.w.SetChildren(g.root, {0}); }},
        {"node is its own child", [](Golden& g) { g.w.SetChildren(g.light, {g.root}); }},
        {"two nodes in a cycle",
         [](Golden& g) {
             // Each of the two names the other as its child, so following the child lists without
             // remembering visited nodes would never end.
             g.w.SetChildren(g.emitter, {g.reference});
             g.w.SetChildren(g.reference, {g.emitter});
         }},
        {"camera kind", [](Golden& g) { g.w.U16(g.light, ModelWriter::kCamera); }},
        {"anim-mesh kind", [](Golden& g) { g.w.U16(g.emitter, ModelWriter::kAnimMesh); }},
        {"trigger kind", [](Golden& g) { g.w.U16(g.reference, ModelWriter::kTrigger); }},
        {"box-tree root 0", [](Golden& g) { g.w.U32(g.boxes + 420, 0); }},
        {"box is its own child",
         [](Golden& g) {
             // The root box's own offset is read back from the mesh. Its left child is then
             // pointed at itself, so a walk down the tree would not end.
             uint32_t box = 0;
             std::memcpy(&box, &g.w.Data()[g.boxes + 420], 4);
             g.w.U32(box + 24, box);
         }},
        {"box face past the faces",
         [](Golden& g) {
             uint32_t box = 0;
             std::memcpy(&box, &g.w.Data()[g.boxes + 420], 4);
             // The mesh has two faces, 0 and 1, so 2 is the first index outside them.
             g.w.U32(box + 32, 2);
         }},
        {"controller count huge", [](Golden& g) { g.w.U32(g.root + 60, 0x10000000); }},
        {"name offset past the data", [](Golden& g) { g.w.WordArray(184, {0x00FFFFFF}); }},
        {"strip index past the vertices", [](Golden& g) { g.w.SetStrips(g.mesh, {{0, 1, 9}}); }},
        {"strip data past the end", [](Golden& g) { g.w.WordArray(g.mesh + 256, {0x40000000}); }},
        {"face corner past the vertices", [](Golden& g) { g.w.SetFaces(g.mesh, {{0, 1, 5}}); }},
        {"mesh vertices past the vertex data", [](Golden& g) { g.w.U32(g.mesh + 412, 0x1000); }},
        {"model vertex range past the file", [](Golden& g) { g.w.U32(172, 8); }},
        {"owner is not a tree", [](Golden& g) { g.w.U32(g.light + 8, g.emitter); }},
        {"parent is not a node", [](Golden& g) { g.w.U32(g.light + 12, 4); }},
        {"top record is an animation", [](Golden& g) { g.w.U8(76, 5); }},
        {"animation offset is the model", [](Golden& g) { g.w.WordArray(88, {0}); }},
        {"events past the data", [](Golden& g) { g.w.U32(g.animation + 124, 0x01000000); }},
        {"flare name unterminated",
         [](Golden& g) { g.w.WordArray(g.light + 132, {static_cast<uint32_t>(g.w.Data().size()) - 1}); g.w.Data().back() = 'x'; }},
    };
    // The same name is served in every round, so a model or registry entry left by one case would
    // spoil the next. That is why the check for leftovers stands inside the loop.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Golden golden;
        c.edit(golden);
        Put("hostile", golden.w);
        EXPECT_EQ(FindModel("hostile"), nullptr);
        ExpectNothingLeft();
    }
}

TEST_F(BinaryModelTest, TruncatedFilesGiveNoModel) {
    Golden golden;
    const std::string model = golden.w.ModelFile();
    const std::string vertex = golden.w.VertexFile();
    // Every length below 64 is tried, to cover each possible cut in the leading fields; after that
    // steps of 97 sample the rest (64, 161, 258 and so on) and keep the test quick.
    for (size_t length = 0; length < model.size(); length += (length < 64 ? 1 : 97)) {
        Served()["cut.mdl"] = model.substr(0, length);
        Served()["cut.mdx"] = vertex;
        EXPECT_EQ(FindModel("cut"), nullptr) << length;
    }
    for (size_t length = 0; length < vertex.size(); length += 7) {
        // The loop above left a shortened model file behind, so the whole one is served again and
        // only the vertex file is cut.
        Served()["cut.mdl"] = model;
        Served()["cut.mdx"] = vertex.substr(0, length);
        EXPECT_EQ(FindModel("cut"), nullptr) << length;
    }
    // A vertex file that is absent altogether, as opposed to one that is too short.
    Served().erase("cut.mdx");
    EXPECT_EQ(FindModel("cut"), nullptr);
    ExpectNothingLeft();
}

// A model the game cannot read (a room model cut to 300 bytes, its vertex
// file cut, a text model) is named in the warnings log with its size and
// why, once.
TEST_F(BinaryModelTest, AModelThatDoesNotReadIsNamedWithItsSizeAndWhy) {
    Golden golden;
    const std::string model = golden.w.ModelFile();
    const std::string vertex = golden.w.VertexFile();
    // substr returns the whole string when the text is shorter than the length asked for, so
    // without these two checks the cut files might not be cut at all.
    ASSERT_GT(model.size(), 300u);
    ASSERT_GT(vertex.size(), 10u);
    const struct {
        const char* name;
        std::string mdl;
        std::string mdx;
        std::string logged;
    } cases[] = {
        {"room", model.substr(0, 300), vertex,
         "In the game data file \"room.mdl\" at byte 300: it gives " + std::to_string(model.size() - 12) +
             " bytes of model data but the file ends before them (it may be cut short), so it is not drawn"},
        {"stub", model.substr(0, 6), vertex,
         "In the game data file \"stub.mdl\" at byte 6: the file ends before the sizes of its model and vertex "
         "data"},
        {"novertex", model, vertex.substr(0, 10),
         "In the game data file \"novertex.mdl\" at byte " + std::to_string(model.size()) + ": it gives " +
             std::to_string(vertex.size()) + " bytes of vertex data but its vertex file (.mdx) is missing"},
        {"text", "newmodel text\n", "",
         "In the game data file \"text.mdl\" at byte 14: it is a text model; the game reads compiled (binary) "
         "models only, so it is not drawn"},
    };
    for (const auto& c : cases) {
        Served()[std::string(c.name) + ".mdl"] = c.mdl;
        // An empty entry means that no vertex file is served at all.
        if (!c.mdx.empty())
            Served()[std::string(c.name) + ".mdx"] = c.mdx;
        // The log may already hold lines from before, so only what this case adds is compared.
        const std::string before = qeltest::ReadWarningsLog();
        EXPECT_EQ(FindModel(c.name), nullptr) << c.name;
        // The second lookup fails as well but must not log again; the newline count below proves
        // that there is one line.
        EXPECT_EQ(FindModel(c.name), nullptr) << c.name;
        const std::string added = qeltest::ReadWarningsLog().substr(before.size());
        // rfind from position 0 can match only at the start, so this tests a prefix. The source
        // position that follows is checked apart and without its line number, which may change
        // when that source is edited.
        EXPECT_EQ(added.rfind("Warning: " + c.logged, 0), 0u) << added;
        EXPECT_NE(added.find("(libsource/OZMARA/assets/IODispatcher.cpp, line "), std::string::npos) << added;
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
    }
    ExpectNothingLeft();
}

TEST_F(BinaryModelTest, SupermodelsThatLeadBackGiveNoModel) {
    // The model names itself in another letter case, so the loop is found only if names are
    // compared without regard to case.
    Put("selfish", ModelWriter("selfish", "SELFISH"));
    Put("ring_a", ModelWriter("ring_a", "ring_b"));
    Put("ring_b", ModelWriter("ring_b", "ring_a"));
    EXPECT_EQ(FindModel("selfish"), nullptr);
    // Reading ring_a asks for ring_b, which asks for ring_a again. Every model on the way has to
    // be given up, not just the last one.
    EXPECT_EQ(FindModel("ring_a"), nullptr);
    EXPECT_EQ(FindModel("ring_b"), nullptr);
    ExpectNothingLeft();

    // A supermodel name that is not a resource name is not looked up.
    Put("oddly", ModelWriter("oddly", "../base-body"));
    Model* oddly = FindModel("oddly");
    // The odd name costs the model its supermodel only; the model itself is still read, and no
    // request goes out for that name.
    ASSERT_NE(oddly, nullptr);
    EXPECT_EQ(oddly->m_pSupermodel, nullptr);
    EXPECT_EQ(Requests()["../base-body.mdl"], 0);
    Free(oddly);

    // A chain that ends is linked and holds one reference.
    Put("base_body", ModelWriter("base_body"));
    Put("armoured", ModelWriter("armoured", "base_body"));
    Model* model = FindModel("armoured");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->m_pSupermodel, nullptr);
    EXPECT_STREQ(model->m_pSupermodel->m_szName, "base_body");
    // The reference is held by "armoured". Freeing that model must release it and take "base_body"
    // along, or the check at the end would find it.
    EXPECT_EQ(model->m_pSupermodel->m_nRefCount, 1);
    Free(model);
    ExpectNothingLeft();
}

TEST_F(BinaryModelTest, TextModelsRunNothing) {
    for (const char* text : {"#MAXMODEL\nfilemodel x\n", "newmodel x\n", "\x01"}) {
        Served()["texty.mdl"] = text;
        EXPECT_EQ(FindModel("texty"), nullptr);
        // The file was really asked for, so the null result is a refusal of its contents and not a
        // failed lookup.
        EXPECT_EQ(Requests()["texty.mdl"] > 0, true);
    }
    ExpectNothingLeft();
}

// The registry's lookups.
TEST_F(BinaryModelTest, NullInAnyCaseIsNoModelAndNoRead) {
    for (const char* name : {"NULL", "null", "nUlL"}) {
        EXPECT_EQ(FindModel(name), nullptr);
        // A name that was never requested reads as 0, because the map creates a missing entry with
        // zero.
        EXPECT_EQ(Requests()[std::string(name) + ".mdl"], 0);
    }
    EXPECT_EQ(FindModel(nullptr), nullptr);
}

// The error log lies in the working directory.
std::string ReadLog() {
    FILE* file = std::fopen("OZ_ERROR.LOG", "rb");
    if (file == nullptr)
        return "<none>";
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

TEST_F(BinaryModelTest, NameMismatchIsLoggedAndReadAgainOnEveryLookup) {
    Put("asked", ModelWriter("Stored"));
    Put("other", ModelWriter("another"));
    Model* first = FindModel("asked");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->m_szName, "Stored");
    EXPECT_EQ(ReadLog(), "Names Differ: Stored asked");
    Model* second = FindModel("other");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ReadLog(), "Names Differ: another other");  // rewritten, not appended
    Model* third = FindModel("asked");
    // The model is registered as "Stored", so looking up "asked" does not find it and the file is
    // read a second time.
    EXPECT_EQ(Requests()["asked.mdl"], 2);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
    // Two models now carry the name "Stored", and the registry gives the one that was read first.
    EXPECT_EQ(BinaryFindModel("stored"), first);
    Free(first);
    Free(second);
    Free(third);
    ExpectNothingLeft();
    // The log outlives the test process, so it is removed here to keep it out of later runs.
    std::remove("OZ_ERROR.LOG");
}

TEST_F(BinaryModelTest, RegistryOrdersNamesBySignedBytes) {
    // A byte of 0xE9 is negative as a signed byte, so it sorts before 'a'.
    Model* high = new Model("\xE9tude");
    Model* low = new Model("abc");
    Model* twin = new Model("ABC");
    List<Model*>& models = Models();
    int highAt = -1, lowAt = -1, twinAt = -1;
    for (int i = 0; i < models.count; ++i) {
        // Compares pointers instead of names, because two of the models have equal names when case
        // is ignored.
        highAt = models[i] == high ? i : highAt;
        lowAt = models[i] == low ? i : lowAt;
        twinAt = models[i] == twin ? i : twinAt;
    }
    EXPECT_LT(highAt, lowAt);
    EXPECT_EQ(twinAt, lowAt + 1);  // equal names go after
    // 0xC9 and 0xE9 differ by 0x20, as 'A' and 'a' do, yet only ASCII letters may be folded.
    EXPECT_EQ(BinaryFindModel("\xC9TUDE"), nullptr);  // no folding above ASCII
    EXPECT_EQ(BinaryFindModel("\xE9TUDE"), high);
    // Each of the three was made with new and registered itself, so each is handed over here
    // before the check that nothing remains.
    MaxTree::foobar(high);
    MaxTree::foobar(low);
    MaxTree::foobar(twin);
    ExpectNothingLeft();
}

// Puts the bytes into a temporary file and rewinds it, since after writing the position is at the
// end and a reader would get nothing.
FILE* FileWith(const std::string& bytes) {
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

TEST_F(BinaryModelTest, LoadModelKeepsTheRegisteredModel) {
    Golden golden;
    Model* loaded = LoadModel(FileWith(golden.w.ModelFile()), FileWith(golden.w.VertexFile()));
    ASSERT_NE(loaded, nullptr);
    // The same bytes come from new files, so the equal pointer shows that the model already
    // registered under that name wins over the one just read.
    Model* again = LoadModel(FileWith(golden.w.ModelFile()), FileWith(golden.w.VertexFile()));
    EXPECT_EQ(again, loaded);
    int entries = 0;
    // Counting the entries catches a duplicate that the equal pointer alone would not reveal.
    for (int i = 0; i < Models().count; ++i)
        entries += std::strcmp(Models()[i]->m_szName, "golden") == 0;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(LoadModel(nullptr, nullptr), nullptr);
    EXPECT_EQ(LoadModel(FileWith("#text\n"), nullptr), nullptr);
    Free(loaded);
    ExpectNothingLeft();
}

TEST_F(BinaryModelTest, ObjectFactoryShowsTheModelPosedOnce) {
    Golden golden;
    Put("golden", golden.w);
    Gob* first = NewCOzmObject("golden", "", nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    // An empty name and a null name both fall back to the model's name. The second object finds
    // "golden" taken and gets a 1 appended.
    Gob* second = NewCOzmObject("golden", nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName(), "golden");
    EXPECT_STREQ(second->GetName(), "golden1");
    EXPECT_EQ(FindGob("GOLDEN1"), second);
    EXPECT_EQ(FindGob("golden2"), nullptr);
    Model* model = first->m_pModel;
    EXPECT_EQ(model, second->m_pModel);
    // One reference for each object, though the file was requested only once.
    EXPECT_EQ(model->m_nRefCount, 2);
    EXPECT_EQ(Requests()["golden.mdl"], 1);
    EXPECT_EQ(first->m_bProcess, 0);  // the first animation step worked the tree flags out
    EXPECT_TRUE(first->m_bHasGeometry);
    Part* root = first->m_pRootPart;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_pGob, first);
    EXPECT_EQ(root->m_pChildren.count, 8);
    // Posed at the first key of the position controller.
    EXPECT_EQ(root->m_vPosition.x, 3.0f);
    EXPECT_EQ(root->m_vPosition.z, 5.0f);
    EXPECT_EQ(NewCOzmObject("missing", "x", nullptr, nullptr), nullptr);
    // A failed creation must not leave an object registered under the requested name.
    EXPECT_EQ(FindGob("x"), nullptr);
    delete first;
    // One reference is left after the first delete, so the model has to stay registered.
    EXPECT_EQ(BinaryFindModel("golden"), model);
    delete second;  // the last reference frees the model
    EXPECT_EQ(BinaryFindModel("golden"), nullptr);
    ExpectNothingLeft();
}

}  // namespace

// The first texture of a mesh read from the binary form named "ZUV_Rk01AA"
// in any case becomes "ZUV_Rk01"; other names, and the second texture, are
// kept as written.
TEST_F(BinaryModelTest, LongRockTextureNameIsShortenedOnTheFirstTexture) {
    struct Case {
        const char* model;
        // The text put into both the file's first texture field and the expectation differs by
        // case: one letter more, as in rock_c, is another name and stays whole, and rock_d is
        // already short.
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"rock_a", "ZUV_Rk01AA", "ZUV_Rk01"},
        {"rock_b", "zuv_RK01aa", "ZUV_Rk01"},
        {"rock_c", "ZUV_Rk01AAB", "ZUV_Rk01AAB"},
        {"rock_d", "ZUV_Rk01", "ZUV_Rk01"},
    };
    for (const Case& c : cases) {
        ModelWriter w(c.model);
        w.AddName("root");
        w.AddName("mesh");
        const uint32_t root = w.AddNode(ModelWriter::kBase, 0, 0, 0);
        const uint32_t mesh = w.AddNode(ModelWriter::kMesh, 0, root, 1);
        w.SetMeshVertices(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0}, 12);
        w.SetFaces(mesh, {{0, 1, 2}});
        // Offset 168 is the first texture and 200 the second. The second gets the long name in
        // every case, to prove that it is left alone.
        w.Text(mesh + 168, c.written);
        w.Text(mesh + 200, "ZUV_Rk01AA");
        w.SetChildren(root, {mesh});
        w.SetRoot(0, root);
        Put(c.model, w);
        Model* model = FindModel(c.model);
        ASSERT_NE(model, nullptr) << c.model;
        MdlNodeTriMesh* read = model->m_pRootNode->m_pChildren[0]->AsMdlNodeTriMesh();
        ASSERT_NE(read, nullptr) << c.model;
        EXPECT_STREQ(read->m_szTextureName0, c.read) << c.model;
        EXPECT_STREQ(read->m_szTextureName1, "ZUV_Rk01AA") << c.model;
        Free(model);
    }
    ExpectNothingLeft();
}
