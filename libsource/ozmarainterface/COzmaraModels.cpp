/*
 * Both loads demand the resource, then let Finish record the data pointer or release the demand.
 */
#include "COzmaraModels.h"

int COzmaraModel::Load() {
    if (!DemandData())
        return 0;
    return Finish(m_pRes->GetMDLDataPtr() != nullptr, m_pRes->GetMDLDataPtr());
}

int COzmaraModelX::Load() {
    if (!DemandData())
        return 0;
    return Finish(m_pRes->GetMDXDataPtr() != nullptr, m_pRes->GetMDXDataPtr());
}
