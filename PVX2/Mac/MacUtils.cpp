/*
 * Converts text between 8-bit code pages, wide strings and UTF-8 through iconv. A StrConv is split
 * into source and destination, both go through Resolve, and equal encodings are copied without
 * iconv. Otherwise ConvertFixed writes into the caller's buffer and ConvertGrow appends to a
 * string, both by way of Run on a descriptor from PVXIconvCache. The Windows functions convert
 * into a temporary string first and then deliver from it. The current ANSI encoding is shared by
 * all conversions, so it has to be set before text that depends on it is converted.
 */
#include "MacUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "PVXIconvCache.h"
#include "PVXLastError.h"

namespace PVX {

namespace {

// Relaxed loads and stores are enough, since the value stands alone and publishes no other data.
// Changing it affects later conversions; text already converted keeps its bytes.
std::atomic<StrEnc> g_windowsANSI{kStrEncCP1252};

// Indexed directly by StrEnc, so the order has to match the enum: entry 13 is CP950 and entry 14
// is CP936. A new encoding needs its name at the position of its enum value, ahead of
// kStrEncWindowsANSI, which has no entry.
const char* const kIconvNames[] = {
    "UTF-8",      "UCS-2LE", "UCS-2BE", "UCS-2", "UTF-16LE", "UTF-16BE", "UTF-16", "UTF-32LE", "UTF-32BE",
    "UTF-32",     "ASCII",   "CP932",   "CP949", "CP950",    "CP936",    "CP1250", "CP1251",   "CP1252",
    "MACINTOSH",  // glibc's name for Mac Roman
    "ISO-8859-1",
};

// Limits one piece in ConvertGrow, not the whole result. It must hold at least one converted
// character, or Run would loop on E2BIG without progress.
constexpr size_t kScratchBytes = 8192;

// Yields a value in 0..19, which is what makes indexing kIconvNames valid. Encodings have to be
// compared after this step: kStrEncWindowsANSI and kStrEncCP1252 are different numbers but can
// mean the same encoding.
StrEnc Resolve(StrEnc enc) {
    if (enc == kStrEncWindowsANSI) {
        return g_windowsANSI.load(std::memory_order_relaxed);
    }
    return enc < kStrEncWindowsANSI ? enc : kStrEncUTF8;
}

// The encoding the system uses for text described by `enc`: the UCS-2 forms
// are not system encodings and stand for UTF-8 there.
StrEnc SystemEncoding(StrEnc enc) {
    enc = Resolve(enc);
    return (enc >= kStrEncUCS2LE && enc <= kStrEncUCS2) ? kStrEncUTF8 : enc;
}

// Bytes of one code unit, skipped over input iconv refuses to move past.
size_t UnitBytes(StrEnc enc) {
    if (enc >= kStrEncUCS2LE && enc <= kStrEncUTF16) {
        return 2;
    }
    if (enc >= kStrEncUTF32LE && enc <= kStrEncUTF32) {
        return 4;
    }
    // Multi-byte code pages such as CP932 end up here too, so a refused lead byte is skipped alone
    // and the byte after it is tried as the start of a character.
    return 1;
}

// Runs a conversion into `out`. With `grow` set, each full output area is
// appended to it and the area reused; without it, conversion stops when the
// area is full (only whole characters are written). Invalid input is skipped.
// Returns the bytes left in `out` (not yet appended to `grow`).
size_t Run(iconv_t cd, const char* in, size_t inBytes, size_t unit, char* out, size_t outBytes,
           std::string* grow, bool stopAtInvalid) {
    char* ip = const_cast<char*>(in);
    size_t il = inBytes;
    char* op = out;
    size_t ol = outBytes;
    while (il > 0) {
        const char* before = ip;
        // iconv advances ip, il, op and ol itself, so each pass resumes where the last one
        // stopped. Any result but -1 means the input is used up.
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == E2BIG && grow != nullptr) {
            grow->append(out, static_cast<size_t>(op - out));
            op = out;
            ol = outBytes;
            continue;
        }
        if (errno == EILSEQ && !stopAtInvalid) {
            // Ignoring converters report EILSEQ once the rest is converted;
            // past a sequence they refuse outright, skip one code unit.
            if (ip == before && il > 0) {
                // The tail can be shorter than a unit: with unit 2 and one byte left, skip is 1,
                // which keeps il from wrapping below zero.
                const size_t skip = std::min(unit, il);
                ip += skip;
                il -= skip;
            }
            continue;
        }
        break;  // a full fixed area, an incomplete tail, or a strict stop
    }
    // Writes any closing shift sequence and returns the descriptor to its initial state. The
    // descriptor is cached and reused, so state left over here would leak into the next
    // conversion.
    iconv(cd, nullptr, nullptr, &op, &ol);
    return static_cast<size_t>(op - out);
}

// Lossy conversion into a fixed area; returns the bytes written.
size_t ConvertFixed(StrEnc from, StrEnc to, const char* in, size_t inBytes, char* out, size_t outBytes) {
    iconv_t cd = PVXIconvCache::Get(from, to, PVXIconvCache::kLossy);
    // With no descriptor nothing is written, and the 0 makes CopyFixed put its terminator at the
    // first element.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return 0;
    }
    return Run(cd, in, inBytes, UnitBytes(from), out, outBytes, nullptr, false);
}

