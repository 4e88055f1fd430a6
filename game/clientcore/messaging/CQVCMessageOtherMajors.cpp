// The server-to-player handlers whose readers come with the chat and sound,
// journal, combat feedback and GUI parts of the client. Until those parts exist each takes its body unread
// and accepts it, so that the frame changes nothing.
#include "CQVCMessage.h"

int CQVCMessage::HandleServerToPlayerChat(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerCheatMessage(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerCombatRound(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerGUICharacterSheet(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerSound(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerActiveItemPropertyUpdate(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerGuiContainerObjectMessage(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerVoiceChatMessage(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerJournalMessage(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerLevelUpMessage(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerPopUpGUIPanel(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerAmbient(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerCharacterDownload(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerSaveLoad(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerGuiTimingEvent(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerMapPinEnabled() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerMapPinReferenceNumber() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerDebugInfo() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerModuleUpdate_Time() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerExportReply() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerModule_EndStartNewModule() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerSaveGameStatus() {
    return SkipBody(1);
}

int CQVCMessage::HandlePlayerToServerShutDownServer() {
    return SkipBody(1);
}
