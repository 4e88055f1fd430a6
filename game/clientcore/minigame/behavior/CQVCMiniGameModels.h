#pragma once
// The renderer's objects as the mini-game's models. A mini-game model
// handle is the renderer object itself, a part handle its part, a scene
// handle its scene; these turn one into the other. Game thread only.
#include "CQVMGModels.h"

class COzmObject;
class COzmPart;
class COzmScene;

inline COzmObject* OzmObjectOf(CQVMGModel* model) {
    return reinterpret_cast<COzmObject*>(model);
}
inline CQVMGModel* MiniGameModelOf(COzmObject* object) {
    return reinterpret_cast<CQVMGModel*>(object);
}
inline COzmPart* OzmPartOf(CQVMGPart* part) {
    return reinterpret_cast<COzmPart*>(part);
}
inline CQVMGPart* MiniGamePartOf(COzmPart* part) {
    return reinterpret_cast<CQVMGPart*>(part);
}
inline COzmScene* OzmSceneOf(CQVMGScene* scene) {
    return reinterpret_cast<COzmScene*>(scene);
}
inline CQVMGScene* MiniGameSceneOf(COzmScene* scene) {
    return reinterpret_cast<CQVMGScene*>(scene);
}

// Installs the renderer's objects, the gun behaviours and the bullets'
// flight as the mini-game's models; newObject makes the objects (null:
// the renderer's own objects of the model files).
void InstallMiniGameModels(COzmObject* (*newObject)(const char* model) = nullptr);