// Lossy conversion appended to `out` in pieces of the scratch area.
void ConvertGrow(StrEnc from, StrEnc to, const char* in, size_t inBytes, std::string& out) {
    iconv_t cd = PVXIconvCache::Get(from, to, PVXIconvCache::kLossy);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return;
    }
    char scratch[kScratchBytes];
    // Run has already appended the full pieces and `left` is the last one. 20000 bytes of
    // single-byte output arrive as 8192 and 8192 from Run and 3616 from the append below.
    const size_t left = Run(cd, in, inBytes, UnitBytes(from), scratch, sizeof scratch, &out, false);
    out.append(scratch, left);
}

// Bytes of `src` converted per `conv` into `out` (replaced). Equal encodings
// copy the bytes as they are.
void ConvertBytes(const char* src, size_t bytes, StrConv conv, std::string& out) {
    const StrEnc from = Resolve(StrConvSource(conv));
    const StrEnc to = Resolve(StrConvDest(conv));
    if (from == to) {
        out.assign(src, bytes);
        return;
    }
    // From here on `src` must not point into `out`, because clearing and appending overwrite the
    // text still to be read.
    out.clear();
    ConvertGrow(from, to, src, bytes, out);
}

void BytesToWide(const std::string& bytes, std::wstring& out) {
    // The division drops a trailing partial element: 10 bytes give 2 wide characters and the last
    // 2 bytes are lost. memcpy is used because the byte string need not be aligned for wchar_t.
    out.resize(bytes.size() / sizeof(wchar_t));
    if (!out.empty()) {
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
    }
}

// Fixed-buffer conversion shared by the 8-bit and wide destinations.
// `srcBytes` includes the terminator when `terminate` is set: the buffer is
// then always terminated, otherwise exactly srcBytes are converted and
// nothing is added.
template <typename D>
void CopyFixed(D* dst, size_t size, const char* src, size_t srcBytes, StrConv conv, bool terminate) {
    const StrEnc from = Resolve(StrConvSource(conv));
    const StrEnc to = Resolve(StrConvDest(conv));
    // No iconv on this path. With `terminate`, "abc" has srcBytes 4; for size 3, n is min(3, 2) =
    // 2, so "ab" is stored and dst[2] becomes 0.
    if (from == to) {
        // Each byte becomes one element (a wide element as a signed char).
        const size_t n = terminate ? std::min(srcBytes - 1, size - 1) : std::min(srcBytes, size);
        for (size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<D>(static_cast<signed char>(src[i]));
        }
        if (terminate) {
            dst[n] = 0;
        }
        return;
    }
    char* out = reinterpret_cast<char*>(dst);
    if (!terminate) {
        ConvertFixed(from, to, src, srcBytes, out, size * sizeof(D));
        return;
    }
    // Leave room for the terminator, so over-long text is cut at a whole
    // character rather than in the middle of one.
    const size_t written = ConvertFixed(from, to, src, srcBytes, out, (size - 1) * sizeof(D));
    // `written` is in bytes and the index in elements. "abc" from CP1252 to UTF-32LE in a
    // wchar_t[8] takes 4 source bytes and writes 16, so dst[4] is set; the converted terminator
    // already sits in dst[3]. If the text was cut, this store is the one that ends the string.
    dst[std::min(written / sizeof(D), size - 1)] = 0;
}

