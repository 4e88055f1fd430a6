#include "Gob.h"

#include "MaxTree.h"
#include "OzmScene.h"
#include "Part.h"
#include "WinRuntimeExtras.h"

List<Gob*>& gobs() {
    static List<Gob*>* registry = new List<Gob*>;
    return *registry;
}

int FindGobIdx(const char* name) {
    List<Gob*>& registry = gobs();
    int lo = 0;
    int hi = registry.count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (_stricmp(name, registry[mid]->m_sName.c_str()) <= 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

Gob::Gob(const char* name) : m_sName(name != nullptr ? name : "") {
    gobs().Insert(this, FindGobIdx(m_sName.c_str()));
}

Gob::~Gob() {
    gobs().Remove(this);
    delete m_pRootPart;
    if (m_pModel != nullptr)
        Model::DelRef(m_pModel);
}

void Gob::DoEvent(const char*, void*) {}

void Gob::Animate(float) {}

void Gob::GetMinimumBoundingBox() {}

void Gob::AnimateExternal(float dt) {
    if (m_pScene == nullptr) {
        Animate(dt);
        return;
    }
    ++m_pScene->m_nAnimationStamp;
    Animate(dt);
    ++m_pScene->m_nAnimationStamp;
}
