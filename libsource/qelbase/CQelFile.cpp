#include "CQelFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFileInternal.h"
#include "CQelFileThread.h"
#include "PVXFiles.h"

namespace {

// Before the base object exists no alias is known, so a name resolves to
// the text after its colon.
CQelString ResolveName(const CQelString& name, unsigned short type) {
    if (g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr) {
        return g_pQelBase->m_pcAliasList->ResolveFileName(name, type);
    }
    CQelAliasList noAliases;
    return noAliases.ResolveFileName(name, type);
}

// Largest piece read at once by Read(CQelString&): the buffer grows only as
// far as the file really holds bytes.
const unsigned kTextChunk = 65536;

}  // namespace

CQelFile::CQelFile(const CQelString& name, unsigned short type, const CQelString& mode)
    : m_pInternal(new CQelFileInternal) {
    m_pInternal->m_sResolvedName = ResolveName(name, type);
    m_pInternal->m_pStream = PVX_fopen(m_pInternal->m_sResolvedName.CStr(), mode.CStr());
}

CQelFile::~CQelFile() {
    if (m_pInternal->m_pStream != nullptr) {
        std::fclose(m_pInternal->m_pStream);
    }
    delete m_pInternal;
}

int CQelFile::FileOpened() {
    return m_pInternal->m_pStream != nullptr ? 1 : 0;
}

int CQelFile::Flush() {
    FILE* f = m_pInternal->m_pStream;
    return f != nullptr && std::fflush(f) == 0 ? 1 : 0;
}

unsigned CQelFile::GetOffset() {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0;
    }
    long pos = std::ftell(f);
    return pos < 0 ? 0 : static_cast<unsigned>(pos);
}

unsigned CQelFile::GetSize() {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0xFFFFFFFFu;
    }
    std::fflush(f);
    long pos = std::ftell(f);
    if (pos < 0) {
        return 0xFFFFFFFFu;
    }
    std::fseek(f, 0, SEEK_END);
    long end = std::ftell(f);
    std::fseek(f, pos, SEEK_SET);
    return end < 0 ? 0xFFFFFFFFu : static_cast<unsigned>(end);
}

unsigned CQelFile::Read(void* buffer, unsigned size, unsigned count) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr || buffer == nullptr) {
        return 0;
    }
    if (std::fread(buffer, size, count, f) != count) {
        std::clearerr(f);
        return 0;
    }
    return size * count;
}

unsigned CQelFile::Read(CQelString& text, unsigned n) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0;
    }
    std::vector<char> bytes;
    while (bytes.size() < n) {
        size_t piece = std::min<size_t>(kTextChunk, n - bytes.size());
        size_t at = bytes.size();
        bytes.resize(at + piece);
        if (std::fread(bytes.data() + at, 1, piece, f) != piece) {
            std::clearerr(f);
            return 0;
        }
    }
    bytes.push_back('\0');
    text = bytes.data();
    return n;
}

unsigned CQelFile::Write(const void* data, unsigned size, unsigned count) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr || data == nullptr) {
        return 0;
    }
    return size * static_cast<unsigned>(std::fwrite(data, size, count, f));
}

unsigned CQelFile::Write(const CQelString& text) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0;
    }
    const char* bytes = text.CStr();
    return static_cast<unsigned>(std::fwrite(bytes, 1, std::strlen(bytes), f));
}

int CQelFile::Seek(int offset, int whence) {
    FILE* f = m_pInternal->m_pStream;
    return f != nullptr && std::fseek(f, offset, whence) == 0 ? 1 : 0;
}

int CQelFile::SeekBeginning() {
    return Seek(0, SEEK_SET);
}

int CQelFile::SeekEnd() {
    return Seek(0, SEEK_END);
}

void CQelFile::ReadAsync(void* buffer, unsigned size, unsigned count) {
    if (g_QelFileThread == nullptr) {
        // Without the worker the read happens now; completion is all a
        // caller learns either way.
        Read(buffer, size, count);
        return;
    }
    g_QelFileThread->Request(m_pInternal->m_pStream, buffer, size, count);
}

int CQelFile::ReadAsyncComplete() {
    return g_QelFileThread == nullptr ? 1 : g_QelFileThread->IsDone();
}
