/*
 * Checks the reading and writing of binary messages at the level of single bytes. A written
 * message is a frame of three header bytes followed by the fields in the order of the calls;
 * nothing in it marks their types, so a reader must ask for them in the same order. Reading works
 * on a body without the header, which the caller provides and keeps. A failed read or write does
 * not raise an error at once but marks the message: later reads come back empty and an oversized
 * frame is not handed out, until a new message is begun.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CQVMessage.h"

namespace {

// Turns pairs of hex digits into bytes. Spaces may stand between pairs for legibility but not
// inside one, so "AB FE 3412" gives the four bytes AB, FE, 34 and 12.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> bytes;
    for (const char* p = text; p[0] != 0;) {
        if (p[0] == ' ') {
            ++p;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

// The body written after the three header bytes.
std::vector<uint8_t> Body(CQVMessage& message) {
    // The bytes are copied out, so the result stays valid when the message is written to again.
    // Without a frame the expectation fails and an empty body is returned, which spares the caller
    // a null pointer.
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 1);
    return frame != nullptr ? std::vector<uint8_t>(frame + 3, frame + length) : std::vector<uint8_t>();
}

// A body in a heap block of exactly its size, so that a read outside it is
// caught by the address sanitizer.
struct ExactBody {
    explicit ExactBody(const std::vector<uint8_t>& bytes)
        : size(static_cast<uint32_t>(bytes.size())), data(new uint8_t[bytes.size()]) {
        std::memcpy(data.get(), bytes.data(), bytes.size());
    }
    uint32_t size;
    // A message reads straight from this block and can return pointers into it, so the block must
    // outlive both the reading and those pointers.
    std::unique_ptr<uint8_t[]> data;
};

// Writes one field of each kind, compares the bytes with a fixed text and then reads that text
// back. Comparing with fixed bytes catches a change made to writer and reader alike, which a round
// trip alone would miss.
TEST(MessageCodec, EveryFieldTypeMatchesItsBytesAndReadsBack) {
    CQVMessage out;
    out.CreateWriteMessage(0, 0xFFFFFFFF, 1);
    out.WriteBYTE(0xAB);
    out.WriteCHAR(-2);
    out.WriteWORD(0x1234);
    out.WriteSHORT(-3);
    out.WriteDWORD(0xDEADBEEF);
    out.WriteINT(-5);
    out.WriteFLOAT(1.5f, 0.1f, 7);
    out.WriteBOOL(1);
    out.WriteVector(Vector(1.0f, -2.0f, 0.0f));
    out.WriteCResRef(CResRef("Door_01"));
    out.WriteCResRef(CResRef("abcdef"), 3);
    out.WriteCQelString(CQelString("Hi!"));
    out.WriteCQelString(CQelString());
    const uint8_t raw[] = {9, 8, 7};
    out.WriteVOIDPtr(raw, 3);
    // Numbers are stored with the low byte first: 0x1234 becomes 34 12, and 1.5 with its bits
    // 0x3FC00000 becomes 00 00 C0 3F. A bool takes four bytes. A resource name is lower-cased and
    // padded with zeros to 16 bytes, or cut to the length asked for; a string has a four-byte
    // length before it and no terminator. Raw bytes get no length at all.
    const char* expected =
        "AB FE 3412 FDFF EFBEADDE FBFFFFFF 0000C03F 01000000"
        " 0000803F 000000C0 00000000"
        " 646F6F725F3031000000000000000000 616263"
        " 03000000 486921 00000000 090807";
    EXPECT_EQ(Body(out), Hex(expected));
    // The size counts the three header bytes, unlike the body compared above.
    EXPECT_EQ(out.PeekAtWriteMessageSize(), 3 + Hex(expected).size());

    ExactBody body(Hex(expected));
    CQVMessage in;
    in.SetReadMessage(body.data.get(), body.size, 0xFFFFFFFF, 1);
    // The reads follow the order of the writes exactly; one field of another width would shift all
    // that come after it.
    EXPECT_EQ(in.ReadBYTE(), 0xAB);
    EXPECT_EQ(in.ReadCHAR(), -2);
    EXPECT_EQ(in.ReadWORD(), 0x1234);
    EXPECT_EQ(in.ReadSHORT(), -3);
    EXPECT_EQ(in.ReadDWORD(), 0xDEADBEEFu);
    EXPECT_EQ(in.ReadINT(), -5);
    EXPECT_EQ(in.ReadFLOAT(), 1.5f);
    EXPECT_EQ(in.ReadBOOL(), 1);
    Vector v = in.ReadVector();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_TRUE(in.ReadCResRef() == CResRef("door_01"));
    EXPECT_TRUE(in.ReadCResRef(3) == CResRef("abc"));
    EXPECT_STREQ(in.ReadCQelString().CStr(), "Hi!");
    EXPECT_STREQ(in.ReadCQelString().CStr(), "");
    const uint8_t* tail = in.ReadVOIDPtr(3);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail, body.data.get() + body.size - 3) << "no copy";
    EXPECT_EQ(in.MessageReadOverflow(), 0);
    // No underflow means that every byte was consumed, so the widths of reader and writer agree
    // over the whole body.
    EXPECT_EQ(in.MessageReadUnderflow(), 0);
}

// The writer stores all 32 bits, but the reader looks at the lowest byte and returns it as it is.
// So 256, stored as 00 01 00 00, reads as 0, and 0x1FF reads as 255 and not as 1.
TEST(MessageCodec, BoolReadsItsLowestByte) {
    const struct {
        uint32_t written;
        int read;
    } cases[] = {{0, 0}, {1, 1}, {256, 0}, {0x1FF, 255}};
    for (const auto& c : cases) {
        CQVMessage out;
        out.CreateWriteMessage(4, 0, 1);
        out.WriteBOOL(c.written);
        std::vector<uint8_t> bytes = Body(out);
        CQVMessage in;
        in.SetReadMessage(bytes.data(), 4, 0, 1);
        EXPECT_EQ(in.ReadBOOL(), c.read) << c.written;
    }
}

TEST(MessageCodec, WriteBufferGrowth) {
    CQVMessage message;
    uint8_t* frame = nullptr;
    // Starts at 99 so that the 0 expected below shows that a failed call clears the length.
    uint32_t length = 99;
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 0) << "nothing started";
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(length, 0u);

    message.CreateWriteMessage(0, 0xFFFFFFFF, 1);
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 1);
    EXPECT_EQ(length, 3u) << "header-only frame";
    int growths = 0;
    uint32_t capacity = message.m_nWriteCapacity;
    for (int i = 1; i <= 200; ++i) {
        message.WriteBYTE(static_cast<uint8_t>(i));
        if (message.m_nWriteCapacity != capacity) {
            ++growths;
            // The three header bytes and 125 body bytes fill the capacity of 128 exactly, so byte
            // 126 is the first that does not fit. The new capacity of 257 is the 129 bytes then
            // needed plus 128 to spare, which covers the remaining bytes up to 203.
            EXPECT_EQ(i, 126);
            EXPECT_EQ(capacity, 128u);
            EXPECT_EQ(message.m_nWriteCapacity, 257u);
            capacity = message.m_nWriteCapacity;
        }
    }
    EXPECT_EQ(growths, 1);
    std::vector<uint8_t> body = Body(message);
    ASSERT_EQ(body.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(body[i], i + 1) << "intact across the growth";
    }

    CQVMessage big;
    big.CreateWriteMessage(1024, 0, 1);
    // The hint of 1024 counts body bytes; three for the header and 128 to spare make 1155.
    EXPECT_EQ(big.m_nWriteCapacity, 1155u);
    EXPECT_EQ(big.PeekAtWriteMessageSize(), 3u);
    // A second message of the same size reuses the buffer.
    const uint8_t* buffer = big.m_pWriteBuffer;
    std::vector<uint8_t> block(1000, 7);
    big.WriteVOIDPtr(block.data(), 1000);
    big.CreateWriteMessage(1024, 0, 1);
    big.WriteVOIDPtr(block.data(), 1000);
    // The second message needs 1003 bytes and fits, so neither the address nor the capacity may
    // change.
    EXPECT_EQ(big.m_pWriteBuffer, buffer);
    EXPECT_EQ(big.m_nWriteCapacity, 1155u);
}

TEST(MessageCodec, MessagesPastTheLimitAreRefused) {
    CQVMessage message;
    message.CreateWriteMessage(0xFFFFFFFF, 0, 1);  // a hint that large is capped
    EXPECT_LE(message.m_nWriteCapacity, CQVMessage::kMaxMessageSize + CQVMessage::kGrowthSpare);
    // The limit applies to the whole frame, so a body of kMaxMessageSize - 3 bytes fills it to the
    // last byte and is still accepted.
    std::vector<uint8_t> block(CQVMessage::kMaxMessageSize - 3, 1);
    message.WriteVOIDPtr(block.data(), static_cast<uint32_t>(block.size()));
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 1);
    EXPECT_EQ(length, CQVMessage::kMaxMessageSize);
    // One byte over the limit spoils the message as a whole: the frame is withheld, not delivered
    // without its last byte.
    message.WriteBYTE(1);
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 0);
    EXPECT_EQ(frame, nullptr);
    // Added to the size in use, this amount would wrap around in 32 bits and look small, so it has
    // to be refused and not granted.
    EXPECT_EQ(message.ExtendWriteBuffer(0xFFFFFFFF), 0);
    message.CreateWriteMessage(0, 0, 1);
    message.WriteBYTE(1);
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 1) << "the next message starts clean";
    EXPECT_EQ(length, 4u);

    std::vector<uint8_t> huge(CQVMessage::kMaxMessageSize + 1, 0);
    CQVMessage in;
    in.SetReadMessage(huge.data(), static_cast<uint32_t>(huge.size()), 0, 1);
    // The block does hold a first byte, but a body over the limit is not read from at all, and the
    // first read already counts as an overflow.
    EXPECT_EQ(in.ReadBYTE(), 0);
    EXPECT_EQ(in.MessageReadOverflow(), 1);
}

TEST(MessageCodec, ReadsPastTheEnd) {
    // A four-byte read with three bytes left gives 0 and not a value made of the bytes that are
    // there.
    ExactBody three(Hex("010203"));
    CQVMessage in;
    in.SetReadMessage(three.data.get(), three.size, 0, 1);
    EXPECT_EQ(in.ReadDWORD(), 0u);
    EXPECT_EQ(in.MessageReadOverflow(), 1);
    EXPECT_EQ(in.MessageReadUnderflow(), 0);
    EXPECT_EQ(in.m_nReadPosition, 4u) << "held at size + 1";
    // Every later read is empty, even one that would fit the start.
    EXPECT_EQ(in.ReadBYTE(), 0);
    EXPECT_EQ(in.ReadFLOAT(), 0.0f);
    EXPECT_FALSE(in.ReadCResRef().IsValid());
    // Even a request for no bytes gives null once a read has failed, so the pointer tells of the
    // failure.
    EXPECT_EQ(in.ReadVOIDPtr(0), nullptr);
    EXPECT_EQ(in.m_nReadPosition, 4u);

    ExactBody four(Hex("04030201"));
    // Setting a new body clears the overflow of the previous one, so the same object can be used
    // again.
    in.SetReadMessage(four.data.get(), four.size, 0, 1);
    EXPECT_EQ(in.MessageMoreDataToRead(), 1);
    EXPECT_EQ(in.ReadDWORD(), 0x01020304u);
    EXPECT_EQ(in.MessageReadOverflow(), 0);
    EXPECT_EQ(in.MessageReadUnderflow(), 0);
    EXPECT_EQ(in.MessageMoreDataToRead(), 0);
    in.SetReadMessage(four.data.get(), four.size, 0, 1);
    in.ReadBYTE();
    // One of four bytes has been read. Underflow means bytes left over, overflow a read past the
    // end.
    EXPECT_EQ(in.MessageReadUnderflow(), 1);
    in.ClearReadMessage();
    EXPECT_EQ(in.MessageReadUnderflow(), 0);
    EXPECT_EQ(in.MessageReadOverflow(), 0);
}

// Lengths taken from the message itself must be compared with what is left before they are used.
// After the first byte and the length field, 5 of the 11 bytes are consumed and 6 remain. With
// 0xFFFFFFFF, the sum of position and length would wrap to 4 and seem to fit. A length of 10 would
// fit only if the four bytes of the length field were still counted as available.
TEST(MessageCodec, HostileLengthsStayInsideTheBody) {
    // One byte, then a length field, then six bytes of text.
    const struct {
        const char* what;
        uint32_t length;
        bool asString;  // else the length goes to ReadVOIDPtr after the field
    } cases[] = {
        {"negative", 0xFFFFFFFF, true},       {"largest", 0x7FFFFFFF, true},
        {"wraps", 0xFFFFFFF0, true},          {"four too many", 10, true},
        {"raw wraps", 0xFFFFFFF0, false},     {"raw largest", 0x7FFFFFFF, false},
        {"raw one too many", 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = {0x55};
        for (int b = 0; b < 4; ++b) {
            // Builds the length with its low byte first, as the reader expects it.
            bytes.push_back(static_cast<uint8_t>(c.length >> (8 * b)));
        }
        for (char ch : std::string("abcdef")) {
            bytes.push_back(static_cast<uint8_t>(ch));
        }
        ExactBody body(bytes);
        CQVMessage in;
        in.SetReadMessage(body.data.get(), body.size, 0, 1);
        EXPECT_EQ(in.ReadBYTE(), 0x55);
        if (c.asString) {
            EXPECT_STREQ(in.ReadCQelString().CStr(), "");
        } else {
            in.ReadDWORD();
            // In this form the caller reads the length itself and passes it on, so the raw read
            // has to make the same check. Seven is the smallest length that must fail here.
            EXPECT_EQ(in.ReadVOIDPtr(c.length), nullptr);
        }
        EXPECT_EQ(in.MessageReadOverflow(), 1);
        // The position stops one past the end, here at 12. It stays there, which is how the next
        // read knows that an earlier one failed.
        EXPECT_EQ(in.m_nReadPosition, body.size + 1);
        EXPECT_EQ(in.ReadDWORD(), 0u) << "nothing after the failed read";
    }
}

TEST(MessageCodec, ResourceNamesReadAtMostSixteenBytes) {
    ExactBody body(Hex("41424344454647484940414243444546 7778797A"));
    CQVMessage in;
    in.SetReadMessage(body.data.get(), body.size, 0, 1);
    // Forty bytes are asked for but a name holds 16, so only 16 are taken and the position moves
    // by 16. The four bytes behind the name are then still there for the next read.
    CResRef name = in.ReadCResRef(40);
    // All 16 characters are in use, so the text is taken by its length and not up to a terminator.
    // The letters come back in lower case, while the byte 40, an @, stays as it is.
    EXPECT_EQ(std::string(name.GetResRef(), 16), "abcdefghi@abcdef");
    EXPECT_EQ(in.m_nReadPosition, 16u);
    EXPECT_EQ(in.ReadDWORD(), 0x7A797877u);
    in.SetReadMessage(body.data.get(), body.size, 0, 1);
    EXPECT_TRUE(in.ReadCResRef(2) == CResRef("ab"));
    // A negative length gives an empty name and leaves the position at 2, where the two-byte name
    // before it ended.
    EXPECT_TRUE(in.ReadCResRef(-1) == CResRef());
    EXPECT_EQ(in.m_nReadPosition, 2u);
}

}  // namespace
