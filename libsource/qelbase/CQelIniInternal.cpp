#include "CQelIniInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CQelDebug.h"
#include "CQelIni.h"
#include "PVXFiles.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"

namespace {

// Reads one line of any ending (LF, CR or CR LF) into buf as its text and a
// single '\n'. Text past kMaxLineBytes - 1 bytes is dropped up to the line
// end, and so are zero bytes; either, or another control byte than a tab,
// clears *text. The length stored, or -1 at end of file.
int ReadIniLine(FILE* f, char (&buf)[CQelIni::kMaxLineBytes + 1], bool* text) {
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
        if ((c < 0x20 && c != '\t') || c == 0x7F || length >= CQelIni::kMaxLineBytes - 1) {
            *text = false;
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

// Lines before the first header that settings text may hold: blank lines
// and comments.
bool IsBlankOrComment(const char* line) {
    line += std::strspn(line, " \t");
    return line[0] == '\n' || line[0] == ';' || line[0] == '#';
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

// A file the user made read-only: no write permission bit, or a file system
// that refuses writes. (Checked by the bits as well, since the superuser's
// access check always allows writing.)
bool IsReadOnlyFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    return (st.st_mode & 0222) == 0 ||
           (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS));
}

// Copies the bytes of path to "<path>.bak", replacing an older copy; true
// when the copy is complete on disk, or when path is gone.
bool KeepOldBytes(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return errno == ENOENT;
    }
    const std::string copy = path + ".bak";
    FILE* out = std::fopen(copy.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[8192];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        ok = std::fwrite(buffer, 1, n, out) == n;
    }
    ok = ok && !std::ferror(in) && std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    std::fclose(in);
    if (out != nullptr) {
        ok = std::fclose(out) == 0 && ok;
    }
    return ok;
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
    m_bNotSettings = false;
    FILE* f = PVX_fopen(file.CStr(), "r");
    const bool opened = f != nullptr;
    if (!opened) {
        if (errno != ENOENT && errno != ENOTDIR) {
            return kLoadFailed;
        }
    } else {
        ReadLines(f);
        std::fclose(f);
    }
    // The session's unwritten changes, also when the file is gone.
    for (const HeldChange& held : m_aHeld) {
        if (m_sCachedFile.CompareNoCase(held.file.c_str()) != 0) {
            SetInCache(held.section.c_str(), held.key.c_str(), held.line);
        }
    }
    return opened || m_lSections.Count() > 0 ? kLoaded : kLoadMissing;
}

void CQelIniInternal::ReadLines(FILE* f) {
    char buf[CQelIni::kMaxLineBytes + 1];
    CFileSection* current = nullptr;
    bool text = true;
    while (ReadIniLine(f, buf, &text) >= 0) {
        if (current == nullptr && buf[0] != '[' && !IsBlankOrComment(buf)) {
            text = false;
        }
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
    m_bNotSettings = !text;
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

void CQelIniInternal::SetInCache(const char* section, const char* key, const CQelString& line) {
    CFileSection* found = FindSection(section);
    if (found == nullptr) {
        // A blank line ahead of the new header, kept with whatever precedes it.
        CFileKey* blank = new CFileKey{CQelString("\n")};
        if (m_lSections.Count() > 0) {
            m_lSections.GetAtPos(m_lSections.GetTailPos())->m_lKeys.AddTail(blank);
        } else {
            m_lPreamble.AddTail(blank);
        }
        found = new CFileSection;
        found->m_sHeader.Format("[%s]\n", section);
        m_lSections.AddTail(found);
        found->m_lKeys.AddTail(new CFileKey{line});
    } else if (CQelLinkedListNode* pos = FindKey(found, key)) {
        found->m_lKeys.GetAtPos(pos)->m_sLine = line;
    } else {
        found->m_lKeys.AddHead(new CFileKey{line});
    }
}

bool CQelIniInternal::HoldIfReadOnly(const char* section, const char* key, const CQelString& line) {
    std::string target;
    if (!PVX::TranslatePath(m_sCachedFile.CStr(), target) || !IsReadOnlyFile(target)) {
        return false;
    }
    Hold(section, key, line);
    WarnOnce("the settings file " + target +
             " is read-only; it is left as it is and this session's changes are kept in memory");
    return true;
}

void CQelIniInternal::HoldUnwritten(const char* section, const char* key, const CQelString& line) {
    std::string target;
    if (!PVX::TranslatePath(m_sCachedFile.CStr(), target)) {
        target = m_sCachedFile.CStr();
    }
    Hold(section, key, line);
    WarnOnce("the settings file " + target + " could not be written (" +
             std::strerror(m_nSaveError != 0 ? m_nSaveError : EIO) +
             "); this session's changes are kept in memory");
}

void CQelIniInternal::Hold(const char* section, const char* key, const CQelString& line) {
    bool replaced = false;
    // The file's name, compared without case, is the dearest test: it runs
    // only for a change of the same section and key.
    for (HeldChange& held : m_aHeld) {
        if (held.key == key && held.section == section &&
            m_sCachedFile.CompareNoCase(held.file.c_str()) != 0) {
            held.line = line;
            replaced = true;
        }
    }
    if (!replaced) {
        m_aHeld.push_back(HeldChange{m_sCachedFile.CStr(), section, key, line});
    }
}

void CQelIniInternal::WarnOnce(const std::string& message) {
    std::string lower = m_sCachedFile.CStr();
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (std::find(m_aWarned.begin(), m_aWarned.end(), lower) != m_aWarned.end()) {
        return;
    }
    m_aWarned.push_back(lower);
    std::fprintf(stderr, "%s\n", message.c_str());
    CQelDebug::Warning(__LINE__, __FILE__, message.c_str());
}

int CQelIniInternal::Save() {
    m_nSaveError = 0;
    std::string target;
    if (!PVX::TranslatePath(m_sCachedFile.CStr(), target) || target.empty() || target.back() == '/') {
        m_nSaveError = EINVAL;
        return 0;
    }
    if (m_bNotSettings && !KeepOldBytes(target)) {
        m_nSaveError = errno;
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
        m_nSaveError = errno;
        return 0;
    }
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "w");
    if (f == nullptr) {
        m_nSaveError = errno;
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
    if (!ok) {
        m_nSaveError = errno;
    }
    if (std::fclose(f) != 0 && ok) {
        m_nSaveError = errno;
        ok = false;
    }
    if (ok && ::rename(temp.data(), target.c_str()) != 0) {
        m_nSaveError = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.data());
        return 0;
    }
    SyncFolder(target);
    PVXPathCase::ForgetParent(target);
    m_bNotSettings = false;
    // Written at last (the user made it writable again): nothing is held.
    std::erase_if(m_aHeld, [this](const HeldChange& held) {
        return m_sCachedFile.CompareNoCase(held.file.c_str()) != 0;
    });
    return 1;
}
