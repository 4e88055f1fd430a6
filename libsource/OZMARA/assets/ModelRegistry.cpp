/*
 * Looks models up by name in a sorted list and, on a miss, reads them synchronously through
 * IODispatcher. Searches and insertions share CompareNames, so they work only while the list keeps
 * that order and registered names stay unchanged. A read may ask FindModel for further models, so
 * a stack of names under way catches cycles and limits the depth. FindModel and LoadModel do not
 * themselves insert what they read.
 */
#include "ModelRegistry.h"

#include <string>
#include <vector>

#include "IODispatcher.h"
#include "MaxTree.h"
#include "PVXFiles.h"

namespace {

// Byte by byte after folding to lower case, the terminator included, bytes
// compared as signed 8-bit values.
int CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // As a signed value the byte 0xE9 is -23, so it sorts before letters and even before the
        // terminator. Search and insertion must agree on this order.
        signed char ca = static_cast<signed char>(*a);
        signed char cb = static_cast<signed char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<signed char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<signed char>(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// The names being read by FindModel, outermost first; a name asked for
// again while it is being read breaks every read from it outwards.
struct ReadFrame {
    std::string name;
    bool broken;
};
std::vector<ReadFrame>& ReadsUnderWay() {
    // Allocated on first use and not deleted, so it stays usable while other static objects are
    // destroyed.
    static std::vector<ReadFrame>* frames = new std::vector<ReadFrame>;
    return *frames;
}

// The tree a read gave as a model, else whatever the model slot holds.
Model* TakeReadResult(MaxTree* tree) {
    if (tree != nullptr) {
        Model* model = tree->AsModel();
        currentmodel = model;
        return model;
    }
    return currentmodel;
}

void ReportNamesDiffer(const char* stored, const char* requested) {
    FILE* log = PVX_fopen(kModelErrorLog, "w");
    if (log == nullptr)
        return;  // the log is a courtesy; the model is used anyway
    std::fprintf(log, "Names Differ: %s %s", stored, requested);
    std::fclose(log);
}

}  // namespace

Model* currentmodel = nullptr;
// In the working directory.
const char* const kModelErrorLog = "OZ_ERROR.LOG";

List<Model*>& Models() {
    static List<Model*>* models = new List<Model*>;
    return *models;
}

Model* BinarySearchModel(const char* name, int lo, int hi) {
    List<Model*>& models = Models();
    if (name == nullptr)
        return nullptr;
    if (lo < 0)
        lo = 0;
    if (hi > models.count - 1)
        hi = models.count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // Among equal names this may hit any one of them, not necessarily the first. An empty list
        // gives hi = -1 and skips the loop.
        const int order = CompareNames(name, models[mid]->m_szName);
        if (order == 0)
            return models[mid];
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

Model* BinaryFindModel(const char* name) {
    return BinarySearchModel(name, 0, Models().count - 1);
}

void BinaryInsertModel(Model* model, int lo, int hi) {
    List<Model*>& models = Models();
    if (lo < 0)
        lo = 0;
    if (hi > models.count - 1)
        hi = models.count - 1;
    // The first position whose name sorts after the model's.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // An equal name moves lo past it: inserting b into a, b, b, c tries positions 1, 2 and 3
        // and ends with lo = 3, before c.
        if (CompareNames(model->m_szName, models[mid]->m_szName) < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    models.Insert(model, lo);
}

void InsertModel(Model* model) {
    if (model != nullptr)
        BinaryInsertModel(model, 0, Models().count - 1);
}

void RemoveModel(Model* model) {
    List<Model*>& models = Models();
    // Going downwards, the entries shifted into position i have already been checked, so
    // neighbouring duplicates are not skipped.
    for (int i = models.count - 1; i >= 0; --i) {
        if (models[i] != model)
            continue;
        for (int j = i; j + 1 < models.count; ++j)
            models[j] = models[j + 1];
        --models.count;
    }
}

Model* FindModel(const char* name) {
    if (name == nullptr || CompareNames(name, "NULL") == 0)
        return nullptr;
    if (Model* registered = BinaryFindModel(name))
        return registered;
    std::vector<ReadFrame>& reads = ReadsUnderWay();
    for (size_t i = 0; i < reads.size(); ++i) {
        if (CompareNames(reads[i].name.c_str(), name) != 0)
            continue;
        // If A reads B and B asks for A, both frames are marked and both reads yield null. In A,
        // B, C, B only B and C are marked, so A can still load.
        for (size_t j = i; j < reads.size(); ++j)
            reads[j].broken = true;
        return nullptr;
    }
    if (reads.size() >= static_cast<size_t>(kMaxNestedModelReads))
        return nullptr;
    reads.push_back({name, false});
    Model* saved = currentmodel;
    currentmodel = nullptr;
    Model* model = TakeReadResult(IODispatcher::GetRef().ReadSync(name));
    currentmodel = saved;
    // Nested reads may have reallocated the vector, but they pop their own frames, so back() is
    // this read's frame again.
    const bool broken = reads.back().broken;
    reads.pop_back();
    if (broken) {
        if (model != nullptr && model->m_nRefCount == 0)
            MaxTree::foobar(model);
        return nullptr;
    }
    if (model != nullptr && CompareNames(model->m_szName, name) != 0)
        ReportNamesDiffer(model->m_szName, name);
    return model;
}

Model* LoadModel(FILE* modelFile, FILE* vertexFile) {
    if (modelFile == nullptr) {
        if (vertexFile != nullptr)
            std::fclose(vertexFile);
        return nullptr;
    }
    Model* saved = currentmodel;
    currentmodel = nullptr;
    Model* model = TakeReadResult(IODispatcher::GetRef().ReadSync(modelFile, vertexFile));
    currentmodel = saved;
    if (model == nullptr)
        return nullptr;
    List<Model*>& models = Models();
    // A binary search could land on the new model itself if it is already registered, so the scan
    // goes through the list and skips that pointer.
    for (int i = 0; i < models.count; ++i) {
        if (models[i] != model && CompareNames(models[i]->m_szName, model->m_szName) == 0) {
            Model* registered = models[i];
            // Unlinked before it is freed, so the list keeps no dangling pointer. The registered
            // model was fetched first because removal can shift positions.
            RemoveModel(model);
            MaxTree::foobar(model);
            return registered;
        }
    }
    return model;
}
