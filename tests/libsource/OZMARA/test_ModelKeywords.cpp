// The model keyword syntax: tree and node keywords, value and list forms,
// box trees, controllers made by keywords, and part-control lines applied
// to live parts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Gob.h"
#include "KeywordModelFixture.h"
#include "MdlKeywords.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "NewController.h"
#include "OzmSceneControl.h"
#include "Part.h"

namespace {

using keywordtest::KeywordModelTest;

// Feeds model text through the reader and checks the trees that come out, then carries one model
// on to a live object changed by control lines. Read returns a finished model, while Feed works on
// an existing tree and gives a '+' or '-' for each top-level line or node block. Trees pushed into
// the fixture's list are handed over to it. Texts stands in for files on disk, and the line reader
// takes no stream argument, so whatever stream is open is shared by all who read from it.
MdlNode* Child(MdlNode* node, int i) {
    return node != nullptr && i < node->m_pChildren.count ? node->m_pChildren[i] : nullptr;
}

// Controllers of a node share one data array, and m_nDataIndex is where this one's values start.
// The bits are copied into a float rather than converted. Nothing checks the range, so i must stay
// below the number of values the controller holds.
float KeyValue(const MdlNode* node, const NewController& c, int i) {
    float value;
    std::memcpy(&value, &node->m_pControllerData[c.m_nDataIndex + i], 4);
    return value;
}

TEST_F(KeywordModelTest, NodeFieldsReadTheirValueForms) {
    // Keywords are matched in any case, as "POSITION" shows. The values under "positionkey" differ
    // from the real position, so reading them as data would show up below. The unknown keyword
    // "nonsense" must not cost the node its other fields.
    Model* model = Read(
        "radius 12.5\n"
        "bmin -1 -2 -3\n"
        "node dummy root\n"
        "  parent NULL\n"
        "  POSITION 1 2 3\n"
        "  orientation 0 0 0 1.5\n"
        "  positionkey 2\n"
        "    0 9 9 9\n"
        "    1 9 9 9\n"
        "  endlist\n"
        "endnode\n"
        "node dummy turned\n"
        "  parent root\n"
        "  orientation 0 0 2 3.14159265\n"
        "  scale 2\n"
        "  nonsense 1 2 3\n"
        "endnode\n");
    EXPECT_FLOAT_EQ(model->m_fRadius, 12.5f);
    EXPECT_EQ(model->m_vBoundingMin, Vector(-1, -2, -3));
    MdlNode* root = model->m_pRootNode;
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->TranslateNodeName(), "root");
    EXPECT_EQ(root->m_vPosition, Vector(1, 2, 3));
    // A zero axis is the identity; the key lines of "positionkey" touch nothing.
    EXPECT_EQ(root->m_qOrientation, Quaternion());
    // One controller for the position and one for the orientation; "positionkey" adds none here.
    ASSERT_EQ(root->m_pControllers.count, 2);
    const NewController& position = root->m_pControllers[0];
    EXPECT_EQ(position.Code(), NewController::kPosition);
    EXPECT_EQ(position.ValueKind(), NewController::kVector);
    EXPECT_EQ(position.m_nKeys, 1);
    // Value 2 is the z of the single position key.
    EXPECT_FLOAT_EQ(KeyValue(root, position, 2), 3.0f);

    MdlNode* turned = Child(root, 0);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->m_pParent, root);
    EXPECT_EQ(turned->m_nNodeNumber, 1);
    // A half turn about z (the axis is normalised).
    EXPECT_NEAR(turned->m_qOrientation.w, 0.0f, 1e-6f);
    // The axis (0, 0, 2) becomes (0, 0, 1), and half the angle is pi / 2, so w = cos(pi / 2) = 0
    // and z = sin(pi / 2) = 1. Rotating the x axis then gives x = -1.
    EXPECT_NEAR(turned->m_qOrientation.z, 1.0f, 1e-6f);
    const Vector x = turned->m_qOrientation * Vector(1, 0, 0);
    EXPECT_NEAR(x.x, -1.0f, 1e-6f);
    // Orientation and scale, in the order of the text.
    ASSERT_EQ(turned->m_pControllers.count, 2);
    EXPECT_EQ(turned->m_pControllers[1].Code(), NewController::kScale);
    EXPECT_EQ(turned->m_pControllers[1].ValueKind(), NewController::kFloat);
}

