#pragma once
// printf-style formatting for format strings that come from outside data
// (string tables). Each argument carries its type, and every conversion is
// checked against the argument it takes (the next one, in order): %d %i %u %x %X %o %c take an
// integer, %e %f %g %a (any case) a number, %s a string. A conversion with a
// wrong or missing argument, %n, %p, '*' widths and unknown conversions are
// copied as written instead of formatted. Widths and precisions are capped
// at 256 and the result at 64 KiB.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace PVX {

class FormatArg {
public:
    enum Kind { kInt, kUInt, kDouble, kString };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : m_kind(kInt), m_int(v) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : m_kind(kUInt), m_uint(v) {}
    FormatArg(double v) : m_kind(kDouble), m_double(v) {}
    FormatArg(const char* v) : m_kind(kString), m_string(v ? v : "(null)") {}
    FormatArg(const std::string& v) : m_kind(kString), m_string(v) {}

    Kind GetKind() const { return m_kind; }
    int64_t Int() const { return m_int; }
    uint64_t UInt() const { return m_uint; }
    double Double() const { return m_double; }
    const std::string& String() const { return m_string; }

private:
    Kind m_kind;
    int64_t m_int = 0;
    uint64_t m_uint = 0;
    double m_double = 0;
    std::string m_string;
};

std::string FormatChecked(const std::string& format, const std::vector<FormatArg>& args);

}  // namespace PVX
