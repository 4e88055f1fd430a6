/*
 * Checks Win32 and C runtime replacements outside windowing and threading: random numbers,
 * formatting, text comparison, RIFF reading, file times, system facts, opening web pages, resource
 * lookup and directory removal. Many tests loop over a table of inputs and expected results, with
 * files built in memory or in a TempDir. Some calls change state of the whole process, such as the
 * sysfs root, the resources folder or the open file limit, so those tests set it back at the end
 * or make the change in a child process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MMSystem_Mac.h"
#include "MacPortUtils.h"
#include "PVXPaths.h"
#include "ShellAPI_Mac.h"
#include "TempDir.h"
#include "WinBase_Mac.h"
#include "WinRuntimeExtras.h"
#include "XUtils.h"

namespace {

std::vector<int> FirstDraws() {
    // A braced list is evaluated from left to right, so the draws keep their order.
    return {rand_wincompatible(), rand_wincompatible(), rand_wincompatible()};
}

TEST(WinServices, RandStartsAtOneOnEveryThread) {
    // The second pass uses a new thread. With a generator shared between threads it would carry on
    // with the fourth number instead of 41.
    for (int i = 0; i < 2; ++i) {
        std::vector<int> draws;
        std::thread([&draws] {
            draws = FirstDraws();
            // Seeding with 1 must give the same three numbers as never seeding at all.
            srand_wincompatible(1);
            const std::vector<int> again = FirstDraws();
            draws.insert(draws.end(), again.begin(), again.end());
        }).join();
        EXPECT_EQ(draws, std::vector<int>({41, 18467, 6334, 41, 18467, 6334}));
    }
}

// Turns variable arguments into the va_list that _vsnprintf takes.
int Format(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = _vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

TEST(WinServices, VsnprintfBoundary) {
    struct Case {
        const char* text;
        int result;
        std::string buffer;  // the four bytes, then the untouched sentinel
    } cases[] = {
        {"abc", 3, std::string("abc\0#", 5)},
        {"abcd", 4, "abcd#"},    // exactly full: no terminator
        {"abcde", -1, "abcd#"},  // longer: cut, no terminator
    };
    for (const Case& c : cases) {
        char buffer[5];
        // Only 4 of the 5 bytes are offered to the call, so the last '#' must survive. For "abc"
        // the buffer becomes a, b, c, NUL, '#'; all 5 bytes are compared, since a full buffer has
        // no terminator.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(Format(buffer, 4, "%s", c.text), c.result) << c.text;
        EXPECT_EQ(std::string(buffer, 5), c.buffer) << c.text;
    }
}

TEST(WinServices, CaseInsensitiveCompare) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"\xe9t\xe9", "abc", -1},  // bytes 0x80..0xFF sort before ASCII
        {"ABC", "abc", 0},        {"abc", "ABD", -1}, {"b", "A", 1}, {"ab", "abc", -1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_stricmp(c.a, c.b), c.result) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign. The results are exactly -1, 0 or 1, not just
        // negative or positive.
        EXPECT_EQ(_stricmp(c.b, c.a), -c.result) << c.b << " / " << c.a;
    }
    // Three characters match when case is ignored; the fourth compares x with y and gives -1.
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 4), -1);
    // An array and not a literal pointer, because both calls change the text in place.
    char text[] = "MiXeD";
    EXPECT_STREQ(_strupr(text), "MIXED");
    EXPECT_STREQ(_strlwr(text), "mixed");
}

// RIFF fixture writer: a form of the given type holding the chunks, each
// padded to an even size unless `pad` is false.
struct Chunk {
    const char* id;
    std::string data;
};

std::string Riff(const char* form, const std::vector<Chunk>& chunks, bool pad = true) {
    // Writes the lowest byte first, as RIFF requires: 28 becomes 1C 00 00 00.
    auto dword = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) {
            s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        return s;
    };
    std::string body = form;
    for (const Chunk& c : chunks) {
        body += std::string(c.id, 4) + dword(static_cast<uint32_t>(c.data.size())) + c.data;
        // The pad byte counts in the form's size but not in the chunk's own. A chunk of "xyz"
        // states 3 and takes 8 + 3 + 1 = 12 bytes.
        if (pad && (c.data.size() & 1)) {
            body += '\0';
        }
    }
    return "RIFF" + dword(static_cast<uint32_t>(body.size())) + body;
}

// Opens the bytes as a stream, descends into the RIFF form and looks for the
// "data" chunk: 0 and its first byte, or the failing step's result.
struct DescendResult {
    MMRESULT riff;
    MMRESULT data;
    char first;
};

DescendResult FindData(const std::string& bytes, const char* form = "WAVE", UINT riffFlags = MMIO_FINDRIFF) {
    // Both results start at 1, so a step that is never reached reads as failed.
    DescendResult r{1, 1, 0};
    // The stream reads straight from the string, which must outlive it. Mode "rb" never writes, so
    // casting away const does no harm.
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    HMMIO h = mmioOpenAlreadyOpenedFile(f, MMIO_READ);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC(form[0], form[1], form[2], form[3]);
    r.riff = mmioDescend(h, &riff, nullptr, riffFlags);
    if (r.riff == 0) {
        MMCKINFO data{};
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        // Passing the RIFF chunk as parent ties the search to that form.
        r.data = mmioDescend(h, &data, &riff, MMIO_FINDCHUNK);
        if (r.data == 0) {
            // The read starts where the descend left the position, so getting 'x' proves it
            // stopped at the chunk's first data byte.
            mmioRead(h, &r.first, 1);
        }
    }
    EXPECT_EQ(mmioClose(h, 0), 0u);
    // The stream was opened here, so it is closed here, after the handle that uses it.
    std::fclose(f);
    return r;
}

TEST(WinServices, MmioDescend) {
    // 36 bytes: a 12-byte form header, "fmt " at 12 (8 + 4) and "data" at 24 (8 + 3 + 1 pad).
    const std::string wave = Riff("WAVE", {{"fmt ", "abcd"}, {"data", "xyz"}});
    struct Case {
        const char* name;
        std::string bytes;
        MMRESULT riff, data;
    } cases[] = {
        {"even chunk", wave, 0, 0},
        {"odd chunk, padded", Riff("WAVE", {{"LIST", "abc"}, {"data", "xyz"}}), 0, 0},
        {"odd chunk, pad missing", Riff("WAVE", {{"LIST", "abc"}, {"data", "xyz"}}, false), 0, 1},
        {"no data chunk", Riff("WAVE", {{"fmt ", "abcd"}}), 0, 1},
        {"truncated header", wave.substr(0, 10), 1, 1},
        {"truncated chunk header", wave.substr(0, 24), 0, 1},
        {"not RIFF", "RIFX" + wave.substr(4), 1, 1},
        {"huge chunk size", Riff("WAVE", {{"fmt ", "ab"}}) + "JUNK\xff\xff\xff\xff", 0, 1},
    };
    // Cutting at 10 bytes splits the form type; cutting at 24 ends right after "fmt ", where the
    // "data" header would start. With the pad missing, "data" sits at 23 but the search goes on at
    // 24 and misses it. The JUNK header lies behind the form's stated size and claims 0xFFFFFFFF
    // bytes, and the search must still end with a failure.
    for (const Case& c : cases) {
        const DescendResult r = FindData(c.bytes);
        EXPECT_EQ(r.riff, c.riff) << c.name;
        EXPECT_EQ(r.data, c.data) << c.name;
        if (r.data == 0) {
            EXPECT_EQ(r.first, 'x') << c.name;
        }
    }
    // A form type other than the one in the bytes, or a flag value of 0x40, must fail at the first
    // step.
    EXPECT_EQ(FindData(wave, "AVI ").riff, 1u);
    EXPECT_EQ(FindData(wave, "WAVE", 0x40).riff, 1u);
}

TEST(WinServices, MmioAscendAndPlainDescend) {
    const std::string bytes = Riff("WAVE", {{"LIST", "abc"}, {"data", "xyz"}});
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    HMMIO h = mmioOpenAlreadyOpenedFile(f, 0);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);  // any chunk, with its form type
    EXPECT_EQ(riff.ckid, mmioFOURCC('R', 'I', 'F', 'F'));
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    // The data of a form starts right after its id and size, so it includes the form type.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO list{};
    list.ckid = mmioFOURCC('L', 'I', 'S', 'T');
    ASSERT_EQ(mmioDescend(h, &list, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(list.cksize, 3u);
    EXPECT_EQ(mmioAscend(h, &list, 0), 0u);  // past the pad byte
    MMCKINFO next{};
    next.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(h, &next, &riff, MMIO_FINDCHUNK), 0u);
    // The list data is at 20; its 3 bytes and the pad lead to the next header at 24, and 8 header
    // bytes later the data starts at 32.
    EXPECT_EQ(next.dwDataOffset, list.dwDataOffset + 4 + 8);
    mmioClose(h, 0);
    std::fclose(f);

    // Null handles and streams must give a plain result instead of being dereferenced.
    EXPECT_EQ(mmioClose(nullptr, 0), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    EXPECT_EQ(mmioOpenAlreadyOpenedFile(nullptr, 0), nullptr);
    EXPECT_EQ(mmioRead(nullptr, nullptr, 4), 0);

    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("a.wav", bytes));
    std::string path = dir.Join("a.wav");
    // Here the handle opens the file by itself, so mmioClose is the only close needed.
    HMMIO owned = mmioOpenA(path.data(), nullptr, MMIO_READ);
    ASSERT_NE(owned, nullptr);
    MMCKINFO form{};
    form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    EXPECT_EQ(mmioDescend(owned, &form, nullptr, MMIO_FINDRIFF), 0u);
    EXPECT_EQ(mmioClose(owned, 0), 0u);
    std::string missing = dir.Join("missing.wav");
    EXPECT_EQ(mmioOpenA(missing.data(), nullptr, 0), nullptr);
}

// Splits 64-bit ticks into two halves: 0x100000010 becomes high 1 and low 0x10.
FILETIME FileTime(uint64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

TEST(WinServices, FileTimes) {
    FILETIME ft{};
    TimetToFileTime(0, &ft);
    // The number of 100 ns ticks from 1601, where FILETIME starts, to 1970.
    EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ull);

    const FILETIME low = FileTime(0x100000010ull);
    // Both high halves are 1, so the low ones decide. Subtracting them as signed 32-bit numbers
    // would give a positive result for 0x10 against 0xF0000000 and reverse the order.
    const FILETIME high = FileTime(0x1F0000000ull);  // low halves differ by more than 2^31
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
    EXPECT_EQ(CompareFileTime(&high, &low), 1);
    EXPECT_EQ(CompareFileTime(&low, &low), 0);
    EXPECT_EQ(CompareFileTime(nullptr, &low), 0);

    // The weekday is passed as 0 and has to come back as 4, so it must be worked out from the
    // date.
    const SYSTEMTIME leap = {2024, 2, 0, 29, 13, 45, 30, 123};
    ASSERT_EQ(SystemTimeToFileTime(&leap, &ft), 1);
    SYSTEMTIME back{};
    ASSERT_EQ(FileTimeToSystemTime(&ft, &back), 1);
    const SYSTEMTIME expected = {2024, 2, 4, 29, 13, 45, 30, 123};  // a Thursday
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);

    // A millisecond has 10000 ticks, so 9996 must round up to 1 where cutting off would give 0.
    const FILETIME nearlyNextMs = FileTime(116444736000000000ull + 9996);  // 0.9996 ms after 1970
    ASSERT_EQ(FileTimeToSystemTime(&nearlyNextMs, &back), 1);
    EXPECT_EQ(back.wMilliseconds, 1);
    EXPECT_EQ(back.wYear, 1970);
    EXPECT_EQ(FileTimeToSystemTime(nullptr, &back), 0);

    // Starts at -1 so that the 0 must have been written. The input is the number of seconds from
    // 1904 to 1970.
    time_t t = -1;
    MacSecondsToTimet(2082844800u, &t);
    EXPECT_EQ(t, 0);
}

TEST(WinServices, SystemAndMemoryInfo) {
    MEMORYSTATUS status;
    // Filled with ones so that a field expected to be 0 must really have been set.
    std::memset(&status, 0xFF, sizeof status);
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, 56u);
    EXPECT_EQ(status.dwMemoryLoad, 50u);
    EXPECT_EQ(status.dwTotalPhys, 0u);
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwPageSize, 4096u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_EQ(info.wProcessorRevision, 0x0803);
}

TEST(WinServices, PriorityClass) {
    // A handle that is not the current process is refused, so nothing changes in the test process
    // itself.
    EXPECT_EQ(SetPriorityClass(reinterpret_cast<HANDLE>(0x1234), IDLE_PRIORITY_CLASS), 0);
    // Raising the nice value cannot be undone without privileges: do it in a
    // child process.
    EXPECT_EXIT(
        {
            const bool ok = SetPriorityClass(GetCurrentProcess_Win32(), IDLE_PRIORITY_CLASS) == 1 &&
                            getpriority(PRIO_PROCESS, 0) == 16;
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Clears the display variables for the life of the object, so web pages are
// recorded instead of opened.
class NoDisplay {
public:
    NoDisplay() {
        for (int i = 0; i < 2; ++i) {
            const char* v = std::getenv(kNames[i]);
            m_set[i] = v != nullptr;
            // Copied before unsetenv, which may invalidate the pointer from getenv.
            m_value[i] = v ? v : "";
            unsetenv(kNames[i]);
        }
    }
    ~NoDisplay() {
        for (int i = 0; i < 2; ++i) {
            // A variable that was not set stays unset, instead of coming back as an empty one.
            if (m_set[i]) {
                setenv(kNames[i], m_value[i].c_str(), 1);
            }
        }
    }

private:
    static constexpr const char* kNames[2] = {"DISPLAY", "WAYLAND_DISPLAY"};
    bool m_set[2];
    std::string m_value[2];
};

TEST(WinServices, ShellExecuteOpensOnlyWebPages) {
    NoDisplay noDisplay;
    struct Case {
        const wchar_t* file;
        intptr_t result;
    } cases[] = {
        {L"https://example.com/more", 33},
        {L"HTTP://example.com/a?b=c", 33},
        {L"file:///etc/passwd", 3},
        {L"http://example.com/a b", 3},
        {L"http://example.com/\n-x", 3},
        {L"C:\\Games\\readme.txt", 5},
        {nullptr, 2},
    };
    // The list belongs to the whole process and may already hold entries, so the checks below
    // count from here.
    const size_t before = PVX::GetRecordedURLs().size();
    // As in Win32, a result above 32 means success. The scheme matches in either case, while a
    // space or line break in the address, another scheme or a local path is turned down, and none
    // of those may be recorded.
    for (const Case& c : cases) {
        EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", c.file, nullptr, nullptr, 1)),
                  c.result);
    }
    EXPECT_EQ(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "open", "http://example.com/\xe9", nullptr, nullptr, 1)),
              33);
    const std::vector<std::string> recorded = PVX::GetRecordedURLs();
    // Two pages from the table plus the ANSI one. Its byte E9 is recorded as the UTF-8 pair C3 A9.
    ASSERT_EQ(recorded.size(), before + 3);
    EXPECT_EQ(recorded[before], "https://example.com/more");
    EXPECT_EQ(recorded[before + 2], "http://example.com/\xc3\xa9");
}

TEST(WinServices, OpenFileLimit) {
    size_t current = 0;
    size_t maximum = 0;
    ASSERT_EQ(GetOSXOpenFileLimits(&current, &maximum), 1);
    // A huge request is cut to 10240. If the maximum is below that, the call fails and the limit
    // stays as it was.
    EXPECT_EQ(SetOSXOpenFileLimit(SIZE_MAX), maximum >= 10240 ? 1 : 0);
    size_t now = 0;
    GetOSXOpenFileLimits(&now, nullptr);
    EXPECT_EQ(now, maximum >= 10240 ? 10240u : current);
    // Puts the limit back, since it holds for the whole process.
    EXPECT_EQ(SetOSXOpenFileLimit(current), 1);
}

TEST(WinServices, PCIDisplayInfoFromSysfs) {
    qeltest::TempDir sys;
    struct Attr {
        const char* file;
        const char* value;
    } attrs[] = {
        {"class/drm/card0/device/class", "0x030000\n"}, {"class/drm/card0/device/boot_vga", "0\n"},
        {"class/drm/card0/device/vendor", "0x1234\n"},  {"class/drm/card0/device/device", "0x1111\n"},
        {"class/drm/card1/device/class", "0x030000\n"}, {"class/drm/card1/device/boot_vga", "1\n"},
        {"class/drm/card1/device/vendor", "0x10de\n"},  {"class/drm/card1/device/device", "0x1b80\n"},
        {"class/drm/card1/device/revision", "0xa1\n"},  {"class/drm/card1-DP-1/device/vendor", "0x9999\n"},
        {"class/drm/card2/device/class", "0x020000\n"}, {"class/drm/card2/device/boot_vga", "1\n"},
    };
    // Only card1 qualifies: card0 is a display but not the boot one, card2 has the boot flag but
    // not a display class, and card1-DP-1 is a connector entry whose vendor must not be picked up.
    for (const Attr& a : attrs) {
        ASSERT_TRUE(sys.WriteFile(a.file, a.value));
    }
    PVX::SetSysfsRoot(sys.Path());
    PCIDisplayInfo info{};
    EXPECT_EQ(GetPCIDisplayInfo(0, &info), 0);
    EXPECT_EQ(info.vendorId, 0x10deu);
    EXPECT_EQ(info.deviceId, 0x1b80u);
    EXPECT_EQ(info.revisionId, 0xa1u);
    // No subsystem file was written, and a missing one reads as 0 instead of failing the call.
    EXPECT_EQ(info.subsystemId, 0u);
    EXPECT_EQ(GetPCIDisplayInfo(0, nullptr), kPCIDisplayInfoError);
    PVX::SetSysfsRoot(sys.Join("missing"));
    EXPECT_EQ(GetPCIDisplayInfo(0, &info), kPCIDisplayInfoError);
    PVX::SetSysfsRoot("");
}

TEST(WinServices, ResourceOverrides) {
    struct Case {
        const char* text;
        const char* type;
        bool found;
        size_t entries;
    } cases[] = {
        {"[CURSOR]\n128=arrow.cur\n129 = busy.cur\r\n[ICON]\n1=a.ico\n", "CURSOR", true, 2},
        {"[CURSOR]\n128=arrow.cur\n", "ICON", false, 0},
        {"; note\n[CURSOR]\nbad line\n=x\n130=\n", "CURSOR", true, 0},
        {"[CURSOR", "CURSOR", false, 0},
        {"", "CURSOR", false, 0},
    };
    // The result tells whether the section exists, not whether it has entries: the third case
    // finds it but skips a line without '=', one without a number and one without a value. An
    // unclosed header does not count as a section.
    for (const Case& c : cases) {
        Win32ResDict dict;
        EXPECT_EQ(PVX::ParseResourceOverrides(c.text, c.type, dict), c.found) << c.text;
        EXPECT_EQ(dict.size(), c.entries) << c.text;
    }
    Win32ResDict dict;
    EXPECT_FALSE(PVX::ParseResourceOverrides("[CURSOR]\n" + std::string(5000, 'x') + "\n", "CURSOR", dict));
    // The explicit length of 15 keeps the text after the NUL; without it the string would end at
    // "1=a".
    EXPECT_FALSE(PVX::ParseResourceOverrides(std::string("[CURSOR]\n1=a\0b\n", 15), "CURSOR", dict));

    qeltest::TempDir resources;
    ASSERT_TRUE(resources.WriteFile("Win32 Resource Overrides.ini", "[CURSOR]\n128=arrow.cur\n"));
    ASSERT_TRUE(resources.WriteFile("Cursors/arrow.cur", "cur"));
    PVX::SetResourcesFolder(resources.Path());
    char name[16];
    EXPECT_EQ(Win32Res_GetFileNameForResourceNum("CURSOR", 128, name, sizeof name), 0);
    EXPECT_STREQ(name, "arrow.cur");
    // The name has 9 characters and needs 10 bytes with its terminator. A buffer that is too small
    // gives an error, not a cut name.
    EXPECT_EQ(Win32Res_GetFileNameForResourceNum("CURSOR", 128, name, 9), kWin32ResNotFound);
    EXPECT_EQ(Win32Res_GetFileNameForResourceNum("CURSOR", 7, name, sizeof name), kWin32ResNotFound);
    EXPECT_EQ(Win32Res_GetFileNameForResourceNum(nullptr, 128, name, sizeof name), kWin32ResParamErr);

    char path[kWin32ResPathSize];
    EXPECT_EQ(Win32Res_GetCursorPath("arrow.cur", path), 0);
    EXPECT_EQ(std::string(path), resources.Join("Cursors/arrow.cur"));
    // This file does exist one level above Cursors, so the failure shows that a name may not lead
    // out of that folder.
    EXPECT_EQ(Win32Res_GetCursorPath("../Win32 Resource Overrides.ini", path), kWin32ResNotFound);
    EXPECT_EQ(Win32Res_GetCursorPath("busy.cur", path), kWin32ResNotFound);
    EXPECT_EQ(Win32Res_GetCursorPath("", path), kWin32ResParamErr);
    PVX::SetResourcesFolder("");
}

TEST(WinServices, DiskSpaceAndRemoveDirectory) {
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    // A null path is accepted and must still give a disk with a size.
    EXPECT_EQ(GetDiskFreeSpaceExA(nullptr, &freeToCaller, &total, &totalFree), 1);
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_EQ(freeToCaller.QuadPart, totalFree.QuadPart);

    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("full/file", "x"));
    ASSERT_TRUE(dir.WriteFile("empty/file", "x"));
    // Writing a file and removing it again leaves the empty directory that the last case needs.
    ASSERT_EQ(unlink(dir.Join("empty/file").c_str()), 0);
    struct Case {
        const char* path;
        BOOL result;
        DWORD error;
    } cases[] = {{nullptr, 0, ERROR_PATH_NOT_FOUND},
                 {"missing", 0, ERROR_INVALID_PARAMETER},
                 {"full/file", 0, ERROR_INVALID_PARAMETER},
                 {"full", 0, ERROR_GEN_FAILURE},
                 {"empty", 1, ERROR_SUCCESS}};
    for (const Case& c : cases) {
        const std::string path = c.path ? dir.Join(c.path) : std::string();
        // A value that no case expects, so each call must set the error itself, even to
        // ERROR_SUCCESS when it works.
        SetLastError(12345);
        EXPECT_EQ(RemoveDirectoryA(c.path ? path.c_str() : nullptr), c.result) << (c.path ? c.path : "null");
        EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "null");
    }
}

}  // namespace
