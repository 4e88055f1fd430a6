#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

// What both halves know of a layout room: its model, where it stands and its
// environment audio. "****" as the model name marks an empty (null) room.
class CQVRoom {
public:
    CQVRoom() = default;
    virtual ~CQVRoom() = default;
    CQVRoom(const CQVRoom&) = delete;
    CQVRoom& operator=(const CQVRoom&) = delete;

    void SetRoomInfo(const CResRef& modelName, const Vector& position);
    // The first of the n entries whose room name equals the model name
    // (ignoring case) gives the environment audio and the ambient scale; a
    // null room keeps its values.
    void SetRoomEnvAudioProps(int n, const CQelString* names, const int32_t* audio, const float* scales);

    Vector m_vPosition;
    Quaternion m_qOrientation;
    CResRef m_cModelName;
    int32_t m_nEnvAudio = 0;
    float m_fAmbientScale = 1.0f;
    int32_t m_bNullRoom = 0;
};
