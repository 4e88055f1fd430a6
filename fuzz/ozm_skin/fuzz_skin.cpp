// A skinned model read from keyword text and shown as a scene object (the
// skin set-up and its check run on the hostile weights, bones and faces),
// then every skin and blade part drawn on the CPU path without GL after its
// bones were moved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "Gob.h"
#include "MaxTree.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "OzmSkin.h"
#include "Part.h"

namespace {

std::string gText;

void* Serve(char*, char*, int* size) {
    *size = static_cast<int>(gText.size());
    return gText.data();
}
void Release(void*, int) {}

// Moves every part a little and draws the skins and blades.
void PoseAndDraw(Part* part, float step) {
    part->m_vPosition = part->m_vPosition + Vector(step, 0.0f, step);
    part->m_qOrientation = Quaternion(Vector(0.0f, 0.0f, 1.0f), step);
    if (part->AsPartSkin() != nullptr || dynamic_cast<PartGlowblade*>(part) != nullptr)
        part->Draw(false);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        PoseAndDraw(part->m_pChildren[i], step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_skin").c_str()) == 0;
    if (!entered)
        return 0;
    gText.assign(reinterpret_cast<const char*>(data), size);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    Model* model = new Model("fzskin");
    if (OpenResource* stream = OzmResGet("fzskin", ".txt", nullptr, true)) {
        for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
            model->m_pParseField(model, line);
        OzmResFree(stream, 0);
    }
    if (Gob* gob = NewCOzmObject("fzskin", "fzskinobject", nullptr, nullptr)) {
        if (gob->m_pRootPart != nullptr) {
            PoseAndDraw(gob->m_pRootPart, 0.25f);
            PoseAndDraw(gob->m_pRootPart, -0.5f);
        }
        delete gob;  // releases the model
    } else {
        MaxTree::foobar(model);
    }
    OzmSkinReleasePools();
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    return 0;
}
