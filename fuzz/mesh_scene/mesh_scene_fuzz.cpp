// Mesh data from a keyword-text model shown as a scene object: the object
// is drawn (the GL entry points that hand over data are recorders that read
// every byte GL would read; the others are absent, as without a context),
// each mesh is lit by the model's lights the way static lighting lights tile
// meshes, and the meshes marked to cast shadows or beams project their
// volumes from a light above and a light beside the object.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzResource.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzRecordedModel.h"
#include "GLDataRecorder.h"
#include "Gob.h"
#include "List.h"
#include "MaxTree.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "OzmResource.h"
#include "Part.h"
#include "Plane.h"
#include "StaticLighting.h"

namespace {

// Reads every index a draw names, so a run past the index data shows.
void ReadingDrawElements(unsigned, int count, unsigned type, const void* indices) {
    const size_t size = type == 0x1405 ? 4 : type == 0x1401 ? 1 : 2;  // GL_UNSIGNED_INT, _BYTE, _SHORT
    qelfuzz::ReadEvery(indices, count > 0 ? static_cast<size_t>(count) * size : 0);
}

void Collect(Part* part, int depth, List<PartLight*>& lights, List<PartTriMesh*>& meshes) {
    if (part == nullptr || depth > 64)
        return;
    if (PartLight* light = part->AsPartLight())
        lights.Add(light);
    if (PartTriMesh* mesh = part->AsPartTriMesh())
        meshes.Add(mesh);
    List<Part*>& children = part->GetChildren();
    for (int i = 0; i < children.count; ++i)
        Collect(children[i], depth + 1, lights, meshes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool entered = chdir(qelfuzz::ScratchFolder("fuzz_mesh_scene").c_str()) == 0;
    if (!entered || size > (1u << 16))
        return 0;
    const qelfuzz::RecordedModelText served(data, size);
    g_OzmGlData.DrawElements = ReadingDrawElements;
    Model* model = new Model("fm");
    qelfuzz::FeedModelText(model, "fm");
    if (Gob* gob = NewCOzmObject("fm", "fmobject", nullptr, nullptr)) {
        gob->Render(false);
        List<PartLight*> lights;
        List<PartTriMesh*> meshes;
        Collect(gob->m_pRootPart, 0, lights, meshes);
        for (int i = 0; i < meshes.count; ++i) {
            LightPartTriMesh(meshes[i], lights, nullptr);
            LightPartTriMesh(meshes[i], List<PartLight*>(), nullptr);
        }
        gob->Render(false);
        const Plane ground(Vector(0, 0, 1), 10.0f);
        gob->PartVolumeProject(gob->m_pRootPart, Vector(0, 0, 10), 50.0f, ground);
        gob->PartVolumeProject(gob->m_pRootPart, Vector(10, 0, 0.5f), 5.0f, ground);
        delete gob;  // releases the model
    } else {
        MaxTree::foobar(model);
    }
    return 0;
}
