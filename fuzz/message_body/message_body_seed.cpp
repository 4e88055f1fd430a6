// Writes inputs of the message-body fuzz program into the corpus folder
// given as the argument: bodies written with the codec and the steps that
// read them back, and a few with hostile lengths.
#include <string>
#include <vector>

#include "CQVMessage.h"
#include "MessageBodyInput.h"
#include "SeedCorpus.h"

namespace {

using namespace qelfuzz;

// The step count goes into one byte, so a seed can carry at most 255 steps. When the body yields
// no message the result is an empty input.
std::string Input(const std::vector<uint8_t>& steps, CQVMessage& body) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!body.GetWriteMessage(&frame, &length)) {
        return std::string();
    }
    std::string input(1, static_cast<char>(steps.size()));
    input.append(steps.begin(), steps.end());
    // The input holds the body alone, so the first three bytes of the frame are left out; the
    // frame must be at least that long or the length would wrap.
    input.append(reinterpret_cast<const char*>(frame) + 3, length - 3);
    return input;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<qeltest::NamedSeed> seeds;
    CQVMessage body;

    body.CreateWriteMessage(64, 0xFFFFFFFF, 1);
    body.WriteBYTE(7);
    body.WriteCHAR(-1);
    body.WriteWORD(0x1234);
    body.WriteSHORT(-2);
    body.WriteDWORD(0x80000005);
    body.WriteINT(-9);
    body.WriteBOOL(1);
    body.WriteFLOAT(2.5f);
    body.WriteVector(Vector(1.0f, 2.0f, 3.0f));
    body.WriteCResRef(CResRef("plc_chest1"));
    body.WriteCQelString(CQelString("A chest"));
    uint64_t id = 0x80000005;
    body.WriteVOIDPtr(&id, 8);
    // The steps follow the order of the writes above. 0xF0 on the resource-name step gives high
    // bits 15, which ResRefLength turns into a length of 40.
    seeds.push_back({"every_field",
                     Input({STEP_BYTE, STEP_CHAR, STEP_WORD, STEP_SHORT, STEP_DWORD, STEP_INT, STEP_BOOL,
                            STEP_FLOAT, STEP_VECTOR, 0xF0 | STEP_RESREF, STEP_STRING, STEP_OBJECTID},
                           body)});

    // Two runs for two steps: flag 0 with a text, then flag 1 with a byte and a number.
    body.CreateWriteMessage(32, 0xFFFFFFFF, 1);
    body.WriteBOOL(0);
    body.WriteCQelString(CQelString("Locked"));
    body.WriteBOOL(1);
    body.WriteBYTE(1);
    body.WriteDWORD(42);
    seeds.push_back({"locstrings", Input({STEP_LOCSTRING, STEP_LOCSTRING}, body)});

    // Each value stands where the string step expects a length, and only six bytes follow it, so
    // even 10 asks for more than the body has.
    for (uint32_t hostile : {0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFF0u, 10u}) {
        body.CreateWriteMessage(16, 0xFFFFFFFF, 1);
        body.WriteBYTE(1);
        body.WriteDWORD(hostile);
        body.WriteVOIDPtr("abcdef", 6);
        seeds.push_back({"string_length_" + std::to_string(hostile),
                         Input({STEP_BYTE, STEP_STRING, STEP_DWORD}, body)});
    }
    body.CreateWriteMessage(16, 0xFFFFFFFF, 1);
    body.WriteVOIDPtr("0123456789", 10);
    // The raw steps ask for 1 byte (index 1 of the length table) and then 0xFFFFFFF0 (index 13),
    // with nine bytes left.
    seeds.push_back({"raw_wrap", Input({0x10 | STEP_RAW, 0xD0 | STEP_RAW, STEP_BYTE}, body)});
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
