#pragma once
// Reading RIFF files (wave sounds) through the Windows multimedia file
// calls. Only reading is supported; chunk sizes and offsets come from the
// file and are never trusted beyond what the reads and seeks allow.
#include <cstdio>

#include "PVXWinTypes.h"

typedef DWORD FOURCC;
typedef char* HPSTR;
typedef struct MMIOHandle_Mac* HMMIO;
typedef UINT MMRESULT;

#define mmioFOURCC(a, b, c, d)                                                                      \
    (static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) | \
     (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24))

#define MMIO_READ 0x00000000
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040
#define MMSYSERR_INVALPARAM 11

typedef struct _MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    void* pIOProc;
    UINT wErrorRet;
    HANDLE htask;
    LONG cchBuffer;
    HPSTR pchBuffer;
    HPSTR pchNext;
    HPSTR pchEndRead;
    HPSTR pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    DWORD adwInfo[3];
    DWORD dwReserved1;
    DWORD dwReserved2;
    HMMIO hmmio;
} MMIOINFO, *LPMMIOINFO;

typedef struct _MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
} MMCKINFO, *LPMMCKINFO;

// Opens a translated path for reading; null for a null path or when the
// file cannot be opened. The handle owns the file.
HMMIO mmioOpenA(LPSTR path, LPMMIOINFO info, DWORD flags);
// Wraps an open stream without taking it over; null for a null stream.
HMMIO mmioOpenAlreadyOpenedFile(FILE* file, DWORD flags);
// Bytes read at the current position; 0 for a null handle.
LONG mmioRead(HMMIO h, HPSTR buffer, LONG length);
// MMIO_FINDRIFF: a "RIFF" chunk of ck->fccType; MMIO_FINDCHUNK: the next
// chunk with id ck->ckid, skipping others (and their pad bytes); 0: the next
// chunk and its form type. 0 on success with the file at the chunk's data
// (after the form type), 1 on any failure. `parent` is not used.
MMRESULT mmioDescend(HMMIO h, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags);
// Moves past the chunk's data and pad byte; 0 on success.
MMRESULT mmioAscend(HMMIO h, LPMMCKINFO ck, UINT flags);
// Closes an owned file and frees the handle; MMSYSERR_INVALPARAM for null.
MMRESULT mmioClose(HMMIO h, UINT flags);
