#pragma once
// PVX::ToStr<wchar_t>: a wide (UTF-32) copy of an 8-bit string for the wide
// window and file services, made by PVX::StrCopy. A null input gives a null
// result, not "".
#include <string>

#include "MacUtils.h"

namespace PVX {

template <>
class ToStr<wchar_t> {
public:
    explicit ToStr(const char* text, StrConv conv = MakeStrConv(kStrEncUTF8, kStrEncUTF32LE));
    explicit ToStr(const std::string& text, StrConv conv = MakeStrConv(kStrEncUTF8, kStrEncUTF32LE));

    operator const wchar_t*() const { return c_str(); }
    const wchar_t* c_str() const { return mNull ? nullptr : mText.c_str(); }
    bool IsNull() const { return mNull; }

private:
    std::wstring mText;
    bool mNull;
};

}  // namespace PVX
