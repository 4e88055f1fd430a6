#pragma once
// Writes the state of the loaded module into the game-in-progress folder:
// the capsule "MOD V1.0" named after the module with the area's object list,
// the module's area descriptions and the module information, and beside it
// the factions ("REPUTE"). One saver lives for one save; its calls run in
// order Start, InProgress, Finish with no AI pass between them. Every result
// is 1 on success and 0 on failure; a failed write fails the whole save.
// Game thread only.
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"
#include "CResStruct.h"

class CERFFile;
class CQVSModule;
class CResGFF;
class CServerQelAppInternal;

class CQVSModuleSave {
public:
    static const uint16_t kTypeSav = 2057;
    static const uint16_t kTypeRsv = 3009;
    static const uint16_t kTypeIfo = 2014;
    static const uint16_t kTypeAre = 2012;
    static const uint16_t kTypeFac = 2038;
    static const uint32_t kPlayerListStructId = 48813;

    CQVSModuleSave(CServerQelAppInternal& app, CQVSModule& module);
    ~CQVSModuleSave();
    CQVSModuleSave(const CQVSModuleSave&) = delete;
    CQVSModuleSave& operator=(const CQVSModuleSave&) = delete;

    int SaveModuleStart(const CQelString& alias, const CQelString& capsuleName);
    int SaveModuleInProgress();
    int SaveModuleFinish(const CQelString& alias, const CQelString& capsuleName);

    int SaveModuleIFOStart(CResGFF* gff, CResStruct* top);
    int SaveModuleFAC();
    int SaveStatic(CERFFile* capsule, const char* fileType, uint16_t resourceType, int isGff);
    int SaveModuleIFOFinish(CResGFF* gff, CResStruct* top, CERFFile* capsule, const CQelString& alias,
                            CQelArrayList<uint64_t>* ids);
    int SaveLimboCreatures(CResGFF* gff, CResStruct* top);
    int SavePlayers(CResGFF* gff, CResStruct* top, const CQelString& alias, CQelArrayList<uint64_t>* ids);

    // Cleared by the first write that fails.
    int m_bOk;

private:
    int SaveIdentity(CResGFF* gff, CResStruct* top);
    int SaveCalendar(CResGFF* gff, CResStruct* top);
    int SaveLists(CResGFF* gff, CResStruct* top);
    int SaveScripts(CResGFF* gff, CResStruct* top);
    int SaveAreaAndTokens(CResGFF* gff, CResStruct* top);
    void Discard();

    CServerQelAppInternal& m_rApp;
    CQVSModule& m_rModule;
    CERFFile* m_pCapsule;
    CResGFF* m_pIFO;
    CResStruct m_cTop;
    CQelArrayList<uint64_t>* m_pPlayerIds;
};