template <typename D>
void CopyFixedFromC(D* dst, size_t size, const char* src, StrConv conv, long srcLength) {
    // The size check also protects CopyFixed, where size - 1 would wrap to a huge value for 0.
    if (dst == nullptr || size == 0) {
        return;
    }
    if (src == nullptr) {
        dst[0] = 0;
        return;
    }
    // The sign of the length selects the mode: negative measures the text and counts its
    // terminator, while 0 or more converts just that many bytes and leaves termination to the
    // caller.
    if (srcLength < 0) {
        CopyFixed(dst, size, src, std::strlen(src) + 1, conv, true);
    } else {
        CopyFixed(dst, size, src, static_cast<size_t>(srcLength), conv, false);
    }
}

// c_str() guarantees a zero after the text, so size() + 1 bytes can be read. Zeros inside the
// string are converted like other bytes and do not end the copy.
template <typename D>
void CopyFixedFromString(D* dst, size_t size, const std::string& src, StrConv conv) {
    if (dst != nullptr && size != 0) {
        CopyFixed(dst, size, src.c_str(), src.size() + 1, conv, true);
    }
}

}  // namespace

const char* StrEncIconvName(StrEnc enc) {
    return kIconvNames[Resolve(enc)];
}

void SetWindowsANSIEncodingForLanguage(int languageId) {
    StrEnc enc = kStrEncCP1252;
    switch (languageId) {
        case 1:
            enc = kStrEncCP950;
            break;
        case 2:
            enc = kStrEncCP936;
            break;
        case 6:
            enc = kStrEncCP932;
            break;
        case 7:
            enc = kStrEncCP949;
            break;
        case 8:
            enc = kStrEncCP1251;
            break;
        case 10:
            enc = kStrEncCP1250;
            break;
        default:
            break;  // 0, 3, 4, 5, 9 and unknown ids: Western European
    }
    g_windowsANSI.store(enc, std::memory_order_relaxed);
}

StrEnc GetWindowsANSIEncoding() {
    return g_windowsANSI.load(std::memory_order_relaxed);
}

// Code pages 0, 1 and 3 follow the game language, so their result changes with
// SetWindowsANSIEncodingForLanguage. Unlisted numbers, 65001 among them, give UTF-8.
StrEnc WinCodePageToStrEnc(int codePage) {
    switch (codePage) {
        case 0:
        case 1:
        case 3:
            return GetWindowsANSIEncoding();
        case 2:
        case 10000:
            return kStrEncMacRoman;
        case 932:
            return kStrEncCP932;
        case 936:
            return kStrEncCP936;
        case 949:
            return kStrEncCP949;
        case 950:
            return kStrEncCP950;
        case 1250:
            return kStrEncCP1250;
        case 1251:
            return kStrEncCP1251;
        case 1252:
            return kStrEncCP1252;
        case 20127:
            return kStrEncASCII;
        case 28591:
            return kStrEncISOLatin1;
        default:
            return kStrEncUTF8;
    }
}

template <>
void StrCopy<char, char>(char* dst, size_t size, const char* src, StrConv conv, long srcLength) {
    CopyFixedFromC(dst, size, src, conv, srcLength);
}

template <>
void StrCopy<char, char>(char* dst, size_t size, const std::string& src, StrConv conv) {
    CopyFixedFromString(dst, size, src, conv);
}

