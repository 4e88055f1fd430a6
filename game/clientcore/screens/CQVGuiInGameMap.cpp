#include "CQVGuiInGameMap.h"

int g_bShowFogOfWar = 1;
