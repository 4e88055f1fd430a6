// Spoken lines and the objects that listen for them.
#include "CQVSObject.h"

void CQVSObject::BroadcastDialog(const CQelString&, float, int) {}