template <>
void StrCopy<wchar_t, char>(wchar_t* dst, size_t count, const char* src, StrConv conv, long srcLength) {
    CopyFixedFromC(dst, count, src, conv, srcLength);
}

template <>
void StrCopy<wchar_t, char>(wchar_t* dst, size_t count, const std::string& src, StrConv conv) {
    CopyFixedFromString(dst, count, src, conv);
}

void StrCopy(std::string& dst, const char* src, StrConv conv, long srcLength) {
    if (src == nullptr) {
        dst.clear();
        return;
    }
    // Unlike the fixed-buffer path, the terminator is not counted, because std::string keeps its
    // own.
    const size_t bytes = srcLength < 0 ? std::strlen(src) : static_cast<size_t>(srcLength);
    ConvertBytes(src, bytes, conv, dst);
}

void StrCopy(std::string& dst, const wchar_t* src, StrConv conv, long srcLength) {
    if (src == nullptr) {
        dst.clear();
        return;
    }
    const size_t count = srcLength < 0 ? std::wcslen(src) : static_cast<size_t>(srcLength);
    ConvertBytes(reinterpret_cast<const char*>(src), count * sizeof(wchar_t), conv, dst);
}

// Converts to raw bytes first and then regroups them four at a time, so `conv` should name
// UTF-32LE as its destination if the elements are to be characters. A null source gives empty
// bytes and thus an empty result.
void StrCopy(std::wstring& dst, const char* src, StrConv conv, long srcLength) {
    std::string bytes;
    StrCopy(bytes, src, conv, srcLength);
    BytesToWide(bytes, dst);
}

void StrCopy(std::wstring& dst, const wchar_t* src, StrConv conv, long srcLength) {
    std::string bytes;
    StrCopy(bytes, src, conv, srcLength);
    BytesToWide(bytes, dst);
}

void StrCopyFromSystem(char* dst, size_t size, const std::string& systemText, StrEnc enc) {
    if (dst == nullptr || size == 0) {
        return;
    }
    size_t written = 0;
    // Strict mode makes iconv report a character the target lacks, and the final `true` makes Run
    // stop there. "aДb" into CP1252 leaves just "a". Without a descriptor `written` stays 0 and
    // the result is empty.
    iconv_t cd = PVXIconvCache::Get(kStrEncUTF8, SystemEncoding(enc), PVXIconvCache::kStrict);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        written = Run(cd, systemText.data(), systemText.size(), 1, dst, size - 1, nullptr, true);
    }
    dst[written] = 0;
}

void StrCopyFromSystem(wchar_t* dst, size_t count, const std::string& systemText) {
    if (dst == nullptr || count == 0) {
        return;
    }
    std::wstring wide;
    // The explicit length carries zeros inside the text across instead of stopping at the first
    // one.
    StrCopy(wide, systemText.c_str(), MakeStrConv(kStrEncUTF8, kStrEncUTF32LE),
            static_cast<long>(systemText.size()));
    // One element is held back for the terminator: 10 characters into count 4 copy 3 and set
    // dst[3].
    const size_t n = std::min(wide.size(), count - 1);
    std::copy_n(wide.data(), n, dst);
    dst[n] = 0;
}

void StrCopyToSystem(std::string& out, const char* src, StrEnc enc) {
    if (src == nullptr) {
        out.clear();
        return;
    }
    ConvertBytes(src, std::strlen(src), MakeStrConv(SystemEncoding(enc), kStrEncUTF8), out);
}

void StrCopyToSystem(std::string& out, const std::string& src, StrEnc enc) {
    ConvertBytes(src.data(), src.size(), MakeStrConv(SystemEncoding(enc), kStrEncUTF8), out);
}

void StrCopyToSystem(std::string& out, const wchar_t* src, StrEnc enc) {
    if (src == nullptr) {
        out.clear();
        return;
    }
    // `enc` describes the bytes of the wide buffer. If it resolves to UTF-8, source and
    // destination match and the bytes are copied unchanged.
    ConvertBytes(reinterpret_cast<const char*>(src), std::wcslen(src) * sizeof(wchar_t),
                 MakeStrConv(SystemEncoding(enc), kStrEncUTF8), out);
}

