/*
 * Holds the one set of model calls in use; a null install falls back to the neutral set.
 */
#include "CQVMGModels.h"

namespace {
CQVMGModels g_cNoModels;
CQVMGModels* g_pQVMGModels = &g_cNoModels;
}  // namespace

CQVMGModels& QVMGModels() {
    return *g_pQVMGModels;
}

void SetQVMGModels(CQVMGModels* models) {
    g_pQVMGModels = models != nullptr ? models : &g_cNoModels;
}

int QVMGModelsInstalled() {
    return g_pQVMGModels != &g_cNoModels ? 1 : 0;
}
