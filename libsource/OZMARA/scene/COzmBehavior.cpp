#include "COzmBehavior.h"

#include "COzmObject.h"

int COzmBehavior::Control(float) {
    return m_pObject != nullptr && m_pObject->GetBehavior() == this ? 1 : 0;
}

COzmBehaviorAttach::COzmBehaviorAttach(COzmObject* object, COzmObject* target, const char* part)
    : COzmBehavior(object), m_pTarget(target), m_sPart(part != nullptr ? part : "") {}

int COzmBehaviorAttach::Control(float seconds) {
    Vector position;
    Quaternion orientation;
    if (m_pObject != nullptr && m_pTarget != nullptr &&
        m_pTarget->GetPartPosition(m_sPart.c_str(), position, orientation)) {
        m_pObject->SetPosition(position);
        m_pObject->SetOrientation(orientation);
    }
    return COzmBehavior::Control(seconds);
}
