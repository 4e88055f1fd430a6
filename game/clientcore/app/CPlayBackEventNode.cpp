/*
 * Parses the bytes of an event capture strictly, line by line, into playback nodes. The file
 * reader loads the whole file into memory and hands it to ReadCaptureEvents, which moves one
 * cursor through the bytes and lets the line's letter choose the fields to read. Finished nodes
 * wait in a private vector until the last line has parsed, so a refusal at any point leaves the
 * caller's list as it was. On success the list takes the nodes over, and ClearPlayBackEventList
 * deletes them.
 */
#include "CPlayBackEventNode.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CNetLayer.h"
#include "CQelBaseResTypes.h"
#include "CQelFile.h"

namespace {

// A bounded cursor over the capture bytes; every read checks what is left.
class CaptureCursor {
public:
    // Borrows the bytes without copying them, so the buffer must outlive the cursor.
    CaptureCursor(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    bool AtEnd() const { return m_nPos >= m_nSize; }
    size_t Left() const { return m_nSize - m_nPos; }

    // Moves on only when the character matches, so a failed call costs nothing and can test for an
    // optional minus, point or further field.
    bool Expect(char c) {
        if (AtEnd() || m_pData[m_nPos] != static_cast<uint8_t>(c))
            return false;
        ++m_nPos;
        return true;
    }

    bool Letter(char& out) {
        if (AtEnd())
            return false;
        out = static_cast<char>(m_pData[m_nPos++]);
        return true;
    }

    // "%d": an optional minus and 1 to 10 digits within the int range.
    bool Int(int32_t& out) {
        const bool negative = Expect('-');
        int64_t value = 0;
        int digits = 0;
        // Lets an eleventh digit in on purpose: the count then refuses the number, where stopping
        // at ten would leave the rest to be read as something else. Eleven digits still fit the
        // 64-bit value.
        while (!AtEnd() && IsDigit(m_pData[m_nPos]) && digits <= 10) {
            value = value * 10 + (m_pData[m_nPos++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 10)
            return false;
        // The sign is applied before the range check, so -2147483648 passes while 2147483648 is
        // refused.
        value = negative ? -value : value;
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        out = static_cast<int32_t>(value);
        return true;
    }

    // "%u": 1 to 10 digits within the unsigned range.
    bool Unsigned(uint32_t& out) {
        uint64_t value = 0;
        int digits = 0;
        while (!AtEnd() && IsDigit(m_pData[m_nPos]) && digits <= 10) {
            value = value * 10 + (m_pData[m_nPos++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 10 || value > UINT32_MAX)
            return false;
        out = static_cast<uint32_t>(value);
        return true;
    }

    // "%x" of an unsigned int: 1 to 8 hexadecimal digits.
    bool Hex(uint32_t& out) {
        uint32_t value = 0;
        int digits = 0;
        // Takes up to nine digits, as Int takes eleven. The ninth pushes the top digit out of
        // value, but the count then refuses the number, so the damaged value is not handed out.
        while (!AtEnd() && digits <= 8) {
            const int nibble = Nibble(m_pData[m_nPos]);
            if (nibble < 0)
                break;
            value = (value << 4) | static_cast<uint32_t>(nibble);
            ++m_nPos;
            ++digits;
        }
        if (digits == 0 || digits > 8)
            return false;
        out = value;
        return true;
    }

    // "%f": an optional minus, digits, and a point with digits after it
    // (the point part may be missing). Infinities and NaNs are refused.
    bool Float(float& out) {
        // The text is walked by hand first because from_chars alone would also take forms such as
        // "inf", "nan" or ".5". The start is kept so that the conversion sees the minus and the
        // point too.
        const size_t start = m_nPos;
        Expect('-');
        size_t digits = 0;
        while (!AtEnd() && IsDigit(m_pData[m_nPos]) && digits <= kMaxFloatDigits) {
            ++m_nPos;
            ++digits;
        }
        if (digits == 0 || digits > kMaxFloatDigits)
            return false;
        if (Expect('.')) {
            size_t fraction = 0;
            while (!AtEnd() && IsDigit(m_pData[m_nPos]) && fraction <= kMaxFloatDigits) {
                ++m_nPos;
                ++fraction;
            }
            if (fraction == 0 || fraction > kMaxFloatDigits)
                return false;
        }
        const char* first = reinterpret_cast<const char*>(m_pData + start);
        const char* last = reinterpret_cast<const char*>(m_pData + m_nPos);
        float value = 0.0f;
        const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::fixed);
        // The conversion must use exactly the characters walked over; a number too large for a
        // float comes back as an error and is refused.
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
            return false;
        out = value;
        return true;
    }

    bool Floats(float (&out)[3]) {
        return Float(out[0]) && Expect(' ') && Float(out[1]) && Expect(' ') && Float(out[2]);
    }

    // Copies count raw bytes; the caller checked that they are there.
    void Bytes(uint8_t* out, size_t count) {
        if (count > 0)
            std::memcpy(out, m_pData + m_nPos, count);
        m_nPos += count;
    }

private:
    // "%f" of the largest float has 39 digits before the point.
    static constexpr size_t kMaxFloatDigits = 48;

    static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
    static int Nibble(uint8_t c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

bool ReadCaptureKey(CaptureCursor& in, CPlayBackEventNode& node) {
    // Read at full width and checked before narrowing; 65536 cast straight to 16 bits would turn
    // into key 0.
    int32_t key = 0;
    if (!in.Int(key) || key < 0 || key > UINT16_MAX)
        return false;
    node.m_nKey = static_cast<uint16_t>(key);
    return true;
}

bool ReadCaptureFrame(CaptureCursor& in, CPlayBackEventNode& node) {
    // A length equal to the bytes left is refused too, as the line end needs one more: a frame of
    // 5 bytes needs at least 6 left.
    int32_t player = 0, flag = 0, length = 0;
    if (!in.Int(player) || !in.Expect(' ') || !in.Int(flag) || !in.Expect(' ') || !in.Int(length) ||
        !in.Expect(' '))
        return false;
    // The bytes and their line end must be there, and no received frame is
    // longer than the net layer carries.
    if (length < 0 || static_cast<uint32_t>(length) > CNetLayer::kMaxPayload ||
        static_cast<size_t>(length) >= in.Left())
        return false;
    // The player is read as a signed number and kept by its bits, so -1 in the file becomes
    // 0xFFFFFFFF.
    node.m_nPlayerId = static_cast<uint32_t>(player);
    node.m_nNetLayerFlag = flag;
    node.m_nFrameLength = static_cast<uint32_t>(length);
    if (length > 0) {
        // The node owns this array from here on, so if the line end turns out to be missing, the
        // node's destructor frees it. An empty frame keeps a null pointer.
        node.m_pFrame = new uint8_t[static_cast<size_t>(length)];
        in.Bytes(node.m_pFrame, static_cast<size_t>(length));
    }
    return true;
}

// One line after its time and letter; false for a line the writer cannot
// have written.
bool ReadCaptureFields(CaptureCursor& in, CPlayBackEventNode& node) {
    // Z and L, though kinds of the node, have no case here, so a file that holds either is
    // refused.
    switch (node.m_cKind) {
        case 'M':
            return ReadCaptureFrame(in, node);
        case 'I':
            return in.Int(node.m_nEventId) && in.Expect(' ') && in.Int(node.m_nEventValue);
        case 'K':
        case 'C':
            return ReadCaptureKey(in, node);
        case 'X':
        case 'O':
        case 'V':
        case 'T':
            return in.Floats(node.m_fValues);
        case 'R':
        case 'D':
            return in.Unsigned(node.m_nSeed);
        case 'S':
            return in.Unsigned(node.m_nServerSteps[0]) && in.Expect(' ') && in.Unsigned(node.m_nServerSteps[1]) &&
                   in.Expect(' ') && in.Unsigned(node.m_nServerSteps[2]);
        case 'F': {
            uint32_t loading = 0;
            if (!in.Unsigned(loading) || loading > 1)
                return false;
            node.m_bLoadFrame = static_cast<uint8_t>(loading);
            uint32_t us = 0;
            // Each further field is tried only when a blank follows the last one; without it the
            // line counts as complete and the caller checks its end. "F 1 250 -40" gives load
            // frame 1, 250 microseconds and an offset of -40, with both flags set; "F 1" leaves
            // both flags 0, which tells a missing value from a written 0.
            if (!in.Expect(' '))
                return true;
            if (!in.Unsigned(us) || us > 999)
                return false;
            node.m_bTimeUs = 1;
            node.m_nTimeUs = static_cast<uint16_t>(us);
            if (!in.Expect(' '))
                return true;
            node.m_bPauseOffset = 1;
            return in.Int(node.m_nPauseOffsetUs);
        }
        case 'Y': {
            uint32_t id = 0;
            if (!in.Hex(id) || !in.Expect(' ') || !in.Floats(node.m_fValues))
                return false;
            node.m_oidObject = id;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

int ReadCaptureEvents(const uint8_t* data, size_t size, CQelLinkedList<CPlayBackEventNode>& list) {
    // Null with size 0 is an empty capture: it succeeds and appends nothing.
    if (data == nullptr && size > 0)
        return 0;
    CaptureCursor in(data, size);
    std::vector<std::unique_ptr<CPlayBackEventNode>> nodes;
    bool framed = false;
    while (!in.AtEnd()) {
        auto node = std::make_unique<CPlayBackEventNode>();
        // Line ends are expected at their place, not searched for, so the raw bytes of an M line
        // may contain "\n" themselves.
        if (!in.Int(node->m_nTime) || !in.Expect(' ') || !in.Letter(node->m_cKind) || !in.Expect(' ') ||
            !ReadCaptureFields(in, *node) || !in.Expect('\n'))
            return 0;
        framed = framed || node->m_cKind == 'F';
        nodes.push_back(std::move(node));
    }
    // A single F line anywhere keeps the whole file in its written order. Without one, times 5, 3,
    // 3 become 3, 3, 5 with the two 3s in file order.
    if (!framed)
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const auto& a, const auto& b) { return a->m_nTime < b->m_nTime; });
    for (auto& node : nodes)
        list.AddTail(node.release());
    return 1;
}

int ReadCaptureEventFile(const CQelString& name, CQelLinkedList<CPlayBackEventNode>& list) {
    // Binary mode matters: line-end translation would change the raw frame bytes and their count.
    CQelFile file(name, kQelResTypeUnknown, CQelString("rb"));
    if (!file.FileOpened())
        return 0;
    // The size is checked before the buffer is made, so an oversized file costs no memory.
    const unsigned size = file.GetSize();
    if (size == 0xFFFFFFFFu || size > kMaxCaptureFileBytes)
        return 0;
    std::vector<uint8_t> bytes(size);
    // The element size is 1, so the result counts bytes and a short read is refused.
    if (size > 0 && file.Read(bytes.data(), 1, size) != size)
        return 0;
    return ReadCaptureEvents(bytes.data(), bytes.size(), list);
}

void ClearPlayBackEventList(CQelLinkedList<CPlayBackEventNode>& list) {
    while (list.GetHeadPos() != nullptr)
        delete list.RemoveHead();
}
