#include "CQVSMessage.h"

CQVSMessage::CQVSMessage() = default;

CQVSMessage::~CQVSMessage() = default;

int CQVSMessage::HandlePlayerToServerMessage(uint32_t, uint8_t*, uint32_t) {
    return 0;
}

int CQVSMessage::HandleServerAdminToServerMessage(uint32_t, uint8_t*, uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerShutDownServer(uint32_t, uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerModule_SetPauseState(uint8_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLoadBar_EndStallEvent(int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerServerStatus(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToServerAdminServerStatus(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerCharList(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerGameObjUpdate(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerGameObjUpdate_ObjControl(CQVSPlayer*, uint64_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLogin_NeedCharacter(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToServerAdminPlayerList(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerPlayerList_Delete(uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLogin_Confirm(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerModule_Info(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerLogin_CharacterQuery(CQVSPlayer*, uint8_t, const int32_t*, const uint8_t*,
                                                        uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerExportReply(CQVSPlayer*) {
    return 0;
}

int CQVSMessage::SendServerToPlayerPlayModuleCharacterListResponse(uint32_t, uint64_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientMusicPlay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientMusicSetDelay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientMusicChangeTrack(uint32_t, int, int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientBattleMusicPlay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientBattleMusicChange(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientSoundLoopPlay(uint32_t, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientSoundLoopChange(uint32_t, int, int) {
    return 0;
}

int CQVSMessage::SendServerToPlayerAmbientSoundVolumeChange(uint32_t, int, int) {
    return 0;
}

void CQVSMessage::WriteVOIDPtr(const void*, uint32_t) {}

int CQVSMessage::SendServerToPlayerArea_Weather(CQVSPlayer*, uint8_t, int, uint8_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerArea_VisualEffect(CQVSPlayer*, int, const Vector&) {
    return 0;
}

int CQVSMessage::SendServerToPlayerArea_ClientArea(CQVSPlayer*, CQVSArea*, float, float, float, const Vector&,
                                                   int) {
    return 0;
}
