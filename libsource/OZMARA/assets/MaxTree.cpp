/*
 * Builds model and animation trees, counts references to models and tears both down. Every tree
 * carries a kind byte and two routine pointers, and MaxTree::foobar uses them to release outside
 * resources before it frees memory. A tree with the binary bit gives up its whole block, while one
 * built in memory has its root node and then itself deleted. Dropping the last reference to a
 * model leads to foobar, which also drops the model's reference to its supermodel, so a chain of
 * models can unwind.
 */
#include "MaxTree.h"

#include <cstdio>
#include <cstring>

#include "GLRender.h"
#include "MdlNodeLight.h"
#include "ModelRegistry.h"
#include "OzmResource.h"
#include "PointerMap.h"

namespace {

// The "%s" format copies a percent sign in a name as plain text, and null gives an empty name.
void CopyName(char* to, const char* from) {
    std::snprintf(to, MaxTree::kNameBytes, "%s", from != nullptr ? from : "");
}

}  // namespace

MaxTree::MaxTree(const char* name)
    : m_pDestructor(MaxTreeDestructor), m_pParseField(MaxTreeParseField), m_nKind(MAXTREE_BASE_ID) {
    SetName(name);
}

MaxTree::~MaxTree() = default;

void MaxTree::SetName(const char* name) {
    CopyName(m_szName, name);
}

Model* MaxTree::AsModel() {
    return GetType() == MAXTREE_MODEL_ID ? static_cast<Model*>(this) : nullptr;
}

Animation* MaxTree::AsAnimation() {
    return GetType() == MAXTREE_ANIMATION_ID ? static_cast<Animation*>(this) : nullptr;
}

void MaxTree::AddToFreeTokenList(int pool) {
    m_pFreeTokenList.Add(pool);
}

void MaxTree::ResetFreeLists() {
    m_pFreeList.Reset();
    m_pFreeTokenList.Reset();
}

// Entries of the node list must not be null, and those that are not lights are passed over.
// Emptying both lists at the end keeps a second call from releasing the same pools again.
void MaxTree::FreeTheFreeList() {
    for (int i = 0; i < m_pFreeList.count; ++i) {
        if (MdlNodeLight* light = m_pFreeList[i]->AsMdlNodeLight())
            light->BinaryInternalDestructor();
    }
    for (int i = 0; i < m_pFreeTokenList.count; ++i)
        GLRender::DeletePool(m_pFreeTokenList[i]);
    ResetFreeLists();
}

void MaxTree::foobar(MaxTree* tree) {
    if (tree == nullptr || tree->m_nKind == 0)
        return;
    // Kind 0x82 is a binary model: GetType masks the bit off and still gives 2, so AsModel works
    // in this branch.
    if (tree->m_nKind & MAXTREE_BINARY_BIT) {
        // A tree read from the binary form lives in one block: only its
        // outside resources are released one by one.
        tree->FreeTheFreeList();
        // ReleaseSupermodel clears the link, so when the model's own routine calls it again just
        // below, no second reference is dropped.
        if (Model* model = tree->AsModel())
            model->ReleaseSupermodel();
        if (tree->m_pDestructor != nullptr)
            tree->m_pDestructor(tree);
        if (Model* model = tree->AsModel()) {
            OzmResFree(model->m_pVertexResource, 0);
            model->m_pVertexResource = nullptr;
        }
        // Has to follow the AsModel calls above, which return null once the kind is 0.
        tree->m_nKind = 0;
        // The block goes at once; only a model starts one.
        PointerMap::s_pointerMap.DestroyMemoryBlock(tree);
        return;
    }
    if (tree->m_pDestructor != nullptr)
        tree->m_pDestructor(tree);
    delete tree->m_pRootNode;
    tree->m_pRootNode = nullptr;
    if (Animation* animation = tree->AsAnimation())
        delete animation;
    else if (Model* model = tree->AsModel())
        delete model;
}

void MaxTreeDestructor(MaxTree* tree) {
    if (tree != nullptr && tree->m_pRootNode != nullptr)
        tree->m_pRootNode->DestructorDispatch();
}

int MaxTreeParseField(MaxTree* tree, char* line) {
    return tree != nullptr && line != nullptr ? tree->InternalParseField(line) : 0;
}