TEST_F(KeywordModelTest, ParentLinksBuildOneTreeAndStrayNodesFail) {
    Model* model = new Model("kparents");
    // The fixture takes over the tree, so it is released even if an ASSERT leaves the test early.
    trees.push_back(model);
    const std::string results = Feed(model,
                                     "node dummy a\nparent NULL\nendnode\n"
                                     "node dummy b\nparent A\nendnode\n"
                                     "node dummy c\nparent nowhere\nendnode\n"  // no parent: fails
                                     "node dummy d\nparent NULL\nendnode\n"     // a second root: fails
                                     "node dummy e\nparent a\nparent b\nparent e\nendnode\n");
    // One sign for each node block, given once its end is reached: c and d are refused, and e
    // after them still succeeds, so a failed block does not spoil the next.
    EXPECT_EQ(results, "++--+");
    MdlNode* a = model->m_pRootNode;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->m_pChildren.count, 1);
    MdlNode* b = a->m_pChildren[0];
    // "e" moved from a to b; naming itself left it there.
    ASSERT_EQ(b->m_pChildren.count, 1);
    EXPECT_STREQ(b->m_pChildren[0]->TranslateNodeName(), "e");
    // The search runs over the whole tree from a, ignores case and finds a grandchild.
    EXPECT_EQ(FindMdlNode(a, "E"), b->m_pChildren[0]);
    // Counts a, b and e; the two refused nodes leave no trace in the number.
    EXPECT_EQ(model->m_nNodeCount, 3);
}

TEST_F(KeywordModelTest, AnimationsKeepEventsInOrderAndPlainNodes) {
    // The model is read first, because the animation's nodes look their names up in its name list.
    Model* model = Read("node dummy root\nparent NULL\nendnode\nnode light lamp\nparent root\nendnode\n");
    Animation* animation = new Animation("walk");
    animation->m_pModel = model;
    trees.push_back(animation);
    // Nine signs: seven single lines and two node blocks.
    EXPECT_EQ(Feed(animation,
                   "animlength walk 2.5\ntranstime 0.25\nanimroot lamp\n"
                   "event 1.0 first\nevent 2.0 last\nevent 1.5 middle\nevent 1.5 earlier\n"
                   "node light lamp\nparent NULL\ncolor 1 0 0\nendnode\n"
                   "node dummy extra\nparent lamp\nendnode\n"),
              "+++++++++");
    EXPECT_FLOAT_EQ(animation->m_fLength, 2.5f);
    EXPECT_FLOAT_EQ(animation->m_fTransitionTime, 0.25f);
    EXPECT_STREQ(animation->m_szAnimRootName, "lamp");
    // Events are placed by time, and a new one goes ahead of its equals: "middle" enters before
    // "last", then "earlier" before "middle".
    const char* order[] = {"first", "earlier", "middle", "last"};
    ASSERT_EQ(animation->m_pEvents.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(animation->m_pEvents[i].m_szName, order[i]);
    // The light became a plain node holding the light's resolved controller;
    // its name is the model's.
    MdlNode* lamp = animation->m_pRootNode;
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->m_nTypeFlags, MdlNode::MDLNODE_BASE_ID);
    // Names are numbered from 0 in order of appearance, so "lamp" follows "root" as 1.
    EXPECT_EQ(lamp->m_nNameIndex, 1);
    ASSERT_EQ(lamp->m_pControllers.count, 1);
    // The colour code has to be resolved while the node still counts as a light; the base kind it
    // ends up with would not lead to the light table.
    EXPECT_EQ(lamp->m_pControllers[0].m_nType, GetOffset64(76, MdlNode::MDLNODE_LIGHT_ID));
    // Numbering against the model: "extra" is not in it.
    animation->SynchronizeTree(model);
    EXPECT_EQ(lamp->m_nNodeNumber, 0);  // the model's root
    ASSERT_EQ(lamp->m_pChildren.count, 1);
    // The model's own nodes hold 0 and 1, so the node it does not know gets 2.
    EXPECT_EQ(lamp->m_pChildren[0]->m_nNodeNumber, 2);
}

