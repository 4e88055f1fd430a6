#pragma once
#include "CGameObject.h"

// Base of the client's presentation twins of the server's objects.
class CQVCObject : public CGameObject {
public:
    explicit CQVCObject(uint8_t objectType = 0, uint64_t id = 0x7F000000);
    ~CQVCObject() override;

    CQVCObject* AsQVCObject() override { return this; }
};
