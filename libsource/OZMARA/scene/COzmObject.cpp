#include "COzmObject.h"

COzmObject::COzmObject() : m_pExternalData(nullptr), m_nExternalDataType(0) {}

COzmObject::~COzmObject() = default;

Vector COzmObject::GetPosition() {
    return m_vPosition;
}

void COzmObject::SetPosition(const Vector& position) {
    m_vPosition = position;
}

Quaternion COzmObject::GetOrientation() {
    return m_qOrientation;
}

void COzmObject::SetOrientation(const Quaternion& orientation) {
    m_qOrientation = orientation;
}

int COzmObject::GetPartPosition(const char*, Vector&, Quaternion&) {
    return 0;
}

void COzmObject::SetExternalData(void* data) {
    m_pExternalData = data;
}

void* COzmObject::GetExternalData() {
    return m_pExternalData;
}

void COzmObject::SetExternalDataType(int type) {
    m_nExternalDataType = type;
}

int COzmObject::GetExternalDataType() {
    return m_nExternalDataType;
}
