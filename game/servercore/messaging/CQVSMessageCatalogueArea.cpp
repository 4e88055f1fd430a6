// The server-to-player messages of areas: the area a player enters, visual
// effects, weather, and the area's music and ambient sound.
#include <cmath>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CLoopingVisualEffect.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

namespace {

// Builds and sends the messages that describe an area to a client. A sender opens a buffer with
// CreateWriteMessage, writes its fields in a fixed order, and ends with SendWrittenMessage, which
// takes the player id and the major and minor numbers of the message. The order of the writes is
// the layout on the wire, so a field moved, added or dropped here needs the same change in the
// code that reads it. The buffer belongs to the CQVSMessage object, so one message has to be
// finished before the next is begun. Most music and sound senders share SendAmbientMessage, which
// writes an optional flag and then an optional number.
const uint8_t kMajorArea = 4;
const uint8_t kCatalogueAreaMajorGameObjUpdate = 5;
const uint8_t kMajorAmbient = 40;
const uint32_t kCatalogueAreaNoLanguagePlayer = 0xFFFFFFFFu;
const uint64_t kCatalogueAreaNoObject = CGameObjectArray::INVALIDOBJID;
// The client area message reserves room for the whole area description.
const uint32_t kClientAreaSizeHint = 65536;

CServerQelAppInternal* CatalogueAreaServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Gives null when the server is not there, when the id is the invalid one, when no object has it,
// or when the object is not a CQVSObject, so callers need a single null test.
CQVSObject* CatalogueAreaServerObject(uint64_t id) {
    CServerQelAppInternal* server = CatalogueAreaServer();
    CGameObject* object =
        server != nullptr && id != kCatalogueAreaNoObject ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// Without rules or without the table the count is 0, and ChooseLoadScreenRow then turns a value of
// 0 or more into row 0.
int LoadScreenRows() {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pAreaTransitionTable
                      : nullptr;
    return table != nullptr ? table->GetNumRows() : 0;
}

}  // namespace

// A value past the table counts as 0, meaning no choice, and 0 leads to a random draw. With 10
// rows, 7 is returned as it is, while 12 becomes 0 and the draw gives rand % 8 + 2, a row from 2
// to 9. The test for 3 rows also keeps the modulo from dividing by zero when the table has 2.
uint8_t CQVSMessage::ChooseLoadScreenRow(int32_t value, int rows) {
    if (value >= rows) {
        value = 0;
    }
    if (value != 0) {
        return static_cast<uint8_t>(value);
    }
    // Rows 0 and 1 are never drawn at random; the draw is the game's shared
    // generator's.
    return rows >= 3 ? static_cast<uint8_t>(rand_wincompatible() % (rows - 2) + 2) : 0;
}

int CQVSMessage::SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y, float z,
                                                   const Vector& orientation, int flag) {
    CServerQelAppInternal* server = CatalogueAreaServer();
    if (server == nullptr || server->m_nServerMode != CServerQelAppInternal::SERVER_MODE_RUNNING ||
        player == nullptr || player->GetGameObject() == nullptr || area == nullptr) {
        return 0;
    }
    CreateWriteMessage(kClientAreaSizeHint, kCatalogueAreaNoLanguagePlayer, 1);
    int32_t value = player->m_nAreaTransition;
    // Both -1 and 1 leave the choice to the area's own load screen; another value was set for this
    // one transition and wins.
    if (value == -1 || value == 1) {
        value = area->m_nLoadScreenId;
    }
    WriteBYTE(ChooseLoadScreenRow(value, LoadScreenRows()));
    // The transition choice serves a single message: it is cleared here so that the next area
    // falls back to its own screen. This happens before the area is packed, so a failed pack uses
    // it up as well.
    player->m_nAreaTransition = -1;
    player->m_sAreaTransitionBMP = "";
    WriteFLOAT(x);
    WriteFLOAT(y);
    WriteFLOAT(z);
    // The facing goes out as one angle in radians and the z part is left out: an orientation of
    // (0, 1) gives about 1.571.
    WriteFLOAT(std::atan2(orientation.y, orientation.x));
    WriteBOOL(flag ? 1 : 0);
    CQVSModule* module = server->GetModule();
    // The cast through int32_t drops the fraction towards zero, so an entry at 12.9 is passed on
    // as 12.0. Without a module the entry point is the origin.
    const float entryX = module != nullptr ? static_cast<float>(static_cast<int32_t>(module->m_fEntryX)) : 0.0f;
    const float entryY = module != nullptr ? static_cast<float>(static_cast<int32_t>(module->m_fEntryY)) : 0.0f;
    const float entryZ = module != nullptr ? static_cast<float>(static_cast<int32_t>(module->m_fEntryZ)) : 0.0f;
    // If the area cannot be packed, the half-built message is abandoned and nothing reaches the
    // player.
    if (!area->PackAreaIntoMessage(entryX, entryY, entryZ, player)) {
        return 0;
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorArea, 1);
}

