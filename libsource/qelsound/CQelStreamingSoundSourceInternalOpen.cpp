// Where a stream's file is looked for, and opening it for the audio API.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "COpenFileRegistry.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelModuleLoader.h"
#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CQelSoundInternal.h"
#include "CQelStreamingSoundSourceInternal.h"
#include "PVXPaths.h"

namespace {

const uint16_t kResTypeWav = 4;
const uint16_t kResTypeMp3 = 8;
// A wave file may sit behind a prefix of this many bytes.
const long kWavePrefix = 470;

// Voice files of these speakers sit in folders by prefix and middle part.
bool IsFolderedVoicePrefix(const char* p) {
    // "000" has to be named because atoi gives 0 for it, as it does for text without leading
    // digits. "012" gives 12 and passes the numeric test.
    if (strcasecmp(p, "gbl") == 0 || strcasecmp(p, "avo") == 0 || strcasecmp(p, "000") == 0) {
        return true;
    }
    return std::atoi(p) >= 1;
}

bool IsEmpty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

// An alias name ("HD0:...") becomes its folder's path plus the extension of
// type; a name without an alias (an override folder) just takes the extension.
CQelString Resolve(const std::string& name, uint16_t type) {
    if (name.find(':') == std::string::npos) {
        return CQelString((name + (type == kResTypeMp3 ? ".mp3" : ".wav")).c_str());
    }
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        // An empty name makes OpenNative return null, so an alias that cannot be looked up ends as
        // a file that is not found.
        return CQelString();
    }
    return g_pQelBase->m_pcAliasList->ResolveFileName(CQelString(name.c_str()), type);
}

// Leaves the position back at the start on success; a negative result means failure, and the
// callers test for it.
long FileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// On success the position is just past the tag, and OpenMp3File relies on that to read the chunk
// size next.
bool HasRiffAt(FILE* file, long at) {
    char tag[4];
    return std::fseek(file, at, SEEK_SET) == 0 && std::fread(tag, 1, 4, file) == 4 &&
           std::memcmp(tag, "RIFF", 4) == 0;
}

FILE* OpenNative(const CQelString& name) {
    char native[kPathBufferSize];
    if (IsEmpty(name) || !DOS2MacPath(name.CStr(), native)) {
        return nullptr;
    }
    return std::fopen(native, "rb");
}

}  // namespace

void CQelStreamingSoundSourceInternal::BuildFileNames(const CResRef& name, uint16_t type, int voice,
                                                      int music) {
    m_cResRef = name;
    m_nResType = type;
    const std::string text = name.GetResRefStr();
    // The open methods stop at the first empty entry, so paths left from an earlier name must be
    // cleared.
    for (CQelString& path : m_aAlternativePaths) {
        path = CQelString();
    }
    std::string fileName;
    const char* folder = nullptr;
    std::string subFolders;
    if (music) {
        fileName = "HD0:STREAMMUSIC\\" + text;
        folder = "streammusic";
    } else if (voice) {
        std::string prefix = text.substr(0, 3);
        // The middle lies between the first three and the last three characters: "gblabcd001"
        // gives prefix "gbl" and middle "abcd", and so the folders gbl and, inside it, abcd.
        std::string middle = text.size() > 6 ? text.substr(3, text.size() - 6) : std::string();
        if (IsFolderedVoicePrefix(prefix.c_str()) &&
            (middle.empty() || IsSafePathComponent(middle.c_str()))) {
            subFolders = prefix + "\\" + middle + "\\";
            fileName = "HD0:STREAMVOICE\\" + subFolders + text;
            folder = "streamvoice";
        } else {
            fileName = "HD0:STREAMVOICE\\" + text;
        }
    } else {
        fileName = "HD0:STREAMSOUNDS\\" + text;
        folder = "streamsounds";
    }
    // A voice name outside the prefix folders leaves folder null and so gets no override paths.
    // Otherwise the first null from the callback ends the list, with at most 32 entries.
    for (int i = 0; folder != nullptr && i < kAlternativePaths && g_pfnQelGetOverridePath != nullptr; ++i) {
        const char* overridePath = g_pfnQelGetOverridePath(i, true);
        if (overridePath == nullptr) {
            break;
        }
        std::string path = std::string(overridePath) + "\\" + folder + "\\" + subFolders + text;
        m_aAlternativePaths[i] = Resolve(path, type);
    }
    m_sFileName = Resolve(fileName, type);
}

