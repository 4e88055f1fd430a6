#pragma once
#include "CQelString.h"

class CQelFileInternal;

// A file named by a directory alias ("SAVES:slot.sav") and a resource type
// whose extension is appended (0xFFFF appends none), with the C library's
// stream operations. Used by one thread at a time. Every operation on a file
// that did not open returns 0 (GetSize 0xFFFFFFFF).
class CQelFile {
public:
    CQelFile(const CQelString& name, unsigned short type, const CQelString& mode);
    // With replacing set the file is written to a hidden sibling and takes
    // the name's place only when Close succeeds; destroying it unclosed, or
    // a failed Close, leaves any file of that name as it was. A name held by
    // anything but a plain file (a device, a link) is written in place.
    CQelFile(const CQelString& name, unsigned short type, const CQelString& mode, int replacing);
    ~CQelFile();
    CQelFile(const CQelFile&) = delete;
    CQelFile& operator=(const CQelFile&) = delete;

    int FileOpened();
    // Flushes and closes; 1 only when every write, the flush and the close
    // succeeded. A replacing file is also synced to the disk, renamed into
    // place and its folder synced. Further operations fail.
    int Close();
    int Flush();
    unsigned GetOffset();
    // Seeks to the end and back; the position is unchanged.
    unsigned GetSize();
    // size × count when every element was read; 0 on a short read, after
    // which the stream's error and end-of-file state is cleared.
    unsigned Read(void* buffer, unsigned size, unsigned count);
    // n bytes taken as a C string (text ends at the first zero byte);
    // returns n, or 0 with text unchanged on a short read.
    unsigned Read(CQelString& text, unsigned n);
    unsigned Write(const void* data, unsigned size, unsigned count);
    unsigned Write(const CQelString& text);
    int Seek(int offset, int whence);
    int SeekBeginning();
    int SeekEnd();

    // Hands the read to the file worker and returns at once. The buffer must
    // stay valid and untouched, and this file unused, until
    // ReadAsyncComplete reports 1.
    void ReadAsync(void* buffer, unsigned size, unsigned count);
    int ReadAsyncComplete();

    CQelFileInternal* m_pInternal;
};

// Removes the hidden siblings ("<name>.writing") of replacing writes that a
// crash cut short from the folder of an alias path ("GAMEINPROGRESS:"), not
// from its subfolders. Only for a folder no file of this process is being
// written in. 1 when the folder was read (or does not exist) and every such
// file removed.
int QelRemoveUnfinishedWrites(const CQelString& folder);
// Makes the renames and new entries of the folder holding the real path
// durable; 1 on success.
int QelSyncFolderOf(const char* realPath);
// Syncs the real path's file or folder contents to the disk; 1 on success.
int QelSyncPath(const char* realPath);
