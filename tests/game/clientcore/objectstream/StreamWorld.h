#pragma once
// The messaging world with what the object-update stream needs around it:
// fixture "Animations" rows for the creature animations, a module with an
// area and a game camera, the usual load-step weights, a recording load bar
// and creatures that arrive through the add record with a recording model
// wrapper.
#include <map>
#include <memory>
#include <vector>

#include "../messaging/MessagingWorld.h"
#include "CQVCAnimBase.h"
#include "CQVCAreaServices.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVRules.h"
#include "ObjectStreamWriter.h"
#include "RecordingModel.h"

namespace streamtest {

using messagingtest::Bytes;

// A model that records the glow and alignment calls.
class GlowModel : public qeltest::RecordingModel {
public:
    struct Glow {
        float r, g, b, intensity;
    };
    void SetPsiGlowColor(float r, float g, float b, float intensity) override {
        m_vGlows.push_back({r, g, b, intensity});
    }
    void EnablePsiGlow(bool on) override { m_vGlowOn.push_back(on); }
    std::vector<Glow> m_vGlows;
    std::vector<bool> m_vGlowOn;
};

// Maps the server's animation ids to the fixture rows and records what is
// played; part 255 is a GlowModel.
class StreamWrapper : public CQVCAnimBase {
public:
    StreamWrapper() = default;
    COzmObject* GetModel(unsigned char part) override { return part == 255 ? &m_cModel : nullptr; }
    int ServerToClientAnimation(uint16_t animation) override;
    int AnimationExists(uint16_t) override { return 1; }
    int SetAnimation(uint16_t animation, float, int, float) override {
        m_vPlayed.push_back(animation);
        return 1;
    }
    GlowModel m_cModel;
    std::vector<uint16_t> m_vPlayed;
};

class StreamTest : public messagingtest::MessagingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands one minor-1 body over; the handler's result.
    int Stream(const qeltest::ObjectStreamWriter& body) { return Handle(Frame(5, 1, body.m_bytes)); }
    // A creature added through the stream at the position, standing in
    // the pause animation, with statistics and a recording wrapper; its
    // first update has placed it.
    CQVCCreature* AddCreature(uint64_t id, float x, float y);
    CQVCArea* Area();

    CQVRules* m_pRules = nullptr;
    std::vector<std::pair<int, int>> m_vLoadBar;  // value, flag
    int m_nScreenUpdates = 0;
    std::vector<std::unique_ptr<CQVCCreatureStats>> m_lstStats;
    qeltest::RecordingModel m_cCamera;

private:
    CQVCAreaServices m_cSavedAreaServices;
};

}  // namespace streamtest