Model::Model(const char* name) : MaxTree(name) {
    m_nKind = MAXTREE_MODEL_ID;
    m_pDestructor = ModelDestructor;
    m_pParseField = ModelParseField;
    std::memset(m_szSupermodelName, 0, sizeof(m_szSupermodelName));
    InsertModel(this);
    GLRender::RequestPool(GLRender::kPoolVertexData, 1, GLRender::kPoolModelUsage, 0, &m_nVertexPool);
}

Model::Model(const char* name, BinaryForm) : MaxTree(name) {
    m_nKind = MAXTREE_MODEL_ID;
    m_pDestructor = ModelDestructor;
    m_pParseField = ModelParseField;
    std::memset(m_szSupermodelName, 0, sizeof(m_szSupermodelName));
}

Model::~Model() {
    // From here AsModel returns null and foobar ignores this tree, while the animations are still
    // being freed.
    m_nKind = 0;
    RemoveModel(this);
    for (int i = m_pAnimations.count - 1; i >= 0; --i)
        MaxTree::foobar(m_pAnimations[i]);
    m_pAnimations.Reset();
    GLRender::DeletePool(m_nVertexPool);
    m_nVertexPool = -1;
    for (int i = 0; i < m_pNames.count; ++i)
        delete[] m_pNames[i];
}

int Model::AddRef(Gob*) {
    return ++m_nRefCount;
}

void Model::AddRef(Model*) {
    ++m_nRefCount;
}

int Model::DelRef(Model* model) {
    if (model == nullptr)
        return 0;
    // Kept in a local because the model may be gone before the return. Only a count of exactly 0
    // frees: 1 drops to 0 and frees, while a model nobody referenced drops to -1 and stays.
    const int left = --model->m_nRefCount;
    if (left == 0)
        MaxTree::foobar(model);
    return left;
}

void Model::ReleaseSupermodel() {
    Model* super = m_pSupermodel;
    // Cleared before the reference is dropped, so nothing that runs while the supermodel is freed
    // can reach it through this model.
    m_pSupermodel = nullptr;
    if (super != nullptr)
        DelRef(super);
}

void Model::InternalDestructor() {
    RemoveModel(this);
    ReleaseSupermodel();
    for (int i = m_pAnimations.count - 1; i >= 0; --i) {
        Animation* animation = m_pAnimations[i];
        if (animation != nullptr && animation->m_pDestructor != nullptr)
            animation->m_pDestructor(animation);
    }
    if (m_pRootNode != nullptr)
        m_pRootNode->DestructorDispatch();
}

// Null is stored as an empty name and duplicates get entries of their own. The list owns the
// copies until ~Model deletes them.
int Model::AddName(const char* name) {
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    char* copy = new char[length + 1];
    if (length > 0)
        std::memcpy(copy, name, length);
    copy[length] = '\0';
    m_pNames.Add(copy);
    return m_pNames.count - 1;
}

void ModelDestructor(MaxTree* tree) {
    if (Model* model = tree != nullptr ? tree->AsModel() : nullptr)
        model->InternalDestructor();
}

int ModelParseField(MaxTree* tree, char* line) {
    Model* model = tree != nullptr ? tree->AsModel() : nullptr;
    return model != nullptr && line != nullptr ? model->InternalParseField(line) : 0;
}

int AnimationParseField(MaxTree* tree, char* line) {
    Animation* animation = tree != nullptr ? tree->AsAnimation() : nullptr;
    return animation != nullptr && line != nullptr ? animation->InternalParseField(line) : 0;
}

// The release routine stays MaxTreeDestructor, set by the base constructor.
Animation::Animation(const char* name) : MaxTree(name) {
    m_nKind = MAXTREE_ANIMATION_ID;
    m_pParseField = AnimationParseField;
    std::memset(m_szAnimRootName, 0, sizeof(m_szAnimRootName));
}

Animation::~Animation() {
    m_nKind = 0;
}

void Animation::AddEvent(float time, const char* name) {
    AnimationEvent event{};
    event.m_fTime = time;
    std::snprintf(event.m_szName, sizeof(event.m_szName), "%s", name != nullptr ? name : "");
    int position = 0;
    // The strict comparison puts a new event ahead of its equals: with events at 0.2 and 0.5,
    // another at 0.5 goes in at position 1.
    while (position < m_pEvents.count && m_pEvents[position].m_fTime < time)
        ++position;
    m_pEvents.Insert(event, position);
}
