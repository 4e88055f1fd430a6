/*
 * Converts once, at construction; null input only sets mNull, while a std::string, even empty, is
 * never null.
 */
#include "PVXToStr.h"

namespace PVX {

ToStr<wchar_t>::ToStr(const char* text, StrConv conv) : mNull(text == nullptr) {
    if (text != nullptr)
        StrCopy(mText, text, conv);
}

ToStr<wchar_t>::ToStr(const std::string& text, StrConv conv) : mNull(false) {
    StrCopy(mText, text.c_str(), conv, static_cast<long>(text.size()));
}

}  // namespace PVX
