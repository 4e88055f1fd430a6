/*
 * Tries the movie in each override folder, in the order the installed lookup gives them, and falls
 * back to the MOVIES alias when no file opens.
 */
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
    // Opening the file is the test, as a resolved name alone does not show that the file exists.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

CQelString FindMovieInOverrides(const char* name) {
    if (name == nullptr)
        name = "";
    CQelString candidate;
    // Without an installed lookup the loop never runs; otherwise the first null folder ends the
    // search.
    for (int i = 0; g_pfnQelGetOverridePath != nullptr; ++i) {
        const char* folder = g_pfnQelGetOverridePath(i, true);
        if (folder == nullptr)
            break;
        candidate.Format("%s\\movies\\%s", folder, name);
        if (MovieFileOpens(candidate.CStr()))
            return candidate;
    }
    candidate.Format("MOVIES:%s", name);
    return candidate;
}
