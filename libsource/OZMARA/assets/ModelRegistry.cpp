#include "ModelRegistry.h"

#include "MaxTree.h"

namespace {

// Byte by byte after folding to lower case, the terminator included, bytes
// compared as signed 8-bit values.
int CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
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

}  // namespace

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
    for (int i = models.count - 1; i >= 0; --i) {
        if (models[i] != model)
            continue;
        for (int j = i; j + 1 < models.count; ++j)
            models[j] = models[j + 1];
        --models.count;
    }
}
