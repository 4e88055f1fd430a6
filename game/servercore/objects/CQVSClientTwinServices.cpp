/*
 * Defines the one shared call table, whose entries start out null.
 */
#include "CQVSClientTwinServices.h"

CQVSClientTwinServices g_cQVSClientTwinServices;
