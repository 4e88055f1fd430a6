/*
 * Holds the mini-game's single service table, every call null until installed.
 */
#include "CQVMiniGameServices.h"

CQVMiniGameServices g_cQVMiniGameServices;
