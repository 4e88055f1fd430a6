#pragma once
#include <cstdint>

class CQVCObject;
class CQVCCreature;

// Base of every client and server world object: its type byte and id, and
// the typed casts, which give null for other kinds.
class CGameObject {
public:
    explicit CGameObject(uint8_t objectType = 0, uint64_t id = 0x7F000000);
    virtual ~CGameObject();

    virtual CQVCObject* AsQVCObject() { return nullptr; }
    virtual CQVCCreature* AsQVCCreature() { return nullptr; }

    uint8_t m_nObjectType;
    uint64_t m_idSelf;
};
