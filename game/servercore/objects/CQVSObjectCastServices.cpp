/*
 * Defines the shared call table and resolves the running module; an installed GetModule decides
 * alone, even when it returns null.
 */
#include "CQVSObjectCastServices.h"

#include "CServerQelAppInternal.h"

CQVSObjectCastServices g_cQVSObjectCastServices;

CQVSModule* QVSObjectCastModule() {
    if (g_cQVSObjectCastServices.GetModule) {
        return g_cQVSObjectCastServices.GetModule();
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->GetModule() : nullptr;
}
