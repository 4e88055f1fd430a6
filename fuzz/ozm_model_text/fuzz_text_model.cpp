// A model and an animation read from keyword text (every resource asked
// for, a light-map remapping text too, is served the same bytes), then
// shown as a scene object and controlled by a few part-control lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzTextModel.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "OzmSceneControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_text_model").c_str()) == 0;
    if (!entered)
        return 0;
    qelfuzz::ServeModelText(data, size);
    Model* model = new Model("fz");
    qelfuzz::FeedModelText(model, "fz");
    Animation* animation = new Animation("fzanim");
    animation->m_pModel = model;
    qelfuzz::FeedModelText(animation, "fz");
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
    qelfuzz::StopServingModelText();
    return 0;
}
