#pragma once
// A fixed obstacle of an area mini-game, placed from the area layout.
#include "CQVMiniGameObject.h"

class CQVMiniObstacle : public CQVMiniGameObject {
public:
    explicit CQVMiniObstacle(const CQelString& name) : CQVMiniGameObject(name) {}

    CQVMiniObstacle* AsObstacle() override { return this; }
};