TEST_F(KeywordModelTest, ListsReadCountedEndlistAndRawForms) {
    std::string raw = "verts 2 raw\n";
    const float values[6] = {1, 2, 3, 4, 5, 6};
    // The length is given explicitly, since the 24 bytes of float data contain zeros and would be
    // cut short as a C string.
    raw.append(reinterpret_cast<const char*>(values), sizeof values);
    raw +=
        "\ncolors 3\n1 0 0\n0 1 0\n0 0 1\ntverts\n0 0 0\n1 1 0\nendlist\n"
        "tverts1 5\n0 0 0\n"  // the stream ends: the count still sizes the list
        ;
    Model* model = new Model("klists");
    trees.push_back(model);
    // The text must be registered under its full name before OzmResGet asks for it.
    keywordtest::Texts()["klists.txt"] = raw;
    OpenResource* stream = OzmResGet("klists", ".txt", nullptr, true);
    ASSERT_NE(stream, nullptr);
    MdlNodeTriMesh* mesh = new MdlNodeTriMesh;
    mesh->m_pOwner = model;
    // A list keyword reads its own rows from the same open stream during ParseFieldDispatch, so
    // this loop moves on to the next keyword and does not see the rows.
    for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
        mesh->ParseFieldDispatch(skipspace(line));
    OzmResFree(stream, 0);
    // Lists collect here until post-processing, which this test does not run, so they can be
    // inspected as read.
    MdlNodeTriMesh_PostProcess* pp = mesh->m_pPostProcess;
    ASSERT_NE(pp, nullptr);
    ASSERT_EQ(pp->m_pPositions.count, 2);
    EXPECT_EQ(pp->m_pPositions[1], Vector(4, 5, 6));
    EXPECT_EQ(pp->m_pColors.count, 3);
    EXPECT_EQ(pp->m_pColors[2], Vector(0, 0, 1));
    // No count was given, so "endlist" closed the list after two rows.
    EXPECT_EQ(pp->m_pTexCoords[0].count, 2);
    EXPECT_EQ(pp->m_pTexCoords[1].count, 5);
    // The mesh was given an owner but not linked into the model's tree, so it is deleted by hand.
    delete mesh;
}

TEST_F(KeywordModelTest, HostileListsAndBlocksFailCleanly) {
    // Counts far beyond the text size nothing larger than the text could
    // fill; a block that never ends still makes its node.
    const char* lists[] = {
        "verts 2000000000\n0 0 0\n",
        "verts -7\n0 0 0\n",
        "tverts 2000000000 raw\nabcdefgh",
        "faces 99999999\n0 1 2 1 0 0 0 0\n",
        "vertexindices 2000000000\n2000000000\n1\n2\n",
        "weights 1000000000\nbone 1\n",
        "constraints 500000000 raw\n",
    };
    for (const char* text : lists) {
        Model* model = Read(std::string("node skin s\nparent NULL\n") + text);
        MdlNodeSkin* skin = model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeSkin() : nullptr;
        ASSERT_NE(skin, nullptr) << text;
        // No list can need more entries than the text has bytes. The bound is loose, but a list
        // sized from a count such as 2000000000 goes far past it.
        const int limit = static_cast<int>(std::strlen(text));
        MdlNodeTriMesh_PostProcess* pp = skin->m_pPostProcess;  // a skin keeps its arrays
        ASSERT_NE(pp, nullptr);
        EXPECT_LE(pp->m_pPositions.count, limit) << text;
        EXPECT_LE(pp->m_pTexCoords[0].count, limit) << text;
        EXPECT_LE(pp->m_pFaces.count, limit) << text;
        EXPECT_LE(skin->m_pVertexIndices.count, limit) << text;
        EXPECT_LE(skin->m_pWeights.count, limit) << text;
    }
    // Faces naming positions or texture vertices that do not exist are
    // dropped; the first is whole.
    Model* model = Read(
        "node trimesh m\nparent NULL\nverts 3\n0 0 0\n1 0 0\n0 1 0\ntverts 1\n0 0 0\n"
        "texindices1 1\n1e30 -1e30 nan\n"
        "faces 4\n0 1 2 1 0 0 0 0\n0 1 99 1 0 0 0 0\n-5 1 2 1 0 0 0 0\n0 1 2 1 0 3 0 0\n");
    MdlNodeTriMesh* mesh = model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeTriMesh() : nullptr;
    ASSERT_NE(mesh, nullptr);
    // Unlike the skin above, a plain mesh drops its collected lists once they are built into the
    // final data.
    EXPECT_EQ(mesh->m_pPostProcess, nullptr);
    // The second face names position 99 of 3, the third -5, and the fourth texture vertex 3 where
    // only one exists. The odd numbers under "texindices1" must not upset the reading either.
    EXPECT_EQ(mesh->m_pFaces.count, 1);
    EXPECT_EQ(mesh->m_nVertexCount, 3);
}

