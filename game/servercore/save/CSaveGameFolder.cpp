#include "CSaveGameFolder.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "CQVSModuleServices.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "QelNames.h"

namespace {

const char kSaves[] = "SAVES:";
const char kPartialPrefix[] = ".partial-";
const char kOldPrefix[] = ".replaced-";

int SavesChild(const char* prefix, const CQelString& name, std::string* out) {
    return CSaveGameFolder::RealPath(CQelString(kSaves) + CQelString(prefix) + name, out);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

CQelString CSaveGameFolder::SanitizeName(const CQelString& name) {
    return QelSanitizeName(name);
}

int CSaveGameFolder::FolderName(uint32_t number, const CQelString& name, CQelString* out) {
    CQelString clean = SanitizeName(name);
    if (number != kNumberAsName) {
        out->Format("%06d - %s", static_cast<int>(number), clean.CStr());
        return 1;
    }
    const char* text = clean.CStr();
    if (clean != name || static_cast<int>(std::strlen(clean.CStr())) < 9) {
        return 0;
    }
    for (int i = 0; i < 6; ++i) {
        if (!IsDigit(text[i])) {
            return 0;
        }
    }
    if (text[6] != ' ' || text[7] != '-' || text[8] != ' ') {
        return 0;
    }
    *out = clean;
    return 1;
}

int CSaveGameFolder::RealPath(const CQelString& aliasPath, std::string* out) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return 0;
    }
    CQelString resolved = g_pQelBase->m_pcAliasList->ResolveFileName(aliasPath, 0xFFFF);
    return resolved.CStr()[0] != '\0' && PVX::TranslatePathText(resolved.CStr(), *out);
}

int CSaveGameFolder::Begin(const CQelString& folderName, CQelString* partial) {
    std::string real;
    if (!SavesChild(kPartialPrefix, folderName, &real)) {
        return 0;
    }
    std::error_code error;
    std::filesystem::remove_all(real, error);
    if (!std::filesystem::create_directories(real, error) || error) {
        return 0;
    }
    PVXPathCase::Clear();
    *partial = CQelString(kSaves) + CQelString(kPartialPrefix) + folderName;
    return 1;
}

int CSaveGameFolder::Commit(const CQelString& folderName) {
    std::string partial, target, old;
    if (!SavesChild(kPartialPrefix, folderName, &partial) || !SavesChild("", folderName, &target) ||
        !SavesChild(kOldPrefix, folderName, &old)) {
        return 0;
    }
    std::error_code error;
    std::filesystem::remove_all(old, error);
    bool hadOld = std::filesystem::exists(target, error);
    if (hadOld) {
        std::filesystem::rename(target, old, error);
        if (error) {
            return 0;
        }
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        if (hadOld) {
            std::filesystem::rename(old, target, ignored);
        }
        PVXPathCase::Clear();
        return 0;
    }
    std::filesystem::remove_all(old, error);
    PVXPathCase::Clear();
    return 1;
}

void CSaveGameFolder::Abandon(const CQelString& folderName) {
    std::string partial;
    if (SavesChild(kPartialPrefix, folderName, &partial)) {
        std::error_code error;
        std::filesystem::remove_all(partial, error);
        PVXPathCase::Clear();
    }
}

int CSaveGameFolder::FreeSpace(unsigned long long* bytes) {
    if (g_cQVSModuleServices.GetFreeDiskSpace != nullptr) {
        return g_cQVSModuleServices.GetFreeDiskSpace(CQelString(kSaves), bytes);
    }
    std::string real;
    if (!RealPath(CQelString(kSaves), &real)) {
        return 0;
    }
    std::error_code error;
    std::filesystem::space_info space = std::filesystem::space(real, error);
    if (error) {
        return 0;
    }
    *bytes = space.available;
    return 1;
}
