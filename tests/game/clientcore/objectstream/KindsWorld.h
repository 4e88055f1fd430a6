#pragma once
// The object-update stream world with what the other object kinds need:
// fixture rows of the door, placeable, trap, cursor, ammunition and shield
// tables, three base items, one power, models that record illumination and
// know their parts, server twins the test hands out by client id, and a
// message object that records the feedback it raises and stands in a plain
// creature for the dummy a power aims at.
#include <map>
#include <string>
#include <vector>

#include "CQVCAnimBase.h"
#include "CQVCObjectServices.h"
#include "StreamWorld.h"

class CQVSObject;

namespace streamtest {

// A model that records its illuminations and answers for the parts it is
// given.
class LitModel : public qeltest::RecordingModel {
public:
    using RecordingModel::RecordingModel;
    void EnableIllumination(bool on, float r, float g, float b) override {
        m_vLight.push_back({on ? r : -1.0f, g, b});
    }
    COzmPart* GetPart(const char* name) override {
        return m_mParts.count(name) != 0 ? reinterpret_cast<COzmPart*>(this) : nullptr;
    }
    int GetPartPosition(const char* name, Vector& position, Quaternion&) override {
        auto found = m_mParts.find(name != nullptr ? name : "");
        if (found == m_mParts.end()) {
            return 0;
        }
        position = found->second;
        return 1;
    }
    std::vector<Vector> m_vLight;
    std::map<std::string, Vector> m_mParts;
};

class KindsMessage : public CQVCMessage {
public:
    void RaiseCreatureFeedback(CQVCCreature* creature, uint16_t type) override {
        m_vFeedback.push_back(type);
        CQVCMessage::RaiseCreatureFeedback(creature, type);
    }
    CQVCCreature* CreateDummyCreature() override { return new CQVCCreature(); }
    std::vector<uint16_t> m_vFeedback;
};

class KindsTest : public StreamTest {
public:
    // Every model the factory made during the test (owned by their twins).
    static std::vector<LitModel*> s_vModels;

protected:
    // Fixture rows: "DoorTypes" 1 model "door_a" (visible), 2 model
    // "door_b" with VisibleModel 0; "GenericDoors" 4 "gen_door";
    // "Placeables" 3 "crate" / low gore "crate_lo"; "Traps" 2 model
    // "trap_mine" with an explosion sound, 3 without model; "cursors" 10
    // cursor 7; "AmmunitionTypes" 1 "bolt1" / "boltsnd1" / "flash";
    // "PsiShields" 0 appearances 5, 7, 9, 11 with radii 1.0 to 4.0.
    // Base items: 0 a weapon, 1 body armour (model type 1), 2 a weapon with
    // an environment map. Power 4 flies the model "zap" with type 1.
    void SetUp() override;
    void TearDown() override;

    // Handles a frame with the kinds' message object.
    int Kinds(const Bytes& frame);
    int KindsStream(const qeltest::ObjectStreamWriter& body) { return Kinds(Frame(5, 1, body.m_bytes)); }
    // The last model the factory made for the name; null when none.
    static LitModel* ModelNamed(const std::string& name);
    // The server twin handed to the client object of the id.
    void ServerTwin(uint64_t clientId, CQVSObject* object) { s_mServer[clientId] = object; }
    // 1 when the id is on the client's hit-check ignore list.
    int Ignored(uint64_t id);
    // The body ends with a work-remaining record: 1 when it was applied, so
    // the records before it read exactly their bytes.
    static void EndMark(qeltest::ObjectStreamWriter& body) { body.WorkRemaining(1, 2); }
    int EndMarkApplied() {
        const int applied = !m_vLoadBar.empty();
        m_vLoadBar.clear();
        return applied;
    }

    KindsMessage m_cKinds;
    static std::map<uint64_t, CQVSObject*> s_mServer;

private:
    CQVCObjectServices m_cSavedObjectServices;
    AnimModelFactory m_pfnSavedFactory = nullptr;
};

}  // namespace streamtest
