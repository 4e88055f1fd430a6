#pragma once
// The client area as the client objects use it. Its loading, rooms,
// weather and effects come with the client area's own code; until then it
// answers what an area without rooms answers. Game thread only.
#include "CGameObject.h"
#include "Vector.h"

class CQVCArea : public CGameObject {
public:
    CQVCArea();
    ~CQVCArea() override;

    CQVCArea* AsQVCArea() override { return this; }

    // Every position counts as visible.
    virtual int GetObjectsAtPositionVisible(const Vector& position);
    // Plays the "visualeffects" row once at the position; 1 when it plays.
    virtual int ApplyFireAndForgetVisualEffect(int visual, const Vector& position);
};
