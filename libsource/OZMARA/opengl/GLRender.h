#pragma once
// The GL render system: buffer pools through the pool manager, texture
// upload, immediate drawing, and the two frame-end steps the application
// shell calls.
#include <cstdint>

#include "GLRenderExtensions.h"
#include "List.h"
#include "PVXWinTypes.h"
#include "Quaternion.h"
#include "RenderVertex.h"
#include "RequestPoolManager.h"

class COzmTexture;
class Plane;
class MdlNodeTriMesh;
typedef struct HPBUFFERARB__* HPBUFFERARB;

// A texture holding a copy of the window, with the size it was made at.
struct OzmFrameCopy {
    unsigned name = 0;
    int width = 0;
    int height = 0;
};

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
    // The anisotropy the textures are filtered with (OzmSetAnisotropy).
    static int cm_nAnisotropy;
    // The renderer's anisotropic filtering knows no limit on its samples
    // (detection sets it): the textures are then filtered without it,
    // whatever level is asked.
    static bool cm_bAnisotropyUnbounded;
    static int multmatrix;

    // Per-pixel shading as detection chose it: the fragment-program path
    // (or, without ARB programs, the text-shader stage set-ups) or the plain
    // texture-stage path, selected by shading kind with up to four textures.
    static void (*pfuncEnablePixelShaders)(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
                                           COzmTexture* t3);
    static void (*pfuncSetPixelShaderAmbientColor)(Vector& color, float alpha);
    static void (*pfuncSetBumpLightColor)(Vector& color, float alpha);
    static void EnableCombiners(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2, COzmTexture* t3);
    static void EnableFragmentShaders(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
                                      COzmTexture* t3);
    static void EnableFragmentShadersARB(int kind, COzmTexture* t0, COzmTexture* t1, COzmTexture* t2,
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
    // full Shutdown). Each initialiser makes its manager only when there is
    // none.
    static RequestPoolManager* manRef;
    static void InitializeSystemPoolManager();
    static void InitializeVertexBufferObjectPoolManager();

    // Debug marker squares by pool handle (the invalid handle is ignored;
    // removing takes the last occurrence). Each pool holds four
    // RenderVertexVC corners; the scene draws them once per frame.
    static List<unsigned> cm_listSquaresToRender;
    static void AddSquareToRender(unsigned pool);
    static void RemoveSquareToRender(unsigned pool);
    static void RenderSquares(unsigned pool);
    static void RenderDrawableSquares();
    // What the renderer device runs after it made a context current, and
    // at shut-down (full also drops what outlives a mode change).
    static void InitRenderSystem();
    static void Shutdown(int full);
    static void InitializeImageSpaceSoftShadows();
    static void InitializeFrameBufferModifications();

    // The frame-buffer effects of the scene frame (GLRenderEffects*.cpp):
    // switches, the effect textures the scene hands over each frame, and
    // the two effect passes (31 the usual set, 63 with distortion).
    static bool m_bSpeedBlurEnabled;
    static bool m_bSaturationEnabled;
    static bool m_bScanNoiseEnabled;
    static Vector m_vSaturationMultiplier;
    static float m_fSaturation;
    static float m_fAccumulationRatio;
    static bool m_bDreamDistortEnabled;
    static short m_FuryLevel;
    static COzmTexture* m_pFuryTexture;
    // Effects may be set up; effect targets exist; no previous frame for
    // the speed blur yet.
    static bool cm_bSetUpFrameBuffer;
    static bool cm_bPBuffersAllocated;
    static bool cm_bFirstFrameBufferFrame;
    // The dream pass on (the argument changes nothing) and off.
    static void EnableDreamDistortion(bool letterbox);
    static void DisableDreamDistortion();
    // The Psi-fury overlay of level 0 to 3 (clamped); 0 takes it away.
    static void EnableFury(short level);
    static COzmTexture* m_pDirtyTextures[3];
    static void SetDirtyTexture(int index, COzmTexture* texture);
    static COzmTexture* m_pFilmNoiseTexture;
    static void SetFilmNoiseTexture(COzmTexture* texture);
    static COzmTexture* m_pHologramFilterTexture;
    static COzmTexture* cm_pPsiDistortionTexture;
    static COzmTexture* m_pDreamDistortTexture;
    static void FrameBufferModifications(int mask);
    static void FrameBufferModifications2(int mask);
    // Both effect passes of the usual set drawn once as a frame would draw
    // them, the switches as they stand, so that the driver builds their
    // programs before a frame needs them. The caller keeps every pixel
    // out of reach (OzmShaderWarmUp); the passes' tests of what the frame
    // holds (whether anything glows) do not stop them, and what the next
    // effect frame reads of this one (the speed blur's last frame) is
    // kept. False when the effects do not run.
    static bool WarmUpFrameBufferModifications();
    // True while the passes are drawn to warm up.
    static bool cm_bWarmingUp;
    // The gamma-correction pass over the finished frame (exponent in
    // g_fGammaExponent; nothing drawn at exactly 1).
    static void RenderGammaCorrection();

    // Effect resources. The frame copy and the saved-frame copy are
    // window-sized and made again when the window's size changes.
    static OzmFrameCopy cm_nTargetTexture;
    static OzmFrameCopy cm_nBufferRegionTexture;
    static unsigned cm_nConvolutionRenderTexture[6];
    static unsigned s_ConvolutionFBOs[6];
    static unsigned s_AccumulationFBO;
    static unsigned cm_nAccumulationBlur;
    static unsigned cm_nRedTexture;
    static unsigned cm_nGreenTexture;
    static unsigned cm_nBlueTexture;
    static unsigned cm_nOverbrightenRed;
    static unsigned cm_nOverbrightenGreen;
    static unsigned cm_nOverbrightenBlue;
    static unsigned cm_pHeatDistortionVertexProg;
    static unsigned cm_nOverbrightenShaderARB;
    static unsigned cm_nPsiDistortionShaderARB;
    static unsigned cm_nFilmNoiseShaderARB;
    static unsigned cm_nAccumulationBlurShaderARB;
    static unsigned cm_nSaturationShaderARB;
    static unsigned cm_nPerPixelFlareShaderARB;
    static unsigned cm_nPerPixelFlareQuadShaderARB;
    static unsigned cm_nDecalShaderARB;
    static unsigned cm_nDecalShaderRectARB;
    static unsigned cm_n4DecalShaderARB;
    static unsigned cm_nDreamDistortShaderARB;
    static unsigned cm_nSoftShadowShaderARB;
    static unsigned gammaPS;
    // The p-buffer form's targets (the context is always m_hGLRC) and the
    // power-of-two sizes of its frame copies.
    static HPBUFFERARB cm_hConvolutionPBuffer[6];
    static HDC cm_hConvolutionHDC[6];
    static HGLRC cm_hConvolutionHGLRC[6];
    static HPBUFFERARB cm_hAccumulationPBuffer;
    static HDC cm_hAccumulationHDC;
    static HGLRC cm_hAccumulationHGLRC;
    static unsigned cm_nScreenWidthPow2;
    static unsigned cm_nScreenHeightPow2;

    // Set-up, per-frame dispatch and passes (kinds: see the selection).
    static void InitializeFrameBufferModificationsARB();
    static void InitializeFrameBufferModificationsATI();
    static void FrameBufferModificationsARB(unsigned flags);
    static void FrameBufferModificationsATI(unsigned flags);
    static void FrameBufferModificationsATI2(unsigned flags);
    static void FrameBufferModificationPixelShadersARB(int kind, unsigned t0, unsigned t1, unsigned t2, unsigned t3);
    static void FrameBufferModificationPixelShadersATI(int kind, unsigned t0, unsigned t1, unsigned t2, unsigned t3);
    static void RenderAccumulationBlurARB(unsigned target);
    static void RenderFrameToTextureARB(unsigned target);
    static void RenderOverlayConvolutionARB(unsigned target);
    static void MipmapFilterARB(unsigned texture, int w, int h);
    static void BloomFilterARB(unsigned texture, bool soft, int w, int h, float size);
    static void RenderPsiDistortionARB(unsigned target);
    static void RenderOverlayFilmNoiseARB(unsigned target, bool scan);
    static void RenderDreamDistortionARB(unsigned target, bool fury);
    static void RenderSaturationAdjustmentARB(unsigned target);
    static void RenderAccumulationBlurATI(unsigned target);
    static void RenderFrameToTextureATI(unsigned target);
    static void RenderOverlayConvolutionATI(unsigned target);
    static void MipmapFilterATI(unsigned texture, int w, int h, int layer);
    static void BloomFilterATI(unsigned texture, bool soft, int w, int h, float size, HPBUFFERARB source);
    static void RenderPsiDistortionATI(unsigned target);
    static void RenderOverlayFilmNoiseATI(unsigned target, bool scan);
    static void RenderDreamDistortionATI(unsigned target);
    static void RenderFuryATI(unsigned target);
    static void RenderSaturationAdjustmentATI(unsigned target);
    // A p-buffer of w x h bindable as an RGBA 2D texture (null when none).
    static HPBUFFERARB CreatePBuffer(int w, int h);

    // Image-space soft shadows (GLRenderSoftShadows.cpp): the lit frame is
    // saved and the colour buffer cleared; the shadow image drawn since is
    // blurred and laid over the restored frame. Called in pairs within a
    // frame.
    static bool cm_bSetUpImageSpaceShadows;
    static unsigned s_ShadowKnockDownFBO;
    static unsigned s_ShadowBlurFBO;
    static unsigned cm_nSoftShadowRenderTexture;
    static unsigned cm_nSoftShadowTargetRenderTexture;
    static HPBUFFERARB cm_hSoftShadowPBuffer;
    static HDC cm_hSoftShadowHDC;
    static HGLRC cm_hSoftShadowHGLRC;
    static HPBUFFERARB cm_hSoftShadowTargetPBuffer;
    static HDC cm_hSoftShadowTargetHDC;
    static HGLRC cm_hSoftShadowTargetHGLRC;
    static void SetUpSoftShadows();
    static void FinishSoftShadows();
    static void SetUpSoftShadowsATI();
    static void FinishSoftShadowsATI();
    // Releases what the effects, the soft shadows and the gamma pass made
    // (part of Shutdown).
    static void ShutdownFrameBufferModifications();

    // The frame-end swap: gamma pass, buffer swap and the state-reset draw.
    // Defined by the application shell.
    static void SwapBuffers(HDC dc);
    // A frame that keeps the window's picture (no swap) ends with the same
    // state-reset draw, so that the next frame starts from the same state.
    static void KeepWindowPicture();

    // A pool of size bytes of type (0 vertex, 1 index) with usage; the
    // handle is written to pool (when given) and returned; -1 (the invalid
    // handle 0xFFFFFFFF) when none was made. The flags are not passed on.
    static int RequestPool(int type, int size, int usage, int flags, int* pool);
    // The pool's bytes (offset and size 0 and 0 for all of it), valid until
    // UnlockPool; mode 1 writing, 8 reading. Null for a dead handle, a
    // second lock or a range outside the pool.
    static void* LockPool(int pool, int offset, int size, int mode);
    static void UnlockPool(int pool);
    // Grows a pool keeping its bytes: 1 when done, 0 when refused (a
    // smaller size, a locked or dead pool).
    static int ResizePool(int pool, int size);
    // The invalid handle and a second delete do nothing.
    static void DeletePool(int pool);
    // The manager the operations above use: manRef, or before detection a
    // system-memory manager of its own.
    static RequestPoolManager* GetPoolManager();

    // Client-array pointers into a pool at a byte offset (the last argument
    // is not used): with buffer objects the pool's buffer is bound to the
    // array binding and the offset passed; otherwise its address plus the
    // offset.
    static void SetVertexBuffer(int stride, int offset, unsigned pool, int n);
    static void SetNormalBuffer(int stride, int offset, unsigned pool, int n);
    static void SetTexCoordBuffer(int stride, int offset, unsigned pool, int n);
    static void SetColorBuffer(int stride, int offset, unsigned pool, int n);
    // The mesh's interleaved attributes chosen by flags (the mesh record's
    // layout bits) at byte base of the pool; a and b are not used.
    static void SetInterleavedBuffer(int a, int flags, unsigned pool, int b, MdlNodeTriMesh* mesh, int base);
    // Light-map coordinates (set 1) on client unit 0 and set 0 on unit 1;
    // the decal form keeps the sets in their own units.
    static void SetLightmapTexCoordToStage0(int a, int b, unsigned pool, int c, MdlNodeTriMesh* mesh, int base);
    static void SetDecalTexCoordToStage0(int a, int b, unsigned pool, int c, MdlNodeTriMesh* mesh, int base);
    // count 16-bit indices from index first of the index pool.
    static void DrawElements(int primitive, int count, int first, unsigned pool);
    // A 16-byte vertex pool starting with three zero words.
    static unsigned GetFogArraysInfoRef();

    // Texture upload of one tile of the texture's held image to the bound
    // GL texture (sub updates it in place), and the normalisation cube map's
    // faces (GLRenderTexture*.cpp). A record whose sizes do not describe its
    // image is refused: it is marked invalid (drawn as the null texture) and
    // nothing is uploaded.
    static void CreateTexture(COzmTexture* texture, bool sub, int tile);
    static void CreateProcessedTexture(COzmTexture* texture, bool sub, int tile);
    static void CreateCubeTexture(COzmTexture* texture, bool sub, int tile);
    static void CreateProcessedCubeTexture(COzmTexture* texture, bool sub, int tile);
    static void MakeNormalizationCubeMap(int size);
    // A normal map (w x h BGRA) and its chain from a height field of
    // sourceW x sourceH, or from BGRA normals when isNormalMap is set.
    static void ConvertHeightFieldAndLoadNormalMapTexture(unsigned char* data, int w, int h, int sourceW,
                                                          int sourceH, float scale, int update, bool isNormalMap);
    // The 256 x 256 specular look-up texture, built once.
    static void MakeLookUpTexture(float power);
    // Names of the generated attenuation and look-up textures (0 none).
    static unsigned cm_tidAttenuationTexture;
    static unsigned lookup;

    // Stencil shadow volumes (GLRenderShadowVolumes.cpp). The caller marks
    // the silhouette vertices of a mesh with 1 in m_UsedVertices (one entry
    // per mesh vertex) and lists the silhouette edges in
    // PartTriMesh::m_VertexIndices; BuildShadowArray numbers the marked
    // vertices (1, 2, 3 ...), extrudes them away from light by length and
    // clips them to clip, and stores near/far point pairs followed by the
    // two cap apexes; it returns the number of shadow vertices. At most
    // kMaxShadowVertices shadow vertices and kMaxShadowEdges edges per
    // volume; a larger request builds and draws nothing (0).
    static constexpr int kMaxMeshVertices = 4096;
    static constexpr int kMaxShadowVertices = 1023;
    static constexpr int kMaxShadowEdges = 2048;
    static uint16_t m_UsedVertices[kMaxMeshVertices];
    static float* cm_pUserShadowData;
    static int BuildShadowArray(const Vector& light, const float& length, const Plane& clip, const Vector& nearApex,
                                const Vector& farApex, int vertexCount, const RenderVertexV* vertices);
    // Draws the volume of edgeCount edges over the last built array twice
    // for depth-fail stencil counting (the last argument is not used).
    static void RenderShadowArray(int b, int edgeCount, int n = 0);
    // The window rectangle of one light's shadows: BeginShadowVolumes takes
    // the darkening's fan (count points, drawn later under the model view
    // current now) and keeps the volumes drawn after it inside the window
    // rectangle the fan covers, leaving out those wholly outside it (their
    // stencil marks would darken nothing); BeginShadowDarkening narrows the
    // rectangle to the volumes drawn and answers false when none was (the
    // darkening would change nothing); EndShadowVolumes gives the scissor
    // back as it was. Without the GL queries, or under a vertex program,
    // nothing is clipped or left out.
    static void BeginShadowVolumes(const RenderVertexVC* fan, int count);
    static bool BeginShadowDarkening();
    static void EndShadowVolumes();
    // Between BeginShadowVolumes and the darkening: false when no volume
    // drawn so far marked a pixel the darkening covers (true when the
    // volumes are not clipped).
    static bool ShadowVolumesMarked();
    // SetUpSoftShadows after the volumes, with the scissor as it was before
    // BeginShadowVolumes (the clear for the shadow image is the window's
    // whole), the volumes' scissor back after it.
    static void SetUpSoftShadowsOverVolumes();
    // The strip of six indices per edge that RenderShadowArray draws.
    static void WriteShadowStrip(uint16_t* out, int b, int edgeCount, const uint16_t* edges);
    // The two pools of the shadow volumes (-1 until first use); released
    // with the pool manager at a full shutdown, and asked for again after.
    static int cm_nShadowVertexPool;
    static int cm_nShadowIndexPool;
    static void ReleaseShadowPools();
    // The lens flares' quad (Scene::RenderLensFlares), requested at their
    // first draw; a full shutdown deletes it with the pool manager, so that
    // the next renderer requests its own.
    static int cm_nLensFlarePool;

    // Quads and primitives from client memory or a pool (GLRenderImmediate.cpp).
    static void RenderObjectsVTCQuadUP(RenderVertexVTC* v, int count);
    static void RenderObjectsVTQuadUP(RenderVertexVT* v, int count);
    static void RenderObjectsVCUP(int type, RenderVertexVC* v, int count);
    static void RenderObjectsVTCQuad(unsigned pool, int count);
    // Grass quads with their light map on stage 1 (p is not used).
    static void DrawLightmappedGrass(void* block, int positionStride, void* p, int attributeStride, int first,
                                     int quads);
    // An eight-point debug circle of radius x scale, facing the viewer
    // around centre when facing is set.
    static void DrawSphereBound(float radius, Vector& centre, const Vector& colour, float scale, bool facing);
    // An object's debug box outline: the two z faces and the four upright
    // edges in colour, unlit and untextured.
    static void DrawAxisAlignedFrame(const Vector& minimum, const Vector& maximum, const Vector& colour);
    // A new imposter slot holding a copy of count points and a texture
    // name; its index.
    static int SetUpImposters(int count, float* points);
    struct Imposter {
        bool inUse = false;
        unsigned texture = 0;
        float* points = nullptr;  // owned, 3 floats per point
        int count = 0;
    };
    static Imposter* cm_pImposters;
    static int cm_nImposterCapacity;
};

// A buffer of at least size bytes, kept between calls; replaced (contents
// lost) when a larger one is asked for, never freed.
void* AllocateShadowMemory(int size);

// Uploads w x h texels to GL_TEXTURE_2D as a square mip chain down to 1 x 1
// (a non-square image is scaled to the larger side first), box-filtered per
// byte or, with 2 bytes per texel, per 4-bit channel.
void OzmBuild2DMipMaps(int w, int h, int bytesPerTexel, unsigned char* data, bool update);
