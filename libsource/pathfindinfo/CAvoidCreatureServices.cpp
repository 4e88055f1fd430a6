/*
 * Defines the planner's global service pointer, null at start, and the interface's destructor.
 */
#include "CAvoidCreatureServices.h"

CAvoidCreatureServices* g_pAvoidCreatureServices = nullptr;

CAvoidCreatureServices::~CAvoidCreatureServices() = default;
