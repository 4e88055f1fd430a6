/*
 * Defines the one table of client calls that the engine commands share; its pointers start null,
 * so the commands can run before a client fills them in.
 */
#include "CQVCommandClientServices.h"

CQVCommandClientServices g_cQVCommandClientServices;