TEST_F(KeywordModelTest, BoxTreesReadInPreOrderWithSplitCodes) {
    // A line ending in -1 is an inner box and takes the next two boxes as its children, left
    // first; any other number is the face of a leaf. Here the root has leaf 0 on the left and, on
    // the right, an inner box holding leaves 1 and 2.
    Model* model = Read(
        "node aabb walk\nparent NULL\n"
        "aabb 0 0 0 10 1 1 -1\n"
        "  0 0 0 1 1 1 0\n"
        "  9 0 0 10 1 1 -1 32\n"
        "    9 0 0 10 1 1 1\n"
        "    9 0 0 10 1 1 2 7\n"
        "endnode\n"
        "node aabb broken\nparent walk\naabb 0 0 0 1 1 1 -1\n0 0 0 1 1 1 0\nendnode\n");
    MdlNodeAABB* walk = model->m_pRootNode != nullptr ? model->m_pRootNode->AsMdlNodeAABB() : nullptr;
    ASSERT_NE(walk, nullptr);
    AABB* root = walk->m_pAABBRoot;
    ASSERT_NE(root, nullptr);
    // Picked from the children's places: the left box spans x from 0 to 1, the right one from 9 to
    // 10.
    EXPECT_EQ(root->m_nPlane, 1);  // seven values: the second child lies further along x
    ASSERT_NE(root->m_pLeft, nullptr);
    EXPECT_EQ(root->m_pLeft->m_nFace, 0);
    AABB* inner = root->m_pRight;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_nPlane, 32);  // given
    ASSERT_NE(inner->m_pRight, nullptr);
    EXPECT_EQ(inner->m_pRight->m_nFace, 2);
    // The line of this leaf did give a 7, which is dropped.
    EXPECT_EQ(inner->m_pRight->m_nPlane, 0);  // leaves have none
    // A tree whose second child never came is dropped.
    MdlNodeAABB* broken = Child(walk, 0) != nullptr ? Child(walk, 0)->AsMdlNodeAABB() : nullptr;
    ASSERT_NE(broken, nullptr);
    // An inner box needs both children, and here the block ends after one. Only the box tree is
    // lost; the node stays in the model.
    EXPECT_EQ(broken->m_pAABBRoot, nullptr);
}

