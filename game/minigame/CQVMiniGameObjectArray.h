#pragma once
// The slots of the current area mini-game's objects, owned by the client
// application: 255 slots, 0 to 254, each empty or naming one object; the
// slot number is the object's id in scripts and 255 means none. The array
// does not own the objects; their mini-game adds and removes them. Game
// thread only.
#include <cstdint>

class CQVMiniGameObject;
class CQelString;

class CQVMiniGameObjectArray {
public:
    static constexpr int kSlotCount = 255;
    static constexpr uint8_t kNoSlot = 255;

    // The kinds a lookup asks for; a slot of another kind counts as empty.
    enum Kind {
        KIND_ANY = 0,
        KIND_PLAYER = 1,
        KIND_ENEMY = 2,
        KIND_OBSTACLE = 3,
        KIND_FOLLOWER = 4,
        KIND_TRIGGER = 5,  // an enemy with "Trigger" set
    };

    CQVMiniGameObjectArray();
    CQVMiniGameObjectArray(const CQVMiniGameObjectArray&) = delete;
    CQVMiniGameObjectArray& operator=(const CQVMiniGameObjectArray&) = delete;

    // Puts the object in the first empty slot and gives it that slot; the
    // slot, or kNoSlot when every slot is taken.
    uint8_t AddMiniGameObject(CQVMiniGameObject* object);
    // Empties the object's slot; the object keeps existing.
    void RemoveMiniGameObject(CQVMiniGameObject* object);
    // Null for a slot above 254, an empty slot or one of another kind.
    CQVMiniGameObject* GetMiniGameObject(uint32_t slot, int kind) const;
    // The first slot whose object's name matches, ignoring case; kNoSlot.
    uint8_t GetMiniGameObjectByName(const CQelString& name) const;
    int GetNumObjects() const;

private:
    CQVMiniGameObject* m_aObjects[kSlotCount];
};
