// The server-to-player handlers whose readers come with the chat and sound,
// inventory, journal, combat feedback, projectile and GUI parts of the
// client. Until those parts exist each takes its body unread
// and accepts it, so that the frame changes nothing.
#include "CQVCMessage.h"

// Records of the object-update stream whose kinds are not read yet: the
// record is refused and the rest of the body dropped, since its length is
// not known.
int CQVCMessage::HandleServerToPlayerDoorUpdate_Add() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerDoorUpdate_Delete() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerPlaceableUpdate_Add() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerPlaceableUpdate_Delete() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerTriggerUpdate_Add() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerTriggerUpdate_Delete() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerAreaOfEffectUpdate_Add() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerAreaOfEffectUpdate_Delete() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerItemUpdate_Add() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerItemUpdate_Delete() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerUpdate_PlayerInfo() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerUpdate_GuiContainer() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerUpdate_GuiInventory() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerUpdate_GuiQuickbarItemUseCount() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerUpdate_CharacterSheet() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerCreatureUpdate_StripEquippedItems() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerItemUpdate_DestroyItem() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerItemScript_Add() {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerDoorUpdate_Update(uint64_t, uint32_t) {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerPlaceableUpdate_Update(uint64_t, uint32_t) {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerTriggerUpdate_Update(uint64_t, uint32_t) {
    return SkipBody(0);
}

int CQVCMessage::HandleServerToPlayerUpdate_GuiRepository(uint8_t) {
    return SkipBody(0);
}

// An item's update carries nothing after the shared part.
int CQVCMessage::HandleServerToPlayerItemUpdate_Update(uint64_t, uint32_t) {
    return 1;
}

int CQVCMessage::HandleServerToPlayerChat(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerInventory(uint8_t) {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerGuiInventory(uint8_t) {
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

int CQVCMessage::HandleServerToPlayerGuiQuickbar(uint8_t) {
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

int CQVCMessage::HandleServerToPlayerSafeProjectileSpell() {
    return SkipBody(1);
}

int CQVCMessage::HandleServerToPlayerSafeProjectileProjectile() {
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
