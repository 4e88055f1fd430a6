#include "CQVSAreaMap.h"

CQVSAreaMap::CQVSAreaMap() = default;

CQVSAreaMap::~CQVSAreaMap() = default;

void CQVSAreaMap::SetWorldPointExplored(const Vector&, int) {}

void CQVSAreaMap::SetPartyMemberWorldLocation(int, const Vector&) {}

void CQVSAreaMap::SetPartyMemberWorldOrientation(int, const Vector&) {}
