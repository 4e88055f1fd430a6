#pragma once
// Client twins over the client's object services as the client application
// starts them, with fixture "Animations" and "Appearance" tables, a
// recording model wrapper, a model with named parts and an area that
// records the visuals played on it.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCObject.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "TwoDAWriter.h"

class C2DA;
class CTwoDimArrays;

namespace twintest {

// A model with named parts at fixed world positions.
class FakeModel : public COzmObject {
public:
    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override;
    int SetCanDownSample(char allow) override {
        m_nCanDownSample = allow;
        return 1;
    }
    std::map<std::string, Vector> m_mParts;
    // The last down-sampling permission; -1 before any.
    int m_nCanDownSample = -1;
};

struct PlayedAnimation {
    uint16_t animation;
    float speed;
    int flags;
    float start;
};

// Every animation exists unless listed as missing; ids map to the rows
// given, others come back unchanged; lengths and times are per id.
class RecordingWrapper : public CQVCAnimBase {
public:
    RecordingWrapper();
    COzmObject* GetModel(unsigned char part) override;
    float GetAnimationLength(uint16_t animation) override;
    float GetAnimationTime(uint16_t animation) override;
    CQelString GetAnimationName(uint16_t animation) override;
    int SetOverlayAnimation(uint16_t animation, int overlay) override;
    int AnimationExists(uint16_t animation) override;
    int SetAnimation(uint16_t animation, float speed, int flags, float start) override;
    int SetPosition(const Vector& position) override;
    int ServerToClientAnimation(uint16_t animation) override;

    std::map<uint16_t, int> m_mRows;
    std::map<uint16_t, float> m_mLengths;
    std::map<uint16_t, float> m_mTimes;
    std::set<uint16_t> m_sMissing;
    std::vector<PlayedAnimation> m_vPlayed;
    std::vector<std::pair<uint16_t, int>> m_vOverlays;
    std::vector<Vector> m_vPositions;
    std::unique_ptr<FakeModel> m_pModel;  // null: no model
};

// A twin of any object type whose update runs a test's function.
class TestTwin : public CQVCObject {
public:
    explicit TestTwin(uint8_t type, uint64_t id = INVALID_OBJECT_ID) : CQVCObject(type, id) {}
    ~TestTwin() override { TestTwin::UnloadModel(); }
    void AIUpdate() override {
        ++m_nUpdates;
        if (m_fnUpdate) {
            m_fnUpdate(this);
        }
    }
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {
        delete m_pAnimBase;
        m_pAnimBase = nullptr;
    }
    void UnloadModel(uint8_t) override { TestTwin::UnloadModel(); }
    RecordingWrapper* Wrapper() { return static_cast<RecordingWrapper*>(m_pAnimBase); }

    int m_nUpdates = 0;
    std::function<void(TestTwin*)> m_fnUpdate;
};

class RecordingArea : public CQVCArea {
public:
    int ApplyFireAndForgetVisualEffect(int visual, const Vector& position) override {
        m_vVisuals.push_back({visual, position});
        return 1;
    }
    std::vector<std::pair<int, Vector>> m_vVisuals;
};

// Rows of the fixture "Animations" table (columns Name, Looping,
// FireForget, Stationary, HideEquippedItems).
enum Row { kLoopingRow = 0, kFireForgetRow = 1, kWalkRow = 2, kHideRow = 3, kPlainRow = 4 };

// The client's object services started the production way, the fixture
// rules installed, the world clock standing at day 10, 1000 ms.
class TwinWorld {
public:
    TwinWorld();
    ~TwinWorld();
    TwinWorld(const TwinWorld&) = delete;
    TwinWorld& operator=(const TwinWorld&) = delete;

    // Moves the client world clock to (day, ms).
    void SetTime(unsigned day, unsigned ms);
    // Enters the twin into the client table under the server id (bit 31 is
    // set by the table) and hands it a recording wrapper.
    RecordingWrapper* Enter(CQVCObject* twin, uint64_t serverId);
    // Puts the fixture in place of the rules' table (the old one is freed).
    void SetTable(C2DA* CTwoDimArrays::*member, const qeltest::TwoDATable& table);

    // The resource manager the rule tables register with; the globals name
    // it while the world is made and unmade.
    CQelBase m_cBase;
    CQelResMan* m_pResMan;
    CClientQelAppInternal m_cApp;
    CQVRules* m_pRules;
    std::string m_sAnimations;
    std::string m_sAppearance;
    std::deque<std::string> m_lTables;
};

}  // namespace twintest
