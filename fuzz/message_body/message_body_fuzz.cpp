// Reads the body part of the input with the client's message object, field
// by field as the steps say, and checks the end-of-data rules: the position
// never passes size + 1, and after one failed read every read is empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CQVCMessage.h"
#include "MessageBodyInput.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// One step; returns whether it yielded a non-empty value.
bool Step(CQVCMessage& in, uint8_t step) {
    switch (step & 0x0F) {
        case qelfuzz::STEP_BYTE:
            return in.ReadBYTE() != 0;
        case qelfuzz::STEP_CHAR:
            return in.ReadCHAR() != 0;
        case qelfuzz::STEP_WORD:
            return in.ReadWORD() != 0;
        case qelfuzz::STEP_SHORT:
            return in.ReadSHORT() != 0;
        case qelfuzz::STEP_DWORD:
            return in.ReadDWORD() != 0;
        case qelfuzz::STEP_INT:
            return in.ReadINT() != 0;
        case qelfuzz::STEP_BOOL:
            return in.ReadBOOL() != 0;
        case qelfuzz::STEP_FLOAT: {
            float f = in.ReadFLOAT();
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return bits != 0;
        }
        case qelfuzz::STEP_VECTOR: {
            Vector v = in.ReadVector();
            return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f || v.x != v.x || v.y != v.y || v.z != v.z;
        }
        case qelfuzz::STEP_RESREF:
            return in.ReadCResRef(qelfuzz::ResRefLength(step)).IsValid() != 0;
        case qelfuzz::STEP_STRING:
            return in.ReadCQelString().CStr()[0] != 0;
        case qelfuzz::STEP_RAW: {
            uint32_t n = qelfuzz::RawLength(step);
            const uint8_t* at = in.ReadVOIDPtr(n);
            if (at != nullptr && n > 0) {
                // Touch the first and last byte handed out: both must lie in the body.
                volatile uint8_t sink = at[0] ^ at[n - 1];
                (void)sink;
            }
            return at != nullptr;
        }
        case qelfuzz::STEP_OBJECTID:
            return in.ReadOBJECTIDClient() != 0;
        case qelfuzz::STEP_LOCSTRING: {
            CResRef sound;
            float length = 0.0f;
            return in.ReadCQelLocStringClient(sound, &length).CStr()[0] != 0 || sound.IsValid();
        }
        case qelfuzz::STEP_CLEAR:
            in.ClearReadMessage();
            return false;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;
    }
    size_t steps = data[0];
    if (1 + steps > size) {
        steps = size - 1;
    }
    const uint8_t* program = data + 1;
    size_t bodySize = size - 1 - steps;
    // The body in a block of exactly its size, so that any read outside it
    // is caught.
    std::unique_ptr<uint8_t[]> body(new uint8_t[bodySize > 0 ? bodySize : 1]);
    std::memcpy(body.get(), data + 1 + steps, bodySize);

    CQVCMessage in;
    in.SetReadMessage(bodySize > 0 ? body.get() : nullptr, static_cast<uint32_t>(bodySize), 0xFFFFFFFF, 1);
    for (size_t i = 0; i < steps; ++i) {
        bool failedBefore = in.MessageReadOverflow() != 0;
        bool value = Step(in, program[i]);
        Check(in.m_nReadPosition <= in.m_nReadSize + 1);
        // Clearing marks the rest as read, which also ends an overflow.
        if (failedBefore && (program[i] & 0x0F) != qelfuzz::STEP_CLEAR) {
            Check(!value);
            Check(in.MessageReadOverflow() == 1);
        }
    }
    Check(in.MessageReadOverflow() + in.MessageReadUnderflow() <= 1);
    return 0;
}
