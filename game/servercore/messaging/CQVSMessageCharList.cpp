// The characters a player may play: the list gathered from the player's own
// vault folder, the vault root and a saved game's player list, one character
// sent as a file, and the play-module list entries.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "CGameObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CResStruct.h"
#include "CSaveGameFolder.h"
#include "CServerQelAppInternal.h"
#include "PVXPaths.h"

namespace {

// Gathers the characters a player may choose from and sends them as a list, as one complete
// character file, or as an entry for a creature in the running module. For the list, character
// files are turned into entries, duplicates are dropped, and the result is written with clamped
// counts. For a single character, the source byte picks the vault, the player's own folder or the
// module's player list, and the character is rebuilt through a temporary creature before it is
// sent. The player's folder is read before the vault root, and this order decides which of two
// equal entries survives.
const uint8_t kMajorCharList = 17;
const uint8_t kMajorPlayModuleCharList = 49;
const uint8_t kTypePlayerFolder = 17;
const uint8_t kTypeVaultRoot = 2;
const uint8_t kSourceVault = 1;
const uint8_t kSourceModule = 4;
const uint8_t kSourcePlayerFolder = 5;
// Portrait ids above this, 0xFFFE and 0xFFFF, are followed by the portrait's resource name in the
// message; lower ids stand alone.
const uint16_t kCharListLastNamelessPortrait = 0xFFFD;
const uint32_t kCharListNoLanguagePlayer = 0xFFFFFFFFu;
const char kVault[] = "SERVERVAULT:";

CServerQelAppInternal* CharListServer() {
    return CServerQelAppInternal::s_pInternal;
}

// 1 when the vault holds a folder whose name is byte for byte the
// player's: a folder differing in letter case belongs to someone else.
int HasOwnVaultFolder(const CQelString& player) {
    std::string real;
    // A name that cannot serve as a folder name, or a vault that does not resolve to a real path,
    // counts as having no folder.
    if (!CQVSPlayer::IsSafeFolderName(player) || !CSaveGameFolder::RealPath(CQelString(kVault), &real)) {
        return 0;
    }
    std::error_code error;
    // The folder is searched entry by entry because a plain existence test on a file system that
    // ignores letter case would accept "bob" for "Bob". With the error code given, a vault that
    // cannot be opened produces an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(real, error)) {
        std::error_code kind;
        if (entry.is_directory(kind) && entry.path().filename().string() == player.CStr()) {
            return 1;
        }
    }
    return 0;
}

// A list entry from a character file's top-level struct.
VQPlayerCharacterList_st EntryFromFile(const CResGFF& gff, const CResStruct& top, const CQelString& file,
                                       uint8_t type) {
    // Absent fields are not treated as errors: found is overwritten by each read and not looked
    // at, and the defaults fill the gaps, such as portrait id 0xFFFF.
    VQPlayerCharacterList_st entry;
    int found = 0;
    entry.m_lsFirstName = gff.ReadFieldCQelLocString(&top, "FirstName", found);
    entry.m_lsLastName = gff.ReadFieldCQelLocString(&top, "LastName", found);
    entry.m_nType = type;
    entry.m_cResRef = CResRef(file);
    entry.m_nPortraitId = gff.ReadFieldWORD(&top, "PortraitId", found, 0xFFFF);
    entry.m_cPortrait = gff.ReadFieldCResRef(&top, "Portrait", found, CResRef());
    CResList classes;
    if (gff.GetList(&classes, &top, "ClassList")) {
        const uint32_t count = gff.GetListCount(&classes);
        // The cap of 255 matches the byte that later carries the number of classes.
        for (uint32_t i = 0; i < count && i < 255; ++i) {
            CResStruct element;
            if (!gff.GetListElement(&element, &classes, i)) {
                // An unreadable element ends the class list, but the classes read before it are
                // kept.
                break;
            }
            const int32_t id = gff.ReadFieldINT(&element, "Class", found, -1);
            const int16_t level = gff.ReadFieldSHORT(&element, "ClassLevel", found, 0);
            entry.m_lstClasses.emplace_back(id, static_cast<uint8_t>(level));
        }
    }
    return entry;
}

