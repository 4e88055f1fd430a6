/*
 * Defines the one shared service table; its calls start out null.
 */
#include "CQVSAreaUpdateServices.h"

CQVSAreaUpdateServices g_cQVSAreaUpdateServices;
