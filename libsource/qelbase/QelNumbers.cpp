/*
 * Parses numbers without depending on the C locale, turning bad input into a defined value instead
 * of an error.
 */
#include "QelNumbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    return text;
}

}  // namespace

int QelParseInt(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    text = SkipBlanks(text);
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capping at 2147483648 keeps the next multiplication within long long, and leaves room
        // for INT_MIN, whose magnitude is one more than INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

float QelParseFloat(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    text = SkipBlanks(text);
    // from_chars takes no leading '+'; it reads the same digits without it.
    const bool plus = *text == '+' && text[1] != '-';
    // For "+-5" the plus stays in place, so from_chars rejects the text and the result is 0.
    if (plus) {
        ++text;
    }
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(text, text + std::strlen(text), value);
    // from_chars accepts "inf" and "nan" without an error, hence the separate finite test.
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0.0f;
    }
    return value;
}
