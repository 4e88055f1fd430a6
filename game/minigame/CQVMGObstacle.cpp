/*
 * Wraps one scene model as a mini-game object, reaching it through a watch so that each call still
 * has an answer once the model is gone.
 */
#include "CQVMGObstacle.h"

#include "CQVMGModels.h"
#include "CResGFF.h"

CQVMGObstacle::CQVMGObstacle(CQVMiniGame* game, CQVMGModel* model)
    : CQVMiniGameObject(KIND_OBSTACLE),
      m_pGame(game),
      m_pModel(new CQVMGModelWatch(model)),
      m_pModelRoot(model != nullptr ? QVMGModels().Part(model, "root") : nullptr) {}

// The watch gives null if the model went earlier, which Delete accepts. The watch itself is freed
// last because it is what finds the model.
CQVMGObstacle::~CQVMGObstacle() {
    QVMGModels().Delete(m_pModel->Get());
    delete m_pModel;
}

CQVMGModel* CQVMGObstacle::GetModel() const {
    return m_pModel->Get();
}

Vector CQVMGObstacle::GetPosition() const {
    CQVMGModel* model = m_pModel->Get();
    return model != nullptr ? QVMGModels().Position(model) : Vector(0.0f, 0.0f, 0.0f);
}

int CQVMGObstacle::Load(CResGFF* gff, const CResStruct* obstacle) {
    CResStruct scripts;
    if (gff->GetStructFromStruct(&scripts, obstacle, "Scripts")) {
        LoadScripts(gff, &scripts);
    }
    // Runs after the scripts are read, and also when the obstacle has no "Scripts" struct.
    OnCreate();
    return 1;
}

void CQVMGObstacle::PlayAnimation(const CQelString& name, float speed, uint32_t flags) {
    if (CQVMGModel* model = m_pModel->Get()) {
        QVMGModels().PlayAnimation(model, name.CStr(), speed, static_cast<int>(flags));
    }
}

CQelString CQVMGObstacle::GetName() {
    CQVMGModel* model = m_pModel->Get();
    const char* name = model != nullptr ? QVMGModels().ModelName(model) : nullptr;
    return CQelString(name != nullptr ? name : "");
}

CResRef CQVMGObstacle::GetScriptName(int index) {
    // An index outside 0 to kBaseScriptCount - 1 gives an empty name here and is ignored by
    // SetScriptName.
    return index >= 0 && index < kBaseScriptCount ? m_aScripts[index] : CResRef();
}

void CQVMGObstacle::SetScriptName(int index, const CResRef& name) {
    if (index >= 0 && index < kBaseScriptCount) {
        m_aScripts[index] = name;
    }
}
