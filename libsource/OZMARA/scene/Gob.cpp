#include "Gob.h"

#include "MaxTree.h"
#include "Part.h"

Gob::Gob(const char* name) : m_sName(name != nullptr ? name : "") {}

Gob::~Gob() {
    delete m_pRootPart;
    if (m_pModel != nullptr)
        Model::DelRef(m_pModel);
}
