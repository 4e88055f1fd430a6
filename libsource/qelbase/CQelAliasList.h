#pragma once
#include "CQelString.h"

class CQelAliasListInternal;

// Set by the client from the settings (and by the save screen): while
// non-zero, names whose alias begins with "saves" resolve into the store's
// cloud-save folder when a signed-in account has one.
extern int g_useSteamCloud;

// The directory aliases ("OVERRIDE:", "SAVES:" ...). Written while the base
// object loads its aliases, read-only afterwards; game thread only.
class CQelAliasList {
public:
    CQelAliasList();
    ~CQelAliasList();
    CQelAliasList(const CQelAliasList&) = delete;
    CQelAliasList& operator=(const CQelAliasList&) = delete;

    // Registers alias for path; an empty path registers nothing. The name is
    // stored in upper case and the path always ends in a backslash.
    void Add(const CQelString& alias, const CQelString& path);

    // The folder of the alias named by the first n bytes of text (n = 0: all
    // of it), matched as a prefix ignoring ASCII case; the empty string for
    // an unknown alias. The reference stays valid until the next call.
    const CQelString& GetAliasPath(const CQelString& text, int n);

    // "ALIAS:rest" becomes the alias folder followed by rest (one leading
    // backslash of rest dropped), then "." and the extension of type unless
    // type has none (0xFFFF asks for none). The empty string when name has
    // no colon or starts with one.
    CQelString ResolveFileName(const CQelString& name, unsigned short type);

    CQelAliasListInternal* m_pcInternal;
};

// The store's cloud-save folder of the signed-in account, ending in '/'.
// 1 with out set; 0 (out untouched) when no store runs or no account is known.
int GetSteamAutoCloudDir(CQelString& out);
