// Keyed controllers: key search, sampling of every value kind, applying to
// parts with blending, and the key-report trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AnimRun.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "NewController.h"
#include "Part.h"

namespace {

uint32_t Word(float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

void SetData(MdlNode& node, const std::vector<float>& floats) {
    node.m_pControllerData.Free();
    for (float value : floats)
        node.m_pControllerData.Add(Word(value));
}

NewController Make(uint32_t type, uint16_t keys, uint16_t timeIndex, uint16_t dataIndex, uint8_t columns,
                   int16_t base = -1) {
    NewController controller{};
    controller.m_nType = type | NewController::kUnresolvedMark;
    controller.m_nBase = base;
    controller.m_nKeys = keys;
    controller.m_nTimeIndex = timeIndex;
    controller.m_nDataIndex = dataIndex;
    controller.m_nColumns = columns;
    return controller;
}

float Sample(const NewController& controller, const MdlNode& node, float time) {
    float value = -999.0f;
    EXPECT_TRUE(controller.GetFloatValue(time, &node, &value));
    return value;
}

TEST(ControllerSampling, FloatKeysAtEveryPlace) {
    MdlNode node;
    // Times 0, 1, 1, 2 (a duplicate), values 10, 20, 30, 40.
    SetData(node, {0, 1, 1, 2, 10, 20, 30, 40});
    const NewController linear = Make(36, 4, 0, 4, NewController::kFloat);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float time;
        int index;
        float value;
    };
    const Case cases[] = {
        {-5.0f, 0, 10.0f},   // before the first key
        {0.0f, 0, 10.0f},    // on the first key
        {0.5f, 1, 15.0f},    // between
        {1.0f, 1, 20.0f},    // on a duplicate time: the first of the two
        {1.5f, 3, 35.0f},    // just after it: from the second
        {2.0f, 3, 40.0f},    // on the last key
        {9.0f, 4, 40.0f},    // after the last key
        {nan, 0, 10.0f},     // NaN stops the search at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        int index = -1;
        float alpha = -1.0f;
        linear.GetKeyIndexAndAlpha(c.time, &node, &index, &alpha);
        EXPECT_EQ(index, c.index);
        EXPECT_FLOAT_EQ(Sample(linear, node, c.time), c.value);
    }
    // A single key gives its value at every time.
    const NewController single = Make(36, 1, 0, 4, NewController::kFloat);
    for (float time : {-1.0f, 0.0f, 3.0f, nan})
        EXPECT_EQ(Sample(single, node, time), 10.0f);
    // A getter of another kind writes nothing.
    Vector untouched(7, 7, 7);
    EXPECT_FALSE(linear.GetVectorValue(0.5f, &node, &untouched));
    EXPECT_EQ(untouched.x, 7.0f);
}

TEST(ControllerSampling, BezierWithZeroTangentsPassesThroughBothKeys) {
    MdlNode node;
    // Times 0, 1; keys (value, in, out): (2, 0, 0), (6, 0, 0).
    SetData(node, {0, 1, 2, 0, 0, 6, 0, 0});
    const NewController bezier = Make(36, 2, 0, 2, NewController::kFloat | NewController::kBezier);
    EXPECT_FLOAT_EQ(Sample(bezier, node, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(Sample(bezier, node, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(Sample(bezier, node, 0.5f), 4.0f);
    // An ease: slower than linear near the start.
    EXPECT_LT(Sample(bezier, node, 0.1f), 2.4f);
    // Tangents are offsets from their key: an out-tangent pulls the curve.
    SetData(node, {0, 1, 0, 0, 3, 0, 0, 0});
    EXPECT_GT(Sample(bezier, node, 0.5f), 0.5f);
}

TEST(ControllerSampling, CompressedQuaternions) {
    const Quaternion zero = DecompressQuaternion(0);
    const float third = 1.0f / std::sqrt(3.0f);
    EXPECT_FLOAT_EQ(zero.x, -third);
    EXPECT_FLOAT_EQ(zero.y, -third);
    EXPECT_FLOAT_EQ(zero.z, -third);
    EXPECT_EQ(zero.w, 0.0f);
    const Quaternion identity = DecompressQuaternion(1023u | (1023u << 11) | (511u << 22));
    EXPECT_FLOAT_EQ(identity.w, 1.0f);
    EXPECT_FLOAT_EQ(identity.x, 0.0f);
    EXPECT_FLOAT_EQ(identity.y, 0.0f);
    EXPECT_FLOAT_EQ(identity.z, 0.0f);

    // Read from the float list as one word per key.
    MdlNode node;
    SetData(node, {0.0f});
    node.m_pControllerData.Add(1023u | (1023u << 11) | (511u << 22));
    const NewController compressed = Make(20, 1, 0, 1, NewController::kCompressedQuaternion);
    Quaternion value(0, 0, 0, 0);
    ASSERT_TRUE(compressed.GetQuaternionValue(5.0f, &node, &value));
    EXPECT_FLOAT_EQ(value.w, 1.0f);
}

TEST(ControllerSampling, QuaternionKeysAreXyzwAndSlerped) {
    MdlNode node;
    const float half = std::sqrt(0.5f);
    // Identity, then a half turn about z: keys stored x, y, z, w.
    SetData(node, {0, 1, 0, 0, 0, 1, 0, 0, 1, 0});
    const NewController controller = Make(20, 2, 0, 2, NewController::kQuaternion);
    Quaternion value;
    ASSERT_TRUE(controller.GetQuaternionValue(0.5f, &node, &value));
    EXPECT_NEAR(value.w, half, 1e-5f);
    EXPECT_NEAR(value.z, half, 1e-5f);
    ASSERT_TRUE(controller.GetQuaternionFromIndexLocation(0, &node, &value));
    EXPECT_FLOAT_EQ(value.w, 1.0f);
    ASSERT_TRUE(controller.GetQuaternionFromIndexLocation(2, &node, &value));
    EXPECT_FLOAT_EQ(value.z, 1.0f);
}

TEST(ControllerSampling, PositionScaleAppliesToPositionsOnly) {
    MdlNode node;
    SetData(node, {0, 1, 2, 3});
    const NewController position = Make(8, 1, 0, 1, NewController::kVector);
    const NewController colour = Make(76, 1, 0, 1, NewController::kVector);
    position_scale_factor = 2.0f;
    Vector a, b;
    ASSERT_TRUE(position.GetVectorValue(0.0f, &node, &a));
    ASSERT_TRUE(colour.GetVectorValue(0.0f, &node, &b));
    position_scale_factor = 1.0f;
    EXPECT_EQ(a.z, 6.0f);
    EXPECT_EQ(b.z, 3.0f);
}

TEST(ControllerSampling, KeysOutsideTheListAreNeverApplied) {
    MdlNode node;
    SetData(node, {0, 1, 5, 6});
    Part part(&node);
    part.m_fScale = 0.25f;
    const NewController cases[] = {
        Make(36, 2, 3, 2, NewController::kFloat),                          // times run past
        Make(36, 2, 0, 3, NewController::kFloat),                          // values run past
        Make(36, 2, 0, 2, NewController::kFloat | NewController::kBezier),  // Bezier values run past
        Make(36, 0, 0, 0, NewController::kFloat),                          // no keys
        Make(36, 1, 0, 2, 0),                                              // kind 0
        Make(36, 1, 0, 2, 7),                                              // kind above 4
        Make(8, 2, 0, 2, NewController::kVector),                          // vector values run past
    };
    for (NewController controller : cases) {
        controller.Control(&part, &node, -1.0f, 0.5f, 1.0f);
        EXPECT_EQ(part.m_fScale, 0.25f);
        float value = 0.0f;
        EXPECT_FALSE(controller.ValueKind() == NewController::kFloat && controller.m_nKeys > 0 &&
                     controller.GetFloatValue(0.5f, &node, &value));
    }
}

TEST(ControllerSampling, LowerBoundMatchesTheLinearSearch) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(0.0f, 10.0f);
    for (int round = 0; round < 50; ++round) {
        std::vector<float> times(1 + random() % 40);
        for (float& time : times)
            time = std::round(spread(random) * 2.0f) / 2.0f;  // many duplicates
        std::sort(times.begin(), times.end());
        MdlNode node;
        SetData(node, times);
        const NewController controller =
            Make(36, static_cast<uint16_t>(times.size()), 0, 0, NewController::kFloat);
        std::vector<float> asked = {std::numeric_limits<float>::quiet_NaN(), -INFINITY, INFINITY, times.front(),
                                    times.back()};
        for (int i = 0; i < 20; ++i)
            asked.push_back(std::round(spread(random) * 4.0f) / 4.0f - 1.0f);
        for (float time : asked) {
            int linear = 0;
            while (linear < static_cast<int>(times.size()) && time > times[linear])
                ++linear;
            int index = -1;
            float alpha = 0.0f;
            controller.GetKeyIndexAndAlpha(time, &node, &index, &alpha);
            EXPECT_EQ(index, linear) << time;
        }
    }
}

TEST(ControllerControl, BlendsWithWeightAndBase) {
    MdlNode node;
    node.m_vPosition = Vector(100, 200, 300);
    // A position controller with the rest position as base: keys at 0 and 2.
    SetData(node, {0, 2, 0, 0, 0, 2, 4, 6});
    node.m_pControllers.Add(Make(8, 2, 0, 2, NewController::kVector, 16));
    Part part(&node);
    part.m_vPosition = Vector(-1, -1, -1);
    NewController& controller = node.m_pControllers[0];
    controller.Control(&part, &node, -101.0f, 1.0f, 0.0f);  // weight 0 keeps the content
    EXPECT_EQ(part.m_vPosition.x, -1.0f);
    controller.Control(&part, &node, -101.0f, 1.0f, 1.0f);  // weight 1 writes the sample + base
    EXPECT_FLOAT_EQ(part.m_vPosition.x, 101.0f);
    EXPECT_FLOAT_EQ(part.m_vPosition.z, 303.0f);
    controller.Control(&part, &node, 0.0f, 2.0f, 0.5f);  // between two samples
    EXPECT_FLOAT_EQ(part.m_vPosition.y, 202.0f);
    EXPECT_EQ(controller.m_nType, (kControllerTableCommon << 16) | 8u);  // resolved once

    // A scale key on a mesh of a model with class bit 0x10 turns rendering on.
    Model* model = new Model("scaled");
    model->m_nClassBits = Model::kClassScaleRenders;
    MdlNodeTriMesh mesh;
    mesh.m_pOwner = model;
    mesh.m_bRender = 0;
    SetData(mesh, {0, 3});
    mesh.m_pControllers.Add(Make(36, 1, 0, 1, NewController::kFloat));
    PartTriMesh meshPart(&mesh);
    mesh.ControlDispatch(&meshPart, -1.0f, 0.0f, 1.0f);
    EXPECT_EQ(meshPart.m_fScale, 3.0f);
    EXPECT_EQ(mesh.m_bRender, 1);
    MaxTree::foobar(model);

    // Kind rows: a light's colour; the same code on a plain node drives nothing.
    MdlNodeLight light;
    SetData(light, {0, 0.5f, 0.25f, 1});
    light.m_pControllers.Add(Make(76, 1, 0, 1, NewController::kVector));
    PartLight lightPart(&light);
    light.ControlDispatch(&lightPart, -1.0f, 0.0f, 1.0f);
    EXPECT_EQ(lightPart.m_vColor.y, 0.25f);
    MdlNode plain;
    SetData(plain, {0, 0.5f, 0.25f, 1});
    plain.m_pControllers.Add(Make(76, 1, 0, 1, NewController::kVector));
    Part plainPart(&plain);
    plain.ControlDispatch(&plainPart, -1.0f, 0.0f, 1.0f);
    EXPECT_EQ(plainPart.m_vPosition.y, 0.0f);
}

// A new part takes its rest pose at full scale, whatever scale the last
// animation run left behind.
TEST(ControllerControl, NewPartsTakeTheUnscaledRestPose) {
    MdlNode node;
    SetData(node, {0, 2, 1, 2, 3, 5, 6, 7});
    node.m_pControllers.Add(Make(8, 2, 0, 2, NewController::kVector));
    Gob gob("restpose");
    const float saved = position_scale_factor;
    position_scale_factor = 3.0f;
    std::unique_ptr<Part> part(CreateInstanceTreeR(&node, &gob));
    position_scale_factor = saved;
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->m_vPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(part->m_vPosition.z, 3.0f);
}

// Records the events an object gets.
class RecordingGob : public Gob {
public:
    RecordingGob() : Gob("recorder") {}
    void DoEvent(const char* event, void* data) override {
        ASSERT_STREQ(event, "ReportKey");
        const KeyReport* report = static_cast<const KeyReport*>(data);
        deltas.push_back(report->m_fDeltaTime);
        positions.push_back(report->m_pPosition != nullptr);
        flags.push_back(report->m_bVector);
    }
    std::vector<float> deltas;
    std::vector<bool> positions;
    std::vector<int> flags;
};

class ReportKeysTest : public testing::Test {
protected:
    void SetUp() override {
        // A position controller with keys at 0, 1, 2, 3 in a run of length 4.
        SetData(node, {0, 1, 2, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3});
        node.m_pControllers.Add(Make(8, 4, 0, 4, NewController::kVector));
        part.m_pGob = &gob;
        AnimRun::m_AnimLength = 4.0f;
        AnimRun::m_AnimFlags = 0;
        DeltaT = 0.5f;
    }
    void TearDown() override {
        AnimRun::m_AnimLength = 0.0f;
        AnimRun::m_AnimFlags = 0;
        DeltaT = 0.1f;
    }
    MdlNode node;
    Part part{&node};
    RecordingGob gob;
};

TEST_F(ReportKeysTest, ForwardAndWrappedDeltas) {
    struct Case {
        float from, to;
        std::vector<float> deltas;  // the last one is the closing record
    };
    const Case cases[] = {
        {0.5f, 2.5f, {0.5f, 1.0f, 0.5f - 1.5f}},
        {3.5f, 0.5f, {0.5f, 0.0f}},                     // wrapped past the last key
        {2.5f, 1.5f, {0.5f, 1.0f, 1.0f, 0.5f - 2.5f}},  // wrapped: 3, then 0 and 1
        {1.0f, 1.0f, {0.0f, 1.0f, 1.0f, 1.0f, 0.5f - 3.0f}},  // no time passed: a whole lap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        gob.deltas.clear();
        gob.positions.clear();
        gob.flags.clear();
        ReportKeys(node.m_pControllers[0], &part, &node, c.from, c.to);
        ASSERT_EQ(gob.deltas.size(), c.deltas.size());
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_FLOAT_EQ(gob.deltas[i], c.deltas[i]) << i;
        EXPECT_FALSE(gob.positions.back());  // the closing record has no pointers
        EXPECT_EQ(gob.flags.back(), 1);      // a vector controller
        if (c.deltas.size() > 1) {
            EXPECT_TRUE(gob.positions.front());
        }
    }
}

TEST_F(ReportKeysTest, BackwardsReportsNothing) {
    AnimRun::m_AnimFlags = 1;
    ReportKeys(node.m_pControllers[0], &part, &node, 0.5f, 2.5f);
    EXPECT_TRUE(gob.deltas.empty());
}

}  // namespace
