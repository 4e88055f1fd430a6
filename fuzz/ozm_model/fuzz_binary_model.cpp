// A binary model and its vertex data read by name (every other name, a
// supermodel's too, is served the same bytes), then shown as a scene object
// animated at a few times, hit-checked by segments in both mesh modes and
// bounded. Input: two bytes giving where the vertex data
// starts, the model file, the vertex data.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../common/FuzzScratch.h"
#include "CHitInfo.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "Part.h"

namespace {

std::string gModel;
std::string gVertex;

void* Serve(char*, char* extension, int* size) {
    std::string& bytes = std::string(extension) == ".mdx" ? gVertex : gModel;
    *size = static_cast<int>(bytes.size());
    return bytes.data();
}
void Release(void*, int) {}

void Animate(Part* part, float time) {
    if (part == nullptr)
        return;
    if (part->m_pNode != nullptr)
        part->m_pNode->ControlDispatch(part, -1.0f, time, 0.5f);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        Animate(part->m_pChildren[i], time);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The user's folders too: the warnings log goes there, not to the user's own.
    static const bool entered = chdir(qelfuzz::ScratchUserFolders("fuzz_binary_model").c_str()) == 0;
    if (!entered || size < 2)
        return 0;
    const size_t split = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
    gModel.assign(reinterpret_cast<const char*>(data + 2), split);
    gVertex.assign(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split);
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    if (Gob* gob = NewCOzmObject("fz", "", nullptr, nullptr)) {
        for (float time : {0.0f, 0.5f, 1.0e9f, -200.0f})
            Animate(gob->m_pRootPart, time);
        for (int boxMode : {0, 1}) {
            CHitInfo info(0, -1, boxMode);
            Vector hit;
            gob->HitCheck(Vector(0.0f, 0.0f, 50.0f), Vector(0.1f, 0.2f, -50.0f), &hit, &info);
            gob->HitCheck(Vector(-50.0f, 1.0f, 0.5f), Vector(50.0f, -1.0f, 0.5f), &hit, &info);
        }
        Vector low, high;
        gob->GetMinimumBoundingBox(low, high);
        delete gob;
    }
    // Models left registered (a supermodel, or a count the file set) go
    // too, each after every model that names it as supermodel.
    for (;;) {
        List<Model*>& models = Models();
        Model* free = nullptr;
        for (int i = 0; i < models.count && free == nullptr; ++i) {
            bool named = false;
            for (int j = 0; j < models.count; ++j)
                named = named || models[j]->m_pSupermodel == models[i];
            if (!named)
                free = models[i];
        }
        if (free == nullptr)
            break;
        if (free->m_nKind == 0)
            RemoveModel(free);
        else
            MaxTree::foobar(free);
    }
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    return 0;
}
