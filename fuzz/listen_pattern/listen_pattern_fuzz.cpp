// Input: a mode byte, then either a pattern and a line separated by a
// newline (even mode), or a structured file (odd mode) read as an object's
// saved listen patterns and as an area's music settings.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "CQVSAmbientSound.h"
#include "CQVSExpression.h"
#include "CQVSObject.h"
#include "CResGFF.h"

namespace {

class Listener : public CQVSObject {
public:
    Listener() : CQVSObject(9, 1) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

void PatternAndLine(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input.erase(std::find(input.begin(), input.end(), '\0'), input.end());
    size_t split = input.find('\n');
    std::string pattern = input.substr(0, split);
    std::string line = split == std::string::npos ? std::string() : input.substr(split + 1);
    CQVSExpression expression;
    int parsed = expression.ParseString(pattern.c_str());
    int matched = expression.TestString(line.c_str(), 1);
    if (parsed < 0 && matched) {
        __builtin_trap();
    }
    if (matched && expression.m_lstMatchedStrings.m_nCount < 1) {
        __builtin_trap();
    }
    // Visit counts are reset after every test.
    if (expression.TestString(line.c_str(), 0) != matched) {
        __builtin_trap();
    }
}

void SavedFile(const uint8_t* data, size_t size) {
    CResGFF gff;
    if (!gff.LoadGFFFromMemory("UTP ", data, static_cast<uint32_t>(size))) {
        return;
    }
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    Listener object;
    object.LoadListenData(&gff, &top);
    CQVSAmbientSound sound(1);
    sound.Load(&gff, &top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    if (data[0] & 1) {
        SavedFile(data + 1, size - 1);
    } else {
        PatternAndLine(data + 1, size - 1);
    }
    return 0;
}
