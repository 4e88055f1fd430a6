#pragma once
// Text conversion between the game's 8-bit code-page text, its 32-bit wide
// text (UTF-32, the wchar_t of this platform) and the UTF-8 the system wants,
// plus the Windows conversion functions and two small text helpers.
//
// Every function may be called from any thread. Conversions run on iconv with
// one descriptor cached per thread and encoding pair; what cannot be
// converted is transliterated or dropped, and over-long output is cut off.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "PVXWinTypes.h"

namespace PVX {

enum StrEnc : uint32_t {
    kStrEncUTF8 = 0,
    kStrEncUCS2LE = 1,
    kStrEncUCS2BE = 2,
    kStrEncUCS2 = 3,
    kStrEncUTF16LE = 4,
    kStrEncUTF16BE = 5,
    kStrEncUTF16 = 6,
    kStrEncUTF32LE = 7,  // the encoding of wchar_t text
    kStrEncUTF32BE = 8,
    kStrEncUTF32 = 9,
    kStrEncASCII = 10,
    kStrEncCP932 = 11,
    kStrEncCP949 = 12,
    kStrEncCP950 = 13,
    kStrEncCP936 = 14,
    kStrEncCP1250 = 15,
    kStrEncCP1251 = 16,
    kStrEncCP1252 = 17,
    kStrEncMacRoman = 18,
    kStrEncISOLatin1 = 19,
    kStrEncWindowsANSI = 20,  // stands for the encoding chosen from the game language
};

// Source encoding in the low 32 bits, destination in the high 32 bits; a bare
// StrEnc used as a StrConv therefore converts from that encoding to UTF-8.
typedef uint64_t StrConv;

constexpr StrConv MakeStrConv(StrEnc from, StrEnc to) {
    return static_cast<StrConv>(from) | (static_cast<StrConv>(to) << 32);
}
constexpr StrEnc StrConvSource(StrConv conv) {
    return static_cast<StrEnc>(conv & 0xFFFFFFFFu);
}
constexpr StrEnc StrConvDest(StrConv conv) {
    return static_cast<StrEnc>(conv >> 32);
}

// The iconv name of an encoding; values outside 1..19 are UTF-8, and the
// Windows ANSI value is resolved first.
const char* StrEncIconvName(StrEnc enc);

// The Windows ANSI encoding, chosen once at start-up from the game language
// (before other threads run) and read-only afterwards. Defaults to CP1252.
void SetWindowsANSIEncodingForLanguage(int languageId);
StrEnc GetWindowsANSIEncoding();

StrEnc WinCodePageToStrEnc(int codePage);

// Fixed-buffer conversion of an 8-bit source. `size` counts elements of the
// destination; nothing happens for a null or empty destination, and a null
// source gives an empty string. Without a source length (negative) the text
// and its terminator are converted and the last element is always set to 0;
// with a length exactly that many bytes are converted and nothing is added.
template <typename D, typename S>
void StrCopy(D* dst, size_t size, const S* src, StrConv conv, long srcLength = -1);
template <>
void StrCopy<char, char>(char* dst, size_t size, const char* src, StrConv conv, long srcLength);
template <>
void StrCopy<wchar_t, char>(wchar_t* dst, size_t count, const char* src, StrConv conv, long srcLength);

// The same with the string's length plus its terminator as the source
// length; over-long text is cut off and the buffer always terminated.
template <typename D, typename S>
void StrCopy(D* dst, size_t size, const std::basic_string<S>& src, StrConv conv);
template <>
void StrCopy<char, char>(char* dst, size_t size, const std::string& src, StrConv conv);
template <>
void StrCopy<wchar_t, char>(wchar_t* dst, size_t count, const std::string& src, StrConv conv);

// Growable conversion into a string. A null source empties the destination;
// a negative length means up to the terminator (not included). Lengths count
// source elements (bytes or wide characters).
void StrCopy(std::string& dst, const char* src, StrConv conv, long srcLength = -1);
void StrCopy(std::string& dst, const wchar_t* src, StrConv conv, long srcLength = -1);
void StrCopy(std::wstring& dst, const char* src, StrConv conv, long srcLength = -1);
void StrCopy(std::wstring& dst, const wchar_t* src, StrConv conv, long srcLength = -1);

// Copies between system strings (UTF-8 here) and the game's buffers.
// Byte copy: the system text in the encoding the system uses for `enc`, at
// most size - 1 bytes of whole characters, stopping at the first character
// that encoding cannot represent, then terminated after the bytes written.
void StrCopyFromSystem(char* dst, size_t size, const std::string& systemText, StrEnc enc);
// Wide copy: at most count - 1 characters, then a terminator.
void StrCopyFromSystem(wchar_t* dst, size_t count, const std::string& systemText);
// System text from a terminated 8-bit string in `enc` (null gives empty), from
// the bytes of a string, or from wide text in `enc` (wcslen x 4 bytes).
void StrCopyToSystem(std::string& out, const char* src, StrEnc enc);
void StrCopyToSystem(std::string& out, const std::string& src, StrEnc enc);
void StrCopyToSystem(std::string& out, const wchar_t* src, StrEnc enc);

template <typename T>
class ToStr;

// Temporary 8-bit text converted from a wide or 8-bit source; remembers a
// null source so it can be passed on as null.
template <>
class ToStr<char> {
public:
    explicit ToStr(const wchar_t* src, StrConv conv = MakeStrConv(kStrEncUTF32LE, kStrEncUTF8));
    ToStr(const char* src, StrConv conv);
    bool IsNull() const { return m_null; }
    const char* c_str() const { return m_null ? nullptr : m_text.c_str(); }
    operator const char*() const { return c_str(); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
    bool m_null;
};

// printf-style formatting through a 4096-byte buffer: at most 4095 characters.
std::string StringF(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringF(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Replaces every occurrence of `from`. With `rescan` the search starts again
// at the same position, so inserted text is searched too. An empty `from`
// changes nothing; with `rescan` a `to` that contains `from` is replaced
// without rescanning (it could never finish).
template <typename C>
void Replace(std::basic_string<C>& text, const std::basic_string<C>& from, const std::basic_string<C>& to,
             bool rescan);

}  // namespace PVX

// Windows conversions; `flags` and the default character are ignored. Both
// report 87 (invalid parameter) and 122 (buffer too small) through the last
// error and then return 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst, int dstSize,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

#ifndef CP_ACP
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#endif
