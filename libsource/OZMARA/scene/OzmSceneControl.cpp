#include "OzmSceneControl.h"

#include <cstring>
#include <map>
#include <memory>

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
int g_bInterleaved = 1;
constexpr int kGrassSurfaces = 32;
std::unique_ptr<COzmGrassInfo> g_pGrass[kGrassSurfaces];

// The next blank-separated word at *at, which moves past it.
std::string NextWord(const char*& at) {
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    const char* start = at;
    while (*at != '\0' && *at != ' ' && *at != '\t') {
        ++at;
    }
    return std::string(start, at);
}

}  // namespace

void OzmControlPart(const char* command) {
    if (command == nullptr) {
        return;
    }
    const char* at = command;
    std::string key = NextWord(at);
    for (int i = 0; i < 2; ++i) {
        key += ' ';
        key += NextWord(at);
    }
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    ControlParts()[key] = at;
    ++g_nControlPartCount;
}

std::string OzmGetControlPart(const char* key) {
    auto found = ControlParts().find(key != nullptr ? key : "");
    return found != ControlParts().end() ? found->second : std::string();
}

unsigned OzmControlPartCount() {
    return g_nControlPartCount;
}

void OzmSetGlobalWind(const Vector& wind) {
    g_vGlobalWind = wind;
}

void OzmSetGlobalWindVariation(float strength, float rate) {
    g_fWindStrength = strength;
    g_fWindRate = rate;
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

void OzmGrassAddInfo(int surface, const COzmGrassInfo& info) {
    if (surface >= 0 && surface < kGrassSurfaces) {
        g_pGrass[surface] = std::make_unique<COzmGrassInfo>(info);
    }
}

void OzmGrassClearInfo() {
    for (auto& grass : g_pGrass) {
        grass.reset();
    }
}

const COzmGrassInfo* OzmGrassGetInfo(int surface) {
    return surface >= 0 && surface < kGrassSurfaces ? g_pGrass[surface].get() : nullptr;
}
