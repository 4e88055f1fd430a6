// Writes a small seed corpus of binary models (two bytes giving the model
// file's length, the model file, the vertex data) into the folder given as
// the only argument.
#include <string>
#include <vector>

#include "ModelWriter.h"
#include "SeedCorpus.h"

namespace {

using qeltest::ModelWriter;

// The length goes low byte first, so 0x0234 is stored as 0x34, 0x02. Two bytes hold at most
// 65,535, so the model file must stay within that for the split to fall where the vertex data
// begins.
std::string Seed(const ModelWriter& writer) {
    const std::string model = writer.ModelFile();
    std::string seed;
    seed += static_cast<char>(model.size() & 0xFF);
    seed += static_cast<char>((model.size() >> 8) & 0xFF);
    return seed + model + writer.VertexFile();
}

ModelWriter Meshes() {
    ModelWriter w("fz");
    w.AddName("root");
    const uint32_t root = w.AddNode(ModelWriter::kBase, 0, 0, 0);
    // The first controller has two keys: times from index 0, then three values each from index 2,
    // so 1 2 3 and 4 5 6. The second has one key with four values from index 8.
    w.SetControllers(root, {{8, 16, 2, 0, 2, 3}, {20, -1, 1, 0, 8, 4}},
                     {0.0f, 1.0f, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1});
    const uint32_t mesh = w.AddNode(ModelWriter::kMesh, 0, root, 0);
    w.SetMeshVertices(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0}, 12);
    w.SetFaces(mesh, {{0, 1, 2}});
    w.SetStrips(mesh, {{0, 1, 2}});
    const uint32_t light = w.AddNode(ModelWriter::kLight, 0, root, 0);
    w.WordArray(light + 132, {w.String("flare")});
    w.SetControllers(light, {{76, -1, 1, 0, 1, 3}}, {0.0f, 1, 1, 1});
    const uint32_t boxes = w.AddNode(ModelWriter::kBoxTree, 0, root, 0);
    w.SetMeshVertices(boxes, {0, 0, 0, 1, 0, 0, 1, 1, 0}, 12);
    w.SetFaces(boxes, {{0, 1, 2}});
    // The inner box is added first, and its offset becomes a child of the outer one.
    w.U32(boxes + 420, w.AddBox(0, 1, w.AddBox(0, 1, 0, 0, 0), 0, -1));
    w.SetChildren(root, {mesh, light, boxes});
    w.SetRoot(0, root);
    const uint32_t animation = w.AddAnimation("walk", 1.0f, 0.25f, {{0.5f, "hit"}});
    const uint32_t animRoot = w.AddNode(ModelWriter::kBase, animation, 0, 0);
    w.SetRoot(animation, animRoot);
    return w;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    ModelWriter bare("fz");
    // The fuzz target answers any model name with the same bytes, so loading "other" reads this
    // file again.
    ModelWriter super("fz", "other");
    const std::vector<std::string> seeds = {Seed(bare), Seed(super), Seed(Meshes())};
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds, ".bin"));
}
