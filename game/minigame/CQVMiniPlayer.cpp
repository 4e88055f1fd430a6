#include "CQVMiniPlayer.h"

#include "COzmObject.h"

CQVMiniPlayer::CQVMiniPlayer(CQVMiniGame* game)
    : CQVTrackFollower(game, KIND_PLAYER),
      m_pCameraHook(nullptr),
      m_bCameraRotate(0),
      m_fMinSpeed(0.0f),
      m_fMaxSpeed(0.0f),
      m_fAccelerationPerSecond(0.0f),
      m_vOffset(0.0f, 0.0f, 0.0f),
      m_vTunnelPos(0.0f, 0.0f, 0.0f),
      m_vTunnelNeg(0.0f, 0.0f, 0.0f),
      m_vTunnelInfinite(0.0f, 0.0f, 0.0f),
      m_vStartOffset(0.0f, 0.0f, 0.0f) {}

CQVMiniPlayer::~CQVMiniPlayer() {
    delete m_pCameraHook;
}

void CQVMiniPlayer::SetLooping(int32_t count) {
    if (count >= -1 && count != 0) {
        m_nLoops = count;
    }
}

void CQVMiniPlayer::SetCameraHook(COzmObject* model, int rotate) {
    if (model != m_pCameraHook) {
        delete m_pCameraHook;
        m_pCameraHook = model;
    }
    m_bCameraRotate = static_cast<uint8_t>(rotate != 0);
    ReattachCameraHook(0);
}

void CQVMiniPlayer::ReattachCameraHook(int attachKind) {
    if (m_pCameraHook != nullptr && m_pTrack != nullptr) {
        m_pCameraHook->AttachToObject(m_pTrack, "modelhook", m_bCameraRotate ? attachKind : 0);
    }
}

void CQVMiniPlayer::SetOrigin(const Vector& origin) {
    m_vStartOffset = origin;
    m_vOffset = origin;
}