void CQelStreamingSoundSourceInternal::CloseFile() {
    // The id is withdrawn before the file closes, so the registry is not left with an id for a
    // closed file. Clearing both members makes a second call do nothing.
    if (m_nFileId != 0) {
        COpenFileRegistry::Unregister(m_nFileId);
        m_nFileId = 0;
    }
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

// MP3 data lives in ".wav" files, either after a RIFF chunk or as the whole file.
FILE* CQelStreamingSoundSourceInternal::OpenMp3File(uint32_t* length, uint32_t* start) {
    CQelString names[kAlternativePaths + 1];
    int count = 0;
    for (const CQelString& path : m_aAlternativePaths) {
        if (IsEmpty(path)) {
            break;
        }
        names[count++] = path;
    }
    // The base name goes last, so the first pass tries the overrides before it.
    names[count++] = m_sFileName;
    for (int i = 0; i < count; ++i) {
        std::string text = names[i].CStr();
        if (text.size() >= 3) {
            names[i] = (text.substr(0, text.size() - 3) + "wav").c_str();
        }
    }
    FILE* file = nullptr;
    for (int i = 0; i < count && file == nullptr; ++i) {
        file = OpenNative(names[i]);
    }
    if (file == nullptr) {
        return nullptr;
    }
    long size = FileSize(file);
    unsigned char field[4];
    if (size > 0 && HasRiffAt(file, 0) && std::fread(field, 1, 4, file) == 4) {
        // The chunk size is little-endian and leaves out the 8 bytes of tag and size. In a
        // 1000-byte file with a chunk size of 50, the MP3 data starts at 58 and is 942 bytes long.
        // The 64-bit sum cannot wrap for a large size field.
        uint64_t chunk =
            field[0] | (field[1] << 8) | (field[2] << 16) | (static_cast<uint64_t>(field[3]) << 24);
        if (static_cast<uint64_t>(size) > chunk + 8) {
            *length = static_cast<uint32_t>(static_cast<uint64_t>(size) - chunk - 8);
            *start = static_cast<uint32_t>(chunk + 8);
            return file;
        }
    }
    std::fclose(file);
    // The file found first had no data after a RIFF chunk, so now a whole file is taken as MP3
    // data. This pass tries the base name first and then the overrides.
    file = OpenNative(names[count - 1]);
    for (int i = 0; i < count - 1 && file == nullptr; ++i) {
        file = OpenNative(names[i]);
    }
    if (file == nullptr) {
        return nullptr;
    }
    size = FileSize(file);
    if (size < 0) {
        std::fclose(file);
        return nullptr;
    }
    *length = static_cast<uint32_t>(size);
    *start = 0;
    return file;
}

FILE* CQelStreamingSoundSourceInternal::OpenWaveFile(uint32_t* length, uint32_t* start) {
    FILE* file = nullptr;
    // The first file that opens decides the result: if it has no RIFF tag at either place, no
    // further path is tried.
    for (const CQelString& path : m_aAlternativePaths) {
        if (IsEmpty(path) || file != nullptr) {
            break;
        }
        file = OpenNative(path);
    }
    if (file == nullptr) {
        file = OpenNative(m_sFileName);
    }
    if (file == nullptr) {
        return nullptr;
    }
    long size = FileSize(file);
    if (size > 0 && HasRiffAt(file, 0)) {
        *length = static_cast<uint32_t>(size);
        *start = 0;
        return file;
    }
    // For a 1470-byte file the stream gets the 1000 bytes from offset 470 on.
    if (size > kWavePrefix && HasRiffAt(file, kWavePrefix)) {
        *length = static_cast<uint32_t>(size - kWavePrefix);
        *start = kWavePrefix;
        return file;
    }
    std::fclose(file);
    return nullptr;
}

void CQelStreamingSoundSourceInternal::InitializeSource() {
    // A general stream needs a free general handle unless it already holds one, which CloseHandle
    // gives back before the new open. A dedicated stream skips that count.
    if (!Initialized() || !(m_bDedicated || g_generalStreamingHandlesAvailable > 0 || m_hStream != nullptr)) {
        return;
    }
    CloseHandle();
    uint32_t length = 0;
    uint32_t start = 0;
    FILE* file = m_nResType == kResTypeMp3 ? OpenMp3File(&length, &start) : OpenWaveFile(&length, &start);
    if (file == nullptr) {
        return;
    }
    // The byte count travels in the stream name as a signed 32-bit number.
    if (length > 0x7FFFFFFFu || std::fseek(file, static_cast<long>(start), SEEK_SET) != 0) {
        std::fclose(file);
        return;
    }
    // The audio API is given the id in place of a path. With id 12 and 942 bytes of MP3, the name
    // is four backslashes followed by 12,942.mp3.
    long id = COpenFileRegistry::Register(file);
    const char* extension = m_nResType == kResTypeMp3 ? ".mp3" : (m_nResType == kResTypeWav ? ".wav" : "");
    CQelString name;
    name.Format("\\\\\\\\%ld,%u%s", id, length, extension);
    HSTREAM stream = g_cQelSoundAPI.open_stream(m_pEngine->m_hDriver, name.CStr(), 0);
    if (stream == nullptr) {
        // The members and counters are still untouched, so undoing the registration and the open
        // is enough.
        COpenFileRegistry::Unregister(id);
        std::fclose(file);
        return;
    }
    // From here the source owns stream, file and id, and CloseHandle reverses the counts.
    m_hStream = stream;
    m_pFile = file;
    m_nFileId = id;
    --g_totalStreamingHandlesAvailable;
    if (!m_bDedicated) {
        --g_generalStreamingHandlesAvailable;
    }
}
