#pragma once
#include <cstdint>
#include <cstring>

#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

// The typed writer and reader of frame bodies exchanged between the client
// and the server halves. A body is the concatenation of its fields, all
// little-endian, with no alignment, tags or counts: BYTE and CHAR 1 byte;
// WORD and SHORT 2; DWORD, INT, FLOAT and BOOL 4 (a BOOL reads back as its
// lowest byte); a Vector three FLOATs; a CResRef the first n bytes of the
// name's 16; a CQelString an INT length and that many bytes; raw bytes of a
// length both sides know.
//
// A written message starts with three header bytes that the sender fills;
// the read side is handed the body after them, borrowed. A read past the
// end yields the field's empty value and leaves the position at size + 1,
// so every later read is empty too and MessageReadOverflow reports it. A
// frame longer than kMaxMessageSize is refused on either side and logged.
// The write buffer lives as long as the object and only grows. Game thread
// only.
class CQVMessage {
public:
    static constexpr uint32_t kHeaderSize = 3;
    static constexpr uint32_t kInitialWriteCapacity = 128;
    // Spare room every growth leaves behind the field that caused it.
    static constexpr uint32_t kGrowthSpare = 128;
    static constexpr uint32_t kMaxMessageSize = 65536;
    static constexpr int kResRefBytes = 16;

    CQVMessage();
    virtual ~CQVMessage();
    CQVMessage(const CQVMessage&) = delete;
    CQVMessage& operator=(const CQVMessage&) = delete;

    // Writing. Each write appends at the write length, growing the buffer
    // first when needed; bit counts and scales are accepted and ignored.
    // Starts a message: the write length is the header's 3 bytes, and room
    // is made for the header and the expected body size (a hint only).
    void CreateWriteMessage(uint32_t expectedSize, uint32_t playerId, int flag);
    void WriteBYTE(uint8_t value, int = 8) { WriteFixed(value); }
    void WriteCHAR(int8_t value, int = 8) { WriteFixed(value); }
    void WriteWORD(uint16_t value, int = 16) { WriteFixed(value); }
    void WriteSHORT(int16_t value, int = 16) { WriteFixed(value); }
    void WriteDWORD(uint32_t value, int = 32) { WriteFixed(value); }
    void WriteINT(int32_t value, int = 32) { WriteFixed(value); }
    void WriteBOOL(uint32_t value) { WriteFixed(value); }
    void WriteFLOAT(float value, float = 1.0f, int = 32) { WriteFixed(value); }
    void WriteVector(const Vector& value);
    // The first n (at most 16) bytes of the name's buffer.
    void WriteCResRef(const CResRef& name, int n = kResRefBytes);
    void WriteCQelString(const CQelString& text, int bits = 32);
    void WriteVOIDPtr(const void* bytes, uint32_t n);
    uint32_t PeekAtWriteMessageSize() const { return m_nWriteLength; }
    // Hands out the write buffer itself, header included, valid until the
    // next write; 1. 0 with a null buffer when nothing was ever started or
    // the message grew past kMaxMessageSize (then logged).
    int GetWriteMessage(uint8_t** buffer, uint32_t* length);
    // Grows the buffer to capacity + n + 128 bytes, keeping what was
    // written; 1. 0 (nothing changes) for growth no message can need.
    int ExtendWriteBuffer(uint32_t n);

    // Reading. body is borrowed, never copied or freed; a body longer than
    // kMaxMessageSize is logged and read as past its end.
    void SetReadMessage(const uint8_t* body, uint32_t size, uint32_t playerId, int flag);
    // The rest of the body counts as read.
    void ClearReadMessage() { m_nReadPosition = m_nReadSize; }
    uint8_t ReadBYTE(int = 8) { return ReadFixed<uint8_t>(); }
    int8_t ReadCHAR(int = 8) { return ReadFixed<int8_t>(); }
    uint16_t ReadWORD(int = 16) { return ReadFixed<uint16_t>(); }
    int16_t ReadSHORT(int = 16) { return ReadFixed<int16_t>(); }
    uint32_t ReadDWORD(int = 32) { return ReadFixed<uint32_t>(); }
    int32_t ReadINT(int = 32) { return ReadFixed<int32_t>(); }
    // 0 to 255: the lowest byte of the 4.
    int ReadBOOL() { return static_cast<int>(ReadFixed<uint32_t>() & 0xFF); }
    float ReadFLOAT(float = 1.0f, int = 32) { return ReadFixed<float>(); }
    Vector ReadVector();
    // n bytes (at most 16), lower-cased as every name; the rest zero.
    CResRef ReadCResRef(int n = kResRefBytes);
    CQelString ReadCQelString(int bits = 32);
    // Points into the body and skips n bytes; null past the end.
    const uint8_t* ReadVOIDPtr(uint32_t n) { return Take(n); }
    // 1 when some read ran past the end.
    int MessageReadOverflow(int = 0) const { return m_nReadPosition > m_nReadSize; }
    // 1 while unread bytes remain.
    int MessageReadUnderflow(int = 0) const { return m_nReadPosition < m_nReadSize; }
    int MessageMoreDataToRead() const { return m_nReadPosition < m_nReadSize; }

    uint8_t* m_pWriteBuffer;
    uint32_t m_nWriteCapacity;
    // Bytes written so far, the three header bytes included.
    uint32_t m_nWriteLength;
    const uint8_t* m_pReadBuffer;
    uint32_t m_nReadSize;
    // Never beyond size + 1: a failed read parks it there.
    uint32_t m_nReadPosition;
    // The addressee recorded by CreateWriteMessage and SetReadMessage.
    uint32_t m_nPlayerId;
    int32_t m_nMessageFlag;
    // The message being written passed kMaxMessageSize; later writes drop.
    int32_t m_bWriteTooLong;

private:
    // Room for w more bytes at the write length, which moves on by w; null
    // (and the message marked too long) past kMaxMessageSize.
    uint8_t* Reserve(uint32_t w) {
        // The write length never passes the capacity nor kMaxMessageSize.
        if (m_bWriteTooLong == 0 && w <= m_nWriteCapacity - m_nWriteLength &&
            w <= kMaxMessageSize - m_nWriteLength) {
            uint8_t* at = m_pWriteBuffer + m_nWriteLength;
            m_nWriteLength += w;
            return at;
        }
        return ReserveGrowing(w);
    }
    uint8_t* ReserveGrowing(uint32_t w);
    // The next w body bytes, the position moving on by w; null, with the
    // position parked at size + 1, when fewer remain. The position never
    // passes size + 1, and size - position cannot wrap while it is at most
    // size.
    const uint8_t* Take(uint32_t w) {
        if (m_nReadPosition > m_nReadSize || w > m_nReadSize - m_nReadPosition) {
            m_nReadPosition = m_nReadSize + 1;
            return nullptr;
        }
        const uint8_t* at = m_pReadBuffer + m_nReadPosition;
        m_nReadPosition += w;
        return at;
    }
    template <typename T>
    void WriteFixed(T value) {
        if (uint8_t* at = Reserve(sizeof(T))) {
            std::memcpy(at, &value, sizeof(T));
        }
    }
    template <typename T>
    T ReadFixed() {
        T value{};
        if (const uint8_t* at = Take(sizeof(T))) {
            std::memcpy(&value, at, sizeof(T));
        }
        return value;
    }
};
