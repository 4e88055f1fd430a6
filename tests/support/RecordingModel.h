/*
 * Overrides the renderer calls so that they log their arguments in public members, which a test
 * reads afterwards. Lists keep the calls in order, while attachment, fog and wind keep only the
 * latest state. Answers about animations come from two maps the test fills itself; playing an
 * animation does not change them. AttachToScene is the one override that also runs the base class
 * code.
 */
#pragma once
// A renderer object that records what the client does to it: animations
// played, colours, textures, environment maps, shadows, gluing and scene
// membership. Named animations listed in m_mLengths exist on the model.
// Header only: the programs that use it link the renderer library.
#include <map>
#include <string>
#include <vector>

#include "COzmObject.h"

namespace qeltest {

class RecordingModel : public COzmObject {
public:
    struct Play {
        std::string name;
        float speed;
        int flags;
        float start;
    };
    struct Colour {
        Vector colour;
        float alpha;  // -1 for an illumination
    };

    RecordingModel(std::string model = "", std::string object = "")
        : m_sModel(std::move(model)), m_sObject(std::move(object)) {}
    // Counts through a pointer to the test's own int, since the members are gone once the object
    // is deleted. That int must outlive this object.
    ~RecordingModel() override {
        if (m_pDeleted != nullptr) {
            ++*m_pDeleted;
        }
    }

    // Reports success for every name, listed in m_mLengths or not. The name must not be null, as
    // it becomes a std::string.
    int PlayAnimation(const char* name, float speed, int flags, float start) override {
        m_vPlays.push_back({name, speed, flags, start});
        return 1;
    }
    // Length and time are looked up separately, each -1 when missing. A name with length 2.5 but
    // no entry in m_mTimes gives 2.5, -1 and null, so it exists but is not playing. The returned
    // pointer only signals playing and is no animation object.
    void* GetAnimation(const char* name, float& time, float& length) override {
        auto found = m_mLengths.find(name);
        length = found != m_mLengths.end() ? found->second : -1.0f;
        auto playing = m_mTimes.find(name);
        time = playing != m_mTimes.end() ? playing->second : -1.0f;
        return playing != m_mTimes.end() ? this : nullptr;
    }
    // Shares one list with SetColorShifting, so the order between the two kinds of call is kept.
    void SetIllumination(const Vector& colour, int) override { m_vColours.push_back({colour, -1.0f}); }
    void SetColorShifting(const Vector& colour, float alpha, int) override { m_vColours.push_back({colour, alpha}); }
    int ReplaceTexture(const char* oldName, const char* newName) override {
        m_vTextures.push_back(std::string(oldName) + ">" + newName);
        return 1;
    }
    // The start is an index into colours, which must hold start + count entries. Replacing a by b
    // with start 4, count 3 and 7, 8, 9 at indices 4 to 6 logs "a>b#4:7,8,9"; a count of 0 ends at
    // the colon.
    int ReplaceTexture(const char* oldName, const char* newName, unsigned count, const unsigned short* colours,
                       unsigned start) override {
        std::string entry = std::string(oldName) + ">" + newName + "#" + std::to_string(start) + ":";
        for (unsigned i = 0; i < count; ++i) {
            entry += std::to_string(colours[start + i]) + (i + 1 < count ? "," : "");
        }
        m_vTextures.push_back(entry);
        return 1;
    }
    int RestoreTexture() override {
        // Goes in the same list as the replacements, so a test can see what a restore came after.
        m_vTextures.push_back("restore");
        return 1;
    }
    int SetEnvironmentMap(const char* name) override {
        m_vEnvMaps.push_back(name);
        return 1;
    }
    void TurnOnShadows() override { m_vShadows.push_back("on"); }
    void TurnOffShadows() override { m_vShadows.push_back("off"); }
    // Only notes the request: the parent is not told, no behavior is made, and a later call
    // overwrites the earlier one.
    COzmBehavior* AttachToObject(COzmObject* parent, const char* part, int mode) override {
        m_pParent = parent;
        m_sParentPart = part != nullptr ? part : "";
        m_nAttachMode = mode;
        return nullptr;
    }
    void AttachToScene(COzmScene* scene) override {
        COzmObject::AttachToScene(scene);
        // Counts every call, whatever scene is passed, even the same one again.
        ++m_nSceneChanges;
    }
    void DisableFog() override { m_bFogOff = true; }
    void SetWind(bool on, float strength, float, float) override {
        m_bWind = on;
        m_fWind = strength;
    }

    std::string m_sModel;
    std::string m_sObject;
    std::vector<Play> m_vPlays;
    std::vector<Colour> m_vColours;
    std::vector<std::string> m_vTextures;
    std::vector<std::string> m_vEnvMaps;
    std::vector<std::string> m_vShadows;
    std::map<std::string, float> m_mLengths;  // seconds
    std::map<std::string, float> m_mTimes;    // seconds, while playing
    COzmObject* m_pParent = nullptr;
    std::string m_sParentPart;
    // Stays -1 until the first AttachToObject, which tells never attached from mode 0.
    int m_nAttachMode = -1;
    int m_nSceneChanges = 0;
    bool m_bFogOff = false;
    bool m_bWind = false;
    float m_fWind = 0.0f;
    // Not owned; null means deletion is not counted.
    int* m_pDeleted = nullptr;
};

}  // namespace qeltest
