/*
 * Holds the one shared table of save calls, null until installed.
 */
#include "CSaveGameServices.h"

CSaveGameServices g_cSaveGameServices;
