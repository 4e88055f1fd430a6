#include "CQVMGObstacle.h"

#include "COzmObject.h"
#include "CResGFF.h"
#include "SafePointer.h"

CQVMGObstacle::CQVMGObstacle(CQVMiniGame* game, COzmObject* model)
    : CQVMiniGameObject(KIND_OBSTACLE),
      m_pGame(game),
      m_pModel(new SafePointer<COzmObject>(model)),
      m_pModelRoot(model != nullptr ? model->GetPart("root") : nullptr) {}

CQVMGObstacle::~CQVMGObstacle() {
    delete m_pModel->Get();
    delete m_pModel;
}

COzmObject* CQVMGObstacle::GetModel() const {
    return m_pModel->Get();
}

Vector CQVMGObstacle::GetPosition() const {
    COzmObject* model = m_pModel->Get();
    return model != nullptr ? model->GetPosition() : Vector(0.0f, 0.0f, 0.0f);
}

int CQVMGObstacle::Load(CResGFF* gff, const CResStruct* obstacle) {
    CResStruct scripts;
    if (gff->GetStructFromStruct(&scripts, obstacle, "Scripts")) {
        LoadScripts(gff, &scripts);
    }
    OnCreate();
    return 1;
}

void CQVMGObstacle::PlayAnimation(const CQelString& name, float speed, uint32_t flags) {
    if (COzmObject* model = m_pModel->Get()) {
        model->PlayAnimation(name.CStr(), speed, static_cast<int>(flags), 0.0f);
    }
}

CQelString CQVMGObstacle::GetName() {
    COzmObject* model = m_pModel->Get();
    const char* name = model != nullptr ? model->GetModelName() : nullptr;
    return CQelString(name != nullptr ? name : "");
}

CResRef CQVMGObstacle::GetScriptName(int index) {
    return index >= 0 && index < kBaseScriptCount ? m_aScripts[index] : CResRef();
}

void CQVMGObstacle::SetScriptName(int index, const CResRef& name) {
    if (index >= 0 && index < kBaseScriptCount) {
        m_aScripts[index] = name;
    }
}
