#include "TextureControllers.h"

#include <cstring>

namespace {

template <typename T>
TextureController* Make(COzmTextureBasic* texture) {
    return new T(texture);
}

struct ControllerKind {
    const char* word;
    TextureController* (*make)(COzmTextureBasic*);
};

const ControllerKind kKinds[] = {
    {"water", Make<WaterTextureController>},         {"life", Make<LifeTextureController>},
    {"perlin", Make<PerlinTextureController>},       {"pelloc", Make<PellocTextureController>},
    {"wave", Make<WaveTextureController>},           {"cycle", Make<CycleTIDTextureController>},
    {"random", Make<RandomTextureController>},       {"ringtexdistort", Make<RingDistortTextureController>},
};

const char* const kDirtKinds[] = {"dirty", "dirty2", "dirty3"};

}  // namespace

TextureController* NewTextureController(const char* word, COzmTextureBasic* texture, bool* threeD) {
    for (int kind = 0; kind < 3; ++kind) {
        if (std::strcmp(word, kDirtKinds[kind]) == 0) {
            *threeD = true;
            return new DirtyTextureController(texture, kind);
        }
    }
    for (const ControllerKind& k : kKinds)
        if (std::strcmp(word, k.word) == 0)
            return k.make(texture);
    return nullptr;
}
