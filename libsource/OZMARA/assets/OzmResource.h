#pragma once
// Streams over named resources. Every renderer reader opens its input by
// name and extension; the bytes come from the resource callback the
// resource bridge installs, or from a file on disk. Open streams form a
// stack whose top is the current stream read by the argument-less calls.
// Game thread only.
#include <cstdio>

#include "List.h"

struct OpenResource {
    static constexpr int kMemoryLineBytes = 8192;
    static constexpr int kDiskLineBytes = 500000;
    // Longest piece one disk line read returns.
    static constexpr int kDiskLineChars = 3999;

    FILE* m_pFile;                   // disk stream; null for memory
    int m_nLine;                     // -1 memory, lines read for disk
    char* m_pLineBuffer;             // allocated on first use
    const unsigned char* m_pCursor;  // next unread byte (memory)
    int m_nRemaining;                // unread bytes (memory)
    int m_nLineBufferSize;
    void* m_pResourceData;  // the callback's block (memory), handed back on free
};

// The open streams, oldest first. Built on first use.
List<OpenResource*>& Resources();

// Installed by the resource bridge; null until then. The getter returns the
// bytes of (name, extension) and writes their size (a negative n means ~n
// bytes), or null. The release takes the block back with that size.
extern void* (*OzmGetResource)(char* name, char* extension, int* size);
extern void (*OzmReleaseResource)(void* data, int size);

// Opens a stream: from the callback when it has the resource, else (unless
// noDisk is set and a callback is installed) the file name[.]extension below
// the working folder. A name that would leave that folder (absolute, a drive
// or alias prefix, a folder token or a ".." part) opens nothing. The size
// (the callback's n, or 1 for a file) goes through size when given.
OpenResource* OzmResGet(const char* name, const char* extension, int* size, bool noDisk);
// Wraps an open file as a disk stream and pushes it.
OpenResource* OzmResGet(FILE* file);
// Null: the current stream; else the stream if it is open, or null.
OpenResource* GetResource(void* stream);

// The next line of the current (or the given) stream; null at the end or
// when the stream is not open.
char* OzmResGetNextLine();
char* OzmResGetNextLine(void* stream);
char* getnextline_file(void* stream);
char* getnextline_res(void* stream);

// A block of length bytes of the current stream in its line buffer (at most
// 8191 bytes from memory, NUL-terminated; at most 500000 from disk).
char* OzmResGetData(int length);
// length bytes: from disk a new block, from memory a pointer into the data
// after which the cursor moves on. Null when fewer bytes remain.
unsigned char* OzmResGetDataBytes(unsigned length, void* stream);
void OzmResFreeDataBytes(void* stream, unsigned char* block);

// Closes the stream (the file, or the data back to the release callback with
// size), takes it off the stack and frees it. Null does nothing.
void OzmResFree(void* stream, int size);
// Takes the stream off the stack without closing it.
void OzmResRemove(void* stream);

// A data file below the working folder opened for reading (the same rule as
// the streams); null when the path would leave it or nothing is there.
FILE* OzmOpenDataFile(const char* path);
// Bytes between the file position and its end; -1 when unknown.
long OzmFileBytesLeft(FILE* file);
