// Feeds arbitrary bytes as the alias ini and as a settings file: reads,
// a rewrite that must keep the written value, and alias resolution.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"

namespace {

std::string g_folder;

// A section and key taken from the input's first bytes, so the fuzzer can
// reach names that occur in the file.
CQelString Piece(const uint8_t* data, size_t size, size_t from, size_t length) {
    std::string text;
    for (size_t i = from; i < size && i < from + length; ++i) {
        if (data[i] != 0) {
            text.push_back(static_cast<char>(data[i]));
        }
    }
    return CQelString(text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    g_folder = qelfuzz::ScratchFolder("fuzz_ini").string();
    if (chdir(g_folder.c_str()) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string settings = g_folder + "/settings.ini";
    if (!qelfuzz::WriteBytes(g_folder + "/qvMirel2.ini", data, size) ||
        !qelfuzz::WriteBytes(settings, data, size)) {
        return 0;
    }
    {
        CQelBase base;
        base.LoadAliases(CQelString("qvMirel2.ini"));
        const char* names[] = {"OVERRIDE:a", "MODULES:b", "SAVES:\\c", "FULLPATH:d", "x:y", "HD0:"};
        for (const char* name : names) {
            CQelString path = base.m_pcAliasList->ResolveFileName(CQelString(name), 2011);
            (void)path;
        }
    }
    CQelIni ini;
    CQelString file(settings.c_str());
    CQelString section = Piece(data, size, 1, 12);
    CQelString key = Piece(data, size, 13, 8);
    CQelString value("<none>");
    ini.ReadIniEntry(value, file, section, key);
    ini.ReadIniEntry(value, file, CQelString("Alias"), CQelString("OVERRIDE"));
    if (ini.WriteIniEntry(CQelString("42"), file, section, key) == 1) {
        CQelIni fresh;
        CQelString back;
        if (fresh.ReadIniEntry(back, file, section, key) != 1 || back != "42") {
            // Platform-answered keys never come from the file.
            if (std::strcmp(key.CStr(), "FullScreen") != 0 &&
                std::strcmp(key.CStr(), "AllowWindowedMode") != 0 &&
                std::strcmp(key.CStr(), "AllowHighMonitorFrequency") != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
