/*
 * Looks scene objects up by name and assembles new ones from a model. The factory's steps build on
 * each other: the part tree comes first, then the reference objects and materials that are made
 * from its root, and the first animation step comes last.
 */
#include "NewCOzmObject.h"

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "Part.h"
#include "WinRuntimeExtras.h"

Gob* FindGob(const char* name) {
    if (name == nullptr)
        return nullptr;
    List<Gob*>& registry = gobs();
    // The index may point at an entry with another name, so the name is compared before the entry
    // is returned.
    const int at = FindGobIdx(name);
    if (at >= 0 && at < registry.count && _stricmp(registry[at]->m_szName, name) == 0)
        return registry[at];
    return nullptr;
}

Gob* NewCOzmObject(const char* modelName, const char* objectName, FILE* modelFile, FILE* vertexFile) {
    Model* model = modelFile != nullptr ? LoadModel(modelFile, vertexFile) : FindModel(modelName);
    if (model == nullptr)
        return nullptr;
    const char* wanted = objectName != nullptr && objectName[0] != '\0' ? objectName : model->m_szName;
    Gob* gob = new Gob(wanted);
    gob->m_pModel = model;
    model->AddRef(gob);
    Part* root = CreateInstanceTree(model->m_pRootNode, gob);
    if (root != nullptr && root->m_pNode != nullptr)
        root->m_pNode->ProcessSkinSeams(root);
    gob->m_pRootPart = root;
    CreateReferenceObjects(gob, root);
    PartInitMaterial(gob, root, nullptr);
    gob->DoEvent("_EmitterTarget", nullptr);
    gob->GetMinimumBoundingBox();
    gob->SetProcessFlag();
    gob->Animate(0.0f);
    return gob;
}
