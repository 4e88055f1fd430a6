#include "PVXToStr.h"

#include <cstring>

namespace PVX {

ToStr<wchar_t>::ToStr(const char* text) : mNull(text == nullptr) {
    if (text != nullptr)
        Convert(text, std::strlen(text));
}

ToStr<wchar_t>::ToStr(const std::string& text) : mNull(false) {
    Convert(text.data(), text.size());
}

// UTF-8 in; a byte that does not start a valid sequence stands for itself
// (Latin-1), so 8-bit text never disappears.
void ToStr<wchar_t>::Convert(const char* text, size_t length) {
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    mText.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char lead = bytes[i];
        size_t extra = 0;
        char32_t code = lead;
        if (lead >= 0xC2 && lead < 0xE0) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3;
            code = lead & 0x07;
        }
        bool valid = extra > 0 && extra < length - i;
        for (size_t k = 1; valid && k <= extra; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        valid = valid && code >= kMinimum[extra] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            mText.push_back(static_cast<wchar_t>(code));
            i += extra + 1;
        } else {
            mText.push_back(static_cast<wchar_t>(lead));
            i += 1;
        }
    }
}

}  // namespace PVX
