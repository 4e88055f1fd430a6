// Checks the input as a character file the way a login takes a client's
// bytes, and reads it as a stored player list the way a login reads a
// character's classes and experience.
#include <cstdint>

#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CResStruct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > CQVSPlayer::kMaxCharacterFileSize) {
        return 0;
    }
    CQVSPlayer::IsCharacterFile(data, static_cast<uint32_t>(size));
    CResGFF gff;
    CResStruct top;
    CResList list;
    if (!gff.LoadGFFFromMemory("IFO ", data, static_cast<uint32_t>(size)) || !gff.GetTopLevelStruct(&top) ||
        !gff.GetList(&list, &top, "Mod_PlayerList")) {
        return 0;
    }
    uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) {
            break;
        }
        uint8_t classCount = 0;
        int32_t classes[2] = {};
        uint8_t levels[2] = {};
        uint32_t experience = 0;
        CQVSPlayer::ReadCharacterInfo(&gff, &element, classCount, classes, levels, experience);
        if (classCount > 2) {
            __builtin_trap();
        }
    }
    return 0;
}
