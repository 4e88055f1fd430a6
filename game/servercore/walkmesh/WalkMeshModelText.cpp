/*
 * Defines the shared model text source, null until the program installs one.
 */
#include "WalkMeshModelText.h"

WalkMeshModelTextSource g_pWalkMeshModelTextSource = nullptr;
