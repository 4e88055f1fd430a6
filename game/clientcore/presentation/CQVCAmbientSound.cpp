#include "CQVCAmbientSound.h"

#include "CQVCMessage.h"

CQVCAmbientSound::CQVCAmbientSound() {}

CQVCAmbientSound::CQVCAmbientSound(CQVCArea* area) : m_pArea(area) {}

CQVCAmbientSound::~CQVCAmbientSound() {}

int CQVCAmbientSound::LoadFromMessage(CQVCMessage* message) {
    m_bMusicOn = message->ReadBOOL();
    m_bBattleOn = message->ReadBOOL();
    m_bAmbientOn = message->ReadBOOL();
    m_nMusicDelay = message->ReadINT();
    m_nMusicDay = message->ReadINT();
    m_nMusicNight = message->ReadINT();
    m_nBattle = message->ReadINT();
    m_nAmbientDay = message->ReadINT();
    m_nAmbientNight = message->ReadINT();
    m_nAmbientDayVolume = message->ReadBYTE();
    m_nAmbientNightVolume = message->ReadBYTE();
    return message->MessageReadOverflow() ? 0 : 1;
}

void CQVCAmbientSound::StopSounds(int) {}

void CQVCAmbientSound::StartSounds() {}

void CQVCAmbientSound::Update() {}

void CQVCAmbientSound::UpdateTimeOfDay() {}

void CQVCAmbientSound::Thunder(int distant) {
    ++(distant ? m_nDistantThunder : m_nNearThunder);
}
