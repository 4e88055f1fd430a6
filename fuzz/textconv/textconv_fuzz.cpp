// Converts arbitrary bytes between every encoding pair, into fixed buffers of
// every small size and into strings, and through the Windows calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MacUtils.h"

namespace {

// Three leading bytes choose the source encoding, the target encoding and a buffer size of 0 to
// 15; the rest is text, copied into narrow, wide and growing targets and then passed to the code
// page calls.
const UINT kCodePages[] = {0, 2, 932, 936, 949, 950, 1250, 1251, 1252, 20127, 28591, 65001};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const PVX::StrEnc from = static_cast<PVX::StrEnc>(data[0] % 21);
    const PVX::StrEnc to = static_cast<PVX::StrEnc>(data[1] % 21);
    const size_t bufferSize = data[2] % 16;
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    const PVX::StrConv conv = PVX::MakeStrConv(from, to);

    // The extra element keeps data() pointing at real storage when bufferSize is 0.
    std::vector<char> bytes(bufferSize + 1);
    std::vector<wchar_t> wide(bufferSize + 1);
    PVX::StrCopy(bytes.data(), bufferSize, text.c_str(), conv);
    PVX::StrCopy(bytes.data(), bufferSize, text.c_str(), conv, static_cast<long>(text.size()) / 4);
    PVX::StrCopy(wide.data(), bufferSize, text, conv);

    std::string grown;
    PVX::StrCopy(grown, text.c_str(), conv, static_cast<long>(text.size()));
    // Only whole wide characters are copied and the last stays zero as terminator: with a 4-byte
    // wchar_t, 10 bytes give 3 elements, 2 of them filled.
    std::vector<wchar_t> asWide(text.size() / sizeof(wchar_t) + 1, 0);
    std::memcpy(asWide.data(), text.data(), (asWide.size() - 1) * sizeof(wchar_t));
    PVX::StrCopy(grown, asWide.data(), conv, static_cast<long>(asWide.size() - 1));

    PVX::StrCopyFromSystem(bytes.data(), bytes.size(), text, to);
    PVX::StrCopyFromSystem(wide.data(), wide.size(), text);
    PVX::StrCopyToSystem(grown, text, from);

    // Reuses the first byte: 25 picks encoding 4 and code page entry 1.
    const UINT codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
    const int n = static_cast<int>(text.size());
    // The Windows calls reject a zero source length, while a zero bufferSize asks for the needed
    // length.
    if (n > 0) {
        MultiByteToWideChar(codePage, 0, text.data(), n, wide.data(), static_cast<int>(bufferSize));
        WideCharToMultiByte(codePage, 0, asWide.data(), static_cast<int>(asWide.size() - 1), bytes.data(),
                            static_cast<int>(bufferSize), nullptr, nullptr);
    }
    return 0;
}