// Appends the character files of the folder; a file that is no character
// is skipped, and so is one whose two names an earlier entry has.
void AddCharacterFiles(const CQelString& folder, uint8_t type, CQelArrayList<VQPlayerCharacterList_st>& list) {
    CQelArrayList<CQelString> files;
    if (g_pQelBase == nullptr ||
        !g_pQelBase->GetDirectoryList(&files, folder, CQVSPlayer::kCharacterResourceType, 0, 0)) {
        return;
    }
    for (int i = 0; i < files.m_nCount; ++i) {
        std::string name = files[i].CStr();
        // The last four characters are cut off as a dot and a three-letter extension, so a name of
        // four or fewer would leave nothing to load.
        if (name.size() <= 4) {
            continue;
        }
        name.resize(name.size() - 4);
        // Longer names are skipped because the list message writes a resource name with 16
        // characters.
        if (!IsSafePathComponent(name.c_str()) || name.size() > 16) {
            continue;
        }
        std::vector<uint8_t> bytes;
        CResGFF gff;
        CResStruct top;
        // Each step needs the one before it: the bytes are read, parsed as a GFF of this type, and
        // then asked for their top struct. A failure in one of them skips this file and the loop
        // goes on with the next.
        if (!CQVSPlayer::ReadFileBytes(folder + name.c_str(), CQVSPlayer::kCharacterResourceType, bytes) ||
            !gff.LoadGFFFromMemory("QIC ", bytes.data(), static_cast<uint32_t>(bytes.size())) ||
            !gff.GetTopLevelStruct(&top)) {
            continue;
        }
        VQPlayerCharacterList_st entry = EntryFromFile(gff, top, CQelString(name.c_str()), type);
        bool duplicate = false;
        // Earlier entries win, so a character found in the player's own folder hides an equal one
        // in the vault root.
        for (int j = 0; j < list.m_nCount && !duplicate; ++j) {
            duplicate = list[j] == entry;
        }
        if (!duplicate) {
            list.Add(entry);
        }
    }
}

// The character's statistics re-written as a character file of their own:
// the client gets what the server reads of the character and nothing more.
int BuildCharacterFile(CResGFF& source, CResStruct& top, std::vector<uint8_t>& out) {
    std::unique_ptr<CQVSCreature> creature(new CQVSCreature());
    const CQVSPlayer::Calls& calls = CQVSPlayer::s_cCalls;
    // The two hooks report in opposite ways: ReadStats returns 0 for success, while SaveCreature
    // returns 0 for failure. A hook that is not set is passed over without an error.
    if (calls.ReadStats != nullptr && calls.ReadStats(creature.get(), &source, &top) != 0) {
        return 0;
    }
    CResGFF gff;
    CResStruct written;
    if (!gff.CreateGFFFile(&written, "QIC ", "V2.0")) {
        return 0;
    }
    if (calls.SaveCreature != nullptr && !calls.SaveCreature(creature.get(), &gff, &written)) {
        return 0;
    }
    uint32_t size = 0;
    // The buffer is cut to the size that was really written, since callers send out.size() bytes.
    // A reported size larger than the buffer counts as a failure.
    return gff.WriteGFFData(out, size) && size <= out.size() ? (out.resize(size), 1) : 0;
}

}  // namespace

// An empty list is still sent, with a count of 0, so the client gets an answer even when no
// character was found.
int CQVSMessage::SendServerToPlayerCharList(CQVSPlayer* player) {
    CServerQelAppInternal* server = CharListServer();
    if (player == nullptr || server == nullptr) {
        return 0;
    }
    CQelArrayList<VQPlayerCharacterList_st> list;
    const CQelString name = player->GetPlayerName();
    if (HasOwnVaultFolder(name)) {
        AddCharacterFiles(CQelString(kVault) + name + "\\", kTypePlayerFolder, list);
    }
    AddCharacterFiles(CQelString(kVault), kTypeVaultRoot, list);
    CQVSModule* module = server->GetModule();
    // The module adds its saved players only when it was loaded from a saved game, and it gets the
    // list gathered so far.
    if (module != nullptr && module->m_bIsSaveGame) {
        module->PackPlayerCharacterListIntoMessage(player, list);
    }
    CreateWriteMessage(256, kCharListNoLanguagePlayer, 1);
    // The count travels as a WORD, and the loop below uses the clamped number too, so count and
    // entries agree even for a very long list.
    const int count = list.m_nCount < 0xFFFF ? list.m_nCount : 0xFFFF;
    WriteWORD(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        VQPlayerCharacterList_st& entry = list[i];
        WriteCQelLocStringServer(entry.m_lsFirstName, 0);
        WriteCQelLocStringServer(entry.m_lsLastName, 0);
        WriteCResRef(entry.m_cResRef, 16);
        WriteBYTE(entry.m_nType);
        WriteWORD(entry.m_nPortraitId);
        WriteCResRef(entry.m_cPortrait, 16);
        // The same clamp is needed for the classes, whose count is a single byte.
        const size_t classes = entry.m_lstClasses.size() < 255 ? entry.m_lstClasses.size() : 255;
        WriteBYTE(static_cast<uint8_t>(classes));
        for (size_t c = 0; c < classes; ++c) {
            WriteINT(entry.m_lstClasses[c].first);
            WriteBYTE(entry.m_lstClasses[c].second);
        }
    }
    return SendWrittenMessage(player->m_nPlayerID, kMajorCharList, 2);
}

