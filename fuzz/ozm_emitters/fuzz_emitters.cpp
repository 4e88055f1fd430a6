// A keyword-text model with emitters shown as a scene object: each emitter
// of the object steps its particles through two seconds of frames and draws
// them into a recording GL table, so the parameters a model gives (birth
// rates, lives, sizes, sprite cells, render modes) reach the spawn, motion
// and draw code.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzRecordedModel.h"
#include "GLDataRecorder.h"
#include "Gob.h"
#include "MaxTree.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "Part.h"
#include "PartEmitter.h"

namespace {

constexpr int kSteps = 40;
constexpr float kStep = 0.05f;

// Steps and draws every emitter below the part.
void RunEmitters(Part* part, int depth) {
    if (part == nullptr || depth > 64)
        return;
    if (PartEmitter* emitter = part->AsPartEmitter()) {
        for (int step = 0; step < kSteps; ++step)
            emitter->AnimateParticles(kStep);
        PartEmitter::StartEmitterLayer();
        emitter->RenderFunc();
        PartEmitter::StopEmitterLayer();
        if (emitter->m_pParticles.count > PartEmitter::kMaxLiveParticles)
            __builtin_trap();
    }
    List<Part*>& children = part->GetChildren();
    for (int i = 0; i < children.count; ++i)
        RunEmitters(children[i], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_emitters").c_str()) == 0;
    if (!entered || size > (1u << 16))
        return 0;
    const qelfuzz::RecordedModelText served(data, size);
    Model* model = new Model("fe");
    qelfuzz::FeedModelText(model, "fe");
    if (Gob* gob = NewCOzmObject("fe", "feobject", nullptr, nullptr)) {
        RunEmitters(gob->m_pRootPart, 0);
        delete gob;  // releases the model
    } else {
        MaxTree::foobar(model);
    }
    return 0;
}
