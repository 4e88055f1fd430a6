/*
 * Defines the single shared service table, whose calls start out null.
 */
#include "CQVSAreaServices.h"

CQVSAreaServices g_cQVSAreaServices;
