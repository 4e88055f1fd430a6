/*
 * Holds one area's music and ambient-sound settings and passes changes on to the players whose
 * creatures are in that area. A setter stores the new value first, then sends it through
 * SendToPlayersInArea, which builds the list of player ids afresh for each change. Most setters
 * return early when the value is unchanged, so repeating such a call costs no messages. Load and
 * Save move the delay, tracks and volumes to and from a GFF struct, while PackIntoMessage writes
 * the complete state, play flags included, as one fixed block.
 */
#include "CQVSAmbientSound.h"

#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CServerQelAppInternal.h"

namespace {
// Sent as the argument after the player id in the track and volume messages, to tell which half of
// the day the value belongs to.
const int kDay = 1;
const int kNight = 0;

// Writes the low byte first and moves the caller's pointer on by four, so successive calls lay
// values end to end. For example, 5000 (0x1388) becomes 88 13 00 00. The unsigned copy keeps the
// shifts well defined for negative values: -1 becomes four FF bytes.
void PutInt(uint8_t*& out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        *out++ = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Null when there is no server application or it has no message object; SendToPlayersInArea then
// sends nothing.
CQVSMessage* ServerMessage() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}
}  // namespace

// These defaults stand until a setter or Load replaces them; nothing is sent from here.
CQVSAmbientSound::CQVSAmbientSound(uint64_t areaId)
    : m_bMusicPlaying(1),
      m_nMusicDelay(5000),
      m_nMusicDayTrack(2),
      m_nMusicNightTrack(3),
      m_bBattleMusicPlaying(0),
      m_nBattleMusicTrack(1),
      m_bAmbientPlaying(1),
      m_nAmbientDayTrack(1),
      m_nAmbientNightTrack(2),
      m_nAmbientDayVolume(0),
      m_nAmbientNightVolume(0),
      m_oidArea(areaId) {}

int CQVSAmbientSound::GetPlayersInArea(CQelArrayList<uint32_t>* players) {
    // Emptied before the server check, so the caller never sees old ids, even when the result is
    // 0.
    players->SetSize(0);
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr) {
        return 0;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
        // A player without a game object, or whose object is not a creature, is left out even if
        // connected.
        if (object != nullptr && object->AsQVSCreature() != nullptr && object->GetAreaId() == m_oidArea) {
            players->Add(player->m_nPlayerID);
        }
    }
    return players->m_nCount;
}

// Calls send once per player id found in the area. The ids are copied out first, so the server's
// player list is not being walked while messages go out. Without a message object the setter's
// stored value still stands; only the sending is skipped.
template <typename Send>
void CQVSAmbientSound::SendToPlayersInArea(Send send) {
    CQelArrayList<uint32_t> players;
    GetPlayersInArea(&players);
    CQVSMessage* message = ServerMessage();
    if (message == nullptr) {
        return;
    }
    for (int i = 0; i < players.m_nCount; ++i) {
        send(message, players[i]);
    }
}

void CQVSAmbientSound::PlayMusic(int on) {
    // No check for an unchanged value here: each call sends, even if the flag is already the same.
    m_bMusicPlaying = on;
    SendToPlayersInArea([on](CQVSMessage* m, uint32_t id) { m->SendServerToPlayerAmbientMusicPlay(id, on); });
}

void CQVSAmbientSound::SetMusicDelay(int milliseconds) {
    if (milliseconds == m_nMusicDelay) {
        return;
    }
    m_nMusicDelay = milliseconds;
    SendToPlayersInArea([milliseconds](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientMusicSetDelay(id, milliseconds);
    });
}

// The flag is not stored; it only travels with this message, so neither Save nor PackIntoMessage
// can reproduce it.
void CQVSAmbientSound::SetMusicDayTrack(int track, int flag) {
    m_nMusicDayTrack = track;
    SendToPlayersInArea([track, flag](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientMusicChangeTrack(id, kDay, track, flag);
    });
}

void CQVSAmbientSound::SetMusicNightTrack(int track, int flag) {
    // An unchanged track returns here, so a different flag on its own reaches nobody.
    if (track == m_nMusicNightTrack) {
        return;
    }
    m_nMusicNightTrack = track;
    SendToPlayersInArea([track, flag](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientMusicChangeTrack(id, kNight, track, flag);
    });
}

void CQVSAmbientSound::PlayBattleMusic(int on) {
    if (on == m_bBattleMusicPlaying) {
        return;
    }
    m_bBattleMusicPlaying = on;
    SendToPlayersInArea(
        [on](CQVSMessage* m, uint32_t id) { m->SendServerToPlayerAmbientBattleMusicPlay(id, on); });
}

void CQVSAmbientSound::SetBattleMusicTrack(int track) {
    if (track == m_nBattleMusicTrack) {
        return;
    }
    m_nBattleMusicTrack = track;
    SendToPlayersInArea(
        [track](CQVSMessage* m, uint32_t id) { m->SendServerToPlayerAmbientBattleMusicChange(id, track); });
}

