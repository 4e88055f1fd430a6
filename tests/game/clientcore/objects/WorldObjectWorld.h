#pragma once
// Doors, placeables, triggers and items over the client's object services
// started the production way (TwinWorld), with fixture door, placeable,
// trap and cursor tables, base items, powers and skills, a model that
// records what the twins do to it, a recording message object, and a
// player creature facing along +y under a camera.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCMessage.h"
#include "CQVCWorldObjectServices.h"
#include "RecordingModel.h"
#include "TwinWorld.h"

namespace worldobjecttest {

using Bytes = std::vector<uint8_t>;

// Records every frame the client sends.
class RecordingNetLayer : public CNetLayer {
public:
    int SendMessageToPlayer(uint32_t, uint8_t* data, uint32_t length, uint32_t) override {
        sent.emplace_back(data, data + length);
        return 1;
    }
    std::vector<Bytes> sent;
};

// A model with parts, a box and the switches the twins set.
class PartModel : public COzmObject {
public:
    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override;
    int GetPartLocalPosition(const char* part, Vector& position, Quaternion& orientation) override;
    void SetIgnoreHitCheck(bool on) override { m_vIgnoreHitCheck.push_back(on); }
    int Amputate(const char* part) override {
        m_vAmputated.push_back(part);
        return 1;
    }
    void GetBoundingBox(Vector& low, Vector& high) override {
        low = m_vLow;
        high = m_vHigh;
    }
    int PlayAnimation(const char* name, float, int flags, float) override {
        m_vPlays.push_back(std::string(name) + "/" + std::to_string(flags));
        return 1;
    }
    int RegisterCallBack(COzmEventCallback function, const char* event, void* user, float, int) override {
        m_pCallback = function;
        m_sCallbackEvent = event;
        m_pCallbackUser = user;
        return 1;
    }
    void SetLightPriority(int priority) override { m_nLightPriority = priority; }
    void EnableHologram(bool on) override { m_bHologram = on; }
    void EnableRendering(bool on) override { m_bRendering = on; }

    std::map<std::string, Vector> m_mParts;
    std::vector<bool> m_vIgnoreHitCheck;
    std::vector<std::string> m_vAmputated;
    std::vector<std::string> m_vPlays;
    Vector m_vLow;
    Vector m_vHigh;
    COzmEventCallback m_pCallback = nullptr;
    std::string m_sCallbackEvent = "unset";
    void* m_pCallbackUser = nullptr;
    int m_nLightPriority = 0;
    bool m_bHologram = false;
    bool m_bRendering = true;
};

// The recording wrapper over a PartModel (null: no model).
class PartWrapper : public twintest::RecordingWrapper {
public:
    PartWrapper() : m_pPartModel(new PartModel()) {}
    COzmObject* GetModel(unsigned char part) override {
        if (part == 255) {
            return m_pPartModel.get();
        }
        return part == 254 ? m_pHead.get() : nullptr;
    }
    using twintest::RecordingWrapper::SetOrientation;
    int SetOrientation(const Quaternion& orientation) override {
        m_vOrientations.push_back(orientation);
        return 1;
    }
    std::unique_ptr<PartModel> m_pPartModel;
    std::unique_ptr<PartModel> m_pHead;
    std::vector<Quaternion> m_vOrientations;
};

// Statistics whose usable skills and known powers a test sets.
class TestStats : public CQVCCreatureStats {
public:
    int GetCanUseSkill(uint8_t skill) const override { return m_aSkills.count(skill) != 0; }
    std::map<uint8_t, int> m_aSkills;
};

// The fake server objects the hooks are handed: only their addresses count.
struct FakeServerObject {
    int tag = 0;
};

class WorldObjectTest : public ::testing::Test {
protected:
    WorldObjectTest();
    ~WorldObjectTest() override;

    // Enters the twin under the server id with a part wrapper (replacing
    // any wrapper it made).
    PartWrapper* Enter(CQVCObject* twin, uint64_t serverId);
    // A creature with test statistics, entered into the table.
    CQVCCreature* Actor(uint64_t serverId);
    // Links the twin to a fake server object (unlinked again at the end).
    CQVSObject* Link(CQVCObject* twin);
    // The frames sent since the last call.
    std::vector<Bytes> Sent();
    // The frame the message object sends for the call.
    template <class Call>
    Bytes Expected(Call call) {
        m_cNet.sent.clear();
        call(*m_pMessage);
        Bytes frame = m_cNet.sent.empty() ? Bytes() : m_cNet.sent.back();
        m_cNet.sent.clear();
        return frame;
    }
    // The player creature at the point under a camera looking along +y.
    CQVCCreature* Player(const Vector& position);

    twintest::TwinWorld m_world;
    RecordingNetLayer m_cNet;
    CQVCMessage* m_pMessage;
    std::vector<CQVCObject*> m_vLinked;
    FakeServerObject m_aFakes[16];
    int m_nFakes = 0;
    std::string m_sTables[8];
    CQVCWorldObjectServices m_cSavedWorld;
    std::unique_ptr<COzmObject> m_pCamera;
};

}  // namespace worldobjecttest
