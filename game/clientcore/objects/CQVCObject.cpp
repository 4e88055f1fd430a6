#include "CQVCObject.h"

CQVCObject::CQVCObject(uint8_t objectType, uint64_t id) : CGameObject(objectType, id) {}

CQVCObject::~CQVCObject() = default;
