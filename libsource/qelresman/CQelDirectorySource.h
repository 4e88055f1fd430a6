#pragma once

class CQelKeyTable;

// Builds the keys of a directory source (kind 2) from the files found in it.
// The files are not opened: a key records name, type and, for a file listed
// in a subfolder of an "OVERRIDE" directory, that subfolder's alias path.
class CQelDirectorySource {
public:
    // Lists table->m_sName (and its subfolders for an override directory),
    // allocates 2 × files + 1 slots and adds one key per file of a known
    // type, top-level files first. 1 on success (an empty folder too).
    static int AddDirectoryContents(CQelKeyTable* table);
};
