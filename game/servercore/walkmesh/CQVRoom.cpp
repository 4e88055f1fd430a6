/*
 * Stores a room's model and place, and looks up its environment audio by model name in parallel
 * arrays of n entries.
 */
#include "CQVRoom.h"

#include <strings.h>

void CQVRoom::SetRoomInfo(const CResRef& modelName, const Vector& position) {
    m_bNullRoom = modelName == "****" ? 1 : 0;
    m_cModelName = modelName;
    m_vPosition = position;
}

void CQVRoom::SetRoomEnvAudioProps(int n, const CQelString* names, const int32_t* audio, const float* scales) {
    if (m_bNullRoom) {
        return;
    }
    // One byte beyond the name length leaves space for the terminator.
    char model[CResRef::kLength + 1];
    m_cModelName.CopyToString(model);
    for (int i = 0; i < n; ++i) {
        if (strcasecmp(names[i].CStr(), model) == 0) {
            m_nEnvAudio = audio[i];
            m_fAmbientScale = scales[i];
            return;
        }
    }
}
