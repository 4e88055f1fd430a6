#include "NewCOzmObject.h"

#include <string>

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "Part.h"
#include "WinRuntimeExtras.h"

namespace {

// The name itself when no object has it, else the name followed by the
// first free number from 1.
std::string FreeObjectName(const std::string& name) {
    if (FindGob(name.c_str()) == nullptr)
        return name;
    for (unsigned long n = 1;; ++n) {
        std::string numbered = name + std::to_string(n);
        if (FindGob(numbered.c_str()) == nullptr)
            return numbered;
    }
}

}  // namespace

Gob* FindGob(const char* name) {
    if (name == nullptr)
        return nullptr;
    List<Gob*>& registry = gobs();
    const int at = FindGobIdx(name);
    if (at >= 0 && at < registry.count && _stricmp(registry[at]->m_sName.c_str(), name) == 0)
        return registry[at];
    return nullptr;
}

void PartInitMaterial(Part*, const char*) {}

void CreateReferenceObjects(Gob*) {}

Gob* NewCOzmObject(const char* modelName, const char* objectName, FILE* modelFile, FILE* vertexFile) {
    Model* model = modelFile != nullptr ? LoadModel(modelFile, vertexFile) : FindModel(modelName);
    if (model == nullptr)
        return nullptr;
    const std::string wanted = objectName != nullptr && objectName[0] != '\0' ? objectName : model->m_szName;
    Gob* gob = new Gob(FreeObjectName(wanted).c_str());
    gob->m_pModel = model;
    model->AddRef(gob);
    Part* root = CreateInstanceTreeR(model->m_pRootNode, gob);
    if (root != nullptr) {
        root->PostProcess(root);
        gob->m_pRootPart = root;
        if (root->m_pNode != nullptr)
            root->m_pNode->ProcessSkinSeams(root);
        root->m_pGob = gob;
    }
    CreateReferenceObjects(gob);
    gob->DoEvent("_EmitterTarget", nullptr);
    PartInitMaterial(root, "");
    gob->GetMinimumBoundingBox();
    gob->SetProcessFlag();
    gob->Animate(0.0f);
    return gob;
}