void CQVSAmbientSound::PlayAmbientSound(int on) {
    m_bAmbientPlaying = on;
    SendToPlayersInArea(
        [on](CQVSMessage* m, uint32_t id) { m->SendServerToPlayerAmbientSoundLoopPlay(id, on); });
}

void CQVSAmbientSound::SetAmbientDayTrack(int track) {
    if (track == m_nAmbientDayTrack) {
        return;
    }
    m_nAmbientDayTrack = track;
    SendToPlayersInArea([track](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientSoundLoopChange(id, kDay, track);
    });
}

void CQVSAmbientSound::SetAmbientNightTrack(int track) {
    if (track == m_nAmbientNightTrack) {
        return;
    }
    m_nAmbientNightTrack = track;
    SendToPlayersInArea([track](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientSoundLoopChange(id, kNight, track);
    });
}

void CQVSAmbientSound::SetAmbientDayVolume(int volume) {
    // The range test must come before the narrowing to a byte: 300 would otherwise be stored as
    // 44. Out-of-range volumes are ignored, not clamped.
    if (volume < 0 || volume > 100 || volume == m_nAmbientDayVolume) {
        return;
    }
    m_nAmbientDayVolume = static_cast<uint8_t>(volume);
    SendToPlayersInArea([volume](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientSoundVolumeChange(id, kDay, volume);
    });
}

void CQVSAmbientSound::SetAmbientNightVolume(int volume) {
    if (volume < 0 || volume > 100 || volume == m_nAmbientNightVolume) {
        return;
    }
    m_nAmbientNightVolume = static_cast<uint8_t>(volume);
    SendToPlayersInArea([volume](CQVSMessage* m, uint32_t id) {
        m->SendServerToPlayerAmbientSoundVolumeChange(id, kNight, volume);
    });
}

// Sends nothing to players and leaves the three play flags as they were. Each read is handed the
// member's current value as its default.
int CQVSAmbientSound::Load(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nMusicDelay = gff->ReadFieldINT(s, "MusicDelay", found, m_nMusicDelay);
    m_nMusicDayTrack = gff->ReadFieldINT(s, "MusicDay", found, m_nMusicDayTrack);
    m_nMusicNightTrack = gff->ReadFieldINT(s, "MusicNight", found, m_nMusicNightTrack);
    m_nBattleMusicTrack = gff->ReadFieldINT(s, "MusicBattle", found, m_nBattleMusicTrack);
    m_nAmbientDayTrack = gff->ReadFieldINT(s, "AmbientSndDay", found, m_nAmbientDayTrack);
    m_nAmbientNightTrack = gff->ReadFieldINT(s, "AmbientSndNight", found, m_nAmbientNightTrack);
    // The volumes are bytes: a stored value keeps only its low byte.
    m_nAmbientDayVolume =
        static_cast<uint8_t>(gff->ReadFieldINT(s, "AmbientSndDayVol", found, m_nAmbientDayVolume));
    m_nAmbientNightVolume =
        static_cast<uint8_t>(gff->ReadFieldINT(s, "AmbientSndNitVol", found, m_nAmbientNightVolume));
    return found ? 1 : 0;
}

// The labels must match those in Load exactly, including the shortened "AmbientSndNitVol". The
// three play flags are not written, so they do not survive a save.
int CQVSAmbientSound::Save(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldINT(s, m_nMusicDelay, "MusicDelay");
    gff->WriteFieldINT(s, m_nMusicDayTrack, "MusicDay");
    gff->WriteFieldINT(s, m_nMusicNightTrack, "MusicNight");
    gff->WriteFieldINT(s, m_nBattleMusicTrack, "MusicBattle");
    gff->WriteFieldINT(s, m_nAmbientDayTrack, "AmbientSndDay");
    gff->WriteFieldINT(s, m_nAmbientNightTrack, "AmbientSndNight");
    gff->WriteFieldINT(s, m_nAmbientDayVolume, "AmbientSndDayVol");
    gff->WriteFieldINT(s, m_nAmbientNightVolume, "AmbientSndNitVol");
    return 1;
}

// BOOL and INT are 32-bit little-endian, BYTE one byte.
void CQVSAmbientSound::PackIntoMessage(CQVSMessage* message) {
    // Nine 32-bit values and two bytes make 9 * 4 + 2 = 38 bytes, which PACKED_SIZE has to match.
    // The block carries no labels or count, so the order of the writes is the format: a reader
    // must take the fields in the same order and widths.
    uint8_t body[PACKED_SIZE];
    uint8_t* out = body;
    PutInt(out, m_bMusicPlaying);
    PutInt(out, m_bBattleMusicPlaying);
    PutInt(out, m_bAmbientPlaying);
    PutInt(out, m_nMusicDelay);
    PutInt(out, m_nMusicDayTrack);
    PutInt(out, m_nMusicNightTrack);
    PutInt(out, m_nBattleMusicTrack);
    PutInt(out, m_nAmbientDayTrack);
    PutInt(out, m_nAmbientNightTrack);
    *out++ = m_nAmbientDayVolume;
    *out++ = m_nAmbientNightVolume;
    message->WriteVOIDPtr(body, PACKED_SIZE);
}
