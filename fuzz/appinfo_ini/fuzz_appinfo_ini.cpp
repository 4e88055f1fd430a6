// appinfo.ini text, as found beside the executable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AppInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    appservices::AppInfo info;
    info.ApplyIni(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
