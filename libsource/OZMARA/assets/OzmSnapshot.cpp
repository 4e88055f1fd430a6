#include "OzmSnapshot.h"

void OzmSaveGameSnapshot(char*, int, bool) {}
