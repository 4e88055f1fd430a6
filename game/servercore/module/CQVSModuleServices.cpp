/*
 * Defines the one shared service table, its calls null at first.
 */
#include "CQVSModuleServices.h"

CQVSModuleServices g_cQVSModuleServices;
