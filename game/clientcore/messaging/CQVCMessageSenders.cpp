// The player-to-server senders: every order of the player to the server as
// a frame 'p', major, minor and body.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "CClientQelApp.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "CQVCCreatureStats.h"
#include "CQVCLevelUpStats.h"
#include "CQVCMessage.h"
#include "CQVRules.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "QelNames.h"

namespace {

// First byte of each frame sent from here, ahead of major and minor.
constexpr uint8_t kDirectionPlayerToServer = 'p';
constexpr unsigned short kSendersCharacterFileType = 2015;
// The whole character file rides in one frame after the header and its
// length.
constexpr uint32_t kMaxCharacterFile = CQVMessage::kMaxMessageSize - CQVMessage::kHeaderSize - 4;
constexpr uint8_t kResurrectSoundGroup = 21;
// Added to the z of a cast position when it is written; the test whether there is a position uses
// the value without it.
constexpr float kCastHeightOffset = 0.3f;
// Compared with a squared length, so it stands for a distance of about 0.0032 from the origin, not
// 0.00001.
constexpr float kCastPositionEpsilon = 0.00001f;

}  // namespace

// Last step of each sender that uses the network. It writes direction, major and minor over the
// first three bytes of the frame, so the caller's buffer must start with room for the header.
// Frames that are null, shorter than a header or longer than the payload limit are refused with 0.
int CQVCMessage::SendPlayerToServerMessage(uint8_t major, uint8_t minor, uint8_t* frame, uint32_t length) {
    uint8_t headerOnly[kHeaderSize];
    // A length of 0 asks for a bare header, which is built in a local buffer; the frame pointer
    // passed in is then ignored and may be null.
    if (length == 0) {
        frame = headerOnly;
        length = kHeaderSize;
    }
    if (frame == nullptr || length < kHeaderSize || m_pNetLayer == nullptr) {
        return 0;
    }
    if (length > CNetLayer::kMaxPayload) {
        CQelDebug::Warning(__LINE__, __FILE__, "CQVCMessage: player-to-server frame too long, not sent");
        return 0;
    }
    frame[0] = kDirectionPlayerToServer;
    frame[1] = major;
    frame[2] = minor;
    return m_pNetLayer->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, frame, length, 0);
}

// Finishes the message begun with CreateWriteMessage: senders create it, write the fields in wire
// order and then call this. If no write message can be fetched, nothing is sent and the result is
// 0.
int CQVCMessage::SendPlayerToServerFrame(uint8_t major, uint8_t minor) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendPlayerToServerMessage(major, minor, frame, length);
}

