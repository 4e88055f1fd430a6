#include "CQVMiniPlayer.h"

CQVMiniPlayer::CQVMiniPlayer(const CQelString& name)
    : CQVTrackFollower(name),
      m_fMinSpeed(0.0f),
      m_fMaxSpeed(0.0f),
      m_fAccelerationPerSecond(0.0f),
      m_vOffset(0.0f, 0.0f, 0.0f),
      m_vTunnelPos(0.0f, 0.0f, 0.0f),
      m_vTunnelNeg(0.0f, 0.0f, 0.0f),
      m_vTunnelInfinite(0.0f, 0.0f, 0.0f),
      m_vStartOffset(0.0f, 0.0f, 0.0f) {}

void CQVMiniPlayer::SetOrigin(const Vector& origin) {
    m_vStartOffset = origin;
    m_vOffset = origin;
}
