// Writes sound object and ambient sound blocks into the corpus folder given
// as the argument, each behind its reader byte: a sequence, a loop, an
// hour-bound object with a huge variation, and an ambient block.
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "SeedCorpus.h"

namespace {

std::string SoundObject(uint8_t selector, int looping, uint8_t times, uint32_t variation,
                        const std::vector<std::string>& sounds) {
    qeltest::BodyWriter w;
    w.Byte(selector);
    w.Id(0x80000012);
    w.Bool(1);
    w.Bool(1);
    w.Bool(looping);
    w.Byte(110);
    w.Byte(20);
    w.Byte(times);
    w.Float(0.1f);
    w.Float(1.0f);
    w.Dword(0x2000);
    w.Byte(0);
    w.Dword(500);
    w.Dword(variation);
    w.Float(1.0f);
    w.Float(30.0f);
    w.Bool(1);
    w.Bool(1);
    w.Bool(0);
    w.Float(0.0f);
    w.Float(0.0f);
    w.Vector3(7.0f, 8.0f, 0.5f);
    w.Word(static_cast<uint16_t>(sounds.size()));
    for (const std::string& name : sounds) {
        w.ResRef(name);
    }
    return std::string(w.m_bytes.begin(), w.m_bytes.end());
}

std::string Ambient() {
    qeltest::BodyWriter w;
    w.Byte(0x41);
    w.Bool(1);
    w.Bool(1);
    w.Bool(1);
    w.Int(0);
    for (int32_t row : {2, 3, 1, 1, 2}) {
        w.Int(row);
    }
    w.Byte(80);
    w.Byte(40);
    return std::string(w.m_bytes.begin(), w.m_bytes.end());
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<std::string> seeds = {
        SoundObject(0x10, 0, 3, 100, {"gull", "wave", "bell"}),
        SoundObject(0x20, 1, 1, 0, {"wind"}),
        SoundObject(0x68, 0, 0, 0x80000000u, {"owl", "owl"}),
        SoundObject(0x30, 0, 2, 0, {}),
        Ambient(),
    };
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(seeds));
}
