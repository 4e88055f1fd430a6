#pragma once
// Path translation: the game's Windows-style names (backslashes, drive
// prefixes, leading folder tokens such as "{kApplicationSupportFolderType}")
// become POSIX paths, with each component matched ignoring ASCII case when
// the name as spelled does not exist (see PVXPathCase).
//
// A translated path holds at most kMaxTranslatedPath bytes; a longer one is
// refused (an empty result) rather than cut or overflowed. Output buffers of
// the C forms hold kPathBufferSize elements.
#include <string>

constexpr size_t kPathBufferSize = 1024;
constexpr size_t kMaxTranslatedPath = kPathBufferSize - 1;

// in -> out, both 1024-element buffers. Nothing happens when either pointer
// is null or they are the same buffer; out becomes "" when the result would
// not fit. 1 on success, 0 otherwise.
int DOS2MacPath(const char* in, char* out);
int DOS2POSIXPath(const char* in, unsigned char* out);
// The same for wide text; the folder tokens are matched with their case.
int DOS2MacPathW(const wchar_t* in, wchar_t* out);

// Translates and reports whether the item exists: 0 when it does (ref gets
// the path, isFolder whether it is a folder), non-zero when it does not.
int DOSPath2FSRef(const char* path, std::string* ref, bool* isFolder);
int DOSPath2FSRefW(const wchar_t* path, std::string* ref, bool* isFolder);

// 1 when name is longer than ext, the byte before its last strlen(ext)
// bytes is '.', and those bytes equal ext ignoring case; else 0.
int TestExtension(const char* name, const char* ext);

// True for a single file or folder name taken from outside input that is
// safe to put into a path: 1 to 255 bytes, not "." or "..", no '/', '\\' or
// ':' (the translation drops everything up to a ':'), no control bytes and
// no leading '{' (folder token).
bool IsSafePathComponent(const char* name);

namespace PVX {

// Text-only translation (no case resolution). False when in is null or the
// result exceeds kMaxTranslatedPath bytes; out is then empty.
// tokenIgnoreCase: the 8-bit form compares folder tokens ignoring case.
bool TranslatePathText(const char* in, std::string& out, bool tokenIgnoreCase = true);

// TranslatePathText, then the existing spelling of the path (the path as
// translated when it exists). False when the translation was refused.
bool TranslatePath(const char* in, std::string& out);

// The bundle's resources folder ({kMacAppResources}): <install>/Resources
// unless SetResourcesFolder gave another (an empty string restores it).
std::string GetResourcesFolder();
void SetResourcesFolder(const std::string& folder);

}  // namespace PVX
