#pragma once
// The GL render system: buffer pools through the active pool manager, and
// the two frame-end steps the application shell calls.
#include "GLPoolManager.h"
#include "PVXWinTypes.h"

class COzmTexture;

class GLRender {
public:
    // Pool types, the usage of model data, and lock modes.
    static constexpr int kPoolVertexData = 0;
    static constexpr int kPoolIndexData = 1;
    static constexpr int kPoolModelUsage = 2;
    static constexpr int kLockWrite = 1;
    static constexpr int kLockRead = 8;

    // Buffer swaps wait for vertical synchronisation (applied at every
    // device start).
    static bool cm_bVSync;
    // What the renderer device runs after it made a context current, and
    // at shut-down (full also drops what outlives a mode change).
    static void InitRenderSystem();
    static void Shutdown(int full);
    static void InitializeImageSpaceSoftShadows();
    static void InitializeFrameBufferModifications();

    // The gamma-correction pass over the finished frame. Draws nothing until
    // the frame-buffer effects exist (the exponent is kept in
    // g_fGammaExponent).
    static void RenderGammaCorrection();
    // The frame-end swap: gamma pass, buffer swap and the state-reset draw.
    // Defined by the application shell.
    static void SwapBuffers(HDC dc);

    // A pool of size bytes of type (0 vertex, 1 index) with usage; the id is
    // written to pool (when given) and returned; -1 when none was made. The
    // flags are not passed on.
    static int RequestPool(int type, int size, int usage, int flags, int* pool);
    // The pool's bytes (offset and size 0 and 0 for all of it), valid until
    // UnlockPool; mode 1 writing, 8 reading. Null for an unknown pool.
    static void* LockPool(int pool, int offset, int size, int mode);
    static void UnlockPool(int pool);
    static int ResizePool(int pool, int size);
    // -1 does nothing.
    static void DeletePool(int pool);

    // The active pool manager: the memory manager unless another was set
    // (null restores it).
    static GLPoolManager* GetPoolManager();
    static void SetPoolManager(GLPoolManager* manager);

    // Texture upload of one tile of the texture's held image to the bound
    // GL texture (sub updates it in place), and the normalisation cube map's
    // faces (GLRenderTexture.cpp).
    static void CreateTexture(COzmTexture* texture, bool sub, int tile);
    static void CreateProcessedTexture(COzmTexture* texture, bool sub, int tile);
    static void CreateCubeTexture(COzmTexture* texture, bool sub, int tile);
    static void CreateProcessedCubeTexture(COzmTexture* texture, bool sub, int tile);
    static void MakeNormalizationCubeMap(int size);
    // Anisotropy set on every bound texture; the texture stage last
    // selected, and the texture last bound on each of the six stages.
    static int cm_nAnisotropy;
    static unsigned cm_uiCurrentStage;
    static unsigned cm_nGLCurrentTID[6];
};