TEST_F(KeywordModelTest, KindKeywordsSetTheirFields) {
    keywordtest::Texts()["flare1.txi"] = "";
    // In a light block "radius" is the light's own, while at the top level it is the model's. Most
    // of these keywords set plain fields; a few, such as "birthrate", make controllers instead.
    Model* model = Read(
        "node dummy root\nparent NULL\nendnode\n"
        "node light lamp\nparent root\nshadow 0\nnDynamicType 0\nlightpriority 3\nradius 7\n"
        "texturenames 2\nflare1\nflare2\nflaresizes 2\n0.5\n0.25\nendnode\n"
        "node emitter fire\nparent root\np2p true\nrandom 3\nbounce false\nrenderorder 70000\n"
        "update Fountain\nchunkName averyveryverylongchunkname\nbirthrate 20\ncolorStart 1 0.5 0\nendnode\n"
        "node reference ref\nparent root\nrefModel other\nreattachable TRUE\nendnode\n"
        "node skin body\nparent root\nweights 2\nhip 0.75 spine 0.25\ntorso 1\nendnode\n"
        "node danglymesh cape\nparent root\nperiod 2\nconstraints 1\n255\nendnode\n");
    MdlNode* root = model->m_pRootNode;
    ASSERT_NE(root, nullptr);
    // Children keep the order of the text, which the fixed indices below rely on.
    ASSERT_EQ(root->m_pChildren.count, 5);
    MdlNodeLight* lamp = root->m_pChildren[0]->AsMdlNodeLight();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->m_bShadow, 0);
    EXPECT_EQ(lamp->m_nDynamicType, 0);
    EXPECT_EQ(lamp->m_nLightPriority, 3);
    ASSERT_EQ(lamp->m_pFlareTextureNames.count, 2);
    EXPECT_STREQ(lamp->m_pFlareTextureNames[1], "flare2");
    EXPECT_EQ(lamp->m_pFlareSizes.count, 2);
    // Post-processing took a texture handle for each flare name.
    ASSERT_EQ(lamp->m_pFlareTextures.count, 2);
    EXPECT_NE(lamp->m_pFlareTextures[0], nullptr);
    ASSERT_EQ(lamp->m_pControllers.count, 1);
    // The only controller comes from "radius"; the other light keywords went into fields.
    EXPECT_EQ(lamp->m_pControllers[0].m_nType, GetOffset64(88, MdlNode::MDLNODE_LIGHT_ID));

    MdlNodeEmitter* fire = root->m_pChildren[1]->AsMdlNodeEmitter();
    ASSERT_NE(fire, nullptr);
    // "random 3" sets a bit in each of the two flag words, and "bounce false" adds nothing.
    EXPECT_EQ(fire->m_sData.m_nFlags, MdlNodeEmitter::kP2P | MdlNodeEmitter::kRandom);
    EXPECT_EQ(fire->m_sData.m_nFlags2, MdlNodeEmitter::kRandomOrder);
    // The field has 16 bits, so 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(fire->m_sData.m_nRenderOrder, static_cast<uint16_t>(70000));
    EXPECT_STREQ(fire->m_sData.m_szUpdate, "Fountain");
    // Cut to 15 characters instead of being refused.
    EXPECT_STREQ(fire->m_sData.m_szChunkName, "averyveryverylo");
    ASSERT_EQ(fire->m_pControllers.count, 2);
    // "colorStart" is the second controller and carries three values, after the single value of
    // "birthrate".
    EXPECT_EQ(fire->m_pControllers[1].ValueKind(), NewController::kVector);
    EXPECT_FLOAT_EQ(model->m_fRadius, 40.0f);  // an emitter raises the radius

    MdlNodeReference* ref = root->m_pChildren[2]->AsMdlNodeReference();
    ASSERT_NE(ref, nullptr);
    EXPECT_STREQ(ref->m_szRefModel, "other");
    EXPECT_EQ(ref->m_bReattachable, 1);

    MdlNodeSkin* body = root->m_pChildren[3]->AsMdlNodeSkin();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->m_pWeights.count, 2);
    EXPECT_STREQ(body->m_pWeights[0].m_szBones[1], "spine");
    EXPECT_FLOAT_EQ(body->m_pWeights[0].m_fWeights[1], 0.25f);
    EXPECT_EQ(body->m_pWeights[1].m_nCount, 1);
    // This row names one bone, and the slots past its count read "ROOT", so the count must be used
    // to tell real bones from filler.
    EXPECT_STREQ(body->m_pWeights[1].m_szBones[3], "ROOT");

    MdlNodeDanglyMesh* cape = root->m_pChildren[4]->AsMdlNodeDanglyMesh();
    ASSERT_NE(cape, nullptr);
    EXPECT_FLOAT_EQ(cape->m_fPeriod, 2.0f);
    EXPECT_EQ(cape->m_pConstraints.count, 1);
}

TEST_F(KeywordModelTest, LightMapRemappingAppliesOnceAtTheEndOfTheBlock) {
    // The 8 numbers form two groups of four, one for each texture vertex: a scale, an offset for
    // u, an offset for v and a divisor. The first group's divisor is 0, which means no division.
    keywordtest::Texts()["lm01.lmt"] = "texture1 lm01b\ntverts1offset 8\n2\n1\n0\n0\n4\n0\n2\n4\n";
    Model* model = Read(
        "node trimesh floor\nparent NULL\ntexture1 lm01\n"
        "verts 3\n0 0 0\n1 0 0\n0 1 0\ntverts1 2\n1 1 0\n2 3 0\n"
        "faces 1\n0 1 2 1 0 1 1 0\n"
        "diffuse 1 1 1\nambient 1 1 1\n"  // further lines must not apply it again
        "endnode\n");
    MdlNodeTriMesh* mesh = model->m_pRootNode->AsMdlNodeTriMesh();
    ASSERT_NE(mesh, nullptr);
    // The replacement comes from the remapping text, not from the model.
    EXPECT_STREQ(mesh->m_szTextureName1, "lm01b");
    ASSERT_EQ(mesh->m_nVertexCount, 3);
    // Asserted because the copy below uses 24 as a fixed offset.
    ASSERT_EQ(mesh->m_nOffsetTexCoords[1], 24);
    const unsigned char* pool = static_cast<const unsigned char*>(
        GLRender::LockPool(model->m_nVertexPool, 0, 0, GLRender::kLockRead));
    ASSERT_NE(pool, nullptr);
    float uv[2][2];
    // The first two vertices take texture vertices 0 and 1, as the face line pairs them. Each pair
    // is found at the mesh's offset in the shared pool, plus v strides, plus 24.
    for (int v = 0; v < 2; ++v)
        std::memcpy(uv[v], pool + mesh->m_nVertexDataOffset + v * mesh->m_nVertexStride + 24, 8);
    GLRender::UnlockPool(model->m_nVertexPool);
    // A second application would give 3 x 2 + 1 = 7.
    EXPECT_EQ(uv[0][0], 3.0f);  // 1 x 2 + 1
    EXPECT_EQ(uv[0][1], 2.0f);  // 1 x 2 + 0
    EXPECT_EQ(uv[1][0], 2.0f);  // (2 x 4 + 0) / 4
    EXPECT_EQ(uv[1][1], 3.5f);  // (3 x 4 + 2) / 4
}

