#include "GLRender.h"

namespace {

GLMemoryPoolManager& MemoryPools() {
    static GLMemoryPoolManager* pools = new GLMemoryPoolManager;
    return *pools;
}

GLPoolManager* sActivePools = nullptr;

}  // namespace

void GLRender::RenderGammaCorrection() {}

GLPoolManager* GLRender::GetPoolManager() {
    if (sActivePools != nullptr)
        return sActivePools;
    return manRef != nullptr ? manRef : &MemoryPools();
}

void GLRender::SetPoolManager(GLPoolManager* manager) {
    sActivePools = manager;
}

int GLRender::RequestPool(int type, int size, int usage, int, int* pool) {
    const int id = GetPoolManager()->RequestPool(type, size, usage);
    if (pool != nullptr)
        *pool = id;
    return id;
}

void* GLRender::LockPool(int pool, int offset, int size, int mode) {
    return pool != -1 ? GetPoolManager()->LockPool(pool, offset, size, mode) : nullptr;
}

void GLRender::UnlockPool(int pool) {
    if (pool != -1)
        GetPoolManager()->UnlockPool(pool);
}

int GLRender::ResizePool(int pool, int size) {
    return pool != -1 ? GetPoolManager()->ResizePool(pool, size) : 0;
}

void GLRender::DeletePool(int pool) {
    if (pool != -1)
        GetPoolManager()->DeletePool(pool);
}
