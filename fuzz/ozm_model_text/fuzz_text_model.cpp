// A model and an animation read from keyword text (every resource asked
// for, a light-map remapping text too, is served the same bytes), then
// shown as a scene object and controlled by a few part-control lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../common/FuzzScratch.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "OzmSceneControl.h"

namespace {

std::string gText;

void* Serve(char*, char*, int* size) {
    *size = static_cast<int>(gText.size());
    return gText.data();
}
void Release(void*, int) {}

void Feed(MaxTree* tree) {
    OpenResource* stream = OzmResGet("fz", ".txt", nullptr, true);
    if (stream == nullptr)
        return;
    for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
        tree->m_pParseField(tree, line);
    OzmResFree(stream, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_text_model").c_str()) == 0;
    if (!entered)
        return 0;
    gText.assign(reinterpret_cast<const char*>(data), size);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    Model* model = new Model("fz");
    Feed(model);
    Animation* animation = new Animation("fzanim");
    animation->m_pModel = model;
    Feed(animation);
    animation->SynchronizeTree(model);
    MaxTree::foobar(animation);
    if (Gob* gob = NewCOzmObject("fz", "fzobject", nullptr, nullptr)) {
        for (const char* line :
             {"fzobject a color 1 0 0", "fzobject b scale 2", "fzobject c position 1 2 3 4"})
            OzmControlPart(line);
        delete gob;  // releases the model
    } else {
        MaxTree::foobar(model);
    }
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    return 0;
}
