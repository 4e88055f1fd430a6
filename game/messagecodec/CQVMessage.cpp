/*
 * Builds outgoing frame bodies in one owned buffer and decodes incoming ones through a borrowed
 * pointer and a position. Writers get their room from Reserve, which turns to ReserveGrowing when
 * the buffer is short, and readers get their bytes from Take. Failure is a lasting state, not an
 * error per call: a too-long mark when writing, a position past the size when reading, so a caller
 * can check once at the end. CreateWriteMessage has to come before the first field and
 * SetReadMessage before the first read.
 */
#include "CQVMessage.h"

#include <bit>
#include <cstring>

#include "CQelDebug.h"

// WriteFixed and ReadFixed copy values with memcpy and swap no bytes, so another byte order would
// reverse the fields on the wire.
static_assert(std::endian::native == std::endian::little, "the body encoding is the host's little-endian layout");

CQVMessage::CQVMessage()
    : m_pWriteBuffer(new uint8_t[kInitialWriteCapacity]),
      m_nWriteCapacity(kInitialWriteCapacity),
      m_nWriteLength(0),
      m_pReadBuffer(nullptr),
      m_nReadSize(0),
      m_nReadPosition(0),
      m_nPlayerId(0xFFFFFFFF),
      m_nMessageFlag(0),
      m_bWriteTooLong(0) {}

CQVMessage::~CQVMessage() {
    delete[] m_pWriteBuffer;
}

// ---- writing ----

int CQVMessage::ExtendWriteBuffer(uint32_t n) {
    // A message never needs more than its limit plus the spare room; the
    // test also keeps the new size inside 32 bits.
    if (n > kMaxMessageSize || m_nWriteCapacity > kMaxMessageSize + kGrowthSpare) {
        return 0;
    }
    uint32_t capacity = m_nWriteCapacity + n + kGrowthSpare;
    uint8_t* fresh = new uint8_t[capacity];
    std::memcpy(fresh, m_pWriteBuffer, m_nWriteLength);
    delete[] m_pWriteBuffer;
    m_pWriteBuffer = fresh;
    m_nWriteCapacity = capacity;
    return 1;
}

void CQVMessage::CreateWriteMessage(uint32_t expectedSize, uint32_t playerId, int flag) {
    // Reset before any growth, so ExtendWriteBuffer carries over three bytes and not the previous
    // message.
    m_nWriteLength = kHeaderSize;
    m_bWriteTooLong = 0;
    m_nPlayerId = playerId;
    m_nMessageFlag = flag;
    // Compared before adding, so a huge hint cannot wrap: 500 gives 503, 0xFFFFFFFF gives 65536.
    uint32_t wanted = expectedSize < kMaxMessageSize - kHeaderSize ? expectedSize + kHeaderSize : kMaxMessageSize;
    if (wanted > m_nWriteCapacity) {
        ExtendWriteBuffer(wanted - m_nWriteCapacity);
    }
}

uint8_t* CQVMessage::ReserveGrowing(uint32_t w) {
    // Once a field is dropped the later ones are dropped too, even if they would fit; otherwise
    // they would sit at the wrong offset.
    if (m_bWriteTooLong || w > kMaxMessageSize - m_nWriteLength) {
        m_bWriteTooLong = 1;
        return nullptr;
    }
    if (m_nWriteLength + w > m_nWriteCapacity) {
        // This growth cannot be refused: the length plus w is at most 65536 yet above the
        // capacity, so the capacity is below the limit tested there.
        ExtendWriteBuffer(w);
    }
    uint8_t* at = m_pWriteBuffer + m_nWriteLength;
    m_nWriteLength += w;
    return at;
}

void CQVMessage::WriteVector(const Vector& value) {
    WriteFLOAT(value.x);
    WriteFLOAT(value.y);
    WriteFLOAT(value.z);
}

void CQVMessage::WriteCResRef(const CResRef& name, int n) {
    n = n < 0 ? 0 : (n > kResRefBytes ? kResRefBytes : n);
    WriteVOIDPtr(name.GetResRef(), static_cast<uint32_t>(n));
}

void CQVMessage::WriteCQelString(const CQelString& text, int) {
    // The text ends at its first zero byte; an empty one is written as four zero bytes.
    const char* bytes = text.CStr();
    uint32_t length = static_cast<uint32_t>(std::strlen(bytes));
    WriteINT(static_cast<int32_t>(length));
    WriteVOIDPtr(bytes, length);
}

void CQVMessage::WriteVOIDPtr(const void* bytes, uint32_t n) {
    if (n == 0) {
        return;
    }
    if (uint8_t* at = Reserve(n)) {
        std::memcpy(at, bytes, n);
    }
}

int CQVMessage::GetWriteMessage(uint8_t** buffer, uint32_t* length) {
    if (m_nWriteLength == 0 || m_bWriteTooLong) {
        if (m_bWriteTooLong) {
            CQelDebug::Warning(__LINE__, __FILE__, "a message passed 65536 bytes and was refused");
        }
        *buffer = nullptr;
        *length = 0;
        return 0;
    }
    *buffer = m_pWriteBuffer;
    *length = m_nWriteLength;
    return 1;
}

// ---- reading ----

void CQVMessage::SetReadMessage(const uint8_t* body, uint32_t size, uint32_t playerId, int flag) {
    m_nPlayerId = playerId;
    m_nMessageFlag = flag;
    m_pReadBuffer = body;
    m_nReadSize = size;
    m_nReadPosition = 0;
    if (size > kMaxMessageSize || (body == nullptr && size != 0)) {
        if (size > kMaxMessageSize) {
            CQelDebug::Warning(__LINE__, __FILE__, "a received message passed 65536 bytes and was refused");
        }
        // Position 1 with size 0 is the state a failed read leaves, so MessageReadOverflow reports
        // it at once. A null body of size 0 does not come here and reads as an empty message.
        m_pReadBuffer = nullptr;
        m_nReadSize = 0;
        m_nReadPosition = 1;
    }
}

Vector CQVMessage::ReadVector() {
    Vector v;
    v.x = ReadFLOAT();
    v.y = ReadFLOAT();
    v.z = ReadFLOAT();
    return v;
}

CResRef CQVMessage::ReadCResRef(int n) {
    n = n < 0 ? 0 : (n > kResRefBytes ? kResRefBytes : n);
    unsigned char name[kResRefBytes] = {};
    const uint8_t* at = Take(static_cast<uint32_t>(n));
    if (at == nullptr) {
        return CResRef();
    }
    std::memcpy(name, at, static_cast<size_t>(n));
    return CResRef(name);
}

CQelString CQVMessage::ReadCQelString(int) {
    int32_t length = ReadINT();
    if (length < 0) {
        // A negative length counts as running past the end.
        m_nReadPosition = m_nReadSize + 1;
        return CQelString();
    }
    // A length of 10 with 6 bytes left yields the empty string and an overflow, never a shortened
    // text.
    const uint8_t* at = Take(static_cast<uint32_t>(length));
    if (at == nullptr || length == 0) {
        return CQelString();
    }
    return CQelString(reinterpret_cast<const char*>(at), length);
}
