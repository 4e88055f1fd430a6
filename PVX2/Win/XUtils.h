#pragma once
// Resource overrides: files in the application's resources folder that stand
// in for resources the game asks for by type and number. The list is the
// text file "Win32 Resource Overrides.ini" in the resources folder:
//
//   [<resource type name>]
//   <number in decimal>=<file name, UTF-8>
//
// Cursor files lie in the resources' "Cursors" folder.
#include <cstddef>
#include <map>
#include <memory>
#include <string>

typedef std::map<std::string, std::string> Win32ResDict;  // number text -> file name

constexpr int kWin32ResParamErr = -50;
constexpr int kWin32ResNotFound = -43;
constexpr size_t kWin32ResPathSize = 1024;

// The overrides of one type, or null (no type name, no list, unreadable
// list or no such type).
std::unique_ptr<Win32ResDict> Win32Res_CopyDictForResourceType(const char* typeName);
// Copies the file name listed for the number: 0; -50 for a null type or
// buffer; -43 when there is no entry or the name does not fit.
int Win32Res_GetFileNameForResourceNum(const char* typeName, int number, char* buffer, size_t size);
// The path of the cursor file `name` into a buffer of kWin32ResPathSize
// bytes: 0; -50 for a null or empty name or buffer; -43 when the file is
// missing, the path does not fit, or the name is not a plain file name.
int Win32Res_GetCursorPath(const char* name, char* buffer);

namespace PVX {

// Reads the overrides of `typeName` from the list's text. False when the
// text holds no such section or is not plain text. Bounded: oversized text,
// lines or names are refused.
bool ParseResourceOverrides(const std::string& text, const std::string& typeName, Win32ResDict& out);

}  // namespace PVX
