// Loads an area from the input: an "ARE " input is the area description, a
// "GIT " input its object list and a "PTH " input its path points (each
// beside a small fixed description); creatures load from any record, the
// other kinds through their own readers. The area then walks its objects and
// path points and goes away.
#include <cstdint>
#include <cstring>
#include <string>

#include "../common/FuzzScratch.h"
#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSObject.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "GffWriter.h"

namespace {

CQVReentrantServerStats g_stats;
CServerQelApp* g_server = nullptr;
std::string g_description;

int Accept() {
    return 1;
}

void SetUp() {
    // The user's folders too: the warnings log goes there, not to the user's own.
    const std::filesystem::path& folder = qelfuzz::ScratchUserFolders("fuzz_are_git");
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("FUZZAREA", folder.c_str());
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory("FUZZAREA:");
    g_cServerQelAppServices.GetReentrantServerStats = [] { return &g_stats; };
    g_server = new CServerQelApp();
    g_server->StartServices();
    g_server->Initialize();
    CQVSAreaServices& s = g_cQVSAreaServices;
    s.CreatureLoadFromTemplate = [](CQVSCreature*, const CResRef&) { return Accept(); };
    s.CreatureLoad = [](CQVSCreature*, CResGFF*, CResStruct*, int) { return Accept(); };
    g_description = qeltest::WriteGffBytes("ARE ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("fuzz"), "Tag");
    });
}

void Write(const char* name, const void* data, size_t size) {
    qelfuzz::WriteBytes(qelfuzz::ScratchFolder("fuzz_are_git") / name, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    if (g_server == nullptr) {
        SetUp();
    }
    const std::filesystem::path& folder = qelfuzz::ScratchFolder("fuzz_are_git");
    std::error_code ignored;
    for (const char* name : {"fz.are", "fz.git", "fz.pth"}) {
        std::filesystem::remove(folder / name, ignored);
    }
    int savedGame = 0;
    if (std::memcmp(data, "ARE ", 4) == 0) {
        Write("fz.are", data, size);
    } else if (std::memcmp(data, "GIT ", 4) == 0 || std::memcmp(data, "PTH ", 4) == 0) {
        Write("fz.are", g_description.data(), g_description.size());
        Write(data[0] == 'G' ? "fz.git" : "fz.pth", data, size);
        savedGame = size % 2;
    } else {
        return 0;
    }
    g_pQelResMan->UpdateResourceDirectory("FUZZAREA:");
    CQVSArea* area = new CQVSArea(CResRef("fz"), 0, 0x7F000000);
    area->LoadArea(savedGame);
    uint64_t id = 0;
    for (int more = area->GetFirstObjectInArea(&id); more; more = area->GetNextObjectInArea(&id)) {
    }
    for (uint32_t i = 0; i < area->m_nPathPointCount; ++i) {
        const CQVSPathPoint& point = area->m_pPathPoints[i];
        for (uint32_t c = 0; c < point.m_nConnections; ++c) {
            (void)area->m_pPathPoints[area->m_pConnections[point.m_nFirstConnection + c]].m_fX;
        }
    }
    area->ClearObjects();
    delete area;
    return 0;
}
