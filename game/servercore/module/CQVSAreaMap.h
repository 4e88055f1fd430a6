#pragma once
#include "Vector.h"

// The module's area map: explored points and the party members' places on
// it. Nothing is recorded yet. Game thread only.
class CQVSAreaMap {
public:
    CQVSAreaMap();
    virtual ~CQVSAreaMap();

    virtual void SetWorldPointExplored(const Vector& position, int explored);
    virtual void SetPartyMemberWorldLocation(int slot, const Vector& position);
    virtual void SetPartyMemberWorldOrientation(int slot, const Vector& orientation);
};
