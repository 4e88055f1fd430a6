#pragma once
// The scene frame's switches, sort orders and debug passes. Game thread
// only.
#include <cstdint>

#include "Vector.h"

class Gob;
class PartEmitter;
class Scene;

// Frame switches (ints, 1 on) and alpha references; only enableshadows,
// enablesoftshadows and enablegrass (OzmSwitches.h) change at run time.
extern int enablescenerender;
extern int interleaveanimations;
extern int enablerenderstatic;
extern int enablerenderdynamic;
extern float grassalphatest;
extern float alphatest;
extern int enableemitters;
extern int enablerender;
extern int newsorting;
extern int dogobrender;
extern int enablerendertriggers;
extern int enablevisibilitytest;
extern int rendertransparentcharacters;
extern int renderpersonalspace;
extern int renderpaths;
// Shadow, flare and fog switches (SceneEffects.cpp); constant in the run.
extern int enablefocusshadowing;
extern float maxshadowdist;
extern int enablebeams;
extern int renderlensflares;
extern int hitcheckflare;
extern int reverseflarehit;
extern float flarespeed;
extern float lensflaresize;
extern int forcefogtest;
extern int systemmemoryshadows;
// timeGetTime at the start of the last Scene::Render.
extern uint32_t g_SceneRender_CurrentTime_ms;
// Objects handed to the pass under way.
extern int numgobs;

// Draw order of objects and emitters as strict predicates (a before b)
// for std::stable_sort; equal keys keep their order. The object pass walks
// its sorted list from the end, so among equals the farthest draws first.
bool GobOrderLess(Gob* a, Gob* b);
bool EmitterOrderLess(PartEmitter* a, PartEmitter* b);
// The same orders as three-way comparisons over pointers to the pointers:
// -1 a first, 1 b first, 0 when neither comes first.
int GobOrderCmp(const void* a, const void* b);
int EmitterOrderCmp(const void* a, const void* b);

// Debug passes, each behind its switch.
void RenderPersonalSpace(Scene* scene);
void RenderPaths(Scene* scene);
// Prepares the stencil buffer for the shadow passes.
void SetShadowStencilBuffer();
// A flare's visibility after dt seconds: down by dt * flarespeed while its
// line of sight is blocked (not below 0), else up (not above 1).
float StepFlareVisibility(float visibility, bool blocked, float dt);
// Where a light at cameraSpace (camera space) lays its flare line: the
// point in the plane z = -2 in line with it.
Vector FlareAnchor(const Vector& cameraSpace);
