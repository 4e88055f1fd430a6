// demodata <folder>: writes a small game-data folder the game starts on: the
// alias ini with the default settings, an empty key file, the GPU quality
// table, empty console scripts, the standard content folders and the demo
// module (DemoModule.h).
//
// The stamp file "demodata.stamp" records the version of the demo data and a
// checksum of each file written. A folder already stamped with this version
// (or a later one) is left alone. In a folder written by an older version, or
// one without a stamp, only files that are missing, still as that version
// wrote them, or already the same as this version's are written; any other
// file is the user's and is kept. Nothing else in the folder changes.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

const char* const kFolders[] = {"override",     "modules",     "movies",     "rims",
                                "streammusic",  "streamvoice", "tempclient", "streamsounds"};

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

// Bump whenever a file's contents or the set of files changes.
const int kVersion = 48;
const char kStampName[] = "demodata.stamp";
const char kStampTag[] = "demodata version";
// Files larger than this are no demo data file as written: never ours. (The
// largest, the talk table, holds some 5 MiB.)
const std::uintmax_t kMaxOwnedBytes = 1 << 24;

struct DemoFile {
    std::string name;
    std::string bytes;
};

// FNV-1a, 64 bits: enough to tell a file from the one demodata wrote.
uint64_t Checksum(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

struct Stamp {
    int version = -1;  // -1: no stamp
    std::map<std::string, uint64_t> files;
};

// "demodata version N" then one "<hex checksum> <name>" line per file. An
// unreadable or malformed stamp reads as no stamp.
Stamp ReadStamp(const fs::path& path) {
    Stamp stamp;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind(kStampTag, 0) != 0) {
        return stamp;
    }
    std::istringstream head(line.substr(sizeof(kStampTag) - 1));
    int version = -1;
    if (!(head >> version) || version < 0) {
        return stamp;
    }
    stamp.version = version;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) {
            continue;
        }
        stamp.files[line.substr(space + 1)] = std::strtoull(line.substr(0, space).c_str(), nullptr, 16);
    }
    return stamp;
}

// The file's bytes when it is a regular file (not a link) small enough to be
// ours.
bool ReadOwnedCandidate(const fs::path& path, std::string& bytes) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)) ||
        fs::file_size(path, error) > kMaxOwnedBytes || error) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return static_cast<bool>(in);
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

// Writes the stamp through a temporary file renamed over the old one.
bool WriteStamp(const fs::path& root, const std::map<std::string, uint64_t>& files) {
    std::string text = std::string(kStampTag) + " " + std::to_string(kVersion) + "\n";
    for (const auto& [name, sum] : files) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, sum);
        text += std::string(hex) + " " + name + "\n";
    }
    const fs::path temp = root / (std::string(kStampName) + ".new");
    std::error_code error;
    if (!WriteFile(temp, text)) {
        return false;
    }
    fs::rename(temp, root / kStampName, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: demodata <folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    const Stamp old = ReadStamp(root / kStampName);
    if (old.version >= kVersion) {
        return 0;
    }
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
    std::vector<DemoFile> files = {
        {"qvMirel2.ini", kAliasIni},
        {"mainkey.key", EmptyKeyFile()},
        {"devicedefaults.ini", kDeviceDefaults},
        {"config.txt", ""},
        {"startup.txt", ""},
    };
    std::set<std::string> names;
    for (demodata::DemoModuleFile& file : demodata::DemoModuleFiles()) {
        // Two writers of one file would leave whichever came last.
        if (!names.insert(file.path).second) {
            std::fprintf(stderr, "demodata: %s is written twice\n", file.path.c_str());
            return 1;
        }
        files.push_back({std::move(file.path), std::move(file.bytes)});
    }
    std::map<std::string, uint64_t> owned;
    bool ok = true;
    for (const DemoFile& file : files) {
        const fs::path path = root / file.name;
        const uint64_t sum = Checksum(file.bytes);
        std::string current;
        const bool exists = fs::exists(fs::symlink_status(path, error));
        if (exists) {
            const bool candidate = ReadOwnedCandidate(path, current);
            const auto listed = old.files.find(file.name);
            const bool untouched =
                candidate && ((listed != old.files.end() && listed->second == Checksum(current)) ||
                              Checksum(current) == sum);
            if (!untouched) {
                std::fprintf(stderr, "demodata: keeping %s: it was changed after demodata wrote it\n",
                             path.c_str());
                continue;
            }
        }
        if (!exists || current != file.bytes) {
            if (!WriteFile(path, file.bytes)) {
                ok = false;
                continue;
            }
        }
        owned[file.name] = sum;
    }
    return ok && WriteStamp(root, owned) ? 0 : 1;
}
