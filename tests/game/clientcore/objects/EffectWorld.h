#pragma once
// The world the effects in it need: the client's object services as the
// client starts them, a module whose area has a scene with a flat ground
// (or none), recording models made by the renderer's factory, fixture
// "visualeffects", "VFX_Persistent" and "GrenadeSND" tables, and a clock
// the test moves by hand. Frames run the updater's pass over its objects
// without the module's own update.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "RecordingModel.h"
#include "TwinWorld.h"

class CQVCModule;

namespace effecttest {

// Ground under every point at the height the test gives, with its normal
// and surface bit; no ground where the test says so.
class GroundScene : public COzmScene {
public:
    GroundScene() : COzmScene("effects") {}
    int HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) override;

    bool m_bGround = true;
    float m_fHeight = 0.0f;
    // When set, the ground height at a point; NaN for no ground there.
    std::function<float(const Vector&)> m_fnHeight;
    Vector m_vNormal = Vector(0.0f, 0.0f, 1.0f);
    int m_nSurface = 4;
    int m_nChecks = 0;
};

// A recording model that keeps its place and orientation and names its
// parts; the world lists every live one.
class EffectModel : public qeltest::RecordingModel {
public:
    EffectModel(const std::string& model, const std::string& object);
    ~EffectModel() override;
    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override;
    COzmPart* GetPart(const char* name) override;
    void ReattachReference(COzmObject* reference, const char* part) override {
        m_pReference = reference;
        m_sReferencePart = part != nullptr ? part : "";
    }
    int SetPartPosition(const char* part, const Vector& position, const Quaternion& orientation) override {
        m_sSetPart = part;
        m_qPart = orientation;
        m_vPart = position;
        return 1;
    }
    void AnimateExternal(float seconds) override { m_fAnimated += seconds; }

    std::map<std::string, Vector> m_mParts;  // world positions
    COzmObject* m_pReference = nullptr;
    std::string m_sReferencePart;
    std::string m_sSetPart;
    Quaternion m_qPart;
    Vector m_vPart;
    float m_fAnimated = 0.0f;
};

class EffectWorld {
public:
    EffectWorld();
    ~EffectWorld();
    EffectWorld(const EffectWorld&) = delete;
    EffectWorld& operator=(const EffectWorld&) = delete;

    // Rows by label, columns as given ("****" for a missing cell).
    void SetTable(C2DA* CTwoDimArrays::*member, const std::vector<std::string>& columns,
                  const std::vector<std::pair<std::string, std::vector<std::string>>>& rows);
    // Moves the clock on and gives every registered object its update.
    void Frame(uint32_t ms);
    void Frames(uint32_t ms, int count);
    // Moves the clock only.
    void Advance(uint32_t ms);
    bool InTable(CQVCObject* object) const;
    // Objects the updater calls.
    int Registered() const;
    bool InTable(uint64_t id) const;
    // Live models of that model name, oldest first.
    std::vector<EffectModel*> Models(const std::string& name) const;
    EffectModel* LastModel(const std::string& name) const;
    void SetHighQuality(bool on);

    twintest::TwinWorld m_world;
    GroundScene* m_pScene = nullptr;  // owned by the area
    CQVCModule* m_pModule = nullptr;  // owned by the client
    uint32_t m_nNow = 1000;
    // Animation lengths (seconds) and parts of the models made by name.
    std::map<std::string, std::map<std::string, float>> m_mLengths;
    std::map<std::string, std::map<std::string, Vector>> m_mParts;
    std::set<std::string> m_sMissing;

private:
    AnimModelFactory m_pfnOldModels;
};

// Every live model, in the order made.
std::vector<EffectModel*>& LiveModels();

}  // namespace effecttest
