/*
 * Defines the base object's constructor, which only stores its arguments, and the destructor.
 */
#include "CGameObject.h"

CGameObject::CGameObject(uint8_t objectType, uint64_t id) : m_nObjectType(objectType), m_idSelf(id) {}

CGameObject::~CGameObject() = default;
