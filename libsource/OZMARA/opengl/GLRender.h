#pragma once
// The GL render system: buffer pools through the active pool manager, and
// the two frame-end steps the application shell calls.
#include "GLPoolManager.h"
#include "GLRenderExtensions.h"
#include "List.h"
#include "PVXWinTypes.h"
#include "Quaternion.h"

class COzmTexture;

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

    // What the implementation offers (see GLRenderExtensions.h), filled by
    // InitExtensions; bits are only ever added.
    static unsigned existingextensions;
    // Detects the current context's extensions and prepares what depends
    // on them: anisotropy limit, per-pixel shading, generated vertex-program
    // texts, the pool manager.
    static void InitExtensions();
    // Test seams: the lists detection reads instead of the context's (null
    // restores the context), and a mask of the bits detection may add.
    static void SetExtensionLists(const GLExtensionLists* lists);
    static unsigned cm_uiCapabilityMask;

    static float largest_supported_anisotropy;
    static int cm_nAnisotropy;
    static int multmatrix;

    // Per-pixel shading as detection chose it.
    static void (*pfuncEnablePixelShaders)(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
                                           COzmTexture* t3);
    static void (*pfuncSetPixelShaderAmbientColor)(Vector& color, float alpha);
    static void (*pfuncSetBumpLightColor)(Vector& color, float alpha);
    static void EnableCombiners(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3);
    static void EnableFragmentShaders(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
                                      COzmTexture* t3);
    static void SetCombinerConstant0(Vector& color, float alpha);
    static void SetCombinerConstant1(Vector& color, float alpha);
    static void SetFragmentShaderConstant0(Vector& color, float alpha);
    static void SetFragmentShaderConstant1(Vector& color, float alpha);
    static void InitializeATIFragmentShaders();
    static void InitAttenuationTexture();
    static void InitializeAntiAliasing();

    // The context and device context current at InitRenderSystem.
    static HGLRC m_hGLRC;
    static HDC m_hDC;
    // Texture stage cache: the texture last bound on stages 0 to 5 (0 none
    // recorded) and the stage last selected.
    static unsigned cm_nGLCurrentTID[6];
    static unsigned cm_uiCurrentStage;
    static void SetCurrentStageTID(unsigned stage, unsigned tid);
    // Selects texture stage n for texturing (client arrays for the second);
    // the GL call only with multitexturing.
    static void SelectTextureStage(unsigned stage);
    static void SelectClientTextureStage(unsigned stage);
    // Client arrays by their index in clientStateTranslationTable. Indices
    // 4 to 11 are the generic vertex attributes 1, 3, 4, 5, 12, 13, 14, 15.
    static void EnableClientState(int index);
    static void DisableClientState(int index);

    // Loads the camera's view onto the model-view matrix.
    static void SetViewTransform(Vector& position, Quaternion& orientation);

    // Colour constants of the render paths and the fragment shading.
    static float m_PsiSightColor[4];
    static float m_PerInstanceIllumination[4];

    // The pool manager detection made (null before detection and after a
    // full Shutdown).
    static GLPoolManager* manRef;

    // Frame-buffer effect switches and parameters.
    static bool m_bSpeedBlurEnabled;
    static bool m_bSaturationEnabled;
    static bool m_bScanNoiseEnabled;
    static Vector m_vSaturationMultiplier;
    static float m_fSaturation;
    static float m_fAccumulationRatio;
    static void EnableDreamDistortion(bool letterbox);
    static void DisableDreamDistortion();
    static void EnableFury(short level);
    // Debug marker squares by pool handle (the invalid handle is ignored;
    // removing takes the last occurrence).
    static List<unsigned> cm_listSquaresToRender;
    static void AddSquareToRender(unsigned pool);
    static void RemoveSquareToRender(unsigned pool);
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

    // The active pool manager: the one set, else the one detection made,
    // else the memory manager (null restores it).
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
};
