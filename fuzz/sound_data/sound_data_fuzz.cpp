// Input: one selector byte, then (selector even) the data of a wave resource
// as the sound engine services it: a WAVE image, one behind the 470-byte
// prefix, IMA ADPCM handed to the ADPCM decoder, or "QMU " "V1.0" MP3 data
// handed to the MP3 decoder; or (selector odd) a line and file bytes: the
// line is read as the tail of an open-file registry name ("\\\\<id>" plus
// the line, ",<bytes>.wav" in a valid name) and, on its own, as a whole name;
// the wave reader then reads the registered file holding the bytes by that
// name.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "COpenFileRegistry.h"
#include "CResWave.h"
#include "CWaveFile.h"

namespace {

uint32_t Touch(const uint8_t* data, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; i += 61) {
        sum += data[i];
    }
    return size > 0 ? sum + data[size - 1] : sum;
}

void ServiceWave(const uint8_t* data, size_t size) {
    // The resource owns no bytes the manager gave it; a copy shows reads
    // past the end.
    std::vector<uint8_t> bytes(data, data + size);
    CResWave wave;
    wave.m_pResource = bytes.data();
    wave.m_nSize = static_cast<uint32_t>(bytes.size());
    volatile uint32_t sink = 0;
    if (wave.OnResourceServiced()) {
        sink = sink + Touch(static_cast<const uint8_t*>(wave.GetData()), wave.GetDataSize());
        wave.OnResourceServiced();
    }
    wave.OnResourceFreed();
    wave.m_pResource = nullptr;
    wave.m_nSize = 0;
    (void)sink;
}

void ReadRegisteredFile(const uint8_t* data, size_t size) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t lineSize = end != nullptr ? static_cast<size_t>(end - data) : size;
    const std::string line(reinterpret_cast<const char*>(data), lineSize);
    long id = 0;
    long bytes = 0;
    COpenFileRegistry::ParsePseudoPath(line.c_str(), &id, &bytes);
    FILE* file = std::tmpfile();
    if (file == nullptr) {
        return;
    }
    const size_t rest = end != nullptr ? size - lineSize - 1 : 0;
    if (rest > 0) {
        std::fwrite(end + 1, 1, rest, file);
    }
    std::rewind(file);
    const long registered = COpenFileRegistry::Register(file);
    const std::string name = "\\\\\\\\" + std::to_string(registered) + line;
    CWaveFile wave;
    if (wave.LoadFile(name.c_str()) == CWaveFile::kOk) {
        volatile uint32_t sink = Touch(wave.m_pData, wave.m_dataLength);
        (void)sink;
    }
    COpenFileRegistry::Unregister(registered);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        ServiceWave(data + 1, size - 1);
    } else {
        ReadRegisteredFile(data + 1, size - 1);
    }
    return 0;
}
