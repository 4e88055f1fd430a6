#include "FindMovieInOverrides.h"

#include <cstdio>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelModuleLoader.h"
#include "PVXPaths.h"

namespace {

const unsigned short kResTypeMovie = 2063;

bool MovieFileOpens(const char* aliasName) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr)
        return false;
    const CQelString resolved =
        g_pQelBase->m_pcAliasList->ResolveFileName(CQelString(aliasName), kResTypeMovie);
    std::string path;
    if (resolved.CStr()[0] == 0 || !PVX::TranslatePath(resolved.CStr(), path))
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

const char* FindMovieInOverrides(const char* name) {
    static char buffer[kPathBufferSize];
    if (name == nullptr)
        name = "";
    for (int i = 0; g_pfnQelGetOverridePath != nullptr; ++i) {
        const char* folder = g_pfnQelGetOverridePath(i, true);
        if (folder == nullptr)
            break;
        const int n = std::snprintf(buffer, sizeof buffer, "%s\\movies\\%s", folder, name);
        if (n > 0 && n < static_cast<int>(sizeof buffer) && MovieFileOpens(buffer))
            return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "MOVIES:%s", name);
    return buffer;
}
