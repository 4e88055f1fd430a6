#pragma once
// Opening a web page with the user's browser. Only http and https addresses
// are opened, through xdg-open started directly (no shell); with no display
// the request is recorded instead of run. Other files are never opened.
#include <string>
#include <vector>

#include "PVXWinTypes.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_SUCCESS_MIN 33  // results above 32 mean success

// 0 when the page was handed to the browser (or recorded); -50 for text
// that is not an http(s) address; else the error of starting xdg-open.
int LaunchURLW(const wchar_t* url);

// A `file` containing "://" is opened with LaunchURLW: 33 on success, 3 on
// failure. Any other file is refused with 5, a null one with 2. The other
// arguments are ignored.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show);
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

namespace PVX {

// The addresses recorded instead of opened while no display was available,
// oldest first.
std::vector<std::string> GetRecordedURLs();

}  // namespace PVX