// Returns 0 without sending when the source is unknown or the character cannot be found, read or
// rebuilt. The source byte and the file name are echoed ahead of the data, so the client can match
// the answer to its request.
int CQVSMessage::SendServerToPlayerUpdateCharResponse(CQVSPlayer* player, uint8_t source, const CResRef& file) {
    CServerQelAppInternal* server = CharListServer();
    if (player == nullptr || server == nullptr) {
        return 0;
    }
    CQelString name;
    file.CopyToString(name);
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> character;
    CResGFF gff;
    CResStruct element;
    int read = 0;
    if (source == kSourceVault || source == kSourcePlayerFolder) {
        // The name comes from the client: only a plain file name is looked up.
        const CQelString player_name = player->GetPlayerName();
        // An empty name is refused separately, and the player's own folder must really exist under
        // exactly that name before a path is built from it.
        if (!IsSafePathComponent(name.CStr()) || name.CStr()[0] == '\0' ||
            (source == kSourcePlayerFolder && !HasOwnVaultFolder(player_name))) {
            return 0;
        }
        CQelString folder = source == kSourceVault ? CQelString(kVault) : CQelString(kVault) + player_name + "\\";
        // Stops at the first step that fails. The element struct refers to the parsed gff, so both
        // live outside this branch until the character has been rebuilt.
        read = CQVSPlayer::ReadFileBytes(folder + name, CQVSPlayer::kCharacterResourceType, bytes) &&
               gff.LoadGFFFromMemory("QIC ", bytes.data(), static_cast<uint32_t>(bytes.size())) &&
               gff.GetTopLevelStruct(&element) && BuildCharacterFile(gff, element, character);
    } else if (source == kSourceModule) {
        CQVSModule* module = server->GetModule();
        CResIFO* ifo = module != nullptr ? module->m_pRes : nullptr;
        // For the module source the file name stands for an index into the module's player list,
        // and a negative result means that it names no entry.
        const int32_t index = ModuleEntryIndex(file);
        // Demand comes last in the test so that the returns for the other reasons leave no demand
        // behind that would need a Release.
        if (ifo == nullptr || index < 0 || ifo->Demand() == nullptr) {
            return 0;
        }
        CResStruct top;
        CResList players;
        // Kept as one expression without an early return, so that the Release below runs whether
        // or not the character could be rebuilt.
        read = ifo->m_bLoaded && ifo->GetTopLevelStruct(&top) && ifo->GetList(&players, &top, "Mod_PlayerList") &&
               ifo->GetListElement(&element, &players, static_cast<uint32_t>(index)) &&
               BuildCharacterFile(*ifo, element, character);
        ifo->Release();
    }
    if (!read) {
        return 0;
    }
    // The extra 32 bytes leave room for the source, the name and the size written ahead of the
    // data.
    CreateWriteMessage(static_cast<uint32_t>(character.size()) + 32, kCharListNoLanguagePlayer, 1);
    WriteBYTE(source);
    WriteCResRef(file, 16);
    WriteDWORD(static_cast<uint32_t>(character.size()));
    WriteVOIDPtr(character.data(), static_cast<uint32_t>(character.size()));
    return SendWrittenMessage(player->m_nPlayerID, kMajorCharList, 4);
}

// With flag 1 the creature's names, portrait and classes follow the id; with another value the
// message ends after the id. A missing creature or missing statistics stop the message only in the
// first case.
int CQVSMessage::SendServerToPlayerPlayModuleCharacterListResponse(uint32_t playerId, uint64_t creatureId, int flag) {
    CServerQelAppInternal* server = CharListServer();
    if (server == nullptr) {
        return 0;
    }
    CQVSCreature* creature = flag == 1 ? server->GetCreatureByGameObjectID(creatureId) : nullptr;
    if (flag == 1 && (creature == nullptr || creature->m_pStats == nullptr)) {
        return 0;
    }
    CreateWriteMessage(64, kCharListNoLanguagePlayer, 1);
    WriteBOOL(flag);
    // The id as the server holds it, not its wire form.
    WriteDWORD(static_cast<uint32_t>(creatureId));
    if (flag == 1) {
        const uint8_t gender = static_cast<uint8_t>(creature->GetGender());
        CQelLocString first = creature->GetFirstName();
        CQelLocString last = creature->GetLastName();
        // The creature's gender is passed along here, while the character list passes 0 for its
        // names.
        WriteCQelLocStringServer(first, gender);
        WriteCQelLocStringServer(last, gender);
        const uint16_t portraitId = creature->GetPortraitId();
        WriteWORD(portraitId);
        if (portraitId > kCharListLastNamelessPortrait) {
            WriteCResRef(creature->GetPortrait(), 16);
        }
        const CQVSCreatureStats* stats = creature->m_pStats;
        WriteBYTE(stats->m_nNumMultiClasses);
        // A class goes out as a BYTE here but as an INT in the character list, so the two layouts
        // cannot share a reader.
        for (uint8_t i = 0; i < stats->m_nNumMultiClasses; ++i) {
            WriteBYTE(stats->GetClass(i));
            WriteBYTE(stats->GetClassLevel(i, 0));
        }
    }
    return SendWrittenMessage(playerId, kMajorPlayModuleCharList, 3);
}
