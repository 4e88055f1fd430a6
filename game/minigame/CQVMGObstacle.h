#pragma once
// A fixed obstacle of an area mini-game: one model standing in the scene
// (placed from the area layout, deleted with the obstacle) with the five
// scripts of every mini-game object.
#include "CQVMiniGameObject.h"

class CQVMGPart;
class CQVMiniGame;

class CQVMGObstacle : public CQVMiniGameObject {
public:
    CQVMGObstacle(CQVMiniGame* game, CQVMGModel* model);
    ~CQVMGObstacle() override;

    // Reads the "Scripts" struct; 1.
    int Load(CResGFF* gff, const CResStruct* obstacle);
    void PlayAnimation(const CQelString& name, float speed, uint32_t flags) override;
    // The model's resource name; empty without a model.
    CQelString GetName() override;
    CResRef GetScriptName(int index) override;
    void SetScriptName(int index, const CResRef& name) override;
    CQVMGObstacle* AsObstacle() override { return this; }
    CQVMGModel* GetModel() const;
    // Where the model stands; the origin without a model.
    Vector GetPosition() const;

    CQVMiniGame* m_pGame;
    // Owned; cleared when the model goes another way.
    CQVMGModelWatch* m_pModel;
    // The model's root part, looked up once for the hit tests; valid while
    // the model is.
    CQVMGPart* m_pModelRoot;
    CResRef m_aScripts[kBaseScriptCount];
};