// m_null is kept apart from m_text because a null and an empty source both leave the text empty;
// c_str() needs the flag to tell them apart.
ToStr<char>::ToStr(const wchar_t* src, StrConv conv) : m_null(src == nullptr) {
    StrCopy(m_text, src, conv);
}

ToStr<char>::ToStr(const char* src, StrConv conv) : m_null(src == nullptr) {
    StrCopy(m_text, src, conv);
}

std::string StringF(const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) {
        return std::string();
    }
    // vsnprintf returns the full length even when it cut the text, so n may exceed the buffer. For
    // 5000 the result is the 4095 characters really stored. `args` is used up by the call and
    // cannot be read again by the caller.
    return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

std::string StringF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = StringF(format, args);
    va_end(args);
    return text;
}

template <typename C>
void Replace(std::basic_string<C>& text, const std::basic_string<C>& from, const std::basic_string<C>& to,
             bool rescan) {
    if (from.empty()) {
        return;
    }
    if (rescan && to.find(from) != std::basic_string<C>::npos) {
        rescan = false;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t found = text.find(from, pos);
        if (found == std::basic_string<C>::npos) {
            break;
        }
        text.replace(found, from.size(), to);
        // With rescan pos stays 0, so matches formed across the edges of inserted text are found
        // too. Replacing "aa" by "a" in "aaaa" gives "a" with rescan; without it pos moves past
        // each insert and the result is "aa".
        if (!rescan) {
            pos = found + to.size();
        }
    }
}

// The template body is in this source file, so other files can link only to instantiations made
// here. Another character type needs its own line.
template void Replace<char>(std::string&, const std::string&, const std::string&, bool);

}  // namespace PVX

namespace {

// Windows' size query and copy: 0 asks for the size; a short buffer gets
// what fits, error 122 and 0.
template <typename D>
int DeliverForWindows(const std::string& bytes, D* dst, int dstCount) {
    const size_t n = bytes.size() / sizeof(D);
    // Tested before the null check because a size query normally comes with a null destination.
    if (dstCount == 0) {
        return static_cast<int>(n);
    }
    if (dst == nullptr || dstCount < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The part that fits is copied even when the call then fails. No terminator is added, so a cut
    // result is not a terminated string.
    const size_t copied = std::min(n, static_cast<size_t>(dstCount));
    std::memcpy(dst, bytes.data(), copied * sizeof(D));
    if (copied < n) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(n);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLength, LPWSTR dst, int dstCount) {
    if (src == nullptr || srcLength == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The terminator is counted for a negative length, so "abc" with -1 yields 4 and with 3 yields
    // 3 and no terminator. The count is passed on explicitly because StrCopy's own negative length
    // would leave the terminator out.
    const size_t count = srcLength < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
    std::string bytes;
    PVX::StrCopy(bytes, src,
                 PVX::MakeStrConv(PVX::WinCodePageToStrEnc(static_cast<int>(codePage)), PVX::kStrEncUTF32LE),
                 static_cast<long>(count));
    return DeliverForWindows(bytes, dst, dstCount);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLength, LPSTR dst, int dstSize, LPCSTR,
                        LPBOOL usedDefaultChar) {
    if (src == nullptr || srcLength == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Counts wide characters, not bytes; StrCopy multiplies by sizeof(wchar_t). As above, a
    // negative length includes the terminator in the result.
    const size_t count = srcLength < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLength);
    std::string bytes;
    PVX::StrCopy(bytes, src,
                 PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::WinCodePageToStrEnc(static_cast<int>(codePage))),
                 static_cast<long>(count));
    const int result = DeliverForWindows(bytes, dst, dstSize);
    if (result != 0 && usedDefaultChar != nullptr) {
        *usedDefaultChar = FALSE;
    }
    return result;
}
