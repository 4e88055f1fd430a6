/*
 * Turns floats and bytes into text that gives back the same bits. FloatJson and FloatOf are a
 * pair: finite values travel as numbers, the others as eight hexadecimal digits, which FloatOf
 * decodes through BytesOfHex.
 */
#include "ModValues.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace modtool {

JsonValue FloatJson(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    char text[32];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof(text), "0x%08x", bits);
        return JsonValue::String(text);
    }
    // Nine significant digits are enough for any float, so the loop ends with a text that reads
    // back. One third fails as 0.333333 and 0.3333333 and passes with eight digits as 0.33333334.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        const float back = std::strtof(text, nullptr);
        uint32_t backBits = 0;
        std::memcpy(&backBits, &back, sizeof(backBits));
        // Comparing bits and not values keeps the sign of a negative zero.
        if (backBits == bits) {
            break;
        }
    }
    return JsonValue::Number(text);
}

JsonValue FloatsJson(std::initializer_list<float> values) {
    JsonValue out = JsonValue::Array();
    for (float v : values) {
        out.Add(FloatJson(v));
    }
    return out;
}

int FloatOf(const JsonValue& v, float* out, std::string* what) {
    if (v.GetKind() == JsonValue::kNumber) {
        errno = 0;
        char* end = nullptr;
        const float f = std::strtof(v.GetText().c_str(), &end);
        // The whole text must be used up, and a number too large, such as 1e999, becomes infinity
        // and is refused.
        if (*end == 0 && std::isfinite(f)) {
            *out = f;
            return 1;
        }
    } else if (v.GetKind() == JsonValue::kString && v.GetText().size() == 10 &&
               v.GetText().compare(0, 2, "0x") == 0) {
        std::vector<uint8_t> bytes;
        // Ten characters less the "0x" leave eight digits, hence exactly four bytes on success.
        // Finite patterns are accepted too: "0x3f800000" gives 1.
        if (BytesOfHex(v.GetText().substr(2), &bytes)) {
            // The text has its most significant byte first, so the value is put together by shifts
            // and does not depend on the machine's byte order.
            const uint32_t bits =
                uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
            std::memcpy(out, &bits, sizeof(bits));
            return 1;
        }
    }
    *what = "a float is a number within the float's range, or its bits as \"0x7fc00000\"";
    return 0;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

namespace {
int Nibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
}  // namespace

int BytesOfHex(const std::string& text, std::vector<uint8_t>* out) {
    out->clear();
    // An odd length cannot be whole bytes. An empty text passes and gives no bytes.
    if (text.size() % 2 != 0) {
        return 0;
    }
    out->reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = Nibble(text[i]);
        const int low = Nibble(text[i + 1]);
        if (high < 0 || low < 0) {
            // On a bad digit out keeps the bytes decoded before it, so it should be used only
            // after a 1.
            return 0;
        }
        out->push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return 1;
}

}  // namespace modtool
