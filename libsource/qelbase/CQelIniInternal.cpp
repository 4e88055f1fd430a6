#include "CQelIniInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CQelIni.h"
#include "PVXFiles.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"

namespace {

// Reads one line of any ending (LF, CR or CR LF) into buf as its text and a
// single '\n'. Text past kMaxLineBytes - 1 bytes is dropped up to the line
// end, and so are zero bytes. The length stored, or -1 at end of file.
int ReadIniLine(FILE* f, char (&buf)[CQelIni::kMaxLineBytes + 1]) {
    int length = 0;
    bool any = false;
    int c;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        if (c == '\r') {
            int next = std::getc(f);
            if (next != '\n' && next != EOF) {
                std::ungetc(next, f);
            }
            break;
        }
        if (c != 0 && length < CQelIni::kMaxLineBytes - 1) {
            buf[length++] = static_cast<char>(c);
        }
    }
    if (!any) {
        return -1;
    }
    buf[length++] = '\n';
    buf[length] = 0;
    return length;
}

// True when header names section: the text after the header's first '['
// up to its first ']' (or the line end) equals section.
bool HeaderNames(const CQelString& header, const char* section) {
    const char* open = std::strchr(header.CStr(), '[');
    if (open == nullptr) {
        return false;
    }
    const char* name = open + 1;
    size_t length = std::strcspn(name, "]\n");
    return std::strlen(section) == length && std::memcmp(name, section, length) == 0;
}

// True when line's text before its first '=' equals key.
bool LineHasKey(const CQelString& line, const char* key) {
    const char* text = line.CStr();
    const char* equals = std::strchr(text, '=');
    if (equals == nullptr) {
        return false;
    }
    size_t length = static_cast<size_t>(equals - text);
    return std::strlen(key) == length && std::memcmp(text, key, length) == 0;
}

void FreeLines(CQelLinkedList<CFileKey>& lines) {
    while (lines.Count() > 0) {
        delete lines.RemoveHead();
    }
}

bool WriteLines(FILE* f, CQelLinkedList<CFileKey>& lines) {
    for (CQelLinkedListNode* pos = lines.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        if (std::fputs(lines.GetAtPos(pos)->m_sLine.CStr(), f) == EOF) {
            return false;
        }
    }
    return true;
}

// Flushes the folder holding path so a rename into it survives a crash.
void SyncFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

CQelIniInternal::CQelIniInternal() {}

CQelIniInternal::~CQelIniInternal() {
    Destroy();
}

void CQelIniInternal::Destroy() {
    while (m_lSections.Count() > 0) {
        CFileSection* section = m_lSections.RemoveHead();
        FreeLines(section->m_lKeys);
        delete section;
    }
    FreeLines(m_lPreamble);
    m_sCachedFile = "";
}

CQelIniInternal::LoadResult CQelIniInternal::Load(const CQelString& file) {
    if (m_sCachedFile.CompareNoCase(file) == 0) {
        Destroy();
    }
    if (m_lSections.Count() > 0) {
        return kLoaded;
    }
    Destroy();
    m_sCachedFile = file;
    FILE* f = PVX_fopen(file.CStr(), "r");
    if (f == nullptr) {
        return (errno == ENOENT || errno == ENOTDIR) ? kLoadMissing : kLoadFailed;
    }
    ReadLines(f);
    std::fclose(f);
    return kLoaded;
}

void CQelIniInternal::ReadLines(FILE* f) {
    char buf[CQelIni::kMaxLineBytes + 1];
    CFileSection* current = nullptr;
    while (ReadIniLine(f, buf) >= 0) {
        if (buf[0] == '[') {
            current = new CFileSection;
            current->m_sHeader = buf;
            m_lSections.AddTail(current);
        } else if (current != nullptr) {
            current->m_lKeys.AddTail(new CFileKey{CQelString(buf)});
        } else {
            m_lPreamble.AddTail(new CFileKey{CQelString(buf)});
        }
    }
}

CFileSection* CQelIniInternal::FindSection(const char* section) {
    for (CQelLinkedListNode* pos = m_lSections.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CFileSection* found = m_lSections.GetAtPos(pos);
        if (HeaderNames(found->m_sHeader, section)) {
            return found;
        }
    }
    return nullptr;
}

CQelLinkedListNode* CQelIniInternal::FindKey(CFileSection* section, const char* key) {
    for (CQelLinkedListNode* pos = section->m_lKeys.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        if (LineHasKey(section->m_lKeys.GetAtPos(pos)->m_sLine, key)) {
            return pos;
        }
    }
    return nullptr;
}

int CQelIniInternal::Save() {
    std::string target;
    if (!PVX::TranslatePath(m_sCachedFile.CStr(), target) || target.empty() || target.back() == '/') {
        return 0;
    }
    size_t slash = target.find_last_of('/');
    if (slash != std::string::npos && slash != 0) {
        MacCreateDirectories(target.substr(0, slash).c_str());
    }
    mode_t mode = 0644;
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    std::string pattern = target + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return 0;
    }
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "w");
    if (f == nullptr) {
        ::close(fd);
        ::unlink(temp.data());
        return 0;
    }
    bool ok = WriteLines(f, m_lPreamble);
    for (CQelLinkedListNode* pos = m_lSections.GetHeadPos(); ok && pos != nullptr; pos = pos->m_pNext) {
        CFileSection* section = m_lSections.GetAtPos(pos);
        ok = std::fputs(section->m_sHeader.CStr(), f) != EOF && WriteLines(f, section->m_lKeys);
    }
    ok = ok && std::fflush(f) == 0 && ::fsync(fd) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || ::rename(temp.data(), target.c_str()) != 0) {
        ::unlink(temp.data());
        return 0;
    }
    SyncFolder(target);
    PVXPathCase::ForgetParent(target);
    return 1;
}