TEST_F(KeywordModelTest, ControlLinesChangeLiveParts) {
    Model* model = Read(
        "node dummy sun\nparent NULL\nendnode\n"
        "node light sun_amb\nparent sun\ncolor 0.1 0.1 0.1\nendnode\n"
        "node trimesh disc\nparent sun\nendnode\n",
        "ksun");
    Keep(model);  // the scene object releases it
    // Control lines address the object by its own name, "sky", not by that of its model, "ksun".
    Gob* gob = NewCOzmObject("ksun", "sky", nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    PartLight* light = gob->m_pRootPart->m_pChildren[0]->AsPartLight();
    ASSERT_NE(light, nullptr);
    // The live part already starts with the colour from the model's key, so later values can be
    // told apart from it.
    EXPECT_EQ(light->m_vColor, Vector(0.1f, 0.1f, 0.1f));

    // The result says whether object and part were found, not whether anything changed. A missing,
    // unknown or ill-fitting value therefore still gives true.
    struct Case {
        const char* line;
        bool result;
    } cases[] = {
        {"sky SUN_AMB color 1 0.5 0", true},
        {"sky sun_amb color 1 2 3 4", true},  // a quaternion key: the colour stays
        {"sky sun_amb radius 1 2 3", true},   // a vector for a float: no change
        {"sky sun_amb", true},
        {"sky", false},
        {"", false},
        {"nobody sun_amb color 0 0 0", false},
        {"sky nothing color 0 0 0", false},
        {"sky sun_amb nosuchkeyword 0 0 0", true},  // handed on, changes nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(OzmControlPart(c.line), c.result) << c.line;
    // Names longer than 63 characters are refused, even when they start
    // like a real one.
    const std::string longPart = "sun_amb" + std::string(57, 'x');
    EXPECT_FALSE(OzmControlPart(("sky " + longPart + " color 0 0 0").c_str()));
    EXPECT_FALSE(OzmControlPart(("sky" + std::string(61, 'y') + " sun_amb color 0 0 0").c_str()));
    // Still the colour of the first line. The four-value line and the refused lines, which ask for
    // black, must all have left it alone.
    EXPECT_EQ(light->m_vColor, Vector(1, 0.5f, 0));
    EXPECT_FLOAT_EQ(light->m_fRadius, 0.0f) << "as built: the node has no radius key";

    Part* disc = gob->m_pRootPart->m_pChildren[1];
    EXPECT_TRUE(OzmControlPart("sky disc scale 2"));
    EXPECT_FLOAT_EQ(disc->m_fScale, 2.0f);
    // A tab separates words as well as a space does.
    EXPECT_TRUE(OzmControlPart("sky disc\tposition 1 2 3"));
    EXPECT_EQ(disc->m_vPosition, Vector(1, 2, 3));
    EXPECT_TRUE(OzmControlPart("sky disc alpha 0.25"));
    EXPECT_FLOAT_EQ(disc->AsPartTriMesh()->m_fAlpha, 0.25f);
    // A list keyword in a control line reads nothing of a stream another
    // reader has open.
    keywordtest::Texts()["other.txt"] = "first\nsecond\n";
    OpenResource* other = OzmResGet("other", ".txt", nullptr, true);
    ASSERT_NE(other, nullptr);
    // The keyword expects a row to follow, but a control line has no stream of its own. Taking a
    // row from the open one would rob its reader of "first".
    EXPECT_TRUE(OzmControlPart("sky disc verts 1"));
    // The reader keeps the line break at the end of the line.
    EXPECT_STREQ(OzmResGetNextLine(), "first\n");
    OzmResFree(other, 0);
    delete gob;
}

}  // namespace
