#pragma once
// PVX::ToStr<wchar_t>: a wide (UTF-32) copy of an 8-bit string for the wide
// window and file services. A null input gives a null result, not "".
#include <string>

namespace PVX {

template <class T>
class ToStr;

template <>
class ToStr<wchar_t> {
public:
    explicit ToStr(const char* text);
    explicit ToStr(const std::string& text);

    operator const wchar_t*() const { return c_str(); }
    const wchar_t* c_str() const { return mNull ? nullptr : mText.c_str(); }
    bool IsNull() const { return mNull; }

private:
    void Convert(const char* text, size_t length);

    std::wstring mText;
    bool mNull;
};

}  // namespace PVX
