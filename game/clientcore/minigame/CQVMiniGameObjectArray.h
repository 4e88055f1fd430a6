#pragma once

// The objects of the current area's mini-game, owned by the client
// application. Mini-game objects come with the mini-games; until then the
// array is empty.
class CQVMiniGameObjectArray {
public:
    CQVMiniGameObjectArray() = default;
    CQVMiniGameObjectArray(const CQVMiniGameObjectArray&) = delete;
    CQVMiniGameObjectArray& operator=(const CQVMiniGameObjectArray&) = delete;

    int GetNumObjects() const { return 0; }
};
