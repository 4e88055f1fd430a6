// demodata <folder>: writes a small game-data folder the game starts on: the
// alias ini with the default settings, an empty key file, the GPU quality
// table, empty console scripts, the standard content folders and the demo
// module (DemoModule.h). Existing files of the same names are replaced;
// nothing else in the folder changes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "DemoModule.h"

namespace {

namespace fs = std::filesystem;

const char kAliasIni[] =
    "[Alias]\r\n"
    "HD0=.\\\r\n"
    "OVERRIDE=.\\override\r\n"
    "MODULES=.\\modules\r\n"
    "MOVIES=.\\movies\r\n"
    "RIMS=.\\rims\r\n"
    "STREAMMUSIC=.\\streammusic\r\n"
    "STREAMVOICE=.\\streamvoice\r\n"
    "TEMPCLIENT=.\\tempclient\r\n"
    "\r\n"
    "[Game Options]\r\n"
    "Disable Movies=0\r\n"
    "\r\n"
    "[Graphics Options]\r\n"
    "FullScreen=0\r\n"
    "Width=800\r\n"
    "Height=600\r\n"
    "BitsPerPixel=32\r\n"
    "Texture Quality=2\r\n"
    "\r\n"
    "[Sound Options]\r\n"
    "Disable Sound=0\r\n";

const char kDeviceDefaults[] =
    "; GPU quality levels by PCI vendor and device id (hexadecimal).\r\n"
    "; No entry: the device counts as capable.\r\n";

const char* const kFolders[] = {"override",    "modules",     "movies",    "rims",
                                "streammusic", "streamvoice", "tempclient"};

void Put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// "KEY " "V1  ", no archives and no keys: both tables start after the
// 24-byte header.
std::string EmptyKeyFile() {
    std::string out = "KEY V1  ";
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 24);
    Put32(out, 24);
    return out;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "demodata: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: demodata <folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    std::error_code error;
    fs::create_directories(root, error);
    if (error || !fs::is_directory(root)) {
        std::fprintf(stderr, "demodata: cannot make folder %s\n", root.c_str());
        return 1;
    }
    for (const char* folder : kFolders) {
        fs::create_directories(root / folder, error);
        if (error) {
            std::fprintf(stderr, "demodata: cannot make folder %s\n", (root / folder).c_str());
            return 1;
        }
    }
    const bool ok = WriteFile(root / "qvMirel2.ini", kAliasIni) &&
                    WriteFile(root / "chitin.key", EmptyKeyFile()) &&
                    WriteFile(root / "devicedefaults.ini", kDeviceDefaults) &&
                    WriteFile(root / "config.txt", "") && WriteFile(root / "startup.txt", "") &&
                    demodata::WriteDemoModule(root.string());
    return ok ? 0 : 1;
}
