#include "OzmSceneControl.h"

#include <cstring>
#include <map>
#include <memory>

#include "Gob.h"
#include "MdlNode.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "Part.h"
#include "Scalar.h"
#include "Scene.h"
#include "WindManager.h"

float projectionalpha = 0.05f;
float shadowalpha = 0.5f;
float g_fOldShadowAlpha = 0.5f;
COzmObject* g_pWeatherCamera = nullptr;

namespace {

std::map<std::string, std::string>& ControlParts() {
    static std::map<std::string, std::string> parts;
    return parts;
}
unsigned g_nControlPartCount = 0;
Vector g_vGlobalWind;
float g_fWindStrength = 0.0f;
float g_fWindRate = 0.0f;
int g_bInterleaved = 0;

// The scene the global wind settings go to.
COzmScene* WindScene() {
    COzmScene* scene = FindScene("mainscene");
    return scene != nullptr ? scene : FindScene("scene");
}

// Longest object or part name a control line may give.
constexpr size_t kControlNameChars = 63;

// The next blank-separated word at *at, which moves past it; a word longer
// than limit characters sets tooLong and comes back cut.
std::string NextWord(const char*& at, size_t limit, bool& tooLong) {
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    const char* start = at;
    while (*at != '\0' && *at != ' ' && *at != '\t') {
        ++at;
    }
    const size_t length = static_cast<size_t>(at - start);
    tooLong = tooLong || length > limit;
    return std::string(start, length > limit ? limit : length);
}

// Parses the field line into a scratch node of the part's kind and applies
// the node's controllers to the part at once.
bool ApplyFieldLine(const std::string& object, const std::string& partName, const char* field) {
    Gob* gob = FindGob(object.c_str());
    Part* part = gob != nullptr ? static_cast<Part*>(gob->GetPart(partName.c_str())) : nullptr;
    if (part == nullptr || part->m_pNode == nullptr)
        return false;
    MdlNode* scratch = part->m_pNode->ConJoinDispatch();
    if (scratch == nullptr)
        return false;
    std::string line = field;
    // A list keyword reads its entries from the current stream: an empty
    // one stands in front of whatever stream is open, so that a control
    // line never takes lines that belong to another reader.
    OpenResource empty{};
    empty.m_nLine = -1;
    empty.m_nLineBufferSize = OpenResource::kMemoryLineBytes;
    Resources().Add(&empty);
    scratch->ParseFieldDispatch(line.data());
    OzmResRemove(&empty);
    delete[] empty.m_pLineBuffer;
    scratch->ControlDispatch(part, 0.0f, 0.0f, 1.0f);
    delete scratch;
    return true;
}

}  // namespace

bool OzmControlPart(const char* command) {
    if (command == nullptr) {
        return false;
    }
    const char* at = command;
    bool tooLong = false;
    const std::string object = NextWord(at, kControlNameChars, tooLong);
    const std::string part = NextWord(at, kControlNameChars, tooLong);
    if (object.empty() || part.empty() || tooLong) {
        return false;
    }
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    const char* field = at;
    bool keywordTooLong = false;
    const std::string key = object + ' ' + part + ' ' + NextWord(at, kControlNameChars, keywordTooLong);
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    ControlParts()[key] = at;
    ++g_nControlPartCount;
    return ApplyFieldLine(object, part, field);
}

std::string OzmGetControlPart(const char* key) {
    auto found = ControlParts().find(key != nullptr ? key : "");
    return found != ControlParts().end() ? found->second : std::string();
}

unsigned OzmControlPartCount() {
    return g_nControlPartCount;
}

bool OzmSetGlobalWind(const Vector& wind) {
    COzmScene* scene = WindScene();
    if (scene == nullptr)
        return false;
    g_vGlobalWind = wind;
    if (Scene* full = dynamic_cast<Scene*>(scene); full != nullptr && full->m_pWindManager != nullptr)
        full->m_pWindManager->SetGlobalWind(wind);
    return true;
}

bool OzmSetGlobalWindVariation(float degrees1, float degrees2) {
    COzmScene* scene = WindScene();
    if (scene == nullptr)
        return false;
    g_fWindStrength = degrees1;
    g_fWindRate = degrees2;
    if (Scene* full = dynamic_cast<Scene*>(scene); full != nullptr && full->m_pWindManager != nullptr)
        full->m_pWindManager->SetMaximumDeviation(degrees1 * kDegToRad, degrees2 * kDegToRad);
    return true;
}

Vector OzmGetGlobalWind() {
    return g_vGlobalWind;
}

void OzmGetGlobalWindVariation(float& strength, float& rate) {
    strength = g_fWindStrength;
    rate = g_fWindRate;
}

void OzmEnableInterleavedAnimations() {
    g_bInterleaved = 1;
}

void OzmDisableInterleavedAnimations() {
    g_bInterleaved = 0;
}

int OzmInterleavedAnimationsEnabled() {
    return g_bInterleaved;
}

