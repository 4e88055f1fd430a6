#pragma once
// A client that reads object-update messages: its object services started
// the production way, a message object over a net layer without a peer, a
// module with an area and a game camera, and empty rules. For the fuzz
// targets and benchmarks of the object stream; header only, so the programs
// that use it link the client library.
#include <cstdint>
#include <limits>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelResMan.h"

namespace qeltest {

// Stands in for a twin's model: every animation exists and plays, and its
// length is one of a few, the awkward ones (none, negative, not a number,
// past 16 bits of milliseconds, past 32 bits) included, picked by the id.
class StreamModelWrapper : public CQVCAnimBase {
public:
    int AnimationExists(uint16_t) override { return 1; }
    int SetAnimation(uint16_t, float, int, float) override { return 1; }
    float GetAnimationLength(uint16_t animation) override {
        static const float kLengths[] = {800.0f, 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                                         65600.0f, 1e10f, 33.0f};
        return kLengths[animation % (sizeof kLengths / sizeof kLengths[0])];
    }
};

class ObjectStreamClient {
public:
    ObjectStreamClient() {
        g_pQelBase = &m_cBase;
        g_pQelResMan = new CQelResMan();
        g_pRules = new CQVRules();
        CClientQelAppInternal* app = m_cClient.m_pcInternal;
        app->StartObjectServices();
        app->m_pQVCMessage = &m_cMessage;
        m_cMessage.SetNetLayer(&m_cNet);
        m_cMessage.SetClientApp(&m_cClient);
        CQVCModule* module = new CQVCModule();
        module->m_pArea = new CQVCArea();
        module->m_pCamera = &m_cCamera;
        module->m_bOwnsCamera = 0;
        app->m_pModule = module;
    }
    ~ObjectStreamClient() {
        CClientQelAppInternal* app = m_cClient.m_pcInternal;
        app->StopObjectServices();
        app->m_pQVCMessage = nullptr;
        delete g_pRules;
        g_pRules = nullptr;
        delete g_pQelResMan;
        g_pQelResMan = nullptr;
        g_pQelBase = nullptr;
    }
    ObjectStreamClient(const ObjectStreamClient&) = delete;
    ObjectStreamClient& operator=(const ObjectStreamClient&) = delete;

    // One major-5 frame with the minor and the body; the handler's result.
    int Handle(uint8_t minor, const uint8_t* body, size_t size) { return Handle(5, minor, body, size); }
    // One frame of any major.
    int Handle(uint8_t major, uint8_t minor, const uint8_t* body, size_t size) {
        m_vFrame.assign({'P', major, minor});
        m_vFrame.insert(m_vFrame.end(), body, body + size);
        return m_cMessage.HandleServerToPlayerMessage(0, m_vFrame.data(), static_cast<uint32_t>(m_vFrame.size()));
    }
    // Gives the creatures with these ids that have no model a stand-in, so
    // that their animations have lengths.
    void GiveModels(const std::vector<uint64_t>& ids) {
        for (uint64_t id : ids) {
            CQVCCreature* creature = m_cClient.GetCreatureByGameObjectID(id);
            if (creature != nullptr && creature->m_pAnimBase == nullptr) {
                creature->m_pAnimBase = new StreamModelWrapper();
            }
        }
    }
    // Empties the animation queues of the creatures with these ids, so that
    // a long run does not fill them.
    void Settle(const std::vector<uint64_t>& ids) {
        for (uint64_t id : ids) {
            if (CQVCCreature* creature = m_cClient.GetCreatureByGameObjectID(id)) {
                creature->RemoveAllFireForgetAnimations();
                creature->SetWayPoints(0, nullptr);
            }
        }
    }

    CQelBase m_cBase;
    CNetLayer m_cNet;
    CClientQelApp m_cClient;
    CQVCMessage m_cMessage;
    COzmObject m_cCamera;
    std::vector<uint8_t> m_vFrame;
};

}  // namespace qeltest
