/*
 * Turns directory listings into keys in three stages: gather every file list, size the table once
 * from the total, then add the keys. Subfolders and their file lists sit in two arrays matched by
 * index, so both must keep the same order.
 */
#include "CQelDirectorySource.h"

#include "CQelArrayList.h"
#include "CQelBase.h"
#include "CQelKeyTable.h"
#include "CQelResMan.h"

namespace {

// Adds one key per file of a known type; folder is empty for the
// directory's own files.
void AddFiles(CQelKeyTable* table, CQelArrayList<CQelString>& files, const CQelString& folder) {
    // Every key of one table carries this same id; table 3 gives 0xC0300000.
    uint32_t id = 0xC0000000 | (table->m_nTableId << 20);
    for (int i = 0; i < files.m_nCount; ++i) {
        const CQelString& file = files[i];
        unsigned short type = CQelResMan::GetResTypeFromFile(file);
        if (type == 0xFFFF) {
            continue;
        }
        CResRef name;
        CQelResMan::GetResRefFromFile(name, file);
        // A file whose name gives no valid resource name gets no key.
        if (!name.IsValid()) {
            continue;
        }
        table->AddKey(name, type, id, 0, folder);
    }
}

}  // namespace

int CQelDirectorySource::AddDirectoryContents(CQelKeyTable* table) {
    if (table == nullptr || g_pQelBase == nullptr) {
        return 0;
    }
    const CQelString& dir = table->m_sName;
    CQelArrayList<CQelString> subfolders;
    CQelArrayList<CQelArrayList<CQelString>*> subfolderFiles;
    if (dir.Left(8).CompareNoCase("OVERRIDE")) {
        g_pQelBase->GetDirectoryList(&subfolders, dir, 0xFFFF, 1, 1);
    }
    uint32_t fileCount = 0;
    for (int i = 0; i < subfolders.m_nCount; ++i) {
        auto* files = new CQelArrayList<CQelString>();
        g_pQelBase->GetDirectoryList(files, CQelString("OVERRIDE:") + subfolders[i], 0xFFFF, 0, 1);
        fileCount += static_cast<uint32_t>(files->m_nCount);
        subfolderFiles.Add(files);
    }
    CQelArrayList<CQelString> files;
    g_pQelBase->GetDirectoryList(&files, dir, 0xFFFF, 0, 1);
    fileCount += static_cast<uint32_t>(files.m_nCount);

    // Files of unknown type are counted too, so slots may go spare: 3 files give 7 slots, none
    // gives 1.
    int ok = table->AllocateTable(2 * fileCount + 1);
    if (ok) {
        AddFiles(table, files, CQelString());
    }
    for (int i = 0; i < subfolders.m_nCount; ++i) {
        if (ok) {
            AddFiles(table, *subfolderFiles[i], CQelString("OVERRIDE:") + subfolders[i]);
        }
        // Runs even when the allocation failed, since these lists are owned here.
        delete subfolderFiles[i];
    }
    return ok;
}
