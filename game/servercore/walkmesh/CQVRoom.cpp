#include "CQVRoom.h"

void CQVRoom::SetRoomInfo(const CResRef& modelName, const Vector& position) {
    m_bNullRoom = modelName == "****" ? 1 : 0;
    m_cModelName = modelName;
    m_vPosition = position;
}