int CQVSMessage::SendServerToPlayerArea_VisualEffect(CQVSPlayer* player, int row, const Vector& position) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(14, kCatalogueAreaNoLanguagePlayer, 1);
    WriteWORD(static_cast<uint16_t>(row));
    WriteVector(position);
    return SendWrittenMessage(player->m_nPlayerID, kMajorArea, 2);
}

int CQVSMessage::SendServerToPlayerArea_Weather(CQVSPlayer* player, uint8_t kind, int started, uint8_t chanceRain) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(6, kCatalogueAreaNoLanguagePlayer, 1);
    WriteBYTE(kind);
    WriteBOOL(started ? 1 : 0);
    WriteBYTE(chanceRain);
    return SendWrittenMessage(player->m_nPlayerID, kMajorArea, 4);
}

int CQVSMessage::SendServerToPlayerGameObjUpdateVisEffect(CQVSPlayer* player, uint16_t effect, uint64_t objectId,
                                                          uint64_t beamSourceId, uint64_t secondId, uint8_t first,
                                                          uint8_t second, const Vector& position, float extra) {
    if (player == nullptr) {
        return 0;
    }
    CQVSObject* object = CatalogueAreaServerObject(objectId);
    // The position of a living server object wins over the caller's; the argument counts when the
    // id resolves to nothing.
    const Vector at = object != nullptr ? object->m_vPosition : position;
    CreateWriteMessage(64, kCatalogueAreaNoLanguagePlayer, 1);
    WriteOBJECTIDServer(objectId);
    WriteWORD(effect);
    WriteVector(at);
    // Only beams carry this second block, so the reader has to make the same beam test on the
    // effect number to know where the message ends.
    if (CLoopingVisualEffect::GetIsBeam(effect)) {
        CQVSObject* source = CatalogueAreaServerObject(beamSourceId);
        WriteOBJECTIDServer(beamSourceId);
        WriteOBJECTIDServer(secondId);
        WriteBYTE(first);
        WriteBYTE(second);
        WriteVector(source != nullptr ? source->m_vPosition : Vector());
        // The extra number follows only when the beam has no target object, which the reader can
        // tell from the id written first.
        if (objectId == kCatalogueAreaNoObject) {
            WriteFLOAT(extra);
        }
    }
    return SendWrittenMessage(player->m_nPlayerID, kCatalogueAreaMajorGameObjUpdate, 3);
}

// ---- Music and ambient sound ----

int CQVSMessage::SendAmbientMessage(uint32_t playerId, uint8_t minor, int withFlag, int flag, int withValue,
                                    int32_t value) {
    CreateWriteMessage(8, kCatalogueAreaNoLanguagePlayer, 1);
    // The two switches pick the layout, and the flag goes before the number when both are present.
    if (withFlag) {
        WriteBOOL(flag ? 1 : 0);
    }
    if (withValue) {
        WriteINT(value);
    }
    return SendWrittenMessage(playerId, kMajorAmbient, minor);
}

int CQVSMessage::SendServerToPlayerAmbientMusicPlay(uint32_t playerId, int on) {
    return SendAmbientMessage(playerId, 1, 1, on, 0, 0);
}

int CQVSMessage::SendServerToPlayerAmbientMusicSetDelay(uint32_t playerId, int milliseconds) {
    return SendAmbientMessage(playerId, 2, 0, 0, 1, milliseconds);
}

int CQVSMessage::SendServerToPlayerAmbientMusicChangeTrack(uint32_t playerId, int day, int track, int flag) {
    // Written out by hand because a second flag follows the number, which SendAmbientMessage has
    // no place for.
    CreateWriteMessage(12, kCatalogueAreaNoLanguagePlayer, 1);
    WriteBOOL(day ? 1 : 0);
    WriteINT(track);
    WriteBOOL(flag ? 1 : 0);
    return SendWrittenMessage(playerId, kMajorAmbient, 3);
}

int CQVSMessage::SendServerToPlayerAmbientBattleMusicPlay(uint32_t playerId, int on) {
    return SendAmbientMessage(playerId, 4, 1, on, 0, 0);
}

int CQVSMessage::SendServerToPlayerAmbientBattleMusicChange(uint32_t playerId, int track) {
    return SendAmbientMessage(playerId, 5, 0, 0, 1, track);
}

int CQVSMessage::SendServerToPlayerAmbientSoundLoopPlay(uint32_t playerId, int on) {
    return SendAmbientMessage(playerId, 6, 1, on, 0, 0);
}

// Here day travels in the flag slot and selects which of the two tracks is changed.
int CQVSMessage::SendServerToPlayerAmbientSoundLoopChange(uint32_t playerId, int day, int track) {
    return SendAmbientMessage(playerId, 7, 1, day, 1, track);
}

int CQVSMessage::SendServerToPlayerAmbientSoundVolumeChange(uint32_t playerId, int day, int volume) {
    return SendAmbientMessage(playerId, 8, 1, day, 1, volume);
}
