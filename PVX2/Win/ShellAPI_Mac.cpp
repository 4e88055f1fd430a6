/*
 * Turns shell-style open requests into launches of xdg-open for web addresses. ShellExecuteA
 * widens its texts and passes them to ShellExecuteW, which hands any file text containing "://" to
 * LaunchURLW; there the address becomes UTF-8, is checked, and is either spawned or, with no
 * display, added to a list. That list is shared between threads under g_recordedLock, and
 * GetRecordedURLs returns a copy of it.
 */
#include "ShellAPI_Mac.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <thread>

#include "MacUtils.h"

extern char** environ;

namespace {

constexpr int kParamErr = -50;
constexpr size_t kMaxURLBytes = 2048;

std::mutex g_recordedLock;
std::vector<std::string> g_recorded;

bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() > n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// An http(s) address without spaces or control bytes, so xdg-open and the
// browser take it as one address and never as an option.
bool IsWebAddress(const std::string& url) {
    if (url.size() > kMaxURLBytes ||
        !(StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://"))) {
        return false;
    }
    // The unsigned type keeps UTF-8 bytes of 0x80 and up out of the control range; as negative
    // values they would be refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

int Spawn(const std::string& url) {
    char program[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    const int status = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (status != 0) {
        return status;
    }
    // Reaps the child in the background, so the caller need not wait and no zombie process
    // remains. The exit status is dropped, so 0 means only that the program started.
    std::thread([pid] {
        int ignored = 0;
        waitpid(pid, &ignored, 0);
    }).detach();
    return 0;
}

HINSTANCE ResultCode(intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

}  // namespace

int LaunchURLW(const wchar_t* url) {
    std::string text;
    PVX::StrCopy(text, url, PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncUTF8));
    if (url == nullptr || !IsWebAddress(text)) {
        return kParamErr;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "open web page (no display): %s\n", text.c_str());
        std::lock_guard<std::mutex> lock(g_recordedLock);
        g_recorded.push_back(text);
        return 0;
    }
    return Spawn(text);
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
    if (file == nullptr) {
        return ResultCode(SE_ERR_FNF);
    }
    if (std::wcsstr(file, L"://") == nullptr) {
        return ResultCode(SE_ERR_ACCESSDENIED);
    }
    return ResultCode(LaunchURLW(file) == 0 ? SE_ERR_SUCCESS_MIN : SE_ERR_PNF);
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show) {
    const PVX::StrConv toWide = PVX::MakeStrConv(PVX::kStrEncWindowsANSI, PVX::kStrEncUTF32LE);
    std::wstring wide[4];
    LPCSTR texts[4] = {operation, file, parameters, directory};
    // Null texts stay null here, so ShellExecuteW can tell a missing file from an empty one.
    LPCWSTR args[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (texts[i] != nullptr) {
            PVX::StrCopy(wide[i], texts[i], toWide);
            args[i] = wide[i].c_str();
        }
    }
    return ShellExecuteW(hwnd, args[0], args[1], args[2], args[3], show);
}

namespace PVX {

std::vector<std::string> GetRecordedURLs() {
    std::lock_guard<std::mutex> lock(g_recordedLock);
    return g_recorded;
}

}  // namespace PVX
