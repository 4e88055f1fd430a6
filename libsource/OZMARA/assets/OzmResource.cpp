/*
 * Opens, reads and closes byte streams that lie over a memory block from the resource callback or
 * over a disk file. A non-null m_pFile marks a disk stream, and the readers and OzmResFree branch
 * on it. Opened streams go onto one shared list, and calls without a handle use its last entry, so
 * a nested stream has to be freed before such calls reach the outer one again. Lines are returned
 * in the stream's own buffer, which the next line read overwrites.
 */
#include "OzmResource.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "PVXFiles.h"

void* (*OzmGetResource)(char* name, char* extension, int* size) = nullptr;
void (*OzmReleaseResource)(void* data, int size) = nullptr;

// The list is never destroyed, so streams can still be freed while static objects are being torn
// down.
List<OpenResource*>& Resources() {
    static List<OpenResource*>* stack = new List<OpenResource*>;
    return *stack;
}

namespace {

OpenResource* NewStream(FILE* file, const void* data, int remaining) {
    OpenResource* stream = new OpenResource{};
    stream->m_pFile = file;
    stream->m_nLine = file != nullptr ? 0 : -1;
    stream->m_pLineBuffer = nullptr;
    stream->m_pCursor = static_cast<const unsigned char*>(data);
    stream->m_nRemaining = remaining;
    stream->m_nLineBufferSize =
        file != nullptr ? OpenResource::kDiskLineBytes : OpenResource::kMemoryLineBytes;
    // The cursor moves on with each read, so the start of the block is kept separately for the
    // release callback.
    stream->m_pResourceData = const_cast<void*>(data);
    Resources().Add(stream);
    return stream;
}

char* LineBuffer(OpenResource* stream) {
    // Allocated on the first read that needs it: a disk stream read only through
    // OzmResGetDataBytes never takes up the 500000 bytes.
    if (stream->m_pLineBuffer == nullptr)
        stream->m_pLineBuffer = new char[static_cast<size_t>(stream->m_nLineBufferSize)];
    return stream->m_pLineBuffer;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// True when the relative path stays below the folder it is opened in.
bool StaysInFolder(const std::string& path) {
    if (path.empty() || IsSeparator(path[0]) || path[0] == '{' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Running up to and including path.size() makes sure the last part is tested as well. "a/.."
    // is refused at its second part, while "a..b" passes because a part must be exactly "..".
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Bytes between the file position and its end; -1 when unknown.
long RemainingFileBytes(FILE* file) {
    struct stat info {};
    const long position = std::ftell(file);
    // Only a regular file has a dependable size; a pipe, for example, ends here with -1.
    if (position < 0 || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return info.st_size > position ? static_cast<long>(info.st_size - position) : 0;
}

}  // namespace

OpenResource* OzmResGet(const char* name, const char* extension, int* size, bool noDisk) {
    if (name == nullptr)
        return nullptr;
    std::string ext = extension != nullptr ? extension : "";
    if (OzmGetResource != nullptr) {
        // The callback takes non-const strings, so it gets copies and cannot write into the
        // caller's name.
        std::string nameCopy = name;
        int n = 0;
        void* data = OzmGetResource(nameCopy.data(), ext.data(), &n);
        if (data != nullptr) {
            // A negative n carries the byte count as its complement: -101 means 100 bytes. The
            // caller still receives the raw n, since that is the value to pass to OzmResFree.
            OpenResource* stream = NewStream(nullptr, data, n >= 0 ? n : ~n);
            if (size != nullptr)
                *size = n;
            return stream;
        }
        if (noDisk)
            return nullptr;
    }
    // Without an extension the name is the file name (Windows drops the
    // trailing dot of "name.", the host does not).
    std::string path = name;
    // "tga" and ".tga" lead to the same file name.
    if (!ext.empty() && ext[0] != '.')
        path += ".";
    path += ext;
    // Tested on the joined path, so that the extension cannot bring in a ".." part or a drive
    // prefix either. Names given to the callback do not go through this test.
    if (!StaysInFolder(path))
        return nullptr;
    FILE* file = PVX_fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    OpenResource* stream = NewStream(file, nullptr, 0);
    if (size != nullptr)
        *size = 1;
    return stream;
}

OpenResource* OzmResGet(FILE* file) {
    if (file == nullptr)
        return nullptr;
    return NewStream(file, nullptr, 0);
}

OpenResource* GetResource(void* stream) {
    List<OpenResource*>& stack = Resources();
    if (stream == nullptr)
        return stack.count == 0 ? nullptr : stack[stack.count - 1];
    // The handle is only compared, not dereferenced, so a pointer that is no longer in the list
    // simply yields null.
    for (int i = 0; i < stack.count; ++i)
        if (stack[i] == stream)
            return stack[i];
    return nullptr;
}

char* getnextline_file(void* handle) {
    OpenResource* stream = static_cast<OpenResource*>(handle);
    // Counted before the read, so the call that meets the end of the file counts too.
    ++stream->m_nLine;
    return PVX_fgets(LineBuffer(stream), OpenResource::kDiskLineChars + 1, stream->m_pFile);
}

char* getnextline_res(void* handle) {
    OpenResource* stream = static_cast<OpenResource*>(handle);
    if (stream->m_nRemaining <= 0)
        return nullptr;
    char* line = LineBuffer(stream);
    // A longer line comes back in pieces that fill the buffer.
    const int limit = stream->m_nLineBufferSize - 1;
    int taken = 0;
    // The newline is kept as the last character of the line. The limit of 8191 leaves room for the
    // NUL, so a line of 10000 bytes comes back as 8191 and then 1809.
    while (taken < stream->m_nRemaining && taken < limit) {
        const char c = static_cast<char>(stream->m_pCursor[taken]);
        line[taken++] = c;
        if (c == '\n')
            break;
    }
    line[taken] = '\0';
    stream->m_pCursor += taken;
    stream->m_nRemaining -= taken;
    return line;
}

char* OzmResGetNextLine(void* handle) {
    OpenResource* stream = GetResource(handle);
    if (stream == nullptr)
        return nullptr;
    return stream->m_pFile != nullptr ? getnextline_file(stream) : getnextline_res(stream);
}

char* OzmResGetNextLine() {
    return OzmResGetNextLine(nullptr);
}

char* OzmResGetData(int length) {
    OpenResource* stream = GetResource(nullptr);
    if (stream == nullptr)
        return nullptr;
    char* buffer = LineBuffer(stream);
    if (length < 0)
        length = 0;
    if (stream->m_pFile != nullptr) {
        // No NUL is added to disk data, so a read may use the whole buffer.
        if (length > stream->m_nLineBufferSize)
            length = stream->m_nLineBufferSize;
        (void)std::fread(buffer, 1, static_cast<size_t>(length), stream->m_pFile);
        return buffer;
    }
    if (stream->m_nRemaining <= 0)
        return nullptr;
    int count = length < stream->m_nRemaining ? length : stream->m_nRemaining;
    // Memory data is closed with a NUL, so one byte of the buffer is held back.
    if (count > stream->m_nLineBufferSize - 1)
        count = stream->m_nLineBufferSize - 1;
    // A length of 0 or less still takes one byte; the test above has made sure that one is left.
    if (count < 1)
        count = 1;
    std::memcpy(buffer, stream->m_pCursor, static_cast<size_t>(count));
    buffer[count] = '\0';
    stream->m_pCursor += count;
    stream->m_nRemaining -= count;
    return buffer;
}

unsigned char* OzmResGetDataBytes(unsigned length, void* handle) {
    // A null handle does not stand for the current stream here, and the handle is used without
    // looking it up in the list, so it must be an open stream.
    OpenResource* stream = static_cast<OpenResource*>(handle);
    if (stream == nullptr)
        return nullptr;
    if (stream->m_pFile != nullptr) {
        // Comparing with the file's rest first keeps a damaged length field from causing a huge
        // allocation. When the rest is unknown, the count returned by fread decides.
        const long remaining = RemainingFileBytes(stream->m_pFile);
        if (remaining >= 0 && static_cast<unsigned long>(length) > static_cast<unsigned long>(remaining))
            return nullptr;
        // At least one byte, so that a length of 0 still gives a block distinct from the null of a
        // failure.
        unsigned char* block = new unsigned char[length > 0 ? length : 1]();
        if (std::fread(block, 1, length, stream->m_pFile) != length) {
            delete[] block;
            return nullptr;
        }
        return block;
    }
    if (stream->m_nRemaining < 0 || length > static_cast<unsigned>(stream->m_nRemaining))
        return nullptr;
    // Points into the callback's block, so it must not be used after the stream is freed.
    unsigned char* at = const_cast<unsigned char*>(stream->m_pCursor);
    stream->m_pCursor += length;
    stream->m_nRemaining -= static_cast<int>(length);
    return at;
}

void OzmResFreeDataBytes(void* handle, unsigned char* block) {
    OpenResource* stream = static_cast<OpenResource*>(handle);
    // Only disk blocks were allocated for the caller. The stream is asked which kind it is, so
    // this has to run before OzmResFree.
    if (stream != nullptr && stream->m_pFile != nullptr)
        delete[] block;
}

void OzmResRemove(void* handle) {
    Resources().Remove(static_cast<OpenResource*>(handle));
}

void OzmResFree(void* handle, int size) {
    OpenResource* stream = static_cast<OpenResource*>(handle);
    if (stream == nullptr)
        return;
    if (stream->m_pFile != nullptr)
        std::fclose(stream->m_pFile);
    else if (stream->m_pResourceData != nullptr && OzmReleaseResource != nullptr)
        OzmReleaseResource(stream->m_pResourceData, size);
    // Taken off the list before the delete, so GetResource cannot hand out a freed stream.
    OzmResRemove(stream);
    delete[] stream->m_pLineBuffer;
    delete stream;
}

FILE* OzmOpenDataFile(const char* path) {
    if (path == nullptr || !StaysInFolder(path))
        return nullptr;
    return PVX_fopen(path, "rb");
}

long OzmFileBytesLeft(FILE* file) {
    return file == nullptr ? -1 : RemainingFileBytes(file);
}
