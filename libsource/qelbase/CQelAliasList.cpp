/*
 * Turns names of the form ALIAS:rest into file paths. Add normalises each alias and hands it to
 * the internal chain; ResolveFileName splits a name at the colon, asks GetAliasPath for the folder
 * and joins the parts. While g_useSteamCloud is set, GetAliasPath tries the cloud folder before
 * the chain for names starting with "saves".
 */
#include "CQelAliasList.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "CQelAliasListInternal.h"
#include "CQelBaseResTypes.h"
#include "CStore.h"

int g_useSteamCloud = 0;

namespace {

// The cloud folder last found; kept for the whole run so GetAliasPath can
// hand out a reference to it.
CQelString s_sCloudDir;

}  // namespace

int GetSteamAutoCloudDir(CQelString& out) {
    IStoreApps* apps = CStore::Apps();
    // Only the low 32 bits of the id count; zero there means no account.
    if (apps == nullptr || static_cast<uint32_t>(apps->GetAccountId()) == 0) {
        return 0;
    }
    // The store keeps the folder below the user's data folder, never beside
    // the installation.
    std::string folder;
    if (CStore::GetCloudSaveFolder(folder) == 0) {
        return 0;
    }
    out = folder.c_str();
    return 1;
}

CQelAliasList::CQelAliasList() : m_pcInternal(new CQelAliasListInternal) {}

CQelAliasList::~CQelAliasList() {
    delete m_pcInternal;
    m_pcInternal = nullptr;
}

void CQelAliasList::Add(const CQelString& alias, const CQelString& path) {
    const char* text = path.CStr();
    size_t length = std::strlen(text);
    if (length == 0) {
        return;
    }
    CQelAliasNode* node = new CQelAliasNode{alias.UpperCase(), path, nullptr, nullptr};
    // A path of C:\game is stored as C:\game\, so names can be appended directly.
    if (text[length - 1] != '\\') {
        node->m_sPath = path + CQelString("\\");
    }
    m_pcInternal->Insert(node);
}

const CQelString& CQelAliasList::GetAliasPath(const CQelString& text, int n) {
    const char* chars = text.CStr();
    if (chars[0] == 0) {
        return m_pcInternal->m_sEmpty;
    }
    if (n == 0) {
        n = static_cast<int>(std::strlen(chars));
    }
    // Tests the start of text without regard to n, and falls through to the chain when no cloud
    // folder is found.
    if (g_useSteamCloud != 0 && strncasecmp(chars, "saves", 5) == 0 &&
        GetSteamAutoCloudDir(s_sCloudDir) != 0) {
        return s_sCloudDir;
    }
    const CQelAliasNode* node = m_pcInternal->FindPrefix(text, n);
    return node != nullptr ? node->m_sPath : m_pcInternal->m_sEmpty;
}

CQelString CQelAliasList::ResolveFileName(const CQelString& name, unsigned short type) {
    int colon = name.Find(':');
    if (colon <= 0) {
        return CQelString();
    }
    const char* rest = name.CStr() + colon + 1;
    if (*rest == '\\') {
        ++rest;
    }
    // colon is at least 1 here, so it cannot be taken for the 0 that means the whole text. An
    // unknown alias gives an empty base.
    const CQelString& base = GetAliasPath(name, colon);
    const char* extension = type != kQelResTypeUnknown ? QelResTypeExtension(type) : "";
    CQelString result;
    if (extension[0] != 0) {
        result.Format("%s%s.%s", base.CStr(), rest, extension);
    } else {
        result.Format("%s%s", base.CStr(), rest);
    }
    return result;
}
