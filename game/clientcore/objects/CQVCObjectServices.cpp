/*
 * Holds the one shared service table, whose entries start null.
 */
#include "CQVCObjectServices.h"

CQVCObjectServices g_cQVCObjectServices;