namespace {

// A message without a body.
int SendEmpty(CQVCMessage& message, uint8_t major, uint8_t minor) {
    // The message is created even though it has no body, because SendPlayerToServerFrame takes its
    // frame from the current write message.
    message.CreateWriteMessage(0, 0xFFFFFFFFu, 1);
    return message.SendPlayerToServerFrame(major, minor);
}

// Shared by the orders whose whole body is one object id of eight bytes.
int SendObjectId(CQVCMessage& message, uint8_t major, uint8_t minor, uint64_t id) {
    message.CreateWriteMessage(8, 0xFFFFFFFFu, 1);
    message.WriteOBJECTIDClient(id);
    return message.SendPlayerToServerFrame(major, minor);
}

// Saving and loading have the same body and major 3, and differ only in the minor. The 16 cannot
// be the exact length, as the two strings vary.
int SendSaveOrLoad(CQVCMessage& message, uint8_t minor, uint32_t number, const CQelString& first,
                   const CQelString& second) {
    message.CreateWriteMessage(16, 0xFFFFFFFFu, 1);
    message.WriteDWORD(number);
    message.WriteCQelString(first);
    message.WriteCQelString(second);
    return message.SendPlayerToServerFrame(3, minor);
}

// An exact comparison: only a position with all three parts zero counts as origin, while (0, 0,
// 0.001) does not.
bool IsOrigin(const Vector& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace

int CQVCMessage::SendPlayerToServerStatus_RequestStatus() {
    return SendEmpty(*this, 1, 0);
}

// Sends the character as a length and then that many bytes. The flag selects the minor, 19 when
// set and 1 when not.
int CQVCMessage::SendPlayerToServerLogin_LoginLocalCharacter(const uint8_t* bytes, uint32_t length,
                                                             int flag) {
    // A null pointer is accepted only together with length 0, which sends an empty character.
    if (bytes == nullptr && length != 0) {
        return 0;
    }
    // Four bytes are added for the length field in front of the data. A length beyond the limit
    // passes 0 here, which also keeps the addition from wrapping round near the top of the 32-bit
    // range.
    CreateWriteMessage(length <= kMaxCharacterFile ? length + 4 : 0, 0xFFFFFFFFu, 1);
    WriteDWORD(length);
    WriteVOIDPtr(bytes, length);
    return SendPlayerToServerFrame(2, flag != 0 ? 19 : 1);
}

// Reads the named character file and hands its bytes to the overload above. It returns 0 without
// sending if the name, the opening, the size or the read fails.
int CQVCMessage::SendPlayerToServerLogin_LoginLocalCharacter(const CResRef& name, int flag) {
    // The name becomes a path: a resource name only.
    const CQelString text(name.GetResRefStr());
    // Must come before the path is put together, so that a name which is not a plain resource name
    // never reaches the file system.
    if (!QelIsResourceName(text)) {
        return 0;
    }
    // The name "test" in any case is read from LOCALVAULT:, every other name from TEMP:. So "Test"
    // opens "LOCALVAULT:Test"; the spelling of the name is kept.
    const CQelString path = CQelString(strcasecmp(text.CStr(), "test") == 0 ? "LOCALVAULT:" : "TEMP:") + text;
    CQelFile file(path, kSendersCharacterFileType, CQelString("rb"));
    if (!file.FileOpened()) {
        return 0;
    }
    const unsigned size = file.GetSize();
    // Tested before the buffer is allocated, so an oversized file is neither read nor cut to fit.
    if (size > kMaxCharacterFile) {
        CQelDebug::Warning(__LINE__, __FILE__, "CQVCMessage: character file too long for a login frame");
        return 0;
    }
    std::vector<uint8_t> bytes(size + 4);
    // A short read is refused, since the length sent would no longer match the data. An empty file
    // skips the read and goes out with length 0.
    if (size > 0 && file.Read(bytes.data(), 1, size) != size) {
        return 0;
    }
    file.Close();
    return SendPlayerToServerLogin_LoginLocalCharacter(bytes.data(), size, flag);
}

int CQVCMessage::SendPlayerToServerLogin_LoginIFOCharacter() {
    return SendEmpty(*this, 2, 15);
}

int CQVCMessage::SendPlayerToServerModule_ModuleLoaded() {
    return SendEmpty(*this, 3, 2);
}

int CQVCMessage::SendPlayerToServerModule_SaveGame(uint32_t number, const CQelString& first,
                                                   const CQelString& second) {
    return SendSaveOrLoad(*this, 4, number, first, second);
}

int CQVCMessage::SendPlayerToServerModule_LoadGame(uint32_t number, const CQelString& first,
                                                   const CQelString& second) {
    return SendSaveOrLoad(*this, 5, number, first, second);
}

int CQVCMessage::SendPlayerToServerArea_AreaLoaded() {
    return SendEmpty(*this, 4, 3);
}

int CQVCMessage::SendPlayerToServerInput_Attack(uint64_t target, uint16_t feat) {
    CreateWriteMessage(10, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(target);
    WriteWORD(feat);
    return SendPlayerToServerFrame(6, 2);
}

int CQVCMessage::SendPlayerToServerInput_ChangeDoorState(uint64_t door, uint16_t action) {
    CreateWriteMessage(10, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(door);
    WriteWORD(action);
    return SendPlayerToServerFrame(6, 3);
}

int CQVCMessage::SendPlayerToServerInput_UseSkill(uint8_t skill, uint8_t subSkill, uint64_t target,
                                                  const Vector& position) {
    // The 22 bytes are two single bytes, an object id of eight and three floats of four.
    CreateWriteMessage(22, 0xFFFFFFFFu, 1);
    WriteBYTE(skill);
    WriteBYTE(subSkill);
    WriteOBJECTIDClient(target);
    WriteFLOAT(position.x);
    WriteFLOAT(position.y);
    WriteFLOAT(position.z);
    return SendPlayerToServerFrame(6, 7);
}

// While a global dialog is open nothing is sent, yet the result is 1, so callers cannot read it as
// proof that a message left. Without a client app or in-game GUI the request goes out.
int CQVCMessage::SendPlayerToServerInput_Dialog(uint64_t object) {
    CGuiInGame* gui = m_pClientApp != nullptr ? m_pClientApp->GetInGameGui() : nullptr;
    if (gui != nullptr && gui->GetGlobalDialogState() != 0) {
        return 1;
    }
    return SendObjectId(*this, 6, 8, object);
}

int CQVCMessage::SendPlayerToServerInput_UseItem(uint64_t item, uint8_t property, uint8_t subProperty,
                                                 uint64_t target, const Vector& position) {
    CreateWriteMessage(29, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(item);
    WriteBYTE(property);
    // Each optional part is led by a flag that says whether it follows, so the reader knows what
    // to expect. A sub-property of 255, kNoObject and a position of exactly (0, 0, 0) each mean
    // that the part is absent.
    WriteBOOL(subProperty != 255 ? 1 : 0);
    if (subProperty != 255) {
        WriteBYTE(subProperty);
    }
    WriteBOOL(target != kNoObject ? 1 : 0);
    if (target != kNoObject) {
        WriteOBJECTIDClient(target);
    }
    WriteBOOL(IsOrigin(position) ? 0 : 1);
    if (!IsOrigin(position)) {
        WriteFLOAT(position.x);
        WriteFLOAT(position.y);
        WriteFLOAT(position.z);
    }
    return SendPlayerToServerFrame(6, 9);
}

int CQVCMessage::SendPlayerToServerInput_UseObject(uint64_t object) {
    return SendObjectId(*this, 6, 11, object);
}

int CQVCMessage::SendPlayerToServerInput_UnlockObject(uint64_t target, uint64_t item) {
    CreateWriteMessage(16, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(target);
    WriteOBJECTIDClient(item);
    return SendPlayerToServerFrame(6, 12);
}

// Unlike UseItem, this gathers its optional parts in one flags byte: 1 for a target, 2 for a
// position, 4 for the caller's flag. A cast at an object with a position and no flag sends 3, then
// the id, then the floats.
int CQVCMessage::SendPlayerToServerInput_CastSpell(uint32_t power, uint8_t classIndex, uint8_t metaMagic,
                                                   uint8_t third, int flag, const Vector& position,
                                                   uint64_t target) {
    uint8_t flags = 0;
    if (target != kNoObject) {
        flags |= 0x1;
    }
    // Squared distance from the origin: a position at 0.003 gives 0.000009 and is left out, one at
    // 0.004 gives 0.000016 and is sent.
    if (position.x * position.x + position.y * position.y + position.z * position.z >= kCastPositionEpsilon) {
        flags |= 0x2;
    }
    if (flag != 0) {
        flags |= 0x4;
    }
    CreateWriteMessage(4, 0xFFFFFFFFu, 1);
    WriteDWORD(power);
    WriteBYTE(classIndex);
    WriteBYTE(metaMagic);
    WriteBYTE(third);
    WriteBYTE(flags);
    // The parts must follow in this order, target before position, as the flags byte tells only
    // which are there.
    if (flags & 0x1) {
        WriteOBJECTIDClient(target);
    }
    if (flags & 0x2) {
        WriteFLOAT(position.x);
        WriteFLOAT(position.y);
        WriteFLOAT(position.z + kCastHeightOffset);
    }
    return SendPlayerToServerFrame(6, 18);
}

int CQVCMessage::SendPlayerToServerInput_AbortDriveControl() {
    return SendEmpty(*this, 6, 33);
}

int CQVCMessage::SendPlayerToServerInput_GiveItem(uint64_t giver, uint64_t item, uint64_t receiver,
                                                  int32_t count) {
    // Three object ids of eight bytes and a count of four make the 28.
    CreateWriteMessage(28, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(giver);
    WriteOBJECTIDClient(item);
    WriteOBJECTIDClient(receiver);
    WriteINT(count);
    return SendPlayerToServerFrame(6, 36);
}

int CQVCMessage::SendPlayerToServerInput_DoorBlade(uint64_t door) {
    return SendObjectId(*this, 6, 37, door);
}

int CQVCMessage::SendPlayerToServerInput_SwitchWeapons(uint64_t creature, int flag) {
    CreateWriteMessage(12, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(creature);
    WriteBOOL(static_cast<uint32_t>(flag));
    return SendPlayerToServerFrame(6, 38);
}

// Sends no message. It calls the server object directly when the shell services can supply one,
// and otherwise does nothing; the result is 1 in both cases.
int CQVCMessage::SendPlayerToServerInput_TogglePauseRequest() {
    CServerQelApp* server =
        g_cClientShellServices.GetServer != nullptr ? g_cClientShellServices.GetServer() : nullptr;
    if (server != nullptr) {
        server->TogglePauseState(2);
    }
    return 1;
}

int CQVCMessage::SendPlayerToServerInventory_Equip(uint64_t item, uint32_t slot) {
    CreateWriteMessage(12, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(item);
    WriteDWORD(slot);
    return SendPlayerToServerFrame(12, 1);
}

int CQVCMessage::SendPlayerToServerGuiInventory_Status(int open) {
    CreateWriteMessage(1, 0xFFFFFFFFu, 1);
    // Only the value 1 counts as open; any other number, even a non-zero one, is sent as 0.
    WriteBYTE(open == 1 ? 1 : 0);
    return SendPlayerToServerFrame(13, 1);
}

int CQVCMessage::SendPlayerToServerCheat_Resurrect() {
    // The sound is started on the client before the order is sent and does not wait for the server
    // or depend on the result of sending.
    if (g_pQelSound != nullptr) {
        g_pQelSound->PlayOneShotSound(CResRef("HEAL_PLAYER"), kResurrectSoundGroup, 0, 0, 0.0f, 0.0f);
    }
    return SendEmpty(*this, 15, 2);
}

int CQVCMessage::SendPlayerToServerCheat_Invulnerability() {
    return SendEmpty(*this, 15, 4);
}

int CQVCMessage::SendPlayerToServerGuiContainer_Close(uint64_t container, int flag) {
    CreateWriteMessage(12, 0xFFFFFFFFu, 1);
    WriteOBJECTIDClient(container);
    WriteBOOL(static_cast<uint32_t>(flag));
    return SendPlayerToServerFrame(25, 2);
}

int CQVCMessage::SendPlayerToServerJournalMessage_QuestScreenOpen() {
    return SendEmpty(*this, 28, 10);
}

namespace {

// The powers of level 0 of the slot that one set knows and the other not,
// in the first set's order: a count byte and the power ids.
void WritePowerDifference(CQVCMessage& message, const CQVCLevelUpStats& in, const CQVCLevelUpStats& notIn,
                          uint8_t slot) {
    std::vector<uint32_t> powers;
    for (int i = 0; i < in.GetNumberKnownSpells(slot, 0); ++i) {
        const uint32_t power = in.GetKnownSpell(slot, 0, i);
        if (!notIn.HasKnownSpell(slot, power)) {
            powers.push_back(power);
        }
    }
    message.WriteBYTE(static_cast<uint8_t>(powers.size()));
    for (uint32_t power : powers) {
        message.WriteDWORD(power);
    }
}

}  // namespace

// Sends the difference between two records of the same character: class, raised ability, skill
// changes, skill points, new feats, and powers gained and lost. The fields carry no tags, so their
// order and the conditions for the optional ones are part of the format.
int CQVCMessage::SendPlayerToServer_LevelUp(const CQVCLevelUpStats& before, const CQVCLevelUpStats& after) {
    CreateWriteMessage(100, 0xFFFFFFFFu, 1);
    // The last class of the new record is the one reported, and its slot is used again for the
    // power lists at the end.
    const uint8_t slot = static_cast<uint8_t>(after.m_nNumClasses - 1);
    WriteBYTE(after.GetClass(slot));
    // The plain class-level sum on both sides, never an auto-balanced level.
    if (after.GetClassLevelSum() % 4 == 0) {
        for (uint8_t ability = 0; ability < CQVCCreatureStats::kNumAbilities; ++ability) {
            if (after.m_nAbilityScore[ability] > before.m_nAbilityScore[ability]) {
                WriteBYTE(ability);
                break;
            }
        }
    }
    // Without rules there are no skills to compare, so the mask is 0 and no rank bytes follow. The
    // cap keeps the index within the rank arrays.
    int skills = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
    if (skills > CQVCCreatureStats::kMaxSkills) {
        skills = CQVCCreatureStats::kMaxSkills;
    }
    // One bit per changed skill: changes in skills 0 and 3 give a mask of 9.
    uint32_t mask = 0;
    for (int i = 0; i < skills; ++i) {
        if (after.m_nSkillRank[i] != before.m_nSkillRank[i]) {
            mask |= 1u << i;
        }
    }
    WriteDWORD(mask);
    // One signed byte for each set bit, from the lowest skill up, holding the change and not the
    // new rank. A skill going from 2 to 5 sends 3.
    for (int i = 0; i < skills; ++i) {
        if (mask & (1u << i)) {
            WriteCHAR(static_cast<int8_t>(after.m_nSkillRank[i] - before.m_nSkillRank[i]));
        }
    }
    WriteWORD(static_cast<uint16_t>(after.m_nSkillPoints));
    // The count is the new feat count minus the old one, and exactly that
    // many feats follow: the first ones the old record has not acquired.
    std::vector<uint16_t> feats;
    // Capped at 255 because the count is written as one byte. If the new record has no more feats
    // than the old one, the loop does not run and the count is 0.
    const int gained = std::min(static_cast<int>(after.GetFeatCount()) - static_cast<int>(before.GetFeatCount()), 255);
    for (int i = 0; i < after.GetFeatCount() && static_cast<int>(feats.size()) < gained; ++i) {
        const uint16_t feat = after.GetFeat(i);
        if (!before.FeatAcquired(feat, 0)) {
            feats.push_back(feat);
        }
    }
    // Writes the number actually collected and not the expected gain, so the count always agrees
    // with the ids that follow.
    WriteBYTE(static_cast<uint8_t>(feats.size()));
    for (uint16_t feat : feats) {
        WriteWORD(feat);
    }
    // Gained powers first, then lost ones: the second call has the records swapped. Both lists are
    // written even when empty, each then being a single count byte of 0.
    WritePowerDifference(*this, after, before, slot);
    WritePowerDifference(*this, before, after, slot);
    return SendPlayerToServerFrame(29, 0);
}
